// The main window on the simulated processor, as a user meets it: start-up with the
// connection and read-all, unplug and plug, a second copy, boot mode, the loading and
// reset messages, and close.
#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/msg_wnd.h"
#include "eqgraph/circle_progress.h"
#include "eqgraph/sbutton.h"
#include "eqgraph/ui_equalizer.h"
#include "eqgraph/ui_equalizer_ac.h"
#include "platform/devnotify.h"
#include "platform/hid_monitor.h"
#include "platform/wstr.h"
#include "tests/app/main_wnd_support.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

const bool kScreens = mwtest::ConfigureScreens(mwtest::kOneScreen);

using mwtest::Connected;
using testsupport::PumpUntil;

// Band `b` of output `ch` as the processor stores it, with the output's equaliser on.
void SimBand(int ch, int b, double gainDb) {
  sim::Modify([&](sim::Processor& p) {
    p.live.ch[static_cast<std::size_t>(ch)].peq_bypass = 0;
    sim::Band& band = p.live.ch[static_cast<std::size_t>(ch)].bands[static_cast<std::size_t>(b)];
    const int tenths = static_cast<int>(std::lround((gainDb + 18.0) * 10.0));
    band.gain_int = static_cast<std::uint8_t>(tenths / 10);
    band.gain_tenths = static_cast<std::uint8_t>(tenths % 10);
  });
}

std::u16string MessageText(CWindowWnd* box) { return uitest::Text(box, u"MessageText"); }

class MainWindow : public mwtest::MainWindowTest {};

