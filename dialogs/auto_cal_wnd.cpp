#include "dialogs/auto_cal_wnd.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/shell/dpi_ladder.h"
#include "app/shell/log.h"
#include "app/shell/msg_wnd.h"
#include "core/dsp_profile.h"
#include "core/equalizer_manager.h"
#include "device/reply_records.h"
#include "dialogs/value_text.h"
#include "eqgraph/filter_math.h"
#include "eqgraph/sbutton.h"
#include "eqgraph/ui_equalizer_ac.h"
#include "platform/appmsg.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"

using namespace DuiLib;

namespace {

std::atomic<int> gPollPauseMs{500};
std::atomic<bool> gPacedByWindow{false};

// Posted by the poller to its own window when the pauses are paced; wParam: the marker's
// number. Nothing else posts it.
constexpr UINT kPaceMarker = WM_USER + 245;

// The open dialog's window. A handle is never reused, so a close posted to a handle
// whose window has gone fails harmlessly instead of reaching a freed object.
std::mutex gOpenLock;
HWND gOpenWnd = nullptr;

void SetOpenWnd(HWND hwnd) {
  std::lock_guard<std::mutex> lock(gOpenLock);
  gOpenWnd = hwnd;
}

}  // namespace

CAutoCalWnd::CAutoCalWnd() {
  for (int c = 0; c < kChannels; ++c) {
    mVisible[c] = 1;
    mBandCount[c] = kBands;
    for (int b = 0; b < kBands; ++b) mBands[c][b] = IrcBand{0.0f, 5.8f, eqmodel::kBandFrequencies[b], 1};
    // Evenly spaced starting frequencies in whole hertz, overwritten as measured points arrive: k
    // = 0 gives 20 and k = 60 gives 20 + 9907 = 9927.
    for (int k = 0; k < kSpectrumPoints; ++k) mSpectrum[c][k] = SpectrumPoint{0.0f, 20 + (19980 * k) / 121};
  }
}

// The poller works on this object's members, so the destructor has to stop it and wait before they
// go.
CAutoCalWnd::~CAutoCalWnd() {
  mStop = true;
  if (mPoller) {
    mPoller->Join();
    mPoller.reset();
  }
}

LPCTSTR CAutoCalWnd::GetWindowClassName() const { return u"AutoCalWnd"; }
CDuiString CAutoCalWnd::GetSkinFile() { return u"XML_AUTO_CAL"; }

void CAutoCalWnd::SetPollPause(int ms) { gPollPauseMs = ms < 0 ? 0 : ms; }
void CAutoCalWnd::SetPollPacedByWindow(bool paced) { gPacedByWindow = paced; }

void CAutoCalWnd::PollPause(HWND hwnd) {
  if (!gPacedByWindow.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(gPollPauseMs.load()));
    return;
  }
  // Messages to one window are handled in the order they were posted.
  const std::uint32_t mark = mPacePosted.fetch_add(1) + 1;
  if (!::PostMessage(hwnd, kPaceMarker, mark, 0)) return;
  while (mPaceHandled.load() < mark && !mStop.load() && ::IsWindow(hwnd))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The profile and channel pointers point into the manager, which must outlive the dialog. Call
// this before the window is created, because InitWindow reads both. A null manager leaves both
// null, and their users test for that.
void CAutoCalWnd::SetManager(EqualizerManager* manager) {
  mManager = manager;
  mProfile = manager ? &manager->currentProfile : nullptr;
  mChannel = manager ? &manager->cmdChannel : nullptr;
}

