/*
 * Answers a host's HID calls as a simulated processor would, with times in microseconds since the
 * hub was created. Write passes a report to Process, which applies at most one fault, lets the
 * processor model answer and has Send queue the reply on the open handles with the time it becomes
 * readable; Read waits for that time. Leaving the bus raises the generation number, which cuts off
 * the handles opened before. Delayed events run on a timer thread started with the first of them.
 * Device notices are queued under mu_ and raised by RaiseNotices after it is released.
 */
#include "sim/hub.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "platform/devnotify.h"
#include "sim/control_fifo.h"

namespace sim {

const char16_t kDevicePath[] = u"\\\\?\\HID#VID_0483&PID_5750#zivra-sim";

namespace {

constexpr unsigned short kVendor = 0x0483;
constexpr unsigned short kProduct = 0x5750;
constexpr std::size_t kTraceLimit = 200000;
const wchar_t* const kStrings[] = {L"Zivra", L"Zivra DSP Audio", L"ZV5750-SIM0001"};

std::array<std::uint8_t, kReportSize> ToReport(const Bytes& b) {
  std::array<std::uint8_t, kReportSize> r{};
  std::copy_n(b.begin(), std::min<std::size_t>(b.size(), r.size()), r.begin());
  return r;
}

// One 64-byte report per frame.
Bytes Padded(const Bytes& frame) {
  Bytes r(kReportSize, 0);
  std::copy_n(frame.begin(), std::min<std::size_t>(frame.size(), r.size()), r.begin());
  return r;
}

}  // namespace

Hub& Hub::Get() {
  static Hub hub;
  return hub;
}

Hub::Hub() : epoch_(std::chrono::steady_clock::now()) {
  Reset(OptionsFromEnvironment());
  // The demo's processor can be plugged and unplugged from outside the process.
  if (const char* control = std::getenv("ZIVRA_SIM_CONTROL"); control && *control) StartControlFifo(control);
}

Hub::~Hub() {
  {
    // Setting stop_ under mu_ keeps the timer thread from missing it between its test of the flag
    // and its wait.
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  timer_cv_.notify_all();
  if (timer_.joinable()) timer_.join();
  CloseTrace();
}

std::int64_t Hub::Now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - epoch_).count();
}

// Gives the next frame start, strictly after t: with 1000 us frames, 2500 becomes 3000 and 3000
// becomes 4000. A frame length of 0 turns the clock off and returns t unchanged.
std::int64_t Hub::NextFrame(std::int64_t t) const {
  if (frame_us_ <= 0) return t;
  return (t / frame_us_ + 1) * frame_us_;
}

// A handle serves only the stay on the bus it was opened in: once the generation has moved on it
// remains dead, even when the device is back, and the host must open a new one.
bool Hub::Alive(const hid_device* dev) const {
  return dev->generation == generation_ && plugged_ && !rebooting_ && !dev->closing;
}

bool Hub::Present() {
  std::lock_guard<std::mutex> lock(mu_);
  return plugged_ && !rebooting_;
}

void Hub::Reset(const Options& o) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    proc_ = Processor();
    proc_.model = o.model;
    proc_.major = o.major;
    proc_.minor = o.minor;
    proc_.loader = o.boot_mode;
    proc_.input_count = std::clamp(o.input_count, 1, kMaxInputs);
    proc_.trim_hundredths = o.trim_hundredths;
    frame_us_ = std::max(0, o.frame_us);
    reboot_ms_ = std::max(0, o.reboot_ms);
    plugged_ = !o.unplugged;
    rebooting_ = false;
    // Handles from before the reset stay allocated until Close but are no longer alive; with their
    // queues emptied, a waiting Read wakes at the notify below and returns -1.
    ++generation_;
    for (hid_device* h : handles_) h->queue.clear();
    events_.clear();
    faults_.clear();
    trace_.clear();
    keep_trace_ = o.keep_trace;
    // Without a file of the caller's own, the environment's trace goes on: every process
    // that links the simulator appends to it, tests that reset it included.
    const char* env = std::getenv("ZIVRA_SIM_TRACE");
    OpenTrace(!o.trace_path.empty() ? o.trace_path : std::string(env ? env : ""));
    global_error_.clear();
    if (o.unplugged && o.plug_after_ms >= 0)
      Schedule(Event{Event::kPlug, Now() + static_cast<std::int64_t>(o.plug_after_ms) * 1000, false});
  }
  cv_.notify_all();
  timer_cv_.notify_all();
  std::lock_guard<std::mutex> lock(notice_mu_);
  notices_.clear();
}

