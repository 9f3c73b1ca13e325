// Pictures of the main window after a few live edits (a boosted and a cut band, a
// high-pass crossover, a linked pair with both curves shown, a muted output), in both
// languages at 100 and 150 %, for looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <string>
#include <tuple>

#include "tests/app/ui_support.h"
#include "tests/core/live_edit_window.h"
#include "tests/support/render.h"

namespace {

class LiveRender : public livetest::LiveEdit, public ::testing::WithParamInterface<std::tuple<const char16_t*, int>> {
 protected:
  int Dpi() const override { return std::get<1>(GetParam()); }
};

TEST_P(LiveRender, AfterEdits) {
  const char16_t* lang = std::get<0>(GetParam());
  LanguageTexts::Instance().SetLanguage(lang);
  Click(u"ch_enable_0");
  TypeLeave(u"eq_gain_17", u"6");
  TypeLeave(u"eq_gain_25", u"-4.5");
  ASSERT_TRUE(Pick(u"hp_slop", 2));
  TypeReturn(u"hp_freq", u"80");
  LinkThroughDialog({0});
  Click(u"ch_show_1");
  Click(u"ch_mute_3");
  M().paintManager->SetFocus(nullptr);
  Sent();
  ASSERT_EQ(Live().linkOutputs[0], 1);
  ASSERT_EQ(Live().channels[3].mute, 1);

  const QImage img = uitest::Render(Window());
  EXPECT_EQ(img.width(), 1230 * Dpi() / 96);
  const QString dir = testsupport::RenderDir();
  const QString file = QStringLiteral("%1/live_edit_%2_%3.png")
                           .arg(dir)
                           .arg(QString::fromUtf16(lang))
                           .arg(Dpi() * 100 / 96);
  EXPECT_TRUE(img.save(file));
  LanguageTexts::Instance().SetLanguage(u"en");
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScales, LiveRender,
                         ::testing::Combine(::testing::Values(u"en", u"cn_zh"), ::testing::Values(96, 144)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)[0] == u'e' ? "English" : "Chinese") + "_" +
                                  std::to_string(std::get<1>(info.param) * 100 / 96);
                         });

}  // namespace