void CAutoCalWnd::OnFinalMessage(HWND hWnd) {
  // The window is gone: no pointer to it may outlive this point.
  if (mChannel) HidCmdChannel::ReleaseWindowSlot(mChannel->mAutoCalWnd, hWnd);
  {
    std::lock_guard<std::mutex> lock(gOpenLock);
    if (gOpenWnd == hWnd) gOpenWnd = nullptr;
  }
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

CControlUI* CAutoCalWnd::CreateControl(DuiStr pstrClass) {
  if (wstr::EqualsNoCase(pstrClass, u"CurveAc")) return new UIEqualizerAc();
  if (wstr::EqualsNoCase(pstrClass, u"SButton")) return new CSButtonUI();
  return nullptr;
}

template <class T>
static T* FindAs(CPaintManagerUI& pm, DuiStr name) {
  // The result is null both when the skin lacks the control and when it has another type, hence
  // the null tests wherever these pointers are used.
  return dynamic_cast<T*>(pm.FindControl(name));
}

void CAutoCalWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  mCloseBtn = m_pm.FindControl(u"closebtn");
  mDisplaySpk = FindAs<COptionUI>(m_pm, u"display_spk");
  mDisplayEq = FindAs<COptionUI>(m_pm, u"display_eq");
  mProgress = FindAs<CProgressUI>(m_pm, u"progress");
  mTips = m_pm.FindControl(u"tips");
  for (int n = 0; n < kChannels; ++n) {
    mChBox[n] = FindAs<COptionUI>(m_pm, fmt16::FormatW(u"ch_checkbox_%d", n));
    if (mChBox[n]) {
      mChBox[n]->SetVisible(true);
      mChBox[n]->Selected(true, false);
    }
    mVisible[n] = 1;
  }
  for (int n = 0; n < kPresets; ++n) mPresetBox[n] = FindAs<COptionUI>(m_pm, fmt16::FormatW(u"audio_effect_%d", n));
  mIrcEq = FindAs<COptionUI>(m_pm, u"irc_eq");
  mIrcDelay = FindAs<COptionUI>(m_pm, u"irc_delay");
  mIrcPhase = FindAs<COptionUI>(m_pm, u"irc_phase");
  mStartBtn = m_pm.FindControl(u"start_auto_cal");
  mCurveAc = FindAs<UIEqualizerAc>(m_pm, u"equalizer_ac");
  mSaveBtn = m_pm.FindControl(u"irc_save_data");
  mCancelBtn = m_pm.FindControl(u"irc_cancel_data");

  for (int n = 0; n < kChannels; ++n) {
    UpdateEqResponse(n);
    UpdateSpectrumCurve(n);
    // Without a profile each channel gets code 0 and is treated as an empty output, so no channel
    // can be selected.
    const SpeakerCode code = mProfile ? mProfile->outputs[n] : 0;
    const bool empty = code == 0;
    // Outputs with these codes are left out of the run just like empty ones, but their checkbox
    // gets a tooltip giving the reason.
    const bool subwoofer = code == 22 || code == 23 || code == 24;
    if (empty || subwoofer) {
      if (mChBox[n]) {
        mChBox[n]->Selected(false, false);
        mChBox[n]->SetEnabled(false);
        if (subwoofer) mChBox[n]->SetToolTip(u"${irc_subwoof_not_test}");
      }
      mVisible[n] = 0;
    }
  }
  ShowEqCurves();
  ShowSpectrumCurves();
  // The handle is handed to the channel last, once the control pointers and first curves are in
  // place.
  if (mChannel) mChannel->mAutoCalWnd = GetHWND();
}

// Adds the responses of the channel's bands point by point on a logarithmic frequency grid. The
// band count is limited to 0 to kBands, and with no bands the curve is zero throughout.
void CAutoCalWnd::UpdateEqResponse(int ch) {
  if (ch < 0 || ch >= kChannels) return;
  FilterMath::LogFrequencyGrid(48000.0, kCurvePoints, mEqX[ch]);
  double sum[kCurvePoints] = {};
  double one[kCurvePoints];
  const int count = mBandCount[ch] < 0 ? 0 : (mBandCount[ch] > kBands ? kBands : mBandCount[ch]);
  for (int b = 0; b < count; ++b) {
    const IrcBand& band = mBands[ch][b];
    FilterMath::PeakingEqResponse(48000.0, band.freq, band.gain, band.Q, mEqX[ch], one, kCurvePoints);
    for (int k = 0; k < kCurvePoints; ++k) sum[k] += one[k];
  }
  for (int k = 0; k < kCurvePoints; ++k) mEqY[ch][k] = sum[k];
}

void CAutoCalWnd::UpdateSpectrumCurve(int ch) {
  if (ch < 0 || ch >= kChannels) return;
  for (int k = 0; k < kSpectrumPoints; ++k) {
    mSpecX[ch][k] = static_cast<double>(mSpectrum[ch][k].freq);
    mSpecY[ch][k] = mSpectrum[ch][k].level;
  }
}

