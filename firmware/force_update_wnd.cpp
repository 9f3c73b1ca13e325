#include "firmware/force_update_wnd.h"

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/log.h"
#include "app/shell/msg_wnd.h"
#include "device/hid_cmd_channel.h"
#include "firmware/builtin_images.h"
#include "firmware/update_fw_wnd.h"
#include "firmware/update_texts.h"
#include "platform/appmsg.h"
#include "platform/format.h"
#include "platform/systime.h"
#include "platform/wstr.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"

using namespace DuiLib;

namespace {

std::atomic<CForceUpdateWnd*> g_instance{nullptr};
std::atomic<bool> g_running{false};

constexpr std::uint32_t kFactoryDelayMs = 1000;

std::u16string CutPath(const std::u16string& p) {
  // Keeps at most 259 units, which leaves the last of the 260 for the terminator.
  return p.substr(0, wstr::WideCutLength(p, fw::kPathUnits - 1));
}

// The images lie in a private temporary folder: the window names the file only.
std::u16string FileName(const std::u16string& p) {
  const size_t slash = p.find_last_of(u"/\\");
  return slash == std::u16string::npos ? p : p.substr(slash + 1);
}

}  // namespace

CForceUpdateWnd::CForceUpdateWnd() = default;

CForceUpdateWnd::~CForceUpdateWnd() {
  // The workers use this object: stop a transfer and wait for whatever still runs.
  m_stop.store(1);
  JoinWorker();
}

LPCTSTR CForceUpdateWnd::GetWindowClassName() const { return u"ForceUpdateWnd"; }
CDuiString CForceUpdateWnd::GetSkinFile() { return u"XML_FORCE_UPDATE"; }

void CForceUpdateWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // The launcher's flag must be written before the object deletes itself below. The exchange
  // clears g_instance only if it still points to this dialog.
  if (m_finishedOut) *m_finishedOut = m_finished;
  CForceUpdateWnd* self = this;
  g_instance.compare_exchange_strong(self, nullptr);
  delete this;
}

void CForceUpdateWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  m_pCloseBtn = m_pm.FindControl(u"closebtn");
  m_pFactory = dynamic_cast<COptionUI*>(m_pm.FindControl(u"check_box_facotry"));
  m_pMcuFile = m_pm.FindControl(u"mcu_file");
  m_pFlashFile = m_pm.FindControl(u"flash_file");
  m_pUpdateBtn = m_pm.FindControl(u"update_btn");
  m_pCancelBtn = m_pm.FindControl(u"cancel_btn");
  m_pTips = m_pm.FindControl(u"update_tips");
  m_pMcuProgress = dynamic_cast<CProgressUI*>(m_pm.FindControl(u"mcu_progress"));
  m_pFlashProgress = dynamic_cast<CProgressUI*>(m_pm.FindControl(u"flash_progress"));
}

void CForceUpdateWnd::SetChannel(HidCmdChannel* channel) {
  m_channel = channel;
  m_engine = channel ? std::make_unique<fw::UpgradeEngine>(channel) : nullptr;
}

void CForceUpdateWnd::SetImagePaths(const std::u16string& mcuPath, const std::u16string& flashPath) {
  if (!mcuPath.empty()) {
    m_mcuPath = CutPath(mcuPath);
    if (m_pMcuFile) m_pMcuFile->SetText(FileName(m_mcuPath));
  }
  if (!flashPath.empty()) {
    m_flashPath = CutPath(flashPath);
    if (m_pFlashFile) m_pFlashFile->SetText(FileName(m_flashPath));
  }
}

void CForceUpdateWnd::Notify(TNotifyUI& msg) {
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  WriteLog(u"Notify %s\n", msg.sType);
  if (msg.sType == DUI_MSGTYPE_SETFOCUS) {
    WriteLog(u"on %s DUI_MSGTYPE_SETFOCUS\n", name);
    // Focus messages from controls whose name begins with this prefix stop here and do not reach
    // the base class.
    if (name.rfind(u"file_path_edt", 0) == 0) return;
  }
  WindowImplBase::Notify(msg);
}

void CForceUpdateWnd::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  const CDuiString name = msg.pSender->GetName();
  if (msg.pSender == m_pCloseBtn || wstr::EqualsNoCase(name, u"cancel_btn") || wstr::EqualsNoCase(name, u"finish_btn")) {
    Close(0);
  } else if (wstr::EqualsNoCase(name, u"update_btn")) {
    BeginUpdate();
  }
}

