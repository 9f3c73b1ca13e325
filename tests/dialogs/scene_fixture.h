// A connected equaliser manager on a window of the main window's layouts, the simulated
// processor behind it, the real skin and message boxes, and the scene dialog installed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/shell/log.h"
#include "app/shell/msg_wnd.h"
#include "core/equalizer_manager.h"
#include "core/manager_hooks.h"
#include "dialogs/scene_wnd.h"
#include "platform/appmsg.h"
#include "platform/wstr.h"
#include "sim/sim_control.h"
#include "tests/app/ui_support.h"
#include "tests/core/main_test_window.h"
#include "tests/support/log_lines.h"
#include "tests/support/pump.h"
#include "toolkit/testing/ui_driver.h"

namespace scenetest {

using DuiLib::CWindowWnd;
using DuiLib::driver::UiDriver;

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
    // The real message boxes; each test answers its boxes itself, in the order they open.
    GetManagerHooks().msgBox = &ShowMsgWnd;
    GetManagerHooks().msgBoxEx = &ShowMsgWndEx;
    InstallSceneDialog();
    sim::Options o;
    o.frame_us = 0;
    sim::Reset(o);
    wnd = new coretest::MainTestWindow();
    wnd->Open();
    m().sceneReadSettleMs = 0;
    m().ConnectDevice(false);
    testsupport::PumpUntil([&] { return wnd->Count(WM_CLOSE_LOADING) > 0; });
    ASSERT_TRUE(m().cmdChannel.IsConnected());
    ASSERT_EQ(m().currentProfile.model, eqmodel::kModelCode);
    wnd->ClearHostMessages();
    sim::ClearTrace();
  }
  void TearDown() override {
    if (wnd == nullptr) return;  // the test closed it
    m().sceneWorkers.StopAndJoin();
    wnd->Close();
    delete wnd;
  }

  EqualizerManager& m() { return wnd->manager; }

  // Scene requests (main command 2) the processor received since the last ClearTrace.
  static std::vector<sim::Request> SceneRequests() {
    std::vector<sim::Request> out;
    for (const sim::Request& r : sim::ReceivedRequests())
      if (r.mcmd == 2) out.push_back(r);
    return out;
  }

  static std::string NameBytes(const sim::SceneName& n) { return std::string(n.begin(), n.end()); }
  static std::string Padded(const std::string& s) { return s + std::string(16 - s.size(), '\0'); }

  static std::u16string Slot(const EqualizerManager& m, int scene) {
    return std::u16string(m.sceneName[scene - 1], wstr::Len(m.sceneName[scene - 1], eqmodel::kSceneNameUnits));
  }

  // Gives the processor and the manager the same scene names.
  void SetNames(const std::vector<std::pair<int, std::u16string>>& names) {
    for (const auto& [scene, name] : names) {
      std::memset(m().sceneName[scene - 1], 0, sizeof m().sceneName[scene - 1]);
      std::memcpy(m().sceneName[scene - 1], name.data(), std::min<size_t>(name.size(), 8) * 2);
      const std::string ansi = wstr::WideToAnsi(name);
      sim::Modify([&](sim::Processor& p) {
        p.names[scene - 1].fill(0);
        std::memcpy(p.names[scene - 1].data(), ansi.data(), std::min<size_t>(ansi.size(), 16));
      });
    }
  }

  coretest::MainTestWindow* wnd = nullptr;
};

// The text of a control of a window, "" when it is missing.
inline std::u16string TextOf(CWindowWnd* w, const char16_t* name) {
  DuiLib::CControlUI* c = uitest::Find(w, name);
  return c ? std::u16string(c->GetText()) : std::u16string();
}

// The shown text of a message box (its key resolved).
inline std::u16string BoxText(CWindowWnd* w) {
  return LanguageTexts::Instance().GetText(TextOf(w, u"MessageText"));
}

inline void ClickName(CWindowWnd* w, const char16_t* name) {
  DuiLib::CControlUI* c = uitest::Find(w, name);
  ASSERT_NE(c, nullptr) << wstr::WideToUtf8(name);
  UiDriver::Click(c);
}

// Clicks list row `row` of the scene dialog.
inline void PickRow(CWindowWnd* w, int row) {
  ClickName(w, (u"listitem" + wstr::Utf8ToWide(std::to_string(row))).c_str());
}

using testsupport::LogLines;

}  // namespace scenetest
