// Two operations of the crossover and level editing that the binding and the refresh call
// directly: showing a channel's crossover, and taking the main volume from its slider.
#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "platform/format.h"

// Copies the channel's stored crossover into the type, frequency and slope controls; it sends no
// command itself. A channel outside 0..kChannels-1 leaves the controls as they were.
void EqualizerManager::SetFreqDivider(int ch) {
  if (ch < 0 || ch >= eqmodel::kChannels) return;
  const Crossover& x = currentProfile.channels[ch].crossover;
  WriteLog(u"on SetFreqDivider getHPType %d\n", x.GetHpType());
  ctl::SelectItem(mHpType, x.GetHpType());
  WriteLog(u"on SetFreqDivider getLPType %d\n", x.GetLpType());
  ctl::SelectItem(mLpType, x.GetLpType());
  WriteLog(u"on SetFreqDivider getHPFs %d\n", x.GetHpFs());
  WriteLog(u"on SetFreqDivider getLPFs %d\n", x.GetLpFs());
  ctl::SetText(mHpFreq, fmt16::FormatW(u"%dHz", x.GetHpFs()));
  ctl::SetText(mLpFreq, fmt16::FormatW(u"%dHz", x.GetLpFs()));
  WriteLog(u"on SetFreqDivider getHPSlope %d\n", x.GetHpSlope());
  WriteLog(u"on SetFreqDivider getLPSlope %d\n", x.GetLpSlope());
  ctl::SelectItem(mHpSlope, x.GetHpSlope());
  ctl::SelectItem(mLpSlope, x.GetLpSlope());
}

void EqualizerManager::SetMainVolumeSlider() {
  if (!mSliderMainVolume) return;
  const int v = mSliderMainVolume->GetValue();
  WriteLog(u"on main volume change to %d dB\n", v);
  if (mEditMainVolume) {
    // The slider's lowest position shows the "off" text instead of a dB figure, though its value
    // is still stored and sent.
    mEditMainVolume->SetText(v == mSliderMainVolume->GetMinValue() ? std::u16string(u"${off}")
                                                                   : fmt16::FormatW(u"%ddB", v));
    mEditMainVolume->SetFocus();
    mEditMainVolume->SetSelAll();
  }
  currentProfile.mainVolume = v;
  // The device gets the distance below 6, not the dB value: 6 becomes 0, 0 becomes 6 and -60
  // becomes 66. The difference must fit a signed byte. Passing false queues the command, so no
  // reply is awaited here.
  cmdChannel.Main_Volume_Ctrl(static_cast<std::int8_t>(6 - v), false);
}
