// Crossover editing of the current channel: the two frequency edits and their steppers,
// the slope and type combos, and the curve control's "H" and "L" handles. The high-pass
// frequency is kept at or below the low-pass one; the linked partner takes the same
// values, and each changed filter is sent for both.
#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/eq_value_text.h"
#include "core/live_edit_support.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/format.h"
#include "toolkit/debug_output.h"

// Turns edits of the crossover controls into profile changes and queued filter commands. The
// typed, combo and handle paths share one order: store the value in currentProfile, copy it to the
// partner if there is one, call UpdateEqualizer, then fill a CommandBatch and queue it. The
// steppers have no store path of their own; they write into the edit and run the typed path. A
// command carries frequency, slope and type together, read back from the profile, so the profile
// has to be changed before the batch is filled.
void EqualizerManager::QueueFilter(CommandBatch& batch, int ch, bool highPass) {
  if (!live::ValidChannel(ch)) return;
  const Crossover& x = currentProfile.channels[ch].crossover;
  const std::uint8_t scene = LiveScene();
  const std::uint16_t fs = static_cast<std::uint16_t>(highPass ? x.GetHpFs() : x.GetLpFs());
  const std::uint8_t slope = static_cast<std::uint8_t>(highPass ? x.GetHpSlope() : x.GetLpSlope());
  const std::uint8_t type = static_cast<std::uint8_t>(highPass ? x.GetHpType() : x.GetLpType());
  // The values are captured by copy, so the command sends the filter as it stood when it was
  // added, even if the profile changes before it runs.
  batch.Add([this, scene, ch, highPass, fs, slope, type] {
    cmdChannel.Filter_Ctrl(scene, 0, static_cast<std::uint8_t>(ch), highPass ? 2 : 1, fs, slope, type, false);
  });
}

void EqualizerManager::QueueFilterWithPartner(CommandBatch& batch, bool highPass) {
  const int c = currentProfile.currChannel;
  QueueFilter(batch, c, highPass);
  // A negative partner index means the channel is not linked, and only its own filter is added.
  const int p = PartnerOf(c);
  if (p >= 0) QueueFilter(batch, p, highPass);
}

void EqualizerManager::SetFreqEdit(bool highPass) {
  DuiLib::CEditUI* edit = highPass ? mHpFreq : mLpFreq;
  const std::u16string text = edit ? std::u16string(edit->GetText()) : std::u16string();
  const int c = currentProfile.currChannel;
  if (!live::ValidChannel(c)) return;
  Crossover& x = currentProfile.channels[c].crossover;
  // This format has to match the one used wherever the edit is written, or an untouched edit would
  // count as a change.
  const std::u16string shown = fmt16::FormatW(u"%dHz", highPass ? x.GetHpFs() : x.GetLpFs());
  // What the edit shows for the stored frequency is no edit (Return, then the focus
  // loss, commit the same text twice).
  if (text == shown) return;
  std::int32_t v = 0;
  if (!eqtext::ReadFrequency(text, &v)) {
    // A text without a number keeps the stored frequency (never 20 Hz, which would take
    // a tweeter's protection away) and shows it again.
    ctl::SetText(edit, shown);
    if (edit) edit->SetSelAll();
    return;
  }
  WriteLog(highPass ? u"set hp freq to %d \n" : u"set lp freq to %d \n", v);
  std::int32_t e = v < eqmodel::kMinFreq ? eqmodel::kMinFreq : v > eqmodel::kMaxFreq ? eqmodel::kMaxFreq : v;
  // The other filter's stored frequency is the tighter limit: with the low-pass at 3000, typing
  // 5000 for the high-pass stores 3000. Equal frequencies are allowed.
  if (highPass && v > x.GetLpFs()) e = x.GetLpFs();
  if (!highPass && v < x.GetHpFs()) e = x.GetHpFs();

  const int p = PartnerOf(c);
  if (highPass) {
    x.SetHpFs(e);
    if (p >= 0) currentProfile.channels[p].crossover.SetHpFs(e);
  } else {
    x.SetLpFs(e);
    if (p >= 0) currentProfile.channels[p].crossover.SetLpFs(e);
  }
  if (edit) {
    // The edit gets the limited value, not the typed one, so the next commit of the same text
    // matches the stored frequency and ends early.
    edit->SetText(fmt16::FormatW(u"%dHz", e));
    edit->SetSelAll();
  }
  UpdateEqualizer(-1);
  CommandBatch batch;
  QueueFilterWithPartner(batch, highPass);
  batch.Queue();
}

void EqualizerManager::SetHpFreqEdit() { SetFreqEdit(true); }

void EqualizerManager::SetLpFreqEdit() { SetFreqEdit(false); }

