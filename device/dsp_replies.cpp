// Decoding of DSP replies (main command 1) into values and records posted to the main,
// noise-threshold and auto-calibration windows.
//
// Payload positions count from the sub-command (0) and the operation (1). A reply that is
// shorter than its layout (header plus every item of its range) is ignored: positions
// past the end of a frame hold nothing of that frame. Items whose channel or position has
// no room in their record's array are left out.
#include <cstdlib>
#include <cstring>

#include "app/shell/log.h"
#include "device/hid_cmd_channel.h"
#include "device/reply_records.h"
#include "device/value_codec.h"
#include "platform/appmsg.h"

using namespace zdev;

namespace {

// Includes both ends: bands 0 to 9 give 10. A reversed range gives 0, so replies that post one
// record per item post none, while 0x20, 0x21, 0x24 and 0x27 still post their single record with
// empty arrays.
int RangeCount(std::uint8_t first, std::uint8_t last) { return last >= first ? last - first + 1 : 0; }

// Zero-filled memory, so fields and array slots that a reply does not set read as 0. No
// constructor runs, so T must be a plain struct. Null means out of memory, and callers then drop
// the rest of the reply.
template <typename T>
T* NewRecord() {
  return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// Reads a byte as two's complement: 0xF6 becomes -10. Without it, negative volumes and trims would
// arrive as values above 127.
std::int8_t Signed(std::uint8_t b) { return static_cast<std::int8_t>(b); }

// Indexed by the status byte, so the order is fixed and the length must match the limit of 12 in
// ParseIrcStatus. Entry 11 has no line end because the failure reason is logged right behind it.
const char16_t* const kIrcStatusLines[] = {
    u"IRC_RET_START_TEST\n",         u"IRC_RET_SPK_STATUS_TEST\n",    u"IRC_RET_LEVEL_TEST\n",
    u"IRC_RET_DELAY_TEST\n",         u"IRC_RET_TRIM_TEST\n",          u"IRC_RET_EQ_TEST\n",
    u"IRC_RET_SPEAKER_RTA_TEST\n",   u"IRC_RET_SPEAKER_RTA_UPDATE\n", u"IRC_RET_EQ_DATA_UPDATE\n",
    u"IRC_RET_TEST_DATA_UPDATE\n",   u"IRC_RET_TEST_DONE\n",          u"IRC_RET_TEST_FAIL->",
    u"IRC_RET_TEST_EXIT\n",
};
// Indexed by the reason byte; ParseIrcStatus must refuse reasons above 5 before it reads this
// table.
const char16_t* const kIrcFailLines[] = {
    u"IRC_FAIL_NO_VAR\n", u"IRC_FAIL_NO_MIC\n", u"IRC_FAIL_NO_SPEAKER\n",
    u"IRC_FAIL_DELAY\n",  u"IRC_FAIL_TRIM\n",   u"IRC_FAIL_EQ\n",
};
// The position of the "FAIL->" entry in kIrcStatusLines; the two must change together.
constexpr int kIrcStatusFail = 11;

}  // namespace

void HidCmdChannel::ParseIrcStatus(const std::uint8_t* p, int len) {
  // The highest position read is 6, so seven bytes are needed even for a status that uses neither
  // index nor reason.
  if (len < 7) return;
  const int status = p[2];
  const int index = p[3];
  const int progress = p[5];
  const int reason = p[6];
  WriteLog(u"DSP_IRC_CTRL Update Status = 0x%x, progress = %d\n", status, progress);
  // Keeps the table lookup in bounds. An unknown status has been logged by number above and is not
  // posted.
  if (status > 12) return;
  WriteLog(kIrcStatusLines[status]);
  LPARAM value = progress;
  // The number posted depends on the status: the index for 7 and 8, the reason for 11, and the
  // progress for the others. Status 3 with progress 40 posts 40.
  if (status == 7 || status == 8) value = index;
  if (status == kIrcStatusFail) {
    // A failure with an unknown reason posts no message, so the window is not handed a code
    // outside 0 to 5.
    if (reason > 5) return;
    WriteLog(kIrcFailLines[reason]);
    value = reason;
  }
  // Status values end at 12 while the calibration records use sub-commands from 0x14 up under the
  // same message. The receiver needs that gap to tell a plain number from a record pointer.
  PostValue(mAutoCalWnd.load(std::memory_order_acquire), WM_IRC_VALUE, static_cast<WPARAM>(status), value);
}

void HidCmdChannel::ParseDspReply(const std::uint8_t* p, int len) {
  if (len < 2) return;
  const std::uint8_t sub = p[0];
  const std::uint8_t op = p[1];
  const HWND mainWnd = mMainWnd.load(std::memory_order_acquire);
  const HWND calWnd = mAutoCalWnd.load(std::memory_order_acquire);

  if (sub == DSP_CH_TYPE && op == OP_ACK) {
    WriteLog(u"DSP_CH_TYPE OP_ACK\n");
    return;
  }
  if (op != OP_GET_REPLY) return;

  // Common header of the per-channel replies: scene, source, first, last.
  const int scene = len > 2 ? p[2] : 0;
  const int source = len > 3 ? p[3] : 0;
  const int first = len > 4 ? p[4] : 0;
  const int last = len > 5 ? p[5] : 0;
  const int count = len > 5 ? RangeCount(p[4], p[5]) : 0;
  // Whether the header and `count` items of `item` bytes from `from` are all in the frame.
  auto fits = [len](int from, int items, int item) { return from + items * item <= len; };

  switch (sub) {
    case DSP_SOURCE_CONFIG: {
      if (len < 3 || !fits(3, p[2], 1)) return;
      WriteLog(u"DSP_SOURCE_CONFIG update total source=%d -->\n", p[2]);
      for (int i = 0; i < p[2]; ++i) WriteLog(u"source%d = %d\n", i, p[3 + i]);
      return;
    }
    case DSP_SOURCE_SWITCH:
      if (len < 3) return;
      WriteLog(u"DSP_SOURCE_SWITCH OP=0x%x, source = 0x%x\n", op, p[2]);
      PostValue(mainWnd, WM_DSP_VALUE, sub, p[2]);
      return;
    case DSP_VOLUME:
      if (len < 3) return;
      WriteLog(u"DSP_VOLUME OP=0x%x, MVol = %d\n", op, Signed(p[2]));
      PostValue(mainWnd, WM_DSP_VALUE, sub, Signed(p[2]));
      return;
    case DSP_SUBWOOFER_VOLUME:
      if (len < 3) return;
      WriteLog(u"DSP_SUBWOOFER_VOLUME OP=0x%x, SUBW Vol = %d\n", op, Signed(p[2]));
      PostValue(mainWnd, WM_DSP_VALUE, sub, Signed(p[2]));
      return;
    case DSP_MUTE:
      if (len < 3) return;
      WriteLog(u"DSP_MUTE OP=0x%x, MUTE = %d\n", op, p[2]);
      PostValue(mainWnd, WM_DSP_VALUE, sub, p[2]);
      return;
    case DSP_INPUT_THRESHOLD:
      if (len < 3) return;
      WriteLog(u"input_threshold = %d\n", Signed(p[2]));
      PostValue(mainWnd, WM_DSP_VALUE, sub, Signed(p[2]));
      return;

    case DSP_FILTER: {
      if (len < 6 || !fits(6, count, 8)) return;
      WriteLog(u"DSP_FILTER_GET OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene, source,
               first, last);
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* b = p + 6 + 8 * i;
        auto* r = NewRecord<DspRecordOf<DSP_FILTER>>();
        if (!r) return;
        r->scene = scene;
        r->ch = first + i;
        r->hp_type = b[0];
        r->hp_freq = b[1] * 256 + b[2];
        r->hp_slope = b[3];
        r->lp_type = b[4];
        r->lp_freq = b[5] * 256 + b[6];
        r->lp_slope = b[7];
        WriteLog(u"ch(%d): hp_type = %d, hp_freq = %d, hp_slope = %d, lp_type = %d, lp_freq = %d, lp_slope = %d\n",
                 r->ch, r->hp_type, r->hp_freq, r->hp_slope, r->lp_type, r->lp_freq, r->lp_slope);
        PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      }
      return;
    }
    case DSP_EQ_CH:
    case DSP_INPUT_EQ_CH: {
      if (len < 7) return;
      const int ch = p[4], band = p[5], bandEnd = p[6];
      const int bands = RangeCount(p[5], p[6]);
      if (!fits(7, bands, 6)) return;
      if (sub == DSP_INPUT_EQ_CH) WriteLog(u"DSP_INPUT_EQ_CH OP=0x%x, scene =%d, \n", op, scene);
      WriteLog(u"DSP_EQ_CH OP=0x%x, scene =%d, source = %d, ch= %d, band=%d, band_end = %d\n", op, scene, source, ch,
               band, bandEnd);
      for (int i = 0; i < bands; ++i) {
        const std::uint8_t* b = p + 7 + 6 * i;
        auto* r = NewRecord<SharedReplyRecord<MCMD_DSP, DSP_EQ_CH, DSP_INPUT_EQ_CH>::type>();
        if (!r) return;
        r->scene = scene;
        r->ch = ch;
        r->band = band + i;
        r->freq = b[0] * 256 + b[1];
        r->q = DecodeEqQ(b[2], b[3]);
        r->gain = DecodeEqGain(b[4], b[5]);
        WriteLog(u"band(%d), freq(%d), Q(%1.2f), Gain(%.2f)\n", r->band, r->freq, r->q, r->gain);
        PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      }
      return;
    }
    case DSP_DELAY_CH: {
      if (len < 6 || !fits(6, count, 3)) return;
      WriteLog(u"DSP_DELAY_CH OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene, source,
               first, last);
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* b = p + 6 + 3 * i;
        auto* r = NewRecord<DspRecordOf<DSP_DELAY_CH>>();
        if (!r) return;
        r->scene = scene;
        r->ch = first + i;
        r->value = DecodeDelay(b[0], b[1], b[2]);
        WriteLog(u"ch(%d), delay(%.3f)\n", r->ch, r->value);
        PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      }
      return;
    }
    case DSP_TRIM_CH: {
      const int item = mTrimHundredths == 1 ? 2 : 1;
      if (len < 6 || !fits(6, count, item)) return;
      WriteLog(u"DSP_TRIM_CH OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene, source,
               first, last);
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* b = p + 6 + item * i;
        auto* r = NewRecord<DspRecordOf<DSP_TRIM_CH>>();
        if (!r) return;
        r->scene = scene;
        r->ch = first + i;
        r->value = item == 2 ? -(static_cast<float>(b[0]) + static_cast<float>(b[1]) / 100.0f)
                             : static_cast<float>(Signed(b[0]));
        WriteLog(u"ch(%d), trim(%.2f)\n", r->ch, r->value);
        PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      }
      return;
    }
    case DSP_MUTE_CH:
    case DSP_PHASE_CH:
    case DSP_CH_TYPE:
    case DSP_EQ_BYPASS:
    case DSP_INPUT_CH_PHASE: {
      if (len < 6 || !fits(6, count, 1)) return;
      switch (sub) {
        case DSP_MUTE_CH:
          WriteLog(u"DSP_MUTE_CH OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene, source,
                   first, last);
          break;
        case DSP_PHASE_CH:
          WriteLog(u"Get DSP_PHASE_CH OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene,
                   source, first, last);
          break;
        case DSP_EQ_BYPASS:
          WriteLog(u"DSP_EQ_BYPASS OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene,
                   source, first, last);
          break;
        case DSP_INPUT_CH_PHASE:
          WriteLog(u"Get INPUT_CH_PHASE OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene,
                   source, first, last);
          break;
        default:
          break;
      }
      for (int i = 0; i < count; ++i) {
        const std::uint8_t v = p[6 + i];
        auto* r = NewRecord<SharedReplyRecord<MCMD_DSP, DSP_MUTE_CH, DSP_PHASE_CH, DSP_CH_TYPE, DSP_EQ_BYPASS, DSP_INPUT_CH_PHASE>::type>();
        if (!r) return;
        r->scene = scene;
        r->ch = first + i;
        r->value = v;
        switch (sub) {
          case DSP_MUTE_CH: WriteLog(u"ch(%d), mute(%d)\n", r->ch, v); break;
          case DSP_PHASE_CH: WriteLog(u"ch(%d), phase(%d)\n", r->ch, Signed(v)); break;
          case DSP_CH_TYPE: WriteLog(u"ch(%d), ch_type(%d)\n", r->ch, v); break;
          case DSP_EQ_BYPASS: WriteLog(u"ch(%d), bypass(%d)\n", r->ch, v); break;
          default: WriteLog(u"ch(%d), phase(%d)\n", r->ch, v); break;
        }
        PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      }
      return;
    }
    case DSP_MIX_CH: {
      const bool wide = mInputCount > 8;
      const int item = wide ? 2 : 1;
      if (len < 6 || !fits(6, count, item)) return;
      WriteLog(u"DSP_MIX_CH OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene, source, first,
               last);
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* b = p + 6 + item * i;
        auto* r = NewRecord<DspRecordOf<DSP_MIX_CH>>();
        if (!r) return;
        r->scene = scene;
        r->source = source;
        r->out_ch = first + i;
        r->mask = wide ? b[0] * 256 + b[1] : b[0];
        WriteLog(u"source(%d) ch(%d), mix(%d)\n", source, r->out_ch, r->mask);
        PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      }
      return;
    }
    case DSP_CH_LINK:
    case DSP_CH_TRIM_LINK:
    case DSP_CH_DELAY_LINK: {
      int pairs = mOutputCount / 2;
      if (pairs < 0) pairs = 0;
      if (pairs > 8) pairs = 8;  // the record holds eight pair bytes
      if (len < 4 || !fits(4, pairs, 1)) return;
      auto* r = NewRecord<SharedReplyRecord<MCMD_DSP, DSP_CH_LINK, DSP_CH_TRIM_LINK, DSP_CH_DELAY_LINK>::type>();
      if (!r) return;
      r->scene = p[2];
      r->link = p[3];
      std::memcpy(r->pairs, p + 4, static_cast<size_t>(pairs));
      if (sub == DSP_CH_LINK)
        WriteLog(u"scene(%d), link(%d)\n", r->scene, r->link);
      else if (sub == DSP_CH_TRIM_LINK)
        WriteLog(u"scene(%d), trim_link(%d)\n", r->scene, r->link);
      else
        WriteLog(u"scene(%d), delay_link(%d)\n", r->scene, r->link);
      PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      return;
    }
    case DSP_CH_LOCK: {
      if (len < 4) return;
      auto* r = NewRecord<DspRecordOf<DSP_CH_LOCK>>();
      if (!r) return;
      r->scene = p[2];
      r->lock = p[3];
      WriteLog(u"scene(%d), lock(%d)\n", r->scene, r->lock);
      PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      return;
    }
    case DSP_EQ_RESET:
      if (len < 3) return;
      WriteLog(u"DSP_EQ_RESET OP=0x%x, scene =%d, \n", op, p[2]);
      return;
    case DSP_IRC_CTRL:
      ParseIrcStatus(p, len);
      return;
    case DSP_IRC_DISTANCE:
    case DSP_IRC_TRIM:
    case DSP_IRC_SPK_SIZE:
    case DSP_IRC_SPK_PHASE:
    case DSP_IRC_SPK_LEVEL:
    case DSP_IRC_NOISE_LEVEL: {
      if (len < 4) return;
      const int from = p[2], to = p[3];
      const int n = RangeCount(p[2], p[3]);
      const int item = sub == DSP_IRC_DISTANCE ? 2 : 1;
      if (!fits(4, n, item)) return;
      switch (sub) {
        case DSP_IRC_DISTANCE: WriteLog(u"DSP_IRC_DISTANCE Update from ch(%d) to ch_end(%d) \n", from, to); break;
        case DSP_IRC_TRIM: WriteLog(u"IRC_CH_TRIM Update from ch(%d) to ch_end(%d) \n", from, to); break;
        case DSP_IRC_SPK_SIZE: WriteLog(u"Get DSP_IRC_SPK_SIZE Update from ch(%d) to ch_end(%d)\n", from, to); break;
        case DSP_IRC_SPK_PHASE: WriteLog(u"Get DSP_IRC_SPK_PHASE Update from ch(%d) to ch_end(%d)\n", from, to); break;
        case DSP_IRC_SPK_LEVEL: WriteLog(u"Get DSP_IRC_SPK_LEVEL Update from ch(%d) to ch_end(%d)\n", from, to); break;
        default: WriteLog(u"Get DSP_IRC_NOISE_LEVEL Update from ch(%d) to ch_end(%d)\n", from, to); break;
      }
      for (int i = 0; i < n; ++i) {
        const int ch = from + i;
        if (sub == DSP_IRC_DISTANCE || sub == DSP_IRC_TRIM) {
          auto* r = NewRecord<SharedReplyRecord<MCMD_DSP, DSP_IRC_DISTANCE, DSP_IRC_TRIM>::type>();
          if (!r) return;
          r->ch = ch;
          if (sub == DSP_IRC_DISTANCE) {
            r->value = static_cast<float>(p[4 + 2 * i]) + static_cast<float>(p[5 + 2 * i]) / 100.0f;
            WriteLog(u"ch(%d), distance(%f)\n", ch, r->value);
          } else {
            r->value = static_cast<float>(p[4 + i]);
            WriteLog(u"ch(%d), trim(%d)\n", ch, static_cast<int>(r->value));
          }
          PostRecordOrFree(calWnd, WM_IRC_VALUE, sub, r);
        } else {
          auto* r = NewRecord<SharedReplyRecord<MCMD_DSP, DSP_IRC_SPK_SIZE, DSP_IRC_SPK_PHASE, DSP_IRC_SPK_LEVEL, DSP_IRC_NOISE_LEVEL>::type>();
          if (!r) return;
          r->ch = ch;
          r->value = p[4 + i];
          switch (sub) {
            case DSP_IRC_SPK_SIZE: WriteLog(u"ch(%d), size(%d)\n", ch, r->value); break;
            case DSP_IRC_SPK_PHASE: WriteLog(u"ch(%d), phase(%d)\n", ch, r->value); break;
            case DSP_IRC_SPK_LEVEL: WriteLog(u"ch(%d), spk_level(%d)\n", ch, r->value); break;
            default: WriteLog(u"ch(%d), noise level(%d)\n", ch, r->value); break;
          }
          PostRecordOrFree(calWnd, WM_IRC_VALUE, sub, r);
        }
      }
      return;
    }
    case DSP_IRC_EQ: {
      if (len < 5) return;
      const int ch = p[2], band = p[3], bandEnd = p[4];
      const int bands = RangeCount(p[3], p[4]);
      if (!fits(5, bands, 6)) return;
      WriteLog(u"DSP_IRC_EQ Update from ch(%d) from band(%d) to band_end(%d) \n", ch, band, bandEnd);
      for (int i = 0; i < bands; ++i) {
        const std::uint8_t* b = p + 5 + 6 * i;
        auto* r = NewRecord<DspRecordOf<DSP_IRC_EQ>>();
        if (!r) return;
        r->ch = ch;
        r->band = band + i;
        r->freq = b[0] * 256 + b[1];
        r->q = DecodeEqQ(b[2], b[3]);
        r->gain = DecodeEqGain(b[4], b[5]);
        WriteLog(u"band(%d), freq(%d), Q(%1.2f), Gain(%.2f)\n", r->band, r->freq, r->q, r->gain);
        PostRecordOrFree(calWnd, WM_IRC_VALUE, sub, r);
      }
      return;
    }
    case DSP_IRC_SPECTRUM: {
      if (len < 5) return;
      const int ch = p[2], band = p[3], bandEnd = p[4];
      const int points = RangeCount(p[3], p[4]);
      if (!fits(5, points, 5)) return;
      WriteLog(u"DSP_IRC_SPECTRUM Update from band(%d) to band_end(%d) @ ch(%d) \n", band, bandEnd, ch);
      for (int i = 0; i < points; ++i) {
        const std::uint8_t* b = p + 5 + 5 * i;
        auto* r = NewRecord<DspRecordOf<DSP_IRC_SPECTRUM>>();
        if (!r) return;
        r->ch = ch;
        r->band = band + i;
        r->freq = static_cast<float>(b[0] * 256 + b[1]) + static_cast<float>(b[2]) / 100.0f;
        r->gain = static_cast<float>(Signed(b[3])) + static_cast<float>(Signed(b[4])) / 100.0f;
        WriteLog(u"band(%d), freq(%f), Gain(%f)\n", r->band, r->freq, r->gain);
        PostRecordOrFree(calWnd, WM_IRC_VALUE, sub, r);
      }
      return;
    }
    case DSP_INPUT_TRIM_CH:
    case DSP_INPUT_CH_MUTE: {
      if (len < 6 || !fits(6, count, 1)) return;
      auto* r = NewRecord<SharedReplyRecord<MCMD_DSP, DSP_INPUT_TRIM_CH, DSP_INPUT_CH_MUTE>::type>();
      if (!r) return;
      r->scene = scene;
      r->source = source;
      r->ch_x = first;
      r->ch_y = last;
      if (sub == DSP_INPUT_TRIM_CH)
        WriteLog(u"DSP_INPUT_TRIM_CH OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene,
                 source, first, last);
      else
        WriteLog(u"DSP_INPUT_CH_MUTE OP=0x%x, scene =%d, source = 0x%x, from ch(%d) to ch_end(%d)\n", op, scene,
                 source, first, last);
      for (int i = 0; i < count; ++i) {
        const int ch = first + i;
        if (ch >= 16) break;  // no room in the record
        r->value[ch] = Signed(p[6 + i]);
        if (sub == DSP_INPUT_TRIM_CH)
          WriteLog(u"ch(%d), trim(%d)\n", ch, r->value[ch]);
        else
          WriteLog(u"ch(%d), mute(%d)\n", ch, p[6 + i]);
      }
      PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      return;
    }
    case DSP_INPUT_MIX_CH_TRIM: {
      if (len < 7) return;
      const int inCh = p[4], outX = p[5], outY = p[6];
      const int outs = RangeCount(p[5], p[6]);
      if (!fits(7, outs, 1)) return;
      auto* r = NewRecord<DspRecordOf<DSP_INPUT_MIX_CH_TRIM>>();
      if (!r) return;
      r->scene = scene;
      r->source = source;
      r->in_ch = inCh;
      r->out_x = outX;
      r->out_y = outY;
      WriteLog(u"DSP_INPUT_MIX_CH_TRIM OP=0x%x, scene =%d, source = 0x%x, in_ch(%d) from out_ch(%d) to "
               u"out_ch_end(%d)\n",
               op, scene, source, inCh, outX, outY);
      WriteLog(u"in_ch(%d) -> out_ch_x(%d) to out_ch_y(%d), ", inCh, outX, outY);
      for (int k = 0; k < outs && k < 16; ++k) {
        r->trim[k] = Signed(p[7 + k]);
        WriteLog(u"trim[%d]=(%d),", outX + k, r->trim[k]);
      }
      WriteLog(u"\n");
      PostRecordOrFree(mainWnd, WM_DSP_VALUE, sub, r);
      return;
    }
    case DSP_INPUT_NOISE: {
      if (len < 4) return;
      const int chX = p[2], chY = p[3];
      const int n = RangeCount(p[2], p[3]);
      if (!fits(4, n, 2)) return;
      auto* r = NewRecord<DspRecordOf<DSP_INPUT_NOISE>>();
      if (!r) return;
      r->ch_x = chX;
      r->ch_y = chY;
      WriteLog(u"INPUT_NOISE OP=0x%x, ch_x=%d, ch_y = %d\n", op, chX, chY);
      for (int i = 0; i < n; ++i) {
        const int ch = chX + i;
        if (ch >= 16) break;  // no room in the record
        r->noise[ch] = static_cast<float>(p[4 + 2 * i] - 100) + static_cast<float>(p[5 + 2 * i]) / 10.0f;
        WriteLog(u"noise[%d]=(%f),", ch, r->noise[ch]);
      }
      WriteLog(u"\n");
      PostRecordOrFree(mNoiseWnd.load(std::memory_order_acquire), WM_DSP_VALUE, sub, r);
      return;
    }
    default:
      return;  // DSP_REMAP_CH, DSP_ALL_BYPASS, DSP_IRC_RTA .. DSP_IRC_TEST_MODULE and unknown sub-commands
  }
}