TEST_F(MainWindow, StartConnectsReadsAllAndShowsTheFirstOutputsCurve) {
  ASSERT_TRUE(kScreens);
  SimBand(0, 3, 4.5);
  SimBand(1, 7, -3.0);
  wnd_ = Open();
  EXPECT_EQ(wnd_->GetWindowText(), u"Zivra DSP Audio");
  EXPECT_EQ(std::u16string(wnd_->GetWindowClassName()), u"MainWnd");
  EXPECT_EQ(wnd_->GetStyle() & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
  // 100 % on a 1600 x 900 screen: the layout's size, centred on the work area.
  const RECT r = wnd_->GetWindowRect();
  EXPECT_EQ(r.right - r.left, 1230);
  EXPECT_EQ(r.bottom - r.top, 650);
  EXPECT_EQ(r.left, (1600 - 1230) / 2);

  EXPECT_EQ(uitest::Text(wnd_, u"btnConnect"), u"Connected");
  EXPECT_TRUE(sim::PcPresent());
  EqualizerManager& m = wnd_->Manager();
  EXPECT_EQ(m.currentProfile.model, 19);
  EXPECT_EQ(m.currentProfile.currChannel, 0);
  // The band rows and the curve control show output 1, read from the processor.
  EXPECT_EQ(uitest::Text(wnd_, u"eq_gain_3"), u"4.5");
  ASSERT_NE(m.mEqualizer, nullptr);
  EXPECT_EQ(m.mEqualizer->currentCurve(), 0);
  EXPECT_FLOAT_EQ(m.mEqualizer->mBands[3].gain, 4.5f);
  EXPECT_FLOAT_EQ(m.currentProfile.channels[1].eqArray[7].gain, -3.0f);
  EXPECT_TRUE(wnd_->InstanceLockHeld());

  // The start-up's requests were answered one by one: after the PC's announcement (which
  // has no answer), each request of the handshake and of the read-all got its one report
  // before the next was written.
  const auto trace = sim::Trace();
  const auto requests = sim::ReceivedRequests();
  EXPECT_EQ(requests.size(), 2u + 56u);
  ASSERT_EQ(trace.size(), 1 + 2 * (requests.size() - 1));
  EXPECT_TRUE(trace[0].received);
  for (std::size_t i = 1; i < trace.size(); ++i) EXPECT_EQ(trace[i].received, i % 2 == 1) << i;
}

TEST_F(MainWindow, UnplugShowsDisconnectedAndPlugReadsEverythingAgain) {
  wnd_ = Open();
  bool noticeSeen = false;
  mwtest::AnswerNextMessageBox([&](CWindowWnd* box) {
    noticeSeen = MessageText(box) == u"The DSP has been disconnected.";
    uitest::Click(box, u"confirm_btn");
  });
  sim::Unplug();
  PumpUntil([&] { return noticeSeen && !wnd_->Manager().cmdChannel.IsConnected(); });
  EXPECT_EQ(uitest::Text(wnd_, u"btnConnect"), u"Disconnected");
  EXPECT_FALSE(wnd_->Manager().mBtnConnect->IsSelected());
  EXPECT_EQ(wnd_->Manager().currentProfile.model, -1);
  EXPECT_EQ(sim::OpenHandles(), 0);

  // Changed while away; plugging in reads every value again.
  SimBand(0, 5, -6.0);
  sim::ClearTrace();
  sim::Plug();
  PumpUntil([&] { return Connected(wnd_); });
  EXPECT_EQ(uitest::Text(wnd_, u"btnConnect"), u"Connected");
  EXPECT_EQ(uitest::Text(wnd_, u"eq_gain_5"), u"-6.0");
  EXPECT_GT(sim::ReceivedRequests().size(), 50u);
}

TEST_F(MainWindow, UnplugClosesAnOpenMessageBoxBeforeItsNotice) {
  wnd_ = Open();
  int plugoutNotices = 0;
  // The box the user has open when the cable goes; the unplug closes it (result 0),
  // then the unplug notice comes.
  mwtest::AnswerNextMessageBox([](CWindowWnd*) { sim::Unplug(); });
  mwtest::AnswerNextMessageBox([&](CWindowWnd* box) {
    if (MessageText(box) == u"The DSP has been disconnected.") ++plugoutNotices;
    uitest::Click(box, u"confirm_btn");
  });
  EXPECT_EQ(ShowMsgWnd(wnd_->GetHWND(), u"${tips}", u"${about}"), 0);
  PumpUntil([&] { return plugoutNotices == 1; });
  EXPECT_FALSE(wnd_->Manager().cmdChannel.IsConnected());
}

TEST_F(MainWindow, NoticesOfOtherDevicesOnlyLog) {
  wnd_ = Open();
  sim::ClearTrace();
  struct Case {
    WPARAM event;
    const char16_t* path;
    DWORD type;
  } cases[] = {
      {DBT_DEVICEREMOVECOMPLETE, u"\\\\?\\HID#VID_046D&PID_C52B#mouse", DBT_DEVTYP_DEVICEINTERFACE},
      {DBT_DEVICEREMOVECOMPLETE, u"\\\\?\\USB#VID_0483&PID_5750#not-hid", DBT_DEVTYP_DEVICEINTERFACE},
      {DBT_DEVICEREMOVECOMPLETE, u"\\\\?\\hid#vid_0483&pid_5750#lower-case", DBT_DEVTYP_DEVICEINTERFACE},
      {DBT_DEVICEREMOVECOMPLETE, sim::kDevicePath, DBT_DEVTYP_VOLUME},
      {DBT_DEVICEARRIVAL, sim::kDevicePath, DBT_DEVTYP_VOLUME},
      {DBT_DEVNODES_CHANGED, sim::kDevicePath, DBT_DEVTYP_DEVICEINTERFACE},
  };
  for (const Case& c : cases) devnotify::RaiseDeviceChange(c.event, c.path, c.type);
  mwtest::PumpFor(50);
  EXPECT_TRUE(Connected(wnd_));
  EXPECT_TRUE(sim::ReceivedRequests().empty());
}

TEST_F(MainWindow, NoticesNamedAsTheHidrawMonitorNamesThemReachThePlugHandling) {
  wnd_ = Open();
  ASSERT_TRUE(uitest::Click(wnd_, u"btnConnect"));  // disconnect without any notice
  PumpUntil([&] { return !wnd_->Manager().cmdChannel.IsConnected(); });
  devnotify::RaiseDeviceChange(DBT_DEVICEARRIVAL, platform::HidInterfaceName({0x0483, 0x5750}, "hidraw5"));
  PumpUntil([&] { return Connected(wnd_); });
  bool noticeSeen = false;
  mwtest::AnswerNextMessageBox([&](CWindowWnd* box) {
    noticeSeen = true;
    uitest::Click(box, u"confirm_btn");
  });
  devnotify::RaiseDeviceChange(DBT_DEVICEREMOVECOMPLETE, platform::HidInterfaceName({0x0483, 0x5750}, "hidraw5"));
  PumpUntil([&] { return noticeSeen && !wnd_->Manager().cmdChannel.IsConnected(); });
  EXPECT_EQ(uitest::Text(wnd_, u"btnConnect"), u"Disconnected");
}

TEST_F(MainWindow, SecondCopyShowsTheNoticeAndClosesWithoutTouchingTheDevice) {
  wnd_ = Open();
  sim::ClearTrace();
  std::u16string notice;
  mwtest::AnswerNextMessageBox([&](CWindowWnd* box) {
    notice = MessageText(box);
    uitest::Click(box, u"confirm_btn");
  });
  auto* second = new CMainWnd();
  second->Create(nullptr, u"Zivra DSP Audio", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 1230, 650);
  const HWND h = second->GetHWND();
  PumpUntil([h] { return !::IsWindow(h); });
  mwtest::TakePendingQuit();
  EXPECT_EQ(notice, u"Zivra DSP Audio is already running.");
  EXPECT_FALSE(second->InstanceLockHeld());
  EXPECT_FALSE(second->Manager().cmdChannel.IsConnected());
  delete second;
  // The first copy goes on as before; the second sent nothing.
  EXPECT_TRUE(sim::ReceivedRequests().empty());
  EXPECT_TRUE(Connected(wnd_));
  EXPECT_EQ(sim::OpenHandles(), 1);
  EXPECT_TRUE(wnd_->InstanceLockHeld());
}

TEST_F(MainWindow, BootLoaderAnswerShowsItsNoticeBeforeTheUpdateWindow) {
  sim::Options o = mwtest::FastSim();
  o.boot_mode = true;
  sim::Reset(o);
  std::u16string notice;
  std::u16string updateWindow;
  // The notice, then the manual firmware update window with no file chosen yet; a
  // loading box that opens on the way closes by itself.
  std::function<void(CWindowWnd*)> answer = [&](CWindowWnd* w) {
    if (dynamic_cast<CMsgWnd*>(w)) {
      notice = MessageText(w);
      uitest::AnswerNextModal(answer);
      uitest::Click(w, u"confirm_btn");
    } else if (std::u16string(w->GetWindowClassName()) == u"UpdateFwWnd") {
      updateWindow = w->GetWindowClassName();
      EXPECT_EQ(uitest::Text(w, u"file_path_edt"), u"");
      uitest::Click(w, u"cancel_btn");
    } else {
      uitest::AnswerNextModal(answer);
    }
  };
  uitest::AnswerNextModal(answer);
  wnd_ = Open(false);
  PumpUntil([&] { return !updateWindow.empty(); });
  EXPECT_EQ(notice, u"The DSP is in firmware update mode.\nPlease update its firmware.");
  EXPECT_EQ(updateWindow, u"UpdateFwWnd");
  // The device stays open for the update, the button shows the connecting state.
  EXPECT_TRUE(wnd_->Manager().cmdChannel.IsConnected());
  EXPECT_EQ(uitest::Text(wnd_, u"btnConnect"), u"Connecting…");
}

TEST_F(MainWindow, TheProcessorLeavingDuringTheReadAllLeavesNoLoadingBox) {
  // Disconnected with the button, then connected again: the window listens for the
  // removal by now, and the processor drops off the bus on the sixth equaliser request
  // of the new read-all.
  wnd_ = Open();
  UiDriver::Click(uitest::Find(wnd_, u"btnConnect"));
  PumpUntil([&] { return !wnd_->Manager().cmdChannel.IsConnected(); });
  sim::Fault vanish;
  vanish.kind = sim::FaultKind::kVanish;
  vanish.mcmd = 1;
  vanish.sub = 0x06;
  vanish.skip = 5;
  sim::AddFault(vanish);
  UiDriver::PassOverModalsOfClass(u"");
  std::u16string first;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    first = w->GetWindowClassName();
    if (dynamic_cast<CMsgWnd*>(w)) uitest::Click(w, u"confirm_btn");  // no box came
  });
  std::u16string notice;
  mwtest::AnswerNextMessageBox([&](CWindowWnd* box) {
    notice = MessageText(box);
    uitest::Click(box, u"confirm_btn");
  });
  UiDriver::Click(uitest::Find(wnd_, u"btnConnect"));
  PumpUntil([&] { return (!notice.empty() || first == u"MsgWnd") && ::FindWindow(u"LoadingWnd", {}) == nullptr; });
  EXPECT_FALSE(sim::IsPresent());
  EXPECT_EQ(first, u"LoadingWnd");
  EXPECT_EQ(notice, u"The DSP has been disconnected.");
  EXPECT_FALSE(wnd_->Manager().cmdChannel.IsConnected());
  EXPECT_EQ(uitest::Text(wnd_, u"btnConnect"), u"Disconnected");
}

