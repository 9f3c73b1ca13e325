// Per-channel level, delay, mute and phase, and the main volume and mute. A level change
// follows the linked partner (by the same distance) or, without a partner, the mirrored
// subwoofer (to the same value); delay, mute and phase concern one channel only.
#include "app/shell/language_texts.h"
#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/eq_value_text.h"
#include "core/live_edit_support.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/resources.h"

namespace {

// Keeps three forms of each value together: the profile's number, the slider position and the edit
// text, and sends the result to the processor. Channel levels are dB in the profile and tenths of
// a dB on the slider; delays are milliseconds in the profile and thousandths on the slider. The
// level steppers move the slider and then run the slider handler, so a step and a drag share one
// path. Level changes are gathered in a CommandBatch because they may touch several channels,
// while delay, mute, phase and main volume go straight to cmdChannel.
constexpr char16_t kOffKey[] = u"${off}";

// A text that stands for the lowest level: the "${off}" key the edit was given, "off" in
// any letter case, or the text of "${off}" in either language (what the user sees in one
// language, or may have learnt in the other).
bool ReadsAsOff(const DuiLib::CEditUI* edit) {
  if (!edit) return false;
  if (edit->GetRawText() == kOffKey) return true;
  std::u16string text(edit->GetText());
  const std::size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return false;
  text = text.substr(first, text.find_last_not_of(u" \t") - first + 1);
  if (wstr::EqualsNoCase(text, u"off")) return true;
  for (const std::u16string& off : LanguageTexts::Instance().TextsInEveryLanguage(kOffKey))
    if (wstr::EqualsNoCase(text, off)) return true;
  return false;
}

// The edit still shows `shown`, the text written for the stored value (the "${off}" key
// standing for its text).
bool StillShows(const DuiLib::CEditUI* edit, const std::u16string& shown) {
  return edit && std::u16string(edit->GetRawText()) == shown;
}

// Slider units of a level: tenths of a dB, rounded.
int LevelToSlider(float level) { return eqtext::RoundToInt(static_cast<double>(level) * 10.0); }

// Left and right swap; any other code gives kSpeakerNone, which FollowLevel takes as nothing to
// mirror.
SpeakerCode MirrorSubwoofer(SpeakerCode code) {
  if (code == kSpeakerSubwooferLeft) return kSpeakerSubwooferRight;
  if (code == kSpeakerSubwooferRight) return kSpeakerSubwooferLeft;
  return kSpeakerNone;
}

}  // namespace

// The level is sent with its sign turned: a gain of -12.5 dB goes out as a trim of 12.5. It is
// read when this is called, so the new gain must already be in the profile. The channel is not
// checked here; callers pass a valid one. The channel number appears twice because the command
// takes a first and a last channel.
void EqualizerManager::QueueTrim(CommandBatch& batch, int ch) {
  const std::uint8_t scene = LiveScene();
  const float trim = -currentProfile.channels[ch].gain;
  batch.Add([this, scene, ch, trim] {
    const float t[1] = {trim};
    cmdChannel.Trim_Ctrl(scene, 0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch), t, false);
  });
}

// The text is in whole dB and the division drops the tenth: -12.5 dB puts the slider at -125 and
// shows "-12dB", while the gain stays at -12.5. The off text needs a slider to supply the minimum;
// without one the number is shown.
void EqualizerManager::ShowChannelLevel(int ch, bool offAtMinimum) {
  const float level = currentProfile.channels[ch].gain;
  const int v = LevelToSlider(level);
  ctl::SetValue(mSliderChVolume[ch], v);
  const bool atMin = mSliderChVolume[ch] && v <= mSliderChVolume[ch]->GetMinValue();
  ctl::SetText(mEditChVolume[ch], offAtMinimum && atMin ? std::u16string(kOffKey) : fmt16::FormatW(u"%ddB", v / 10));
}

