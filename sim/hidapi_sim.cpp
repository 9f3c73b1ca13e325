// The hidapi functions over the simulated processor. The program links this library or
// hidapi-hidraw and is otherwise the same.
#include <hidapi/hidapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "sim/hub.h"

namespace {

// Uses malloc because hid_free_enumeration releases the copy with free. Returns null when memory
// runs out; `s` itself must not be null.
wchar_t* DupWide(const wchar_t* s) {
  const std::size_t n = std::wcslen(s) + 1;
  auto* d = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
  if (d) std::wmemcpy(d, s, n);
  return d;
}

// The path hid_enumerate reports and the only one hid_open_path accepts.
constexpr char kPath[] = "zivra-sim:0483:5750";

}  // namespace

extern "C" {

// Reports success whatever the hub's state; whether a device is there is asked later, in
// hid_enumerate.
int HID_API_EXPORT HID_API_CALL hid_init(void) {
  sim::Hub::Get();
  return 0;
}

// Leaves the hub and any open handles alone, so callers close their devices themselves.
int HID_API_EXPORT HID_API_CALL hid_exit(void) { return 0; }

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
  // Zero is a wildcard, as in hidapi: (0x0483, 0) matches, while (0x0483, 0x1234) finds nothing.
  if ((vendor_id != 0 && vendor_id != 0x0483) || (product_id != 0 && product_id != 0x5750)) return nullptr;
  if (!sim::Hub::Get().Present()) return nullptr;
  // The zeroed memory leaves `next` null, so the list ends after this one entry.
  auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
  if (!info) return nullptr;
  // Each string is a separate heap copy, because the list is later freed member by member.
  info->path = strdup(kPath);
  info->vendor_id = 0x0483;
  info->product_id = 0x5750;
  info->serial_number = DupWide(L"ZV5750-SIM0001");
  info->release_number = 0x0100;
  info->manufacturer_string = DupWide(L"Zivra");
  info->product_string = DupWide(L"Zivra DSP Audio");
  info->interface_number = 0;
  info->bus_type = HID_API_BUS_USB;
  return info;
}

// Accepts a null list. `next` is saved before its node is freed, since the node cannot be read
// afterwards.
void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs) {
  while (devs) {
    hid_device_info* next = devs->next;
    std::free(devs->path);
    std::free(devs->serial_number);
    std::free(devs->manufacturer_string);
    std::free(devs->product_string);
    std::free(devs);
    devs = next;
  }
}

// The ids and serial number go to the hub unchecked, so matching them is the hub's decision.
HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                 const wchar_t* serial_number) {
  return sim::Hub::Get().Open(vendor_id, product_id, serial_number);
}

// The path must match exactly. The serial number is passed as null because the path already
// identifies the device.
HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path) {
  if (!path || std::strcmp(path, kPath) != 0) return nullptr;
  return sim::Hub::Get().Open(0x0483, 0x5750, nullptr);
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length) {
  if (!dev) return -1;
  return sim::Hub::Get().Write(dev, data, length);
}

// The timeout goes to the hub unchanged; in hidapi's convention -1 waits without limit and 0
// returns at once.
int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) {
  if (!dev || !data) return -1;
  return sim::Hub::Get().Read(dev, data, length, milliseconds);
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device* dev, unsigned char* data, size_t length) {
  if (!dev || !data) return -1;
  // The device's blocking mode is turned into a timeout here, so both read functions share one hub
  // call.
  return sim::Hub::Get().Read(dev, data, length, sim::Hub::Get().Nonblocking(dev) ? 0 : -1);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device* dev, int nonblock) {
  if (!dev) return -1;
  return sim::Hub::Get().SetNonblocking(dev, nonblock);
}

// The processor has no feature or polled input reports.
int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device*, const unsigned char*, size_t) { return -1; }
int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device*, unsigned char*, size_t) { return -1; }
int HID_API_EXPORT HID_API_CALL hid_get_input_report(hid_device*, unsigned char*, size_t) { return -1; }

// Unlike the calls above, this one hands even a null device on to the hub.
void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev) { sim::Hub::Get().Close(dev); }

// The three named string getters differ only in the index they pass: 1 for the manufacturer, 2 for
// the product, 3 for the serial number. hid_get_indexed_string reaches the same hub call with the
// caller's own index.
int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  if (!dev) return -1;
  return sim::Hub::Get().GetString(dev, 1, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  if (!dev) return -1;
  return sim::Hub::Get().GetString(dev, 2, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  if (!dev) return -1;
  return sim::Hub::Get().GetString(dev, 3, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device* dev, int string_index, wchar_t* string, size_t maxlen) {
  if (!dev) return -1;
  return sim::Hub::Get().GetString(dev, string_index, string, maxlen);
}

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_get_device_info(hid_device* dev) {
  if (!dev) return nullptr;
  // The entry is built on the first request and kept in the device, so later calls return the same
  // pointer and the caller must not free it. If enumeration gives null, nothing is kept and the
  // next call tries again.
  if (!dev->info) dev->info = hid_enumerate(0x0483, 0x5750);
  return dev->info;
}

// Null is passed on as well, since hidapi allows asking for an error without a device.
HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev) { return sim::Hub::Get().Error(dev); }

HID_API_EXPORT const struct hid_api_version* HID_API_CALL hid_version(void) {
  // Static, so the returned pointer stays valid after the call. The numbers come from the hidapi
  // header this was compiled against.
  static const hid_api_version v = {HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR, HID_API_VERSION_PATCH};
  return &v;
}

HID_API_EXPORT const char* HID_API_CALL hid_version_str(void) { return HID_API_VERSION_STR; }

}  // extern "C"
