// The input mixer: for the live input source, a matrix of its inputs (rows) against the
// six outputs (columns). In each cell the input is switched on or off for the output, its
// mix trim set by slider or edit box, and its phase shown. Every change is stored in the
// live settings and queued for the device at once.
#pragma once

#include "toolkit/window.h"

class EqualizerManager;
class HidCmdChannel;
class DspProfile;

namespace DuiLib {
class CEditUI;
class CLabelUI;
class COptionUI;
class CSliderUI;
}  // namespace DuiLib

class CMixerWnd : public DuiLib::WindowImplBase {
 public:
  static constexpr int kColumns = 8;  // in the layout; outputs 0..5 are used
  static constexpr int kOutputs = 6;
  static constexpr int kRows = 6;     // in the layout; at most four are used
  static constexpr int kSources = 7;

  DuiLib::LPCTSTR GetWindowClassName() const override;
  DuiLib::CDuiString GetSkinFile() override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;

  // Set by the launcher before the window is created.
  void SetSource(int source, EqualizerManager* manager);

  void BuildMixMatrix();
  void SetInputMixEnable(int o, int i);
  void SetInputMixPhase(int o, int i);
  void SetInputTrimEdit(int o, int i, bool keepFocus);
  void SetInputTrimSlider(int o, int i);
  void StepInputTrim(int o, int i, bool up);
  void MoveEditFocus(int o, int i, bool right);

  int InputCount() const { return mInputCount; }

 private:
  // True when (o, i) is a cell the dialog binds: output 0..5, input below the count.
  bool IsCell(int o, int i) const;
  std::int32_t& Mask(int o) const;
  std::int32_t& Trim(int i, int o) const;
  void SendMask(int o) const;
  void SendTrim(int i, int o, int v) const;
  void ShowTrim(int o, int i, int v);
  void FocusEdit(int o, int i);
  void EnableFollowsValue(int o, int i, int v);

  DuiLib::CControlUI* mCloseBtn = nullptr;
  DuiLib::CControlUI* mColumns[kColumns] = {};
  DuiLib::CControlUI* mCells[kColumns][kRows] = {};
  DuiLib::CControlUI* mCellGaps[kColumns][kRows - 1] = {};
  DuiLib::CControlUI* mRowHeads[kRows] = {};
  DuiLib::CControlUI* mRowHeadGaps[kRows - 1] = {};
  DuiLib::CControlUI* mSecondHeads[kRows] = {};
  DuiLib::CControlUI* mSecondHeadGaps[kRows - 1] = {};
  DuiLib::CLabelUI* mRowTitles[kRows] = {};
  DuiLib::COptionUI* mEnable[kColumns][kRows] = {};
  DuiLib::COptionUI* mPhase[kColumns][kRows] = {};
  DuiLib::CSliderUI* mTrimSlider[kColumns][kRows] = {};
  DuiLib::CEditUI* mTrimEdit[kColumns][kRows] = {};
  int mSource = 0;
  int mInputCount = 0;
  bool mInitialised = false;
  DspProfile* mProfile = nullptr;
  EqualizerManager* mManager = nullptr;
  HidCmdChannel* mChannel = nullptr;
};

// Runs the mixer over `parent` for `source`; 0, 1 or 2 by how it was closed.
int ShowMixerWnd(HWND parent, int source, EqualizerManager* manager);
// Closes the open mixer, if any, with `result` (from any thread); true when one was open.
bool CloseMixerWnd(UINT result);
HWND OpenMixerWnd();
