/*
 * Drives the simulated processor through hidapi and turns what it sends back into frames that
 * tests can compare. Send writes one output report, Drain collects the reports that are ready, and
 * ParseFrames cuts their bytes into checked frames; Exchange and Ask chain these steps on the one
 * open handle. Failed expectations are recorded without stopping the test, so callers still get a
 * value back. NoticeWindow separately gathers device notices through its own dispatcher.
 */
#include "tests/sim/sim_host.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/wstr.h"

namespace simtest {

// A frame is 0xAA 0x55, a length n, n bytes that start with mcmd, then a checksum over the length
// and those n bytes: n + 4 bytes in all. With n = 4 the payload is 3 bytes and the checksum sits
// at i + 7. A rejected candidate advances by one byte only, so a real header inside it is still
// found.
std::vector<Frame> ParseFrames(const Bytes& s) {
  std::vector<Frame> out;
  std::size_t i = 0;
  while (i + 1 < s.size()) {
    if (s[i] != 0xAA || s[i + 1] != 0x55) {
      ++i;
      continue;
    }
    if (i + 2 >= s.size()) break;
    const std::size_t n = s[i + 2];
    if (n < 3 || i + 4 + n > s.size()) {
      ++i;
      continue;
    }
    if (sim::Checksum(&s[i + 2], n + 1) != s[i + 3 + n]) {
      ++i;
      continue;
    }
    out.push_back(Frame{s[i + 3], Bytes(s.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                        s.begin() + static_cast<std::ptrdiff_t>(i + 3 + n))});
    i += n + 4;
  }
  return out;
}

Host::Host() {
  EXPECT_EQ(hid_init(), 0);
  dev_ = hid_open(0x0483, 0x5750, nullptr);
  EXPECT_NE(dev_, nullptr);
}

Host::~Host() {
  if (dev_) hid_close(dev_);
}

bool Host::Reopen() {
  if (dev_) hid_close(dev_);
  dev_ = hid_open(0x0483, 0x5750, nullptr);
  return dev_ != nullptr;
}

int Host::Send(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data) {
  const Bytes report = sim::BuildOutputReport(mcmd, sub, op, data);
  return hid_write(dev_, report.data(), report.size());
}

std::vector<Bytes> Host::Drain() {
  std::vector<Bytes> out;
  for (;;) {
    Bytes r(64);
    // With a zero timeout the read returns at once; no report (0) and an error (-1) both end the
    // loop.
    const int n = hid_read_timeout(dev_, r.data(), r.size(), 0);
    if (n <= 0) break;
    r.resize(static_cast<std::size_t>(n));
    out.push_back(r);
  }
  return out;
}

std::vector<Frame> Host::Exchange(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data) {
  EXPECT_EQ(Send(mcmd, sub, op, data), 65);
  Bytes all;
  for (const Bytes& r : Drain()) all.insert(all.end(), r.begin(), r.end());
  return ParseFrames(all);
}

Bytes Host::Ask(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& data) {
  EXPECT_EQ(Send(mcmd, sub, op, data), 65);
  const std::vector<Bytes> reports = Drain();
  EXPECT_EQ(reports.size(), 1u);
  if (reports.size() != 1) return {};
  EXPECT_EQ(reports[0].size(), 64u);
  const std::vector<Frame> frames = ParseFrames(reports[0]);
  EXPECT_EQ(frames.size(), 1u);
  if (frames.size() != 1) return {};
  EXPECT_EQ(frames[0].mcmd, mcmd);
  return frames[0].payload;
}

sim::Options FastOptions() {
  sim::Options o;
  o.frame_us = 0;
  o.reboot_ms = 0;
  return o;
}

NoticeWindow::NoticeWindow() : hwnd_(dispatcher_.OpenWindow()) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof(filter);
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = GUID_DEVINTERFACE_HID;
  reg_ = RegisterDeviceNotification(hwnd_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  EXPECT_NE(reg_, nullptr);
}

// The destructor body runs before the members are destroyed, so the registration ends while
// dispatcher_ is still alive.
NoticeWindow::~NoticeWindow() { UnregisterDeviceNotification(reg_); }

std::vector<WPARAM> NoticeWindow::Take() {
  std::vector<WPARAM> events;
  for (const winmsg::RecordedMessage& m : dispatcher_.Take()) {
    EXPECT_EQ(m.msg, WM_DEVICECHANGE);
    const auto* b = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(m.lp);
    const std::u16string path = wstr::FromArray(b->dbcc_name);
    EXPECT_NE(path.find(u"HID"), std::u16string::npos);
    EXPECT_NE(path.find(u"0483"), std::u16string::npos);
    EXPECT_NE(path.find(u"5750"), std::u16string::npos);
    events.push_back(m.wp);
    if (m.after) m.after(m.wp, m.lp);
  }
  return events;
}

}  // namespace simtest
