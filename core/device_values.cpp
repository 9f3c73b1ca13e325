// Applying the values the processor reports: each reply message stores its value in the
// record of the scene it names and, for the live settings, shows it in the controls.
// Replies are outside input: every channel, band, source, input, scene and speaker code
// is checked against its table before it is used, and a reply that fails is logged and
// dropped.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "core/manager_hooks.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/resources.h"

namespace {

bool ValidChannel(int ch) { return ch >= 0 && ch < eqmodel::kChannels; }
// Scene 0 means the live settings and 1 to kScenes the stored ones, so the upper end is included.
// A stored scene sits at sceneArray[scene - 1]: scene 1 writes entry 0.
bool ValidScene(int scene) { return scene >= 0 && scene <= eqmodel::kScenes; }
bool ValidSource(int source) { return source >= 0 && source < eqmodel::kSources; }

// Rounds halves away from zero, in single precision.
int RoundHalfAway(float v) { return ctl::TruncToInt(std::round(v)); }

std::u16string VolumeText(int value, bool off) { return off ? std::u16string(u"${off}") : fmt16::FormatW(u"%ddB", value); }

void Ignored(const char16_t* what, int a, int b) { WriteLog(u"ignored %s reply (%d, %d)\n", what, a, b); }

// A reported value held to the model's range, so that what the program shows and writes
// into profile files it can read again; a value outside it is logged.
// (The lowest end is the safe one: no delay, the lowest level.)
template <typename T>
T Limited(const char16_t* what, int ch, T v, T lo, T hi) {
  if (v >= lo && v <= hi) return v;
  const T held = v > hi ? hi : lo;  // a value that is no number at all takes the lowest
  WriteLog(u"limited reported %s of channel %d from %.3f to %.3f\n", what, ch, static_cast<double>(v),
           static_cast<double>(held));
  return held;
}

}  // namespace

