/*
 * Models the audio processor behind the bus: it takes one parsed request at a time and returns the
 * reply frames, with a reboot wish where the command calls for one. Handle sends everything to
 * HandleLoader while the loader runs and otherwise picks a handler by command group. The handlers
 * share the live settings, the stored scenes with their names and profiles, and the current scene
 * number. A request that is unsupported or malformed mostly falls through to a not-ready
 * acknowledgement. The reboot itself is left to the caller, which reports it back through
 * OnReboot.
 */
#include "sim/processor.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kMcmdDsp = 1;
constexpr std::uint8_t kMcmdScene = 2;
constexpr std::uint8_t kMcmdMcu = 3;
constexpr std::uint8_t kMcmdKaraoke = 7;

// Shared by both modes, so that firmware transfer commands are recognised alike in the loader and
// in the application.
bool IsUpgradeCommand(std::uint8_t mcmd, std::uint8_t sub) {
  if (mcmd == kMcmdScene) return sub >= 0x03 && sub <= 0x05;
  if (mcmd == kMcmdMcu) return (sub >= 0x01 && sub <= 0x04) || (sub >= 0xA0 && sub <= 0xA3);
  return false;
}

}  // namespace

Bytes Ack(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t status, const Bytes& extra) {
  Bytes data;
  data.reserve(1 + extra.size());
  // The status is always the first data byte; extra, such as a scene number, follows it.
  data.push_back(status);
  data.insert(data.end(), extra.begin(), extra.end());
  return BuildFrame(mcmd, sub, kOpAck, data);
}

Processor::Processor() {
  // Gives each input a level of its own, -62.5 for the first and -58.0 for the fourth. It stands
  // outside FactoryReset, so a reset leaves these values alone.
  for (int i = 0; i < kMaxInputs; ++i) noise_db[i] = -62.5f + 1.5f * static_cast<float>(i);
  FactoryReset();
}

void Processor::FactoryReset() {
  live = FactorySettings();
  // live has to be set before this loop, which copies it into each scene.
  for (auto& s : scenes) s = live;
  // A name made up of 0xFF alone marks an unused scene, which is what command 0x0D tests for.
  for (auto& n : names) n.fill(0xFF);
  for (auto& p : scene_profiles) p.assign(kSceneProfileBytes, 0xFF);
  current_scene = 0;
  power_off_ms = 0;
  password.clear();
  password_remark.clear();
  irc.Clear();
}

// Settings, scenes and password survive a reboot; only the mode, the PC's presence, irc and an
// upgrade session in progress are reset.
void Processor::OnReboot(bool into_loader) {
  loader = into_loader;
  pc_present = false;
  irc.Clear();
  session_.active = false;
}

// 0 is the live set and 1 to kScenes are the stored ones, kept from index 0. Other numbers give
// null, so callers check the range before they dereference.
Settings* Processor::SceneSettings(int scene) {
  if (scene == 0) return &live;
  if (scene >= 1 && scene <= kScenes) return &scenes[scene - 1];
  return nullptr;
}

Processor::Answer Processor::Handle(const Request& r) {
  if (loader) return HandleLoader(r);
  switch (r.mcmd) {
    case kMcmdDsp:
      return HandleDsp(r);
    case kMcmdScene:
      return HandleScene(r);
    case kMcmdMcu:
      return HandleMcu(r);
    case kMcmdKaraoke:
      return HandleKaraoke(r);
    default:
      return {{Ack(r.mcmd, r.sub, kNotReady)}};
  }
}

Processor::Answer Processor::HandleLoader(const Request& r) {
  if (r.mcmd == kMcmdMcu) {
    switch (r.sub) {
      case 0x08:
        // The one byte 0xF0 sets the loader apart from the application, whose handshake answers
        // 0x00 and then model and version.
        return {{BuildFrame(kMcmdMcu, 0x08, kOpReply, {0xF0})}};
      case 0x1F:
        return {};  // the PC's presence is never answered
      case 0x0C:
        if (r.op == kOpGet) return {{BuildFrame(kMcmdMcu, 0x0C, kOpReply, {bootloader_version})}};
        break;
      case 0x8F:
        return {{Ack(kMcmdMcu, 0x8F, kAckReady)}, Reboot::kToApp};
      default:
        break;
    }
  }
  if (IsUpgradeCommand(r.mcmd, r.sub) && r.op == kOpSet) return UpgradeCommand(r);
  return {{Ack(r.mcmd, r.sub, kNotReady)}};
}

