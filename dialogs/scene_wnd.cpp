/*
 * Lets the user pick a scene and loads, saves or deletes it on a worker thread. Run opens the
 * window, fills the rows with the names held by the manager and waits modally. Pick turns the
 * selected row into a scene number and calls the operation for the current mode, which records the
 * scene and this window's handle and then starts the thread. Results come back as window messages
 * to HandleCustomMessage, which closes the loading box and, after a failed save or delete, can put
 * the old name back.
 */
#include "dialogs/scene_wnd.h"

#include <cstring>

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/language_texts.h"
#include "app/shell/log.h"
#include "app/shell/msg_wnd.h"
#include "core/equalizer_manager.h"
#include "dialogs/loading_wnd.h"
#include "dialogs/name_msg_wnd.h"
#include "platform/appmsg.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/list.h"

using namespace DuiLib;

namespace {

constexpr size_t kQuestionUnits = 1024;
constexpr int kNameUnits = eqmodel::kSceneNameUnits;

std::u16string Text(const char16_t* key) { return LanguageTexts::Instance().GetText(key); }

std::u16string Cut(std::u16string s, size_t units) {
  s.resize(wstr::WideCutLength(s, units));
  return s;
}

// "${tips}" over `text` with one "${confirm}" button.
void Notice(HWND owner, const std::u16string& text) {
  const std::u16string title = Text(u"${tips}");
  // Only the first caption is used, as the count of 1 in the call says.
  const char16_t* const captions[3] = {u"${confirm}", nullptr, nullptr};
  ShowMsgWndEx(owner, title.c_str(), text.c_str(), captions, 1);
}

}  // namespace

template <typename... A>
std::u16string CSceneWnd::FormatText(const char16_t* key, const char* conversions, const A&... args) {
  const std::u16string format = Text(key);
  // The language text is data, so its placeholders are compared in kind and order before arguments
  // are applied: "ds" accepts a number followed by a string, and a text with the two swapped is
  // shown unformatted.
  if (fmt16::Conversions(format) != conversions) {
    WriteLog(u"text %s has unexpected placeholders\n", key);
    return Cut(format, kQuestionUnits);
  }
  return Cut(fmt16::FormatW(format, args...), kQuestionUnits);
}

LPCTSTR CSceneWnd::GetWindowClassName() const { return u"MsgWnd"; }

CDuiString CSceneWnd::GetSkinFile() { return u"XML_SENCE_PROFILE"; }

// The three entry points differ only in mode, title and confirm caption; Run does the rest.
int CSceneWnd::ShowLoadSence(HWND parent, EqualizerManager* manager) {
  return Run(parent, manager, SENCE_LOAD, u"${load_scene}", u"${load}");
}

int CSceneWnd::ShowSaveSence(HWND parent, EqualizerManager* manager) {
  return Run(parent, manager, SENCE_SAVE, u"${save_as_scene}", u"${save}");
}

int CSceneWnd::ShowDeleteSence(HWND parent, EqualizerManager* manager) {
  return Run(parent, manager, SENCE_DELETE, u"${delete_scene}", u"${delete}");
}

int CSceneWnd::Run(HWND parent, EqualizerManager* manager, SceneMode mode, const char16_t* title,
                   const char16_t* confirm) {
  int result = 0;
  // The lambda refers to this call's parameters and result by reference, so it has to finish
  // before Run returns.
  RunOnUiThread([&] {
    Create(parent, kSceneWndName, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
           CW_USEDEFAULT, CW_USEDEFAULT);
    CenterWindow();
    m_mode = mode;
    m_pManager = manager;
    SetMessageTitle(title);
    SetButtonTexts(confirm, u"${exit}");
    // InitWindow has already run by now, as part of Create and without a manager, so the names can
    // only be filled in here, after m_pManager is set.
    RefreshSceneList();
    result = static_cast<int>(ShowModal());
  });
  return result;
}

// Unlike dialogs that delete themselves, this one leaves the object alive, because Run still uses
// it and LaunchSceneDialog deletes it.
void CSceneWnd::OnFinalMessage(HWND hWnd) {
  if (m_pManager) HidCmdChannel::ReleaseWindowSlot(m_pManager->cmdChannel.mSceneWnd, hWnd);
  WindowImplBase::OnFinalMessage(hWnd);
}

void CSceneWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  m_pCloseBtn = m_pm.FindControl(u"closebtn");
  m_pList = static_cast<CListUI*>(m_pm.FindControl(u"listview"));
  m_pListHeader = m_pm.FindControl(u"list_header");
  if (m_pListHeader) m_pListHeader->SetFixedHeight(m_pm.GetDPIObj()->Scale(25));
}

// Takes a row index from 0, not a scene number. The length is bounded by the array size, so a name
// that fills the whole array needs no terminator. A missing manager or a bad index gives an empty
// name.
std::u16string CSceneWnd::SlotName(int slot) const {
  if (!m_pManager || slot < 0 || slot >= eqmodel::kScenes) return {};
  const char16_t(&name)[kNameUnits] = m_pManager->sceneName[slot];
  return std::u16string(name, wstr::Len(name, kNameUnits));
}

// Rows come from the skin: a list item that is missing or is no container is skipped, and within a
// row only the child named "value" receives the name.
void CSceneWnd::RefreshSceneList() {
  if (!m_pList) return;
  for (int r = 0; r < eqmodel::kScenes; ++r) {
    CControlUI* row = m_pList->GetItemAt(r);
    auto* container = row ? static_cast<CContainerUI*>(row->GetInterface(u"Container")) : nullptr;
    if (!container) continue;
    for (int i = 0; i < container->GetCount(); ++i) {
      CControlUI* sub = container->GetItemAt(i);
      if (sub && sub->GetName() == u"value") sub->SetText(SlotName(r));
    }
  }
}

// An empty text leaves the title from the skin in place.
void CSceneWnd::SetMessageTitle(DuiStr text) {
  if (text.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageTitle")) c->SetText(text);
}

void CSceneWnd::SetMessageText(DuiStr text) {
  if (text.empty()) return;
  if (CControlUI* c = m_pm.FindControl(u"MessageText")) c->SetText(text);
}

void CSceneWnd::SetButtonTexts(DuiStr confirm, DuiStr cancel) {
  if (CControlUI* c = m_pm.FindControl(u"confirm_btn")) c->SetText(confirm);
  if (CControlUI* c = m_pm.FindControl(u"cancel_btn")) c->SetText(cancel);
}

void CSceneWnd::Notify(TNotifyUI& msg) {
  // Activating a list row does the same as the confirm button. The 8 is the length of "listitem",
  // so any suffix in the row's name is accepted.
  if (msg.sType == DUI_MSGTYPE_ITEMACTIVATE && msg.pSender &&
      msg.pSender->GetName().compare(0, 8, u"listitem") == 0) {
    Pick();
  }
  WindowImplBase::Notify(msg);
}

void CSceneWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  const CDuiString name = msg.pSender->GetName();
  if (msg.pSender == m_pCloseBtn) {
    Close(0);
  } else if (name == u"confirm_btn") {
    // Confirm does not close the dialog, so several operations can follow one another until the
    // user leaves with the close or cancel button.
    WriteLog(u"Click confirm_btn\n");
    Pick();
  } else if (name == u"cancel_btn") {
    WriteLog(u"Click cancel_btn\n");
    Close(0);
  }
}

// Rows count from 0 and scenes from 1, so row 2 becomes scene 3. With no row selected the index is
// -1 and nothing happens.
void CSceneWnd::Pick() {
  const int r = m_pList ? m_pList->GetCurSel() : -1;
  switch (m_mode) {
    case SENCE_SAVE: WriteLog(u"SENCE_SAVE id = %d\n", r); break;
    case SENCE_LOAD: WriteLog(u"SENCE_LOAD id = %d\n", r); break;
    case SENCE_DELETE: WriteLog(u"SENCE_DELETE id = %d\n", r); break;
  }
  if (r < 0 || r >= eqmodel::kScenes || !m_pManager) return;
  // One scene operation at a time: the threads share the scene number and the device.
  if (m_pManager->sceneWorkers.Busy()) {
    WriteLog(u"scene operation refused: another one is running\n");
    return;
  }
  if (m_mode == SENCE_LOAD) LoadSence(r + 1);
  else if (m_mode == SENCE_SAVE) SaveSence(r + 1);
  else DeleteSence(r + 1);
}

