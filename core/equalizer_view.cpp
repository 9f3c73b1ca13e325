// The equaliser view: response curves, the curve control's data, the band rows, and the
// channel-wide equaliser actions (show a curve, bypass or restore, reset, mode switch).
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "core/manager_hooks.h"
#include "eqgraph/response_engine.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/format.h"
#include "platform/systime.h"

namespace {

// The slider position of a gain: tenths of a dB, rounded to the nearest step (1.1 dB is
// 11, not the 10 that truncating 10.999... would give).
int GainToSlider(float gain) { return static_cast<int>(std::lround(static_cast<double>(gain) * 10.0)); }

// What the curve shows as a band's gain: 0 while the channel is bypassed or the band is
// off.
float EffectiveGain(const ChannelConfig& ch, const EqBand& band) {
  // Only the returned value is 0; the stored gain stays in the band, so restoring the channel or
  // switching the band on brings it back.
  return (ch.bypass || !band.enable) ? 0.0f : band.gain;
}

// Bounds each walk over eqArray in these methods: an eqSize of -1 counts as 0 and one of 40 as 31,
// so tables of kBands entries are not overrun.
int ValidBands(const ChannelConfig& ch) { return std::clamp(ch.eqSize, 0, eqmodel::kBands); }

}  // namespace

// Answers -1 whenever there is no usable partner: a channel out of range, a linkMode other than 1,
// an entry outside 0..5, or a channel linked to itself. The lookup is one-way: linkOutputs[2] = 3
// makes 3 the partner of 2, whatever entry 3 holds.
int EqualizerManager::PartnerOf(int ch) const {
  if (ch < 0 || ch >= eqmodel::kChannels || currentProfile.linkMode != 1) return -1;
  const int p = currentProfile.linkOutputs[ch];
  return (p >= 0 && p < eqmodel::kChannels && p != ch) ? p : -1;
}

// Fills the channel's own rows in freqAxis and channelCurve. hpCurve and lpCurve have no channel
// index, so they hold the values of whichever channel was computed last.
void EqualizerManager::CalcChannelCurve(int ch, bool bypassed, int points) {
  if (ch < 0 || ch >= eqmodel::kChannels) return;
  using namespace FilterMath;
  const ResponseGrid& grid = ResponseGrid::Standard();
  // The smallest of the three limits keeps the copy below inside both the grid's results and the
  // rows of kCurvePoints entries.
  const int n = std::min({points, grid.size(), eqmodel::kCurvePoints});
  ChannelConfig& c = currentProfile.channels[ch];
  const Crossover& x = c.crossover;
  // Slope 0 means the filter is off, and the last value is true in exactly that case.
  const CrossoverFilter hp{static_cast<double>(x.GetHpFs()), x.GetHpSlope(), x.GetHpType(), x.GetHpSlope() == 0};
  const CrossoverFilter lp{static_cast<double>(x.GetLpFs()), x.GetLpSlope(), x.GetLpType(), x.GetLpSlope() == 0};
  PeakingBand bands[eqmodel::kBands];
  const int count = ValidBands(c);
  for (int i = 0; i < count; ++i) {
    const EqBand& b = c.eqArray[i];
    // A band that is off goes in at 0 dB instead of being left out, so band indexes stay
    // unchanged; a peaking filter at 0 dB leaves the response flat.
    const double gain = (bypassed || !b.enable) ? 0.0 : b.gain;
    bands[i] = PeakingBand{static_cast<double>(b.freq), gain, b.q};
  }
  // Sized by the whole grid and not by n, because ChannelResponse is given the grid without a
  // point limit.
  std::vector<double> hpOut(static_cast<size_t>(grid.size())), lpOut(hpOut.size()), total(hpOut.size());
  ChannelResponse(grid, hp, lp, bands, count, hpOut.data(), lpOut.data(), total.data());
  // The row is filled even for a channel with no valid band (its crossover alone), so
  // the control never paints from a row that was never computed.
  for (int j = 0; j < n; ++j) {
    currentProfile.hpCurve[j] = hpOut[static_cast<size_t>(j)];
    currentProfile.lpCurve[j] = lpOut[static_cast<size_t>(j)];
    currentProfile.freqAxis[ch][j] = grid.frequencies()[j];
    currentProfile.channelCurve[ch][j] = total[static_cast<size_t>(j)];
  }
}