LRESULT CForceUpdateWnd::OnClose(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (WorkerRunning()) {
    // Not while a worker uses the dialog: a transfer is told to stop, and the dialog
    // closes once the worker has reported its end.
    m_stop.store(1);
    // -1 stands for no pending close, so a requested result of 0 still counts as one.
    m_pendingClose = static_cast<int>(wParam);
    WriteLog(u"CForceUpdateWnd: close waits for the update thread\n");
    bHandled = TRUE;
    return 0;
  }
  bHandled = FALSE;
  return 0;
}

LRESULT CForceUpdateWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    bHandled = TRUE;
    // The user's close (the system menu, Alt+F4) waits for the transfer or the factory
    // reset: stopping a transfer would leave the processor in its boot loader.
    if (WorkerRunning()) {
      WriteLog(u"CForceUpdateWnd: no close while the update runs\n");
      return 0;
    }
    Close(0);
    return 0;
  }
  return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

void CForceUpdateWnd::EnableButtons(bool enable) {
  // The factory check box is left out, so it can still be changed during a transfer;
  // ContinueUpdate reads it only when the images are through.
  for (CControlUI* c : {m_pUpdateBtn, m_pCancelBtn, m_pCloseBtn})
    if (c) c->SetEnabled(enable);
}

void CForceUpdateWnd::SetTips(const std::u16string& text, bool failure) {
  if (!m_pTips) return;
  m_pTips->SetText(text);
  if (auto* label = dynamic_cast<CLabelUI*>(m_pTips)) label->SetTextColor(failure ? fw::kFailureColor : fw::kStatusColor);
}

// Posting returns without waiting for the UI thread. A worker that waited for its message to be
// handled would deadlock with JoinWorker, which the handler calls.
void CForceUpdateWnd::Post(UINT msg, WPARAM wParam) { ::PostMessage(GetHWND(), msg, wParam, 0); }

void CForceUpdateWnd::StartWorker(void (*routine)(void*)) {
  // Assigning to a std::thread that is still joinable terminates the program, so the old one is
  // joined first.
  JoinWorker();
  m_worker = std::thread(routine, this);
}

void CForceUpdateWnd::JoinWorker() {
  if (m_worker.joinable()) m_worker.join();
}

void CForceUpdateWnd::BeginUpdate() {
  WriteLogA("%s\n", __PRETTY_FUNCTION__);
  if (!m_channel || !m_channel->IsConnected() || WorkerRunning()) return;
  m_channel->DisableCmdQueue();
  m_stop.store(0);
  m_failed = false;
  const bool haveMcu = m_pMcuFile && !m_pMcuFile->GetText().empty();
  const bool haveFlash = m_pFlashFile && !m_pFlashFile->GetText().empty();
  if (m_step.load() == 0 && haveMcu) {
    m_step.store(1);
    if (m_pMcuProgress) m_pMcuProgress->SetValue(0);
    if (m_pFlashProgress) m_pFlashProgress->SetValue(0);
    EnableButtons(false);
    SetTips(fw::LanguageText(u"${update_check_mcu}"));
  } else if (m_step.load() == 1 && haveFlash) {
    m_step.store(2);
    SetTips(fw::LanguageText(u"${update_check_flash}"));
  } else {
    SetTips(fw::LanguageText(u"${update_no_file}"));
    if (m_pMcuProgress) m_pMcuProgress->SetValue(0);
    if (m_pFlashProgress) m_pFlashProgress->SetValue(0);
    return;
  }
  StartWorker(&CForceUpdateWnd::ForceUpdateThread);
}

void CForceUpdateWnd::ForceUpdateThread(void* wnd) {
  auto* self = static_cast<CForceUpdateWnd*>(wnd);
  const int step = self->m_step.load();
  if (step != 1 && step != 2) return;
  // The engine exists here because SetChannel makes one for every non-null channel, and
  // BeginUpdate starts no worker without a channel.
  fw::UpgradeEngine& engine = *self->m_engine;
  if (engine.UpgradeStart(step == 1 ? self->m_mcuPath : self->m_flashPath) != fw::UPG_OK) {
    self->Post(WM_UPGRADE_LOAD_FAILED);
    return;
  }
  self->Post(step == 1 ? WM_UPGRADE_START_MCU : WM_UPGRADE_START_FLASH);
  std::uint8_t p = 0;
  bool ended = false;
  while (self->m_stop.load() != 1) {
    p = engine.UpgradeProcess();
    // Values 0 to 100 are a percentage to show; anything above ends the transfer. Of those,
    // UPG_PROGRESS_FAIL is posted as a failure and any other as done.
    if (p > 100) {
      ended = true;
      break;
    }
    self->Post(WM_UPGRADE_PROGRESS, p);
  }
  if (!ended) {
    // Stopped from outside: the transfer did not complete.
    engine.Abort();
    p = fw::UPG_PROGRESS_FAIL;
  }
  self->Post(p == fw::UPG_PROGRESS_FAIL ? WM_UPGRADE_FAILED : WM_UPGRADE_DONE);
}

