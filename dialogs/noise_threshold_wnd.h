// The input noise threshold: the noise level of each input of the current source as a
// number and a bar, refreshed twice a second while the device is connected, and the
// threshold itself (-60..-40 dB, or off), stored and sent at every change.
#pragma once

#include <atomic>

#include "toolkit/window.h"

class EqualizerManager;

namespace DuiLib {
class CEditUI;
class CProgressUI;
}  // namespace DuiLib

class CNoiseThresholdWnd : public DuiLib::WindowImplBase {
 public:
  static constexpr int kRows = 6;
  static constexpr std::uintptr_t kPollTimer = 0x1010;
  static constexpr int kOff = -61;  // the threshold value that means "off"
  static constexpr int kMax = -40;

  CNoiseThresholdWnd() = default;

  DuiLib::LPCTSTR GetWindowClassName() const override;
  DuiLib::CDuiString GetSkinFile() override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

  void SetManager(EqualizerManager* manager) { mManager = manager; }

  // Commits the edit's text (keepFocus: the edit lost the focus, which stays where it
  // went); steps the edit's value by one.
  void SetInputThresholdEdit(bool keepFocus = false);
  void StepInputThreshold(bool up);

 private:
  int EditValue() const;
  void Store(int v, bool focus);
  void ShowValue(int v);
  void OnNoise(LPARAM lParam);

  EqualizerManager* mManager = nullptr;
  DuiLib::CControlUI* mCloseBtn = nullptr;
  DuiLib::CEditUI* mValueEdit = nullptr;
  DuiLib::CProgressUI* mMeters[kRows] = {};
  DuiLib::CControlUI* mRowLabels[kRows] = {};
  DuiLib::CControlUI* mNoiseLabels[kRows] = {};
  DuiLib::CControlUI* mRowGroups[kRows] = {};
  int mInputCount = 0;
  std::atomic<bool> mStop{false};
};

// Runs the dialog over `parent`; 1 after "confirm_btn", else 0.
int ShowNoiseThresholdWnd(HWND parent, EqualizerManager* manager);