void CAutoCalWnd::ShowEqCurves() {
  // Switching the display off passes mNone and leaves mVisible alone, so the user's channel choice
  // is still there when the display is switched on again.
  if (mCurveAc) mCurveAc->setEqCurves(&mEqX[0][0], &mEqY[0][0], kChannels, 0, mDisplayEqOn ? mVisible : mNone);
}

void CAutoCalWnd::ShowSpectrumCurves() {
  if (mCurveAc)
    mCurveAc->setSpectrumCurves(&mSpecX[0][0], &mSpecY[0][0], kChannels, 0, mDisplaySpkOn ? mVisible : mNone);
}

void CAutoCalWnd::SetTips(const char16_t* key) {
  if (mTips) mTips->SetText(key);
}

void CAutoCalWnd::SetStartText(const char16_t* key) {
  if (mStartBtn) mStartBtn->SetText(key);
}

void CAutoCalWnd::EnableStartAndClose() {
  if (mStartBtn) mStartBtn->SetEnabled(true);
  if (mCloseBtn) mCloseBtn->SetEnabled(true);
}

// Waits for the poller but does not tell it to stop. During a run the caller must set mStop first,
// or the wait lasts until the device reports an end status. Does nothing when there is no poller.
void CAutoCalWnd::StopPoller() {
  if (mPoller) {
    mPoller->Join();
    mPoller.reset();
  }
}

void CAutoCalWnd::OnStartClick() {
  if (mIrcModel == 0) {
    const char16_t* const one[3] = {u"${confirm}", nullptr, nullptr};
    ShowMsgWndEx(GetHWND(), u"${tips}", u"${irc_option_warning_tips}", one, 1);
    return;
  }
  irc_eqmode = 0;
  for (int n = 0; n < kPresets; ++n) {
    if (mPresetBox[n] && mPresetBox[n]->IsSelected()) {
      irc_eqmode = n + 1;
      break;
    }
  }
  std::uint16_t mask = 0;
  for (int n = 0; n < kChannels; ++n)
    if (mChBox[n] && mChBox[n]->IsSelected()) mask |= static_cast<std::uint16_t>(1u << n);
  mIrcCh = mask;
  WriteLog(u"mIrcCh = 0x%x\n", mask);

  if (mRunning) {
    if (mChannel) mChannel->IRC_Ctrl(0, 0, 0, true);
    mStop = true;
    StopPoller();
    mRunning = false;
    if (mCloseBtn) mCloseBtn->SetEnabled(true);
    SetStartText(u"${start_irc}");
    SetTips(u"${irc_stoped}");
    mFinished = false;
  } else {
    // Without a processor nothing would ever report: the run does not start.
    if (!mChannel || !mChannel->IsConnected()) {
      WriteLog(u"AutoCal: no device connected\n");
      const char16_t* const one[3] = {u"${confirm}", nullptr, nullptr};
      ShowMsgWndEx(GetHWND(), u"${tips}", u"${device_connect_fail}", one, 1);
      return;
    }
    // A poller that ended by itself is still joinable: join it before the next run.
    StopPoller();
    SetStartText(u"${stop}");
    SetTips(u"${start_irc_tips}");
    if (mCloseBtn) mCloseBtn->SetEnabled(false);
    mStop = false;
    mRunning = true;
    mRunModel = mIrcModel;
    mRunCh = mIrcCh;
    mRunEqmode = irc_eqmode;
    mPoller = std::make_unique<zdev::ThreadRunner>();
    mPoller->Start(&CAutoCalWnd::AutoCalThread, this);
  }
  mApplied = false;
}