TEST_F(MainWindow, LoadingAndResetMessagesWithoutABoxOpen) {
  wnd_ = Open();
  // Nothing to close: nothing happens.
  wnd_->PostMessage(WM_CLOSE_LOADING, 0, 0);
  mwtest::PumpFor(20);
  EXPECT_TRUE(Connected(wnd_));
  // The factory reset's end tells the user that the processor restarts.
  std::u16string notice;
  mwtest::AnswerNextMessageBox([&](CWindowWnd* box) {
    notice = MessageText(box);
    uitest::Click(box, u"confirm_btn");
  });
  wnd_->PostMessage(WM_FACTORY_RESET_DONE, 0, 0);
  PumpUntil([&] { return !notice.empty(); });
  EXPECT_EQ(notice, LanguageTexts::Instance().GetText(u"${device_reboot}"));
  // A failed connection after a connect.
  notice.clear();
  mwtest::AnswerNextMessageBox([&](CWindowWnd* box) {
    notice = MessageText(box);
    uitest::Click(box, u"confirm_btn");
  });
  wnd_->PostMessage(WM_CONNECT_FAILED, 0, 0);
  PumpUntil([&] { return !notice.empty(); });
  EXPECT_EQ(notice, u"Could not connect to the DSP.\nCheck the USB cable and try again.");
}

