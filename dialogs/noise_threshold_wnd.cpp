/*
 * Shows the input noise threshold of the current profile and applies changes to it. InitWindow
 * fills the edit, hides the rows the source does not use, registers the window with the command
 * channel and starts the poll timer. Each timer tick asks for noise levels; the reply comes back
 * as a window message whose record OnNoise shows and frees. Typed values, spin steps and arrow
 * keys all end in Store, which clamps, displays, saves and sends the value.
 */
#include "dialogs/noise_threshold_wnd.h"

#include <cstdlib>

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/language_texts.h"
#include "app/shell/log.h"
#include "app/shell/msg_wnd.h"
#include "core/dsp_profile.h"
#include "core/equalizer_manager.h"
#include "device/reply_records.h"
#include "dialogs/value_text.h"
#include "platform/appmsg.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/edit.h"
#include "toolkit/slider.h"

using namespace DuiLib;

LPCTSTR CNoiseThresholdWnd::GetWindowClassName() const { return u"NoiseThresholdWnd"; }
CDuiString CNoiseThresholdWnd::GetSkinFile() { return u"XML_NOISE_THRESHOLD"; }

void CNoiseThresholdWnd::OnFinalMessage(HWND hWnd) {
  // InitWindow put this window's handle into the channel, so the slot is given up here, while the
  // object still exists.
  if (mManager) HidCmdChannel::ReleaseWindowSlot(mManager->cmdChannel.mNoiseWnd, hWnd);
  WindowImplBase::OnFinalMessage(hWnd);
  // ShowNoiseThresholdWnd creates the dialog with new and does not delete it; the object ends
  // here, so no member may be used after this line.
  delete this;
}

void CNoiseThresholdWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  mCloseBtn = m_pm.FindControl(u"closebtn");
  mValueEdit = dynamic_cast<CEditUI*>(m_pm.FindControl(u"value_edt"));
  // Without a manager the dialog still opens: the threshold reads as off and the input count is 0,
  // which hides the rows.
  const int threshold = mManager ? mManager->currentProfile.inputThreshold : kOff;
  if (mValueEdit) mValueEdit->SetText(fmt16::FormatW(u"%ddBu", threshold));
  mInputCount = mManager ? DspProfile::GetInputChannelCount(mManager->currentProfile.inputSource) : 0;
  for (int i = 0; i < kRows; ++i) {
    mMeters[i] = dynamic_cast<CProgressUI*>(m_pm.FindControl(fmt16::FormatW(u"progress_%d", i)));
    mRowLabels[i] = m_pm.FindControl(fmt16::FormatW(u"in_%d", i));
    mNoiseLabels[i] = m_pm.FindControl(fmt16::FormatW(u"noise_%d", i));
    mRowGroups[i] = m_pm.FindControl(fmt16::FormatW(u"prg_group_%d", i));
    // The bar rests at -100 until the first reply arrives.
    if (mMeters[i]) mMeters[i]->SetValue(-100);
    // With two inputs, for example, rows 0 and 1 stay and rows 2 to 5 are hidden.
    if (i >= mInputCount) {
      if (mRowLabels[i]) mRowLabels[i]->SetVisible(false);
      if (mRowGroups[i]) mRowGroups[i]->SetVisible(false);
      // The row that holds both goes too, so that unused rows leave no gap and the
      // threshold below keeps its room in the dialog.
      CControlUI* row = mRowLabels[i] ? mRowLabels[i]->GetParent() : nullptr;
      // The parent is hidden only when label and group share it; otherwise it could hold other
      // controls that must stay visible.
      if (row && mRowGroups[i] && mRowGroups[i]->GetParent() == row) row->SetVisible(false);
    }
  }
  // A source without inputs of its own shows one line in place of the rows.
  if (CControlUI* tips = m_pm.FindControl(u"no_inputs_tips")) tips->SetVisible(mInputCount == 0);
  if (mManager) {
    mManager->cmdChannel.mNoiseWnd = GetHWND();
    // The connection is tested once, when the dialog opens; only then does polling start.
    if (mManager->cmdChannel.IsConnected()) SetTimer(kPollTimer, 500);
  }
  // Replaces the number written above. The test is <= and not ==, so a stored value below -61 also
  // reads as off.
  if (threshold <= kOff && mValueEdit) mValueEdit->SetText(LanguageTexts::Instance().GetText(u"${off}"));
}

// Turns the edit's text back into a number: the "off" text of the current language gives -61, and
// "-45dBu" gives -45. The result is not yet limited to the valid range; callers leave that to
// Store or clamp it themselves.
int CNoiseThresholdWnd::EditValue() const {
  if (!mValueEdit) return kOff;
  const CDuiString text = mValueEdit->GetText();
  if (text == LanguageTexts::Instance().GetText(u"${off}")) return kOff;
  return wstr::LeadingInt(text);
}

void CNoiseThresholdWnd::ShowValue(int v) {
  if (!mValueEdit) return;
  mValueEdit->SetText(v == kOff ? LanguageTexts::Instance().GetText(u"${off}") : fmt16::FormatW(u"%ddBu", v));
}