// Moves the frequency one step by writing the new value into the edit and committing it as if
// typed. Already at the end of the range in the step's direction, it returns before touching the
// edit.
void EqualizerManager::StepFreq(bool highPass, bool up) {
  WriteLog(highPass ? u"SetHpFreqUp up(%d)\n" : u"SetLpFreqUp up(%d)\n", up ? 1 : 0);
  const int c = currentProfile.currChannel;
  if (!live::ValidChannel(c)) return;
  const Crossover& x = currentProfile.channels[c].crossover;
  const std::int32_t f = highPass ? x.GetHpFs() : x.GetLpFs();
  if ((f == eqmodel::kMaxFreq && up) || (f == eqmodel::kMinFreq && !up)) return;
  DuiLib::CEditUI* edit = highPass ? mHpFreq : mLpFreq;
  if (edit) edit->SetFocus();
  std::int32_t d = eqtext::StepLogFreq(f, up);
  // A step may not cross the other filter. With both at 500, a high-pass step up is cut back to
  // 500, and the commit then finds the stored text and sends nothing.
  if (highPass && d > x.GetLpFs()) d = x.GetLpFs();
  if (!highPass && d < x.GetHpFs()) d = x.GetHpFs();
  ctl::SetText(edit, fmt16::FormatW(u"%dHz", d));
  SetFreqEdit(highPass);
}

void EqualizerManager::SetHpFreqUp(bool up) { StepFreq(true, up); }

void EqualizerManager::SetLpFreqUp(bool up) { StepFreq(false, up); }

// The two flags pick one of four combos, and the combo's index is itself the stored slope or type.
void EqualizerManager::SetFilterItem(bool highPass, bool slope) {
  DuiLib::CComboUI* combo = slope ? (highPass ? mHpSlope : mLpSlope) : (highPass ? mHpType : mLpType);
  const int i = ctl::CurSel(combo);
  const char16_t* line = slope ? (highPass ? u"set hp slop to %s index " : u"set lp slop to %s index ")
                               : (highPass ? u"set hp type to %s index " : u"set lp type to %s index ");
  WriteLog(line, combo ? std::u16string(combo->GetText()) : std::u16string());
  WriteLog(u"%d\n", i);
  const int c = currentProfile.currChannel;
  // Nothing selected (-1) is no choice.
  if (i < 0 || !live::ValidChannel(c)) return;
  Crossover& x = currentProfile.channels[c].crossover;
  const int stored = slope ? (highPass ? x.GetHpSlope() : x.GetLpSlope()) : (highPass ? x.GetHpType() : x.GetLpType());
  // Choosing the stored item again neither redraws nor sends.
  if (i == stored) return;
  // Exactly one of the four conditions holds per call, so the current channel and its partner go
  // through the same setter.
  auto apply = [&](Crossover& t) {
    if (slope && highPass) t.SetHpSlope(i);
    if (slope && !highPass) t.SetLpSlope(i);
    if (!slope && highPass) t.SetHpType(i);
    if (!slope && !highPass) t.SetLpType(i);
  };
  apply(x);
  const int p = PartnerOf(c);
  if (p >= 0) apply(currentProfile.channels[p].crossover);
  UpdateEqualizer(-1);
  CommandBatch batch;
  QueueFilterWithPartner(batch, highPass);
  batch.Queue();
}

void EqualizerManager::SetHpSlope() { SetFilterItem(true, true); }

void EqualizerManager::SetLpSlope() { SetFilterItem(false, true); }

void EqualizerManager::SetHpType() { SetFilterItem(true, false); }

void EqualizerManager::SetLpType() { SetFilterItem(false, false); }

// Takes the frequency from the curve control's own field, which must therefore be up to date
// before this is called. An unchanged value is not filtered out here.
void EqualizerManager::OnCrossoverHandle(bool highPass) {
  if (!mEqualizer) return;
  const int c = currentProfile.currChannel;
  const std::int32_t f = highPass ? mEqualizer->mHpFreq : mEqualizer->mLpFreq;
  ::OutputDebugStringW(
      fmt16::FormatW(highPass ? u"EqualizerCallback mHpFreq(%d)\n" : u"EqualizerCallback mLpFreq(%d)\n", f));
  if (!live::ValidChannel(c)) return;
  Crossover& x = currentProfile.channels[c].crossover;
  const int p = PartnerOf(c);
  if (highPass) {
    x.SetHpFs(f);
    // The text comes from the profile after the store, so a later focus loss on the edit reads as
    // no change.
    ctl::SetText(mHpFreq, fmt16::FormatW(u"%dHz", x.GetHpFs()));
    if (p >= 0) currentProfile.channels[p].crossover.SetHpFs(f);
  } else {
    x.SetLpFs(f);
    ctl::SetText(mLpFreq, fmt16::FormatW(u"%dHz", x.GetLpFs()));
    if (p >= 0) currentProfile.channels[p].crossover.SetLpFs(f);
  }
  UpdateEqualizer(-1);
  CommandBatch batch;
  QueueFilterWithPartner(batch, highPass);
  batch.Queue();
}
