// Editing one equaliser band of the current channel: the curve drag, the band's three
// edits and its slider, the wheel and arrow steppers, and its switch. Every path copies
// the edit to the linked partner, refreshes the view and queues EQ_Ctrl.
#include <cmath>

#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/eq_value_text.h"
#include "core/live_edit_support.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/format.h"
#include "toolkit/debug_output.h"

namespace {

// Differences of Q and gain below this count as no change.
constexpr double kSameValue = 0.01;
// A gain above this (in magnitude) counts as a gain.
constexpr double kSomeGain = 0.001;

bool Near(float a, float b, double limit) { return std::fabs(static_cast<double>(a - b)) < limit; }

// Rounded, not cut: 0.7f is held slightly below 0.7, so cutting it would put the slider at 6
// instead of 7.
int GainToSlider(float g) { return eqtext::RoundToInt(static_cast<double>(g) * 10.0); }

std::u16string FormatQ(float q) { return fmt16::FormatW(u"%.2f", static_cast<double>(q)); }
std::u16string FormatGain(float g) { return fmt16::FormatW(u"%.1f", static_cast<double>(g)); }

}  // namespace

std::uint8_t EqualizerManager::LiveScene() const { return static_cast<std::uint8_t>(currentProfile.targetScene); }

bool EqualizerManager::IsValidBand(int ch, int band) const {
  return live::ValidChannel(ch) && band >= 0 && band < live::BandsInUse(currentProfile.channels[ch]);
}

// Adds up magnitudes so that +3 and -3 dB do not cancel out. The stored gains count, whether or
// not the band is switched on or the channel bypassed. An invalid channel counts as flat.
bool EqualizerManager::IsFlatChannel(int ch) const {
  if (!live::ValidChannel(ch)) return true;
  const ChannelConfig& c = currentProfile.channels[ch];
  double sum = 0.0;
  for (int i = 0; i < live::BandsInUse(c); ++i) sum += std::fabs(static_cast<double>(c.eqArray[i].gain));
  return sum < 0.01;
}

// The command holds copies of the values and of the scene as they are now, so later changes to the
// profile or to targetScene do not alter what is sent.
void EqualizerManager::QueueBand(CommandBatch& batch, int ch, int band, std::int32_t freq, float q, float gain) {
  const std::uint8_t scene = LiveScene();
  batch.Add([this, scene, ch, band, freq, q, gain] {
    cmdChannel.EQ_Ctrl(scene, 0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(band),
                       static_cast<std::uint16_t>(freq), q, gain, false);
  });
}

// Reads the flag from the profile, so the new flag has to be stored before this is called. The
// command keeps the byte itself and rebuilds the array when it runs, because an array on this
// stack could be gone by then.
void EqualizerManager::QueueBypass(CommandBatch& batch, int ch) {
  const std::uint8_t scene = LiveScene();
  const std::uint8_t flag[1] = {static_cast<std::uint8_t>(currentProfile.channels[ch].bypass ? 1 : 0)};
  batch.Add([this, scene, ch, f = flag[0]] {
    const std::uint8_t v[1] = {f};
    cmdChannel.PEQ_Bypass_Ctrl(scene, 0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch), v, false);
  });
}

// A bypassed channel shows 0 on its bands while their gains are still stored. An edit can end the
// bypass, and those hidden gains would then come back; this sets them to 0 in the channel and its
// partner and queues a command for each one changed. It has to run before the new band is stored,
// or it would wipe that band's gain, and before the bypass flag is cleared, or it would do
// nothing.
void EqualizerManager::GiveUpBypassedGains(CommandBatch& batch) {
  const int c = currentProfile.currChannel;
  if (!live::ValidChannel(c) || !currentProfile.channels[c].bypass) return;
  auto zero = [&](int ch) {
    ChannelConfig& cfg = currentProfile.channels[ch];
    for (int i = 0; i < live::BandsInUse(cfg); ++i) {
      EqBand& b = cfg.eqArray[i];
      if (std::fabs(static_cast<double>(b.gain)) <= kSomeGain) continue;
      b.gain = 0.0f;
      b.enable = true;
      QueueBand(batch, ch, i, b.freq, b.q, 0.0f);
    }
  };
  zero(c);
  const int p = PartnerOf(c);
  if (p >= 0) zero(p);
}

