// Records that the reply decoders allocate (zeroed, with calloc) and post as lParam.
// The receiving window owns a record once its post succeeded and releases it with free().
#pragma once

#include <cstdint>

// DSP replies (main command 1), WM_DSP_VALUE.
struct FilterValue {  // 0x05
  std::int32_t scene, ch, hp_type, hp_freq, hp_slope, lp_type, lp_freq, lp_slope;
};

struct EqBandValue {  // 0x06, 0x23
  std::int32_t scene, ch, band, freq;
  float q;
  float gain;  // dB
};

struct ChFloatValue {  // 0x07 delay in ms, 0x08 trim in dB
  std::int32_t scene, ch;
  float value;
};

struct ChIntValue {  // 0x09 mute, 0x0A phase, 0x0D speaker code, 0x12 bypass, 0x22 input phase
  std::int32_t scene, ch, value;
};

struct MixValue {  // 0x0B
  std::int32_t scene, source, out_ch, mask;
};

struct LinkValue {  // 0x0E link, 0x30 trim link, 0x31 delay link
  std::int32_t scene, link;
  std::uint8_t pairs[8];  // the first outputs / 2 are filled
};

struct LockValue {  // 0x0F
  std::int32_t scene, lock;
};

struct InputChValues {  // 0x20 input trim, 0x21 input mute
  std::int32_t scene, source, ch_x, ch_y;
  std::int8_t value[16];  // indexed by channel number
};

struct InputMixTrimValue {  // 0x24
  std::int32_t scene, source, in_ch, out_x, out_y;
  std::int8_t trim[16];  // element k for output out_x + k
};

struct InputNoiseValue {  // 0x27 (to the noise-threshold window)
  std::int32_t ch_x, ch_y;
  float noise[16];  // dB, indexed by channel number
};

// Room-correction replies, WM_IRC_VALUE.
struct IrcChValue {  // 0x14 distance, 0x15 trim
  std::int32_t ch;
  float value;
};

struct IrcEqBandValue {  // 0x16
  std::int32_t ch, band, freq;
  float q;
  float gain;  // dB
};

struct IrcChLevel {  // 0x17 size, 0x18 phase, 0x19 level, 0x1B noise level
  std::int32_t ch, value;
};

struct IrcSpectrumPoint {  // 0x1A
  std::int32_t ch, band;
  float freq;  // Hz
  float gain;  // dB
};

// System and scene replies.
struct HandshakeInfo {  // 3/0x08, WM_MCU_VALUE 8
  std::int32_t reserved, model, master_version, slave_version;
};

struct FlashVersion {  // 3/0x0B, WM_MCU_VALUE 11
  std::int32_t reserved[4];
  std::int32_t digit[4];
};

struct PasswordInfo {  // 3/0x0D, WM_MCU_VALUE 13
  std::int32_t len;  // characters stored in pwd, at most 12
  char pwd[12];
  std::int32_t remark_len;  // characters stored in remark, at most 20
  char remark[20];
};

struct SceneNameValue {  // 2/0x0B, WM_SCENE_VALUE 11
  std::int32_t reserved;
  std::int32_t index;  // scene number - 1
  std::uint8_t name[16];
};

// wParam kinds of WM_MCU_VALUE and WM_SCENE_VALUE to the main window.
constexpr int MCU_VALUE_HANDSHAKE = 0x08;
constexpr int MCU_VALUE_FLASH_VERSION = 0x0B;
constexpr int MCU_VALUE_PASSWORD = 0x0D;
constexpr int MCU_VALUE_POWER_OFF_TIME = 0x91;
constexpr int SCENE_VALUE_NAME = 0x0B;
constexpr int SCENE_VALUE_CURRENT = 0x0E;
