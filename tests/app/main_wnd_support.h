// Set-up for the main-window tests: one offscreen screen of 1600 x 900 (the DPI ladder
// keeps 100 % there), the real skin with both languages, the simulated processor with
// instant USB frames, a single-instance lock of this process's own, and helpers that run
// the UI until a condition holds.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>
#include <thread>

#include "app/main_wnd.h"
#include "app/shell/msg_wnd.h"
#include "eqgraph/sbutton.h"
#include "platform/appmsg.h"
#include "platform/instance_lock.h"
#include "platform/wstr.h"
#include "sim/sim_control.h"
#include "tests/app/ui_support.h"
#include "tests/support/connected_manager.h"
#include "tests/support/log_lines.h"
#include "tests/support/pump.h"
#include "toolkit/edit.h"
#include "toolkit/menu.h"
#include "toolkit/testing/screen_config.h"
#include "toolkit/window.h"

namespace mwtest {

// The offscreen platform reads its screens from a file named before the application
// starts; each process writes its own, removed when the process ends.
inline bool ConfigureScreens(const std::string& screensJson) {
  static DuiLib::driver::ScreenConfig config(screensJson);
  if (config.Path().empty()) return false;
  config.Use();
  return true;
}

inline const char* kOneScreen = R"({"screens": [
  {"name": "main", "x": 0, "y": 0, "width": 1600, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

using testsupport::PumpUntil;

inline void PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    DuiLib::driver::UiDriver::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A window that closed posted WM_QUIT; with no loop running the toolkit keeps it for the
// next message loop. Running one here takes it, so later tests start clean.
inline void TakePendingQuit() {
  DuiLib::driver::UiDriver::Pump();
  PostQuitMessage(0);
  DuiLib::driver::UiDriver::Pump();
  DuiLib::CPaintManagerUI::MessageLoop();
}

// The next message box is handed to fn; other modal windows that open first, such as the
// loading box of a connect, are left to close on their own.
inline void AnswerNextMessageBox(std::function<void(DuiLib::CWindowWnd*)> fn) {
  uitest::AnswerNextModal([fn](DuiLib::CWindowWnd* w) {
    if (!dynamic_cast<CMsgWnd*>(w)) {
      AnswerNextMessageBox(fn);
      return;
    }
    fn(w);
  });
}

// Clicks the window's menu button, then the item of the menu it opened.
inline void PickMenuItem(DuiLib::CWindowWnd* wnd, const char16_t* button, const char16_t* item) {
  DuiLib::driver::UiDriver::Click(uitest::Find(wnd, button));
  DuiLib::driver::UiDriver::Pump();
  const std::vector<DuiLib::CMenuWnd*> open = DuiLib::CMenuWnd::OpenMenus();
  ASSERT_EQ(open.size(), 1u) << wstr::WideToUtf8(button);
  DuiLib::CPaintManagerUI* pm = open.front()->GetPaintManager();
  pm->UpdateLayout();
  DuiLib::CControlUI* c = pm->FindControl(item);
  ASSERT_NE(c, nullptr) << wstr::WideToUtf8(item);
  DuiLib::driver::UiDriver::Click(c);
  DuiLib::driver::UiDriver::Pump();
}

// A processor with no frame wait and instant reboots.
inline sim::Options FastSim() { return testsupport::InstantSim(); }

// The single-instance lock of this test process: a name of its own, so that test
// programs running at the same time do not meet each other's lock; its file is removed
// when the process ends, so that runs leave no lock files behind.
inline const std::string& InstanceNameForThisProcess() {
  static const std::string name = "QUENDALINK_zivra dsp test " + std::to_string(::getpid());
  struct RemovedAtExit {
    std::string path;
    ~RemovedAtExit() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  };
  static const RemovedAtExit lockFile{platform::InstanceLock::PathFor(name)};
  return name;
}

inline bool Connected(CMainWnd* w) {
  EqualizerManager& m = w->Manager();
  return m.mBtnConnect && m.mBtnConnect->IsSelected() && m.cmdChannel.IsConnected();
}

using testsupport::LogLines;

// Types a DPI into "edt_dpi" as a user does (click, select all, type, Return) and takes
// it with "btnDpi".
inline void TakeDpi(CMainWnd* w, const char16_t* text) {
  DuiLib::CControlUI* edit = uitest::Find(w, u"edt_dpi");
  DuiLib::driver::UiDriver::Click(edit);
  DuiLib::driver::UiDriver::Pump();
  if (auto* e = dynamic_cast<DuiLib::CEditUI*>(edit)) e->SetSelAll();
  DuiLib::driver::UiDriver::Type(w, text);
  DuiLib::driver::UiDriver::Key(w, VK_RETURN);
  DuiLib::driver::UiDriver::Pump();
  uitest::Click(w, u"btnDpi");
  PumpFor(10);
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window keeps its language choice in "config.ini" of the working directory and
    // reads it when it opens: each test runs in a folder of its own, so tests running at
    // the same time do not start in the language another one left behind.
    char dir[] = "/tmp/zivra-mainwnd-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    workDir_ = dir;
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(workDir_);
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
    sim::Reset(FastSim());
    CMainWnd::Settings().instanceName = InstanceNameForThisProcess();
    CMainWnd::Settings().displayQuietMs = 60 * 60 * 1000;  // no display changes unless a test arms it
    // The loading box of a connect or a long operation closes by itself; scripted answers
    // go to the windows a user must answer.
    DuiLib::driver::UiDriver::PassOverModalsOfClass(u"LoadingWnd");
  }

  void TearDown() override {
    CloseAndDelete(wnd_);
    wnd_ = nullptr;
    DuiLib::driver::UiDriver::PassOverModalsOfClass(u"");
    LanguageTexts::Instance().SetLanguage(u"en");
    if (!workDir_.empty()) {
      std::filesystem::current_path(oldDir_);
      std::error_code ec;
      std::filesystem::remove_all(workDir_, ec);
    }
  }

  // Creates the main window as the start-up does and waits for the read-all to end.
  CMainWnd* Open(bool waitConnected = true) {
    auto* w = new CMainWnd();
    w->Create(nullptr, u"Zivra DSP Audio", DuiLib::WS_VISIBLE | DuiLib::WS_OVERLAPPEDWINDOW, 0, 0, 0, 1230, 650);
    w->CenterWindow();
    if (waitConnected) PumpUntil([w] { return Connected(w); });
    return w;
  }

  // Closes as the system menu does, then deletes as the start-up does.
  static void CloseAndDelete(CMainWnd* w) {
    if (!w) return;
    if (HWND h = w->GetHWND()) {
      w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      PumpUntil([h] { return !::IsWindow(h); });
      TakePendingQuit();
    }
    delete w;
  }

  CMainWnd* wnd_ = nullptr;
  std::filesystem::path oldDir_, workDir_;
};

}  // namespace mwtest
