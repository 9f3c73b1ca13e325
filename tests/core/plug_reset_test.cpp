// Plug events and the factory reset, with the simulated processor's arrival and removal
// notices reaching the window as the main window receives them.
#include "tests/core/core_fixture.h"

#include "core/manager_hooks.h"

namespace coretest {
namespace {

class Plug : public BoundWindow {};

TEST_F(Plug, ArrivalWhileConnectedKeepsTheConnection) {
  Open();
  ConnectAndRead();
  // A second arrival notice of the processor, posted before this returns.
  sim::RepeatArrivalNotice();
  PumpIdle();
  EXPECT_TRUE(M().cmdChannel.IsConnected());
  EXPECT_EQ(M().currentProfile.model, 19);
  EXPECT_EQ(Text(u"btnConnect"), Lang(u"${btn_connected}"));
  EXPECT_TRUE(sim::ReceivedRequests().empty());
}

TEST_F(Plug, RemovalDisconnectsAndTellsTheUserThenArrivalReadsAgain) {
  Open();
  ConnectAndRead();
  sim::Unplug();
  PumpUntil([] { return BoxCount() > 0 && !TakeBoxTexts().empty(); });
  PumpIdle();
  EXPECT_FALSE(M().cmdChannel.IsConnected());
  EXPECT_EQ(M().currentProfile.model, -1);
  EXPECT_EQ(Text(u"btnConnect"), Lang(u"${btn_disconnected}"));

  const int closes = wnd_->Count(WM_CLOSE_LOADING);
  sim::Plug();
  PumpUntil([&] { return wnd_->Count(WM_CLOSE_LOADING) > closes; });
  PumpIdle();
  EXPECT_TRUE(M().cmdChannel.IsConnected());
  EXPECT_EQ(M().currentProfile.model, 19);
  EXPECT_EQ(sim::ReceivedRequests().size(), 58u);
}

TEST_F(Plug, RemovalDuringTheForcedUpdateShowsNoNotice) {
  Open();
  ConnectAndRead();
  M().forceUpdateRunning = true;
  const int before = BoxCount();
  sim::Unplug();
  PumpIdle();
  EXPECT_FALSE(M().cmdChannel.IsConnected());
  EXPECT_EQ(BoxCount(), before);
  M().forceUpdateRunning = false;
}

// While a firmware transfer is entered, started or sending blocks, nothing touches the
// connection: a late notice of the boot loader's restart must not close the engine's link.
TEST_F(Plug, DuringAnUpgradeTheButtonArrivalAndRemovalDoNothing) {
  for (std::uint32_t state : {UPG_ENTER, UPG_START, UPG_SEND_BIN_DATA, UPG_WAITING_BIN_DATA_ACK}) {
    Open();
    ConnectAndRead();
    M().cmdChannel.sys_upg_status = state;
    Click(u"btnConnect");
    EXPECT_TRUE(M().cmdChannel.IsConnected()) << state;
    M().DevicePlugOut();
    EXPECT_TRUE(M().cmdChannel.IsConnected()) << state;
    M().cmdChannel.sys_upg_status = UPG_IDLE;
    M().DisconnectDevice();
    M().cmdChannel.sys_upg_status = state;
    M().DevicePlugin();
    EXPECT_FALSE(M().cmdChannel.IsConnected()) << state;
    M().cmdChannel.sys_upg_status = UPG_IDLE;
    wnd_->Close();
    wnd_.reset();
  }
}

class FactoryReset : public BoundWindow {};

TEST_F(FactoryReset, ConfirmedOnAConnectedDeviceRestoresAndReportsDone) {
  Open();
  ConnectAndRead();
  sim::Modify([](sim::Processor& p) { p.live.main_volume_db = -30; });
  AnswerBoxesWith(1);
  M().ResetMcuFactoryDefault();
  PumpUntil([&] { return wnd_->Count(WM_FACTORY_RESET_DONE) > 0; });
  EXPECT_EQ(sim::LiveSettings().main_volume_db, -5);
  EXPECT_EQ(wnd_->Count(WM_CONNECT_FAILED), 0);
  // The processor restarts: its removal and arrival disconnect (with the notice) and
  // connect again, reading the factory values.
  PumpUntil([&] { return wnd_->Count(WM_SHOW_LOADING) >= 3 && wnd_->Count(WM_CLOSE_LOADING) >= 2; });
  PumpIdle();
  const auto boxes = TakeBoxTexts();
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Lang(u"${factory_default_tips}"));
  EXPECT_TRUE(M().cmdChannel.IsConnected());
  EXPECT_EQ(M().currentProfile.mainVolume, -5);
}

TEST_F(FactoryReset, DeclinedSendsNothing) {
  Open();
  ConnectAndRead();
  AnswerBoxesWith(0);
  M().ResetMcuFactoryDefault();
  PumpIdle();
  AnswerBoxesWith(1);
  EXPECT_TRUE(sim::ReceivedRequests().empty());
  EXPECT_EQ(wnd_->Count(WM_FACTORY_RESET_DONE), 0);
}

// Without a device, or without its answer, the reset is never reported as done.
TEST_F(FactoryReset, WithoutTheDevicesAnswerItReportsTheConnectionFailure) {
  Open();
  M().ResetMcuFactoryDefault();  // not connected
  PumpIdle();
  auto boxes = TakeBoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Lang(u"${device_connect_fail}"));
  EXPECT_EQ(wnd_->Count(WM_FACTORY_RESET_DONE), 0);

