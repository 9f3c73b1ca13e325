#include "firmware/update_fw_wnd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/log.h"
#include "device/hid_cmd_channel.h"
#include "firmware/builtin_images.h"
#include "firmware/update_texts.h"
#include "platform/appmsg.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/edit.h"
#include "toolkit/file_dialog.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"

using namespace DuiLib;

namespace {

// The dialog now open, or null. It does not own the window, which deletes itself in
// OnFinalMessage.
std::atomic<CUpdateFwWnd*> g_instance{nullptr};

constexpr DWORD kChooserFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;  // 0x81800

// Leaves one unit of a kPathUnits field for the terminator.
std::u16string CutPath(const std::u16string& p) {
  return p.substr(0, wstr::WideCutLength(p, fw::kPathUnits - 1));
}

// Renames `from` to `to` unless `to` exists: an earlier backup is never replaced. On a
// file system without the no-replace rename, the check and the rename are two steps.
void RenameKeepingTarget(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  // EINVAL and ENOSYS mean that the no-replace rename is not supported here. Other errors, an
  // existing target among them, end the attempt.
  if (errno != EINVAL && errno != ENOSYS) return;
  struct stat st {};
  // lstat also finds a dangling symbolic link, which counts as an existing target. Only ENOENT
  // proves that the name is free; if the lookup fails otherwise, nothing is renamed.
  if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) return;
  std::rename(from.c_str(), to.c_str());
}

}  // namespace

CUpdateFwWnd::CUpdateFwWnd() = default;

// The join has to precede the destruction of the members: the worker uses the engine and the path,
// and destroying a joinable std::thread ends the process.
CUpdateFwWnd::~CUpdateFwWnd() {
  m_stop.store(1);
  JoinWorker();
}

LPCTSTR CUpdateFwWnd::GetWindowClassName() const { return u"UpdateFwWnd"; }
CDuiString CUpdateFwWnd::GetSkinFile() { return u"XML_UPDATE_FW"; }

void CUpdateFwWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // compare_exchange overwrites its expected value on a mismatch, so it gets a local copy. The
  // pointer is cleared only if it still names this dialog. No member may be touched after the
  // delete.
  CUpdateFwWnd* self = this;
  g_instance.compare_exchange_strong(self, nullptr);
  delete this;
}

// A control missing from the skin, or of another class in the case of the casts, leaves a null
// pointer, which the users of these fields test for.
void CUpdateFwWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  m_pCloseBtn = m_pm.FindControl(u"closebtn");
  m_pPathEdit = dynamic_cast<CEditUI*>(m_pm.FindControl(u"file_path_edt"));
  m_pCancelBtn = m_pm.FindControl(u"cancel_btn");
  m_pFileBtn = m_pm.FindControl(u"file_btn");
  m_pProgress = dynamic_cast<CProgressUI*>(m_pm.FindControl(u"progress"));
  m_pTips = m_pm.FindControl(u"update_tips");
  m_pUpdateBtn = m_pm.FindControl(u"update_btn");
}

// Do not call this while the worker runs, since it holds a reference to the engine replaced here.
// With a null channel there is no engine, and BeginUpdate refuses to start.
void CUpdateFwWnd::SetChannel(HidCmdChannel* channel) {
  m_channel = channel;
  m_engine = channel ? std::make_unique<fw::UpgradeEngine>(channel) : nullptr;
}

void CUpdateFwWnd::SetPath(const std::u16string& path) {
  if (path.empty()) return;
  m_path = CutPath(path);
  if (m_pPathEdit) m_pPathEdit->SetText(m_path);
  // Set only here, so a dialog opened without a path leaves the chosen file under its own name.
  m_rename = 1;
}

void CUpdateFwWnd::Notify(TNotifyUI& msg) {
  WriteLog(u"Notify %s\n", msg.sType);
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (name.rfind(u"file_path_edt", 0) == 0) {
    // Leaving the edit ends the dismissal, so the next time it gets the focus while empty the
    // chooser opens again.
    if (msg.sType == DUI_MSGTYPE_KILLFOCUS) m_chooserDismissed = false;
    if (msg.sType == DUI_MSGTYPE_SETFOCUS) {
      WriteLog(u"on %s DUI_MSGTYPE_SETFOCUS\n", name);
      if (!m_inChooser && !m_chooserDismissed && m_pPathEdit && m_pPathEdit->GetText().empty())
        Upg_GetOpenFileName();
      return;
    }
  }
  WindowImplBase::Notify(msg);
}

void CUpdateFwWnd::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  const CDuiString name = msg.pSender->GetName();
  if (msg.pSender == m_pCloseBtn || wstr::EqualsNoCase(name, u"cancel_btn") || wstr::EqualsNoCase(name, u"finish_btn")) {
    Close(0);
  } else if (wstr::EqualsNoCase(name, u"file_btn")) {
    Upg_GetOpenFileName();
  } else if (wstr::EqualsNoCase(name, u"update_btn")) {
    BeginUpdate();
  }
}