// Returns the bypass flag the channel is to take and sets the button to match, so both come from
// one decision. True needs no gain in this band and none in the others: taking the last raised
// band to 0 gives true, while a 3 dB gain elsewhere gives false. The band must be stored
// beforehand, as IsFlatChannel reads the profile.
bool EqualizerManager::ShowBandGainState(int band, bool carriesGain) {
  const int c = currentProfile.currChannel;
  if (carriesGain) {
    ctl::Select(mPtEnable[band], true);
    SetBypassButtonText(true);
    return false;
  }
  ctl::Select(mPtEnable[band], false);
  if (IsFlatChannel(c)) {
    SetBypassButtonText(false);
    return true;
  }
  SetBypassButtonText(true);
  return false;
}

// A negative channel stands for no partner and is passed over. An unchanged flag queues nothing,
// and without a batch the flag is stored but not sent.
void EqualizerManager::StoreBypassFlag(int ch, bool flag, CommandBatch* batch) {
  if (ch < 0) return;
  ChannelConfig& cfg = currentProfile.channels[ch];
  if (cfg.bypass == flag) return;
  cfg.bypass = flag;
  if (batch) QueueBypass(*batch, ch);
}

// Callers pass PartnerOf's result unchecked: a negative one does nothing here, and neither does a
// band the partner lacks. Storing also switches the band on, so an edit to a switched-off band
// brings it back.
void EqualizerManager::StoreBand(int ch, int band, std::int32_t freq, float q, float gain) {
  if (ch < 0 || band < 0 || band >= live::BandsInUse(currentProfile.channels[ch])) return;
  EqBand& b = currentProfile.channels[ch].eqArray[band];
  b.gain = gain;
  b.q = q;
  b.freq = freq;
  b.enable = true;
}

// Compares with the gain on show, not the one stored: on a bypassed channel holding 4 dB, a gain
// of 0 counts as no change. Channel and band must be valid already, as nothing here checks them.
bool EqualizerManager::BandShowsValues(int ch, int band, std::int32_t freq, float q, float gain) const {
  const ChannelConfig& cfg = currentProfile.channels[ch];
  const EqBand& b = cfg.eqArray[band];
  return b.freq == freq && Near(b.q, q, kSameValue) && Near(live::ShownGain(cfg, b), gain, kSameValue);
}