// Expects the new gain of ch to be stored already, with deltaUnits measured against the old one. A
// partner takes precedence: once it has been moved, the subwoofer mirroring below is not reached.
void EqualizerManager::FollowLevel(int ch, int deltaUnits, float level, CommandBatch& batch) {
  const int p = PartnerOf(ch);
  if (p >= 0) {
    // The partner keeps its distance: it moves by the same number of slider units, so
    // repeated steps never drift apart through float rounding.
    DuiLib::CSliderUI* s = mSliderChVolume[p];
    const int cur = s ? s->GetValue() : LevelToSlider(currentProfile.channels[p].gain);
    const int lo = s ? s->GetMinValue() : -600;
    const int hi = s ? s->GetMaxValue() : 0;
    // Widened so that the sum cannot overflow before it is limited. With the partner at -300, a
    // move of +10 gives -290, stored as -29.0 dB. At the end of the range the limit wins over the
    // distance: -5 moved by +10 stops at a maximum of 0.
    long long w = static_cast<long long>(cur) + deltaUnits;
    w = w < lo ? lo : w > hi ? hi : w;
    ctl::SetValue(s, static_cast<int>(w));
    ctl::SetText(mEditChVolume[p], fmt16::FormatW(u"%ddB", static_cast<int>(w) / 10));
    currentProfile.channels[p].gain = static_cast<float>(w) / 10.0f;
    QueueTrim(batch, p);
    return;
  }
  const SpeakerCode mirror = MirrorSubwoofer(currentProfile.outputs[ch]);
  if (mirror == kSpeakerNone) return;
  for (int j = 0; j < eqmodel::kChannels; ++j) {
    if (j == ch || currentProfile.outputs[j] != mirror) continue;
    // An output already at this level is skipped, so no command is queued for it.
    if (currentProfile.channels[j].gain == level) continue;
    const int v = LevelToSlider(level);
    ctl::SetValue(mSliderChVolume[j], v);
    ctl::SetText(mEditChVolume[j], fmt16::FormatW(u"%ddB", v / 10));
    currentProfile.channels[j].gain = level;
    QueueTrim(batch, j);
  }
}

void EqualizerManager::SetChVolumeSlider(int ch) {
  if (!live::ValidChannel(ch)) return;
  if (ch != currentProfile.currChannel) ctl::Activate(mChEnable[ch]);
  const int v = mSliderChVolume[ch] ? mSliderChVolume[ch]->GetValue() : 0;
  const float level = static_cast<float>(v) / 10.0f;
  WriteLog(u"set channel %d volume to %.1fdB\n", ch, static_cast<double>(level));
  ChannelConfig& cfg = currentProfile.channels[ch];
  // Must be taken before cfg.gain is overwritten below, or the partner would see a move of zero.
  const int deltaUnits = v - LevelToSlider(cfg.gain);
  if (DuiLib::CEditUI* e = mEditChVolume[ch]) {
    e->SetText(fmt16::FormatW(u"%ddB", v / 10));
    e->SetFocus();
    e->SetSelAll();
  }
  // The edit has been refreshed by now, but an unchanged level is not sent. Exact comparison works
  // for a level stored by an earlier drag, since the same position divided by 10 gives the same
  // float.
  if (cfg.gain == level) return;
  cfg.gain = level;
  CommandBatch batch;
  QueueTrim(batch, ch);
  FollowLevel(ch, deltaUnits, level, batch);
  batch.Queue();
}

void EqualizerManager::SetChVolumeEdit(int ch) {
  if (!live::ValidChannel(ch)) return;
  DuiLib::CEditUI* edit = mEditChVolume[ch];
  DuiLib::CSliderUI* slider = mSliderChVolume[ch];
  const int lo = slider ? slider->GetMinValue() / 10 : -60;
  const int hi = slider ? slider->GetMaxValue() / 10 : 0;
  ChannelConfig& cfg = currentProfile.channels[ch];
  // A commit of what the edit shows for the stored level (a focus loss after Return, or
  // an untouched edit) is no edit: a level of -12.5 dB shows -12dB and stays -12.5.
  const int stored = LevelToSlider(cfg.gain);
  const bool storedAtMin = slider && stored <= slider->GetMinValue();
  if (StillShows(edit, fmt16::FormatW(u"%ddB", stored / 10)) || (storedAtMin && ReadsAsOff(edit))) return;
  int v = lo;
  // The "${off}" text stands for the lowest level; a text without a number keeps the
  // stored level (never the loudest, 0 dB) and shows it again.
  if (!ReadsAsOff(edit) && !eqtext::ReadLeadingInt(edit ? std::u16string(edit->GetText()) : std::u16string(), &v)) {
    ShowChannelLevel(ch, true);
    return;
  }
  v = v < lo ? lo : v > hi ? hi : v;
  ctl::SetValue(slider, v * 10);
  ctl::SetText(edit, v == lo ? std::u16string(kOffKey) : fmt16::FormatW(u"%ddB", v));
  const float level = static_cast<float>(v);
  if (cfg.gain == level) return;
  const int deltaUnits = v * 10 - LevelToSlider(cfg.gain);
  cfg.gain = level;
  WriteLog(u"set channe %d volume to %.1fdB\n", ch, static_cast<double>(level));
  CommandBatch batch;
  QueueTrim(batch, ch);
  FollowLevel(ch, deltaUnits, level, batch);
  batch.Queue();
}

