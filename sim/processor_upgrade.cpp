// Firmware upgrade: enter upgrade mode, start with the image's head, blocks, finish.
#include <algorithm>

#include "sim/processor.h"

namespace sim {

namespace {

constexpr std::size_t kMaxImage = 1u << 20;
constexpr std::size_t kMcuBlock = 32;
constexpr std::size_t kMaxFlashBlock = 50;

std::uint32_t ReadU32(const Bytes& d) {
  return static_cast<std::uint32_t>(d[0]) << 24 | static_cast<std::uint32_t>(d[1]) << 16 |
         static_cast<std::uint32_t>(d[2]) << 8 | d[3];
}

// Blocks may arrive in any order: the body grows to the end of the furthest one and gaps stay
// zero. A 32-byte block at offset 64 of an empty body makes it 96 bytes long. A repeated block
// overwrites its bytes but is logged again in offsets. Callers must bound offset + n first.
void WriteBlock(FirmwareImage& image, std::uint32_t offset, const std::uint8_t* data, std::size_t n) {
  if (image.body.size() < offset + n) image.body.resize(offset + n, 0);
  std::copy_n(data, n, image.body.begin() + offset);
  image.offsets.push_back(offset);
}

}  // namespace

// One session serves all three image kinds, so a valid start discards whatever upgrade was in
// progress. Blocks and finish are refused unless the session is active and of their own kind.
Processor::Answer Processor::UpgradeCommand(const Request& r) {
  const Bytes& d = r.data;
  const std::uint8_t mcmd = r.mcmd;
  const std::uint8_t sub = r.sub;
  auto refuse = [&]() -> Answer { return {{Ack(mcmd, sub, kNotReady)}}; };
  auto ready = [&](Reboot reboot = Reboot::kNone) -> Answer { return {{Ack(mcmd, sub, kAckReady)}, reboot}; };
  auto start = [&](ImageKind kind) -> Answer {
    if (d.size() != 4) return refuse();
    session_ = Session{};
    session_.active = true;
    session_.kind = kind;
    std::copy_n(d.begin(), 4, session_.image.head.begin());
    return ready();
  };
  auto in_session = [&](ImageKind kind) { return session_.active && session_.kind == kind; };
  auto finish = [&](ImageKind kind, Reboot reboot) -> Answer {
    if (!in_session(kind)) return refuse();
    session_.image.complete = true;
    // The image is published only here, already marked complete, so an abandoned upgrade leaves
    // the previous image in place. Clearing active then refuses late blocks until a new start.
    images[static_cast<int>(kind)] = session_.image;
    session_.active = false;
    if (kind == ImageKind::kMcu) {
      major = after_upgrade_major;
      minor = after_upgrade_minor;
    }
    return ready(reboot);
  };

  if (mcmd == 3) {
    // The bootloader commands 0xA0 to 0xA3 mirror the MCU commands 0x01 to 0x04, so both share the
    // branches below.
    const bool bootloader = sub >= 0xA0;
    const ImageKind kind = bootloader ? ImageKind::kBootloader : ImageKind::kMcu;
    if (sub == 0x01 || sub == 0xA0) {
      // Entering the MCU upgrade from the application restarts the processor into its
      // loader; the bootloader upgrade is written by the application itself.
      return ready(!bootloader && !loader ? Reboot::kToLoader : Reboot::kNone);
    }
    if (sub == 0x02 || sub == 0xA1) {
      // The MCU program can only be rewritten by the loader.
      if (kind == ImageKind::kMcu && !loader) return refuse();
      return start(kind);
    }
    if (sub == 0x03 || sub == 0xA2) {
      if (!in_session(kind) || d.size() != 4 + kMcuBlock) return refuse();
      const std::uint32_t off = ReadU32(d);
      // Subtracting from the limit avoids the 32-bit wrap that adding to a large offset could
      // cause.
      if (off > kMaxImage - kMcuBlock) return refuse();
      WriteBlock(session_.image, off, d.data() + 4, kMcuBlock);
      return ready();
    }
    if (sub == 0x04 || sub == 0xA3) return finish(kind, Reboot::kToApp);
    return refuse();
  }

  // Main command 2: the DSP flash.
  switch (sub) {
    case 0x03:
      return start(ImageKind::kFlash);
    case 0x04: {
      if (!in_session(ImageKind::kFlash) || d.size() < 5) return refuse();
      const std::uint32_t off = ReadU32(d);
      const std::size_t n = d[4];
      // The block length is bounded before it is subtracted from kMaxImage, so that subtraction
      // cannot go below zero.
      if (n > kMaxFlashBlock || d.size() != 5 + n || off > kMaxImage - n) return refuse();
      WriteBlock(session_.image, off, d.data() + 5, n);
      return ready();
    }
    case 0x05:
      // The flash finish is followed by the reboot command.
      return finish(ImageKind::kFlash, Reboot::kNone);
    default:
      return refuse();
  }
}

}  // namespace sim
