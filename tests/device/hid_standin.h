// A recording stand-in for the hidapi functions, linked into the device tests, fuzz
// target and benchmarks instead of a real back end. It records every output report and
// every read, and serves scripted input reports (or the replies of a responder that sees
// each written report).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace hidstub {

using Bytes = std::vector<std::uint8_t>;

struct Event {
  enum Kind { Write, Read } kind;
  Bytes bytes;     // the written report, or the bytes a read returned
  int timeout = 0; // time limit of a read
  int result = 0;  // return value of hid_write / hid_read_timeout
};

// Forgets everything: no device, no input, no responder, no events.
void Reset();
void SetDevicePresent(bool present);
void SetInitFails(bool fails);
void SetWriteFails(bool fails);
// While set, a read that finds no input waits for some (up to its time limit, at most
// `cap_ms`) instead of returning 0 at once.
void SetBlockingReads(bool blocking, int cap_ms = 2000);

// One hid_read_timeout call returns this report (cut at the read's length).
void QueueInput(const Bytes& report);
// The next read fails with -1.
void QueueReadError();
// Called after each successful write with the written report (outside the stand-in's lock,
// so it may queue input).
void SetResponder(std::function<void(const Bytes& report)> responder);
// Called at the start of every read, before input is looked at (outside the lock).
void SetReadHook(std::function<void()> hook);

// While off, writes and reads are not recorded (benchmarks and fuzzing run millions).
void SetRecording(bool on);

std::vector<Event> TakeEvents();
std::vector<Bytes> TakeWrites();
int OpenCount();
int CloseCount();
bool DeviceOpen();

// An input frame: AA 55 N mcmd, then sub-command, operation and data, then the checksum.
Bytes Frame(std::uint8_t mcmd, const Bytes& sub_op_data);
// An output report as SendCtrlCommand writes it (for expectations).
Bytes Report(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t op, const Bytes& payload);

}  // namespace hidstub