// Commands 1 and 2 are the crossover handles; command 0 is a band point, with index as the band.
// For a band the order matters: clear hidden gains, store the channel and its partner, work out
// the bypass flag from what is stored, refresh the view, and hand the commands over last.
void EqualizerManager::EqualizerCallback(int index, int cmd) {
  WriteLog(u"%s cmd %d index %d\n", u"EqualizerCallback", cmd, index);
  if (cmd == 1 || cmd == 2) {
    OnCrossoverHandle(cmd == 1);
    return;
  }
  if (cmd != 0 || !mEqualizer) return;
  const int c = currentProfile.currChannel;
  const int b = index;
  if (!IsValidBand(c, b) || b >= UIEqualizer::kMaxBands) return;
  const EqBand& dragged = mEqualizer->mBands[b];
  // Held on the 0.1 dB grid the band command carries.
  const float g = eqtext::GainOnGrid(dragged.gain);
  const float q = dragged.q;
  const std::int32_t f = dragged.freq;
  // The control holds what the row shows (gain 0 for a bypassed channel or a switched-off
  // band); a notification that leaves those values as they are, as hovering a point does,
  // changes nothing.
  if (BandShowsValues(c, b, f, q, g)) {
    // A release between two grid steps leaves the point where the pointer let go; it
    // goes back to the gain held.
    if (dragged.gain != live::ShownGain(currentProfile.channels[c], currentProfile.channels[c].eqArray[b]))
      UpdateEqualizer(b);
    return;
  }

  CommandBatch batch;
  GiveUpBypassedGains(batch);
  StoreBand(c, b, f, q, g);
  const int p = PartnerOf(c);
  StoreBand(p, b, f, q, g);
  const bool flag = ShowBandGainState(b, g != 0.0f);
  QueueBand(batch, c, b, f, q, g);
  StoreBypassFlag(c, flag, &batch);
  // The partner takes the same values and flag. The test matters here, as QueueBand, unlike
  // StoreBand, does not check the channel.
  if (p >= 0) {
    QueueBand(batch, p, b, f, q, g);
    StoreBypassFlag(p, flag, &batch);
  }
  UpdateEqBandControls(c);
  UpdateEqualizer(b);
  if (mEqGain[b]) {
    mEqGain[b]->SetFocus();
    mEqGain[b]->SetSelAll();
  }
  batch.Queue();
}

// Takes the row's three edits as a commit: reads each text, writes back the value accepted, and
// stores and queues the band only if something differs from what was shown. The steppers below
// also end here, after putting their new value in an edit.
void EqualizerManager::SetChEqEdit(int band) {
  if (band < 0 || band >= eqmodel::kBands) return;
  WriteLog(u"SetChEqEdit band=%d\n", band);
  const int b = band;
  const int c = currentProfile.currChannel;
  const bool haveChannel = live::ValidChannel(c);

  // Each edit that still shows the stored value, or holds no number, keeps the stored
  // value exactly; the edits show what is then stored.
  const EqBand stored = haveChannel ? currentProfile.channels[c].eqArray[b] : EqBand(0.0f, eqmodel::kDefaultQ, eqmodel::kMinFreq, true);
  const float storedGain = haveChannel ? live::ShownGain(currentProfile.channels[c], stored) : 0.0f;

  const std::u16string freqText = mEqFreq[b] ? std::u16string(mEqFreq[b]->GetText()) : std::u16string();
  std::int32_t f = stored.freq;
  // A frequency outside the limits is refused and the stored one returns: 30000 does not become
  // 20000. Q and gain below are moved to the nearest limit instead.
  if (freqText != fmt16::FormatW(u"%d", stored.freq) && eqtext::ReadFrequency(freqText, &f) &&
      (f < eqmodel::kMinFreq || f > eqmodel::kMaxFreq))
    f = stored.freq;
  ctl::SetText(mEqFreq[b], fmt16::FormatW(u"%d", f));

  const std::u16string qText = mEqQ[b] ? std::u16string(mEqQ[b]->GetText()) : std::u16string();
  float q = stored.q;
  double qv = 0.0;
  // The texts are compared first to spare digits the edit does not show: a stored Q of 1.414 reads
  // 1.41, and leaving the edit alone keeps 1.414.
  if (qText != FormatQ(stored.q) && eqtext::ReadLeadingReal(qText, &qv)) {
    if (qv > eqmodel::kMaxQ) qv = eqmodel::kMaxQ;
    if (qv < eqmodel::kMinQ) qv = eqmodel::kMinQ;
    q = static_cast<float>(qv);
  }
  ctl::SetText(mEqQ[b], FormatQ(q));

  // The gain is held on the 0.1 dB grid the band command carries, so the edit, the
  // slider, the curve and the processor agree.
  const std::u16string gainText = mEqGain[b] ? std::u16string(mEqGain[b]->GetText()) : std::u16string();
  // The slider counts tenths of a dB, so a minimum of -180 gives -18. Without a slider the limits
  // are -18 and 12.
  const int lo = mEqSlider[b] ? mEqSlider[b]->GetMinValue() / 10 : -18;
  const int hi = mEqSlider[b] ? mEqSlider[b]->GetMaxValue() / 10 : 12;
  float g = storedGain;
  double gv = 0.0;
  if (gainText != FormatGain(storedGain) && eqtext::ReadLeadingReal(gainText, &gv)) {
    if (gv < lo) gv = lo;
    if (gv > hi) gv = hi;
    g = eqtext::GainOnGrid(gv);
  }
  ctl::SetText(mEqGain[b], FormatGain(g));
  ctl::SetValue(mEqSlider[b], GainToSlider(g));
  WriteLog(u"freqValue(%d) ,qValue(%f) ,gainValue(%.1f)\n", f, static_cast<double>(q), static_cast<double>(g));

  if (!IsValidBand(c, b)) return;
  // Moving the focus through a row commits what it shows; that is no edit.
  if (BandShowsValues(c, b, f, q, g)) return;

  CommandBatch batch;
  GiveUpBypassedGains(batch);
  StoreBand(c, b, f, q, g);
  ctl::Select(mPtEnable[b], true);
  const int p = PartnerOf(c);
  StoreBand(p, b, f, q, g);
  const bool flag = ShowBandGainState(b, std::fabs(static_cast<double>(g)) > kSomeGain);
  StoreBypassFlag(c, flag, &batch);
  if (p >= 0) StoreBypassFlag(p, flag, &batch);
  UpdateEqualizer(b);
  QueueBand(batch, c, b, f, q, g);
  if (p >= 0) QueueBand(batch, p, b, f, q, g);
  batch.Queue();
}