bool CForceUpdateWnd::ContinueUpdate() {
  if (WorkerRunning()) {
    // The device was back before the worker reported its end: go on once it has.
    m_continuePending = true;
    return true;
  }
  // After a failed transfer the processor may run its boot loader: it is read and met
  // as any connection is.
  if (m_failed) return false;
  const int step = m_step.load();
  if (step == 1 && !m_flashPath.empty()) {
    BeginUpdate();
    return true;
  }
  if (step == 1 || step == 2) {
    if (m_pFactory && m_pFactory->IsSelected()) {
      SetTips(fw::LanguageText(u"${update_factory}"));
      ResetMcuFactoryDefault();
      return true;
    }
    SetTips(fw::LanguageText(u"${update_finish}"));
    m_finished = true;
  } else {
    m_finished = true;
    if (step == 3) SetTips(fw::LanguageText(u"${update_finish}"));
  }
  EnableButtons(true);
  m_step.store(0);
  if (m_finished) ShowFinished();
  return true;
}

void CForceUpdateWnd::ShowFinished() {
  // Nothing is left to update: one highlighted button closes the window.
  CControlUI* finish = m_pm.FindControl(u"finish_btn");
  if (!finish) return;
  if (m_pUpdateBtn) m_pUpdateBtn->SetVisible(false);
  if (m_pCancelBtn) m_pCancelBtn->SetVisible(false);
  finish->SetVisible(true);
  m_pm.SetFocus(finish);
}

void CForceUpdateWnd::ResetMcuFactoryDefault() {
  WriteLogA("%s\n", "CForceUpdateWnd::ResetMcuFactoryDefault");
  if (WorkerRunning()) return;
  // With step 3 set, the next ContinueUpdate, after the reset device has come back, takes the last
  // branch there and finishes instead of resetting again.
  m_step.store(3);
  StartWorker(&CForceUpdateWnd::ForceUpdateFactoryThread);
}

void CForceUpdateWnd::ForceUpdateFactoryThread(void* wnd) {
  auto* self = static_cast<CForceUpdateWnd*>(wnd);
  WriteLog(u"Factory default thread start!\n");
  // The delay and the command run on the worker, so the dialog goes on handling messages
  // meanwhile.
  Sleep(kFactoryDelayMs);
  if (self->m_channel) self->m_channel->MCU_Factory_Default();
  self->Post(WM_FACTORY_RESET_DONE);
  WriteLog(u"Factory default thread end!\n");
}

void CForceUpdateWnd::ShowProgress(int percent) {
  const int step = m_step.load();
  if (step == 1) {
    SetTips(fw::FormatIntText(u"${update_progress_mcu}", {percent}));
    if (m_pMcuProgress) m_pMcuProgress->SetValue(percent);
  } else if (step == 2) {
    SetTips(fw::FormatIntText(u"${update_progress_flash}", {percent}));
    if (m_pFlashProgress) m_pFlashProgress->SetValue(percent);
  }
}

void CForceUpdateWnd::ShowStatus(UINT msg) {
  const int step = m_step.load();
  switch (msg) {
    case WM_FACTORY_RESET_DONE:
      SetTips(fw::LanguageText(u"${update_factory_reboot}"));
      break;
    case WM_UPGRADE_DONE:
      if (step == 1) SetTips(fw::LanguageText(u"${update_reboot_mcu}"));
      else if (step == 2) SetTips(fw::LanguageText(u"${update_reboot_flash}"));
      break;
    case WM_UPGRADE_FAILED:
    case WM_UPGRADE_LOAD_FAILED:
      if (m_engine && m_engine->LinkLost()) {
        // Neither the file nor the transfer is to blame: the processor is gone.
        SetTips(fw::LanguageText(u"${device_plugout}"), true);
      } else {
        SetTips(fw::LanguageText(msg == WM_UPGRADE_FAILED ? u"${update_fail}" : u"${load_fw_fail}"), true);
      }
      break;
    case WM_UPGRADE_START_MCU:
      SetTips(fw::LanguageText(u"${update_start_mcu}"));
      break;
    case WM_UPGRADE_START_FLASH:
      SetTips(fw::LanguageText(u"${update_start_flash}"));
      break;
    default:
      return;
  }
  if (msg == WM_UPGRADE_FAILED || msg == WM_UPGRADE_LOAD_FAILED) {
    EnableButtons(true);
    m_step.store(0);
    m_failed = true;
  }
}

