/*
 * Keeps a mutex-guarded list of window registrations and turns each raised device event into one
 * WM_DEVICECHANGE per registered HID window. The handle given to a caller is the address of its
 * list entry, which unregistering frees.
 */
#include "platform/devnotify.h"

#include <mutex>
#include <vector>

#include "platform/wstr.h"

namespace {

struct Registration {
  HWND hwnd;
  GUID guid;
};

std::mutex g_mu;
std::vector<Registration*> g_regs;

void ReleaseBroadcast(WPARAM, LPARAM lp) { delete reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(lp); }

}  // namespace

HDEVNOTIFY RegisterDeviceNotification(HWND hwnd, const void* filter, DWORD) {
  if (!hwnd || !filter) return nullptr;
  const auto* f = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter);
  if (f->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return nullptr;
  auto* r = new Registration{hwnd, f->dbcc_classguid};
  std::lock_guard<std::mutex> lock(g_mu);
  g_regs.push_back(r);
  return r;
}

bool UnregisterDeviceNotification(HDEVNOTIFY handle) {
  std::lock_guard<std::mutex> lock(g_mu);
  for (auto it = g_regs.begin(); it != g_regs.end(); ++it) {
    // Compares addresses only, so a null or unknown handle is never dereferenced and gives false.
    if (*it == handle) {
      delete *it;
      g_regs.erase(it);
      return true;
    }
  }
  return false;
}

namespace devnotify {

void RaiseDeviceChange(WPARAM event, std::u16string_view device_path, DWORD device_type) {
  std::vector<HWND> targets;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    for (auto* r : g_regs)
      if (r->guid == GUID_DEVINTERFACE_HID) targets.push_back(r->hwnd);
  }
  // Posts after the lock is released, so the registry is not held during delivery. Each message
  // gets its own record, freed by ReleaseBroadcast, or here when posting fails.
  for (HWND h : targets) {
    auto* b = new DEV_BROADCAST_DEVICEINTERFACE_W{};
    b->dbcc_size = sizeof(DEV_BROADCAST_DEVICEINTERFACE_W);
    b->dbcc_devicetype = device_type;
    b->dbcc_classguid = GUID_DEVINTERFACE_HID;
    wstr::Copy(b->dbcc_name, 260, device_path);
    if (!winmsg::PostOwned(h, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(b), ReleaseBroadcast)) delete b;
  }
}

}  // namespace devnotify
