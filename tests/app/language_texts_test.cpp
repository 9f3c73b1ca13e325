/*
 * Tests the text table behind the "${...}" keys and the choice of language built on it. Language
 * files are parsed into one of two slots, one slot is current, and lookups go to that one; a key
 * without a text comes back unchanged. The table is a singleton, so the fixtures reset it around
 * each test. The later tests add a private working directory and an in-memory skin reader, since
 * the start and the toggle keep their choice in a config.ini found relative to the working
 * directory.
 */
#include "app/shell/language_texts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/wstr.h"

namespace {

// Each line holds one parsing rule that LookupRules checks: the {\n} mark becomes a line break,
// tag and attribute names match in any case, the later of two equal ids wins, an entry lacking its
// id or value is dropped, and other tags and entries nested inside an entry are passed over.
constexpr char16_t kEnglish[] =
    u"<Language>"
    u"<Text id=\"${tips}\" value=\"Tips\"/>"
    u"<Text id=\"${two_lines}\" value=\"first{\\n}second{\\n}\"/>"
    u"<TEXT ID=\"${upper}\" VALUE=\"attribute names without case\"/>"
    u"<Text id=\"${dup}\" value=\"old\"/><Text id=\"${dup}\" value=\"new\"/>"
    u"<Text value=\"no id\"/><Text id=\"${no_value}\"/>"
    u"<Other id=\"${other}\" value=\"not an entry\"/>"
    u"<Text id=\"${nested}\" value=\"outer\"><Text id=\"${inner}\" value=\"ignored\"/></Text>"
    u"</Language>";
// Shares the key ${tips} with the English table, so one lookup shows which language is current.
constexpr char16_t kChinese[] = u"<Language><Text id=\"${tips}\" value=\"提示\"/></Language>";

class Texts : public ::testing::Test {
 protected:
  void SetUp() override { LanguageTexts::Instance().ResetForTest(); }
  void TearDown() override { LanguageTexts::Instance().ResetForTest(); }
  LanguageTexts& t = LanguageTexts::Instance();
};

// Keys match exactly, including case and leading blanks, and whatever is not found returns as it
// was given. The {\n} mark is therefore replaced in stored values only: "plain{\n}text" is no key
// and keeps its mark.
TEST_F(Texts, LookupRules) {
  ASSERT_TRUE(t.LoadLanguage(kEnglish, u"en"));
  struct Case {
    const char16_t* id;
    const char16_t* expected;
  } cases[] = {
      {u"${tips}", u"Tips"},
      {u"${missing}", u"${missing}"},
      {u" ${tips}", u" ${tips}"},
      {u"x${tips}", u"x${tips}"},
      {u"$tips", u"$tips"},
      {u"$", u"$"},
      {u"plain{\\n}text", u"plain{\\n}text"},
      {u"${two_lines}", u"first\nsecond\n"},
      {u"${upper}", u"attribute names without case"},
      {u"${dup}", u"new"},
      {u"${no_value}", u"${no_value}"},
      {u"${other}", u"${other}"},
      {u"${nested}", u"outer"},
      {u"${inner}", u"${inner}"},
      {u"", u""},
      {u"${TIPS}", u"${TIPS}"},
  };
  for (const auto& c : cases) EXPECT_EQ(t.GetText(c.id), c.expected) << wstr::WideToUtf8(c.id);
  // A null pointer gives an empty text, not a crash.
  EXPECT_EQ(t.GetText(static_cast<const char16_t*>(nullptr)), u"");
}

TEST_F(Texts, MissesAskTheHookOnceAndAreRecordedWithoutAText) {
  ASSERT_TRUE(t.LoadLanguage(kEnglish, u"en"));
  std::vector<std::u16string> asked;
  t.SetQueryHook([&](std::u16string_view key, int type, std::u16string*) {
    asked.emplace_back(key);
    EXPECT_EQ(type, 3);
    return false;
  });
  // The type passed to GetText reaches the hook unchanged. The second lookup finds its text and
  // never asks, which leaves one key in the list.
  EXPECT_EQ(t.GetText(u"${missing}", 3), u"${missing}");
  EXPECT_EQ(t.GetText(u"${tips}", 3), u"Tips");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], u"${missing}");
  // The recorded miss is among the keys that ReloadText hands to the hook.
  asked.clear();
  // ReloadText asks with type 0 whatever type the first lookup had, and it offers the keys that
  // have a text as well as the recorded misses.
  t.SetQueryHook([&](std::u16string_view key, int type, std::u16string*) {
    asked.emplace_back(key);
    EXPECT_EQ(type, 0);
    return false;
  });
  t.ReloadText();
  EXPECT_NE(std::find(asked.begin(), asked.end(), u"${missing}"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), u"${tips}"), asked.end());
  // An answering hook does not change the table.
  t.SetQueryHook([](std::u16string_view, int, std::u16string* out) {
    *out = u"hooked";
    return true;
  });
  EXPECT_EQ(t.GetText(u"${tips}"), u"Tips");
  t.ReloadText();
  EXPECT_EQ(t.GetText(u"${tips}"), u"Tips");
}

