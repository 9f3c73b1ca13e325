/*
 * Checks the texts of the about box in two ways: as plain strings from the static functions of
 * CAboutWnd, and as the controls of a box that is really opened. Opening the box blocks the caller
 * until it closes, so a test registers its answer first, and that answer reads the controls and
 * closes the box. The expected strings depend on the current language, which the fixture sets to
 * English before each test.
 */
#include "app/shell/about_wnd.h"

#include <gtest/gtest.h>

#include "tests/app/ui_support.h"

using namespace DuiLib;

namespace {

// A type of the test's own with the model and the two version bytes, handed to ShowAboutWnd by
// pointer where other calls pass an AboutDeviceInfo.
struct FakeProfile {
  int model;
  unsigned char masterVersion, slaveVersion;
};

class AboutBox : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
  }
};

TEST_F(AboutBox, LinesForEachDeviceState) {
  // Model -1 means no device, and the version 15, 3 beside it is then ignored. The second number
  // is printed whole, so 9 and 12 give v9.12.
  struct Case {
    AboutDeviceInfo device;
    const char16_t* line;
  } cases[] = {
      {{-1, 15, 3}, u"zivra dsp not connected"},
      {{19, 15, 3}, u"zivra dsp firmware v15.3"},
      {{19, 9, 12}, u"zivra dsp firmware v9.12"},
  };
  for (const auto& c : cases) EXPECT_EQ(CAboutWnd::FirmwareLine(c.device), c.line);
  EXPECT_EQ(CAboutWnd::SoftwareLine(), u"Software version v6.7.8");
  EXPECT_EQ(CAboutWnd::InnerFirmwareLine(), u"Built-in firmware v15.1");
}

TEST_F(AboutBox, ShowsTheLinesAndClosesWithEachButtonsResult) {
  struct Case {
    const char16_t* button;
    int expected;
  } cases[] = {{u"confirm_btn", 1}, {u"closebtn", 0}};
  for (const auto& c : cases) {
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      EXPECT_EQ(w->GetWindowText(), u"msgwnd");
      EXPECT_EQ(uitest::Text(w, u"fw_version"), u"zivra dsp firmware v9.12");
      EXPECT_EQ(uitest::Text(w, u"soft_version"), u"Software version v6.7.8");
      EXPECT_TRUE(uitest::Visible(w, u"inner_fw_version"));
      EXPECT_EQ(uitest::Text(w, u"inner_fw_version"), u"Built-in firmware v15.1");
      EXPECT_EQ(uitest::Text(w, u"company_title"), u"Zivra DSP Audio");
      uitest::Click(w, c.button);
    });
    FakeProfile p{19, 9, 12};
    EXPECT_EQ(ShowAboutWnd(nullptr, &p), c.expected);
  }
  // Closing by the system command counts as the close button: the result is 0, not the 1 of the
  // confirm button.
  uitest::AnswerNextModal([](CWindowWnd* w) { w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
  EXPECT_EQ(ShowAboutWnd(nullptr, AboutDeviceInfo{}), 0);
}

TEST_F(AboutBox, TextsAreLookedUpWhenTheBoxOpens) {
  LanguageTexts::Instance().SetLanguage(u"cn_zh");
  uitest::AnswerNextModal([](CWindowWnd* w) {
    EXPECT_EQ(uitest::Text(w, u"fw_version"), u"zivra dsp 未连接");
    EXPECT_EQ(uitest::Text(w, u"inner_fw_version"), u"内置固件版本 v15.1");
    w->Close(0);
  });
  ShowAboutWnd(nullptr, AboutDeviceInfo{});
}

}  // namespace
