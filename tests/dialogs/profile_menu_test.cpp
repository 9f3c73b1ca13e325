// The scene menu's file entries on the simulated processor: a file is chosen in the file
// dialog, saved or loaded, and a loaded file is written to the processor behind the main
// window's loading box; a damaged file changes and sends nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/shell/log.h"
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
    testsupport::PumpUntil([&] { return wnd->Count(WM_CLOSE_LOADING) >= count && !m().sceneWorkers.Busy(); });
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

// One request as the processor receives it.
struct Req {
  int mcmd, sub, op;
  sim::Bytes data;
  bool operator==(const Req&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Req& r) {
  os << r.mcmd << "/" << std::hex << r.sub << "/" << r.op << std::dec << " {";
  for (auto b : r.data) os << int(b) << ",";
  return os << "}";
}

// The requests that read stored scene s, written out from the protocol's order: the
// scene is copied out, then its types, link, lock, filters, bypass, bands (eight at a
// time up to 31), delays, trims, mutes, phases, mixes, mix trims and the ten names.
std::vector<Req> SceneRead(std::uint8_t s) {
  constexpr int kDsp = 1, kScene = 2, kSet = 0xBB, kGet = 0x66;
  std::vector<Req> r = {{kScene, 0x09, kSet, {s, 255}},
                        {kDsp, 0x0D, kGet, {s, 0, 0, 5}},
                        {kDsp, 0x0E, kGet, {s}},
                        {kDsp, 0x0F, kGet, {s}},
                        {kDsp, 0x05, kGet, {s, 0, 0, 3}},
                        {kDsp, 0x05, kGet, {s, 0, 4, 7}},
                        {kDsp, 0x12, kGet, {s, 0, 0, 5}}};
  for (std::uint8_t c = 0; c < 6; ++c)
    for (std::uint8_t b : {0, 8, 16, 24})
      r.push_back({kDsp, 0x06, kGet, {s, 0, c, b, static_cast<std::uint8_t>(b == 24 ? 30 : b + 7)}});
  for (int sub : {0x07, 0x08, 0x09, 0x0A}) r.push_back({kDsp, sub, kGet, {s, 0, 0, 5}});
  for (std::uint8_t src = 0; src < 7; ++src) r.push_back({kDsp, 0x0B, kGet, {s, src, 0, 5}});
  for (std::uint8_t i = 0; i < 2; ++i) r.push_back({kDsp, 0x24, kGet, {s, 2, i, 0, 5}});
  for (std::uint8_t i = 0; i < 4; ++i) r.push_back({kDsp, 0x24, kGet, {s, 5, i, 0, 5}});
  for (std::uint8_t k = 1; k <= 10; ++k) r.push_back({kScene, 0x0B, kGet, {k}});
  return r;
}

TEST_F(ProfileMenu, SavingTheWholeDeviceReadsEachStoredSceneInTurnThenTheLiveSettings) {
  const std::string logPath = Path("save.log");
  ASSERT_TRUE(InitConsoleWindow(wstr::Utf8ToWide(logPath).c_str()));
  ChooseFile(Path("all.wpf"));
  AnswerNotice();
  m().SaveWholeConfigToFile();
  WaitClosed(1);
  CloseLog();

  std::vector<Req> got;
  for (const sim::Request& r : sim::ReceivedRequests()) got.push_back({r.mcmd, r.sub, r.op, r.data});
  std::vector<Req> want;
  for (std::uint8_t s = 1; s <= 10; ++s) {
    const std::vector<Req> one = SceneRead(s);
    ASSERT_EQ(one.size(), 58u);
    want.insert(want.end(), one.begin(), one.end());
  }
  want.push_back({2, 0x09, 0xBB, {0, 0}});  // the live settings back, then read as on connecting
  ASSERT_GT(got.size(), want.size());
  EXPECT_EQ(std::vector<Req>(got.begin(), got.begin() + want.size()), want);
  EXPECT_EQ(notices, std::vector<std::string>{Shown(u"${profile_save_ok}")});

  // The thread's own lines, in order, among the commands' lines.
  std::vector<std::u16string> mine;
  for (const std::u16string& line : LogLines(logPath)) {
    if (line.find(u"SaveWholeSceneThread") != std::u16string::npos || line.rfind(u"read scene sceneId", 0) == 0 ||
        line.find(u"SaveWholeConfigToFile") != std::u16string::npos || line.rfind(u"GetOpenFileName", 0) == 0)
      mine.push_back(line);
  }
  std::vector<std::u16string> wantLines = {u"EqualizerManager::SaveWholeConfigToFile",
                                           u"GetOpenFileName " + wstr::Utf8ToWide(Path("all.wpf")) + u" ok",
                                           u"SaveWholeSceneThread start!"};
  for (int s = 1; s <= 10; ++s) wantLines.push_back(u"read scene sceneId(" + wstr::Utf8ToWide(std::to_string(s)) + u")");
  wantLines.push_back(u"SaveWholeSceneThread end!");
  EXPECT_EQ(mine, wantLines);
}

TEST_F(ProfileMenu, EachEntryOffersItsKindOfFileAndCancellingDoesNothing) {
  const struct {
    void (EqualizerManager::*entry)();
    bool save;
    const char16_t* ext;
    const char16_t* kind;
    const char16_t* pattern;
  } table[] = {
      {&EqualizerManager::SaveSenceConfigToFile, true, u"spf", u"场景配置文件(*.spf)", u"*.spf"},
      {&EqualizerManager::LoadSenceConfigFromFile, false, u"", u"场景配置文件(*.spf)", u"*.spf"},
      {&EqualizerManager::SaveWholeConfigToFile, true, u"wpf", u"整机配置文件(*.wpf)", u"*.wpf"},
      {&EqualizerManager::LoadWholeConfigFromFile, false, u"", u"整机配置文件(*.wpf)", u"*.wpf"},
  };
  for (const auto& t : table) {
    SCOPED_TRACE(wstr::WideToUtf8(t.kind) + (t.save ? " save" : " open"));
    std::optional<DuiLib::FileDialogOptions> seen;
    UiDriver::OnNextFileDialog([&](const DuiLib::FileDialogOptions& o) {
      seen = o;
      return std::optional<DuiLib::CDuiString>();  // cancelled
    });
    (m().*t.entry)();
    coretest::PumpIdle();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->owner, wnd->GetHWND());
    EXPECT_EQ(seen->save, t.save);
    EXPECT_EQ(seen->defaultExt, t.ext);
    EXPECT_EQ(seen->initialDir, u"");  // the current folder
    EXPECT_EQ(seen->initialFile, u"");  // the name buffer emptied first
    EXPECT_FALSE(seen->confirmOverwrite);
    const std::vector<std::pair<DuiLib::CDuiString, DuiLib::CDuiString>> filters = {{t.kind, t.pattern},
                                                                                  {u"所有文件(*.*)", u"*.*"}};
    EXPECT_EQ(seen->filters, filters);
    if (!t.save) {
      EXPECT_EQ(seen->filterIndex, 1);
    }
  }
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(wnd->Count(WM_SHOW_LOADING), 0);
  EXPECT_TRUE(sim::ReceivedRequests().empty());
  EXPECT_FALSE(m().sceneWorkers.Busy());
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
  // Nothing could be read: the user is told the processor is not there, not that the
  // file could not be made.
  EXPECT_EQ(notices, std::vector<std::string>{Shown(u"${device_connect_fail}")});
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
  testsupport::PumpUntil([] { return sim::LiveSettings().ch[5].phase == 1; });
  const std::vector<sim::Request> reqs = sim::ReceivedRequests();
  ASSERT_EQ(reqs.size(), 2130u + 213u);

