// Builders of the DSP setting commands (main command 1). Set builders fill a malloc'd
// payload and send it at once or queued; get builders send a stack payload at once and
// read one reply. A range or list longer than its command's payload buffer is refused.
#include <cstdlib>
#include <cstring>

#include "app/shell/log.h"
#include "device/hid_cmd_channel.h"
#include "device/value_codec.h"

using namespace zdev;

namespace {

// Payload buffer sizes of the command families; they bound the ranges and lists.
constexpr int kRangeBuf = 40;
// Three header bytes leave room for 7 channels in one PEQ reset.
constexpr int kPeqResetBuf = 10;
// With 5 header bytes and 6 bytes per band, 9 bands fit (59 bytes); a tenth would need 65.
constexpr int kInputEqBuf = 60;

// Both ends are included: 2..5 gives 4, and a reversed range such as 5..2 gives 0. The arithmetic
// is done in int, so 0..255 gives 256 instead of wrapping to 0.
int RangeCount(std::uint8_t first, std::uint8_t last) { return last >= first ? last - first + 1 : 0; }

// A malloc'd payload of `len` bytes, or null when `len` exceeds the buffer of its
// command (or one report).
std::uint8_t* NewPayload(int len, int capacity, const char16_t* name) {
  // Both limits apply, the command family's own and that of a single report. Since the capacities
  // used here are at most 60, a length that passes also survives the builders' later cast to one
  // byte.
  if (len > capacity || len > kMaxPayload) {
    WriteLog(u"%s: %d payload bytes exceed the command's buffer, not sent\n", name, len);
    return nullptr;
  }
  // At least one byte is requested, so that a zero length cannot produce a null that callers would
  // take for a refusal. Null therefore means either a refused length, which is logged, or a failed
  // allocation, which is not. The caller owns the block until it passes it to SendMalloced.
  auto* p = static_cast<std::uint8_t*>(std::malloc(len > 0 ? static_cast<size_t>(len) : 1));
  if (p) std::memset(p, 0, len > 0 ? static_cast<size_t>(len) : 1);
  return p;
}

}  // namespace

// ---- Single values --------------------------------------------------------------------

void HidCmdChannel::Source_Switch_Ctrl(std::uint8_t source, bool syncMode) {
  // The set builders share this pattern: get a payload, return without sending if there is none,
  // fill it, then hand it to SendMalloced. None of them returns a result, so a caller using
  // syncMode has to ask LastOutcome on the same thread.
  std::uint8_t* p = NewPayload(1, kRangeBuf, u"Source_Switch_Ctrl");
  if (!p) return;
  p[0] = source;
  WriteLog(u"Source_Switch_Ctrl: source(0x%x)\n", source);
  // Ownership of p ends here, so it must not be read or freed afterwards. In sync mode it is freed
  // after the exchange; otherwise the queued record owns it, or it is freed at once when the queue
  // is disabled or cannot take it.
  SendMalloced(MCMD_DSP, DSP_SOURCE_SWITCH, OP_SET, p, 1, syncMode);
}

void HidCmdChannel::Main_Volume_Ctrl(std::int8_t volume, bool syncMode) {
  std::uint8_t* p = NewPayload(1, kRangeBuf, u"Main_Volume_Ctrl");
  if (!p) return;
  // The cast keeps the bit pattern, so a negative volume travels in two's complement: -1 is sent
  // as 0xFF and 66 as 0x42.
  p[0] = static_cast<std::uint8_t>(volume);
  SendMalloced(MCMD_DSP, DSP_VOLUME, OP_SET, p, 1, syncMode);
}

void HidCmdChannel::Subwoofer_Volume_Ctrl(std::int8_t volume, bool syncMode) {
  std::uint8_t* p = NewPayload(1, kRangeBuf, u"Subwoofer_Volume_Ctrl");
  if (!p) return;
  // The same signed-byte form as the main volume; only the sub command tells the two apart.
  p[0] = static_cast<std::uint8_t>(volume);
  SendMalloced(MCMD_DSP, DSP_SUBWOOFER_VOLUME, OP_SET, p, 1, syncMode);
}

void HidCmdChannel::Mute_Ctrl(std::uint8_t mute, bool syncMode) {
  std::uint8_t* p = NewPayload(1, kRangeBuf, u"Mute_Ctrl");
  if (!p) return;
  // The byte goes out exactly as given, without being reduced to 0 or 1.
  p[0] = mute;
  SendMalloced(MCMD_DSP, DSP_MUTE, OP_SET, p, 1, syncMode);
}