Processor::Answer Processor::HandleMcu(const Request& r) {
  const Bytes& d = r.data;
  const bool get = r.op == kOpGet;
  const bool set = r.op == kOpSet;
  switch (r.sub) {
    case 0x08:  // handshake
      if (set || get)
        return {{BuildFrame(kMcmdMcu, 0x08, kOpReply,
                            {0x00, static_cast<std::uint8_t>(model), static_cast<std::uint8_t>(major),
                             static_cast<std::uint8_t>(minor)})}};
      break;
    case 0x1F:  // the PC announces itself or leaves; never answered
      // Zero means the PC is leaving, any other value that it is there.
      if (set && !d.empty()) pc_present = d[0] != 0;
      return {};
    case 0x0B:
      if (get)
        return {{BuildFrame(kMcmdMcu, 0x0B, kOpReply,
                            {flash_version[0], flash_version[1], flash_version[2], flash_version[3]})}};
      break;
    case 0x0C:
      if (get) return {{BuildFrame(kMcmdMcu, 0x0C, kOpReply, {bootloader_version})}};
      break;
    case 0x0D:
      // The first byte is the length and must match what follows: 3 and three characters make four
      // bytes. Anything else ends in the not-ready answer below.
      if (set && !d.empty() && d[0] <= 29 && d.size() == 1u + d[0]) {
        password.assign(d.begin() + 1, d.end());
        return {{Ack(kMcmdMcu, 0x0D, kAckReady)}};
      }
      if (get) {
        // Twelve password and twenty remark characters at most, as the record holds.
        const std::size_t pl = std::min<std::size_t>(password.size(), 12);
        const std::size_t rl = std::min<std::size_t>(password_remark.size(), 20);
        Bytes out;
        out.reserve(2 + pl + rl);
        out.push_back(static_cast<std::uint8_t>(pl));
        out.insert(out.end(), password.begin(), password.begin() + pl);
        out.push_back(static_cast<std::uint8_t>(rl));
        out.insert(out.end(), password_remark.begin(), password_remark.begin() + rl);
        return {{BuildFrame(kMcmdMcu, 0x0D, kOpReply, out)}};
      }
      break;
    case 0x8F:
      if (set) return {{Ack(kMcmdMcu, 0x8F, kAckReady)}, Reboot::kToApp};
      break;
    case 0x90:
      if (set) {
        // The reset happens before the acknowledgement is sent, so the state is already back to
        // factory values while the host waits for the reboot.
        FactoryReset();
        return {{Ack(kMcmdMcu, 0x90, kAckReady)}, Reboot::kToApp};
      }
      break;
    case 0x91:
      if (set && d.size() == 2) {
        // High byte first: 0x01 0xF4 gives 500.
        power_off_ms = static_cast<std::uint16_t>(d[0] << 8 | d[1]);
        return {{Ack(kMcmdMcu, 0x91, kAckReady)}};
      }
      if (get)
        return {{BuildFrame(kMcmdMcu, 0x91, kOpReply,
                            {static_cast<std::uint8_t>(power_off_ms >> 8), static_cast<std::uint8_t>(power_off_ms)})}};
      break;
    default:
      if (set && IsUpgradeCommand(r.mcmd, r.sub)) return UpgradeCommand(r);
      break;
  }
  return {{Ack(kMcmdMcu, r.sub, kNotReady)}};
}