// Every change passes through here. A typed 5 becomes -40, and -200 becomes -61, which ShowValue
// displays as off. The clamp must come before the cast below, because it keeps the value within
// what int8_t can hold.
void CNoiseThresholdWnd::Store(int v, bool focus) {
  if (v > kMax) v = kMax;
  else if (v < kOff) v = kOff;
  WriteLog(u"on input threshold edit change to %d dB\n", v);
  ShowValue(v);
  if (mManager) {
    mManager->currentProfile.inputThreshold = v;
    mManager->cmdChannel.Input_Ch_Threshold_Ctrl(static_cast<std::int8_t>(v), false);
  }
  // After a commit caused by the edit losing the focus, the focus stays where it went.
  if (focus && mValueEdit) {
    m_pm.SetFocus(mValueEdit);
    mValueEdit->SetSelAll();
  }
}

// The flag is inverted on the way: keepFocus true means that Store must not pull the focus back
// into the edit.
void CNoiseThresholdWnd::SetInputThresholdEdit(bool keepFocus) { Store(EditValue(), !keepFocus); }

void CNoiseThresholdWnd::StepInputThreshold(bool up) {
  // The sum is made in long long so that a huge typed number cannot overflow int before it is
  // clamped. Off sits one step below the lowest threshold: up from -61 gives -60, and up from -40
  // stays at -40.
  const long long v = static_cast<long long>(EditValue()) + (up ? 1 : -1);
  Store(v > kMax ? kMax : (v < kOff ? kOff : static_cast<int>(v)), true);
}

void CNoiseThresholdWnd::Notify(TNotifyUI& msg) {
  WriteLog(u"Notify %s\n", msg.sType.c_str());
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (value_text::StartsWith(name, u"value_edt")) {
    if (msg.sType == DUI_MSGTYPE_VALUECHANGED_UP) StepInputThreshold(true);
    else if (msg.sType == DUI_MSGTYPE_VALUECHANGED_DOWN) StepInputThreshold(false);
    else if (msg.sType == DUI_MSGTYPE_RETURN) SetInputThresholdEdit(false);
    else if (msg.sType == DUI_MSGTYPE_KILLFOCUS) SetInputThresholdEdit(true);
  }
  // The base class gets every notification, including those already acted on above.
  WindowImplBase::Notify(msg);
}

void CNoiseThresholdWnd::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (msg.pSender == mCloseBtn) {
    Close(0);
    return;
  }
  const CDuiString name = msg.pSender->GetName();
  if (name == u"confirm_btn" || name == u"cancel_btn") {
    // The flag is set before the timer is killed, because a timer message already in the queue can
    // still arrive and must not send another request. Both buttons only end the dialog: committed
    // changes were already stored and sent, and cancel does not take them back.
    mStop = true;
    KillTimer(kPollTimer);
    Close(name == u"confirm_btn" ? 1 : 0);
  }
}

LRESULT CNoiseThresholdWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  if (uMsg == WM_DSP_VALUE && wParam == DSP_INPUT_NOISE) OnNoise(lParam);
  return result;
}

// Takes over the record that the message carries and releases it with free, so it must have been
// allocated to match. Label and bar differ in precision: a level of -57.8 is shown as -57.8, while
// the bar gets -57 because the cast drops the fraction.
void CNoiseThresholdWnd::OnNoise(LPARAM lParam) {
  auto* r = DspRecordIn<DSP_INPUT_NOISE>(reinterpret_cast<void*>(lParam));
  if (!r) return;
  for (int i = 0; i < mInputCount && i < kRows; ++i) {
    const float level = r->noise[i];
    if (mNoiseLabels[i]) mNoiseLabels[i]->SetText(fmt16::FormatW(u" %.1f", static_cast<double>(level)));
    if (mMeters[i]) mMeters[i]->SetValue(static_cast<int>(level));
  }
  std::free(r);
}

LRESULT CNoiseThresholdWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  // The request names the first and last input, counted from zero: four inputs ask for 0 to 3. The
  // input count must be above zero, or the last index would be -1 before its cast to an unsigned
  // byte.
  if (uMsg == WM_TIMER && wParam == kPollTimer) {
    WriteLog(u"WM_TIMER %d\n", static_cast<int>(kPollTimer));
    // A source without inputs of its own has nothing to read.
    if (!mStop && mInputCount > 0 && mManager)
      mManager->cmdChannel.Get_Input_Noise(0, static_cast<std::uint8_t>(mInputCount - 1), false);
  } else if (uMsg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    StepInputThreshold(wParam == VK_UP);
    // The step gave the edit the focus; the same key must not reach it and step again.
    bHandled = TRUE;
  }
  return 0;
}

int ShowNoiseThresholdWnd(HWND parent, EqualizerManager* manager) {
  auto* dialog = new CNoiseThresholdWnd();
  // The manager must be set before Run, since InitWindow reads the threshold and the input source
  // from it.
  dialog->SetManager(manager);
  return dialog_frame::Run(dialog, parent, kMsgWndName);
}
