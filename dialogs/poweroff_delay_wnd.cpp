/*
 * Edits the power-off delay of the current profile through an edit box and a slider that follow
 * each other. Typed values and steps are clamped and go through Store, which updates both
 * controls, the profile and the device. Slider moves take a path of their own that leaves the
 * slider alone. The dialog is created by ShowPowerOffDelayWnd and deletes itself when its window
 * is gone.
 */
#include "dialogs/poweroff_delay_wnd.h"

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/log.h"
#include "app/shell/msg_wnd.h"
#include "core/equalizer_manager.h"
#include "dialogs/value_text.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/edit.h"
#include "toolkit/slider.h"

using namespace DuiLib;

LPCTSTR CPowerOffDelayWnd::GetWindowClassName() const { return u"PowerOffDelayWnd"; }
CDuiString CPowerOffDelayWnd::GetSkinFile() { return u"XML_POWEROFF_DELAY"; }

void CPowerOffDelayWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // This matches the new in ShowPowerOffDelayWnd; nothing may touch the object afterwards.
  delete this;
}

void CPowerOffDelayWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  mCloseBtn = m_pm.FindControl(u"closebtn");
  mValueEdit = dynamic_cast<CEditUI*>(m_pm.FindControl(u"value_edt"));
  mSlider = dynamic_cast<CSliderUI*>(m_pm.FindControl(u"slider_poweroff_delay"));
  const int delay = mManager ? mManager->currentProfile.powerOffDelay : 0;
  if (mValueEdit) mValueEdit->SetText(fmt16::FormatW(u"%d ms", delay));
  if (mSlider) mSlider->SetValue(delay);
}

// Expects a value already limited by ClampDelay, as both callers pass it; there is no range check
// here.
void CPowerOffDelayWnd::Store(int v, bool focus) {
  if (mValueEdit) mValueEdit->SetText(fmt16::FormatW(u"%d ms", v));
  if (mManager) {
    mManager->currentProfile.powerOffDelay = v;
    mManager->cmdChannel.Set_Power_Off_Time(v, false);
  }
  if (mSlider) mSlider->SetValue(v);
  if (focus && mValueEdit) {
    m_pm.SetFocus(mValueEdit);
    mValueEdit->SetSelAll();
  }
}

// Takes long long so that a step beyond the int range is still clamped correctly: 1001 gives 1000
// and -1 gives 0.
static int ClampDelay(long long v) { return v > CPowerOffDelayWnd::kMaxMs ? CPowerOffDelayWnd::kMaxMs : (v < 0 ? 0 : static_cast<int>(v)); }

// Reads the number at the start of the text, so "250 ms" gives 250, and a typed 5000 is stored as
// 1000. The edit is then rewritten with the stored value and its unit.
void CPowerOffDelayWnd::SetPowerOffDelayEdit(bool keepFocus) {
  if (!mValueEdit) return;
  Store(ClampDelay(wstr::LeadingInt(mValueEdit->GetText())), !keepFocus);
}

// Steps from the text in the edit, not from the stored delay, so a number typed but not yet
// committed is the starting point.
void CPowerOffDelayWnd::StepPowerOffDelay(bool up) {
  if (!mValueEdit) return;
  Store(ClampDelay(static_cast<long long>(wstr::LeadingInt(mValueEdit->GetText())) + (up ? 1 : -1)), true);
}

// Does what Store does except for setting the slider, which already stands at the value. The value
// is taken as the slider gives it, without ClampDelay, so the limits are those of the slider
// itself.
void CPowerOffDelayWnd::SetPowerOffDelaySlider() {
  if (!mSlider) return;
  const int v = mSlider->GetValue();
  if (mValueEdit) mValueEdit->SetText(fmt16::FormatW(u"%d ms", v));
  if (mManager) {
    mManager->currentProfile.powerOffDelay = v;
    mManager->cmdChannel.Set_Power_Off_Time(v, false);
  }
  if (mValueEdit) {
    m_pm.SetFocus(mValueEdit);
    mValueEdit->SetSelAll();
  }
}

void CPowerOffDelayWnd::Notify(TNotifyUI& msg) {
  WriteLog(u"Notify %s\n", msg.sType.c_str());
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  const CDuiString& t = msg.sType;
  // Both kinds of slider notification store and send the value at once, without waiting for
  // confirm.
  if ((t == DUI_MSGTYPE_VALUECHANGED || t == DUI_MSGTYPE_MOVEVALUECHANGED) &&
      value_text::StartsWith(name, u"slider_poweroff_delay")) {
    SetPowerOffDelaySlider();
  } else if (value_text::StartsWith(name, u"value_edt")) {
    if (t == DUI_MSGTYPE_VALUECHANGED_UP) StepPowerOffDelay(true);
    else if (t == DUI_MSGTYPE_VALUECHANGED_DOWN) StepPowerOffDelay(false);
    else if (t == DUI_MSGTYPE_RETURN) SetPowerOffDelayEdit(false);
    else if (t == DUI_MSGTYPE_KILLFOCUS) SetPowerOffDelayEdit(true);
  }
  WindowImplBase::Notify(msg);
}

void CPowerOffDelayWnd::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (msg.pSender == mCloseBtn) {
    Close(0);
    return;
  }
  const int result = dialog_frame::ResultForButton(msg.pSender->GetName());
  // Confirm commits text that was typed without Return, and passes true so that the focus is not
  // moved into a dialog about to close. A button that yields neither 1 nor 0 leaves the dialog
  // open.
  if (result == 1) {
    SetPowerOffDelayEdit(true);
    Close(1);
  } else if (result == 0) {
    Close(0);
  }
}

LRESULT CPowerOffDelayWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  if (uMsg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    StepPowerOffDelay(wParam == VK_UP);
    // The step gave the edit the focus; the same key must not reach it and step again.
    bHandled = TRUE;
  }
  return 0;
}

int ShowPowerOffDelayWnd(HWND parent, EqualizerManager* manager) {
  auto* dialog = new CPowerOffDelayWnd();
  // InitWindow reads the delay from the manager, so this has to come before Run.
  dialog->SetManager(manager);
  return dialog_frame::Run(dialog, parent, u"poweroffdelaywnd");
}