// Takes two sorts of message in two switches. The first handles the kinds whose lParam is the
// value itself and returns; the second takes lParam as a heap record, which this method owns and
// frees at its end. The Apply methods get a reference that ends with that release, so they copy
// what they keep.
void EqualizerManager::ReadDspValueCallback(WPARAM type, LPARAM lParam) {
  WriteLog(u"ReadDspValueCallback 0x%02x\n", static_cast<int>(type));
  void* record = reinterpret_cast<void*>(lParam);
  const auto value = static_cast<std::int32_t>(lParam);
  switch (type) {
    case DSP_SOURCE_SWITCH: {  // as its device code 0x51..0x57
      // Codes 0x51 to 0x57 become sources 0 to 6, for example 0x53 gives 2. Another code falls
      // back to the low-level source, so the index stored here stays usable with the per-source
      // tables.
      const int source = (value >= 0x51 && value <= 0x57) ? value - 0x51 : eqmodel::kSourceLowLevel;
      currentProfile.inputSource = source;
      ctl::SelectItem(mInputSource, source);
      return;
    }
    case DSP_VOLUME:
      currentProfile.mainVolume = value;
      ctl::SetValue(mSliderMainVolume, value);
      // The off test reads the slider back, so it works only after the slider has taken the new
      // value. At the slider's lowest position the edit shows the off text; without a slider it
      // shows the number.
      if (mEditMainVolume)
        mEditMainVolume->SetText(VolumeText(
            value, mSliderMainVolume && mSliderMainVolume->GetValue() == mSliderMainVolume->GetMinValue()));
      return;
    // This kind carries a number, which is not kept. It still needs its own return: passed on, the
    // number would be taken for a record's address below and freed. The same goes for a new kind
    // that carries a plain number.
    case DSP_SUBWOOFER_VOLUME:
      return;
    case DSP_MUTE:
      currentProfile.mainVolumeMute = value;
      ctl::Select(mMainMute, value != 0);
      return;
    case DSP_INPUT_THRESHOLD:
      currentProfile.inputThreshold = value;
      return;
    default:
      break;
  }
  if (!record) return;
  switch (type) {
    case DSP_FILTER:
      ApplyFilter(*DspRecordIn<DSP_FILTER>(record));
      break;
    case DSP_EQ_CH:
      ApplyBand(*DspRecordIn<DSP_EQ_CH>(record));
      break;
    case DSP_DELAY_CH:
      ApplyDelay(*DspRecordIn<DSP_DELAY_CH>(record));
      break;
    case DSP_TRIM_CH:
      ApplyTrim(*DspRecordIn<DSP_TRIM_CH>(record));
      break;
    case DSP_MUTE_CH: {
      const auto& v = *DspRecordIn<DSP_MUTE_CH>(record);
      if (!ValidChannel(v.ch) || !ValidScene(v.scene)) {
        Ignored(u"mute", v.scene, v.ch);
        break;
      }
      if (v.scene == 0) {
        currentProfile.channels[v.ch].mute = v.value;
        ctl::Select(mChMute[v.ch], v.value != 0);
      } else {
        sceneArray[v.scene - 1].channels[v.ch].mute = v.value;
      }
      break;
    }
    case DSP_PHASE_CH: {
      const auto& v = *DspRecordIn<DSP_PHASE_CH>(record);
      if (!ValidChannel(v.ch) || !ValidScene(v.scene)) {
        Ignored(u"phase", v.scene, v.ch);
        break;
      }
      // Only the low byte counts and it is read as signed: 0xFF is stored as -1, and 0x100 as 0.
      const int phase = static_cast<std::int8_t>(v.value & 0xFF);
      if (v.scene == 0) {
        currentProfile.channels[v.ch].phase = phase;
        ctl::Select(mChPhase[v.ch], phase != 0);
        WriteLog(u"channel %d phase seleted %d\n", v.ch, phase);
        ctl::SetText(mChPhase[v.ch], phase != 0 ? u"${reverse phase}" : u"${positive_phase}");
      } else {
        sceneArray[v.scene - 1].channels[v.ch].phase = phase;
      }
      break;
    }
    case DSP_MIX_CH:
      ApplyMix(*DspRecordIn<DSP_MIX_CH>(record));
      break;
    case DSP_CH_TYPE:
      ApplySpeakerType(*DspRecordIn<DSP_CH_TYPE>(record));
      break;
    case DSP_CH_LINK:
      ApplyLink(*DspRecordIn<DSP_CH_LINK>(record));
      break;
    case DSP_CH_LOCK:
      ApplyLock(*DspRecordIn<DSP_CH_LOCK>(record));
      break;
    case DSP_EQ_BYPASS: {
      const auto& v = *DspRecordIn<DSP_EQ_BYPASS>(record);
      if (!ValidChannel(v.ch) || !ValidScene(v.scene)) {
        Ignored(u"bypass", v.scene, v.ch);
        break;
      }
      const bool bypass = static_cast<std::uint8_t>(v.value) != 0;
      if (v.scene == 0) {
        currentProfile.channels[v.ch].bypass = bypass;
        // One button serves the channel being edited, hence the test. Its argument is true when
        // the equaliser is in effect, the opposite of the stored flag.
        if (v.ch == currentProfile.currChannel) SetBypassButtonText(!bypass);
      } else {
        sceneArray[v.scene - 1].channels[v.ch].bypass = bypass;
      }
      break;
    }
    case DSP_INPUT_MIX_CH_TRIM:
      ApplyMixTrim(*DspRecordIn<DSP_INPUT_MIX_CH_TRIM>(record));
      break;
    case DSP_INPUT_NOISE: {
      const auto& v = *DspRecordIn<DSP_INPUT_NOISE>(record);
      // The bounds come from the reply, so each index is tested before it is used. A range of 14
      // to 20 logs 14 and 15 and stops at 16; a range that starts below 0 logs nothing.
      for (int ch = v.ch_x; ch <= v.ch_y; ++ch) {
        if (ch < 0 || ch >= 16) break;
        WriteLog(u"in_ch(%d): noise = %fdB\n", ch, static_cast<double>(v.noise[ch]));
      }
      break;
    }
    default:
      // DSP_INPUT_TRIM_CH, DSP_INPUT_CH_MUTE, DSP_INPUT_CH_PHASE, DSP_CH_TRIM_LINK,
      // DSP_CH_DELAY_LINK and every other kind that reaches the main window with a
      // record: released unread.
      break;
  }
  // The one release for the record kinds above. A case that returned instead of breaking would
  // leak its record.
  std::free(record);
}

