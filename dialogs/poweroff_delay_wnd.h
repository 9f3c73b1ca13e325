// The power-off delay: 0..1000 ms as an edit box and a slider, stored and sent at every
// change; confirm commits the edit once more.
#pragma once

#include "toolkit/window.h"

class EqualizerManager;

namespace DuiLib {
class CEditUI;
class CSliderUI;
}  // namespace DuiLib

class CPowerOffDelayWnd : public DuiLib::WindowImplBase {
 public:
  static constexpr int kMaxMs = 1000;

  DuiLib::LPCTSTR GetWindowClassName() const override;
  DuiLib::CDuiString GetSkinFile() override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

  void SetManager(EqualizerManager* manager) { mManager = manager; }

  // keepFocus: the edit lost the focus, which stays where it went.
  void SetPowerOffDelayEdit(bool keepFocus = false);
  void StepPowerOffDelay(bool up);
  void SetPowerOffDelaySlider();

 private:
  void Store(int v, bool focus);

  EqualizerManager* mManager = nullptr;
  DuiLib::CControlUI* mCloseBtn = nullptr;
  DuiLib::CEditUI* mValueEdit = nullptr;
  DuiLib::CSliderUI* mSlider = nullptr;
};

// Runs the dialog over `parent`; 1 after confirm, else 0.
int ShowPowerOffDelayWnd(HWND parent, EqualizerManager* manager);
