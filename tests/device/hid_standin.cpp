/*
 * Implements the hidapi functions on top of one mutex-guarded state that tests script beforehand
 * and inspect afterwards. Setters arrange presence, failures and input; hid_open, hid_write and
 * hid_read_timeout act on them and log writes and reads as events, which TakeEvents and TakeWrites
 * hand back. A written report goes to the responder, which can queue the reply that a later read
 * pops. The state lives as long as the process, so Reset has to run between tests.
 */
#include "hid_standin.h"

#include <hidapi.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace hidstub {
namespace {

// One scripted read result. With error set, the read returns -1 and the bytes are ignored.
struct Input {
  Bytes bytes;
  bool error = false;
};

struct State {
  // Guards the fields below. It is not recursive, so the responder and the read hook are copied
  // out and called after it is released.
  std::mutex mu;
  // Signalled when input is queued; a blocking read waits on it.
  std::condition_variable cv;
  bool present = false;
  bool init_fails = false;
  bool write_fails = false;
  bool blocking = false;
  int cap_ms = 2000;
  bool open = false;
  bool recording = true;
  int opens = 0;
  int closes = 0;
  std::deque<Input> inputs;
  std::vector<Event> events;
  std::function<void(const Bytes&)> responder;
  std::function<void()> read_hook;
};

State& S() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  static State s;
  return s;
}

// The handle handed out; never dereferenced by the channel.
hid_device* const kHandle = reinterpret_cast<hid_device*>(static_cast<std::uintptr_t>(0x5750));

// Cuts the text to the buffer and still returns 0: "0001" into three characters gives "00" and the
// terminator. A null or zero-sized buffer gives -1.
int CopyString(wchar_t* dst, size_t maxlen, const wchar_t* src) {
  if (!dst || maxlen == 0) return -1;
  size_t i = 0;
  for (; src[i] && i + 1 < maxlen; ++i) dst[i] = src[i];
  dst[i] = 0;
  return 0;
}

}  // namespace

// Restores each field to its default, but does not notify a read that is already waiting.
void Reset() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.present = false;
  s.init_fails = false;
  s.write_fails = false;
  s.blocking = false;
  s.cap_ms = 2000;
  s.open = false;
  s.recording = true;
  s.opens = 0;
  s.closes = 0;
  s.inputs.clear();
  s.events.clear();
  s.responder = nullptr;
  s.read_hook = nullptr;
}

void SetDevicePresent(bool present) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().present = present;
}
void SetInitFails(bool fails) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().init_fails = fails;
}
void SetWriteFails(bool fails) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().write_fails = fails;
}
void SetBlockingReads(bool blocking, int cap_ms) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().blocking = blocking;
  S().cap_ms = cap_ms;
}

void SetRecording(bool on) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().recording = on;
}

void QueueInput(const Bytes& report) {
  {
    std::lock_guard<std::mutex> lock(S().mu);
    S().inputs.push_back({report, false});
  }
  // Notified after the lock is released, so the woken reader does not run straight into a held
  // mutex.
  S().cv.notify_all();
}

void QueueReadError() {
  {
    std::lock_guard<std::mutex> lock(S().mu);
    S().inputs.push_back({{}, true});
  }
  S().cv.notify_all();
}

void SetResponder(std::function<void(const Bytes&)> responder) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().responder = std::move(responder);
}

void SetReadHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().read_hook = std::move(hook);
}

std::vector<Event> TakeEvents() {
  std::lock_guard<std::mutex> lock(S().mu);
  std::vector<Event> out;
  // Taking and clearing under one lock means an event that arrives meanwhile lands in the next
  // batch and is not lost.
  out.swap(S().events);
  return out;
}

// Discards the recorded reads as well, so a test that needs both kinds has to call TakeEvents.
std::vector<Bytes> TakeWrites() {
  std::vector<Bytes> out;
  for (auto& e : TakeEvents())
    if (e.kind == Event::Write) out.push_back(e.bytes);
  return out;
}

int OpenCount() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().opens;
}
int CloseCount() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().closes;
}
bool DeviceOpen() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().open;
}

// N counts mcmd and the data. The checksum brings the sum from N onward to 0 modulo 256: mcmd 1
// with 01 DD 03 gives N = 4, a sum of 0xE6 and a checksum of 0x1A. N is one byte, so the data must
// stay below 255 bytes.
Bytes Frame(std::uint8_t mcmd, const Bytes& sub_op_data) {
  Bytes f = {0xAA, 0x55, static_cast<std::uint8_t>(sub_op_data.size() + 1), mcmd};
  unsigned sum = f[2] + mcmd;
  for (auto b : sub_op_data) {
    f.push_back(b);
    sum += b;
  }
  f.push_back(static_cast<std::uint8_t>(0u - sum));
  return f;
}

