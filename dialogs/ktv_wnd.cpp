/*
 * Runs the karaoke dialog from one table that ties each numeric item to its slider, edit box, text
 * format and profile field. Notify turns a toolkit message into an item and passes it to one of
 * three paths: a typed commit, a slider move or a single step. Each path settles on a value,
 * updates the controls, sends the command and then writes the live profile. Nothing waits for the
 * confirm button, so the result tells only how the dialog was closed.
 */
#include "dialogs/ktv_wnd.h"

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/log.h"
#include "core/equalizer_manager.h"
#include "dialogs/value_text.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"

using namespace DuiLib;

namespace {

struct ItemInfo {
  const char16_t* slider;
  const char16_t* edit;
  const char16_t* format;
  std::int32_t DspProfile::*value;
};

// In the order of CKtvWnd::Item, which is also the order the edits are tested in.
const ItemInfo kItemInfo[CKtvWnd::kItems] = {
    {u"slider_mic_volume", u"edit_mic_volume", u"%ddB", &DspProfile::ktvMicVolume},
    {u"slider_bgmusic_volume", u"edit_bgmusic_volume", u"%ddB", &DspProfile::ktvMusicVolume},
    {u"slider_voice_changer", u"edit_voice_changer", u"%d", &DspProfile::ktvVoiceChanger},
    {u"slider_echo_level", u"edit_echo_level", u"%ddB", &DspProfile::ktvEchoLevel},
    {u"slider_echo_delay", u"edit_echo_delay", u"%dms", &DspProfile::ktvEchoDelay},
    {u"slider_reverb_level", u"edit_reverb_level", u"%d", &DspProfile::ktvReverbLevel},
    {u"slider_reverb_time", u"edit_reverb_time", u"%dms", &DspProfile::ktvReverbTime},
    {u"slider_treble", u"edit_treble", u"%d", &DspProfile::ktvTrebleGain},
    {u"slider_bass", u"edit_bass", u"%d", &DspProfile::ktvBassGain},
};

// The focus ring in the "right" direction.
const CKtvWnd::Item kRing[CKtvWnd::kItems] = {CKtvWnd::kMicVolume,  CKtvWnd::kMusicVolume, CKtvWnd::kVoiceChanger,
                                              CKtvWnd::kTreble,     CKtvWnd::kBass,        CKtvWnd::kEchoLevel,
                                              CKtvWnd::kEchoDelay,  CKtvWnd::kReverbLevel, CKtvWnd::kReverbTime};

}  // namespace

LPCTSTR CKtvWnd::GetWindowClassName() const { return u"KtvWnd"; }
CDuiString CKtvWnd::GetSkinFile() { return u"XML_KTV"; }

void CKtvWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

// Points into the manager's live profile, so a write through it takes effect at once; null without
// a manager, which callers test first.
std::int32_t* CKtvWnd::ModelValue(Item item) const {
  return mManager ? &(mManager->currentProfile.*kItemInfo[item].value) : nullptr;
}

void CKtvWnd::Send(Item item, int v) const {
  if (!mChannel) return;
  switch (item) {
    case kMicVolume: mChannel->KTV_Mic_Vol_Ctrl(v, false); break;
    case kMusicVolume: mChannel->KTV_Music_Vol_Ctrl(v, false); break;
    case kVoiceChanger: mChannel->KTV_Voice_Changer_Ctrl(v, false); break;
    case kEchoLevel: mChannel->KTV_Echo_Level_Ctrl(v, false); break;
    case kEchoDelay: mChannel->KTV_Echo_Delay_Ctrl(v, false); break;
    case kReverbLevel: mChannel->KTV_Reverb_Level_Ctrl(v, false); break;
    case kReverbTime: mChannel->KTV_Reverb_Time_Ctrl(v, false); break;
    case kTreble: mChannel->KTV_Treble_Gain_Ctrl(v, false); break;
    case kBass: mChannel->KTV_Bass_Gain_Ctrl(v, false); break;
    // The item count is no item; nothing is sent for it.
    case kItems: break;
  }
}

void CKtvWnd::ShowText(Item item, int v) {
  if (mEdits[item]) mEdits[item]->SetText(fmt16::FormatW(kItemInfo[item].format, v));
}

// Takes a wide integer so that a step beyond the int range can still be compared and pulled back.
// With a slider of 0 to 10, 25 becomes 10; without a slider no range is applied.
int CKtvWnd::Clamp(Item item, long long v) const {
  if (mSliders[item]) {
    if (v < mSliders[item]->GetMinValue()) v = mSliders[item]->GetMinValue();
    if (v > mSliders[item]->GetMaxValue()) v = mSliders[item]->GetMaxValue();
  }
  return static_cast<int>(v);
}

void CKtvWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  mHowling = dynamic_cast<COptionUI*>(m_pm.FindControl(u"option_howling_control"));
  // A control the skin lacks leaves a null entry here, which is why the methods test their
  // pointers before use.
  for (int i = 0; i < kItems; ++i) {
    mSliders[i] = dynamic_cast<CSliderUI*>(m_pm.FindControl(kItemInfo[i].slider));
    mEdits[i] = dynamic_cast<CEditUI*>(m_pm.FindControl(kItemInfo[i].edit));
  }
  if (!mManager) return;
  const DspProfile& p = mManager->currentProfile;
  if (mHowling) mHowling->Selected(p.ktvHowling != 0, false);
  for (int i = 0; i < kItems; ++i)
    if (mSliders[i]) mSliders[i]->SetValue(p.*kItemInfo[i].value);
  // The texts come from the profile rather than the sliders, so an item without a slider still
  // shows its value.
  for (int i = 0; i < kItems; ++i) ShowText(static_cast<Item>(i), p.*kItemInfo[i].value);
}