// Writes the reported crossover through its setters and then shows what the setters kept, not what
// the reply said. The controls follow only for the live scene's current channel.
void EqualizerManager::ApplyFilter(const FilterValue& v) {
  if (!ValidChannel(v.ch) || !ValidScene(v.scene)) {
    Ignored(u"filter", v.scene, v.ch);
    return;
  }
  DspProfile& p = v.scene == 0 ? currentProfile : sceneArray[v.scene - 1];
  Crossover& x = p.channels[v.ch].crossover;
  x.SetHpFs(v.hp_freq);
  x.SetHpSlope(Limited(u"high-pass slope", v.ch, v.hp_slope, 0, eqmodel::kMaxSlope));
  x.SetHpType(v.hp_type);
  // A low-pass reported above the range opens fully (20000 Hz, never the 20 Hz that would
  // silence the output), and the log says so like the other reported values held.
  x.SetLpFs(v.lp_freq > eqmodel::kMaxFreq ? Limited(u"low-pass frequency", v.ch, v.lp_freq, eqmodel::kMinFreq, eqmodel::kMaxFreq)
                                          : v.lp_freq);
  x.SetLpSlope(Limited(u"low-pass slope", v.ch, v.lp_slope, 0, eqmodel::kMaxSlope));
  x.SetLpType(v.lp_type);
  if (v.scene != 0 || v.ch != currentProfile.currChannel) return;
  // Items by the stored (clamped) values: a reported slope or type outside the combos
  // never selects a missing item.
  ctl::SelectItem(mHpSlope, x.GetHpSlope());
  ctl::SetText(mHpFreq, fmt16::FormatW(u"%dHz", x.GetHpFs()));
  ctl::SelectItem(mHpType, x.GetHpType());
  ctl::SelectItem(mLpSlope, x.GetLpSlope());
  ctl::SetText(mLpFreq, fmt16::FormatW(u"%dHz", x.GetLpFs()));
  ctl::SelectItem(mLpType, x.GetLpType());
}

void EqualizerManager::ApplyBand(const EqBandValue& v) {
  if (!ValidChannel(v.ch) || !ValidScene(v.scene)) {
    Ignored(u"band", v.scene, v.ch);
    return;
  }
  DspProfile& p = v.scene == 0 ? currentProfile : sceneArray[v.scene - 1];
  ChannelConfig& ch = p.channels[v.ch];
  // The smaller of the two limits applies: eqSize for the bands in use, kBands for the table row
  // and the controls, which a larger eqSize would overrun. An eqSize of 0 rejects every band.
  if (v.band < 0 || v.band >= std::min(ch.eqSize, eqmodel::kBands)) {
    Ignored(u"band", v.ch, v.band);
    return;
  }
  EqBand& b = ch.eqArray[v.band];
  b.freq = Limited(u"band frequency", v.ch, static_cast<std::int32_t>(v.freq), eqmodel::kMinFreq, eqmodel::kMaxFreq);
  b.q = Limited(u"band Q", v.ch, static_cast<float>(v.q), eqmodel::kMinQ, eqmodel::kMaxQ);
  b.gain = Limited(u"band gain", v.ch, static_cast<float>(v.gain), eqmodel::kMinBandGainDb, eqmodel::kMaxBandGainDb);
  if (v.scene != 0) return;
  // A live band that is reported counts as switched on, even if it was switched off here before. A
  // stored scene has returned by now and keeps its enable flag.
  b.enable = true;
  if (v.ch != currentProfile.currChannel) return;
  const int i = v.band;
  const bool bypassed = ch.bypass;
  // Bypass hides the gain without losing it: with 3.5 dB stored, a bypassed channel shows 0 on the
  // slider and 0.0 in the edit, while the record keeps 3.5. Frequency and Q are shown as they are.
  const float shown = bypassed ? 0.0f : b.gain;
  // The slider shows tenths of a dB rounded to the nearest step.
  ctl::SetValue(mEqSlider[i], bypassed ? 0 : static_cast<int>(std::lround(static_cast<double>(b.gain) * 10.0)));
  ctl::SetText(mEqFreq[i], fmt16::FormatW(u"%d", b.freq));
  ctl::SetText(mEqGain[i], fmt16::FormatW(u"%.1f", static_cast<double>(shown)));
  ctl::SetText(mEqQ[i], fmt16::FormatW(u"%.2f", static_cast<double>(b.q)));
  ctl::Select(mPtEnable[i], !bypassed && b.gain != 0.0f);
}

