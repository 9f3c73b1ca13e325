// A bound window on the main layouts, a fresh simulated processor (no frame wait, instant
// reboots) and every message box answered; helpers to connect through the connect button
// and to read what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/language_texts.h"
#include "core/control_util.h"
#include "platform/appmsg.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "sim/sim_control.h"
#include "tests/app/ui_support.h"
#include "tests/support/connected_manager.h"
#include "tests/core/main_test_window.h"
#include "toolkit/testing/ui_driver.h"

namespace coretest {

// A processor with no frame wait and instant reboots.
inline sim::Options FastSim() { return testsupport::InstantSim(); }

class BoundWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
    InstallMessageBoxHooks();
    sim::Reset(FastSim());
  }
  void TearDown() override {
    if (wnd_) wnd_->Close();
    wnd_.reset();
    sim::Reset(FastSim());
    TakeBoxTexts();
  }

  MainTestWindow& Open(int dpi = 96) {
    if (!wnd_) wnd_ = std::make_unique<MainTestWindow>();
    wnd_->Open(dpi);
    return *wnd_;
  }
  EqualizerManager& M() { return wnd_->manager; }

  // Clicks the connect button and waits until the read-all has ended (its loading box
  // closed) and the messages it posted have run.
  void ClickConnect() {
    const int closes = wnd_->Count(WM_CLOSE_LOADING);
    ASSERT_TRUE(uitest::Click(wnd_.get(), u"btnConnect"));
    PumpUntil([&] { return wnd_->Count(WM_CLOSE_LOADING) > closes || !M().cmdChannel.IsConnected(); });
    PumpIdle();
  }
  void ConnectAndRead() {
    ClickConnect();
    ASSERT_TRUE(M().cmdChannel.IsConnected());
    ASSERT_EQ(M().currentProfile.model, 19);
    sim::ClearTrace();
  }

  // A request the processor leaves unanswered is given up after `ms` instead of the
  // device's 10 s (30 s for the factory reset), so silence costs the tests little.
  void ShortenSilenceWaits(int ms = 400) {
    zdev::RequestLimits limits = M().cmdChannel.RequestLimitsInUse();
    limits.requestMs = ms;
    limits.factoryDefaultMs = ms;
    M().cmdChannel.SetRequestLimits(limits);
  }

  std::u16string Text(const char16_t* name) { return uitest::Text(wnd_.get(), name); }
  std::u16string Text(const char16_t* stem, int i) { return Text(fmt16::FormatW(u"%s%d", stem, i).c_str()); }
  DuiLib::CControlUI* Find(const std::u16string& name) { return uitest::Find(wnd_.get(), name.c_str()); }
  template <typename T>
  T* Get(const std::u16string& name) {
    return dynamic_cast<T*>(Find(name));
  }
  static std::u16string Lang(const char16_t* key) { return LanguageTexts::Instance().GetText(key); }
  bool Click(const char16_t* name) {
    const bool ok = uitest::Click(wnd_.get(), name);
    PumpIdle();
    return ok;
  }

  std::unique_ptr<MainTestWindow> wnd_;
};

}  // namespace coretest