hid_device* Hub::Open(unsigned short vid, unsigned short pid, const wchar_t* serial) {
  std::lock_guard<std::mutex> lock(mu_);
  if ((vid != 0 && vid != kVendor) || (pid != 0 && pid != kProduct) || (serial && std::wcscmp(serial, kStrings[2]) != 0)) {
    global_error_ = L"No HID devices with requested VID/PID found in the system.";
    return nullptr;
  }
  if (!plugged_ || rebooting_) {
    global_error_ = L"No HID devices with requested VID/PID found in the system.";
    return nullptr;
  }
  auto* dev = new hid_device_;
  dev->generation = generation_;
  handles_.push_back(dev);
  global_error_.clear();
  return dev;
}

// Marks the handle, wakes the calls in progress and waits until busy is 0, so that no Read or
// Write touches the handle after the delete. The wait gives up mu_, which those calls need to
// finish.
void Hub::Close(hid_device* dev) {
  if (!dev) return;
  {
    std::unique_lock<std::mutex> lock(mu_);
    dev->closing = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return dev->busy == 0; });
    handles_.erase(std::remove(handles_.begin(), handles_.end(), dev), handles_.end());
  }
  hid_free_enumeration(dev->info);
  delete dev;
}

int Hub::SetNonblocking(hid_device* dev, int on) {
  std::lock_guard<std::mutex> lock(mu_);
  dev->nonblocking = on != 0;
  return 0;
}

bool Hub::Nonblocking(hid_device* dev) {
  std::lock_guard<std::mutex> lock(mu_);
  return dev->nonblocking;
}

int Hub::GetString(hid_device* dev, int index, wchar_t* out, std::size_t maxlen) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!Alive(dev)) {
    dev->error = L"Device is not connected";
    return -1;
  }
  if (index < 1 || index > 3 || !out || maxlen == 0) {
    dev->error = L"Invalid string index";
    return -1;
  }
  // wcsncpy writes no terminator when the text fills the buffer, so the last unit is set by hand;
  // this needs the maxlen of at least 1 checked above.
  std::wcsncpy(out, kStrings[index - 1], maxlen);
  out[maxlen - 1] = L'\0';
  dev->error.clear();
  return 0;
}

const wchar_t* Hub::Error(hid_device* dev) {
  std::lock_guard<std::mutex> lock(mu_);
  const std::wstring& e = dev ? dev->error : global_error_;
  return e.empty() ? L"Success" : e.c_str();
}

int Hub::Write(hid_device* dev, const unsigned char* data, std::size_t len) {
  std::unique_lock<std::mutex> lock(mu_);
  if (!Alive(dev)) {
    dev->error = L"Device is not connected";
    return -1;
  }
  if (!data || len == 0 || len > kReportSize + 1 || data[0] != 0) {
    dev->error = L"Invalid output report";
    return -1;
  }
  const Bytes written(data, data + len);
  // The OUT transfer goes out in the next frame.
  const std::int64_t t = NextFrame(Now());
  if (frame_us_ > 0) {
    // busy keeps Close from deleting the handle while this call sleeps without the lock. The
    // device may leave or a Close may begin in that time, hence the second Alive test.
    ++dev->busy;
    lock.unlock();
    std::this_thread::sleep_until(epoch_ + std::chrono::microseconds(t));
    lock.lock();
    --dev->busy;
    cv_.notify_all();
    if (!Alive(dev)) {
      dev->error = L"Device is not connected";
      return -1;
    }
  }
  Bytes report(written.begin() + 1, written.end());
  report.resize(kReportSize, 0);
  if (!Process(report, t)) {
    dev->error = L"The device did not take the report";
    return -1;
  }
  dev->error.clear();
  lock.unlock();
  RaiseNotices();
  return static_cast<int>(len);
}

