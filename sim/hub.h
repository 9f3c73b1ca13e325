// The simulated device on its bus: open handles and their input queues, the USB frame
// clock, reboots and plug events, fault switches and the report trace, around the
// processor model. One instance per process; every member is guarded by one mutex.
#pragma once

#include <hidapi/hidapi.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/winmsg.h"
#include "sim/processor.h"
#include "sim/sim_control.h"

struct hid_device_ {
  std::uint64_t generation = 0;  // the device's life the handle was opened in
  struct Pending {
    std::int64_t ready_us;
    std::array<std::uint8_t, sim::kReportSize> bytes;
    std::size_t size = sim::kReportSize;  // a truncated report is shorter
  };
  std::deque<Pending> queue;
  bool nonblocking = false;
  bool closing = false;
  int busy = 0;  // calls in progress on this handle
  int read_errors = 0;  // reads that are still to fail
  std::wstring error;
  hid_device_info* info = nullptr;  // hid_get_device_info's answer, freed on close
};

namespace sim {

class Hub {
 public:
  static Hub& Get();
  ~Hub();

  hid_device* Open(unsigned short vid, unsigned short pid, const wchar_t* serial);
  void Close(hid_device* dev);
  int Write(hid_device* dev, const unsigned char* data, std::size_t len);
  int Read(hid_device* dev, unsigned char* data, std::size_t len, int ms);
  int SetNonblocking(hid_device* dev, int on);
  bool Nonblocking(hid_device* dev);
  int GetString(hid_device* dev, int index, wchar_t* out, std::size_t maxlen);
  const wchar_t* Error(hid_device* dev);
  bool Present();

  void Reset(const Options& o);
  void Plug();
  void Unplug();
  void RepeatArrivalNotice();
  void Reboot(bool into_loader);
  int OpenHandles();
  void SetFrameMicros(int us);
  void SetRebootMillis(int ms);
  void SetTraceFile(const std::string& path);
  void AddFault(const Fault& f);
  void ClearFaults();
  std::vector<TraceEntry> Trace();
  void ClearTrace();
  template <typename F>
  auto WithProcessor(F&& f) {
    std::lock_guard<std::mutex> lock(mu_);
    return f(proc_);
  }

 private:
  Hub();
  struct Event {
    enum Kind { kLeave, kArrive, kPlug } kind;  // leave the bus for a reboot, end it, plug in
    std::int64_t at_us;
    bool into_loader;
  };
  struct FaultState {
    Fault fault;
    int seen = 0;
    int applied = 0;
  };

  std::int64_t Now() const;
  std::int64_t NextFrame(std::int64_t t) const;
  bool Alive(const hid_device* dev) const;
  // False when the write of this report is to fail.
  bool Process(const Bytes& report, std::int64_t t);
  const Fault* TakeFault(const Request& r);
  void Send(const Bytes& report, std::int64_t ready);
  void Record(bool received, std::int64_t t, const Bytes& bytes);
  void LeaveBus(bool for_reboot, bool into_loader);
  void Arrive();
  void DropUnsent();
  void Schedule(const Event& e);
  void TimerLoop();
  void RaiseNotices();  // call without mu_

  std::mutex mu_;
  std::condition_variable cv_;        // input queues and handle activity
  std::condition_variable timer_cv_;  // scheduled events
  std::mutex notice_mu_;              // keeps notices in order while they are raised
  std::deque<WPARAM> notices_;

  const std::chrono::steady_clock::time_point epoch_;
  Processor proc_;
  int frame_us_ = 1000;
  int reboot_ms_ = 1500;
  bool plugged_ = true;
  bool rebooting_ = false;
  std::uint64_t generation_ = 1;
  std::vector<hid_device*> handles_;
  std::vector<Event> events_;
  std::thread timer_;
  bool stop_ = false;
  std::vector<FaultState> faults_;
  std::deque<TraceEntry> trace_;
  bool keep_trace_ = false;  // the last Reset's keep_trace
  int trace_fd_ = -1;  // the trace file, opened for appending; -1 none
  void OpenTrace(const std::string& path);  // under mu_
  void CloseTrace();
  std::wstring global_error_;
};

}  // namespace sim
