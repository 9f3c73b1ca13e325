#include "sim/sim_control.h"

#include <cstdlib>
#include <string_view>

#include "sim/hub.h"

namespace sim {

namespace {

// Leaves out untouched and returns false when the variable is unset, empty or has text after the
// number, so a default already in out survives. Base 0 lets strtol take hex and octal: "0x13"
// gives 19, but "010" gives 8.
bool EnvInt(const char* name, int& out) {
  const char* v = std::getenv(name);
  if (!v || !*v) return false;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 0);
  if (*end != '\0') return false;
  out = static_cast<int>(n);
  return true;
}

bool EnvFlag(const char* name) {
  const char* v = std::getenv(name);
  return v && std::string_view(v) == "1";
}

}  // namespace

Options OptionsFromEnvironment() {
  Options o;
  EnvInt("ZIVRA_SIM_MODEL", o.model);
  if (const char* v = std::getenv("ZIVRA_SIM_VERSION")) {
    char* end = nullptr;
    const long major = std::strtol(v, &end, 10);
    if (end != v && *end == '.') {
      char* end2 = nullptr;
      const long minor = std::strtol(end + 1, &end2, 10);
      if (end2 != end + 1 && *end2 == '\0') {
        o.major = static_cast<int>(major);
        o.minor = static_cast<int>(minor);
      }
    }
  }
  o.boot_mode = EnvFlag("ZIVRA_SIM_BOOT");
  o.unplugged = EnvFlag("ZIVRA_SIM_UNPLUGGED");
  int n = 0;
  if (EnvInt("ZIVRA_SIM_FRAME_US", n) && n >= 0) o.frame_us = n;
  if (EnvInt("ZIVRA_SIM_REBOOT_MS", n) && n >= 0) o.reboot_ms = n;
  if (EnvInt("ZIVRA_SIM_PLUG_MS", n) && n >= 0) o.plug_after_ms = n;
  if (const char* v = std::getenv("ZIVRA_SIM_TRACE")) o.trace_path = v;
  o.keep_trace = false;
  return o;
}

void Reset(const Options& options) { Hub::Get().Reset(options); }
void Plug() { Hub::Get().Plug(); }
void Unplug() { Hub::Get().Unplug(); }
void RepeatArrivalNotice() { Hub::Get().RepeatArrivalNotice(); }
void Reboot(bool into_loader) { Hub::Get().Reboot(into_loader); }
bool IsPresent() { return Hub::Get().Present(); }
int OpenHandles() { return Hub::Get().OpenHandles(); }

void SetModel(int model) {
  Hub::Get().WithProcessor([&](Processor& p) { p.model = model; });
}
void SetVersion(int major, int minor) {
  Hub::Get().WithProcessor([&](Processor& p) {
    p.major = major;
    p.minor = minor;
  });
}
void SetVersionAfterUpgrade(int major, int minor) {
  Hub::Get().WithProcessor([&](Processor& p) {
    p.after_upgrade_major = major;
    p.after_upgrade_minor = minor;
  });
}
void SetBootMode(bool loader) {
  Hub::Get().WithProcessor([&](Processor& p) { p.loader = loader; });
}
void SetFrameMicros(int frame_us) { Hub::Get().SetFrameMicros(frame_us); }
void SetRebootMillis(int reboot_ms) { Hub::Get().SetRebootMillis(reboot_ms); }
void SetInputCount(int inputs) {
  // Clamped to the size of the per-input arrays in Settings: 0 becomes 1 and 20 becomes 16.
  Hub::Get().WithProcessor([&](Processor& p) { p.input_count = inputs < 1 ? 1 : inputs > kMaxInputs ? kMaxInputs : inputs; });
}
void SetTrimHundredths(bool on) {
  Hub::Get().WithProcessor([&](Processor& p) { p.trim_hundredths = on; });
}
void SetInputNoise(int input, float db) {
  if (input < 0 || input >= kMaxInputs) return;
  Hub::Get().WithProcessor([&](Processor& p) { p.noise_db[input] = db; });
}
void SetIrcFailure(int at_status, int reason) {
  Hub::Get().WithProcessor([&](Processor& p) { p.irc.SetFailure(at_status, reason); });
}
void SetIrcPollsPerStatus(int polls) {
  Hub::Get().WithProcessor([&](Processor& p) { p.irc.SetPollsPerStatus(polls); });
}
void SetTraceFile(const std::string& path) { Hub::Get().SetTraceFile(path); }

void AddFault(const Fault& fault) { Hub::Get().AddFault(fault); }
void ClearFaults() { Hub::Get().ClearFaults(); }

Fault NotReadyAtBlock(int block) {
  Fault f;
  f.kind = FaultKind::kNotReady;
  f.match = FaultMatch::kUpgradeBlock;
  // Letting through as many blocks as the index puts the fault on that one: block 3 passes 0, 1
  // and 2. The default count of 1 keeps it to a single request.
  f.skip = block;
  return f;
}

Fault RefuseUpgradeStart() {
  Fault f;
  f.kind = FaultKind::kRefuse;
  f.match = FaultMatch::kUpgradeStart;
  return f;
}

std::vector<TraceEntry> Trace() { return Hub::Get().Trace(); }
void ClearTrace() { Hub::Get().ClearTrace(); }

std::vector<Request> ReceivedRequests() {
  std::vector<Request> out;
  for (const TraceEntry& e : Trace()) {
    // A received entry begins with the report id, so parsing starts at its second byte. Reports
    // that do not parse are left out, so the result can be shorter than the received part of the
    // trace.
    if (!e.received || e.bytes.size() < 2) continue;
    if (auto r = ParseRequest(e.bytes.data() + 1, e.bytes.size() - 1)) out.push_back(*r);
  }
  return out;
}

Settings LiveSettings() {
  return Hub::Get().WithProcessor([](Processor& p) { return p.live; });
}
Settings SceneSettings(int scene) {
  return Hub::Get().WithProcessor([&](Processor& p) {
    // Scenes count from 1, the array from 0. A number outside 1..10 answers with the live set
    // instead of failing.
    return scene >= 1 && scene <= kScenes ? p.scenes[scene - 1] : p.live;
  });
}
SceneName SceneNameOf(int scene) {
  return Hub::Get().WithProcessor([&](Processor& p) {
    return scene >= 1 && scene <= kScenes ? p.names[scene - 1] : SceneName{};
  });
}
FirmwareImage Image(ImageKind kind) {
  return Hub::Get().WithProcessor([&](Processor& p) { return p.images[static_cast<int>(kind)]; });
}
bool PcPresent() {
  return Hub::Get().WithProcessor([](Processor& p) { return p.pc_present; });
}
// Edits to this copy do not reach the model; Modify passes the model itself by reference.
Processor State() {
  return Hub::Get().WithProcessor([](Processor& p) { return p; });
}
void Modify(const std::function<void(Processor&)>& change) {
  Hub::Get().WithProcessor([&](Processor& p) { change(p); });
}

}  // namespace sim
