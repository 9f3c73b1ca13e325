// Constants of the USB HID protocol spoken with the processor.
#pragma once

#include <cstdint>

namespace zdev {

constexpr std::uint16_t kVendorId = 0x0483;
constexpr std::uint16_t kProductId = 0x5750;

constexpr std::uint8_t kFrameHead0 = 0xAA;
constexpr std::uint8_t kFrameHead1 = 0x55;

constexpr int kReportSize = 65;      // output report: report id + 64 bytes
constexpr int kInputReportSize = 64; // input report as the HID layer hands it over
constexpr int kMaxPayload = 57;      // payload bytes one output report can carry
constexpr int kMaxFrameN = 61;       // largest N an input frame may have
constexpr int kRxRingSize = 1024;
constexpr int kPayloadBufSize = 268; // every position a decoder layout can name

// Read time limits in milliseconds.
constexpr int kReadTimeoutMs = 10000;
constexpr int kShortReadTimeoutMs = 500;
constexpr int kFactoryDefaultTimeoutMs = 30000;

}  // namespace zdev

// Main commands.
constexpr std::uint8_t MCMD_DSP = 1;
constexpr std::uint8_t MCMD_SCENE = 2;
constexpr std::uint8_t MCMD_MCU = 3;
constexpr std::uint8_t MCMD_KTV = 7;

// Operations.
constexpr std::uint8_t OP_SET = 0xBB;
constexpr std::uint8_t OP_GET = 0x66;
constexpr std::uint8_t OP_GET_REPLY = 0xDD;
constexpr std::uint8_t OP_ACK = 0xEE;

// Acknowledgement statuses.
constexpr std::uint8_t ACK_READY = 0x0A;
constexpr std::uint8_t NOT_READY = 0x60;

// Handshake status of a device running its boot loader.
constexpr std::uint8_t HANDSHAKE_BOOT_MODE = 0xF0;

// Firmware upgrade states (sys_upg_status).
enum UpgStatus : std::uint32_t {
  UPG_IDLE = 0,
  UPG_ENTER = 16,
  UPG_START = 32,
  UPG_SEND_BIN_DATA = 48,
  UPG_WAITING_BIN_DATA_ACK = 49,
  UPG_FINISH = 64,
  UPG_FAIL = 80,
};

// Sub-steps of one upgrade transfer step (UpgSubStep).
enum UpgSubStepValue : std::int16_t {
  UPG_SUB_SEND = 0,
  UPG_SUB_SENT = 1,
  UPG_SUB_READ_ACK = 2,
  UPG_SUB_DONE = 3,
};