void EqualizerManager::SetChVolumeUp(int ch, bool up) {
  WriteLog(u"SetChVolumeUp %d \n", up ? 1 : 0);
  if (!live::ValidChannel(ch) || !mSliderChVolume[ch]) return;
  DuiLib::CSliderUI* s = mSliderChVolume[ch];
  const int v = s->GetValue();
  if ((up && v >= s->GetMaxValue()) || (!up && v <= s->GetMinValue())) return;
  // Ten units are 1 dB. A step that would pass the end is cut: with a minimum of -600, -595 down
  // gives -605 and then -600.
  int n = v + (up ? 10 : -10);
  n = n < s->GetMinValue() ? s->GetMinValue() : n > s->GetMaxValue() ? s->GetMaxValue() : n;
  // SetChVolumeSlider reads the position back from the slider, so it has to be moved first.
  s->SetValue(n);
  SetChVolumeSlider(ch);
}

void EqualizerManager::SetChMute(int ch) {
  if (!live::ValidChannel(ch)) return;
  const int m = ctl::IsSelected(mChMute[ch]) ? 1 : 0;
  WriteLog(u"channel %d mute seleted %d\n", ch, m);
  currentProfile.channels[ch].mute = m;
  const std::uint8_t v[1] = {static_cast<std::uint8_t>(m)};
  cmdChannel.Mute_Ch_Ctrl(LiveScene(), 0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch), v, false);
}

void EqualizerManager::SetChPhase(int ch) {
  if (!live::ValidChannel(ch)) return;
  const int ph = ctl::IsSelected(mChPhase[ch]) ? 1 : 0;
  WriteLog(u"channel %d phase seleted %d\n", ch, ph);
  ctl::SetText(mChPhase[ch], ph ? u"${reverse phase}" : u"${positive_phase}");
  currentProfile.channels[ch].phase = ph;
  const std::uint8_t v[1] = {static_cast<std::uint8_t>(ph)};
  cmdChannel.Phase_Ctrl(LiveScene(), 0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch), v, false);
}

// Sends at once, without a batch, and takes the delay from the profile, so callers store it first.
// Unlike a trim, the value keeps its sign.
void EqualizerManager::QueueDelay(int ch) {
  const float d[1] = {currentProfile.channels[ch].delay};
  cmdChannel.Delay_Ctrl(LiveScene(), 0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch), d, false);
}

void EqualizerManager::SetChDelayEdit(int ch) {
  if (!live::ValidChannel(ch)) return;
  DuiLib::CEditUI* edit = mEditChDelay[ch];
  const std::u16string text = edit ? std::u16string(edit->GetText()) : std::u16string();
  WriteLog(u"channel %d delay edit value %.3f\n", ch, eqtext::LeadingReal(text));
  const int unit = ctl::CurSel(mChDelayUnit);
  // What the edit shows for the stored delay is no edit: 14.958 ms shows 518 cm, which
  // read back would be 14.971 ms.
  const std::u16string shown =
      eqtext::DelayText(eqtext::TruncToInt(static_cast<double>(currentProfile.channels[ch].delay) * 1000.0), unit);
  if (text == shown) return;
  double typed = 0.0;
  if (!eqtext::ReadLeadingReal(text, &typed)) {
    // A text without a number keeps the stored delay and shows it again.
    ctl::SetText(edit, shown);
    if (edit) edit->SetSelAll();
    return;
  }
  std::u16string written;
  const float ms = eqtext::DelayFromText(text, unit, &written);
  ctl::SetText(edit, written);
  currentProfile.channels[ch].delay = ms;
  ctl::SetValue(mSliderChDelay[ch], eqtext::TruncToInt(static_cast<double>(ms) * 1000.0));
  if (edit) edit->SetSelAll();
  QueueDelay(ch);
}

void EqualizerManager::SetChDelaySlider(int ch) {
  if (!live::ValidChannel(ch)) return;
  const int s = mSliderChDelay[ch] ? mSliderChDelay[ch]->GetValue() : 0;
  const float ms = static_cast<float>(s) / 1000.0f;
  WriteLog(u"channel %d delay value %.3f\n", ch, static_cast<double>(ms));
  currentProfile.channels[ch].delay = ms;
  if (DuiLib::CEditUI* e = mEditChDelay[ch]) {
    e->SetText(eqtext::DelayText(s, ctl::CurSel(mChDelayUnit)));
    e->SetFocus();
    e->SetSelAll();
  }
  QueueDelay(ch);
}

