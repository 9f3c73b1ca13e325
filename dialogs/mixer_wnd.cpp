/*
 * Shows and edits the input mix of one source as a matrix whose cells pair an output with an
 * input. SetSource supplies the live profile and the command channel, InitWindow settles the
 * number of inputs, and BuildMixMatrix binds the controls and fills them from the profile. From
 * then on Notify turns control names into cell indices and calls a handler, which stores the
 * value, sends it and brings slider, edit box and enable box into line. The handle of the open
 * window is shared under a lock, so other threads can query or close it.
 */
#include "dialogs/mixer_wnd.h"

#include <mutex>

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/language_texts.h"
#include "app/shell/log.h"
#include "core/dsp_profile.h"
#include "core/equalizer_manager.h"
#include "dialogs/value_text.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"

using namespace DuiLib;
using fmt16::FormatW;

namespace {

// Guards gOpenWnd, which the UI thread sets and clears while other threads may read it or post to
// it.
std::mutex gOpenLock;
HWND gOpenWnd = nullptr;

const char16_t* SourceTitleKey(int source) {
  static const char16_t* const kKeys[] = {u"${source_opt}", u"${source_coax}", u"${source_bt}", u"${source_aux}",
                                          u"${source_low}", u"${source_hi}",   u"${source_dmp}"};
  return source >= 0 && source < 7 ? kKeys[source] : u"";
}

}  // namespace

LPCTSTR CMixerWnd::GetWindowClassName() const { return u"MixerWnd"; }
CDuiString CMixerWnd::GetSkinFile() { return u"XML_MIXER"; }

void CMixerWnd::OnFinalMessage(HWND hWnd) {
  {
    // The lock ends with this block, before the base call and the delete. The handle is compared
    // first, so only the window that is registered clears the entry.
    std::lock_guard<std::mutex> lock(gOpenLock);
    if (gOpenWnd == hWnd) gOpenWnd = nullptr;
  }
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

// Must run before Create, because InitWindow reads the source, profile and channel. The pointers
// lead into the manager, which therefore has to outlive the dialog. With a null manager IsCell is
// false everywhere, so no cell is bound.
void CMixerWnd::SetSource(int source, EqualizerManager* manager) {
  mSource = source;
  mManager = manager;
  mProfile = manager ? &manager->currentProfile : nullptr;
  mChannel = manager ? &manager->cmdChannel : nullptr;
}

bool CMixerWnd::IsCell(int o, int i) const {
  return mProfile && mSource >= 0 && mSource < kSources && o >= 0 && o < kOutputs && i >= 0 && i < mInputCount;
}

// Neither accessor checks its indices or the profile, so callers test IsCell first. Each output
// has one mask with a bit per input: 0x05 means that inputs 0 and 2 feed it.
std::int32_t& CMixerWnd::Mask(int o) const { return mProfile->inputs[mSource][o]; }
// The profile orders trims by input, then output, while the control arrays go by output, then
// input; hence the swapped arguments.
std::int32_t& CMixerWnd::Trim(int i, int o) const { return mProfile->mixTrims[mSource][i][o]; }

void CMixerWnd::SendMask(int o) const {
  if (!mChannel) return;
  const std::int32_t mask = Mask(o);
  mChannel->Mix_Ch_Ctrl(0, static_cast<std::uint8_t>(mSource), static_cast<std::uint8_t>(o),
                        static_cast<std::uint8_t>(o), std::span<const std::int32_t>(&mask, 1), false);
}

void CMixerWnd::SendTrim(int i, int o, int v) const {
  if (!mChannel) return;
  // Keeps the low byte as a signed value: -3 becomes 0xFD, which is -3 again as int8_t.
  const std::int8_t trim = static_cast<std::int8_t>(v & 0xFF);
  mChannel->Input_Mix_Trim_Ctrl(0, static_cast<std::uint8_t>(mSource), static_cast<std::uint8_t>(i),
                                static_cast<std::uint8_t>(o), static_cast<std::uint8_t>(o),
                                std::span<const std::int8_t>(&trim, 1), false);
}

void CMixerWnd::ShowTrim(int o, int i, int v) {
  if (mTrimSlider[o][i]) mTrimSlider[o][i]->SetValue(v);
  if (mTrimEdit[o][i]) mTrimEdit[o][i]->SetText(FormatW(u"%d", v));
}

void CMixerWnd::FocusEdit(int o, int i) {
  if (CEditUI* e = mTrimEdit[o][i]) {
    m_pm.SetFocus(e);
    e->SetSelAll();
  }
}

void CMixerWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  // The rows are bounded by the layout and by the inputs the device has.
  mInputCount = DspProfile::GetInputChannelCount(mSource);
  if (mInputCount < 0) mInputCount = 0;
  if (mInputCount > kRows) mInputCount = kRows;
  // A channel that reports no inputs sets no limit here; the profile's count then stands.
  if (mChannel && mChannel->InputCount() > 0 && mInputCount > mChannel->InputCount())
    mInputCount = mChannel->InputCount();
  BuildMixMatrix();
  const SIZE init = m_pm.GetInitSize();
  const int k = m_pm.GetDPIObj()->GetScale();
  // The layout is drawn for all columns and rows, so the window shrinks by the hidden ones before
  // scaling. With four inputs the height loses (4 - 6) * 83 = -166 units, and at a scale of 125
  // the remainder is multiplied by 1.25.
  ResizeClient((init.cx - 230) * k / 100, (init.cy + (mInputCount - kRows) * 83) * k / 100);
  // Until this is set Notify skips the cell handlers, so filling the controls above cannot store
  // or send anything.
  mInitialised = true;
}

