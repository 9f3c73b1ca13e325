// Shared helpers of the device tests: a channel on the recording hidapi stand-in with an
// open device and a recording dispatcher, and capture of the diagnostic log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/hid_cmd_channel.h"
#include "hid_standin.h"
#include "platform/recording_dispatcher.h"

namespace devtest {

// Switches the diagnostic log on into a private file; Finish() closes it and returns
// its text as UTF-8.
class LogCapture {
 public:
  // A channel made before the capture starts its worker at once, and the worker's
  // start-up line can land anywhere in the capture; it is left out unless asked for.
  explicit LogCapture(bool keepWorkerStart = false);
  ~LogCapture();
  std::string Finish();

 private:
  std::string dir_, path_;
  bool keepWorkerStart_;
  bool finished_ = false;
};

// A fresh stand-in with the device present, a channel that has opened it, and windows
// registered in every slot.
class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Feeds one input report through ReadHIDData.
  bool Feed(const hidstub::Bytes& report, int timeout = 10000);

  winmsg::RecordingDispatcher dispatcher_;
  HWND main_ = nullptr, scene_ = nullptr, autocal_ = nullptr, noise_ = nullptr;
  HidCmdChannel* channel_ = nullptr;
};

// One request as the stand-in saw it: its write and the reads that followed it. The
// polls for pending input before each write (reads that wait no time) are left out.
struct RequestView {
  hidstub::Bytes write;
  int readMs = 0;  // the time limits of its reads added up
  int reads = 0;
  hidstub::Bytes firstRead;
  int firstResult = 0;
};
std::vector<RequestView> Requests(const std::vector<hidstub::Event>& events);

// Answers every written report with a value reply of its own main and sub-command that
// carries the sub-command, so each request is answered by its first read.
void EchoResponder();

// Frees the records of the taken messages (what a receiver does).
void FreeRecords(std::vector<winmsg::RecordedMessage>& msgs);

}  // namespace devtest