// Recomputes the current channel and its linked partner, then hands the curve control the bands
// and curves. The band argument goes on to setEqData unchanged; the channel-wide actions pass -1,
// as they concern no single band.
void EqualizerManager::UpdateEqualizer(int band) {
  const int c = currentProfile.currChannel;
  if (c < 0 || c >= eqmodel::kChannels) return;
  std::uint32_t t0 = GetTickCount();
  const ChannelConfig& ch = currentProfile.channels[c];
  CalcChannelCurve(c, ch.bypass, eqmodel::kCurvePoints);
  const int p = PartnerOf(c);
  if (p >= 0) CalcChannelCurve(p, currentProfile.channels[p].bypass, eqmodel::kCurvePoints);
  WriteLog(u"UpdateEqualizer 0 cost time %d ms\n", static_cast<int>(GetTickCount() - t0));

  t0 = GetTickCount();
  EqBand records[eqmodel::kBands];
  const int count = ValidBands(ch);
  for (int i = 0; i < count; ++i) {
    const EqBand& b = ch.eqArray[i];
    // The control gets copies with the effective gain, so a bypassed channel is drawn flat while
    // eqArray keeps what the user set.
    records[i] = EqBand(EffectiveGain(ch, b), b.q, b.freq, b.enable);
  }
  if (mEqualizer) {
    mEqualizer->setEqData(records, count, band);
    mEqualizer->setCurEqHpLp(ch.crossover.GetHpFs(), ch.crossover.GetLpFs());
    mEqualizer->setResponseCurves(&currentProfile.freqAxis[0][0], &currentProfile.channelCurve[0][0],
                                  eqmodel::kChannels, c, currentProfile.showChEqualizer, 0);
  }
  WriteLog(u"UpdateEqualizer 1 cost time %d ms\n", static_cast<int>(GetTickCount() - t0));
}

// Rewrites all 31 rows, including those past the band count, so that no text or slider position of
// a channel shown earlier is left behind.
void EqualizerManager::UpdateEqBandControls(int ch) {
  if (ch < 0 || ch >= eqmodel::kChannels) return;
  // The button's selected state is the only record of the mode here; frequency and Q can be edited
  // in parametric mode only.
  const bool parametric = ctl::IsSelected(mBtnArgEq);
  const int c = currentProfile.currChannel;
  // Bypass is taken from the current channel even when ch is another one; ch's own flag counts
  // only if currChannel is out of range.
  const bool bypassed = (c >= 0 && c < eqmodel::kChannels) ? currentProfile.channels[c].bypass
                                                            : currentProfile.channels[ch].bypass;
  const ChannelConfig& channel = currentProfile.channels[ch];
  const int count = ValidBands(channel);
  for (int i = 0; i < eqmodel::kBands; ++i) {
    if (i < count) {
      const EqBand& b = channel.eqArray[i];
      ctl::SetEnabled(mEqFreq[i], parametric);
      ctl::SetEnabled(mEqQ[i], parametric);
      ctl::SetEnabled(mEqGain[i], true);
      ctl::SetEnabled(mEqSlider[i], true);
      ctl::SetEnabled(mPtEnable[i], true);
      ctl::SetText(mEqFreq[i], fmt16::FormatW(u"%d", b.freq));
      ctl::SetText(mEqQ[i], fmt16::FormatW(u"%.2f", static_cast<double>(b.q)));
      // An enabled band of 3.5 dB shows "3.5", slider 35 and a selected box; under bypass the same
      // band shows "0.0", 0 and an unselected box.
      const bool shown = !bypassed && b.enable;
      ctl::SetText(mEqGain[i], fmt16::FormatW(u"%.1f", shown ? static_cast<double>(b.gain) : 0.0));
      ctl::SetValue(mEqSlider[i], shown ? GainToSlider(b.gain) : 0);
      ctl::Select(mPtEnable[i], shown && b.gain != 0.0f);
    } else {
      ctl::SetEnabled(mEqFreq[i], false);
      ctl::SetEnabled(mEqQ[i], false);
      ctl::SetEnabled(mEqGain[i], false);
      ctl::SetEnabled(mEqSlider[i], false);
      ctl::SetEnabled(mPtEnable[i], false);
      ctl::Select(mPtEnable[i], false);
      ctl::SetText(mEqFreq[i], u"0");
      ctl::SetText(mEqQ[i], u"0");
      ctl::SetText(mEqGain[i], u"0.0");
      ctl::SetValue(mEqSlider[i], 0);
    }
  }
}