void CMixerWnd::BuildMixMatrix() {
  mCloseBtn = m_pm.FindControl(u"closebtn");
  const int n = mInputCount;
  for (int c = 0; c < kColumns; ++c) {
    mColumns[c] = m_pm.FindControl(FormatW(u"column_%d", c));
    if (mColumns[c] && c >= kOutputs) mColumns[c]->SetVisible(false);
    for (int r = 0; r < kRows; ++r) {
      mCells[c][r] = m_pm.FindControl(FormatW(u"box_%d_%d", c, r));
      if (mCells[c][r] && r >= n) mCells[c][r]->SetVisible(false);
      if (r < kRows - 1) {
        mCellGaps[c][r] = m_pm.FindControl(FormatW(u"box_grap_%d_%d", c, r));
        // n rows have n - 1 gaps between them. With n = 4, rows 4 and 5 and gaps 3 and 4 are
        // hidden.
        if (mCellGaps[c][r] && r >= n - 1) mCellGaps[c][r]->SetVisible(false);
      }
      // Controls outside the used cells stay null; the handlers turn such cells away through
      // IsCell.
      if (!IsCell(c, r)) continue;
      mEnable[c][r] = dynamic_cast<COptionUI*>(m_pm.FindControl(FormatW(u"box_enable_%d_%d", c, r)));
      mPhase[c][r] = dynamic_cast<COptionUI*>(m_pm.FindControl(FormatW(u"box_phase_%d_%d", c, r)));
      mTrimSlider[c][r] = dynamic_cast<CSliderUI*>(m_pm.FindControl(FormatW(u"box_volume_%d_%d", c, r)));
      mTrimEdit[c][r] = dynamic_cast<CEditUI*>(m_pm.FindControl(FormatW(u"box_edit_%d_%d", c, r)));
      const bool on = (Mask(c) >> r) & 1;
      if (mEnable[c][r]) mEnable[c][r]->Selected(on, false);
      const bool shownOn = mEnable[c][r] && mEnable[c][r]->IsSelected();
      // A cell that is off shows 0 whatever trim the profile holds; the stored trim is not changed
      // by opening the dialog.
      ShowTrim(c, r, shownOn ? Trim(r, c) : 0);
      if (mPhase[c][r]) mPhase[c][r]->Selected(mProfile->mixPhases[mSource][r][c] != 0, false);
    }
  }
  for (int r = 0; r < kRows; ++r) {
    mRowHeads[r] = m_pm.FindControl(FormatW(u"left_box_%d", r));
    mSecondHeads[r] = m_pm.FindControl(FormatW(u"second_%d", r));
    mRowTitles[r] = dynamic_cast<CLabelUI*>(m_pm.FindControl(FormatW(u"title_label_%d", r)));
    if (r >= n) {
      if (mRowHeads[r]) mRowHeads[r]->SetVisible(false);
      if (mSecondHeads[r]) mSecondHeads[r]->SetVisible(false);
      if (mRowTitles[r]) mRowTitles[r]->SetVisible(false);
    }
    if (r < kRows - 1) {
      mRowHeadGaps[r] = m_pm.FindControl(FormatW(u"left_grap_%d", r));
      mSecondHeadGaps[r] = m_pm.FindControl(FormatW(u"second_grap_%d", r));
      if (r >= n - 1) {
        if (mRowHeadGaps[r]) mRowHeadGaps[r]->SetVisible(false);
        if (mSecondHeadGaps[r]) mSecondHeadGaps[r]->SetVisible(false);
      }
    }
  }
  const CDuiString key = SourceTitleKey(mSource);
  const CDuiString title = key.empty() ? CDuiString() : LanguageTexts::Instance().GetText(key);
  for (int r = 0; r < n; ++r)
    if (mRowTitles[r]) mRowTitles[r]->SetText(FormatW(u"%s%d", title.c_str(), r + 1));
}