void EqualizerManager::ApplyDelay(const ChFloatValue& v) {
  if (!ValidChannel(v.ch) || !ValidScene(v.scene)) {
    Ignored(u"delay", v.scene, v.ch);
    return;
  }
  const float delay = Limited(u"delay", v.ch, static_cast<float>(v.value), 0.0f, eqmodel::kMaxDelayMs);
  if (v.scene != 0) {
    sceneArray[v.scene - 1].channels[v.ch].delay = delay;
    return;
  }
  currentProfile.channels[v.ch].delay = delay;
  // The slider works in thousandths of the stored delay, whatever unit the edit shows. A delay of
  // 1.5 gives 1500.
  const int t = ctl::TruncToInt(delay * 1000.0f);
  std::u16string text;
  // The combo changes only the text. For 1500, item 1 gives 1500 * 519 / 15 / 1000 = 51.9, shown
  // as 52, and item 2 gives 20.4, shown as 20. Any other selection, including -1 for a missing
  // combo, shows the delay itself with three decimals.
  switch (ctl::CurSel(mChDelayUnit)) {
    case 1:
      text = fmt16::FormatW(u"%d", RoundHalfAway(static_cast<float>(t) * 519.0f / 15.0f / 1000.0f));
      break;
    case 2:
      text = fmt16::FormatW(u"%d", RoundHalfAway(static_cast<float>(t) * 204.0f / 15.0f / 1000.0f));
      break;
    default:
      text = fmt16::FormatW(u"%.3f", static_cast<double>(delay));
      break;
  }
  WriteLog(u"update UI ch_delay->ch = %d, Delay %.3f\n", v.ch, static_cast<double>(delay));
  ctl::SetText(mEditChDelay[v.ch], text);
  ctl::SetValue(mSliderChDelay[v.ch], t);
}

void EqualizerManager::ApplyTrim(const ChFloatValue& v) {
  if (!ValidChannel(v.ch) || !ValidScene(v.scene)) {
    Ignored(u"trim", v.scene, v.ch);
    return;
  }
  const float level = Limited(u"level", v.ch, static_cast<float>(v.value), eqmodel::kMinLevelDb, eqmodel::kMaxLevelDb);
  if (v.scene != 0) {
    sceneArray[v.scene - 1].channels[v.ch].gain = level;
    return;
  }
  currentProfile.channels[v.ch].gain = level;
  DuiLib::CSliderUI* s = mSliderChVolume[v.ch];
  // The slider counts tenths while the edit shows whole dB, cut toward zero: a level of -12.5 sets
  // the slider to -125 and the text to -12dB. The slider goes first because the off test below
  // reads it back.
  ctl::SetValue(s, ctl::TruncToInt(level * 10.0f));
  WriteLog(u"set channel %d volume to %.1fdB\n", v.ch, static_cast<double>(level));
  ctl::SetText(mEditChVolume[v.ch], VolumeText(ctl::TruncToInt(level), s && s->GetValue() == s->GetMinValue()));
}

void EqualizerManager::ApplyMix(const MixValue& v) {
  if (!ValidSource(v.source) || !ValidChannel(v.out_ch) || !ValidScene(v.scene)) {
    Ignored(u"mix", v.source, v.out_ch);
    return;
  }
  if (v.scene != 0) {
    sceneArray[v.scene - 1].inputs[v.source][v.out_ch] = v.mask;
    return;
  }
  currentProfile.inputs[v.source][v.out_ch] = v.mask;
  if (v.source != currentProfile.inputSource) return;
  WriteLog(u"set mix source = %d, ch = %d, mix_in = 0x%x\n", v.source, v.out_ch, v.mask);
  // Box k stands for bit k: a mask of 0x5 ticks boxes 0 and 2 and clears the rest. Select raises
  // no notification, so showing a mask is not mistaken for an edit.
  for (int k = 0; k < kInputBoxes; ++k) ctl::Select(mOptionChIn[k][v.out_ch], (v.mask >> k) & 1);
}

void EqualizerManager::ApplySpeakerType(const ChIntValue& v) {
  if (!ValidChannel(v.ch) || !ValidScene(v.scene) || v.value < 0 || v.value > kSpeakerMaxCode) {
    Ignored(u"speaker type", v.ch, v.value);
    return;
  }
  if (v.scene != 0) {
    sceneArray[v.scene - 1].outputs[v.ch] = v.value;
    return;
  }
  WriteLog(u"DSP_CH_TYPE ch(%d), type(%d)\n", v.ch, v.value);
  currentProfile.outputs[v.ch] = v.value;
  ShowSpeakerButtons();
}

// Rebuilds the display from all outputs instead of patching one. Hiding everything first makes a
// code that an output has just given up disappear, while a code that another output still holds
// comes back in the second loop.
void EqualizerManager::ShowSpeakerButtons() {
  for (int code = 1; code <= kSpeakerMaxCode; ++code) ctl::SetVisible(mSpeaker[code], false);
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    const SpeakerCode code = currentProfile.outputs[c];
    const char16_t* text = SpeakerCodeToText(code);
    ctl::SetText(mChOutputBtn[c], text ? text : u"");
    if (code > 0 && code <= kSpeakerMaxCode) ctl::SetVisible(mSpeaker[code], true);
  }
}