// Must run before sceneName is changed, or the copy would hold the new name and a failure could
// not bring back the old one.
void CSceneWnd::RememberSlot(int scene) {
  m_opScene = scene;
  std::memcpy(m_opSlotBefore, m_pManager->sceneName[scene - 1], sizeof m_opSlotBefore);
}

bool CSceneWnd::StartOperation(int scene, void (*thread)(EqualizerManager*)) {
  // Posted and not called directly, because showing the box blocks until it closes and the thread
  // below would not be started.
  PostMessage(WM_SHOW_LOADING);
  // The scene number and the window handle are set before the thread starts, so that it finds both
  // in place.
  m_pManager->sceneIndex = static_cast<std::uint8_t>(scene);
  m_pManager->cmdChannel.mSceneWnd.store(GetHWND());
  if (m_pManager->StartSceneThread(thread)) return true;
  // This request is queued behind the one that opens the box, so the box appears first and is then
  // closed.
  PostMessage(WM_CLOSE_LOADING);
  return false;
}

void CSceneWnd::LoadSence(int s) {
  WriteLog(u"LoadSence\n");
  if (!m_pManager || s < 1 || s > eqmodel::kScenes) return;
  const std::u16string name = SlotName(s - 1);
  // The question depends on whether the slot has a name: scene 3 without one is asked about by
  // number alone, otherwise by number and name.
  const std::u16string question = name.empty() ? FormatText(u"${load_scene_tips2}", "d", s)
                                               : FormatText(u"${load_scene_tips1}", "ds", s, name);
  // Only the answer 1 goes on; with any other, nothing has been changed yet.
  if (ShowMsgWnd(GetHWND(), u"${tips}", question.c_str()) != 1) return;
  StartOperation(s, LoadSenceThread);
}

void CSceneWnd::DeleteSence(int s) {
  WriteLog(u"DeleteSence\n");
  if (!m_pManager || s < 1 || s > eqmodel::kScenes) return;
  PostMessage(WM_SHOW_LOADING);
  m_pManager->sceneIndex = static_cast<std::uint8_t>(s);
  m_pManager->cmdChannel.mSceneWnd.store(GetHWND());
  // The old name is kept first, then cleared, so the row goes blank at once while
  // OnOperationFailed can still restore it.
  RememberSlot(s);
  std::memset(m_pManager->sceneName[s - 1], 0, sizeof m_pManager->sceneName[s - 1]);
  RefreshSceneList();
  if (!m_pManager->StartSceneThread(DeleteSenceThread)) PostMessage(WM_CLOSE_LOADING);
}

void CSceneWnd::SaveSence(int s) {
  WriteLog(u"SaveSence\n");
  if (!m_pManager || s < 1 || s > eqmodel::kScenes) return;
  std::memset(m_pManager->sceneNameAnsi, 0, sizeof m_pManager->sceneNameAnsi);
  char16_t local[kNameUnits];
  // The name is edited in a local copy that starts with the current one. Leaving either box below
  // without confirming therefore keeps the manager's name as it was.
  std::memcpy(local, m_pManager->sceneName[s - 1], sizeof local);

  // Overwriting is asked about only when the slot has a name.
  if (!SlotName(s - 1).empty()) {
    const std::u16string question = FormatText(u"${save_scene_overwrite}", "d", s);
    if (ShowMsgWnd(GetHWND(), u"${tips}", question.c_str()) != 1) return;
  }
  if (ShowNameMsgWnd(GetHWND(), local) != 1) return;

  // A name that another scene already has is refused before anything is written, so the
  // slot keeps its name.
  const std::u16string name(local, wstr::Len(local, kNameUnits));
  // Empty names are not compared, so several scenes may be unnamed.
  if (!name.empty()) {
    for (int t = 1; t <= eqmodel::kScenes; ++t) {
      // The scene's own slot is skipped, so it can be saved again under its present name. If scene
      // 5 already holds the name entered for scene 2, the notice names scene 5 and the save ends.
      if (t == s || SlotName(t - 1) != name) continue;
      Notice(GetHWND(), FormatText(u"${same_name_tips}", "sds", name, t, SlotName(t - 1)));
      return;
    }
  }

  const std::string ansi = wstr::WideToAnsi(name);
  // The buffer was zeroed at the start of the method, so a name shorter than the buffer is
  // followed by zeros and not by the rest of an earlier name.
  std::memcpy(m_pManager->sceneNameAnsi, ansi.data(), wstr::AnsiCutLength(ansi, sizeof m_pManager->sceneNameAnsi));
  // Has to stand before the copy into sceneName on the next line, which overwrites what it keeps.
  RememberSlot(s);
  std::memcpy(m_pManager->sceneName[s - 1], local, sizeof local);
  RefreshSceneList();
  StartOperation(s, SaveSenceThread);
}