// WorkerRunning stays true until the thread is joined, even if it has already finished. A close
// arriving between its last message and the join is therefore deferred too, and that message
// completes it.
LRESULT CUpdateFwWnd::OnClose(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (WorkerRunning()) {
    // Not while the transfer uses the dialog: it is told to stop and the dialog closes
    // once the thread has reported its end.
    m_stop.store(1);
    m_pendingClose = static_cast<int>(wParam);
    WriteLog(u"CUpdateFwWnd: close waits for the update thread\n");
    bHandled = TRUE;
    return 0;
  }
  bHandled = FALSE;
  return 0;
}

LRESULT CUpdateFwWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    bHandled = TRUE;
    // The user's close (the system menu, Alt+F4) waits for the transfer: stopping it
    // would leave the processor in its boot loader with part of an image.
    if (WorkerRunning()) {
      WriteLog(u"CUpdateFwWnd: no close while the update runs\n");
      return 0;
    }
    Close(0);
    return 0;
  }
  return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

void CUpdateFwWnd::Upg_GetOpenFileName() {
  if (m_inChooser) return;
  char16_t file[fw::kPathUnits] = {};
  std::u16string filter;
  filter.append(fw::kChooserFilterName);
  filter.push_back(u'\0');
  filter.append(fw::kChooserFilterPattern);
  filter.push_back(u'\0');
  filter.push_back(u'\0');
  std::u16string cwd;
  if (char* d = ::getcwd(nullptr, 0)) {
    cwd = wstr::PathToWide(d);
    std::free(d);
  }
  OPENFILENAMEW ofn;
  ofn.hwndOwner = GetHWND();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = fw::kPathUnits;
  ofn.lpstrInitialDir = cwd.empty() ? nullptr : cwd.c_str();
  ofn.Flags = kChooserFlags;
  m_inChooser = true;
  const bool chosen = GetOpenFileNameW(&ofn);
  m_inChooser = false;
  if (!chosen) {
    m_chooserDismissed = true;
    return;
  }
  m_path = file;
  WriteLog(u"Upg_GetOpenFileName %s ok\n", m_path);
  ShowFinished(false);
  if (m_pPathEdit) {
    m_pPathEdit->SetText(m_path);
    m_pPathEdit->SetFocus();
    m_pPathEdit->SetSelAll();
  }
}

void CUpdateFwWnd::EnableControls(bool enable) {
  for (CControlUI* c : {m_pCloseBtn, m_pCancelBtn, m_pFileBtn, m_pUpdateBtn, static_cast<CControlUI*>(m_pPathEdit)})
    if (c) c->SetEnabled(enable);
}

void CUpdateFwWnd::ShowFinished(bool finished) {
  // After a good transfer one highlighted button closes the window; a newly chosen file
  // brings the update and cancel buttons back.
  CControlUI* finish = m_pm.FindControl(u"finish_btn");
  if (!finish) return;
  if (m_pUpdateBtn) m_pUpdateBtn->SetVisible(!finished);
  if (m_pCancelBtn) m_pCancelBtn->SetVisible(!finished);
  finish->SetVisible(finished);
  if (finished) m_pm.SetFocus(finish);
}

void CUpdateFwWnd::SetTips(const std::u16string& text, bool failure) {
  if (!m_pTips) return;
  m_pTips->SetText(text);
  if (auto* label = dynamic_cast<CLabelUI*>(m_pTips)) label->SetTextColor(failure ? fw::kFailureColor : fw::kStatusColor);
}

void CUpdateFwWnd::JoinWorker() {
  if (m_worker.joinable()) m_worker.join();
}

void CUpdateFwWnd::BeginUpdate() {
  WriteLogA("%s\n", __PRETTY_FUNCTION__);
  // Assigning a new thread to m_worker while it is joinable would end the process, so a second
  // start is refused until the first has been joined.
  if (!m_channel || !m_channel->IsConnected() || WorkerRunning()) return;
  m_channel->DisableCmdQueue();
  // Cleared before the thread starts; a stop left from an earlier run would otherwise abort the
  // new one at once.
  m_stop.store(0);
  SetTips(fw::LanguageText(u"${loading_fw}"));
  if (m_pProgress) m_pProgress->SetValue(0);
  m_worker = std::thread(&CUpdateFwWnd::UpdateFwThread, this);
  EnableControls(false);
}