void CAutoCalWnd::Notify(TNotifyUI& msg) {
  WriteLog(u"Notify %s\n", msg.sType.c_str());
  CControlUI* sender = msg.pSender;
  const CDuiString name = sender ? sender->GetName() : CDuiString();
  if (msg.sType == DUI_MSGTYPE_CLICK && sender) {
    if (name == u"start_auto_cal") {
      OnStartClick();
      return;
    }
    const bool save = name == u"irc_save_data";
    const bool cancel = name == u"irc_cancel_data";
    if (save || cancel) {
      if (!mRunning && mFinished && !mApplied) {
        if (mChannel) {
          if (save) mChannel->IRC_Ctrl(2, 0, static_cast<std::uint8_t>(irc_eqmode), true);
          else mChannel->IRC_Ctrl(3, 0, 0, true);
        }
        SetTips(save ? u"${irc_applyed}" : u"${irc_canceled}");
        mApplied = true;
      } else {
        SetTips(u"${irc_start_tips}");
      }
    }
  } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && sender) {
    const int index = wstr::LeadingInt(sender->GetUserData());
    WriteLog(u"on option %s DUI_MSGTYPE_SELECTCHANGED index ", name.c_str());
    WriteLog(u"%d\n", index);
    auto* box = dynamic_cast<COptionUI*>(sender);
    const bool on = box && box->IsSelected();
    if (name == u"display_eq") {
      mDisplayEqOn = on;
      ShowEqCurves();
    } else if (name == u"display_spk") {
      mDisplaySpkOn = on;
      ShowSpectrumCurves();
    } else if (value_text::StartsWith(name, u"ch_checkbox_")) {
      if (index >= 0 && index < kChannels) mVisible[index] = on ? 1 : 0;
      ShowEqCurves();
      ShowSpectrumCurves();
    } else {
      int bit = 0;
      if (name == u"irc_eq") bit = 1;
      else if (name == u"irc_delay") bit = 2;
      else if (name == u"irc_phase") bit = 4;
      if (bit) {
        if (on) mIrcModel |= bit;
        else mIrcModel &= ~bit;
        WriteLog(u"mIrcModel %02x\n", mIrcModel);
      }
    }
  }
  WindowImplBase::Notify(msg);
}

void CAutoCalWnd::OnClick(TNotifyUI& msg) {
  // The sender is tested first because mCloseBtn is null when the skin has no such control, and
  // two null pointers would match.
  if (msg.pSender && msg.pSender == mCloseBtn) OnCloseRequest();
}

// A settled result closes with 1. An unsettled one is put to the user, who applies it (1) or
// discards it (0). Without a finished run the device is told to cancel and the dialog closes with
// 0.
void CAutoCalWnd::OnCloseRequest() {
  // Joined first, so that no poll can follow the final command to the device.
  StopPoller();
  if (mApplied) {
    Close(1);
    return;
  }
  if (mFinished) {
    if (ShowMsgWnd(GetHWND(), u"${tips}", u"${irc_apply_tips}") == 1) {
      if (mChannel) mChannel->IRC_Ctrl(2, 0, static_cast<std::uint8_t>(irc_eqmode), true);
      Close(1);
    } else {
      if (mChannel) mChannel->IRC_Ctrl(3, 0, 0, true);
      Close(0);
    }
    return;
  }
  if (mChannel) mChannel->IRC_Ctrl(3, 0, 0, true);
  Close(0);
}

LRESULT CAutoCalWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // The system uses the low four bits of wParam itself, so they are masked off: 0xF063 still
  // compares equal to SC_CLOSE, 0xF060.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    // Only this dialog closes, and only as its close button would.
    bHandled = TRUE;
    // During a run the request is swallowed, in line with the disabled close button.
    if (!mRunning) OnCloseRequest();
    return 0;
  }
  return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

LRESULT CAutoCalWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

// ---- The run ---------------------------------------------------------------------------