// The old name goes back only if the failed scene is the one last remembered; otherwise the name
// of one slot could be written into another. With slotKnown set, the manager's name already counts
// as right and is only redrawn.
void CSceneWnd::OnOperationFailed(int scene, bool slotKnown) {
  // The row shows what the processor holds: the name it reported or took, or, when that
  // is not known, the name the slot had before the operation.
  if (m_pManager && scene == m_opScene && scene >= 1 && scene <= eqmodel::kScenes && !slotKnown)
    std::memcpy(m_pManager->sceneName[scene - 1], m_opSlotBefore, sizeof m_opSlotBefore);
  RefreshSceneList();
  // The box is asked to close before the notice is opened, so that it does not stay up behind it.
  if (m_hLoading) ::PostMessage(m_hLoading, WM_CLOSE, 1, 0);
  Notice(GetHWND(), Text(m_mode == SENCE_DELETE ? u"${delete_scene_fail}" : u"${save_scene_fail}"));
}

LRESULT CSceneWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  bHandled = FALSE;
  switch (uMsg) {
    // This message reports a completed save and is the only success that shows a notice; the two
    // below just close the box.
    case WM_SCENE_VALUE:
      PostMessage(WM_CLOSE_LOADING);
      Notice(GetHWND(), Text(u"${save_scene_ok}"));
      return 0;
    case WM_SCENE_DELETED:
    case WM_SCENE_OP_DONE:
      PostMessage(WM_CLOSE_LOADING);
      return 0;
    case WM_SCENE_OP_FAILED:
      bHandled = TRUE;
      // The message carries the scene number in wParam and, in lParam, whether the slot's name is
      // known.
      OnOperationFailed(static_cast<int>(wParam), lParam != 0);
      return 0;
    case WM_SHOW_LOADING: {
      bHandled = TRUE;
      auto* box = new CLoadingWnd();
      // The box is remembered by its handle: a close request after the box has gone
      // finds no window and does nothing.
      dialog_frame::Run(box, GetHWND(), kLoadingWndName, [this, box] { m_hLoading = box->GetHWND(); });
      // Run returns once the box is closed. Until then the callback's handle lets the close
      // request, handled while Run is still waiting, find the box.
      m_hLoading = nullptr;
      return 0;
    }
    case WM_CLOSE_LOADING:
      bHandled = TRUE;
      if (m_hLoading) ::PostMessage(m_hLoading, WM_CLOSE, 1, 0);
      return 0;
    default:
      return 0;
  }
}

namespace {

// Each launch uses a new dialog. The Show call returns after the modal loop, and the object is
// deleted here because OnFinalMessage does not do it; deleting it there as well would free it
// twice.
void LaunchSceneDialog(HWND parent, EqualizerManager* manager, EqualizerManager::SceneDialogMode mode) {
  auto* dialog = new CSceneWnd();
  switch (mode) {
    case EqualizerManager::SceneDialogMode::kLoad: dialog->ShowLoadSence(parent, manager); break;
    case EqualizerManager::SceneDialogMode::kSave: dialog->ShowSaveSence(parent, manager); break;
    case EqualizerManager::SceneDialogMode::kDelete: dialog->ShowDeleteSence(parent, manager); break;
  }
  delete dialog;
}

}  // namespace

void InstallSceneDialog() { EqualizerManager::SetSceneDialogLauncher(LaunchSceneDialog); }