// Linking brings the lock with it: the speaker buttons are disabled and lockMode is set along with
// linkMode. Unlinking undoes only the link and leaves the lock as it is. A stored scene takes just
// the mode, not the pairs.
void EqualizerManager::ApplyLink(const LinkValue& v) {
  if (!ValidScene(v.scene)) {
    Ignored(u"link", v.scene, v.link);
    return;
  }
  if (v.scene != 0) {
    sceneArray[v.scene - 1].linkMode = v.link == 1 ? 1 : 0;
    return;
  }
  DspProfile& p = currentProfile;
  if (v.link == 1) {
    for (int& l : p.linkOutputs) l = -1;
    ctl::Select(mBtnLinkOutput, true);
    p.linkMode = 1;
    ctl::Select(mBtnLockOutput, true);
    p.lockMode = 1;
    for (int c = 0; c < eqmodel::kChannels; ++c) ctl::SetEnabled(mChOutputBtn[c], false);
    for (int i = 0; i < 3; ++i) {
      // Each entry holds two channels, the second in the low four bits: 0x23 links 2 and 3. An
      // entry of 0x00 names channel 0 twice and is skipped, and so is 0x17, as channel 7 does not
      // exist.
      const int from = v.pairs[i] >> 4, to = v.pairs[i] & 0x0F;
      if (from == to || !ValidChannel(from) || !ValidChannel(to)) continue;
      WriteLog(u"channel link from %d to %d\n", from, to);
      p.linkOutputs[from] = to;
      p.linkOutputs[to] = from;
    }
  } else {
    ctl::Select(mBtnLinkOutput, false);
    p.linkMode = 0;
    for (int& l : p.linkOutputs) l = -1;
  }
  ActivateCurrentChannel();
}

void EqualizerManager::ApplyLock(const LockValue& v) {
  if (!ValidScene(v.scene)) {
    Ignored(u"lock", v.scene, v.lock);
    return;
  }
  if (v.scene != 0) {
    sceneArray[v.scene - 1].lockMode = v.lock == 1 ? 1 : 0;
    return;
  }
  DspProfile& p = currentProfile;
  p.lockMode = v.lock == 1 ? 1 : 0;
  ctl::Select(mBtnLockOutput, p.lockMode == 1);
  for (int c = 0; c < eqmodel::kChannels; ++c) ctl::SetEnabled(mChOutputBtn[c], p.lockMode == 0);
  if (p.lockMode == 0) {
    // A link goes together with the lock, as ApplyLink sets both, so unlocking also ends it: the
    // mode, the partners and the button, and then the command that tells the processor.
    if (p.linkMode == 1) {
      p.linkMode = 0;
      for (int& l : p.linkOutputs) l = -1;
      ctl::Select(mBtnLinkOutput, false);
      // During a read the queue is off and would drop the unlink: it is sent once the
      // queue is on again.
      if (cmdChannel.mQueueEnabled.load() == 1)
        cmdChannel.CH_Link_Ctrl(0, 0, 0, std::span<const std::uint8_t>(), false);
      else
        mUnlinkPending.store(true);
    }
    ActivateCurrentChannel();
  }
}

void EqualizerManager::ApplyMixTrim(const InputMixTrimValue& v) {
  WriteLog(u"DSP_INPUT_MIX_CH_TRIM source %d, in_ch %d out_ch_x %d, out_ch_y %d\n", v.source, v.in_ch, v.out_x,
           v.out_y);
  if (!ValidScene(v.scene) || !ValidSource(v.source) || v.in_ch < 0 || v.in_ch >= eqmodel::kInputChannels ||
      !ValidChannel(v.out_x) || !ValidChannel(v.out_y) || v.out_x > v.out_y) {
    Ignored(u"mix trim", v.source, v.in_ch);
    return;
  }
  DspProfile& p = v.scene == 0 ? currentProfile : sceneArray[v.scene - 1];
  // The trims are counted from out_x: with outputs 2 to 4, trim[0] to trim[2] go to outputs 2, 3
  // and 4. The check above rejects a range given backwards.
  for (int o = v.out_x; o <= v.out_y; ++o) {
    int trim = v.trim[o - v.out_x];
    // A trim of 0 or less for an input that is mixed in is taken as 100 percent. With in_ch 1,
    // mask 0x2 turns 0 into 100, while mask 0x1 keeps 0. The mask is the one held now, so a mix
    // reply has to be applied before this one for its mask to count.
    if (trim <= 0 && ((p.inputs[v.source][o] >> v.in_ch) & 1)) trim = 100;
    p.mixTrims[v.source][v.in_ch][o] = trim;
  }
}

