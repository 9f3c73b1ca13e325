// The main window's state colours and aids, as a user sees them on the simulated
// processor: the disconnected state in the skin's red with the editing areas dimmed, the
// master mute as red as the outputs' mutes, the speaker-map dots naming their positions,
// and the input-source drop-down as high as the items it shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "core/speaker_positions.h"
#include "platform/wstr.h"
#include "tests/app/main_wnd_support.h"
#include "toolkit/combo_popup.h"
#include "toolkit/label.h"
#include "toolkit/list.h"
#include "toolkit/tooltip.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

const bool kScreens = mwtest::ConfigureScreens(mwtest::kOneScreen);

using mwtest::Connected;
using testsupport::PumpUntil;

class MainWindowLook : public mwtest::MainWindowTest {
 protected:
  QImage Shot() { return uitest::Render(wnd_).convertToFormat(QImage::Format_RGB32); }
  // The light pixels of a control's rectangle in a picture (texts, thumbs, ticks).
  static int Light(const QImage& img, CControlUI* c) {
    const RECT r = c->GetPos();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += qGray(img.pixel(x, y)) > 150;
    return n;
  }
  // The pixels of a control's rectangle near a colour.
  static int Near(const QImage& img, CControlUI* c, QRgb colour) {
    const RECT r = c->GetPos();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const QRgb p = img.pixel(x, y);
        n += std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
             std::abs(qBlue(p) - qBlue(colour)) < 40;
      }
    return n;
  }
};

TEST_F(MainWindowLook, DisconnectedReadsInTheSkinsRedAndDimsTheEditingAreas) {
  ASSERT_TRUE(kScreens);
  wnd_ = Open();
  const QImage live = Shot();
  CControlUI* bands = uitest::Find(wnd_, u"band_area");
  CControlUI* strips = uitest::Find(wnd_, u"channel_settings");
  ASSERT_TRUE(bands && strips);
  uitest::Click(wnd_, u"btnConnect");
  PumpUntil([&] { return !wnd_->Manager().cmdChannel.IsConnected(); });
  EXPECT_EQ(uitest::Text(wnd_, u"btnConnect"), u"Disconnected");
  EXPECT_EQ(wnd_->Manager().mBtnConnect->GetTextColor(), 0xFFE5484Du);
  const QImage off = Shot();
  // The button's text is painted in that red; the areas that edit the processor are darker.
  EXPECT_GT(Near(off, wnd_->Manager().mBtnConnect, qRgb(0xE5, 0x48, 0x4D)), 20);
  EXPECT_EQ(Near(off, wnd_->Manager().mBtnConnect, qRgb(0xFF, 0x00, 0x00)), 0);
  for (CControlUI* area : {bands, strips}) {
    EXPECT_GT(Light(live, area), 500) << wstr::WideToUtf8(area->GetName());
    EXPECT_LT(Light(off, area), Light(live, area) / 4) << wstr::WideToUtf8(area->GetName());
  }
  // The values stay shown: a band's gain is still there.
  EXPECT_EQ(uitest::Text(wnd_, u"eq_gain_3"), u"0.0");
  // The bar with the connect button is not dimmed.
  CControlUI* bar = wnd_->Manager().mBtnConnect->GetParent();
  EXPECT_GT(Light(off, bar), Light(live, bar) * 3 / 4);

  uitest::Click(wnd_, u"btnConnect");
  PumpUntil([&] { return Connected(wnd_); });
  const QImage again = Shot();
  for (CControlUI* area : {bands, strips}) EXPECT_EQ(Light(again, area), Light(live, area));
}

TEST_F(MainWindowLook, TheMasterMuteIsAsRedAsTheOutputsMutes) {
  wnd_ = Open();
  uitest::Click(wnd_, u"main_mute");
  uitest::Click(wnd_, u"ch_mute_0");
  PumpUntil([] { return sim::LiveSettings().mute != 0 && sim::LiveSettings().ch[0].mute != 0; });
  const QImage img = Shot();
  const int master = Near(img, uitest::Find(wnd_, u"main_mute"), qRgb(0xE5, 0x48, 0x4D));
  const int output = Near(img, uitest::Find(wnd_, u"ch_mute_0"), qRgb(0xE5, 0x48, 0x4D));
  EXPECT_GT(output, 20);
  EXPECT_GT(master, output / 2) << "the master mute shows less red than an output's mute";
}

TEST_F(MainWindowLook, SpeakerDotsNameTheirPositions) {
  wnd_ = Open();
  EqualizerManager& m = wnd_->Manager();
  int shown = 0;
  for (int ch = 0; ch < 6; ++ch) {
    const SpeakerCode code = m.currentProfile.outputs[ch];
    if (code <= 0) continue;
    CControlUI* dot = m.mSpeaker[code];
    ASSERT_NE(dot, nullptr);
    ASSERT_TRUE(dot->IsVisible());
    // Resting on the dot shows the position the output's button names.
    EXPECT_EQ(ToolTipControlAt(uitest::Manager(wnd_), UiDriver::PointIn(dot)), dot);
    EXPECT_EQ(dot->GetToolTip(), uitest::Text(wnd_, (u"ch_output_btn_" + std::u16string(1, char16_t(u'0' + ch))).c_str()));
    EXPECT_FALSE(dot->GetToolTip().empty());
    ++shown;
  }
  EXPECT_GT(shown, 0);
  // Every dot of the map has a name, in both languages.
  for (SpeakerCode code = 1; code <= kSpeakerMaxCode; ++code) {
    EXPECT_EQ(m.mSpeaker[code]->GetToolTip(), LanguageTexts::Instance().GetText(SpeakerCodeToText(code))) << code;
    EXPECT_NE(m.mSpeaker[code]->GetToolTip().rfind(u"${", 0), 0u) << code;
  }
}

TEST_F(MainWindowLook, TheSourceDropDownIsAsHighAsTheItemsItShows) {
  wnd_ = Open();
  auto* combo = dynamic_cast<CComboUI*>(uitest::Find(wnd_, u"btn_input_source"));
  ASSERT_NE(combo, nullptr);
  UiDriver::Click(combo);
  CComboPopup* popup = combo->GetPopup();
  ASSERT_NE(popup, nullptr);
  int shown = 0, bottom = 0;
  for (int i = 0; i < combo->GetCount(); ++i) {
    if (!combo->GetItemAt(i)->IsVisible()) continue;
    ++shown;
    const QRect r = popup->ItemRect(i);
    EXPECT_TRUE(popup->rect().contains(r)) << i;
    bottom = std::max(bottom, r.bottom() + 1);
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(popup->height(), bottom) << "the drop-down keeps room below its last shown item";
  combo->CloseDropDown();
}

}  // namespace