void EqualizerManager::SetChDelayUp(int ch, bool up) {
  WriteLog(u"SetChDelayUp %d \n", up ? 1 : 0);
  if (!live::ValidChannel(ch) || !mSliderChDelay[ch]) return;
  DuiLib::CSliderUI* s = mSliderChDelay[ch];
  const int v = s->GetValue();
  if ((up && v >= s->GetMaxValue()) || (!up && v <= s->GetMinValue())) return;
  // One step is 21 slider units, or 0.021 ms; the next line keeps it inside the slider's range.
  int n = v + (up ? 21 : -21);
  n = n < s->GetMinValue() ? s->GetMinValue() : n > s->GetMaxValue() ? s->GetMaxValue() : n;
  s->SetValue(n);
  SetChDelaySlider(ch);
}

void EqualizerManager::SetChDelayUnit() {
  WriteLog(u"on eq comb_ch_unit valuechanged\n");
  const int unit = ctl::CurSel(mChDelayUnit);
  WriteLog(u"value %d\n", unit);
  if (unit < 0) return;  // nothing selected
  // A change of unit rewrites the texts alone: the stored delays stay in milliseconds and nothing
  // is sent.
  for (int ch = 0; ch < eqmodel::kChannels; ++ch) {
    const int micros = eqtext::TruncToInt(static_cast<double>(currentProfile.channels[ch].delay) * 1000.0);
    ctl::SetText(mEditChDelay[ch], eqtext::DelayText(micros, unit));
  }
  for (int ch = 0; ch < eqmodel::kChannels; ++ch) {
    const SpeakerCode code = currentProfile.outputs[ch];
    if (code > 0 && code <= kSpeakerMaxCode) ctl::SetVisible(mSpeaker[code], true);
  }
}

void EqualizerManager::SetMainMute() {
  const int m = ctl::IsSelected(mMainMute) ? 1 : 0;
  WriteLog(u"set main mute to %d\n", m);
  currentProfile.mainVolumeMute = m;
  cmdChannel.Mute_Ctrl(static_cast<std::uint8_t>(m), false);
}

void EqualizerManager::SetMainVolumeEdit() {
  if (!mSliderMainVolume) return;
  DuiLib::CSliderUI* s = mSliderMainVolume;
  const int stored = currentProfile.mainVolume;
  const bool storedAtMin = stored <= s->GetMinValue();
  // What the edit shows for the stored volume is no edit.
  if (StillShows(mEditMainVolume, storedAtMin ? std::u16string(kOffKey) : fmt16::FormatW(u"%ddB", stored)) ||
      (storedAtMin && ReadsAsOff(mEditMainVolume)))
    return;
  int v = -60;
  if (!ReadsAsOff(mEditMainVolume) &&
      !eqtext::ReadLeadingInt(mEditMainVolume ? std::u16string(mEditMainVolume->GetText()) : std::u16string(), &v)) {
    // A text without a number keeps the stored volume (never the loudest) and shows it.
    s->SetValue(stored);
    ctl::SetText(mEditMainVolume, s->GetValue() == s->GetMinValue() ? std::u16string(kOffKey)
                                                                     : fmt16::FormatW(u"%ddB", stored));
    if (mEditMainVolume) mEditMainVolume->SetSelAll();
    return;
  }
  v = v < s->GetMinValue() ? s->GetMinValue() : v > s->GetMaxValue() ? s->GetMaxValue() : v;
  WriteLog(u"on main volume edit change to %d dB\n", v);
  s->SetValue(v);
  ctl::SetText(mEditMainVolume, v == s->GetMinValue() ? std::u16string(kOffKey) : fmt16::FormatW(u"%ddB", v));
  currentProfile.mainVolume = v;
  if (mEditMainVolume) mEditMainVolume->SetSelAll();
  cmdChannel.Main_Volume_Ctrl(static_cast<std::int8_t>(6 - v), false);
}

void EqualizerManager::SetMainVolumeUp(bool up) {
  WriteLog(u"SetMainVolumeUp %d \n", up ? 1 : 0);
  if (!mSliderMainVolume) return;
  DuiLib::CSliderUI* s = mSliderMainVolume;
  const int v = s->GetValue();
  // Past this test there is at least one unit of room, so the single step below needs no further
  // limit.
  if ((up && v >= s->GetMaxValue()) || (!up && v <= s->GetMinValue())) return;
  s->SetValue(v + (up ? 1 : -1));
  SetMainVolumeSlider();
}

// Focus changes around the delay strips need nothing.
void EqualizerManager::HideChDelaySlider() {}
void EqualizerManager::ShowChDelaySlider(int) {}
