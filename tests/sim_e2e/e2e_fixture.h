// The program's command channel connected to the simulated processor; replies land in a
// recording dispatcher, one window per slot.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device/hid_cmd_channel.h"
#include "device/reply_records.h"
#include "platform/appmsg.h"
#include "platform/recording_dispatcher.h"
#include "sim/sim_control.h"

namespace e2e {

// The messages posted so far; records still unread are freed with the inbox.
class Inbox {
 public:
  explicit Inbox(std::vector<winmsg::RecordedMessage> msgs) : msgs_(std::move(msgs)) {}
  ~Inbox() {
    // Only messages with a `dropped` callback are handed back; it gets the wp and lp of its own
    // message.
    for (auto& m : msgs_)
      if (m.dropped) m.dropped(m.wp, m.lp);
  }
  // Two inboxes holding the same messages would each run the callbacks and free a record twice, so
  // copying is off.
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  template <typename R>
  std::vector<R> Records(HWND hwnd, UINT msg, WPARAM wp) const {
    // R must be the type that was posted under this msg and wp, and plain enough for memcpy;
    // nothing here checks either. The results are copies in posting order, so they stay usable
    // after the inbox has freed the originals.
    std::vector<R> out;
    for (const auto& m : msgs_) {
      if (m.hwnd != hwnd || m.msg != msg || m.wp != wp) continue;
      EXPECT_NE(m.lp, 0);
      R r;
      std::memcpy(&r, reinterpret_cast<const void*>(m.lp), sizeof(R));
      out.push_back(r);
    }
    return out;
  }
  std::vector<LPARAM> Values(HWND hwnd, UINT msg, WPARAM wp) const {
    std::vector<LPARAM> out;
    for (const auto& m : msgs_)
      if (m.hwnd == hwnd && m.msg == msg && m.wp == wp) out.push_back(m.lp);
    return out;
  }
  std::vector<WPARAM> Params(HWND hwnd, UINT msg) const {
    std::vector<WPARAM> out;
    for (const auto& m : msgs_)
      if (m.hwnd == hwnd && m.msg == msg) out.push_back(m.wp);
    return out;
  }
  std::size_t size() const { return msgs_.size(); }

 private:
  std::vector<winmsg::RecordedMessage> msgs_;
};

class DeviceLink : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Options o;
    o.frame_us = 0;
    o.reboot_ms = 0;
    sim::Reset(o);
    main_ = d_.OpenWindow();
    scene_ = d_.OpenWindow();
    autocal_ = d_.OpenWindow();
    noise_ = d_.OpenWindow();
    ch_ = std::make_unique<HidCmdChannel>();
    ch_->SetMainWindow(main_);
    ch_->mSceneWnd = scene_;
    ch_->mAutoCalWnd = autocal_;
    ch_->mNoiseWnd = noise_;
    ch_->SetDeviceInfo(19, 6, 4, 0);
    ch_->OpenHIDDevice();
    // A failed assertion here skips the test body but TearDown() still runs, so ch_ must be set
    // before it.
    ASSERT_TRUE(ch_->IsConnected());
    // Whatever opening the device posted is discarded, so a test's first Take() starts with its
    // own messages.
    d_.DropAll();
  }
  void TearDown() override {
    ch_->CloseHIDDevice(false);
    ch_.reset();
  }
  // Each call moves on: the next inbox holds only what was posted since. In `Take()->Values(...)`
  // the inbox dies at the end of the full expression, after the results have been copied out.
  std::unique_ptr<Inbox> Take() { return std::make_unique<Inbox>(d_.Take()); }

  // Declared before ch_, so it is destroyed after it and outlives the channel.
  winmsg::RecordingDispatcher d_;
  HWND main_ = nullptr, scene_ = nullptr, autocal_ = nullptr, noise_ = nullptr;
  std::unique_ptr<HidCmdChannel> ch_;
};

}  // namespace e2e