  // Each scene in turn, every command naming it: per channel the low-pass, the
  // high-pass and the 31 bands; then types, trims, mutes, phases, delays, equaliser
  // bypass, the seven mixes; then its name and the save at once.
  std::vector<std::pair<int, int>> block;  // (main command, sub)
  for (int c = 0; c < 6; ++c) {
    block.push_back({1, 0x05});
    block.push_back({1, 0x05});
    for (int b = 0; b < 31; ++b) block.push_back({1, 0x06});
  }
  for (int sub : {0x0D, 0x08, 0x09, 0x0A, 0x07, 0x12}) block.push_back({1, sub});
  for (int src = 0; src < 7; ++src) block.push_back({1, 0x0B});
  block.push_back({2, 0x0B});
  block.push_back({2, 0x08});
  ASSERT_EQ(block.size(), 213u);
  for (std::uint8_t s = 1; s <= 10; ++s) {
    SCOPED_TRACE(int(s));
    const std::size_t at = (s - 1) * 213u;
    for (std::size_t k = 0; k < block.size(); ++k) {
      const sim::Request& r = reqs[at + k];
      ASSERT_EQ(std::make_pair(int(r.mcmd), int(r.sub)), block[k]) << k;
      ASSERT_EQ(r.op, 0xBB);
      ASSERT_FALSE(r.data.empty());
      EXPECT_EQ(r.data[0], s) << k;
    }
    EXPECT_EQ(reqs[at].data[3], 1);      // low-pass first
    EXPECT_EQ(reqs[at + 1].data[3], 2);  // then high-pass
    EXPECT_EQ(reqs[at + 212].data, (sim::Bytes{s, 1}));  // saved at once
  }
  // Then the live settings, queued: main volume and mute first, everything for scene 0.
  EXPECT_EQ(reqs[2130].sub, 0x02);
  EXPECT_EQ(reqs[2131].sub, 0x04);
  for (std::size_t k = 2132; k < reqs.size(); ++k) EXPECT_EQ(reqs[k].data[0], 0) << k;
}

}  // namespace
}  // namespace scenetest
