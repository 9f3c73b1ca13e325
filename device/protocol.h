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

// Sub-commands of the DSP group (MCMD_DSP): one per value the processor sets and reports.
constexpr std::uint8_t DSP_SOURCE_CONFIG = 0x00;
constexpr std::uint8_t DSP_SOURCE_SWITCH = 0x01;
constexpr std::uint8_t DSP_VOLUME = 0x02;
constexpr std::uint8_t DSP_SUBWOOFER_VOLUME = 0x03;
constexpr std::uint8_t DSP_MUTE = 0x04;
constexpr std::uint8_t DSP_FILTER = 0x05;
constexpr std::uint8_t DSP_EQ_CH = 0x06;
constexpr std::uint8_t DSP_DELAY_CH = 0x07;
constexpr std::uint8_t DSP_TRIM_CH = 0x08;
constexpr std::uint8_t DSP_MUTE_CH = 0x09;
constexpr std::uint8_t DSP_PHASE_CH = 0x0A;
constexpr std::uint8_t DSP_MIX_CH = 0x0B;
constexpr std::uint8_t DSP_REMAP_CH = 0x0C;
constexpr std::uint8_t DSP_CH_TYPE = 0x0D;
constexpr std::uint8_t DSP_CH_LINK = 0x0E;
constexpr std::uint8_t DSP_CH_LOCK = 0x0F;
constexpr std::uint8_t DSP_ALL_BYPASS = 0x10;
constexpr std::uint8_t DSP_EQ_RESET = 0x11;
constexpr std::uint8_t DSP_EQ_BYPASS = 0x12;
// Room correction.
constexpr std::uint8_t DSP_IRC_CTRL = 0x13;
constexpr std::uint8_t DSP_IRC_DISTANCE = 0x14;
constexpr std::uint8_t DSP_IRC_TRIM = 0x15;
constexpr std::uint8_t DSP_IRC_EQ = 0x16;
constexpr std::uint8_t DSP_IRC_SPK_SIZE = 0x17;
constexpr std::uint8_t DSP_IRC_SPK_PHASE = 0x18;
constexpr std::uint8_t DSP_IRC_SPK_LEVEL = 0x19;
constexpr std::uint8_t DSP_IRC_SPECTRUM = 0x1A;
constexpr std::uint8_t DSP_IRC_NOISE_LEVEL = 0x1B;
constexpr std::uint8_t DSP_IRC_RTA = 0x1C;
constexpr std::uint8_t DSP_IRC_TEST_MIC = 0x1D;
constexpr std::uint8_t DSP_IRC_TEST_MODULE = 0x1E;
// Inputs.
constexpr std::uint8_t DSP_INPUT_TRIM_CH = 0x20;
constexpr std::uint8_t DSP_INPUT_CH_MUTE = 0x21;
constexpr std::uint8_t DSP_INPUT_CH_PHASE = 0x22;
constexpr std::uint8_t DSP_INPUT_EQ_CH = 0x23;
constexpr std::uint8_t DSP_INPUT_MIX_CH_TRIM = 0x24;
constexpr std::uint8_t DSP_INPUT_THRESHOLD = 0x26;
constexpr std::uint8_t DSP_INPUT_NOISE = 0x27;
// Links of the trims and the delays.
constexpr std::uint8_t DSP_CH_TRIM_LINK = 0x30;
constexpr std::uint8_t DSP_CH_DELAY_LINK = 0x31;

// Sub-commands of the scene group (MCMD_SCENE); 0x03..0x05 belong to the DSP flash
// upgrade.
constexpr std::uint8_t SCENE_SAVE = 0x08;
constexpr std::uint8_t SCENE_READ = 0x09;
constexpr std::uint8_t SCENE_DELETE = 0x0A;
constexpr std::uint8_t SCENE_NAME = 0x0B;
constexpr std::uint8_t SCENE_PROFILE = 0x0C;
constexpr std::uint8_t SCENE_STATE = 0x0D;
constexpr std::uint8_t SCENE_CURRENT = 0x0E;

// Sub-commands of the system group (MCMD_MCU); 0x01..0x04 and 0xA0..0xA3 belong to the
// program and boot loader upgrades.
constexpr std::uint8_t MCU_HANDSHAKE = 0x08;
constexpr std::uint8_t MCU_FLASH_VERSION = 0x0B;
constexpr std::uint8_t MCU_BOOTLOADER_VERSION = 0x0C;
constexpr std::uint8_t MCU_PASSWORD = 0x0D;
constexpr std::uint8_t MCU_PC_CONNECT = 0x1F;
constexpr std::uint8_t MCU_INIT = 0x60;
constexpr std::uint8_t MCU_FACTORY_DEFAULT = 0x90;
constexpr std::uint8_t MCU_POWER_OFF_TIME = 0x91;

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