// Returns the first fault in the list that matches and is due, and counts its use, so each request
// should pass here once. With skip 2 and count 1, the first two matching requests go through, the
// third gets the fault and later ones do not. A negative count never runs out. A fault still
// skipping or used up lets the search go on to later ones. The pointer leads into faults_, so it
// holds only while mu_ is held.
const Fault* Hub::TakeFault(const Request& r) {
  for (FaultState& s : faults_) {
    const Fault& f = s.fault;
    bool match = false;
    switch (f.match) {
      case FaultMatch::kCommand:
        match = (f.mcmd < 0 || f.mcmd == r.mcmd) && (f.sub < 0 || f.sub == r.sub) && (f.op < 0 || f.op == r.op);
        break;
      case FaultMatch::kUpgradeBlock:
        match = (r.mcmd == 3 && (r.sub == 0x03 || r.sub == 0xA2)) || (r.mcmd == 2 && r.sub == 0x04);
        break;
      case FaultMatch::kUpgradeStart:
        match = (r.mcmd == 3 && (r.sub == 0x02 || r.sub == 0xA1)) || (r.mcmd == 2 && r.sub == 0x03);
        break;
    }
    if (!match) continue;
    if (s.seen < f.skip) {
      ++s.seen;
      continue;
    }
    if (f.count >= 0 && s.applied >= f.count) continue;
    ++s.applied;
    return &s.fault;
  }
  return nullptr;
}

