// Renders the message box and the about box at every ladder scale in both languages to
// PNG files (in the test's build folder, "renders/"), for looking at, and checks that
// each window takes its scaled layout size.
#include <gtest/gtest.h>

#include <QDir>

#include "app/shell/about_wnd.h"
#include "app/shell/msg_wnd.h"
#include "tests/app/picture_checks.h"
#include "tests/app/ui_support.h"
#include "tests/support/render.h"

using namespace DuiLib;

namespace {

// Pairs a DPI with the whole percentage expected for it, relative to 96: 144 gives 150, and 77
// gives 80.2, kept as 80.
struct Scale {
  int dpi, percent;
};
const Scale kScales[] = {{77, 80}, {96, 100}, {144, 150}, {192, 200}};

// Runs the launcher; once its window is up, rescales it, renders it and closes it.
template <class Launch>
QImage RenderAt(const Scale& s, const QString& file, Launch launch, SIZE* layoutSize) {
  QImage image;
  // The handler has to be registered before launch() runs, because launch() returns only after the
  // modal window closes. The reference captures stay valid for the same reason: the handler runs
  // inside launch(), while this frame is alive.
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    image = testsupport::RenderScaled(w, s.dpi, s.percent, file, false);
    CPaintManagerUI* pm = uitest::Manager(w);
    *layoutSize = pm->GetInitSize();
    // These failures are non-fatal, so one render reports every misplaced control and still
    // reaches Close(), which lets launch() return.
    for (const std::string& c : pictures::ControlsOutside(pm, image.size()))
      ADD_FAILURE() << file.toStdString() << ": outside: " << c;
    for (const std::string& c : pictures::ControlsOutsideTheirParent(pm))
      ADD_FAILURE() << file.toStdString() << ": cut by its parent: " << c;
    for (const std::string& c : pictures::TextsWiderThanTheirControl(pm))
      ADD_FAILURE() << file.toStdString() << ": text cut: " << c;
    w->Close(0);
  });
  launch();
  return image;
}

class Renders : public ::testing::TestWithParam<const char16_t*> {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    // This must follow SetUpSkin(), whose first call ends by selecting English. Later calls return
    // at once, so without this line a test would keep the language of the one before it.
    LanguageTexts::Instance().SetLanguage(GetParam());
  }
};

TEST_P(Renders, MessageBoxAndAboutBoxAtEveryScale) {
  const QString lang = QString::fromUtf16(GetParam());
  for (const Scale& s : kScales) {
    SIZE layout{};
    const char16_t* const three[3] = {u"${default}", u"${cancel}", u"${emptied}"};
    QImage box = RenderAt(s, QStringLiteral("msg_%1_%2.png").arg(lang).arg(s.percent),
                          [&] { ShowMsgWndEx(nullptr, u"${tips}", u"${empty_output_tips}", three, 3); }, &layout);
    // The image stays null if the handler never ran. The assertion then ends the test for this
    // language, skipping the remaining scales.
    ASSERT_FALSE(box.isNull());
    // The division truncates: a layout width of 333 at 80 percent expects 266, not 266.4.
    EXPECT_EQ(box.width(), layout.cx * s.percent / 100) << s.percent;
    EXPECT_EQ(box.height(), layout.cy * s.percent / 100) << s.percent;

    QImage notice = RenderAt(s, QStringLiteral("notice_%1_%2.png").arg(lang).arg(s.percent),
                             [&] {
                               const char16_t* const one[3] = {u"${confirm}", nullptr, nullptr};
                               ShowMsgWndEx(nullptr, u"${tips}", u"${device_plugout}", one, 1);
                             },
                             &layout);
    ASSERT_FALSE(notice.isNull());

    QImage about = RenderAt(s, QStringLiteral("about_%1_%2.png").arg(lang).arg(s.percent),
                            [&] { ShowAboutWnd(nullptr, AboutDeviceInfo{19, 15, 3}); }, &layout);
    ASSERT_FALSE(about.isNull());
    EXPECT_EQ(about.width(), layout.cx * s.percent / 100) << s.percent;
  }
}

// Names go by position, so the order of the values matters. A third value would also be named
// Chinese, and GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(BothLanguages, Renders, ::testing::Values(u"en", u"cn_zh"),
                         [](const auto& info) { return info.index == 0 ? std::string("English") : std::string("Chinese"); });

}  // namespace
