// The forced firmware update of a processor whose firmware is older than the program
// needs: the question, the built-in images written to a private temporary folder, and
// the dialog that transfers the MCU program image, then (after the device restarted and
// was connected again) the DSP flash image, then optionally restores the factory
// settings.
//
// The connect path of the equaliser manager calls ContinueForceUpdate() while the
// dialog is open, instead of reading all values.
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

class CForceUpdateWnd : public DuiLib::WindowImplBase {
 public:
  CForceUpdateWnd();
  ~CForceUpdateWnd() override;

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
  // Shows a non-empty path in "mcu_file" or "flash_file" and keeps it (cut to 259 units).
  void SetImagePaths(const std::u16string& mcuPath, const std::u16string& flashPath);
  // Where the launcher learns, before the dialog is freed, whether the sequence ended.
  void SetFinishedOut(bool* finished) { m_finishedOut = finished; }

  void BeginUpdate();
  // False when the dialog does not wait for the device (its last transfer failed): the
  // connect path then reads the device as after any connection.
  bool ContinueUpdate();
  void ResetMcuFactoryDefault();
  void ShowProgress(int percent);
  void ShowStatus(UINT msg);

  int Step() const { return m_step.load(); }
  bool Finished() const { return m_finished; }
  bool WorkerRunning() const { return m_worker.joinable(); }

 private:
  static void ForceUpdateThread(void* wnd);
  static void ForceUpdateFactoryThread(void* wnd);
  void StartWorker(void (*routine)(void*));
  void JoinWorker();
  void EnableButtons(bool enable);
  void ShowFinished();
  // A failure is shown in the warning colour, every other status in the accent colour.
  void SetTips(const std::u16string& text, bool failure = false);
  void Post(UINT msg, WPARAM wParam = 0);

  DuiLib::CControlUI* m_pCloseBtn = nullptr;
  std::atomic<std::uint8_t> m_stop{0};
  std::atomic<int> m_step{0};
  DuiLib::COptionUI* m_pFactory = nullptr;
  DuiLib::CControlUI* m_pMcuFile = nullptr;
  DuiLib::CControlUI* m_pFlashFile = nullptr;
  DuiLib::CControlUI* m_pUpdateBtn = nullptr;
  DuiLib::CControlUI* m_pCancelBtn = nullptr;
  DuiLib::CControlUI* m_pTips = nullptr;
  DuiLib::CProgressUI* m_pMcuProgress = nullptr;
  DuiLib::CProgressUI* m_pFlashProgress = nullptr;
  std::u16string m_mcuPath;
  std::u16string m_flashPath;
  HidCmdChannel* m_channel = nullptr;
  std::unique_ptr<fw::UpgradeEngine> m_engine;
  bool m_finished = false;
  bool* m_finishedOut = nullptr;
  int m_pendingClose = -1;  // a close asked for while a worker ran
  bool m_continuePending = false;  // the device came back before the worker had ended
  bool m_failed = false;           // the last transfer failed; nothing waits for a restart
  std::thread m_worker;
};

// Runs the dialog modally over `parent`: 1 when the whole sequence finished before it
// closed, else its result (0). Callable from any thread.
int ShowForceUpdateWnd(HWND parent, HidCmdChannel* channel, const char16_t* mcuPath, const char16_t* flashPath);

namespace fw {

// The open forced-update dialog, or null.
CForceUpdateWnd* ForceUpdateWndInstance();
bool IsForceUpdateRunning();
// For the connect path: the device was opened again while the dialog is open. Runs the
// dialog's next step on the UI thread; false when no dialog is open.
bool ContinueForceUpdate();

// The whole forced update for a device reporting firmware major.minor: asks, writes the
// built-in images, runs the dialog (with `running`, when given, and IsForceUpdateRunning()
// set meanwhile). Returns the dialog's result (1: finished, so the caller reads all values
// again), or 0 when the user declined or the images could not be written (the error was
// shown).
int ForceUpdateFirmware(HWND mainWnd, HidCmdChannel* channel, int major, int minor,
                        std::atomic<bool>* running = nullptr);

// Installs the firmware windows into the equaliser manager's hooks: the forced update,
// its "go on after the device came back", and the closing of the manual update window
// when the device is connected again.
void InstallManagerHooks();

// The firmware version the program needs.
constexpr int kRequiredMajor = 15;
constexpr int kRequiredMinor = 1;

}  // namespace fw