  ConnectAndRead();
  sim::AddFault({sim::FaultKind::kVanish, sim::FaultMatch::kCommand, 3, 0x90, -1, 0, 1, 0});
  M().ResetMcuFactoryDefault();
  // The processor that vanished is also announced as removed, and that notice opens its
  // box from a thread of its own at a moment of its own: the test waits for it, so no box
  // is still on its way when the window closes.
  boxes.clear();
  const auto has = [&](const char16_t* key) { return std::find(boxes.begin(), boxes.end(), Lang(key)) != boxes.end(); };
  PumpUntil([&] {
    for (auto& text : TakeBoxTexts()) boxes.push_back(std::move(text));
    return wnd_->Count(WM_CONNECT_FAILED) > 0 && has(u"${device_connect_fail}") && has(u"${device_plugout}");
  });
  PumpIdle();
  EXPECT_EQ(wnd_->Count(WM_FACTORY_RESET_DONE), 0);
  EXPECT_GE(wnd_->Count(WM_CLOSE_LOADING), 2);
  for (auto& text : TakeBoxTexts()) boxes.push_back(std::move(text));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], Lang(u"${factory_default_tips}"));
}

// A connected processor that never answers the reset: the wait ends, the loading box
// closes and the user is told the connection failed, not that the reset was done.
TEST_F(FactoryReset, AnUnansweredResetIsNotReportedAsDone) {
  Open();
  ConnectAndRead();
  ShortenSilenceWaits();
  sim::Modify([](sim::Processor& p) { p.live.main_volume_db = -30; });
  sim::AddFault({sim::FaultKind::kSilence, sim::FaultMatch::kCommand, 3, 0x90, -1, 0, 1, 0});
  M().ResetMcuFactoryDefault();
  PumpUntil([&] { return wnd_->Count(WM_CONNECT_FAILED) > 0; });
  PumpIdle();
  EXPECT_EQ(wnd_->Count(WM_FACTORY_RESET_DONE), 0);
  EXPECT_EQ(wnd_->Count(WM_SHOW_LOADING), 2);  // the read-all's and the reset's
  EXPECT_EQ(wnd_->Count(WM_CLOSE_LOADING), 2);
  EXPECT_EQ(TakeBoxTexts(), (std::vector<std::u16string>{Lang(u"${factory_default_tips}"), Lang(u"${device_connect_fail}")}));
  EXPECT_EQ(sim::LiveSettings().main_volume_db, -30) << "the silent processor reset itself";
  const auto requests = sim::ReceivedRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].mcmd, 3);
  EXPECT_EQ(requests[0].sub, 0x90);
  EXPECT_TRUE(M().cmdChannel.IsConnected());
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// The windows of the layers above, reached through their hooks: connecting closes the
// manual update window and the mixer, disconnecting the mixer and the room correction,
// and a reconnection during the forced update hands over to it without reading.
class WindowHooks : public BoundWindow {
 protected:
  void TearDown() override {
    ManagerHooks& h = GetManagerHooks();
    h.closeManualUpdateWnd = nullptr;
    h.closeMixerWnd = nullptr;
    h.closeAutoCalWnd = nullptr;
    h.continueForcedUpdate = nullptr;
    BoundWindow::TearDown();
  }
  std::vector<std::string> calls;
};

TEST_F(WindowHooks, ConnectAndDisconnectCloseTheirWindows) {
  ManagerHooks& h = GetManagerHooks();
  h.closeManualUpdateWnd = [&] { calls.push_back("update"); };
  h.closeMixerWnd = [&] { calls.push_back("mixer"); };
  h.closeAutoCalWnd = [&] { calls.push_back("autocal"); };
  Open();
  ClickConnect();
  EXPECT_EQ(calls, (std::vector<std::string>{"update", "mixer"}));
  calls.clear();
  Click(u"btnConnect");
  EXPECT_EQ(calls, (std::vector<std::string>{"mixer", "autocal"}));
}

TEST_F(WindowHooks, AReconnectionDuringTheForcedUpdateGoesOnWithItWithoutReading) {
  int continued = 0;
  GetManagerHooks().continueForcedUpdate = [&] {
    ++continued;
    return true;
  };
  Open();
  M().forceUpdateRunning = true;
  M().ConnectDevice(false);
  PumpIdle();
  M().forceUpdateRunning = false;
  EXPECT_EQ(continued, 1);
  EXPECT_TRUE(M().cmdChannel.IsConnected());
  EXPECT_EQ(Text(u"btnConnect"), Lang(u"${btn_connected}"));
  EXPECT_EQ(wnd_->Count(WM_SHOW_LOADING), 0);
  EXPECT_TRUE(sim::ReceivedRequests().empty());
}

}  // namespace
}  // namespace coretest
