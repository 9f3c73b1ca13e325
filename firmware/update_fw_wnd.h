// The manual firmware update: the user picks one image file, starts the transfer and
// watches its progress. The equaliser manager closes the dialog with result 1 when the
// device, restarted with its new firmware, is connected again (CloseUpdateFwWnd).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "firmware/upgrade_engine.h"
#include "toolkit/edit.h"
#include "toolkit/slider.h"
#include "toolkit/window.h"

class HidCmdChannel;

class CUpdateFwWnd : public DuiLib::WindowImplBase {
 public:
  CUpdateFwWnd();
  ~CUpdateFwWnd() override;

  DuiLib::LPCTSTR GetWindowClassName() const override;
  DuiLib::CDuiString GetSkinFile() override;
  void InitWindow() override;
  void OnFinalMessage(HWND hWnd) override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

  void SetChannel(HidCmdChannel* channel);
  // A non-empty path is shown, kept (cut to 259 units) and renamed after a success.
  void SetPath(const std::u16string& path);

  void BeginUpdate();
  void Upg_GetOpenFileName();

  const std::u16string& Path() const { return m_path; }
  bool WorkerRunning() const { return m_worker.joinable(); }

 private:
  static void UpdateFwThread(void* wnd);
  void EnableControls(bool enable);
  // A failure is shown in the warning colour, every other status in the accent colour.
  void SetTips(const std::u16string& text, bool failure = false);
  void ShowFinished(bool finished);
  void JoinWorker();

  DuiLib::CControlUI* m_pCloseBtn = nullptr;
  DuiLib::CEditUI* m_pPathEdit = nullptr;
  DuiLib::CControlUI* m_pFileBtn = nullptr;
  DuiLib::CControlUI* m_pCancelBtn = nullptr;
  DuiLib::CProgressUI* m_pProgress = nullptr;
  DuiLib::CControlUI* m_pTips = nullptr;
  DuiLib::CControlUI* m_pUpdateBtn = nullptr;
  HidCmdChannel* m_channel = nullptr;
  std::unique_ptr<fw::UpgradeEngine> m_engine;
  std::uint8_t m_rename = 0;
  std::atomic<std::uint8_t> m_stop{0};
  std::u16string m_path;
  // The chooser is open, or was just dismissed: the focus coming back to the empty edit
  // must not open it again.
  bool m_inChooser = false;
  bool m_chooserDismissed = false;
  int m_pendingClose = -1;
  std::thread m_worker;
};

// Runs the dialog modally: 0 from its close and cancel buttons, 1 when the equaliser
// manager closed it after the device was connected again. Callable from any thread.
int ShowUpdateFwWnd(HWND parent, HidCmdChannel* channel, const char16_t* path);

namespace fw {

CUpdateFwWnd* UpdateFwWndInstance();
// After a transfer of `engine` has ended, gives the link back to the main window of
// `channel` (WM_UPGRADE_LINK_ENDED), which shows the state the processor is now in.
void HandLinkBack(HidCmdChannel* channel, const UpgradeEngine* engine);
// For the connect path: closes an open dialog with `result`; false when none is open.
bool CloseUpdateFwWnd(int result);

// What the chooser offers: the two image file names as one filter entry.
inline constexpr char16_t kChooserFilterName[] = u"ZIVRA_QN2751_MCU_UPG.bin,ZIVRA_QN2751_FLASH_UPG.bin";
inline constexpr char16_t kChooserFilterPattern[] = u"ZIVRA_QN2751_MCU_UPG.bin;ZIVRA_QN2751_FLASH_UPG.bin";

}  // namespace fw