// Byte 0 is the report ID and the frame starts at byte 1, which puts mcmd at index 4 and the
// sub-command at 5. The frame adds 7 bytes to the payload, so at most 57 payload bytes fit the
// 65-byte report.
Bytes Report(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& payload) {
  Bytes r(65, 0);
  Bytes body;
  body.reserve(payload.size() + 2);
  body.push_back(sub);
  body.push_back(op);
  for (auto b : payload) body.push_back(b);
  Bytes f = Frame(mcmd, body);
  std::memcpy(r.data() + 1, f.data(), f.size());
  return r;
}

}  // namespace hidstub

using hidstub::S;

extern "C" {

int hid_init(void) {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().init_fails ? -1 : 0;
}

int hid_exit(void) { return 0; }

hid_device* hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t*) {
  std::lock_guard<std::mutex> lock(S().mu);
  // Answers to this one vendor and product pair; the serial number argument is ignored.
  if (!S().present || vendor_id != 0x0483 || product_id != 0x5750) return nullptr;
  S().open = true;
  ++S().opens;
  return hidstub::kHandle;
}

void hid_close(hid_device*) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().open = false;
  // Counted even when nothing was open, so a test can notice a surplus close.
  ++S().closes;
}

int hid_write(hid_device*, const unsigned char* data, size_t length) {
  std::function<void(const hidstub::Bytes&)> responder;
  int result;
  bool recording;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    result = (S().write_fails || !S().open) ? -1 : static_cast<int>(length);
    recording = S().recording;
    // Failed writes are recorded too, with result -1.
    if (recording) S().events.push_back({hidstub::Event::Write, hidstub::Bytes(data, data + length), 0, result});
    if (S().responder) responder = S().responder;
  }
  // Called with the lock released, because a responder normally calls QueueInput, which takes the
  // same mutex.
  if (result >= 0 && responder) responder(hidstub::Bytes(data, data + length));
  return result;
}

int hid_read_timeout(hid_device*, unsigned char* data, size_t length, int milliseconds) {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    hook = S().read_hook;
  }
  // Runs before the input is examined, so a report queued by the hook can be returned by this very
  // read.
  if (hook) hook();
  std::unique_lock<std::mutex> lock(S().mu);
  if (S().blocking && S().inputs.empty()) {
    const int wait = milliseconds < S().cap_ms ? milliseconds : S().cap_ms;
    // The wait gives up the lock so that another thread can queue input, and the condition filters
    // out spurious wake-ups.
    S().cv.wait_for(lock, std::chrono::milliseconds(wait), [] { return !S().inputs.empty(); });
  }
  // The result stays 0 when no input turns up, which is how hidapi reports a timeout.
  hidstub::Event ev{hidstub::Event::Read, {}, milliseconds, 0};
  if (!S().inputs.empty()) {
    hidstub::Input in = std::move(S().inputs.front());
    S().inputs.pop_front();
    if (in.error) {
      ev.result = -1;
    } else {
      // Bytes beyond the caller's length are dropped along with the report; the next read does not
      // continue it.
      const size_t n = in.bytes.size() < length ? in.bytes.size() : length;
      // An empty report has no bytes to copy (and its vector no buffer).
      if (n > 0) std::memcpy(data, in.bytes.data(), n);
      ev.bytes.assign(in.bytes.begin(), in.bytes.begin() + static_cast<long>(n));
      ev.result = static_cast<int>(n);
    }
  }
  if (S().recording) S().events.push_back(ev);
  return ev.result;
}

// Shows up in the events as a read with time limit 0.
int hid_read(hid_device* dev, unsigned char* data, size_t length) { return hid_read_timeout(dev, data, length, 0); }

int hid_set_nonblocking(hid_device*, int) { return 0; }

int hid_get_manufacturer_string(hid_device*, wchar_t* string, size_t maxlen) {
  return hidstub::CopyString(string, maxlen, L"Zivra");
}
int hid_get_product_string(hid_device*, wchar_t* string, size_t maxlen) {
  return hidstub::CopyString(string, maxlen, L"DSP Audio");
}
int hid_get_serial_number_string(hid_device*, wchar_t* string, size_t maxlen) {
  return hidstub::CopyString(string, maxlen, L"0001");
}
int hid_get_indexed_string(hid_device*, int, wchar_t* string, size_t maxlen) {
  return hidstub::CopyString(string, maxlen, L"Zivra");
}

const wchar_t* hid_error(hid_device*) { return L"write failed"; }

}  // extern "C"
