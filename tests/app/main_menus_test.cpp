// The pop-up menus in the real main window on the simulated processor: its menu buttons
// open them, and their items reach the dialogs and operations, up to the room correction
// whose kept result the main window reads back after reconnecting.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/speaker_positions.h"
#include "dialogs/auto_cal_wnd.h"
#include "platform/wstr.h"
#include "tests/app/main_wnd_support.h"
#include "toolkit/menu.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

const bool kScreens = mwtest::ConfigureScreens(mwtest::kOneScreen);
using mwtest::Connected;
using testsupport::PumpUntil;

class MainMenus : public mwtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    CAutoCalWnd::SetPollPacedByWindow(true);  // the room-correction poller goes at the window's pace
    wnd_ = Open();
  }
  void TearDown() override {
    CAutoCalWnd::SetPollPacedByWindow(false);
    MainWindowTest::TearDown();
  }
  void Pick(const char16_t* button, const char16_t* item) { mwtest::PickMenuItem(wnd_, button, item); }
};

TEST_F(MainMenus, TheAdvanceAndOptionItemsOpenTheirDialogs) {
  struct Case {
    const char16_t* button;
    const char16_t* item;
    const char16_t* dialogClass;
  } cases[] = {
      {u"btn_advance", u"advance_item_noise_threshold", u"NoiseThresholdWnd"},
      {u"btn_advance", u"advance_item_autocal", u"AutoCalWnd"},
      {u"btn_option", u"option_item_about", u"AboutWnd"},
      {u"btn_option", u"option_item_firmware_upgrade", u"UpdateFwWnd"},
  };
  for (const Case& c : cases) {
    std::u16string opened;
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      opened = w->GetWindowClassName();
      uitest::Click(w, u"closebtn");
    });
    Pick(c.button, c.item);
    PumpUntil([&] { return !opened.empty(); });
    EXPECT_EQ(opened, c.dialogClass);
  }
  EXPECT_TRUE(Connected(wnd_));  // a room correction closed without a result keeps the link
}

TEST_F(MainMenus, TheSceneItemsReachTheSceneDialogAndTheFileDialogs) {
  for (const char16_t* item : {u"scene_item_load_scene", u"scene_item_saveas_scene", u"scene_item_delete_scene"}) {
    std::u16string title;
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      title = uitest::Text(w, u"MessageTitle");
      uitest::Click(w, u"closebtn");
    });
    Pick(u"btn_scene", item);
    PumpUntil([&] { return !title.empty(); });
    EXPECT_FALSE(title.empty()) << wstr::WideToUtf8(item);
  }
  for (const char16_t* item : {u"scene_item_load_file", u"scene_item_save_file", u"scene_item_load_whole",
                               u"scene_item_save_whole"}) {
    bool asked = false;
    UiDriver::OnNextFileDialog([&](const FileDialogOptions&) -> std::optional<CDuiString> {
      asked = true;
      return std::nullopt;  // cancelled
    });
    Pick(u"btn_scene", item);
    PumpUntil([&] { return asked; });
  }
  EXPECT_TRUE(Connected(wnd_));
}

TEST_F(MainMenus, FactoryResetRunsUnderTheLoadingBoxWhichClosesBeforeTheRestartNotice) {
  // The loading box is answered here like any other window.
  UiDriver::PassOverModalsOfClass(u"");
  // The processor stays off the bus after its restart until the test plugs it back, so no
  // arrival closes a notice before it is answered.
  sim::SetRebootMillis(60 * 60 * 1000);
  sim::Modify([](sim::Processor& p) { p.live.main_volume_db = -20; });
  auto& texts = LanguageTexts::Instance();
  const std::u16string reboot = texts.GetText(u"${device_reboot}");
  std::vector<std::u16string> windows;
  std::u16string boxText;
  HWND box = nullptr;
  bool boxOpenAtNotice = true;
  int noticesAnswered = 0;
  // The processor leaves the bus as it answers, so the removal's notice and the restart
  // notice open in either order; both are answered.
  auto answerNotice = [&](CWindowWnd* notice) {
    windows.push_back(uitest::Text(notice, u"MessageText"));
    if (windows.back() == reboot) boxOpenAtNotice = ::IsWindow(box);
    ++noticesAnswered;
    uitest::Click(notice, u"confirm_btn");
  };
  uitest::AnswerNextModal([&](CWindowWnd* question) {
    windows.push_back(uitest::Text(question, u"MessageText"));
    // Queued before the question closes, so each window finds its answer at once.
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      windows.push_back(w->GetWindowClassName());
      boxText = uitest::Text(w, u"MessageText");
      box = w->GetHWND();
      if (dynamic_cast<CMsgWnd*>(w)) answerNotice(w);  // no box came: nothing may wait on this notice
    });
    uitest::AnswerNextModal(answerNotice);
    uitest::AnswerNextModal(answerNotice);
    uitest::Click(question, u"confirm_btn");
  });
  Pick(u"btn_option", u"option_item_reset_default");
  PumpUntil([&] { return noticesAnswered == 2; });
  EXPECT_EQ(std::vector<std::u16string>(windows.begin(), windows.begin() + 2),
            (std::vector<std::u16string>{texts.GetText(u"${factory_default_tips}"), u"LoadingWnd"}));
  std::vector<std::u16string> notices(windows.begin() + 2, windows.end());
  std::vector<std::u16string> expected{reboot, texts.GetText(u"${device_plugout}")};
  std::sort(notices.begin(), notices.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(notices, expected);
  EXPECT_EQ(boxText, texts.GetText(u"${loading_tips}"));
  EXPECT_FALSE(boxOpenAtNotice);
  EXPECT_NE(sim::LiveSettings().main_volume_db, -20);
  // The processor comes back and is read again under a box that closes by itself.
  sim::Unplug();
  sim::Plug();
  PumpUntil([&] { return Connected(wnd_) && ::FindWindow(u"LoadingWnd", {}) == nullptr; });
}