// Applies the state the enable box already has: first the mask bit, then the trim. Switching off
// stores a trim of 0, so the earlier level is lost and switching on again starts at 100.
void CMixerWnd::SetInputMixEnable(int o, int i) {
  if (!IsCell(o, i) || !mEnable[o][i]) return;
  const bool selected = mEnable[o][i]->IsSelected();
  WriteLog(u"selected value %d\n", selected ? 1 : 0);
  WriteLog(u"org channel %d input = 0x%02x\n", o, Mask(o));
  if (selected) {
    Mask(o) |= (1 << i);
    ShowTrim(o, i, Trim(i, o));
  } else {
    Mask(o) &= ~(1 << i);
    ShowTrim(o, i, 0);
  }
  WriteLog(u"set channel %d input = 0x%02x\n", o, Mask(o));
  SendMask(o);
  if (selected) {
    // An enabled cell must not stay at trim 0, since zero stands for off in this dialog. A trim
    // that is already set, for instance by EnableFollowsValue's callers, is kept.
    if (Trim(i, o) == 0) {
      Trim(i, o) = 100;
      SendTrim(i, o, 100);
    }
  } else {
    Trim(i, o) = 0;
    SendTrim(i, o, 0);
  }
  ShowTrim(o, i, Trim(i, o));
}

// The box only shows the model's mix phase: no command carries a per-cell phase, so a
// toggle is read and nothing else changes.
void CMixerWnd::SetInputMixPhase(int o, int i) {
  if (!IsCell(o, i) || !mPhase[o][i]) return;
  (void)mPhase[o][i]->IsSelected();
}

// Keeps the enable box in step with the trim: non-zero switches the cell on, zero switches it off.
// Callers store the trim first. If 40 is typed into a cell that is off, Trim is already 40 when
// SetInputMixEnable runs, so the default of 100 is not applied.
void CMixerWnd::EnableFollowsValue(int o, int i, int v) {
  COptionUI* box = mEnable[o][i];
  if (!box) return;
  if (v != 0 && !box->IsSelected()) {
    box->Selected(true, false);
    SetInputMixEnable(o, i);
  } else if (v == 0 && box->IsSelected()) {
    box->Selected(false, false);
    SetInputMixEnable(o, i);
  }
}

// Takes the number from the edit box, limits it to the slider's range and writes a limited value
// back to the box. With a maximum of 100, typing 250 shows, stores and sends 100. keepFocus means
// that the focus is left where it is.
void CMixerWnd::SetInputTrimEdit(int o, int i, bool keepFocus) {
  if (!IsCell(o, i) || !mTrimEdit[o][i]) return;
  int v = wstr::LeadingInt(mTrimEdit[o][i]->GetText());
  if (CSliderUI* s = mTrimSlider[o][i]) {
    if (v > s->GetMaxValue()) {
      v = s->GetMaxValue();
      mTrimEdit[o][i]->SetText(FormatW(u"%d", v));
    } else if (v < s->GetMinValue()) {
      v = s->GetMinValue();
      mTrimEdit[o][i]->SetText(FormatW(u"%d", v));
    }
    s->SetValue(v);
  }
  WriteLog(u"SetInputTrimEdit set in_ch %d out_ch %d volume to %ddB\n", i, o, v);
  Trim(i, o) = v;
  SendTrim(i, o, v);
  EnableFollowsValue(o, i, v);
  if (!keepFocus) FocusEdit(o, i);
}

void CMixerWnd::SetInputTrimSlider(int o, int i) {
  if (!IsCell(o, i) || !mTrimSlider[o][i]) return;
  const int v = mTrimSlider[o][i]->GetValue();
  WriteLog(u"SetInputTrimSlider set in_ch %d out_ch %d volume to %ddB\n", i, o, v);
  if (mTrimEdit[o][i]) mTrimEdit[o][i]->SetText(FormatW(u"%d", v));
  Trim(i, o) = v;
  SendTrim(i, o, v);
  EnableFollowsValue(o, i, v);
  FocusEdit(o, i);
}

// Steps from the slider's value, not from the typed text, and stops at the end of the range.
void CMixerWnd::StepInputTrim(int o, int i, bool up) {
  if (!IsCell(o, i) || !mTrimSlider[o][i] || !mTrimEdit[o][i]) return;
  CSliderUI* s = mTrimSlider[o][i];
  int v = s->GetValue() + (up ? 1 : -1);
  if (up && v > s->GetMaxValue()) v = s->GetMaxValue();
  if (!up && v < s->GetMinValue()) v = s->GetMinValue();
  WriteLog(u"SetInputTrimEdit set in_ch %d out_ch %d volume to %ddB\n", i, o, v);
  // The new text goes in before the focus moves, because a focus message makes Notify read the
  // edit box back and an old text would undo the step.
  mTrimEdit[o][i]->SetText(FormatW(u"%d", v));
  FocusEdit(o, i);
  SetInputTrimEdit(o, i, false);
}