// There are two slots, and a refused load takes none of them, so the count is still 0 after three
// failures. Names are matched without case, but GetCurrentLanguage returns the name as it was
// loaded. Choosing an unknown name, or loading a third language, leaves the current one in place.
TEST_F(Texts, SlotsSelectionAndRefusals) {
  EXPECT_EQ(t.GetText(u"${tips}"), u"${tips}");  // nothing loaded
  EXPECT_FALSE(t.LoadLanguage(u"<Language><Text", u"bad"));
  EXPECT_FALSE(t.LoadLanguage(u"<!-- only a comment -->", u"bad"));
  EXPECT_FALSE(t.LoadLanguage(u"lan/none.xml", u"bad"));  // no reader: not found
  EXPECT_EQ(t.GetLoadedCount(), 0);
  ASSERT_TRUE(t.LoadLanguage(kChinese, u"cn_zh"));
  ASSERT_TRUE(t.LoadLanguage(kEnglish, u"en"));
  EXPECT_EQ(t.GetCurrentLanguage(), u"en");  // the last load is current
  EXPECT_EQ(t.GetText(u"${tips}"), u"Tips");
  t.SetLanguage(u"CN_ZH");
  EXPECT_EQ(t.GetText(u"${tips}"), u"提示");
  t.SetLanguage(u"fr");
  EXPECT_EQ(t.GetCurrentLanguage(), u"cn_zh");
  t.SetLanguage(u"EN");
  EXPECT_EQ(t.GetCurrentLanguage(), u"en");
  EXPECT_FALSE(t.LoadLanguage(kChinese, u"third"));
  EXPECT_EQ(t.GetCurrentLanguage(), u"en");
  EXPECT_EQ(t.GetLoadedCount(), 2);
  EXPECT_TRUE(t.LoadLanguage(u"<Empty/>", u"x") == false);  // still refused: both slots taken
  t.ResetTextMap();
  EXPECT_EQ(t.GetText(u"${tips}"), u"${tips}");
}

TEST_F(Texts, AFileWithoutEntriesStillFillsASlot) {
  // A root element is enough for a load to succeed, unlike the text above that holds just a
  // comment.
  EXPECT_TRUE(t.LoadLanguage(u"<Language/>", u"en"));
  EXPECT_EQ(t.GetLoadedCount(), 1);
  EXPECT_EQ(t.GetText(u"${tips}"), u"${tips}");
}

TEST_F(Texts, SkinFilesAreReadThroughTheReaderWithEitherSeparator) {
  std::vector<std::u16string> paths;
  t.SetSkinReader([&](std::u16string_view path, std::string* bytes) {
    paths.emplace_back(path);
    if (path != u"lan/lan_en.xml") return false;
    *bytes = wstr::WideToUtf8(kEnglish);
    return true;
  });
  EXPECT_TRUE(t.LoadLanguage(u"lan\\lan_en.xml", u"en"));
  EXPECT_FALSE(t.LoadLanguage(u"lan/lan_xx.xml", u"xx"));
  ASSERT_EQ(paths.size(), 2u);
  // The backslash was turned into a slash before the reader was called, so a reader needs to know
  // one form only.
  EXPECT_EQ(paths[0], u"lan/lan_en.xml");
  EXPECT_EQ(t.GetText(u"${tips}"), u"Tips");
}

TEST_F(Texts, ConcurrentLookupsAndMissesDoNotRace) {
  ASSERT_TRUE(t.LoadLanguage(kEnglish, u"en"));
  std::vector<std::thread> threads;
  for (int n = 0; n < 4; ++n) {
    threads.emplace_back([n, this] {
      for (int i = 0; i < 500; ++i) {
        // As 7 and 50 have no common factor, each thread goes through all 50 keys ten times. The
        // threads start at different keys (0, 1, 2, 3), so first misses, which add to the table,
        // mix with lookups from the other threads.
        std::u16string key = u"${miss_" + wstr::Utf8ToWide(std::to_string((i * 7 + n) % 50)) + u"}";
        EXPECT_EQ(t.GetText(key), key);
        EXPECT_EQ(t.GetText(u"${tips}"), u"Tips");
      }
    });
  }
  for (auto& th : threads) th.join();
}