bool Hub::Process(const Bytes& report, std::int64_t t) {
  const std::optional<Request> req = ParseRequest(report.data(), report.size());
  const Fault* fault = req ? TakeFault(*req) : nullptr;
  // Without a fault kSilence is only a filler, so a test of kind must also test fault.
  const FaultKind kind = fault ? fault->kind : FaultKind::kSilence;
  // Comes before Record and Handle, so a failed write leaves neither a trace entry nor a change in
  // the processor, though the fault counts as used.
  if (fault && kind == FaultKind::kWriteFails) return false;
  Bytes written(report.size() + 1, 0);
  std::copy(report.begin(), report.end(), written.begin() + 1);
  Record(true, t, written);
  if (!req) return true;  // not a frame: nothing the processor understands
  if (fault && kind == FaultKind::kVanish) {
    plugged_ = false;
    LeaveBus(false, false);
    return true;
  }
  // The request is traced but never reaches the processor model, so it changes nothing there.
  if (fault && kind == FaultKind::kSilence) return true;
  if (fault && kind == FaultKind::kReadError)
    for (hid_device* h : handles_)
      if (h->generation == generation_ && !h->closing) ++h->read_errors;

  Processor::Answer answer;
  if (fault && kind == FaultKind::kRefuse) {
    answer.frames.push_back(Ack(req->mcmd, req->sub, kNotReady));
  } else {
    answer = proc_.Handle(*req);
  }

  std::vector<Bytes> reports;
  std::vector<std::int64_t> delays;  // extra delay of each report after the first frame
  for (Bytes& frame : answer.frames) {
    if (!fault || reports.size() > 0) {
      reports.push_back(Padded(frame));
      continue;
    }
    switch (kind) {
      case FaultKind::kCorruptChecksum:
        frame.back() = static_cast<std::uint8_t>(frame.back() + 1);
        reports.push_back(Padded(frame));
        break;
      case FaultKind::kSplitFrame: {
        // The first part ends the first report; the leading padding is skipped by the
        // host's frame parser as it waits for the frame head.
        const std::size_t k = std::max<std::size_t>(1, frame.size() / 2);
        Bytes first(kReportSize - k, 0);
        first.insert(first.end(), frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(k));
        reports.push_back(first);
        reports.push_back(Padded(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(k), frame.end())));
        break;
      }
      case FaultKind::kDoubleFrame: {
        Bytes both = frame;
        // Up to 32 bytes, the frame fits twice in a report. A longer one is followed by an empty
        // 7-byte frame if it has at most 57 bytes, and otherwise goes out alone.
        if (frame.size() * 2 <= kReportSize) {
          both.insert(both.end(), frame.begin(), frame.end());
        } else {
          const Bytes notice = BuildFrame(3, 0x60, kOpReply, {});
          if (frame.size() + notice.size() <= kReportSize) both.insert(both.end(), notice.begin(), notice.end());
        }
        reports.push_back(Padded(both));
        break;
      }
      case FaultKind::kJunkReport: {
        // No 0xAA among them, so nothing of it starts a frame.
        Bytes junk(kReportSize);
        for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(0x13 + 7 * i) & 0x7F;
        reports.push_back(junk);
        reports.push_back(Padded(frame));
        break;
      }
      case FaultKind::kTruncatedReport:
        // Left unpadded so that the host reads a short report: half the frame but at least 5
        // bytes, so 20 bytes become 10 and 8 become 5.
        reports.push_back(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(5, frame.size() / 2))));
        break;
      case FaultKind::kNotReady:
        reports.push_back(Padded(Ack(req->mcmd, req->sub, kNotReady)));
        // The not-ready ack has no delay and the real reply comes param_ms after it. With 1000 us
        // frames, t = 3000 and 5 ms, the ack is ready at 4000 and the reply, due at 9000, at
        // 10000.
        delays.resize(1, 0);
        delays.push_back(static_cast<std::int64_t>(fault->param_ms) * 1000);
        reports.push_back(Padded(frame));
        break;
      default:
        reports.push_back(Padded(frame));
        break;
    }
  }
  if (fault && kind == FaultKind::kNotReady && answer.frames.empty())
    reports.push_back(Padded(Ack(req->mcmd, req->sub, kNotReady)));

  // The IN transfers follow frame by frame.
  std::int64_t ready = t;
  if (fault && kind == FaultKind::kLateReply) ready += static_cast<std::int64_t>(fault->param_ms) * 1000;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (i < delays.size()) ready += delays[i];
    ready = NextFrame(ready);
    Send(reports[i], ready);
  }
  if (answer.reboot != Reboot::kNone) {
    // The restart waits until the last report of the answer is ready, because LeaveBus drops every
    // report that is not yet readable.
    const Event leave{Event::kLeave, ready, answer.reboot == Reboot::kToLoader};
    if (ready <= Now()) {
      LeaveBus(true, leave.into_loader);
    } else {
      Schedule(leave);
    }
  }
  return true;
}

void Hub::Send(const Bytes& report, std::int64_t ready) {
  Record(false, ready, report);
  const auto bytes = ToReport(report);
  for (hid_device* h : handles_) {
    if (h->generation != generation_ || h->closing) continue;
    // Keeps the queue sorted by ready time, as Read looks only at the front. A reply delayed to
    // 50000 is overtaken by a later one due at 12000; equal times keep the order of sending.
    auto it = std::upper_bound(h->queue.begin(), h->queue.end(), ready,
                               [](std::int64_t t, const hid_device_::Pending& p) { return t < p.ready_us; });
    h->queue.insert(it, hid_device_::Pending{ready, bytes, std::min<std::size_t>(report.size(), kReportSize)});
  }
  cv_.notify_all();
}