// Moves along the outputs of one input and carries over to the next or previous input at the ends.
// Right from output 5 of input 0 leads to output 0 of input 1; left from output 0 of input 0 leads
// to output 5 of the last input.
void CMixerWnd::MoveEditFocus(int o, int i, bool right) {
  if (mInputCount <= 0) return;
  o += right ? 1 : -1;
  if (o >= kOutputs) {
    o = 0;
    ++i;
  } else if (o < 0) {
    o = kOutputs - 1;
    --i;
  }
  if (i >= mInputCount) i = 0;
  else if (i < 0) i = mInputCount - 1;
  if (IsCell(o, i)) FocusEdit(o, i);
}

void CMixerWnd::Notify(TNotifyUI& msg) {
  WriteLog(u"Notify %s\n", msg.sType.c_str());
  const CDuiString& t = msg.sType;
  if (mInitialised && t != DUI_MSGTYPE_CLICK && msg.pSender) {
    const CDuiString name = msg.pSender->GetName();
    int o = -1, i = -1;
    if (t == DUI_MSGTYPE_SELECTCHANGED) {
      if (value_text::TwoIndices(name, u"box_enable_", &o, &i)) SetInputMixEnable(o, i);
      else if (value_text::TwoIndices(name, u"box_phase_", &o, &i)) SetInputMixPhase(o, i);
    } else if (t == DUI_MSGTYPE_VALUECHANGED || t == DUI_MSGTYPE_MOVEVALUECHANGED) {
      // Dragging and the final slider change take the same path, so the trim is stored and sent
      // during the drag too.
      if (value_text::TwoIndices(name, u"box_volume_", &o, &i)) SetInputTrimSlider(o, i);
    } else if (value_text::TwoIndices(name, u"box_edit_", &o, &i)) {
      // Names carry the output first: box_edit_2_1 is output 2, input 1. Losing the focus commits
      // the text with keepFocus true, as taking the focus back would trap the user in the box.
      if (t == DUI_MSGTYPE_VALUECHANGED_UP) StepInputTrim(o, i, true);
      else if (t == DUI_MSGTYPE_VALUECHANGED_DOWN) StepInputTrim(o, i, false);
      else if (t == DUI_MSGTYPE_VALUECHANGED_LEFT) MoveEditFocus(o, i, false);
      else if (t == DUI_MSGTYPE_VALUECHANGED_RIGHT) MoveEditFocus(o, i, true);
      else if (t == DUI_MSGTYPE_RETURN || t == DUI_MSGTYPE_SETFOCUS) SetInputTrimEdit(o, i, false);
      else if (t == DUI_MSGTYPE_KILLFOCUS) SetInputTrimEdit(o, i, true);
    }
  }
  WindowImplBase::Notify(msg);
}

void CMixerWnd::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (msg.pSender == mCloseBtn) {
    Close(0);
    return;
  }
  const int result = dialog_frame::ResultForButton(msg.pSender->GetName());
  if (result >= 0) Close(static_cast<UINT>(result));
}

int ShowMixerWnd(HWND parent, int source, EqualizerManager* manager) {
  auto* dialog = new CMixerWnd();
  dialog->SetSource(source, manager);
  int result = 0;
  DuiLib::RunOnUiThread([&] {
    dialog->Create(parent, u"MixerWnd", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW);
    // No window means no final message, so OnFinalMessage is called by hand to delete the dialog.
    // The return leaves only the lambda, and the result stays 0.
    if (!dialog->GetHWND()) {  // its layout could not be loaded: the program is closing
      dialog->OnFinalMessage(nullptr);
      return;
    }
    {
      // The lock must be released before ShowModal: OnFinalMessage and CloseMixerWnd take the same
      // non-recursive mutex while the dialog runs.
      std::lock_guard<std::mutex> lock(gOpenLock);
      gOpenWnd = dialog->GetHWND();
    }
    dialog->CenterWindow();
    result = static_cast<int>(dialog->ShowModal());
  });
  std::lock_guard<std::mutex> lock(gOpenLock);
  gOpenWnd = nullptr;
  return result;
}

bool CloseMixerWnd(UINT result) {
  std::lock_guard<std::mutex> lock(gOpenLock);
  // Posting returns without waiting for the UI thread, and wParam carries the result that the
  // modal run hands back.
  return gOpenWnd && ::PostMessage(gOpenWnd, WM_CLOSE, result, 0);
}

HWND OpenMixerWnd() {
  std::lock_guard<std::mutex> lock(gOpenLock);
  return gOpenWnd;
}