// Runs in a private working directory, where "config.ini" lives.
class LanguageChoice : public Texts {
 protected:
  // The base reset comes first and the reader is installed after it. The working directory belongs
  // to the whole process, so the old one is kept for TearDown.
  void SetUp() override {
    Texts::SetUp();
    char tmpl[] = "/tmp/lang_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    t.SetSkinReader([](std::u16string_view path, std::string* bytes) {
      if (path == u"lan/lan_cn.xml") *bytes = wstr::WideToUtf8(kChinese);
      else if (path == u"lan/lan_en.xml") *bytes = wstr::WideToUtf8(kEnglish);
      else return false;
      return true;
    });
  }
  void TearDown() override {
    // Leaves the folder before deleting it, so the process is not left in a directory that is
    // gone.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    Texts::TearDown();
  }
  // Reads in binary so that line ends can be compared exactly; a missing file gives an empty
  // string.
  std::string Config() {
    std::ifstream in(dir_ + "/config.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir_;
  std::filesystem::path old_;
};

TEST_F(LanguageChoice, StartsInEnglishWithoutConfigAndTogglesWriteIt) {
  LoadStartupLanguages();
  EXPECT_EQ(t.GetCurrentLanguage(), u"en");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/config.ini"));
  int repaints = 0, refreshes = 0;
  // The check inside the first callback fixes the order: repaint, then refresh, once each. Both
  // callbacks can be left out, as the next toggle does.
  EXPECT_EQ(ToggleLanguage([&] { EXPECT_EQ(refreshes, 0); ++repaints; }, [&] { ++refreshes; }), u"cn_zh");
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(Config(), "[config]\r\nlan=1\r\n");
  EXPECT_EQ(t.GetText(u"${tips}"), u"提示");
  EXPECT_EQ(ToggleLanguage(), u"en");
  EXPECT_EQ(Config(), "[config]\r\nlan=0\r\n");
  EXPECT_EQ(t.GetText(u"${tips}"), u"Tips");
}

// In a working folder whose name is not UTF-8 the choice is read from and written to the
// config.ini of that very folder; no look-alike folder is made.
TEST_F(LanguageChoice, AWorkingFolderNamedInBytesThatAreNotUtf8) {
  // The blank after \xd4 also ends that escape; without it the letters "caf" would be read as
  // further hex digits.
  const std::string folder = dir_ + "/\xb2\xe2\xca\xd4 caf\xe9";  // GBK and Latin-1 bytes
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  std::filesystem::current_path(folder);
  std::ofstream(folder + "/config.ini") << "[config]\nlan=1\n";
  LoadStartupLanguages();
  EXPECT_EQ(t.GetCurrentLanguage(), u"cn_zh");
  EXPECT_EQ(ToggleLanguage(), u"en");
  std::ifstream in(folder + "/config.ini", std::ios::binary);
  // An existing file keeps its own line ends, here a bare \n, whereas a newly made one gets \r\n.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "[config]\nlan=0\n");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    ++entries;
    EXPECT_EQ(e.path().native(), folder);
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(LanguageChoice, ConfigValuesChooseTheStartLanguage) {
  // Any number other than 0 selects Chinese, so 2 and -1 do too. A value that is no number, or a
  // missing section, falls back to English. Section and key names match in any case.
  struct Case {
    const char* file;
    const char16_t* language;
  } cases[] = {
      {"[config]\nlan=0\n", u"en"},     {"[config]\nlan=1\n", u"cn_zh"}, {"[config]\nlan=2\n", u"cn_zh"},
      {"[Config]\nLAN=-1\n", u"cn_zh"}, {"[config]\nlan=x\n", u"en"},    {"[other]\nlan=1\n", u"en"},
  };
  // SetUp and TearDown are called by hand to give every case its own folder and config.ini.
  for (const auto& c : cases) {
    t.ResetForTest();
    SetUp();  // a fresh directory and reader
    std::ofstream(dir_ + "/config.ini") << c.file;
    LoadStartupLanguages();
    EXPECT_EQ(t.GetCurrentLanguage(), c.language) << c.file;
    TearDown();
  }
  SetUp();
}

TEST_F(LanguageChoice, ToggleFromAnUnknownLanguageGoesToChineseAndFailedWritesStillSwitch) {
  ASSERT_TRUE(t.LoadLanguage(kChinese, u"cn_zh"));
  ASSERT_TRUE(t.LoadLanguage(kEnglish, u"EN"));
  // A directory of that name stands in the way of the file, so saving fails while the switch
  // itself must still happen.
  std::filesystem::create_directory(dir_ + "/config.ini");  // the write cannot succeed
  testing::internal::CaptureStderr();
  EXPECT_EQ(ToggleLanguage(), u"cn_zh");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("config.ini: cannot save the language choice in "),
            std::string::npos);
  // Going back asks for English, which finds the slot named "EN" because names match without case,
  // and the result is the name as loaded.
  EXPECT_EQ(ToggleLanguage(), u"EN");
}

}  // namespace