TEST_F(MainMenus, TheLoadingBoxIsReplacedClosedAndForgotten) {
  UiDriver::PassOverModalsOfClass(u"");
  // A box runs its own loop, so each step is taken from inside it, as the device's
  // requests arrive there.
  HWND first = nullptr;
  bool firstGoneInSecond = false;
  bool secondDone = false;
  uitest::AnswerNextModal([&](CWindowWnd* box) {
    first = box->GetHWND();
    wnd_->PostMessage(WM_SHOW_LOADING, 0, 0);  // replaces this box
  });
  uitest::AnswerNextModal([&](CWindowWnd* box) {
    firstGoneInSecond = !::IsWindow(first) && ::FindWindow(u"LoadingWnd", {}) == box->GetHWND();
    wnd_->PostMessage(WM_CLOSE_LOADING, 0, 0);
    secondDone = true;
  });
  wnd_->PostMessage(WM_SHOW_LOADING, 0, 0);
  PumpUntil([&] { return secondDone && ::FindWindow(u"LoadingWnd", {}) == nullptr; });
  EXPECT_TRUE(firstGoneInSecond);

  // Closed by the user with its own button: later requests find no box to close.
  bool userClosed = false;
  uitest::AnswerNextModal([&](CWindowWnd* box) {
    uitest::Click(box, u"closebtn");
    userClosed = true;
  });
  wnd_->PostMessage(WM_SHOW_LOADING, 0, 0);
  PumpUntil([&] { return userClosed && ::FindWindow(u"LoadingWnd", {}) == nullptr; });
  std::u16string notice;
  mwtest::AnswerNextMessageBox([&](CWindowWnd* box) {
    notice = uitest::Text(box, u"MessageText");
    uitest::Click(box, u"confirm_btn");
  });
  wnd_->PostMessage(WM_CLOSE_LOADING, 0, 0);
  wnd_->PostMessage(WM_FACTORY_RESET_DONE, 0, 0);
  PumpUntil([&] { return !notice.empty(); });
  EXPECT_EQ(notice, LanguageTexts::Instance().GetText(u"${device_reboot}"));
  EXPECT_TRUE(Connected(wnd_));
}

TEST_F(MainMenus, ABoxTheUserClosedUnderANoticeIsLeftAloneByTheClosingRequest) {
  UiDriver::PassOverModalsOfClass(u"");
  // A notice opens over the box while the operation still runs, as the boot loader's
  // notice does during a connect; the user closes the box behind it, then the
  // operation ends and asks for the box to close.
  CWindowWnd* box = nullptr;
  HWND boxHandle = nullptr;
  std::u16string notice;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    box = w;
    boxHandle = w->GetHWND();
    wnd_->PostMessage(WM_CONNECT_FAILED, 0, 0);
  });
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    notice = uitest::Text(w, u"MessageText");
    uitest::Click(box, u"closebtn");
    wnd_->PostMessage(WM_CLOSE_LOADING, 0, 0);
    uitest::Click(w, u"confirm_btn");
  });
  wnd_->PostMessage(WM_SHOW_LOADING, 0, 0);
  PumpUntil([&] { return !notice.empty() && !::IsWindow(boxHandle) && ::FindWindow(u"LoadingWnd", {}) == nullptr; });
  EXPECT_EQ(notice, LanguageTexts::Instance().GetText(u"${device_connect_fail}"));

  // The next box opens and closes as usual.
  bool opened = false;
  uitest::AnswerNextModal([&](CWindowWnd*) {
    opened = true;
    wnd_->PostMessage(WM_CLOSE_LOADING, 0, 0);
  });
  wnd_->PostMessage(WM_SHOW_LOADING, 0, 0);
  PumpUntil([&] { return opened && ::FindWindow(u"LoadingWnd", {}) == nullptr; });
  EXPECT_TRUE(Connected(wnd_));
}

