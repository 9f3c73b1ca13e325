// Arrival and removal of the processor on the real machine: a libudev monitor on the
// "hidraw" subsystem. A hidraw node whose HID parent reports the wanted vendor and
// product (compared as numbers) is announced through devnotify::RaiseDeviceChange as
// DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE, with a device-interface name of the form
// "\\?\HID#VID_0483&PID_5750#hidraw3", so a registered window sees the same notice as
// the simulated processor raises in the demo and the tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HidId {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
};

// Reads a HID_ID property ("0003:00000483:00005750": bus, vendor, product in hex).
std::optional<HidId> ParseHidId(std::string_view value);

// The device-interface name announced for a hidraw node (`sysname` such as "hidraw3").
std::u16string HidInterfaceName(HidId id, std::string_view sysname);

// Which hidraw nodes are the wanted device, by their sysfs path: a node's HID parent
// (and with it the ids) can no longer be read once the node is gone, so a removal is
// matched against the nodes seen arriving (or present at start).
class HidNodeTracker {
 public:
  explicit HidNodeTracker(HidId wanted) : wanted_(wanted) {}
  // A node that appeared with the ids of its HID parent (none when unreadable): the
  // interface name to announce when it is the wanted device.
  std::optional<std::u16string> Added(const std::string& syspath, const std::string& sysname, std::optional<HidId> id);
  // A node that went: the name announced at its arrival, when it was the wanted device.
  std::optional<std::u16string> Removed(const std::string& syspath);

 private:
  HidId wanted_;
  std::map<std::string, std::string> present_;  // syspath -> sysname
};

class HidMonitor {
 public:
  HidMonitor();
  ~HidMonitor();  // stops and joins the watcher thread
  HidMonitor(const HidMonitor&) = delete;
  HidMonitor& operator=(const HidMonitor&) = delete;

  // Starts the watcher thread for vendor:product; false (and the program runs without
  // plug events) when udev or its monitor is unavailable.
  bool Start(HidId wanted);
  void Stop();
  bool Running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