// Only the number at the start of the text counts, so the unit may be typed or left out: 12 in the
// echo delay box is shown again as 12ms if the slider's range allows it. Return and loss of focus
// both lead here, so one entry can be sent twice.
void CKtvWnd::SetItemEdit(Item item) {
  if (!mEdits[item]) return;
  const int v = Clamp(item, wstr::LeadingInt(mEdits[item]->GetText()));
  ShowText(item, v);
  if (mSliders[item]) mSliders[item]->SetValue(v);
  Send(item, v);
  if (std::int32_t* m = ModelValue(item)) *m = v;
}

void CKtvWnd::SetItemSlider(Item item) {
  if (!mSliders[item]) return;
  const int v = mSliders[item]->GetValue();
  // The text is replaced before the edit is focused and selected, so that the selection covers the
  // new number.
  ShowText(item, v);
  if (mEdits[item]) {
    m_pm.SetFocus(mEdits[item]);
    mEdits[item]->SetSelAll();
  }
  Send(item, v);
  if (std::int32_t* m = ModelValue(item)) *m = v;
}

// Steps from the text in the edit, not from the profile, so a number typed but not yet committed
// is the base: 7 typed over a stored 3 steps up to 8. At the end of the range the value stays put
// but is sent again.
void CKtvWnd::StepItem(Item item, bool up) {
  if (!mEdits[item]) return;
  const int v = Clamp(item, static_cast<long long>(wstr::LeadingInt(mEdits[item]->GetText())) + (up ? 1 : -1));
  ShowText(item, v);
  if (mSliders[item]) mSliders[item]->SetValue(v);
  mEdits[item]->SetSelAll();
  Send(item, v);
  if (std::int32_t* m = ModelValue(item)) *m = v;
}

void CKtvWnd::SetHowlingControl() {
  // A missing switch counts as off; the profile holds 0 or 1.
  const int v = mHowling && mHowling->IsSelected() ? 1 : 0;
  if (mChannel) mChannel->KTV_Howling_Ctrl(v, false);
  if (mManager) mManager->currentProfile.ktvHowling = v;
}

void CKtvWnd::Notify(TNotifyUI& msg) {
  WriteLog(u"Notify %s\n", msg.sType.c_str());
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  const CDuiString& t = msg.sType;
  // Matches by the start of the name and takes the first hit, so no edit name in the table may be
  // the beginning of another; the slider lookup below has the same rule.
  auto editItem = [&]() -> int {
    for (int i = 0; i < kItems; ++i)
      if (value_text::StartsWith(name, kItemInfo[i].edit)) return i;
    return -1;
  };
  auto sliderItem = [&]() -> int {
    for (int i = 0; i < kItems; ++i)
      if (value_text::StartsWith(name, kItemInfo[i].slider)) return i;
    return -1;
  };
  if (t == DUI_MSGTYPE_VALUECHANGED_UP || t == DUI_MSGTYPE_VALUECHANGED_DOWN) {
    if (const int i = editItem(); i >= 0) StepItem(static_cast<Item>(i), t == DUI_MSGTYPE_VALUECHANGED_UP);
  } else if (t == DUI_MSGTYPE_VALUECHANGED_LEFT || t == DUI_MSGTYPE_VALUECHANGED_RIGHT) {
    if (const int i = editItem(); i >= 0) {
      // The search has no end test: it stops because the ring holds every item once and the index
      // comes from the table.
      int pos = 0;
      while (kRing[pos] != i) ++pos;
      // Going left adds 8 instead of subtracting 1, which keeps the remainder from turning
      // negative: from position 0 it gives 8, the reverb time, and going right from 8 gives 9 % 9
      // = 0, the microphone volume.
      pos = (pos + (t == DUI_MSGTYPE_VALUECHANGED_RIGHT ? 1 : kItems - 1)) % kItems;
      if (CEditUI* next = mEdits[kRing[pos]]) m_pm.SetFocus(next);
    }
  } else if (t == DUI_MSGTYPE_RETURN || t == DUI_MSGTYPE_KILLFOCUS) {
    if (const int i = editItem(); i >= 0) SetItemEdit(static_cast<Item>(i));
  } else if (t == DUI_MSGTYPE_VALUECHANGED || t == DUI_MSGTYPE_MOVEVALUECHANGED) {
    if (const int i = sliderItem(); i >= 0) SetItemSlider(static_cast<Item>(i));
  } else if (t == DUI_MSGTYPE_SELECTCHANGED && value_text::StartsWith(name, u"option_howling_control")) {
    SetHowlingControl();
  }
  // The base class gets each message, whether or not a branch above has used it.
  WindowImplBase::Notify(msg);
}

void CKtvWnd::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  const CDuiString name = msg.pSender->GetName();
  // Closing with 0 takes nothing back: the changes are already stored and sent.
  if (wstr::EqualsNoCase(name, u"confirm_btn")) Close(1);
  else if (wstr::EqualsNoCase(name, u"closebtn")) Close(0);
}

int ShowKtvWnd(HWND parent, EqualizerManager* manager) {
  // Allocated with new because OnFinalMessage deletes it; the pointer must not be used once the
  // dialog has run.
  auto* dialog = new CKtvWnd();
  dialog->SetManager(manager, manager ? &manager->cmdChannel : nullptr);
  return dialog_frame::Run(dialog, parent, u"ktvwnd");
}
