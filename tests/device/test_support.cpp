#include "test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/shell/log.h"
#include "platform/wstr.h"
#include "tests/support/log_lines.h"

namespace devtest {

LogCapture::LogCapture(bool keepWorkerStart) : keepWorkerStart_(keepWorkerStart) {
  // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
  // string literal.
  char tmpl[] = "/tmp/zivra-devlog-XXXXXX";
  dir_ = mkdtemp(tmpl);
  path_ = dir_ + "/save.log";
  InitConsoleWindow(wstr::Utf8ToWide(path_).c_str());
}

LogCapture::~LogCapture() {
  // The log is closed before its file is removed, and rmdir succeeds only once the directory is
  // empty.
  if (!finished_) Finish();
  unlink(path_.c_str());
  rmdir(dir_.c_str());
}

std::string LogCapture::Finish() {
  finished_ = true;
  CloseLog();
  std::string text = wstr::WideToUtf8(testsupport::LogText(path_));
  if (!keepWorkerStart_) {
    const std::string start = "McuCmdThread start\n";
    for (size_t at; (at = text.find(start)) != std::string::npos;) text.erase(at, start.size());
  }
  return text;
}

void ChannelTest::SetUp() {
  hidstub::Reset();
  hidstub::SetDevicePresent(true);
  main_ = dispatcher_.OpenWindow();
  scene_ = dispatcher_.OpenWindow();
  autocal_ = dispatcher_.OpenWindow();
  noise_ = dispatcher_.OpenWindow();
  channel_ = new HidCmdChannel();
  channel_->SetDeviceInfo(19, 6, 4, 0);
  channel_->SetMainWindow(main_);
  channel_->mSceneWnd = scene_;
  channel_->mAutoCalWnd = autocal_;
  channel_->mNoiseWnd = noise_;
  channel_->OpenHIDDevice();
  ASSERT_TRUE(channel_->IsConnected());
  // Drops the events recorded while opening, so a test sees just its own traffic.
  hidstub::TakeEvents();
}

void ChannelTest::TearDown() {
  channel_->CloseHIDDevice(false);
  delete channel_;
  channel_ = nullptr;
  // With the channel deleted, it can post nothing more after the leftover messages are dropped.
  dispatcher_.DropAll();
  hidstub::Reset();
}

bool ChannelTest::Feed(const hidstub::Bytes& report, int timeout) {
  hidstub::QueueInput(report);
  return channel_->ReadHIDData(channel_->InBuf(), timeout);
}

void FreeRecords(std::vector<winmsg::RecordedMessage>& msgs) {
  for (auto& m : msgs)
    if (m.dropped) m.dropped(m.wp, m.lp);
  msgs.clear();
}

std::vector<RequestView> Requests(const std::vector<hidstub::Event>& events) {
  std::vector<RequestView> out;
  for (const auto& e : events) {
    if (e.kind == hidstub::Event::Write) {
      RequestView r;
      r.write = e.bytes;
      out.push_back(r);
      continue;
    }
    // Polls with no time limit, and reads before the first write, belong to no request.
    if (e.timeout == 0 || out.empty()) continue;
    RequestView& r = out.back();
    if (r.reads++ == 0) {
      r.firstRead = e.bytes;
      r.firstResult = e.result;
    }
    r.readMs += e.timeout;
  }
  return out;
}

void EchoResponder() {
  hidstub::SetResponder([](const hidstub::Bytes& report) {
    hidstub::Bytes r = hidstub::Frame(report[4], {report[5], 0xDD, report[5]});
    r.resize(64, 0);
    hidstub::QueueInput(r);
  });
}

}  // namespace devtest
