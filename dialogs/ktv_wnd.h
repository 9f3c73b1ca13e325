// The karaoke effects: nine values, each a slider with an edit box beside it, and the
// howling-suppression switch; every change is stored in the live settings and sent.
#pragma once

#include <cstdint>

#include "toolkit/window.h"

class EqualizerManager;
class HidCmdChannel;

namespace DuiLib {
class CEditUI;
class CSliderUI;
class COptionUI;
}  // namespace DuiLib

class CKtvWnd : public DuiLib::WindowImplBase {
 public:
  // The nine numeric items, in the order of the sliders.
  enum Item { kMicVolume, kMusicVolume, kVoiceChanger, kEchoLevel, kEchoDelay, kReverbLevel, kReverbTime,
              kTreble, kBass, kItems };

  DuiLib::LPCTSTR GetWindowClassName() const override;
  DuiLib::CDuiString GetSkinFile() override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;

  // Set before the window is created.
  void SetManager(EqualizerManager* manager, HidCmdChannel* channel) {
    mManager = manager;
    mChannel = channel;
  }

  // An item's commit, slider handler and step.
  void SetItemEdit(Item item);
  void SetItemSlider(Item item);
  void StepItem(Item item, bool up);
  void SetHowlingControl();

  void SetMicVolumeEdit() { SetItemEdit(kMicVolume); }
  void SetBgmusicVolumeEdit() { SetItemEdit(kMusicVolume); }
  void SetEchoLevelEdit() { SetItemEdit(kEchoLevel); }
  void SetEchoDelayEdit() { SetItemEdit(kEchoDelay); }
  void SetReverbLevelEdit() { SetItemEdit(kReverbLevel); }
  void SetReverbTimeEdit() { SetItemEdit(kReverbTime); }
  void SetVoiceChangerEdit() { SetItemEdit(kVoiceChanger); }
  void SetBassEdit() { SetItemEdit(kBass); }
  void SetTrebleEdit() { SetItemEdit(kTreble); }

 private:
  std::int32_t* ModelValue(Item item) const;
  void Send(Item item, int v) const;
  void ShowText(Item item, int v);
  int Clamp(Item item, long long v) const;

  EqualizerManager* mManager = nullptr;
  HidCmdChannel* mChannel = nullptr;
  DuiLib::COptionUI* mHowling = nullptr;
  DuiLib::CSliderUI* mSliders[kItems] = {};
  DuiLib::CEditUI* mEdits[kItems] = {};
};

// Runs the dialog over `parent`; 1 after confirm, else 0.
int ShowKtvWnd(HWND parent, EqualizerManager* manager);