void HidCmdChannel::Input_Ch_Threshold_Ctrl(std::int8_t threshold, bool syncMode) {
  std::uint8_t* p = NewPayload(1, kRangeBuf, u"Input_Ch_Threshold_Ctrl");
  if (!p) return;
  // A negative threshold is sent in two's complement, -10 as 0xF6, while the log line below prints
  // the signed number.
  p[0] = static_cast<std::uint8_t>(threshold);
  WriteLog(u"Input_Ch_Threshold_Ctrl:threshold(%d)\n", static_cast<int>(threshold));
  SendMalloced(MCMD_DSP, DSP_INPUT_THRESHOLD, OP_SET, p, 1, syncMode);
}

// ---- Per-channel bytes ------------------------------------------------------------------

void HidCmdChannel::PerChannelBytes(std::uint8_t sub, const char16_t* lineFormat, std::uint8_t scene,
                                    std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                                    std::span<const std::uint8_t> values, bool syncMode) {
  // Common body of the commands that carry one byte per channel: scene, source, first channel,
  // last channel, then the values. The 40-byte buffer allows 36 channels. lineFormat must take
  // exactly the arguments of the logging branch that sub selects in the loop below.
  const int count = RangeCount(ch_x, ch_y);
  // A span does not check its index, so a short list has to be stopped before the loop reads it.
  // Extra values are ignored. The check comes before the allocation, so this return has nothing to
  // free.
  if (values.size() < static_cast<size_t>(count)) {
    WriteLog(u"DSP command 0x%02x: %d values for %d channels, not sent\n", sub, static_cast<int>(values.size()),
             count);
    return;
  }
  // A reversed range has a count of 0 and still passes both checks, which sends the four header
  // bytes alone.
  const int len = 4 + count;
  std::uint8_t* p = NewPayload(len, kRangeBuf, u"per-channel command");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = ch_x;
  p[3] = ch_y;
  if (sub == DSP_CH_TYPE) WriteLog(u"CH_Type_Ctrl scene(%d), source(%d), ch_x(%d), ch_y(%d)\n", scene, source, ch_x, ch_y);
  for (int i = 0; i < count; ++i) {
    // Values are indexed from the start of the range, not by channel number. For channels 2..4,
    // values[0] belongs to channel 2 and lands in p[4], and values[2] belongs to channel 4 and
    // lands in p[6].
    p[4 + i] = values[i];
    // The lines name scene and channel, scene, source and channel (input mute) or, for
    // speaker codes, the channel alone.
    if (sub == DSP_INPUT_CH_MUTE)
      WriteLog(lineFormat, scene, source, ch_x + i, values[i]);
    else if (sub == DSP_CH_TYPE)
      WriteLog(lineFormat, ch_x + i, values[i]);
    else
      WriteLog(lineFormat, scene, ch_x + i, values[i]);
  }
  SendMalloced(MCMD_DSP, sub, OP_SET, p, static_cast<std::uint8_t>(len), syncMode);
}

// The mutes are for the inclusive range ch_x..ch_y, with mutes[0] for ch_x. A list shorter than
// the range means that nothing is sent for any channel.
void HidCmdChannel::Mute_Ch_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                                 std::span<const std::uint8_t> mutes, bool syncMode) {
  PerChannelBytes(DSP_MUTE_CH, u"Mute_Ch_Ctrl: scene(%d), channel(%d), mute(%d)\n", scene, source, ch_x, ch_y, mutes,
                  syncMode);
}

void HidCmdChannel::Phase_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                               std::span<const std::uint8_t> phases, bool syncMode) {
  PerChannelBytes(DSP_PHASE_CH, u"Phase_Ctrl: scene(%d), channel(%d), phase(%d)\n", scene, source, ch_x, ch_y, phases,
                  syncMode);
}

// The types are speaker codes cut to one byte each by the caller. The line format has no scene,
// because PerChannelBytes logs scene and source once in a head line for this sub command.
void HidCmdChannel::CH_Type_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                                 std::span<const std::uint8_t> types, bool syncMode) {
  PerChannelBytes(DSP_CH_TYPE, u"CH_Type_Ctrl channel(%d) -> t_ch_type(0x%x)\n", scene, source, ch_x, ch_y, types,
                  syncMode);
}

void HidCmdChannel::PEQ_Bypass_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                                    std::span<const std::uint8_t> bypass, bool syncMode) {
  PerChannelBytes(DSP_EQ_BYPASS, u"PEQ_Bypass_Ctrl: scene(%d), channel(%d), bypass(%d)\n", scene, source, ch_x, ch_y,
                  bypass, syncMode);
}

// The gains must already be in the device's byte form, since no encoding happens on this path.
// They are also logged as unsigned bytes, so 0xFF shows as 255.
void HidCmdChannel::Input_Trim_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                                    std::span<const std::uint8_t> gains, bool syncMode) {
  PerChannelBytes(DSP_INPUT_TRIM_CH, u"Input_Trim_Ctrl: scene(%d), channel(%d), gain(%d)\n", scene, source, ch_x, ch_y, gains,
                  syncMode);
}

