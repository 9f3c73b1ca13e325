// Records that the reply decoders allocate (zeroed, with calloc) and post as lParam.
// The receiving window owns a record once its post succeeded and releases it with free().
#pragma once

#include <cstdint>
#include <type_traits>

#include "device/protocol.h"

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

// wParam kinds of WM_MCU_VALUE and WM_SCENE_VALUE to the main window: the sub-command.
constexpr int MCU_VALUE_HANDSHAKE = MCU_HANDSHAKE;
constexpr int MCU_VALUE_FLASH_VERSION = MCU_FLASH_VERSION;
constexpr int MCU_VALUE_PASSWORD = MCU_PASSWORD;
constexpr int MCU_VALUE_POWER_OFF_TIME = MCU_POWER_OFF_TIME;
constexpr int SCENE_VALUE_NAME = SCENE_NAME;
constexpr int SCENE_VALUE_CURRENT = SCENE_CURRENT;

// ---- Which record each reply carries ----------------------------------------------
// One table for the decoders that fill the records and the windows that receive them:
// ReplyRecordOf<main command, sub-command> is the record a reply's message carries. A
// reply without an entry carries its value (or nothing) in the message itself.
template <std::uint8_t Mcmd, std::uint8_t Sub>
struct ReplyRecord;

#define ZIVRA_REPLY_RECORD(mcmd, sub, record) \
  template <>                                 \
  struct ReplyRecord<mcmd, sub> {             \
    using type = record;                      \
  }

ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_FILTER, FilterValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_EQ_CH, EqBandValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_INPUT_EQ_CH, EqBandValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_DELAY_CH, ChFloatValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_TRIM_CH, ChFloatValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_MUTE_CH, ChIntValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_PHASE_CH, ChIntValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_CH_TYPE, ChIntValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_EQ_BYPASS, ChIntValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_INPUT_CH_PHASE, ChIntValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_MIX_CH, MixValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_CH_LINK, LinkValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_CH_TRIM_LINK, LinkValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_CH_DELAY_LINK, LinkValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_CH_LOCK, LockValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_INPUT_TRIM_CH, InputChValues);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_INPUT_CH_MUTE, InputChValues);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_INPUT_MIX_CH_TRIM, InputMixTrimValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_INPUT_NOISE, InputNoiseValue);
// WM_IRC_VALUE to the auto-calibration window.
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_IRC_DISTANCE, IrcChValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_IRC_TRIM, IrcChValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_IRC_EQ, IrcEqBandValue);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_IRC_SPK_SIZE, IrcChLevel);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_IRC_SPK_PHASE, IrcChLevel);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_IRC_SPK_LEVEL, IrcChLevel);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_IRC_SPECTRUM, IrcSpectrumPoint);
ZIVRA_REPLY_RECORD(MCMD_DSP, DSP_IRC_NOISE_LEVEL, IrcChLevel);
// WM_MCU_VALUE and WM_SCENE_VALUE to the main window.
ZIVRA_REPLY_RECORD(MCMD_MCU, MCU_HANDSHAKE, HandshakeInfo);
ZIVRA_REPLY_RECORD(MCMD_MCU, MCU_FLASH_VERSION, FlashVersion);
ZIVRA_REPLY_RECORD(MCMD_MCU, MCU_PASSWORD, PasswordInfo);
ZIVRA_REPLY_RECORD(MCMD_SCENE, SCENE_NAME, SceneNameValue);

#undef ZIVRA_REPLY_RECORD

template <std::uint8_t Mcmd, std::uint8_t Sub>
using ReplyRecordOf = typename ReplyRecord<Mcmd, Sub>::type;
template <std::uint8_t Sub>
using DspRecordOf = ReplyRecordOf<MCMD_DSP, Sub>;

// The record of several sub-commands that one decoding serves: they must share it.
template <std::uint8_t Mcmd, std::uint8_t First, std::uint8_t... Rest>
struct SharedReplyRecord {
  using type = ReplyRecordOf<Mcmd, First>;
  static_assert((std::is_same_v<type, ReplyRecordOf<Mcmd, Rest>> && ...),
                "sub-commands decoded alike carry the same record");
};

// The record a received message of that reply carries (its lParam), typed by the table.
template <std::uint8_t Mcmd, std::uint8_t Sub>
ReplyRecordOf<Mcmd, Sub>* ReplyRecordIn(void* lParamRecord) {
  return static_cast<ReplyRecordOf<Mcmd, Sub>*>(lParamRecord);
}
template <std::uint8_t Sub>
DspRecordOf<Sub>* DspRecordIn(void* lParamRecord) {
  return ReplyRecordIn<MCMD_DSP, Sub>(lParamRecord);
}
