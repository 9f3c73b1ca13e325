// Control of the simulated processor for tests and the demo: its identity, plug state,
// timing, fault switches, the trace of every report, and read-back of what it stored.
// Every function is thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/frame.h"
#include "sim/processor.h"
#include "sim/settings.h"

namespace sim {

// Device path of the arrival and removal notices.
extern const char16_t kDevicePath[];

struct Options {
  int model = 19;
  int major = 15;
  int minor = 1;
  bool boot_mode = false;   // answer the handshake from the loader
  bool unplugged = false;   // start unplugged
  int plug_after_ms = -1;   // when starting unplugged: plug in after this time (-1: never)
  int frame_us = 1000;      // USB frame; every report waits for the next frame each way (0: none)
  int reboot_ms = 1500;     // time from leaving the bus to arriving again
  int input_count = 4;      // 1..16; more than 8 widens input masks to two bytes
  bool trim_hundredths = false;
  std::string trace_path;   // append every report to this file when not empty
  // Keep every report in memory for Trace() and ReceivedRequests() (the last 200,000).
  // A test's Reset keeps them; the processor that starts from the environment (the
  // demo's) keeps none, so its memory does not grow with every edit.
  bool keep_trace = true;
};

// The defaults with ZIVRA_SIM_MODEL, ZIVRA_SIM_VERSION ("15.0"), ZIVRA_SIM_BOOT=1,
// ZIVRA_SIM_UNPLUGGED=1, ZIVRA_SIM_PLUG_MS, ZIVRA_SIM_FRAME_US, ZIVRA_SIM_REBOOT_MS and
// ZIVRA_SIM_TRACE applied, and no trace kept in memory.
Options OptionsFromEnvironment();

// Back to the factory state with these options: settings, scenes, faults, the trace kept
// in memory and pending reboots are cleared; open handles behave as if the device had
// gone. Raises no notice. The trace file is the options' own, else ZIVRA_SIM_TRACE's;
// either is appended to, one write per line. The processor starts from OptionsFromEnvironment() on first use.
void Reset(const Options& options = Options{});

// Plugging and unplugging raise arrival and removal notices; Reboot leaves the bus (removal)
// and arrives again after the reboot time, in the application or in the loader.
void Plug();
void Unplug();
void Reboot(bool into_loader);
// A further arrival notice of the processor while it is on the bus, as another device
// node of the same processor gives; nothing changes on the bus.
void RepeatArrivalNotice();
bool IsPresent();  // plugged and not rebooting
int OpenHandles();

void SetModel(int model);
void SetVersion(int major, int minor);
void SetVersionAfterUpgrade(int major, int minor);  // reported after an MCU program upgrade
void SetBootMode(bool loader);
void SetFrameMicros(int frame_us);
void SetRebootMillis(int reboot_ms);
void SetInputCount(int inputs);
void SetTrimHundredths(bool on);
void SetInputNoise(int input, float db);
// The room-correction run fails with `reason` when it would enter `at_status` (1..10);
// at_status < 0 switches the failure off.
void SetIrcFailure(int at_status, int reason);
void SetIrcPollsPerStatus(int polls);
void SetTraceFile(const std::string& path);  // empty: no trace file

enum class FaultKind {
  kSilence,          // the request is ignored: no effect, no answer
  kLateReply,        // the answer comes param_ms after the request
  kCorruptChecksum,  // the answer's checksum is off by one
  kSplitFrame,       // the answer's frame is split over two reports
  kDoubleFrame,      // one report carries the answer and a second frame after it
  kNotReady,         // NOT_READY first, the real answer param_ms later (default: next frame)
  kVanish,           // the device drops off the bus on receiving the request
  kRefuse,           // the request is refused with NOT_READY and not applied
  kJunkReport,       // a report of bytes that hold no frame comes first, the answer after it
  kTruncatedReport,  // the answer's report is cut inside its frame; the rest never comes
  kWriteFails,       // the host's write of the request fails; the device never sees it
  kReadError,        // the host's next read fails once; the answer waits behind it
};

enum class FaultMatch {
  kCommand,       // by mcmd/sub/op (-1: any)
  kUpgradeBlock,  // MCU, bootloader or DSP flash blocks
  kUpgradeStart,  // MCU, bootloader or DSP flash start commands
};

struct Fault {
  FaultKind kind = FaultKind::kSilence;
  FaultMatch match = FaultMatch::kCommand;
  int mcmd = -1;
  int sub = -1;
  int op = -1;
  int skip = 0;   // matching requests let through before the fault applies
  int count = 1;  // requests it applies to; -1: every one
  int param_ms = 0;
};

void AddFault(const Fault& fault);
void ClearFaults();
// Shorthands.
Fault NotReadyAtBlock(int block);  // the block with this index (from 0) of a transfer
Fault RefuseUpgradeStart();

struct TraceEntry {
  bool received;         // true: written by the host (with its report id), false: sent by the device
  std::int64_t time_us;  // on the processor's clock (frame boundaries when frames are on)
  Bytes bytes;
};

// Empty while the options of the last Reset keep no trace.
std::vector<TraceEntry> Trace();
void ClearTrace();
// The request frames received since the last ClearTrace, in order.
std::vector<Request> ReceivedRequests();

// Read-back and direct access to the model.
Settings LiveSettings();
Settings SceneSettings(int scene);  // 1..10
SceneName SceneNameOf(int scene);   // 1..10
FirmwareImage Image(ImageKind kind);
bool PcPresent();
// A copy of the whole model, or a change to it under the simulator's lock.
Processor State();
void Modify(const std::function<void(Processor&)>& change);

}  // namespace sim