// Touches no controls. Each way out posts exactly one end message as its last act, and the UI
// thread depends on it to join.
void CUpdateFwWnd::UpdateFwThread(void* wnd) {
  auto* self = static_cast<CUpdateFwWnd*>(wnd);
  const HWND h = self->GetHWND();
  fw::UpgradeEngine& engine = *self->m_engine;
  if (engine.UpgradeStart(self->m_path) != fw::UPG_OK) {
    ::PostMessage(h, WM_UPGRADE_LOAD_FAILED, 0, 0);
    return;
  }
  std::uint8_t p = 0;
  bool ended = false;
  while (self->m_stop.load() != 1) {
    p = engine.UpgradeProcess();
    // Values up to 100 are percentages. Anything above ends the transfer, and of those only
    // UPG_PROGRESS_FAIL counts as a failure.
    if (p > 100) {
      ended = true;
      break;
    }
    ::PostMessage(h, WM_UPGRADE_PROGRESS, p, 0);
  }
  // The loop was left because of m_stop, so the engine is told to abort and the run is reported as
  // failed.
  if (!ended) {
    engine.Abort();
    p = fw::UPG_PROGRESS_FAIL;
  }
  ::PostMessage(h, p == fw::UPG_PROGRESS_FAIL ? WM_UPGRADE_FAILED : WM_UPGRADE_DONE, 0, 0);
}

LRESULT CUpdateFwWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  bHandled = TRUE;
  switch (uMsg) {
    case WM_UPGRADE_PROGRESS: {
      const int percent = static_cast<int>(wParam);
      SetTips(fmt16::FormatW(u"%d%%", percent));
      if (m_pProgress) m_pProgress->SetValue(percent);
      return 0;
    }
    case WM_UPGRADE_DONE:
    case WM_UPGRADE_FAILED:
    case WM_UPGRADE_LOAD_FAILED:
      JoinWorker();
      EnableControls(true);
      if (uMsg == WM_UPGRADE_DONE) {
        SetTips(fw::LanguageText(u"${update_ok}"));
        ShowFinished(true);
        if (m_rename) {
          const std::u16string bak = m_path + u"_bak";
          // A name that no longer fits a path field is left as it is, as is a failed rename.
          if (bak.size() < fw::kPathUnits) RenameKeepingTarget(wstr::WideToPath(m_path), wstr::WideToPath(bak));
        }
      } else if (m_engine && m_engine->LinkLost()) {
        // Neither the file nor the transfer is to blame: the processor is gone.
        SetTips(fw::LanguageText(u"${device_plugout}"), true);
      } else {
        SetTips(fw::LanguageText(uMsg == WM_UPGRADE_FAILED ? u"${update_fail}" : u"${load_fw_fail}"), true);
      }
      fw::HandLinkBack(m_channel, m_engine.get());
      if (m_pendingClose >= 0) Close(static_cast<UINT>(m_pendingClose));
      return 0;
    default:
      bHandled = FALSE;
      return 0;
  }
}

// The dialog is not deleted here, because OnFinalMessage does that; do not use `dialog` once Run
// has returned.
int ShowUpdateFwWnd(HWND parent, HidCmdChannel* channel, const char16_t* path) {
  auto* dialog = new CUpdateFwWnd();
  const std::u16string p = path ? path : u"";
  const int result = dialog_frame::Run(dialog, parent, u"updatefwwnd", [&] {
    g_instance.store(dialog);
    dialog->SetChannel(channel);
    dialog->SetPath(p);
  });
  g_instance.store(nullptr);
  return result;
}

namespace fw {

CUpdateFwWnd* UpdateFwWndInstance() { return g_instance.load(); }

void HandLinkBack(HidCmdChannel* channel, const UpgradeEngine* engine) {
  if (!channel || !engine) return;
  WPARAM how = UPG_LINK_KEPT;
  if (engine->LinkLost()) {
    how = UPG_LINK_LOST;
  } else if (engine->Restarting()) {
    how = UPG_LINK_RESTARTING;  // closed by the engine for the processor's restart
  } else if (engine->InLoader()) {
    how = UPG_LINK_KEPT_IN_LOADER;
  }
  // The message is handled after whatever plug events came meanwhile: it carries the
  // opening of the device it speaks of, so that a newer connection is left alone.
  const std::uint32_t opened = engine->EndOpenCount().value_or(channel->mOpenCount.load());
  ::PostMessage(channel->mMainWnd.load(), WM_UPGRADE_LINK_ENDED, how, static_cast<LPARAM>(opened));
}

bool CloseUpdateFwWnd(int result) {
  bool found = false;
  // The pointer is read on the UI thread, where the dialog is also destroyed, so it cannot vanish
  // before Close. `found` is captured by reference and depends on the call completing before it
  // returns. It is true even if a running worker defers the close.
  RunOnUiThread([&] {
    if (CUpdateFwWnd* w = g_instance.load()) {
      found = true;
      w->Close(static_cast<UINT>(result));
    }
  });
  return found;
}

}  // namespace fw