LRESULT CForceUpdateWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  bHandled = TRUE;
  switch (uMsg) {
    case WM_UPGRADE_PROGRESS:
      ShowProgress(static_cast<int>(wParam));
      return 0;
    case WM_UPGRADE_START_MCU:
    case WM_UPGRADE_START_FLASH:
      ShowStatus(uMsg);
      return 0;
    case WM_UPGRADE_DONE:
    case WM_UPGRADE_FAILED:
    case WM_UPGRADE_LOAD_FAILED:
    case WM_FACTORY_RESET_DONE:
      // The worker's last act was this post.
      JoinWorker();
      if (uMsg != WM_FACTORY_RESET_DONE)
        fw::HandLinkBack(m_channel, m_engine.get());
      if (m_pendingClose >= 0) {
        // The dialog closes as asked; a transfer it stopped is not reported as done.
        if (uMsg != WM_UPGRADE_DONE || m_stop.load() != 1) ShowStatus(uMsg);
        Close(static_cast<UINT>(m_pendingClose));
        return 0;
      }
      ShowStatus(uMsg);
      if (m_continuePending) {
        m_continuePending = false;
        // A failed step went back to 0 and waits for the user; a finished one goes on.
        if (uMsg == WM_UPGRADE_DONE || uMsg == WM_FACTORY_RESET_DONE) ContinueUpdate();
      }
      return 0;
    default:
      bHandled = FALSE;
      return 0;
  }
}

int ShowForceUpdateWnd(HWND parent, HidCmdChannel* channel, const char16_t* mcuPath, const char16_t* flashPath) {
  auto* dialog = new CForceUpdateWnd();
  bool finished = false;
  // Null paths become empty strings, which SetImagePaths ignores.
  const std::u16string mcu = mcuPath ? mcuPath : u"";
  const std::u16string flash = flashPath ? flashPath : u"";
  const int result = dialog_frame::Run(dialog, parent, u"updatefwwnd", [&] {
    g_instance.store(dialog);
    // The flag lives on this stack frame, which outlasts the dialog because Run returns only after
    // the dialog has closed.
    dialog->SetFinishedOut(&finished);
    dialog->SetChannel(channel);
    dialog->SetImagePaths(mcu, flash);
  });
  // The dialog is gone: its finished flag was handed over before it was freed.
  g_instance.store(nullptr);
  return finished ? 1 : result;
}

namespace fw {

CForceUpdateWnd* ForceUpdateWndInstance() { return g_instance.load(); }
bool IsForceUpdateRunning() { return g_running.load(); }

bool ContinueForceUpdate() {
  bool found = false;
  RunOnUiThread([&] {
    if (CForceUpdateWnd* w = g_instance.load()) found = w->ContinueUpdate();
  });
  return found;
}

int ForceUpdateFirmware(HWND mainWnd, HidCmdChannel* channel, int major, int minor, std::atomic<bool>* running) {
  const std::u16string question = FormatIntText(u"${update_tips}", {major, minor, kRequiredMajor, kRequiredMinor});
  if (ShowMsgWnd(mainWnd, u"${tips}", question.c_str()) != 1) return 0;
  WriteLog(u"Start force update!\n");
  PreparedImages images;
  const int code = WriteBuiltInImages(images);
  if (code != 0) {
    const std::u16string text = fmt16::FormatW(u"File prepare error. error code %d", code);
    const char16_t* const captions[3] = {u"${confirm}", nullptr, nullptr};
    ShowMsgWndEx(mainWnd, u"${tips}", text.c_str(), captions, 1);
    return 0;
  }
  // Both flags are raised only now, so they stay false while the question is open, and after a
  // refusal or a failed preparation.
  g_running.store(true);
  if (running) running->store(true);
  const int result = ShowForceUpdateWnd(mainWnd, channel, images.mcuPath.c_str(), images.flashPath.c_str());
  if (running) running->store(false);
  g_running.store(false);
  return result;
}

}  // namespace fw
