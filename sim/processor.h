// The in-process model of the processor: it takes one request frame and answers with the
// frames the device sends back, keeping the live settings, ten scenes with their names,
// the system values, a room-correction run and a firmware upgrade session.
// Not thread-safe by itself; the hub serialises every call.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/frame.h"
#include "sim/room_correction.h"
#include "sim/settings.h"

namespace sim {

enum class ImageKind { kFlash = 1, kMcu = 2, kBootloader = 3 };

// A firmware image as the processor reassembled it from the upgrade blocks.
struct FirmwareImage {
  std::array<std::uint8_t, 4> head{};
  // The body; an MCU or bootloader body is padded with zeros to a multiple of 32 bytes,
  // since its blocks always carry 32 bytes.
  Bytes body;
  std::vector<std::uint32_t> offsets;  // block offsets in the order they arrived
  bool complete = false;               // the finish command arrived
};

enum class Reboot { kNone, kToApp, kToLoader };

using SceneName = std::array<std::uint8_t, 16>;

class Processor {
 public:
  struct Answer {
    std::vector<Bytes> frames;
    Reboot reboot = Reboot::kNone;
  };

  Processor();

  // Every setting, scene, name and system value back to the factory state.
  void FactoryReset();
  Answer Handle(const Request& r);
  // Forgets what a reboot loses: the room-correction run and an unfinished upgrade.
  void OnReboot(bool into_loader);

  // Identity and configuration (set by the hub's control functions).
  int model = 19;
  int major = 15;
  int minor = 1;
  int after_upgrade_major = 15;
  int after_upgrade_minor = 1;
  bool loader = false;  // running the boot loader (upgrade mode)
  int input_count = 4;
  bool trim_hundredths = false;
  std::array<std::uint8_t, 4> flash_version{0, 15, 1, 0};
  std::uint8_t bootloader_version = 1;
  std::array<float, kMaxInputs> noise_db{};

  // State.
  Settings live;
  std::array<Settings, kScenes> scenes{};
  std::array<SceneName, kScenes> names{};
  std::array<Bytes, kScenes + 1> scene_profiles{};
  std::uint8_t current_scene = 0;
  bool pc_present = false;
  std::uint16_t power_off_ms = 0;
  Bytes password;
  Bytes password_remark;
  RoomCorrection irc;
  std::array<FirmwareImage, 4> images{};  // indexed by ImageKind

 private:
  Answer HandleDsp(const Request& r);
  Answer HandleDspSet(const Request& r);
  Answer HandleDspGet(const Request& r);
  Answer HandleScene(const Request& r);
  Answer HandleMcu(const Request& r);
  Answer HandleKaraoke(const Request& r);
  Answer HandleLoader(const Request& r);
  Answer UpgradeCommand(const Request& r);

  Settings* SceneSettings(int scene);
  int MaskBytes() const { return input_count > 8 ? 2 : 1; }

  struct Session {
    bool active = false;
    ImageKind kind = ImageKind::kMcu;
    FirmwareImage image;
  };
  Session session_;
};

// Frames of the common answers.
Bytes Ack(std::uint8_t mcmd, std::uint8_t sub, std::uint8_t status, const Bytes& extra = {});

}  // namespace sim
