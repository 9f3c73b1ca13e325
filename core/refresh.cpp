// Showing the whole live record in the main window's controls again, and rewriting the
// volume texts after a language switch.
#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "platform/format.h"

namespace {

// When `off` is true the number is ignored, so callers decide which value counts as the bottom of
// the range.
std::u16string VolumeText(int value, bool off) { return off ? std::u16string(u"${off}") : fmt16::FormatW(u"%ddB", value); }

}  // namespace

// Not a pure display step: besides filling the controls from the live record, it rewrites the
// record's `linkOutputs` and, when linking is on, its `lockMode`.
void EqualizerManager::SetReadCurProfileToUI() {
  DspProfile& p = currentProfile;
  // 1.
  ctl::SetValue(mSliderMainVolume, p.mainVolume);
  ctl::Select(mMainMute, p.mainVolumeMute != 0);
  // The off text depends on the position read back from the slider, so the slider has to be set
  // before this.
  if (mEditMainVolume)
    mEditMainVolume->SetText(VolumeText(
        p.mainVolume, mSliderMainVolume && mSliderMainVolume->GetValue() == mSliderMainVolume->GetMinValue()));
  // 2.
  SetFreqDivider(p.currChannel);
  UpdateEqBandControls(p.currChannel);
  // 3. and 4.
  for (int code = 1; code <= kSpeakerMaxCode; ++code) ctl::SetVisible(mSpeaker[code], false);
  const int source = p.inputSource;
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    const ChannelConfig& ch = p.channels[c];
    const SpeakerCode code = p.outputs[c];
    const char16_t* text = SpeakerCodeToText(code);
    ctl::SetText(mChOutputBtn[c], text ? text : u"");
    // Every speaker was hidden above, so just those assigned to a channel reappear; the range
    // check keeps the code a valid index into `mSpeaker`.
    if (code > 0 && code <= kSpeakerMaxCode) ctl::SetVisible(mSpeaker[code], true);

    // The slider counts tenths of a dB: a gain of 6.0 sets it to 60, while the text shows "6dB".
    ctl::SetValue(mSliderChVolume[c], ctl::TruncToInt(ch.gain * 10.0f));
    WriteLog(u"set channel %d volume to %.1fdB\n", c, static_cast<double>(ch.gain));
    if (mEditChVolume[c])
      mEditChVolume[c]->SetText(VolumeText(ctl::TruncToInt(ch.gain), mSliderChVolume[c] &&
                                                                          mSliderChVolume[c]->GetValue() ==
                                                                              mSliderChVolume[c]->GetMinValue()));
    ctl::Select(mChMute[c], ch.mute != 0);
    ctl::Select(mChPhase[c], ch.phase != 0);
    ctl::SetText(mChPhase[c], ch.phase != 0 ? u"${reverse phase}" : u"${positive_phase}");
    // The slider counts thousandths of a millisecond, so 2.5 ms becomes 2500.
    ctl::SetValue(mSliderChDelay[c], ctl::TruncToInt(ch.delay * 1000.0f));
    std::u16string delay;
    // Distances are scaled by the ratio of the maxima: a delay of half `kMaxDelayMs` shows half of
    // `kMaxDelayCm` or `kMaxDelayInch`. Any other selection shows milliseconds.
    switch (ctl::CurSel(mChDelayUnit)) {
      case 1:
        delay = fmt16::FormatW(u"%d", ctl::TruncToInt(ch.delay * eqmodel::kMaxDelayCm / eqmodel::kMaxDelayMs));
        break;
      case 2:
        delay = fmt16::FormatW(u"%d", ctl::TruncToInt(ch.delay * eqmodel::kMaxDelayInch / eqmodel::kMaxDelayMs));
        break;
      default:
        delay = fmt16::FormatW(u"%.3f", static_cast<double>(ch.delay));
        break;
    }
    ctl::SetText(mEditChDelay[c], delay);
    // Bit k of the mask selects option k: 5 (binary 0101) selects options 0 and 2. A source out of
    // range gives 0, which clears all four.
    const int mask = (source >= 0 && source < eqmodel::kSources) ? p.inputs[source][c] : 0;
    for (int k = 0; k < 4; ++k) ctl::Select(mOptionChIn[k][c], (mask >> k) & 1);
    const bool narrow = source == eqmodel::kSourceBluetooth || source == eqmodel::kSourceAux;
    for (int k = 2; k < 4; ++k) {
      // Set in both directions, so the last two options return once the source is no longer
      // Bluetooth or Aux.
      ctl::SetEnabled(mOptionChIn[k][c], !narrow);
      ctl::SetVisible(mOptionChIn[k][c], !narrow);
    }
  }
  // 5.
  if (p.linkMode != 0) {
    ctl::Select(mBtnLinkOutput, true);
    // Linked outputs are always locked, whatever the record held before.
    p.lockMode = 1;
    ctl::Select(mBtnLockOutput, true);
    for (int c = 0; c < eqmodel::kChannels; ++c) ctl::SetEnabled(mChOutputBtn[c], false);
    for (int i = 0; i < eqmodel::kChannels; ++i) {
      // Links are derived again from the outputs: if channel 0's mirror speaker is on channel 3,
      // `linkOutputs[0]` becomes 3. It stays -1 without an output, a mirror or a matching channel;
      // among duplicates the lowest channel wins.
      p.linkOutputs[i] = -1;
      const SpeakerCode mirror = p.outputs[i] != 0 ? GetMirrorSpeakerCode(p.outputs[i]) : 0;
      if (mirror == 0) continue;
      for (int j = 0; j < eqmodel::kChannels; ++j) {
        if (j != i && p.outputs[j] == mirror) {
          p.linkOutputs[i] = j;
          break;
        }
      }
    }
  } else {
    ctl::Select(mBtnLinkOutput, false);
    for (int i = 0; i < eqmodel::kChannels; ++i) p.linkOutputs[i] = -1;
    ctl::Select(mBtnLockOutput, p.lockMode != 0);
    for (int c = 0; c < eqmodel::kChannels; ++c) ctl::SetEnabled(mChOutputBtn[c], p.lockMode == 0);
  }
  // 6.
  ActivateCurrentChannel();
  // 7. and 8.
  for (int c = 0; c < eqmodel::kChannels; ++c) CalcChannelCurve(c, p.channels[c].bypass, eqmodel::kCurvePoints);
  UpdateEqualizer(-1);
}

void EqualizerManager::UpdateAllVolumeEdit() {
  WriteLog(u"%s\n", u"EqualizerManager::UpdateAllVolumeEdit");
  const int v = currentProfile.mainVolume;
  // This minimum also decides the off text of the channels below, compared in whole dB: with -60,
  // a gain of -60.0 reads as off.
  const int min = mSliderMainVolume ? mSliderMainVolume->GetMinValue() : -60;
  WriteLog(u"on main volume edit change to %d dB\n", v);
  ctl::SetValue(mSliderMainVolume, v);
  ctl::SetText(mEditMainVolume, VolumeText(v, v == min));
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    const int e = ctl::TruncToInt(currentProfile.channels[c].gain);
    WriteLog(u"on ch volume edit change to %d dB\n", e);
    ctl::SetText(mEditChVolume[c], VolumeText(e, e == min));
  }
}

void EqualizerManager::ActivateCurrentChannel() {
  const int c = currentProfile.currChannel;
  // An index out of range activates nothing.
  if (c >= 0 && c < eqmodel::kChannels) ctl::Activate(mChEnable[c]);
}