TEST_F(MainWindow, CloseTellsTheProcessorThatThePcLeaves) {
  wnd_ = Open();
  ASSERT_TRUE(sim::PcPresent());
  sim::ClearTrace();
  CloseAndDelete(wnd_);
  wnd_ = nullptr;
  EXPECT_FALSE(sim::PcPresent());
  EXPECT_EQ(sim::OpenHandles(), 0);
  const auto sent = sim::ReceivedRequests();
  ASSERT_FALSE(sent.empty());
  // PC_Connect off: system command 0x1F, set, data 0.
  EXPECT_EQ(sent.back().mcmd, 3);
  EXPECT_EQ(sent.back().sub, 0x1F);
  EXPECT_EQ(sent.back().op, 0xBB);
  ASSERT_FALSE(sent.back().data.empty());
  EXPECT_EQ(sent.back().data[0], 0);
}

TEST(MainWindowControls, LayoutTagsMakeTheCustomControls) {
  CMainWnd w;  // not created: only its builder callback is asked
  struct Case {
    const char16_t* tag;
    bool (*is)(CControlUI*);
  } cases[] = {
      {u"Curve", [](CControlUI* c) { return dynamic_cast<UIEqualizer*>(c) != nullptr; }},
      {u"curve", [](CControlUI* c) { return dynamic_cast<UIEqualizer*>(c) != nullptr; }},
      {u"CurveAc", [](CControlUI* c) { return dynamic_cast<UIEqualizerAc*>(c) != nullptr; }},
      {u"SButton", [](CControlUI* c) { return dynamic_cast<CSButtonUI*>(c) != nullptr; }},
      {u"CIRCLEPROGRESS", [](CControlUI* c) { return dynamic_cast<CCircleProgressUI*>(c) != nullptr; }},
      {u"ChartView", [](CControlUI* c) { return c == nullptr; }},
      {u"Button", [](CControlUI* c) { return c == nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wstr::WideToUtf8(c.tag));
    CControlUI* made = w.CreateControl(c.tag);
    EXPECT_TRUE(c.is(made));
    delete made;
  }
}

}  // namespace
