// The scene menu's file entries on the simulated processor: a file is chosen in the file
// dialog, saved or loaded, and a loaded file is written to the processor behind the main
// window's loading box; a damaged file changes and sends nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/profile_files.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

// A language text as the box shows it.
std::string Shown(const char16_t* key) { return wstr::WideToUtf8(LanguageTexts::Instance().GetText(key)); }

class ProfileMenu : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    char tmpl[] = "/tmp/profile_menu_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    SceneFixture::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::string Path(const char* name) const { return dir + "/" + name; }

  // The next file dialog answers with `path`.
  static void ChooseFile(const std::string& path) {
    UiDriver::OnNextFileDialog([path](const DuiLib::FileDialogOptions&) {
      return std::optional<DuiLib::CDuiString>(wstr::Utf8ToWide(path));
    });
  }
  // The next message box is answered with its confirm button; its text is kept.
  void AnswerNotice() {
    UiDriver::OnNextModal([this](CWindowWnd* box) {
      notices.push_back(wstr::WideToUtf8(TextOf(box, u"MessageText")));
      ClickName(box, u"confirm_btn");
    });
  }
  void WaitClosed(int count) {
    coretest::PumpUntil([&] { return wnd->Count(WM_CLOSE_LOADING) >= count && !m().sceneWorkers.Busy(); });
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  std::string dir;
  std::vector<std::string> notices;
};

TEST_F(ProfileMenu, ASceneFileSavedAndLoadedBackWritesItsValuesToTheProcessor) {
  const std::string path = Path("live.spf");
  ChooseFile(path);
  AnswerNotice();
  m().SaveSenceConfigToFile();
  EXPECT_EQ(notices, std::vector<std::string>{Shown(u"${profile_save_ok}")});
  EXPECT_EQ(Read(path), ProfileFile::SceneFileText(m().currentProfile));  // nothing before or after the object

  // The same file with other values, loaded through the menu.
  auto edited = std::make_unique<DspProfile>(m().currentProfile);
  edited->channels[2].mute = 1;
  edited->channels[2].delay = 2.5f;
  edited->channels[2].eqArray[4].gain = -3.0f;
  edited->channels[2].eqArray[4].freq = 63;
  edited->outputs[3] = 9;
  Write(path, ProfileFile::SceneFileText(*edited));
  sim::ClearTrace();
  ChooseFile(path);
  m().LoadSenceConfigFromFile();
  WaitClosed(1);
  EXPECT_EQ(wnd->Count(WM_SHOW_LOADING), 1);
  EXPECT_EQ(ProfileFile::SceneFileText(m().currentProfile), ProfileFile::SceneFileText(*edited));
  const sim::Settings live = sim::LiveSettings();
  EXPECT_EQ(live.ch[2].mute, 1);
  EXPECT_DOUBLE_EQ(live.ch[2].DelayMs(), 2.5);
  EXPECT_EQ(live.ch[2].bands[4].freq, 63);
  EXPECT_DOUBLE_EQ(live.ch[2].bands[4].GainDb(), -3.0);
  EXPECT_EQ(live.ch[3].speaker, 9);
  EXPECT_EQ(sim::ReceivedRequests().size(), 213u);  // every command of the record, sent at once
}

TEST_F(ProfileMenu, ADamagedSceneFileChangesNothingAndSendsNothing) {
  const std::string before = ProfileFile::SceneFileText(m().currentProfile);
  std::string bad = before;
  bad.replace(bad.find("\"currChannel\":"), 15, "\"currChannel\":7");
  Write(Path("bad.spf"), bad);
  ChooseFile(Path("bad.spf"));
  AnswerNotice();
  m().LoadSenceConfigFromFile();
  coretest::PumpIdle();
  EXPECT_EQ(notices, std::vector<std::string>{Shown(u"${profile_load_error}")});
  EXPECT_EQ(ProfileFile::SceneFileText(m().currentProfile), before);
  EXPECT_TRUE(sim::ReceivedRequests().empty());
  EXPECT_EQ(wnd->Count(WM_SHOW_LOADING), 0);
}