// The slider gives the gain, 35 meaning 3.5 dB, while frequency and Q are taken from their edits.
// Unlike SetChEqEdit, this has no test for unchanged values, so each call on a valid band stores
// and queues it.
void EqualizerManager::SetChEqSlider(int band) {
  if (band < 0 || band >= eqmodel::kBands) return;
  const int b = band;
  const int c = currentProfile.currChannel;
  const float g = static_cast<float>(mEqSlider[b] ? mEqSlider[b]->GetValue() : 0) / 10.0f;
  // Frequency and Q as a commit would take them: a text outside the limits is never sent.
  std::int32_t f = eqtext::ParseFrequency(mEqFreq[b] ? std::u16string(mEqFreq[b]->GetText()) : std::u16string());
  if (f < eqmodel::kMinFreq || f > eqmodel::kMaxFreq)
    f = live::ValidChannel(c) ? currentProfile.channels[c].eqArray[b].freq : eqmodel::kMinFreq;
  // A Q text without a number keeps the stored Q.
  double qv = live::ValidChannel(c) ? currentProfile.channels[c].eqArray[b].q : eqmodel::kDefaultQ;
  eqtext::ReadLeadingReal(mEqQ[b] ? std::u16string(mEqQ[b]->GetText()) : std::u16string(), &qv);
  if (qv > eqmodel::kMaxQ) qv = eqmodel::kMaxQ;
  if (qv < eqmodel::kMinQ) qv = eqmodel::kMinQ;
  const float q = static_cast<float>(qv);
  ctl::SetText(mEqGain[b], fmt16::FormatW(u"%.1f", static_cast<double>(g)));
  WriteLog(u"sliderValue (%.1f) ,freqValue(%d) ,qValue(%f) @band(%d) @ channel(%d)\n", static_cast<double>(g), f,
           static_cast<double>(q), b, c);
  if (!IsValidBand(c, b)) return;
  if (mEqGain[b]) {
    mEqGain[b]->SetFocus();
    mEqGain[b]->SetSelAll();
  }

  CommandBatch batch;
  GiveUpBypassedGains(batch);
  StoreBand(c, b, f, q, g);
  ctl::Select(mPtEnable[b], true);
  const int p = PartnerOf(c);
  StoreBand(p, b, f, q, g);
  const bool flag = ShowBandGainState(b, std::fabs(static_cast<double>(g)) > kSomeGain);
  StoreBypassFlag(c, flag, &batch);
  if (p >= 0) StoreBypassFlag(p, flag, &batch);
  UpdateEqualizer(b);
  QueueBand(batch, c, b, f, q, g);
  if (p >= 0) QueueBand(batch, p, b, f, q, g);
  batch.Queue();
}