// This format has four placeholders, one more than the scene-and-channel ones, because
// PerChannelBytes adds the source for this sub command.
void HidCmdChannel::Mute_Input_Ch_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x,
                                       std::uint8_t ch_y, std::span<const std::uint8_t> mutes, bool syncMode) {
  PerChannelBytes(DSP_INPUT_CH_MUTE, u"Mute_Input_Ch_Ctrl: scene(%d),source (%d), channel(%d), mute(%d)\n", scene, source,
                  ch_x, ch_y, mutes, syncMode);
}

void HidCmdChannel::Input_Phase_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                                     std::span<const std::uint8_t> phases, bool syncMode) {
  PerChannelBytes(DSP_INPUT_CH_PHASE, u"Input_Phase_Ctrl: scene(%d), channel(%d), phase(%d)\n", scene, source, ch_x, ch_y,
                  phases, syncMode);
}

// ---- Links ------------------------------------------------------------------------------

void HidCmdChannel::LinkCommand(std::uint8_t sub, const char16_t* headFormat, std::uint8_t scene,
                                std::uint8_t link, std::uint8_t count, std::span<const std::uint8_t> pairs,
                                bool syncMode) {
  // count is the number of pairs, not of bytes, and pairs is a flat list of from, to, from, to.
  // Two pairs therefore need four entries; with fewer, the loop would read past the span.
  if (pairs.size() < static_cast<size_t>(count) * 2) {
    WriteLog(u"DSP command 0x%02x: %d channel numbers for %d pairs, not sent\n", sub,
             static_cast<int>(pairs.size()), count);
    return;
  }
  // Computed in int, so a large count is refused by NewPayload and does not wrap. 18 pairs make 39
  // bytes and fit; 19 make 41 and do not.
  const int len = 3 + 2 * count;
  std::uint8_t* p = NewPayload(len, kRangeBuf, u"link command");
  if (!p) return;
  p[0] = scene;
  p[1] = link;
  p[2] = count;
  WriteLog(headFormat, scene, link, count);
  // With count 2 and pairs {1, 7, 2, 8}, the payload after the scene and link bytes is 2, 1, 7, 2,
  // 8, seven bytes in all.
  for (int i = 0; i < count; ++i) {
    p[3 + 2 * i] = pairs[2 * i];
    p[4 + 2 * i] = pairs[2 * i + 1];
    WriteLog(u"from ch(%d) to ch(%d)\n", pairs[2 * i], pairs[2 * i + 1]);
  }
  SendMalloced(MCMD_DSP, sub, OP_SET, p, static_cast<std::uint8_t>(len), syncMode);
}

// The three link commands differ only in sub command and log text; the payload layout and the
// limit of 18 pairs come from LinkCommand.
void HidCmdChannel::CH_Link_Ctrl(std::uint8_t scene, std::uint8_t link, std::uint8_t count,
                                 std::span<const std::uint8_t> pairs, bool syncMode) {
  LinkCommand(DSP_CH_LINK, u"CH_Link_Ctrl scene(%d), link(%d), ch_count(%d)\n", scene, link, count, pairs, syncMode);
}

void HidCmdChannel::CH_Trim_Link_Ctrl(std::uint8_t scene, std::uint8_t link, std::uint8_t count,
                                      std::span<const std::uint8_t> pairs, bool syncMode) {
  LinkCommand(DSP_CH_TRIM_LINK, u"CH_Trim_Link_Ctrl scene(%d), link(%d), ch_count(%d)\n", scene, link, count, pairs, syncMode);
}

void HidCmdChannel::CH_Delay_Link_Ctrl(std::uint8_t scene, std::uint8_t link, std::uint8_t count,
                                       std::span<const std::uint8_t> pairs, bool syncMode) {
  LinkCommand(DSP_CH_DELAY_LINK, u"CH_Delay_Link_Ctrl scene(%d), link(%d), ch_count(%d)\n", scene, link, count, pairs,
              syncMode);
}

// ---- Commands with their own encodings ---------------------------------------------------