Processor::Answer Processor::HandleScene(const Request& r) {
  const Bytes& d = r.data;
  const bool get = r.op == kOpGet;
  const bool set = r.op == kOpSet;
  // Empty data reads as scene 0, which stored then rules out for the commands that need a saved
  // scene.
  const std::uint8_t s = d.empty() ? 0 : d[0];
  const bool stored = s >= 1 && s <= kScenes;
  switch (r.sub) {
    case 0x08:  // save: immediately 0 copies the live settings, 1 keeps what was written to s
      if (!set || !stored || d.size() != 2) return {{Ack(kMcmdScene, 0x08, kNotReady, {s})}};
      if (d[1] == 0) scenes[s - 1] = live;
      return {{Ack(kMcmdScene, 0x08, kAckReady, {s})}};
    case 0x09: {  // read scene `from` into `to`; to 255 only selects `from` for reading
      if (!set || d.size() != 2 || s > kScenes) return {{Ack(kMcmdScene, 0x09, kNotReady, {s})}};
      const std::uint8_t to = d[1];
      if (to != 255) {
        if (to > kScenes) return {{Ack(kMcmdScene, 0x09, kNotReady, {s})}};
        if (to != s) *SceneSettings(to) = *SceneSettings(s);
        // Only a read into the live set changes the current scene: data 2, 0 loads scene 2 and
        // makes it current, while 2, 3 just copies it to scene 3.
        if (to == 0) current_scene = s;
      }
      return {{Ack(kMcmdScene, 0x09, kAckReady, {s})}};
    }
    case 0x0A:
      if (!set || !stored || d.size() != 1) return {{Ack(kMcmdScene, 0x0A, kNotReady, {s})}};
      scenes[s - 1] = FactorySettings();
      names[s - 1].fill(0xFF);
      // Profiles are indexed by the scene number itself, with a place for scene 0, whereas scenes
      // and names start at scene 1.
      scene_profiles[s].assign(kSceneProfileBytes, 0xFF);
      // The live settings stay as they are; they just no longer count as coming from a stored
      // scene.
      if (current_scene == s) current_scene = 0;
      return {{Ack(kMcmdScene, 0x0A, kAckReady, {s})}};
    case 0x0B:
      if (get && stored) {
        Bytes out;
        out.reserve(1 + names[s - 1].size());
        out.push_back(s);
        out.insert(out.end(), names[s - 1].begin(), names[s - 1].end());
        return {{BuildFrame(kMcmdScene, 0x0B, kOpReply, out)}};
      }
      if (set && stored && d.size() >= 2 && d.size() == 2u + d[1]) {
        // Starts out as zeros, so a short name is zero-padded and no longer reads as unused; even
        // a length of 0 marks the scene as used. Longer names are cut to the field.
        SceneName name{};
        std::copy_n(d.begin() + 2, std::min<std::size_t>(d[1], name.size()), name.begin());
        names[s - 1] = name;
        return {{Ack(kMcmdScene, 0x0B, kAckReady, {s})}};
      }
      break;
    case 0x0C: {
      if (s > kScenes || d.size() < 4) break;
      // The four leading bytes are scene, offset with the high byte first, and length: 0, 0x01,
      // 0x20, 16 means 16 bytes at offset 288 of scene 0.
      const std::size_t off = static_cast<std::size_t>(d[1] << 8 | d[2]);
      const std::size_t len = d[3];
      Bytes& blob = scene_profiles[s];
      // A write must bring exactly len bytes and end within the profile, as the copy below does
      // not grow it.
      if (set && d.size() == 4 + len && off + len <= blob.size()) {
        std::copy(d.begin() + 4, d.end(), blob.begin() + static_cast<std::ptrdiff_t>(off));
        return {{Ack(kMcmdScene, 0x0C, kAckReady, {s})}};
      }
      // The reply repeats the four leading bytes, which leaves kMaxReplyData - 4 for the profile
      // itself.
      if (get && d.size() == 4 && len <= kMaxReplyData - 4 && off + len <= blob.size()) {
        Bytes out(d.begin(), d.end());
        out.insert(out.end(), blob.begin() + static_cast<std::ptrdiff_t>(off),
                   blob.begin() + static_cast<std::ptrdiff_t>(off + len));
        return {{BuildFrame(kMcmdScene, 0x0C, kOpReply, out)}};
      }
      break;
    }
    case 0x0D:
      if (get && d.size() == 1) {
        // Scene 0 and numbers beyond kScenes have no name to look at and are reported as unused.
        const bool used = stored && std::any_of(names[s - 1].begin(), names[s - 1].end(),
                                                [](std::uint8_t b) { return b != 0xFF; });
        return {{BuildFrame(kMcmdScene, 0x0D, kOpReply, {s, static_cast<std::uint8_t>(used ? 1 : 0)})}};
      }
      break;
    case 0x0E:
      if (get) return {{BuildFrame(kMcmdScene, 0x0E, kOpReply, {current_scene})}};
      break;
    default:
      if (set && IsUpgradeCommand(r.mcmd, r.sub)) return UpgradeCommand(r);
      break;
  }
  return {{Ack(kMcmdScene, r.sub, kNotReady)}};
}

Processor::Answer Processor::HandleKaraoke(const Request& r) {
  const Bytes& d = r.data;
  // Checked first because the item number indexes live.karaoke directly.
  if (r.sub < 1 || r.sub > kKaraokeItems) return {{Ack(kMcmdKaraoke, r.sub, kNotReady)}};
  const bool wide = r.sub == 5;  // the echo delay is a 16-bit value
  // Refers to the live set, so a change reaches a stored scene only when the live settings are
  // saved to it.
  std::uint16_t& item = live.karaoke[r.sub];
  // The length must fit the item exactly: 0x01 0x2C sets item 5 to 300, while the other items take
  // a single byte.
  if (r.op == kOpSet && d.size() == (wide ? 2u : 1u)) {
    item = wide ? static_cast<std::uint16_t>(d[0] << 8 | d[1]) : d[0];
    return {{Ack(kMcmdKaraoke, r.sub, kAckReady)}};
  }
  if (r.op == kOpGet) {
    if (wide)
      return {{BuildFrame(kMcmdKaraoke, r.sub, kOpReply,
                          {static_cast<std::uint8_t>(item >> 8), static_cast<std::uint8_t>(item)})}};
    return {{BuildFrame(kMcmdKaraoke, r.sub, kOpReply, {static_cast<std::uint8_t>(item)})}};
  }
  return {{Ack(kMcmdKaraoke, r.sub, kNotReady)}};
}

}  // namespace sim
