// The room-correction dialog: which outputs take part, which corrections the processor
// makes and with which equaliser preset; it starts and stops the processor's run, follows
// it with a poller thread, shows the measured spectra and the correction curves per
// output, and finally has the processor keep or discard the result.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/model_constants.h"
#include "device/thread_runner.h"
#include "toolkit/window.h"

class EqualizerManager;
class HidCmdChannel;
class DspProfile;
class UIEqualizerAc;

namespace DuiLib {
class COptionUI;
class CProgressUI;
}  // namespace DuiLib

class CAutoCalWnd : public DuiLib::WindowImplBase {
 public:
  static constexpr int kChannels = eqmodel::kChannels;
  static constexpr int kBands = eqmodel::kBands;
  static constexpr int kSpectrumPoints = 121;
  static constexpr int kCurvePoints = 512;
  static constexpr int kPresets = 9;

  CAutoCalWnd();
  ~CAutoCalWnd() override;

  DuiLib::LPCTSTR GetWindowClassName() const override;
  DuiLib::CDuiString GetSkinFile() override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* CreateControl(DuiLib::DuiStr pstrClass) override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  // Set by the launcher before the window is created.
  void SetManager(EqualizerManager* manager);

  void UpdateEqResponse(int ch);
  void UpdateSpectrumCurve(int ch);

  // The poller: starts the run and asks for the status every pass until the processor
  // reports done, failure or exit, or the dialog sets the stop flag.
  static void AutoCalThread(void* dialog);

  // The pause the poller makes twice a pass (500 ms in the program). Process-wide.
  static void SetPollPause(int ms);
  // For tests, which set the poller's pace instead of a time: with `paced` on, each pause
  // lasts until the window has handled every message posted to it before the pause (the
  // status the last request brought among them), or until the run is stopped or the
  // window is gone. Process-wide; off in the program.
  static void SetPollPacedByWindow(bool paced);

  // Shared with the poller.
  std::atomic<std::int32_t> mIrcStatus{0};
  // The UI thread's own: the run's channels, corrections and preset as last chosen.
  std::uint16_t mIrcCh = 0;
  std::int32_t mIrcModel = 7;
  std::int32_t irc_eqmode = 0;

  // Read-back for the program's own checks of the run.
  bool IsRunning() const { return mRunning.load(); }
  bool IsFinished() const { return mFinished.load(); }
  bool IsApplied() const { return mApplied; }
  float BandGain(int ch, int band) const { return mBands[ch][band].gain; }
  float SpectrumLevel(int ch, int point) const { return mSpectrum[ch][point].level; }

 private:
  struct IrcBand {
    float gain;
    float Q;
    std::int32_t freq;
    std::uint8_t enable;
  };
  struct SpectrumPoint {
    float level;
    std::int32_t freq;
  };

  void OnStartClick();
  void OnCloseRequest();
  void StopPoller();
  void HandleIrcValue(WPARAM wParam, LPARAM lParam);
  void ShowEqCurves();
  void ShowSpectrumCurves();
  void SetTips(const char16_t* key);
  void SetStartText(const char16_t* key);
  void EnableStartAndClose();

  DuiLib::CControlUI* mCloseBtn = nullptr;
  unsigned char mVisible[kChannels];
  unsigned char mNone[kChannels] = {};
  IrcBand mBands[kChannels][kBands];
  std::int32_t mBandCount[kChannels];
  SpectrumPoint mSpectrum[kChannels][kSpectrumPoints];
  double mEqX[kChannels][kCurvePoints] = {};
  double mEqY[kChannels][kCurvePoints] = {};
  double mSpecX[kChannels][kSpectrumPoints] = {};
  double mSpecY[kChannels][kSpectrumPoints] = {};

  UIEqualizerAc* mCurveAc = nullptr;
  DuiLib::CControlUI* mTips = nullptr;
  DuiLib::CProgressUI* mProgress = nullptr;
  DuiLib::COptionUI* mDisplaySpk = nullptr;
  DuiLib::COptionUI* mDisplayEq = nullptr;
  DuiLib::CControlUI* mStartBtn = nullptr;
  DuiLib::COptionUI* mChBox[kChannels] = {};
  DuiLib::COptionUI* mPresetBox[kPresets] = {};
  DuiLib::COptionUI* mIrcEq = nullptr;
  DuiLib::COptionUI* mIrcDelay = nullptr;
  DuiLib::COptionUI* mIrcPhase = nullptr;
  DuiLib::CControlUI* mValueLabel[kChannels] = {};
  DuiLib::CControlUI* mSaveBtn = nullptr;
  DuiLib::CControlUI* mCancelBtn = nullptr;

  std::atomic<std::uint8_t> mCurrentChannel{0};
  std::atomic<bool> mRunning{false};
  std::atomic<bool> mStop{false};
  // The paced pauses: markers posted by the poller and the last one the window handled.
  std::atomic<std::uint32_t> mPacePosted{0};
  std::atomic<std::uint32_t> mPaceHandled{0};
  void PollPause(HWND hwnd);
  std::atomic<bool> mPending{false};
  bool mApplied = false;

  const DspProfile* mProfile = nullptr;
  EqualizerManager* mManager = nullptr;
  HidCmdChannel* mChannel = nullptr;
  std::unique_ptr<zdev::ThreadRunner> mPoller;

  // What the poller starts the run with, taken at the start click before the poller
  // exists: the options stay free to change while the run goes on.
  std::int32_t mRunModel = 7;
  std::uint16_t mRunCh = 0;
  std::int32_t mRunEqmode = 0;

  std::atomic<bool> mFinished{false};
  std::atomic<std::int32_t> mProgressValue{0};
  bool mDisplayEqOn = true;
  bool mDisplaySpkOn = true;
};

// Runs the dialog over `parent` (minimised meanwhile) and returns 1 when the processor's
// settings may have changed (a result kept or discarded here, or a disconnection closed
// it), else 0.
int ShowAutoCalWnd(HWND parent, EqualizerManager* manager);

// Closes the open room-correction dialog, if there is one, with `result`. Callable from
// any thread; true when a dialog was open.
bool CloseAutoCalWnd(UINT result);
// The open room-correction dialog's window, or null.
HWND OpenAutoCalWnd();