// The caption names what the next click will do, so a bypassed channel gets the restore text.
void EqualizerManager::SetBypassButtonText(bool showBypass) {
  ctl::SetText(mBtnBypass, showBypass ? u"${bypass_eq}" : u"${restore_eq}");
}

void EqualizerManager::SetChShow(int ch) {
  if (ch < 0 || ch >= eqmodel::kChannels) return;
  currentProfile.showChEqualizer[ch] = ctl::IsSelected(mChShow[ch]) ? 1 : 0;
  // Computed before the curves are handed over, because a channel that has not been current may
  // have no filled row yet.
  CalcChannelCurve(ch, currentProfile.channels[ch].bypass, eqmodel::kCurvePoints);
  if (mEqualizer)
    mEqualizer->setResponseCurves(&currentProfile.freqAxis[0][0], &currentProfile.channelCurve[0][0],
                                  eqmodel::kChannels, currentProfile.currChannel, currentProfile.showChEqualizer, 0);
}

// The direction comes from the sliders and not from the flag. Gains of 3.0 and -2.0 dB give s =
// 50, so bypass is offered; afterwards the sliders stand at 0 while stored is 5.0, so restore is
// offered. With both sums at zero nothing is asked and the present flag is sent again.
void EqualizerManager::SetOutputBypass() {
  WriteLog(u"on %s\n", u"EqualizerManager::SetOutputBypass");
  const int c = currentProfile.currChannel;
  if (c < 0 || c >= eqmodel::kChannels) return;
  ChannelConfig& ch = currentProfile.channels[c];
  const int count = ValidBands(ch);
  int s = 0;
  double stored = 0.0;
  for (int i = 0; i < count; ++i) {
    // Absolute values keep a boost of 30 and a cut of -30 from cancelling out to 0.
    if (mEqSlider[i]) s += std::abs(mEqSlider[i]->GetValue());
    stored += std::fabs(static_cast<double>(ch.eqArray[i].gain));
  }
  if (s != 0) {
    // An answer other than 1 ends the call before the record, the button or the device is touched;
    // a box that is not installed answers 0 and so counts as a refusal.
    if (ManagerMsgBox(mainWnd, u"${tips}", u"${bypass_all_eq_tips}") != 1) return;
    SetBypassButtonText(false);
    ch.bypass = true;
  } else if (stored >= 0.01) {
    if (ManagerMsgBox(mainWnd, u"${tips}", u"${restore_all_eq_tips}") != 1) return;
    SetBypassButtonText(true);
    ch.bypass = false;
  }
  const std::uint8_t scene = static_cast<std::uint8_t>(currentProfile.targetScene);
  const std::uint8_t flag[1] = {static_cast<std::uint8_t>(ch.bypass ? 1 : 0)};
  cmdChannel.PEQ_Bypass_Ctrl(scene, 0, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c), flag, false);
  const int p = PartnerOf(c);
  if (p >= 0) {
    // The partner takes over the resulting state instead of being toggled itself, so a pair that
    // differed before agrees afterwards.
    currentProfile.channels[p].bypass = ch.bypass;
    cmdChannel.PEQ_Bypass_Ctrl(scene, 0, static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p), flag, false);
  }
  // Moves the sliders to match the new flag, and the next call decides its direction from those
  // positions.
  UpdateEqBandControls(c);
  UpdateEqualizer(-1);
}