void CAutoCalWnd::AutoCalThread(void* dialog) {
  auto* pwm = static_cast<CAutoCalWnd*>(dialog);
  WriteLog(u"AutoCalThread begin\n");
  pwm->mFinished = false;
  pwm->mRunning = true;
  pwm->mStop = false;
  pwm->mPending = false;
  pwm->mIrcStatus = 0;
  HidCmdChannel* ch = pwm->mChannel;
  const HWND hwnd = pwm->GetHWND();
  if (ch) {
    ch->IRC_Sel_Test_Module(static_cast<std::uint8_t>(pwm->mRunModel), true);
    ch->IRC_Ctrl(1, pwm->mRunCh, static_cast<std::uint8_t>(pwm->mRunEqmode), true);
  }
  for (;;) {
    const int status = pwm->mIrcStatus.load();
    if (status == 10 || status == 11 || status == 12 || pwm->mStop) break;
    if (ch) ch->IRC_Get();
    pwm->PollPause(hwnd);
    const std::uint8_t c = pwm->mCurrentChannel.load();
    switch (pwm->mIrcStatus.load()) {
      case 7:
        if (ch) {
          for (int i = 0; i <= 12; ++i)
            ch->IRC_Get_Spectrum(c, static_cast<std::uint8_t>(9 * i), static_cast<std::uint8_t>(9 * i + 8));
          ch->IRC_Get_Spectrum(c, 117, 120);
        }
        break;
      case 8:
        if (ch) {
          ch->IRC_Get_EQ(c, 0, 5);
          ch->IRC_Get_EQ(c, 6, 10);
        }
        break;
      case 9:
        if (pwm->mPending.exchange(false)) break;
        ::PostMessage(hwnd, WM_IRC_PROGRESS, static_cast<WPARAM>(pwm->mProgressValue.load()), 0);
        break;
      case 14:
        if (ch) ch->IRC_Get_Distance(c, c);
        break;
      default:
        ::PostMessage(hwnd, WM_IRC_PROGRESS, static_cast<WPARAM>(pwm->mProgressValue.load()), 0);
        break;
    }
    pwm->PollPause(hwnd);
  }
  pwm->mRunning = false;
  WriteLog(u"AutoCalThread end, pwm->mIrcStatus=0x%x\n", pwm->mIrcStatus.load());
}

LRESULT CAutoCalWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  switch (uMsg) {
    case WM_IRC_VALUE:
      HandleIrcValue(wParam, lParam);
      break;
    case WM_IRC_PROGRESS:
      if (mProgress) mProgress->SetValue(static_cast<int>(wParam));
      break;
    case kPaceMarker:
      mPaceHandled = static_cast<std::uint32_t>(wParam);
      break;
    case WM_IRC_COMPLETED:
      SetTips(u"${irc_completed}");
      if (mCloseBtn) mCloseBtn->SetEnabled(true);
      break;
    case WM_IRC_FAILED:
      if (mCloseBtn) mCloseBtn->SetEnabled(true);
      SetTips(u"${irc_failed}");
      mFinished = false;
      break;
    case WM_IRC_STOPPED:
      if (mCloseBtn) mCloseBtn->SetEnabled(true);
      SetTips(u"${irc_stoped}");
      mFinished = false;
      break;
    default:
      break;
  }
  return result;
}