void HidCmdChannel::Filter_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t iFilter,
                                std::uint16_t freq, std::uint8_t slope, std::uint8_t type, bool syncMode) {
  // The payload order is not the parameter order: the type goes before the frequency and the slope
  // comes last. Keep the indices as they are when changing the signature.
  std::uint8_t* p = NewPayload(8, kRangeBuf, u"Filter_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = ch;
  p[3] = iFilter;
  p[4] = type;
  // The frequency is sent high byte first: 1000 is 0x03E8 and goes out as 0x03, 0xE8.
  p[5] = static_cast<std::uint8_t>(freq >> 8);
  p[6] = static_cast<std::uint8_t>(freq & 0xFF);
  p[7] = slope;
  WriteLog(u"Filter_Ctrl scene@(%d), source(%d), ch(%d), iFilter(%d), freq(%d), slope(%d), type(%d)\n", scene,
           source, ch, iFilter, freq, slope, type);
  SendMalloced(MCMD_DSP, DSP_FILTER, OP_SET, p, 8, syncMode);
}

void HidCmdChannel::EQ_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t band,
                            std::uint16_t freq, float Q, float gain, bool syncMode) {
  // Sends a single band of a single channel in a fixed 10-byte payload; Input_EQ_Ctrl is the
  // counterpart that carries a range of bands.
  std::uint8_t* p = NewPayload(10, kRangeBuf, u"EQ_Ctrl");
  if (!p) return;
  // Q and gain each become two bytes in the codec's form and are stored high byte first, like the
  // frequency. The log line prints the floats as passed in, so any rounding by the encoder does
  // not show there.
  const TwoBytes q = EncodeEqQ(Q);
  const TwoBytes g = EncodeEqGain(gain);
  p[0] = scene;
  p[1] = source;
  p[2] = ch;
  p[3] = band;
  p[4] = static_cast<std::uint8_t>(freq >> 8);
  p[5] = static_cast<std::uint8_t>(freq & 0xFF);
  p[6] = q.hi;
  p[7] = q.lo;
  p[8] = g.hi;
  p[9] = g.lo;
  WriteLog(u"EQ_Ctrl: gain(%.2f) ,freqValue(%d) ,qValue(%f) @ band(%d) @channel(%d) @scene(%d)\n", gain, freq, Q,
           band, ch, scene);
  SendMalloced(MCMD_DSP, DSP_EQ_CH, OP_SET, p, 10, syncMode);
}

void HidCmdChannel::Delay_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                               std::span<const float> delaysMs, bool syncMode) {
  // Same header and range rule as PerChannelBytes, but the values are floats in milliseconds that
  // take three bytes each once encoded.
  const int count = RangeCount(ch_x, ch_y);
  if (delaysMs.size() < static_cast<size_t>(count)) {
    WriteLog(u"Delay_Ctrl: %d values for %d channels, not sent\n", static_cast<int>(delaysMs.size()), count);
    return;
  }
  // 12 channels fill the 40-byte buffer exactly (4 + 36). A range of 13 needs 43 bytes and is
  // refused as a whole, so a caller with more channels has to split it.
  const int len = 4 + 3 * count;
  std::uint8_t* p = NewPayload(len, kRangeBuf, u"Delay_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = ch_x;
  p[3] = ch_y;
  for (int i = 0; i < count; ++i) {
    // The three bytes of channel ch_x + i start at 4 + 3 * i, so the second channel of the range
    // begins at p[7].
    const ThreeBytes d = EncodeDelay(delaysMs[i]);
    p[4 + 3 * i] = d.b0;
    p[5 + 3 * i] = d.b1;
    p[6 + 3 * i] = d.b2;
    WriteLog(u"Delay_Ctrl: scene(%d), channel(%d), delay(%.3f)\n", scene, ch_x + i, delaysMs[i]);
  }
  SendMalloced(MCMD_DSP, DSP_DELAY_CH, OP_SET, p, static_cast<std::uint8_t>(len), syncMode);
}

void HidCmdChannel::Trim_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                              std::span<const float> trims, bool syncMode) {
  const int count = RangeCount(ch_x, ch_y);
  if (trims.size() < static_cast<size_t>(count)) {
    WriteLog(u"Trim_Ctrl: %d values for %d channels, not sent\n", static_cast<int>(trims.size()), count);
    return;
  }
  // The size of a trim depends on mTrimHundredths: two bytes when it is 1, one byte for any other
  // value. The buffer then holds 18 or 36 channels, so a range that fits one form may be refused
  // in the other.
  const int item = mTrimHundredths == 1 ? 2 : 1;
  const int len = 4 + item * count;
  std::uint8_t* p = NewPayload(len, kRangeBuf, u"Trim_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = ch_x;
  p[3] = ch_y;
  WriteLog(u"destch_x = %d, dest_chy = %d\n", ch_x, ch_y);
  for (int i = 0; i < count; ++i) {
    const TwoBytes t = EncodeTrim(trims[i]);
    // The one-byte form sends only the hi part. The second byte must be written only when item is
    // 2; otherwise it would land in the next channel's slot, or past the payload's end for the
    // last channel.
    p[4 + item * i] = t.hi;
    if (item == 2) p[5 + item * i] = t.lo;
    WriteLog(u"Trim_Ctrl: scene(%d), channel(%d), trim(%.2f)\n", scene, ch_x + i, trims[i]);
  }
  SendMalloced(MCMD_DSP, DSP_TRIM_CH, OP_SET, p, static_cast<std::uint8_t>(len), syncMode);
}

void HidCmdChannel::Mix_Ch_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch_x, std::uint8_t ch_y,
                                std::span<const std::int32_t> masks, bool syncMode) {
  // The range counts outputs, and each output has one mask whose bits stand for inputs.
  const int count = RangeCount(ch_x, ch_y);
  if (masks.size() < static_cast<size_t>(count)) {
    WriteLog(u"Mix_Ch_Ctrl: %d masks for %d outputs, not sent\n", static_cast<int>(masks.size()), count);
    return;
  }
  // More than 8 inputs do not fit a one-byte mask, so all masks of the command become two bytes
  // wide. mInputCount has to be right before this call, because the width is not stated in the
  // payload. 18 outputs fit in the wide form and 36 in the narrow one.
  const bool wide = mInputCount > 8;
  const int item = wide ? 2 : 1;
  const int len = 4 + item * count;
  std::uint8_t* p = NewPayload(len, kRangeBuf, u"Mix_Ch_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = ch_x;
  p[3] = ch_y;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t m = static_cast<std::uint32_t>(masks[i]);
    if (wide) {
      // High byte first: mask 0x0105 goes out as 0x01, 0x05. Bits above 15 are dropped.
      p[4 + 2 * i] = static_cast<std::uint8_t>((m >> 8) & 0xFF);
      p[5 + 2 * i] = static_cast<std::uint8_t>(m & 0xFF);
    } else {
      // Only inputs 0..7 are represented here; mask 0x0105 would go out as 0x05.
      p[4 + i] = static_cast<std::uint8_t>(m & 0xFF);
    }
    WriteLog(u"Mix_Ch_Ctrl: scene(%d), source(%d), output_channel(%d), input_ch(0x%x)\n", scene, source, ch_x + i,
             masks[i]);
  }
  SendMalloced(MCMD_DSP, DSP_MIX_CH, OP_SET, p, static_cast<std::uint8_t>(len), syncMode);
}