TEST_F(ProfileMenu, TheWholeDeviceFileHoldsEveryStoredSceneAsTheProcessorHasIt) {
  sim::Modify([](sim::Processor& p) {
    p.scenes[1].ch[0].mute = 1;
    p.scenes[8].ch[3].speaker = 7;
    p.scenes[4].ch[5].bands[10].freq = 180;
  });
  SetNames({{2, u"Bass"}, {10, u"ABCDEFGH"}});
  std::memset(m().sceneName, 0, sizeof m().sceneName);  // the names come from the processor
  const std::string path = Path("all.wpf");
  ChooseFile(path);
  AnswerNotice();
  m().SaveWholeConfigToFile();
  WaitClosed(1);
  EXPECT_EQ(notices, std::vector<std::string>{Shown(u"${profile_save_ok}")});
  auto r = std::make_unique<DspProfile[]>(11);
  char16_t names[10][8] = {};
  DspProfile(&scenes)[10] = *reinterpret_cast<DspProfile(*)[10]>(&r[1]);
  const std::string text = Read(path);
  ASSERT_EQ(ProfileFile::ParseWholeText(text.data(), text.size(), &r[0], scenes, names), ProfileResult::kOk);
  EXPECT_EQ(scenes[1].channels[0].mute, 1);
  EXPECT_EQ(scenes[8].outputs[3], 7);
  EXPECT_EQ(scenes[4].channels[5].eqArray[10].freq, 180);
  EXPECT_EQ(scenes[0].channels[0].mute, 0);
  EXPECT_EQ(std::u16string(names[1]), u"Bass");
  EXPECT_EQ(std::u16string(names[9], 8), u"ABCDEFGH");
}

TEST_F(ProfileMenu, NoWholeDeviceFileIsWrittenWithoutAProcessor) {
  m().DisconnectDevice();
  coretest::PumpIdle();
  wnd->ClearHostMessages();
  const std::string path = Path("none.wpf");
  ChooseFile(path);
  AnswerNotice();
  m().SaveWholeConfigToFile();
  WaitClosed(1);
  EXPECT_EQ(notices, std::vector<std::string>{Shown(u"${profile_create_error}")});
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ProfileMenu, AWholeDeviceFileWritesEverySceneWithItsNumberAndName) {
  auto w = std::make_unique<DspProfile[]>(11);
  char16_t names[10][8] = {};
  DspProfile(&scenes)[10] = *reinterpret_cast<DspProfile(*)[10]>(&w[1]);
  for (int i = 0; i < 10; ++i) {
    scenes[i].outputs[1] = i + 1;
    scenes[i].channels[0].mute = i % 2;
    scenes[i].channels[4].eqArray[7].freq = 100 + i;
  }
  w[0] = m().currentProfile;
  w[0].channels[5].phase = 1;
  std::memcpy(names[0], u"One", 6);
  std::memcpy(names[6], u"演唱会", 6);
  const std::string path = Path("in.wpf");
  Write(path, ProfileFile::WholeFileText(w[0], scenes, names));
  ChooseFile(path);
  sim::ClearTrace();
  m().LoadWholeConfigFromFile();
  WaitClosed(1);
  for (int s = 1; s <= 10; ++s) {
    SCOPED_TRACE(s);
    const sim::Settings got = sim::SceneSettings(s);
    EXPECT_EQ(got.ch[1].speaker, s);
    EXPECT_EQ(got.ch[0].mute, (s - 1) % 2);
    EXPECT_EQ(got.ch[4].bands[7].freq, 100 + s - 1);
  }
  EXPECT_EQ(NameBytes(sim::SceneNameOf(1)), Padded("One"));
  EXPECT_EQ(NameBytes(sim::SceneNameOf(7)), Padded(wstr::WideToAnsi(u"演唱会")));
  // The live settings were queued: they reach the processor once the worker has sent them.
  coretest::PumpUntil([] { return sim::LiveSettings().ch[5].phase == 1; });
  EXPECT_EQ(sim::ReceivedRequests().size(), 2130u + 213u);
}

}  // namespace
}  // namespace scenetest
