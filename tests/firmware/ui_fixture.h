// The update windows on the real skin, talking to the simulated processor through the
// program's command channel. Waits pump the UI thread (and so the windows' posted
// messages) until their condition holds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "device/hid_cmd_channel.h"
#include "firmware/upgrade_engine.h"
#include "sim/sim_control.h"
#include "tests/app/ui_support.h"
#include "tests/firmware/fw_test_support.h"
#include "tests/support/pump.h"

namespace fwtest {

using testsupport::PumpUntil;

inline std::u16string Lang(const char16_t* key) { return LanguageTexts::Instance().GetText(key); }

class UpdateWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
    saved_ = fw::DefaultEngineSettings();
    fw::EngineSettings& s = fw::DefaultEngineSettings();
    s.rebootWaitMs = 20;
    s.reopenRetryMs = 10;
    s.readTimeoutMs = 200;
    s.silentReadsLimit = 3;
    sim::Options o;
    o.frame_us = 0;
    o.reboot_ms = 10;
    o.major = 15;
    o.minor = 0;
    sim::Reset(o);
    ch_ = std::make_unique<HidCmdChannel>();
    ch_->SetDeviceInfo(19, 6, 4, 0);
    Connect();
  }
  void TearDown() override {
    ch_->CloseHIDDevice(false);
    ch_.reset();
    fw::DefaultEngineSettings() = saved_;
  }

  // What the connect path does when the device is back: open it and shake hands.
  void Connect() {
    ASSERT_TRUE(PumpUntil([] { return sim::IsPresent(); }));
    ch_->OpenHIDDevice();
    ASSERT_TRUE(ch_->IsConnected());
    ASSERT_TRUE(ch_->Hand_Connect());
  }

  fw::EngineSettings saved_;
  std::unique_ptr<HidCmdChannel> ch_;
  TempFolder tmp_;
};

}  // namespace fwtest
