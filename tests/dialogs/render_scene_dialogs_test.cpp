// Renders the scene dialog (with names, one row picked), the name entry and the loading
// box at 100 and 150 % in both languages to PNG files (the test's build folder,
// "renders/"), for looking at, and checks that each window takes its scaled layout size.
#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <memory>

#include "core/equalizer_manager.h"
#include "dialogs/loading_wnd.h"
#include "dialogs/name_msg_wnd.h"
#include "dialogs/scene_wnd.h"
#include "tests/app/ui_support.h"
#include "tests/support/render.h"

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

INSTANTIATE_TEST_SUITE_P(BothLanguages, SceneRenders, ::testing::Values(u"en", u"cn_zh"),
                         [](const auto& info) { return info.index == 0 ? std::string("English") : std::string("Chinese"); });

}  // namespace