void CAutoCalWnd::HandleIrcValue(WPARAM wParam, LPARAM lParam) {
  mIrcStatus = static_cast<std::int32_t>(wParam);
  // Record codes carry a heap record that is released here, whatever happens to it.
  void* record = wParam >= DSP_IRC_DISTANCE && wParam <= DSP_IRC_NOISE_LEVEL ? reinterpret_cast<void*>(lParam) : nullptr;
  struct Release {
    void* p;
    ~Release() { std::free(p); }
  } release{record};
  if (mStop || wParam > DSP_IRC_NOISE_LEVEL) return;

  const int progress = static_cast<int>(lParam);
  switch (wParam) {
    case 0: mProgressValue = progress; break;
    case 1: SetTips(u"${detect_speaker}"); mProgressValue = progress; break;
    case 2: SetTips(u"${detect_level}"); mProgressValue = progress; break;
    case 3: SetTips(u"${detect_location}"); mProgressValue = progress; break;
    case 4: SetTips(u"${adjust_ch_volume}"); mProgressValue = progress; break;
    case 5: SetTips(u"${compensate_eq}"); mProgressValue = progress; break;
    case 6: SetTips(u"${test_freq_response}"); mProgressValue = progress; break;
    case 7:
    case 8: mCurrentChannel = static_cast<std::uint8_t>(lParam & 0xFF); break;
    case 9:
      SetTips(u"${test_freq_response}");
      mPending = true;
      break;
    case 10:
    case 12:
      SetTips(u"${irc_completed}");
      SetStartText(u"${start_irc}");
      EnableStartAndClose();
      mFinished = true;
      mProgressValue = progress;
      break;
    case 11: {
      SetStartText(u"${start_irc}");
      EnableStartAndClose();
      mFinished = false;
      static const char16_t* const kReasons[] = {u"${irc_failed_level}", u"${irc_failed_mic}",
                                                 u"${irc_failed_speaker}", u"${irc_failed_delay}",
                                                 u"${irc_failed_ch_volume}", u"${irc_failed_eq}"};
      if (lParam >= 0 && lParam < 6) SetTips(kReasons[lParam]);
      break;
    }
    case DSP_IRC_DISTANCE: {
      const auto* r = DspRecordIn<DSP_IRC_DISTANCE>(record);
      if (!r || r->ch < 0 || r->ch >= kChannels) break;
      CControlUI* label = m_pm.FindControl(fmt16::FormatW(u"ch_%d: ", r->ch));
      if (!label) break;
      mValueLabel[r->ch] = label;
      // The label and the rows that hold it: the layout keeps them hidden until the
      // processor reports a distance.
      for (CControlUI* c = label; c; c = c->GetParent()) c->SetVisible(true);
      label->SetText(fmt16::FormatW(u"%f", static_cast<double>(r->value)));
      break;
    }
    case DSP_IRC_EQ: {
      const auto* r = DspRecordIn<DSP_IRC_EQ>(record);
      if (!r) break;
      WriteLog(u"message DSP_IRC_EQ\n");
      if (r->ch < 0 || r->ch >= kChannels || r->band < 0 || r->band >= kBands) break;
      IrcBand& band = mBands[r->ch][r->band];
      band.freq = r->freq;
      band.Q = r->q;
      band.gain = r->gain;
      WriteLog(u"ch(%d), band(%d), freq=%d, Q=%1.2f, Gain=%.2f\n", r->ch, r->band, band.freq,
               static_cast<double>(band.Q), static_cast<double>(band.gain));
      if (r->band >= 10) {
        WriteLog(u"update EQ response\n");
        UpdateEqResponse(r->ch);
        ShowEqCurves();
        WriteLog(u"update EQ response end\n");
      }
      break;
    }
    case DSP_IRC_SPECTRUM: {
      const auto* r = DspRecordIn<DSP_IRC_SPECTRUM>(record);
      if (!r || r->ch < 0 || r->ch >= kChannels || r->band < 0 || r->band >= kSpectrumPoints) break;
      mSpectrum[r->ch][r->band].level = r->gain;
      mSpectrum[r->ch][r->band].freq = static_cast<std::int32_t>(r->freq);
      if (r->band == kSpectrumPoints - 1) {
        UpdateSpectrumCurve(r->ch);
        ShowSpectrumCurves();
      }
      break;
    }
    default:
      break;
  }
}

// ---- Launch ----------------------------------------------------------------------------

int ShowAutoCalWnd(HWND parent, EqualizerManager* manager) {
  auto* dialog = new CAutoCalWnd();
  dialog->SetManager(manager);
  int result = 0;
  DuiLib::RunOnUiThread([&] {
    dialog->Create(parent, u"updatefwwnd", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW);
    if (!dialog->GetHWND()) {  // its layout could not be loaded: the program is closing
      dialog->OnFinalMessage(nullptr);
      return;
    }
    SetOpenWnd(dialog->GetHWND());
    dialog->CenterWindow();
    if (parent) ::SendMessage(parent, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // The dialog frees itself when its window goes: nothing touches it after the run.
    result = static_cast<int>(dialog->ShowModal());
    if (parent) ::SendMessage(parent, WM_SYSCOMMAND, SC_RESTORE, 0);
  });
  SetOpenWnd(nullptr);
  return result;
}

bool CloseAutoCalWnd(UINT result) {
  std::lock_guard<std::mutex> lock(gOpenLock);
  // The lock is held across the post, so OnFinalMessage cannot clear the handle between the test
  // and its use. PostMessage does not wait for the window, which keeps the lock short. False means
  // that no dialog is open or the post failed.
  return gOpenWnd && ::PostMessage(gOpenWnd, WM_CLOSE, result, 0);
}

HWND OpenAutoCalWnd() {
  std::lock_guard<std::mutex> lock(gOpenLock);
  // This is a snapshot: the window may close as soon as the lock is released.
  return gOpenWnd;
}
