// A minimal host for the simulated processor: writes request reports through the hidapi
// functions and reads back what the processor answered, frame by frame.
#pragma once

#include <hidapi/hidapi.h>

#include <cstdint>
#include <vector>

#include "platform/devnotify.h"
#include "platform/recording_dispatcher.h"
#include "sim/frame.h"
#include "sim/sim_control.h"

namespace simtest {

using sim::Bytes;

struct Frame {
  std::uint8_t mcmd;
  Bytes payload;  // sub-command, operation, data
};

// Frames found in a byte stream (valid checksums only), as the program's parser takes them.
std::vector<Frame> ParseFrames(const Bytes& stream);

class Host {
 public:
  Host();  // opens the device (fails the test if it cannot)
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  hid_device* dev() const { return dev_; }
  bool Reopen();
  int Send(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data = {});
  // Every report ready now (the processor answers at once when frames are off).
  std::vector<Bytes> Drain();
  std::vector<Frame> Exchange(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data = {});
  // One request that must be answered by exactly one report with one frame; its payload.
  Bytes Ask(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data = {});
  Bytes Set(std::uint8_t mcmd, std::uint8_t sub, const Bytes& data) { return Ask(mcmd, sub, sim::kOpSet, data); }
  Bytes Get(std::uint8_t mcmd, std::uint8_t sub, const Bytes& data = {}) { return Ask(mcmd, sub, sim::kOpGet, data); }

 private:
  hid_device* dev_ = nullptr;
};

// Options for fast, deterministic tests: no frame wait, instant reboots.
sim::Options FastOptions();

// A window registered for HID device notices through a recording dispatcher.
class NoticeWindow {
 public:
  NoticeWindow();
  ~NoticeWindow();
  // The WM_DEVICECHANGE events (wParam) received so far; each path is checked.
  std::vector<WPARAM> Take();

 private:
  winmsg::RecordingDispatcher dispatcher_;
  HWND hwnd_;
  HDEVNOTIFY reg_;
};

}  // namespace simtest
