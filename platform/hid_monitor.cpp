/*
 * Watches udev for hidraw nodes of one vendor and product and raises arrival and removal notices
 * for them. Start opens the event stream, records the nodes already present without a notice, then
 * hands the state to a thread that waits on both the udev socket and a stop eventfd. Stop signals
 * that eventfd and joins the thread before the state is freed.
 */
#include "platform/hid_monitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <thread>

#include "platform/devnotify.h"
#include "platform/wstr.h"

namespace platform {
namespace {

// Takes one to eight digits, so the value fits 32 bits, and the end-pointer check refuses trailing
// characters such as the x12 in 0x12.
bool ParseHex(std::string_view s, std::uint32_t* out) {
  if (s.empty() || s.size() > 8) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), *out, 16);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

// Splits bus:vendor:product at its two colons; "0003:00000483:00005750" gives vendor 0x0483 and
// product 0x5750. The bus must parse but is dropped, and a vendor or product above 0xFFFF is
// refused rather than cut to 16 bits.
std::optional<HidId> ParseHidId(std::string_view value) {
  const std::size_t a = value.find(':');
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t b = value.find(':', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  std::uint32_t bus = 0, vendor = 0, product = 0;
  if (!ParseHex(value.substr(0, a), &bus) || !ParseHex(value.substr(a + 1, b - a - 1), &vendor) ||
      !ParseHex(value.substr(b + 1), &product))
    return std::nullopt;
  if (vendor > 0xFFFF || product > 0xFFFF) return std::nullopt;
  return HidId{static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)};
}

// Product 0x5750 of vendor 0x0483 at hidraw3 becomes \\?\HID#VID_0483&PID_5750#hidraw3; hex4 fills
// its four digits from the last one back.
std::u16string HidInterfaceName(HidId id, std::string_view sysname) {
  static const char kHex[] = "0123456789ABCDEF";
  auto hex4 = [](std::uint16_t v) {
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 0xF];
    return s;
  };
  const std::string name = "\\\\?\\HID#VID_" + hex4(id.vendor) + "&PID_" + hex4(id.product) + "#" + std::string(sysname);
  return wstr::Utf8ToWide(name);
}

std::optional<std::u16string> HidNodeTracker::Added(const std::string& syspath, const std::string& sysname,
                                                    std::optional<HidId> id) {
  if (!id || id->vendor != wanted_.vendor || id->product != wanted_.product) return std::nullopt;
  present_[syspath] = sysname;
  return HidInterfaceName(wanted_, sysname);
}

// Works from the path alone: the name stored by Added rebuilds the same interface name, so no
// HID_ID is needed from a device that is gone. An unrecorded path gives no notice.
std::optional<std::u16string> HidNodeTracker::Removed(const std::string& syspath) {
  auto it = present_.find(syspath);
  if (it == present_.end()) return std::nullopt;
  const std::string name = it->second;
  present_.erase(it);
  return HidInterfaceName(wanted_, name);
}

struct HidMonitor::Impl {
  explicit Impl(HidId w) : wanted(w), nodes(w) {}
  HidId wanted;
  udev* ctx = nullptr;
  udev_monitor* mon = nullptr;
  int stopFd = -1;
  std::thread thread;
  HidNodeTracker nodes;

  // Also cleans up after a Start that fails halfway, hence the checks. The thread must have been
  // joined by then, as destroying a joinable std::thread ends the program.
  ~Impl() {
    if (mon) udev_monitor_unref(mon);
    if (ctx) udev_unref(ctx);
    if (stopFd >= 0) ::close(stopFd);
  }

  static std::optional<HidId> IdOf(udev_device* dev) {
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
    if (!hid) return std::nullopt;
    const char* prop = udev_device_get_property_value(hid, "HID_ID");
    if (!prop) return std::nullopt;
    return ParseHidId(prop);
  }

  void Enumerate() {
    udev_enumerate* e = udev_enumerate_new(ctx);
    if (!e) return;
    udev_enumerate_add_match_subsystem(e, "hidraw");
    udev_enumerate_scan_devices(e);
    for (udev_list_entry* it = udev_enumerate_get_list_entry(e); it; it = udev_list_entry_get_next(it)) {
      udev_device* dev = udev_device_new_from_syspath(ctx, udev_list_entry_get_name(it));
      if (!dev) continue;
      const char* syspath = udev_device_get_syspath(dev);
      const char* sysname = udev_device_get_sysname(dev);
      // The returned name is dropped: this only records the node so that its later removal is
      // recognised.
      if (syspath && sysname) nodes.Added(syspath, sysname, IdOf(dev));
      udev_device_unref(dev);
    }
    udev_enumerate_unref(e);
  }

  void Handle(udev_device* dev) {
    const char* action = udev_device_get_action(dev);
    const char* syspath = udev_device_get_syspath(dev);
    const char* sysname = udev_device_get_sysname(dev);
    if (!action || !syspath || !sysname) return;
    const std::string_view act(action);
    if (act == "add") {
      if (auto name = nodes.Added(syspath, sysname, IdOf(dev))) devnotify::RaiseDeviceChange(DBT_DEVICEARRIVAL, *name);
    } else if (act == "remove") {
      if (auto name = nodes.Removed(syspath)) devnotify::RaiseDeviceChange(DBT_DEVICEREMOVECOMPLETE, *name);
    }
  }

  void Run() {
    pollfd fds[2] = {{udev_monitor_get_fd(mon), POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
      const int n = ::poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The stop descriptor is checked first, so a stop is not delayed by device events that
      // arrived with it.
      if (fds[1].revents) return;
      if (fds[0].revents & POLLIN) {
        while (udev_device* dev = udev_monitor_receive_device(mon)) {
          Handle(dev);
          udev_device_unref(dev);
        }
      }
    }
  }
};

HidMonitor::HidMonitor() = default;
HidMonitor::~HidMonitor() { Stop(); }

bool HidMonitor::Start(HidId wanted) {
  Stop();
  auto d = std::make_unique<Impl>(wanted);
  d->ctx = udev_new();
  if (!d->ctx) return false;
  // "udev" events come after the rules ran, so the node's access rights are in place.
  d->mon = udev_monitor_new_from_netlink(d->ctx, "udev");
  if (!d->mon) return false;
  if (udev_monitor_filter_add_match_subsystem_devtype(d->mon, "hidraw", nullptr) < 0) return false;
  if (udev_monitor_enable_receiving(d->mon) < 0) return false;
  d->stopFd = ::eventfd(0, EFD_CLOEXEC);
  if (d->stopFd < 0) return false;
  // Receiving is already on, so a node that appears during the scan is not missed. The thread
  // starts afterwards, so the tracker needs no lock.
  d->Enumerate();
  Impl* raw = d.get();
  d->thread = std::thread([raw] { raw->Run(); });
  d_ = std::move(d);
  return true;
}

void HidMonitor::Stop() {
  if (!d_) return;
  const std::uint64_t one = 1;
  ssize_t w;
  do {
    w = ::write(d_->stopFd, &one, sizeof one);
  } while (w < 0 && errno == EINTR);
  if (d_->thread.joinable()) d_->thread.join();
  d_.reset();
}

bool HidMonitor::Running() const { return d_ != nullptr; }

}  // namespace platform