// Steps from the stored frequency, not from the text, and commits by writing the new text and
// calling SetChEqEdit, so that the partner, the view and the command follow as for typing. At a
// limit it returns before the text is changed.
void EqualizerManager::SetEqFreqUp(int band, bool up) {
  WriteLog(u"SetEqFreqUp index(%d) up(%d)\n", band, up ? 1 : 0);
  const int c = currentProfile.currChannel;
  if (band < 0 || band >= eqmodel::kBands || !live::ValidChannel(c)) return;
  if (mEqFreq[band]) mEqFreq[band]->SetFocus();
  const std::int32_t f = currentProfile.channels[c].eqArray[band].freq;
  if ((up && f >= eqmodel::kMaxFreq) || (!up && f <= eqmodel::kMinFreq)) return;
  ctl::SetText(mEqFreq[band], fmt16::FormatW(u"%d", eqtext::StepLogFreq(f, up)));
  SetChEqEdit(band);
  if (mEqFreq[band]) mEqFreq[band]->SetSelAll();
}

void EqualizerManager::SetEqQUp(int band, bool up) {
  WriteLog(u"SetEqQUp index(%d) up(%d)\n", band, up ? 1 : 0);
  const int c = currentProfile.currChannel;
  if (band < 0 || band >= eqmodel::kBands || !live::ValidChannel(c)) return;
  if (mEqQ[band]) mEqQ[band]->SetFocus();
  float next = 0.0f;
  if (!eqtext::StepQ(currentProfile.channels[c].eqArray[band].q, up, &next)) return;
  ctl::SetText(mEqQ[band], fmt16::FormatW(u"%.2f", static_cast<double>(next)));
  SetChEqEdit(band);
  if (mEqQ[band]) mEqQ[band]->SetSelAll();
}

void EqualizerManager::SetEqGainUp(int band, bool up) {
  WriteLog(u"SetEqGainUp index(%d) up(%d)\n", band, up ? 1 : 0);
  const int c = currentProfile.currChannel;
  if (band < 0 || band >= eqmodel::kBands || !live::ValidChannel(c)) return;
  if (mEqGain[band]) mEqGain[band]->SetFocus();
  const float lo = static_cast<float>(mEqSlider[band] ? mEqSlider[band]->GetMinValue() / 10 : -18);
  const float hi = static_cast<float>(mEqSlider[band] ? mEqSlider[band]->GetMaxValue() / 10 : 12);
  // Step from the gain the row shows: a bypassed channel or a switched-off band shows 0.
  const ChannelConfig& cfg = currentProfile.channels[c];
  float next = 0.0f;
  if (!eqtext::StepGain(live::ShownGain(cfg, cfg.eqArray[band]), up, lo, hi, &next)) return;
  ctl::SetText(mEqGain[band], fmt16::FormatW(u"%.1f", static_cast<double>(next)));
  // On a bypassed channel this commit also clears the gains hidden by the bypass, so the stepped
  // band is the only one left with a gain.
  SetChEqEdit(band);
  if (mEqGain[band]) mEqGain[band]->SetSelAll();
}