void Hub::Record(bool received, std::int64_t t, const Bytes& bytes) {
  if (keep_trace_) {
    if (trace_.size() >= kTraceLimit) trace_.pop_front();
    trace_.push_back(TraceEntry{received, t, bytes});
  }
  if (trace_fd_ < 0) return;
  std::string line = received ? "> " : "< ";
  static const char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) line += ' ';
    line += kHex[bytes[i] >> 4];
    line += kHex[bytes[i] & 0x0F];
  }
  line += '\n';
  // One write per line on a file opened for appending: lines of processes that trace to
  // the same file side by side never interleave.
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(trace_fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

// An empty path just ends tracing to a file. If the open fails, trace_fd_ is -1 and Record skips
// the file without an error.
void Hub::OpenTrace(const std::string& path) {
  CloseTrace();
  if (path.empty()) return;
  trace_fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

void Hub::CloseTrace() {
  if (trace_fd_ >= 0) ::close(trace_fd_);
  trace_fd_ = -1;
}

void Hub::DropUnsent() {
  const std::int64_t now = Now();
  for (hid_device* h : handles_)
    h->queue.erase(std::remove_if(h->queue.begin(), h->queue.end(),
                                  [&](const hid_device_::Pending& p) { return p.ready_us > now; }),
                   h->queue.end());
}

// The device leaves the bus: open handles lose it (reports already sent stay readable).
void Hub::LeaveBus(bool for_reboot, bool into_loader) {
  // Callers that unplug have already cleared plugged_, so presence is judged by rebooting_ alone:
  // a device unplugged during its reboot gets no second removal notice.
  const bool was_present = !rebooting_;
  ++generation_;
  DropUnsent();
  events_.erase(std::remove_if(events_.begin(), events_.end(), [](const Event& e) { return e.kind == Event::kArrive; }),
                events_.end());
  if (was_present) notices_.push_back(DBT_DEVICEREMOVECOMPLETE);
  if (for_reboot) {
    rebooting_ = true;
    proc_.OnReboot(into_loader);
    if (reboot_ms_ == 0) {
      Arrive();
    } else {
      Schedule(Event{Event::kArrive, Now() + static_cast<std::int64_t>(reboot_ms_) * 1000, into_loader});
    }
  } else {
    rebooting_ = false;
    // Passes the current loader flag back, so pulling the cable does not itself select another
    // mode.
    proc_.OnReboot(proc_.loader);
  }
  cv_.notify_all();
}

void Hub::Arrive() {
  rebooting_ = false;
  if (plugged_) notices_.push_back(DBT_DEVICEARRIVAL);
  cv_.notify_all();
}

// Call with mu_ held. The notify makes TimerLoop choose again, since the new event may be due
// before the one it is waiting for.
void Hub::Schedule(const Event& e) {
  events_.push_back(e);
  if (!timer_.joinable()) timer_ = std::thread([this] { TimerLoop(); });
  timer_cv_.notify_all();
}

// Waits for the earliest event, then chooses afresh after each wait, because the list may have
// changed meanwhile. An event that no longer fits the state is dropped: an arrival counts only
// during a reboot, a plug only while unplugged, a leave only while present.
void Hub::TimerLoop() {
  std::unique_lock<std::mutex> lock(mu_);
  while (!stop_) {
    if (events_.empty()) {
      timer_cv_.wait(lock);
      continue;
    }
    auto next = std::min_element(events_.begin(), events_.end(),
                                 [](const Event& a, const Event& b) { return a.at_us < b.at_us; });
    if (Now() < next->at_us) {
      timer_cv_.wait_until(lock, epoch_ + std::chrono::microseconds(next->at_us));
      continue;
    }
    const Event e = *next;
    events_.erase(next);
    if (e.kind == Event::kArrive) {
      if (rebooting_) Arrive();
    } else if (e.kind == Event::kPlug) {
      if (!plugged_) {
        plugged_ = true;
        if (!rebooting_) notices_.push_back(DBT_DEVICEARRIVAL);
        cv_.notify_all();
      }
    } else if (plugged_ && !rebooting_) {
      LeaveBus(true, e.into_loader);
    }
    lock.unlock();
    RaiseNotices();
    lock.lock();
  }
}

// notice_mu_ is held for the whole run, so two threads cannot raise notices out of order. mu_ is
// held only to take one notice from the queue, so code reached by the call can use methods that
// need it. The lock order is notice_mu_, then mu_.
void Hub::RaiseNotices() {
  std::lock_guard<std::mutex> order(notice_mu_);
  for (;;) {
    WPARAM event;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (notices_.empty()) return;
      event = notices_.front();
      notices_.pop_front();
    }
    devnotify::RaiseDeviceChange(event, kDevicePath);
  }
}

// Returns the bytes copied, 0 on timeout or -1 on failure. A negative ms waits without a limit and
// 0 looks once. Ready reports are tried before the test for a lost device, so those that came
// before a removal can still be read.
int Hub::Read(hid_device* dev, unsigned char* data, std::size_t len, int ms) {
  std::unique_lock<std::mutex> lock(mu_);
  if (dev->closing) return -1;
  ++dev->busy;
  const std::int64_t deadline = ms < 0 ? INT64_MAX : Now() + static_cast<std::int64_t>(ms) * 1000;
  int result = 0;
  for (;;) {
    const std::int64_t now = Now();
    if (dev->read_errors > 0 && !dev->queue.empty() && dev->queue.front().ready_us <= now) {
      // The report stays in the queue, so a later Read can still get it.
      --dev->read_errors;
      dev->error = L"Read error";
      result = -1;
      break;
    }
    if (!dev->queue.empty() && dev->queue.front().ready_us <= now) {
      const std::size_t n = std::min<std::size_t>(len, dev->queue.front().size);
      std::copy_n(dev->queue.front().bytes.begin(), n, data);
      dev->queue.pop_front();
      result = static_cast<int>(n);
      break;
    }
    if (dev->closing || (!Alive(dev) && dev->queue.empty())) {
      dev->error = L"Device is not connected";
      result = -1;
      break;
    }
    if (ms == 0 || now >= deadline) {
      result = 0;
      break;
    }
    std::int64_t wake = deadline;
    // Sleeps until the front report is ready or the deadline passes, whichever comes first; a
    // notify on cv_ wakes it earlier to judge the state anew.
    if (!dev->queue.empty()) wake = std::min(wake, dev->queue.front().ready_us);
    if (wake == INT64_MAX) {
      cv_.wait(lock);
    } else {
      cv_.wait_until(lock, epoch_ + std::chrono::microseconds(wake));
    }
  }
  --dev->busy;
  // Close may be waiting for busy to reach 0 and deletes dev once it gets mu_, so dev must not be
  // used after this.
  cv_.notify_all();
  return result;
}

void Hub::Plug() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (plugged_) return;
    plugged_ = true;
    if (!rebooting_) notices_.push_back(DBT_DEVICEARRIVAL);
    cv_.notify_all();
  }
  RaiseNotices();
}

