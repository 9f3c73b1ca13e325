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

// Frees the records of the taken messages (what a receiver does).
void FreeRecords(std::vector<winmsg::RecordedMessage>& msgs);

}  // namespace devtest