void HidCmdChannel::Remap_Ch_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t outCh,
                                  std::span<const std::uint8_t> inputs, std::uint8_t count, bool syncMode) {
  // Unlike the range commands, this one addresses a single output and gives it a list of inputs,
  // at most 37 in the 40-byte buffer.
  if (inputs.size() < count) {
    WriteLog(u"Remap_Ch_Ctrl: %d inputs given for %d, not sent\n", static_cast<int>(inputs.size()), count);
    return;
  }
  // The count itself is not written to the payload; only the command's length carries it. A count
  // of 0 sends the three header bytes alone.
  const int len = 3 + count;
  std::uint8_t* p = NewPayload(len, kRangeBuf, u"Remap_Ch_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = outCh;
  for (int i = 0; i < count; ++i) {
    p[3 + i] = inputs[i];
    WriteLog(u"Remap_Ch_Ctrl: scene(%d), output_channel(%d), input_ch(%d)\n", scene, outCh, inputs[i]);
  }
  SendMalloced(MCMD_DSP, DSP_REMAP_CH, OP_SET, p, static_cast<std::uint8_t>(len), syncMode);
}

void HidCmdChannel::CH_Lock_Ctrl(std::uint8_t scene, std::uint8_t lock, bool syncMode) {
  // A scene-wide setting: the payload names neither source nor channel.
  std::uint8_t* p = NewPayload(2, kRangeBuf, u"CH_Lock_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = lock;
  SendMalloced(MCMD_DSP, DSP_CH_LOCK, OP_SET, p, 2, syncMode);
}

void HidCmdChannel::DSP_Bypass_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t channel,
                                    std::uint8_t bypass, bool syncMode) {
  // The payload holds scene, source and bypass. The channel appears only in the log line, so its
  // value does not change what is sent.
  std::uint8_t* p = NewPayload(3, kRangeBuf, u"DSP_Bypass_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = bypass;
  WriteLog(u"DSP_Bypass_Ctrl: scene(%d), channel(%d), bypass(%d)\n", scene, channel, bypass);
  SendMalloced(MCMD_DSP, DSP_ALL_BYPASS, OP_SET, p, 3, syncMode);
}

void HidCmdChannel::PEQ_Reset_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t count,
                                   std::span<const std::uint8_t> channels, bool syncMode) {
  // The channels are an explicit list and not a range, so they need not be adjacent. Entries
  // beyond count are ignored.
  if (channels.size() < count) {
    WriteLog(u"PEQ_Reset_Ctrl: %d channels given for %d, not sent\n", static_cast<int>(channels.size()), count);
    return;
  }
  // Checked against the smaller reset buffer: 7 channels make 10 bytes and pass, 8 make 11 and
  // nothing is sent. Resetting more channels takes several calls.
  const int len = 3 + count;
  std::uint8_t* p = NewPayload(len, kPeqResetBuf, u"PEQ_Reset_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = count;
  WriteLog(u"PEQ_Reset_Ctrl: scene(%d), ch_count(%d), ", scene, count);
  for (int i = 0; i < count; ++i) {
    p[3 + i] = channels[i];
    WriteLog(u"ch(%d), ", channels[i]);
  }
  WriteLog(u"\n");
  SendMalloced(MCMD_DSP, DSP_EQ_RESET, OP_SET, p, static_cast<std::uint8_t>(len), syncMode);
}

void HidCmdChannel::Input_EQ_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t band,
                                  std::uint8_t band_end, std::span<const std::int32_t> freqs,
                                  std::span<const float> Qs, std::span<const float> gains, bool syncMode) {
  // Carries a range of bands for one input channel. freqs, Qs and gains run in parallel and are
  // indexed from the start of the range, so index 0 belongs to band and not to band 0.
  const int count = RangeCount(band, band_end);
  const size_t need = static_cast<size_t>(count);
  // All three lists must cover the range, as the loop reads the same index from each of them.
  if (freqs.size() < need || Qs.size() < need || gains.size() < need) {
    WriteLog(u"Input_EQ_Ctrl: fewer values than the %d bands, not sent\n", count);
    return;
  }
  // 9 bands make 59 bytes and fit. 10 bands make 65 and the whole command is refused, so a longer
  // equaliser has to be sent in several ranges.
  const int len = 5 + 6 * count;
  std::uint8_t* p = NewPayload(len, kInputEqBuf, u"Input_EQ_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = ch;
  p[3] = band;
  p[4] = band_end;
  for (int i = 0; i < count; ++i) {
    const TwoBytes q = EncodeEqQ(Qs[i]);
    const TwoBytes g = EncodeEqGain(gains[i]);
    // Each band is a six-byte record after the five header bytes: frequency, Q and gain, two bytes
    // each. The first record starts at p[5], the second at p[11].
    std::uint8_t* b = p + 5 + 6 * i;
    // The frequency arrives as a 32-bit value, but only its low 16 bits are sent: 1000 gives 0x03,
    // 0xE8, while 70000 would go out as 4464.
    b[0] = static_cast<std::uint8_t>((freqs[i] >> 8) & 0xFF);
    b[1] = static_cast<std::uint8_t>(freqs[i] & 0xFF);
    b[2] = q.hi;
    b[3] = q.lo;
    b[4] = g.hi;
    b[5] = g.lo;
    WriteLog(u"Input_EQ_Ctrl: gain(%02f) ,freqValue(%d) ,qValue(%f) @band(%d) @ channel(%d) @scene(%d)\n", gains[i],
             freqs[i], Qs[i], band + i, ch, scene);
  }
  SendMalloced(MCMD_DSP, DSP_INPUT_EQ_CH, OP_SET, p, static_cast<std::uint8_t>(len), syncMode);
}

void HidCmdChannel::Input_Mix_Trim_Ctrl(std::uint8_t scene, std::uint8_t source, std::uint8_t inCh,
                                        std::uint8_t out_x, std::uint8_t out_y, std::span<const std::int8_t> trims,
                                        bool syncMode) {
  // The range counts outputs: the command sets how one input is trimmed into each output from
  // out_x to out_y. Five header bytes leave room for 35 outputs.
  const int count = RangeCount(out_x, out_y);
  if (trims.size() < static_cast<size_t>(count)) {
    WriteLog(u"Input_Mix_Trim_Ctrl: %d trims for %d outputs, not sent\n", static_cast<int>(trims.size()), count);
    return;
  }
  const int len = 5 + count;
  std::uint8_t* p = NewPayload(len, kRangeBuf, u"Input_Mix_Trim_Ctrl");
  if (!p) return;
  p[0] = scene;
  p[1] = source;
  p[2] = inCh;
  p[3] = out_x;
  p[4] = out_y;
  WriteLog(u"Input_Mix_Trim_Ctrl: scene(%d), in_channel(%d),", scene, inCh);
  for (int i = 0; i < count; ++i) {
    // Signed trims keep their two's complement pattern: -3 is sent as 0xFD.
    p[5 + i] = static_cast<std::uint8_t>(trims[i]);
    WriteLog(u"in_ch(%d)=trim(%d), ", out_x + i, static_cast<int>(trims[i]));
  }
  WriteLog(u"\n");
  SendMalloced(MCMD_DSP, DSP_INPUT_MIX_CH_TRIM, OP_SET, p, static_cast<std::uint8_t>(len), syncMode);
}

// ---- Get commands -----------------------------------------------------------------------

int HidCmdChannel::Get_Source_Config() {
  // This read waits with the short limit, where the other direct SendAndRead calls below use the
  // request limit. The result is 1 when ReadReply reports an answer and 0 for a failed write or no
  // answer; the configuration itself is not returned here.
  WriteLog(u"Get_Source_Config\n");
  return SendAndRead(MCMD_DSP, DSP_SOURCE_CONFIG, OP_GET, nullptr, 0, Limit::kShort);
}

int HidCmdChannel::Get_Source() {
  WriteLog(u"Get_Source\n");
  // Uses the same sub command as Source_Switch_Ctrl; OP_GET and the empty payload make it a query.
  return SendAndRead(MCMD_DSP, DSP_SOURCE_SWITCH, OP_GET, nullptr, 0, Limit::kRequest);
}

int HidCmdChannel::Get_Main_Volume() {
  WriteLog(u"Get_Main_Volume\n");
  return SendAndRead(MCMD_DSP, DSP_VOLUME, OP_GET, nullptr, 0, Limit::kRequest);
}

int HidCmdChannel::Get_Subwoofer_Volume() {
  WriteLog(u"Get_Subwoofer_Volume\n");
  return SendAndRead(MCMD_DSP, DSP_SUBWOOFER_VOLUME, OP_GET, nullptr, 0, Limit::kRequest);
}

int HidCmdChannel::Get_Mute() {
  WriteLog(u"Get_Mute\n");
  return SendAndRead(MCMD_DSP, DSP_MUTE, OP_GET, nullptr, 0, Limit::kRequest);
}

int HidCmdChannel::GetRange(std::uint8_t sub, std::uint8_t scene, std::uint8_t source, std::uint8_t ch,
                            std::uint8_t ch_end) {
  // A stack array is enough because SendAndRead finishes with the payload before it returns. A
  // queued command could not use it, since the worker frees its payload with std::free. The range
  // is passed on unchecked, so a reversed one is sent as given.
  const std::uint8_t p[4] = {scene, source, ch, ch_end};
  return SendAndRead(MCMD_DSP, sub, OP_GET, p, 4, Limit::kRequest);
}

// Reads the filters of a whole channel range in one request, whereas Filter_Ctrl sets one filter
// of one channel.
int HidCmdChannel::Get_Filter(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_Filter: channel(%d) to channel(%d) @source(%d), scene(%d)\n", ch, ch_end, source, scene);
  return GetRange(DSP_FILTER, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_EQ(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t band,
                          std::uint8_t band_end) {
  // One channel with a range of bands, so it needs a fifth byte and cannot go through GetRange.
  const std::uint8_t p[5] = {scene, source, ch, band, band_end};
  WriteLog(u"Get_EQ: band(%d) band_end(%d) @channel(%d) @source(%d), scene(%d)\n", band, band_end, ch, source, scene);
  return SendAndRead(MCMD_DSP, DSP_EQ_CH, OP_GET, p, 5, Limit::kRequest);
}

int HidCmdChannel::Get_Delay(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_Delay: scene(%d), channel(%d)\n", scene, ch);
  return GetRange(DSP_DELAY_CH, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_Trim(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_Trim: scene(%d), channel(%d)\n", scene, ch);
  return GetRange(DSP_TRIM_CH, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_Mute_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_Mute_Ch: scene(%d), channel(%d)\n", scene, ch);
  return GetRange(DSP_MUTE_CH, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_Phase(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_Phase: scene(%d), channel(%d)\n", scene, ch);
  return GetRange(DSP_PHASE_CH, scene, source, ch, ch_end);
}

// Here ch and ch_end are output numbers, matching the range in Mix_Ch_Ctrl.
int HidCmdChannel::Get_Mix_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_Mix_Ch: scene(%d), output_channel(%d)\n", scene, ch);
  return GetRange(DSP_MIX_CH, scene, source, ch, ch_end);
}

// The query covers a range of outputs, although Remap_Ch_Ctrl sets only one output per command.
int HidCmdChannel::Get_Remap_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_Remap_Ch: scene(%d), output_channel(%d)\n", scene, ch);
  return GetRange(DSP_REMAP_CH, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_CH_Type(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_CH_Type: scene(%d), channel(%d), channel_end(%d)\n", scene, ch, ch_end);
  return GetRange(DSP_CH_TYPE, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_CH_Link(std::uint8_t scene) {
  WriteLog(u"Get_CH_Link: scene(%d)\n", scene);
  // scene is this call's own copy, so its address stays valid for the whole exchange.
  return SendAndRead(MCMD_DSP, DSP_CH_LINK, OP_GET, &scene, 1, Limit::kRequest);
}

int HidCmdChannel::Get_CH_Lock(std::uint8_t scene) {
  WriteLog(u"Get_CH_Lock: scene(%d)\n", scene);
  return SendAndRead(MCMD_DSP, DSP_CH_LOCK, OP_GET, &scene, 1, Limit::kRequest);
}

// The query sends a channel range, unlike the three-byte payload of DSP_Bypass_Ctrl.
int HidCmdChannel::Get_All_Bypass(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_All_Bypass: scene(%d), channel(%d)\n", scene, ch);
  return GetRange(DSP_ALL_BYPASS, scene, source, ch, ch_end);
}

// The query names the channels as a first and last number, while PEQ_Reset_Ctrl takes a counted
// list.
int HidCmdChannel::Get_PEQ_Reset(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_PEQ_Reset: scene(%d), channel(%d)\n", scene, ch);
  return GetRange(DSP_EQ_RESET, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_PEQ_Bypass(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_PEQ_Bypass: scene(%d), channel(%d)\n", scene, ch);
  return GetRange(DSP_EQ_BYPASS, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_Input_Trim(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t ch_end) {
  WriteLog(u"Get_Input_Trim: scene(%d), channel(%d) to channel(%d)\n", scene, ch, ch_end);
  return GetRange(DSP_INPUT_TRIM_CH, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_Mute_Input_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch,
                                     std::uint8_t ch_end) {
  WriteLog(u"Get_Mute_Input_Ch: scene(%d), channel(%d)\n", scene, ch);
  return GetRange(DSP_INPUT_CH_MUTE, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_Phase_Input_Ch(std::uint8_t scene, std::uint8_t source, std::uint8_t ch,
                                      std::uint8_t ch_end) {
  return GetRange(DSP_INPUT_CH_PHASE, scene, source, ch, ch_end);
}

int HidCmdChannel::Get_Input_EQ(std::uint8_t scene, std::uint8_t source, std::uint8_t ch, std::uint8_t band,
                                std::uint8_t band_end) {
  // The same five-byte form as Get_EQ, with an input channel in the third place and an inclusive
  // band range after it.
  const std::uint8_t p[5] = {scene, source, ch, band, band_end};
  WriteLog(u"Get_Input_EQ: @ channel(%d) @scene(%d)\n", ch, scene);
  return SendAndRead(MCMD_DSP, DSP_INPUT_EQ_CH, OP_GET, p, 5, Limit::kRequest);
}

int HidCmdChannel::Get_Input_Mix_CH_Trim(std::uint8_t scene, std::uint8_t source, std::uint8_t inCh,
                                         std::uint8_t out_x, std::uint8_t out_y) {
  // The third byte is the input and the last two bound the outputs, in the order
  // Input_Mix_Trim_Ctrl uses for its header.
  const std::uint8_t p[5] = {scene, source, inCh, out_x, out_y};
  WriteLog(u"Get_Input_Mix_CH_Trim: scene(%d), in_channel(%d), out_ch_x(%d) to out_ch_y(%d)\n", scene, inCh, out_x,
           out_y);
  return SendAndRead(MCMD_DSP, DSP_INPUT_MIX_CH_TRIM, OP_GET, p, 5, Limit::kRequest);
}

int HidCmdChannel::Get_Input_Threshold(std::uint8_t scene, std::uint8_t source, bool syncMode) {
  // This query may be queued, so its payload has to be malloc'd: the worker uses and frees it
  // after this method has returned.
  std::uint8_t* p = NewPayload(2, kRangeBuf, u"Get_Input_Threshold");
  if (!p) return 0;
  p[0] = scene;
  p[1] = source;
  WriteLog(u"Get_Input_Threshold: scene(%d), source(%d)\n", scene, source);
  // In queued mode the result is 0 even when the command was accepted, so 0 means "no answer" only
  // with syncMode. A queued failure shows up in the channel's failure count instead.
  return SendMalloced(MCMD_DSP, DSP_INPUT_THRESHOLD, OP_GET, p, 2, syncMode);
}

// Like Get_Input_Threshold it can be sent at once or queued, with the same meaning of the result.
// The payload is only the channel range, without scene or source.
int HidCmdChannel::Get_Input_Noise(std::uint8_t ch_x, std::uint8_t ch_y, bool syncMode) {
  std::uint8_t* p = NewPayload(2, kRangeBuf, u"Get_Input_Noise");
  if (!p) return 0;
  p[0] = ch_x;
  p[1] = ch_y;
  WriteLog(u"Get_Input_Noise: ch_x(%d) to ch_y(%d)\n", ch_x, ch_y);
  return SendMalloced(MCMD_DSP, DSP_INPUT_NOISE, OP_GET, p, 2, syncMode);
}

// Asks for the links of a whole scene with one byte; no pair count or channel is given, unlike in
// the set command.
int HidCmdChannel::Get_CH_Trim_Link(std::uint8_t scene) {
  WriteLog(u"Get_CH_Trim_Link: scene(%d)\n", scene);
  return SendAndRead(MCMD_DSP, DSP_CH_TRIM_LINK, OP_GET, &scene, 1, Limit::kRequest);
}

int HidCmdChannel::Get_CH_Delay_Link(std::uint8_t scene) {
  WriteLog(u"Get_CH_Delay_Link: scene(%d)\n", scene);
  return SendAndRead(MCMD_DSP, DSP_CH_DELAY_LINK, OP_GET, &scene, 1, Limit::kRequest);
}