void Hub::Unplug() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!plugged_) return;
    plugged_ = false;
    LeaveBus(false, false);
  }
  RaiseNotices();
}

// Queues another arrival without touching the generation, so open handles go on working.
void Hub::RepeatArrivalNotice() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!plugged_ || rebooting_) return;
    notices_.push_back(DBT_DEVICEARRIVAL);
  }
  RaiseNotices();
}

// Does nothing while a reboot is running, so a second call neither prolongs it nor changes its
// target.
void Hub::Reboot(bool into_loader) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!plugged_ || rebooting_) return;
    LeaveBus(true, into_loader);
  }
  RaiseNotices();
}

int Hub::OpenHandles() {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(handles_.size());
}

// With 0 or less, Write stops sleeping and undelayed replies are readable at once; reports already
// queued keep their times.
void Hub::SetFrameMicros(int us) {
  std::lock_guard<std::mutex> lock(mu_);
  frame_us_ = std::max(0, us);
}

void Hub::SetRebootMillis(int ms) {
  std::lock_guard<std::mutex> lock(mu_);
  reboot_ms_ = std::max(0, ms);
}

void Hub::SetTraceFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  OpenTrace(path);
}

void Hub::AddFault(const Fault& f) {
  std::lock_guard<std::mutex> lock(mu_);
  faults_.push_back(FaultState{f});
}

void Hub::ClearFaults() {
  std::lock_guard<std::mutex> lock(mu_);
  faults_.clear();
}

std::vector<TraceEntry> Hub::Trace() {
  std::lock_guard<std::mutex> lock(mu_);
  // Returns a copy, so the caller can walk it while new reports are recorded.
  return {trace_.begin(), trace_.end()};
}

void Hub::ClearTrace() {
  std::lock_guard<std::mutex> lock(mu_);
  trace_.clear();
}

}  // namespace sim
