// Device arrival and removal notices, delivered to registered windows as WM_DEVICECHANGE.
//
// A source (the udev monitor of the real program, or the simulated processor) calls
// RaiseDeviceChange; every registered window then receives WM_DEVICECHANGE with wParam
// DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE and lParam pointing at a
// DEV_BROADCAST_DEVICEINTERFACE_W that lives until the window has handled the message.
#pragma once

#include <string_view>

#include "platform/winmsg.h"

constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr DWORD DBT_DEVTYP_VOLUME = 2;
constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;
constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// {4D1E55B2-F16F-11CF-88CB-001111000030}
constexpr GUID GUID_DEVINTERFACE_HID = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

struct DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
};

struct DEV_BROADCAST_DEVICEINTERFACE_W {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;
  DWORD dbcc_reserved;
  GUID dbcc_classguid;
  char16_t dbcc_name[260];
};

using HDEVNOTIFY = void*;

// Registers `hwnd` for the device-interface class named in the filter; null on failure.
HDEVNOTIFY RegisterDeviceNotification(HWND hwnd, const void* filter, DWORD flags);
bool UnregisterDeviceNotification(HDEVNOTIFY handle);

namespace devnotify {

// Posts the notice to every registered window of the HID class. `device_path` is the
// device-interface name (for example "\\?\HID#VID_0483&PID_5750#..." or a hidraw path).
void RaiseDeviceChange(WPARAM event, std::u16string_view device_path, DWORD device_type = DBT_DEVTYP_DEVICEINTERFACE);

}  // namespace devnotify