// These values come as plain numbers, so there is no record to release. They go into the live
// settings as reported and no control is touched.
void EqualizerManager::ReadKtvValueCallback(WPARAM item, LPARAM value) {
  WriteLog(u"ReadDspValueCallback 0x%02x\n", static_cast<int>(item));
  const auto v = static_cast<std::int32_t>(value);
  DspProfile& p = currentProfile;
  switch (item) {
    case 1: p.ktvMicVolume = v; break;
    case 2: p.ktvMusicVolume = v; break;
    case 3: p.ktvHowling = v; break;
    case 4: p.ktvEchoLevel = v; break;
    case 5: p.ktvEchoDelay = v; break;
    case 6: p.ktvReverbLevel = v; break;
    case 7: p.ktvReverbTime = v; break;
    case 8: p.ktvVoiceChanger = v; break;
    case 9: p.ktvBassGain = v; break;
    case 10: p.ktvTrebleGain = v; break;
    default: break;
  }
}

// The power-off time is a plain number and is dealt with before lParam is read as an address. The
// other kinds bring a record, which this method frees on each path out.
void EqualizerManager::ReadMcuValueCallback(WPARAM type, LPARAM lParam) {
  WriteLog(u"ReadMcuValueCallback 0x%02x\n", static_cast<int>(type));
  if (type == MCU_VALUE_POWER_OFF_TIME) {
    currentProfile.powerOffDelay = static_cast<std::int32_t>(lParam);
    return;
  }
  void* record = reinterpret_cast<void*>(lParam);
  if (!record) return;
  if (type == MCU_VALUE_HANDSHAKE) {
    const auto& h = *ReplyRecordIn<MCMD_MCU, MCU_HANDSHAKE>(record);
    currentProfile.model = h.model;
    currentProfile.masterVersion = h.master_version;
    currentProfile.slaveVersion = h.slave_version;
    // h refers into the record, so the model is copied out before the release; the message box
    // comes after it.
    const int model = h.model;
    std::free(record);
    if (model != eqmodel::kModelCode && cmdChannel.mAppRunning.load() == 1) {
      const std::u16string text = fmt16::FormatW(
          u"%s %d", DuiLib::CResourceManager::GetInstance()->GetText(u"${device_not_match}").c_str(), model);
      ManagerMsgBoxEx(mainWnd, u"${tips}", text.c_str());
    }
    return;
  }
  if (type == MCU_VALUE_FLASH_VERSION) {
    const auto& f = *ReplyRecordIn<MCMD_MCU, MCU_FLASH_VERSION>(record);
    for (int i = 0; i < 4; ++i) currentProfile.flashVersion[i] = f.digit[i];
  }
  // The password record and any other record are released unread.
  std::free(record);
}

void EqualizerManager::ReadSenceValueCallback(WPARAM type, LPARAM lParam) {
  WriteLog(u"ReadSenceValueCallback 0x%02x\n", static_cast<int>(type));
  if (type != SCENE_VALUE_NAME) return;  // the current scene comes as a number, no record
  auto* record = ReplyRecordIn<MCMD_SCENE, SCENE_NAME>(reinterpret_cast<void*>(lParam));
  if (!record) return;
  // Scene names are indexed from 0, unlike the scene numbers in the other replies, where 0 is the
  // live scene.
  if (record->index >= 0 && record->index < eqmodel::kScenes) {
    const auto* bytes = reinterpret_cast<const char*>(record->name);
    // The name may fill its field with no zero at the end, so the length is bounded by the field's
    // size.
    const size_t len = strnlen(bytes, sizeof record->name);
    const std::u16string name = wstr::AnsiToWide(std::string_view(bytes, len));
    char16_t* slot = sceneName[record->index];
    const size_t n = std::min<size_t>(name.size(), eqmodel::kSceneNameUnits);
    // Clearing the whole slot first leaves no tail of a longer old name behind a shorter one. The
    // copy is cut to kSceneNameUnits UTF-16 units.
    std::memset(slot, 0, sizeof sceneName[0]);
    std::memcpy(slot, name.data(), n * sizeof(char16_t));
  } else {
    Ignored(u"scene name", record->index, 0);
  }
  std::free(record);
}