// Switching a band off keeps its gain in the record and sends 0 to the processor; switching it on
// brings the gain back. With 4.0 dB stored, the first call finds the slider at 40 and sets it to
// 0; the next finds 0 against 4.0 and restores 40. A band at 0 dB that is on takes neither branch.
void EqualizerManager::OnEqEnable(int band) {
  WriteLog(u"OnEqEnable mEqIndex %d\n", band);
  const int c = currentProfile.currChannel;
  if (!IsValidBand(c, band)) return;
  const int b = band;
  ChannelConfig& cfg = currentProfile.channels[c];
  EqBand& rec = cfg.eqArray[b];
  const float v = static_cast<float>(mEqSlider[b] ? mEqSlider[b]->GetValue() : 0) / 10.0f;

  CommandBatch batch;
  if (rec.enable && std::fabs(static_cast<double>(v)) > kSomeGain) {
    rec.enable = false;
    ctl::Select(mPtEnable[b], false);
    ctl::SetValue(mEqSlider[b], 0);
    ctl::SetText(mEqGain[b], u"0.0");
    QueueBand(batch, c, b, rec.freq, rec.q, 0.0f);
  } else if (!rec.enable && std::fabs(static_cast<double>(rec.gain - v)) > kSomeGain) {
    ctl::Select(mPtEnable[b], true);
    rec.enable = true;
    ctl::SetValue(mEqSlider[b], GainToSlider(rec.gain));
    ctl::SetText(mEqGain[b], fmt16::FormatW(u"%.1f", static_cast<double>(rec.gain)));
    QueueBand(batch, c, b, rec.freq, rec.q, rec.gain);
  }
  const int p = PartnerOf(c);
  // The partner takes over the switch but keeps its own frequency, Q and gain.
  if (p >= 0 && b < live::BandsInUse(currentProfile.channels[p])) {
    EqBand& pb = currentProfile.channels[p].eqArray[b];
    pb.enable = rec.enable;
    QueueBand(batch, p, b, pb.freq, pb.q, pb.enable ? pb.gain : 0.0f);
  }
  // Sets the point from the slider again, which settles it when neither branch ran. The loop below
  // reads these points, so this has to come first.
  ctl::Select(mPtEnable[b], mEqSlider[b] && mEqSlider[b]->GetValue() != 0);
  bool anyOn = false;
  for (int i = 0; i < live::BandsInUse(cfg); ++i) anyOn = anyOn || ctl::IsSelected(mPtEnable[i]);
  SetBypassButtonText(anyOn);
  UpdateEqualizer(-1);
  batch.Queue();
}

void EqualizerManager::ResendChannel(int ch) {
  if (!live::ValidChannel(ch)) return;
  const ChannelConfig& cfg = currentProfile.channels[ch];
  const std::uint8_t scene = LiveScene();
  const std::uint8_t source = static_cast<std::uint8_t>(currentProfile.inputSource);
  const std::uint8_t c8 = static_cast<std::uint8_t>(ch);
  const float trim[1] = {0.0f};
  cmdChannel.Trim_Ctrl(scene, source, c8, c8, trim, false);
  for (int i = 0; i < live::BandsInUse(cfg); ++i) {
    const EqBand& b = cfg.eqArray[i];
    cmdChannel.EQ_Ctrl(scene, source, c8, static_cast<std::uint8_t>(i), static_cast<std::uint16_t>(b.freq), b.q,
                       b.gain, false);
  }
  const Crossover& x = cfg.crossover;
  // Filter 1 is the low-pass and 2 the high-pass. A bypassed channel sends slope 0 for both, while
  // the profile keeps its slopes.
  cmdChannel.Filter_Ctrl(scene, source, c8, 1, static_cast<std::uint16_t>(x.GetLpFs()),
                         static_cast<std::uint8_t>(cfg.bypass ? 0 : x.GetLpSlope()),
                         static_cast<std::uint8_t>(x.GetLpType()), false);
  cmdChannel.Filter_Ctrl(scene, source, c8, 2, static_cast<std::uint16_t>(x.GetHpFs()),
                         static_cast<std::uint8_t>(cfg.bypass ? 0 : x.GetHpSlope()),
                         static_cast<std::uint8_t>(x.GetHpType()), false);
}
