// Renders the scene dialog (with names, one row picked), the name entry and the loading
// box at 100 and 150 % in both languages to PNG files (the test's build folder,
// "renders/"), for looking at, and checks what each shows: the scaled layout size, every
// control inside the window, every text inside its control, and the loading box's busy
// mark turning while the box is open.
#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <memory>

#include "core/equalizer_manager.h"
#include "dialogs/loading_wnd.h"
#include "dialogs/name_msg_wnd.h"
#include "dialogs/scene_wnd.h"
#include "tests/app/picture_checks.h"
#include "tests/app/ui_support.h"
#include "tests/support/render.h"
#include "toolkit/spinner.h"

using namespace DuiLib;

namespace {

struct Scale {
  int dpi, percent;
};
const Scale kScales[] = {{96, 100}, {144, 150}};

// Runs the launcher; once its window is up, rescales it, lets `touch` act on it, renders
// it and closes it. Returns the picture and checks its size against the layout's.
template <class Launch>
QImage RenderAt(const Scale& s, const QString& file, Launch launch,
                const std::function<void(CWindowWnd*)>& touch = {}) {
  QImage image;
  bool shown = false;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    shown = true;
    image = testsupport::RenderScaled(w, s.dpi, s.percent, file, true, touch);
    CPaintManagerUI* pm = uitest::Manager(w);
    for (const std::string& c : pictures::ControlsOutside(pm, image.size()))
      ADD_FAILURE() << file.toStdString() << ": outside: " << c;
    for (const std::string& c : pictures::ControlsOutsideTheirParent(pm))
      ADD_FAILURE() << file.toStdString() << ": cut by its parent: " << c;
    for (const std::string& c : pictures::TextsWiderThanTheirControl(pm))
      ADD_FAILURE() << file.toStdString() << ": text cut: " << c;
    w->Close(0);
  });
  launch();
  EXPECT_TRUE(shown) << file.toStdString();
  return image;
}

class SceneRenders : public ::testing::TestWithParam<const char16_t*> {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(GetParam());
  }
};

TEST_P(SceneRenders, SceneDialogNameEntryAndLoadingBox) {
  const QString lang = QString::fromUtf16(GetParam());
  auto manager = std::make_unique<EqualizerManager>();
  const char16_t* names[] = {u"Rock", u"", u"演唱会", u"ABCDEFGH", u"", u"Jazz", u"", u"", u"夜间驾驶", u"Club"};
  for (int i = 0; i < 10; ++i)
    std::memcpy(manager->sceneName[i], names[i], std::char_traits<char16_t>::length(names[i]) * 2);
  for (const Scale& s : kScales) {
    RenderAt(s, QStringLiteral("scene_save_%1_%2.png").arg(lang).arg(s.percent), [&] {
      CSceneWnd dialog;
      dialog.ShowSaveSence(nullptr, manager.get());
    }, [](CWindowWnd* w) { uitest::Click(w, u"listitem3"); });
    RenderAt(s, QStringLiteral("scene_load_%1_%2.png").arg(lang).arg(s.percent), [&] {
      CSceneWnd dialog;
      dialog.ShowLoadSence(nullptr, manager.get());
    });
    char16_t name[8] = {u'J', u'a', u'z', u'z'};
    RenderAt(s, QStringLiteral("name_%1_%2.png").arg(lang).arg(s.percent), [&] { ShowNameMsgWnd(nullptr, name); });
    RenderAt(s, QStringLiteral("loading_%1_%2.png").arg(lang).arg(s.percent),
             [&] { ShowLoadingWnd(nullptr, new CLoadingWnd()); });
  }
}

TEST(LoadingBox, ItsBusyMarkTurnsWhileTheBoxIsOpen) {
  uitest::SetUpSkin();
  for (const Scale& s : kScales) {
    SCOPED_TRACE(s.percent);
    int phases = 0;
    bool turning = false;
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      CPaintManagerUI* pm = uitest::Manager(w);
      pm->SetDPI(s.dpi);
      auto* busy = dynamic_cast<CSpinnerUI*>(uitest::Find(w, u"busy"));
      ASSERT_NE(busy, nullptr);
      QImage first = uitest::Render(w);
      const QRect mark = pictures::Q(busy->GetPos());
      // The mark is drawn in the accent, inside its own rectangle.
      EXPECT_GT(pictures::CountNear(first, mark, qRgb(0x19, 0xb3, 0xc7), 40), 10);
      // Waits for three steps of the mark; each shows a different picture of it.
      int last = busy->Phase();
      QImage before = first.copy(mark);
      while (phases < 3) {
        DuiLib::driver::UiDriver::Pump();
        if (busy->Phase() == last) continue;
        last = busy->Phase();
        const QImage now = uitest::Render(w).copy(mark);
        EXPECT_NE(now, before);
        before = now;
        ++phases;
      }
      turning = busy->Turning();
      w->Close(1);
    });
    EXPECT_EQ(ShowLoadingWnd(nullptr, new CLoadingWnd()), 1);
    EXPECT_EQ(phases, 3);
    EXPECT_TRUE(turning);
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SceneRenders, ::testing::Values(u"en", u"cn_zh"),
                         [](const auto& info) { return info.index == 0 ? std::string("English") : std::string("Chinese"); });

}  // namespace