TEST_F(MainMenus, TheLanguageItemTogglesTheLanguage) {
  Pick(u"btn_option", u"option_item_language");
  EXPECT_EQ(LanguageTexts::Instance().GetCurrentLanguage(), u"cn_zh");
  Pick(u"btn_option", u"option_item_language");
  EXPECT_EQ(LanguageTexts::Instance().GetCurrentLanguage(), u"en");
}

TEST_F(MainMenus, AKeptRoomCorrectionIsReadBackAfterReconnecting) {
  const int handshakesBefore = [] {
    int n = 0;
    for (const sim::Request& r : sim::ReceivedRequests()) n += r.mcmd == 3 && r.sub == 0x08;
    return n;
  }();
  bool kept = false;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    auto* d = dynamic_cast<CAutoCalWnd*>(w);
    UiDriver::Click(uitest::Find(w, u"start_auto_cal"));
    PumpUntil([&] { return !d->IsRunning() && d->IsFinished(); });
    UiDriver::Click(uitest::Find(w, u"irc_save_data"));
    kept = true;
    UiDriver::Click(uitest::Find(w, u"closebtn"));
  });
  Pick(u"btn_advance", u"advance_item_autocal");
  PumpUntil([&] { return kept; });
  // The menu handler disconnected and connected again; the read-all brings the bands.
  int handshakes = 0;
  PumpUntil([&] {
    handshakes = 0;
    for (const sim::Request& r : sim::ReceivedRequests()) handshakes += r.mcmd == 3 && r.sub == 0x08;
    return handshakes > handshakesBefore && Connected(wnd_);
  });
  const sim::Settings live = sim::LiveSettings();
  const sim::Band corrected = live.ch[0].bands[4];
  const EqBand& shown = wnd_->Manager().currentProfile.bandTable[0][4];
  EXPECT_EQ(shown.freq, corrected.freq);
  EXPECT_NEAR(shown.gain, corrected.gain_int + corrected.gain_tenths / 10.0 - 18.0, 0.06);
}

TEST_F(MainMenus, UnpluggingClosesTheRoomCorrectionMidRun) {
  sim::SetIrcPollsPerStatus(100000);
  bool started = false;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    UiDriver::Click(uitest::Find(w, u"start_auto_cal"));
    started = true;
    // The removal makes the manager disconnect, which closes the dialog; the unplug
    // notice that follows is confirmed.
    uitest::AnswerNextModal([](CWindowWnd* box) { uitest::Click(box, u"confirm_btn"); });
    sim::Unplug();
  });
  Pick(u"btn_advance", u"advance_item_autocal");
  PumpUntil([&] { return started && OpenAutoCalWnd() == nullptr; });
  PumpUntil([&] { return !wnd_->Manager().cmdChannel.IsConnected(); });
  sim::SetIrcPollsPerStatus(1);
  sim::Plug();
  PumpUntil([&] { return Connected(wnd_); });
}

TEST_F(MainMenus, TheOutputMenuSetsTheSpeakerOfItsChannel) {
  UiDriver::Click(uitest::Find(wnd_, u"ch_output_btn_2"));
  UiDriver::Pump();
  ASSERT_EQ(CMenuWnd::OpenMenus().size(), 1u);
  EXPECT_EQ(wnd_->OutputMenuChannel(), 2);
  CMenuWnd* m = CMenuWnd::OpenMenus().front();
  m->GetPaintManager()->UpdateLayout();
  UiDriver::Move(m->GetPaintManager()->FindControl(u"output_menu_center"), POINT{10, 10});
  CMenuWnd* sub = m->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  sub->GetPaintManager()->UpdateLayout();
  UiDriver::Click(sub->GetPaintManager()->FindControl(u"output_menu_center_all_freq"));
  const SpeakerCode code = MenuItemToSpeakerCode(u"output_menu_center_all_freq");
  PumpUntil([&] { return sim::LiveSettings().ch[2].speaker == code; });
  EXPECT_EQ(wnd_->Manager().currentProfile.outputs[2], code);
}

}  // namespace