void EqualizerManager::SetOutputEqRest() {
  WriteLog(u"on %s\n", u"EqualizerManager::SetOutputEqRest");
  const int c = currentProfile.currChannel;
  if (c < 0 || c >= eqmodel::kChannels) return;
  if (ManagerMsgBox(mainWnd, u"${tips}", u"${reset_all_eq_tips}") != 1) return;
  ChannelConfig& ch = currentProfile.channels[c];
  const int count = ValidBands(ch);
  auto reset = [count](ChannelConfig& target) {
    // Each band returns to its own centre frequency, for example 1000 Hz for index 17, with no
    // gain, the default Q and switched on.
    for (int i = 0; i < count && i < eqmodel::kBands; ++i)
      target.eqArray[i] = EqBand(0.0f, eqmodel::kDefaultQ, eqmodel::kBandFrequencies[i], true);
  };
  reset(ch);
  const int p = PartnerOf(c);
  if (p >= 0) reset(currentProfile.channels[p]);
  UpdateEqBandControls(c);
  SetBypassButtonText(true);
  UpdateEqualizer(-1);
  const std::uint8_t scene = static_cast<std::uint8_t>(currentProfile.targetScene);
  // The 0 standing in for a missing partner is not sent, as the span covers only the first n
  // entries.
  const std::uint8_t channels[2] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(p < 0 ? 0 : p)};
  const std::uint8_t n = p >= 0 ? 2 : 1;
  cmdChannel.PEQ_Reset_Ctrl(scene, 0, n, std::span<const std::uint8_t>(channels, n), false);
}

void EqualizerManager::SetEqMode() {
  const bool parametric = ctl::IsSelected(mBtnArgEq);
  if (parametric) {
    if (ManagerMsgBox(mainWnd, u"${tips}", u"${geq_mode_tips}") != 1) return;
    ctl::Select(mBtnArgEq, false);
  } else {
    if (ManagerMsgBox(mainWnd, u"${tips}", u"${peq_mode_tips}") != 1) return;
    ctl::Select(mBtnArgEq, true);
  }
  const std::uint8_t scene = static_cast<std::uint8_t>(currentProfile.targetScene);
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    ChannelConfig& ch = currentProfile.channels[c];
    const int count = ValidBands(ch);
    for (int j = 0; j < count; ++j) {
      EqBand& b = ch.eqArray[j];
      // A window around 5.8 replaces an exact float comparison. Bands inside it need no command;
      // one with Q 4.0 is set to 5.8 and sent.
      if (b.q > 5.79f && b.q < 5.81f) continue;
      b.q = eqmodel::kDefaultQ;
      // The band goes with its stored gain, flat only when it is switched off: a bypassed
      // channel keeps its bands at the processor, whose own bypass mutes them, so that
      // restoring the channel (which sends only the flag) plays them again.
      cmdChannel.EQ_Ctrl(scene, 0, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(j),
                         static_cast<std::uint16_t>(b.freq), eqmodel::kDefaultQ, b.enable ? b.gain : 0.0f, false);
    }
  }
  const bool nowParametric = ctl::IsSelected(mBtnArgEq);
  ctl::SetText(mBtnArgEq, nowParametric ? u"${peq_mode}" : u"${geq_mode}");
  // Runs after the button has its new state, because the row update reads the mode from it.
  UpdateEqBandControls(currentProfile.currChannel);
  if (mEqualizer) mEqualizer->setDragAllDirection(nowParametric);
  UpdateEqualizer(-1);
}

void EqualizerManager::OnEqEditFocus(int band) { UpdateEqualizer(band); }
