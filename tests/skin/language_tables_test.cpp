// The shipped language tables: both hold the same keys, every key that the program's code
// and layouts use, and formats with exactly the conversions their callers pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "app/shell/language_texts.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "tests/skin/archive_reader.h"

namespace fs = std::filesystem;

namespace {

// Maps each id found in the named table to the text the program's lookup gives for it. A file
// absent from the archive yields an empty map, which the callers' size check then catches. The
// lookup is one shared instance, so it is reset before loading and again after, and the two
// languages do not mix.
std::map<std::u16string, std::u16string> ReadTable(const ArchiveReader& zip, const std::string& name) {
  std::map<std::u16string, std::u16string> out;
  auto bytes = zip.Read(name);
  if (!bytes) return out;
  // Keys are taken from the file itself, then looked up through the program's own lookup.
  LanguageTexts& t = LanguageTexts::Instance();
  t.ResetForTest();
  t.SetSkinReader([&](std::u16string_view path, std::string* b) {
    auto r = zip.Read(wstr::WideToUtf8(path));
    if (!r) return false;
    *b = *r;
    return true;
  });
  EXPECT_TRUE(t.LoadLanguage(wstr::Utf8ToWide(name), u"x"));
  // Moves past id=" (4 characters) so that the key keeps its ${ and }. With a match at 100 for
  // "${update_tips}", start is 104 and end is 118, the closing quote, and the search resumes
  // there.
  for (size_t pos = 0; (pos = bytes->find("id=\"${", pos)) != std::string::npos;) {
    const size_t start = pos + 4;
    const size_t end = bytes->find('"', start);
    if (end == std::string::npos) break;
    std::string raw = bytes->substr(start, end - start);
    // An id holding "&" is written "&amp;" in the XML.
    for (size_t a; (a = raw.find("&amp;")) != std::string::npos;) raw.replace(a, 5, "&");
    std::u16string key = wstr::Utf8ToWide(raw);
    // An id that occurs twice is stored once, so the map's size counts distinct keys.
    out[key] = t.GetText(key);
    pos = end;
  }
  t.ResetForTest();
  return out;
}

// Every key quoted in the program's sources and layouts.
std::set<std::u16string> KeysInSources() {
  std::set<std::u16string> keys;
  const fs::path root = ZIVRA_SOURCE_DIR;
  for (const char* dir : {"app", "core", "dialogs", "firmware", "eqgraph", "device", "skin/xml"}) {
    // A listed directory that does not exist is skipped, because the recursive iterator would
    // throw on it.
    if (!fs::exists(root / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".xml")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (size_t pos = 0; (pos = text.find("${", pos)) != std::string::npos; pos += 2) {
        size_t end = pos + 2;
        // Lower-case letters, digits, underscores and spaces may form a key; the space lets
        // "${reverse phase}" through. Anything else ends the scan.
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= '0' && text[end] <= '9') ||
                                     text[end] == '_' || text[end] == ' '))
          ++end;
        // Counts as a key only when at least one character was read and the scan stopped on "}".
        // "${}" and an unclosed "${abc" are passed over.
        if (end > pos + 2 && end < text.size() && text[end] == '}') keys.insert(wstr::Utf8ToWide(text.substr(pos, end - pos + 1)));
      }
    }
  }
  return keys;
}

// Reads both tables once for the whole suite and shares them between the tests as static members.
// If the archive does not open, the assertion leaves SetUpTestSuite with both maps empty.
class ShippedTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ArchiveReader zip;
    ASSERT_TRUE(zip.ok());
    en_ = ReadTable(zip, "lan/lan_en.xml");
    cn_ = ReadTable(zip, "lan/lan_cn.xml");
  }
  static std::map<std::u16string, std::u16string> en_, cn_;
};
std::map<std::u16string, std::u16string> ShippedTables::en_;
std::map<std::u16string, std::u16string> ShippedTables::cn_;

TEST_F(ShippedTables, BothLanguagesHoldTheSameKeysEachWithAText) {
  ASSERT_GE(en_.size(), 140u);
  ASSERT_EQ(en_.size(), cn_.size());
  for (const auto& [key, text] : en_) {
    // Must come before the cn_[key] reads below, since operator[] would insert an empty entry for
    // an absent key. With equal sizes, finding every English key here also proves the two key sets
    // equal.
    ASSERT_TRUE(cn_.count(key)) << wstr::WideToUtf8(key);
    EXPECT_NE(text, key) << wstr::WideToUtf8(key);
    EXPECT_FALSE(text.empty()) << wstr::WideToUtf8(key);
    EXPECT_NE(cn_[key], key) << wstr::WideToUtf8(key);
    if (key != u"${source_aux}") {  // "AUX" is the same word in both
      EXPECT_NE(cn_[key], text) << "untranslated " << wstr::WideToUtf8(key);
    }
  }
  EXPECT_TRUE(en_.count(u"${reverse phase}"));
}

TEST_F(ShippedTables, EveryKeyTheProgramUsesIsInBothTables) {
  const auto used = KeysInSources();
  // Without this, a scan that found no sources would let the loop pass with nothing compared.
  EXPECT_FALSE(used.empty());
  for (const auto& key : used) {
    EXPECT_TRUE(en_.count(key)) << "missing in English: " << wstr::WideToUtf8(key);
    EXPECT_TRUE(cn_.count(key)) << "missing in Chinese: " << wstr::WideToUtf8(key);
  }
}

TEST_F(ShippedTables, FormatsHaveExactlyTheConversionsTheirCallersPass) {
  // One letter per conversion, in argument order: "sds" is a string, a number, then a string. Both
  // languages must keep that order, because callers pass the same arguments to either text.
  const std::map<std::u16string, std::string> formats = {
      {u"${load_scene_tips1}", "ds"},    // scene number, scene name
      {u"${load_scene_tips2}", "d"},     // scene number
      {u"${save_scene_overwrite}", "d"}, // scene number
      {u"${same_name_tips}", "sds"},     // new name, other scene's number, its name
      {u"${update_tips}", "dddd"},       // device major, minor, required major, minor
      {u"${update_progress_mcu}", "d"},  // percent
      {u"${update_progress_flash}", "d"},
  };
  for (const auto* table : {&en_, &cn_}) {
    for (const auto& [key, text] : *table) {
      auto it = formats.find(key);
      // A key that is not listed expects an empty string, so a stray conversion in an ordinary
      // text fails too.
      const std::string expected = it == formats.end() ? "" : it->second;
      EXPECT_EQ(fmt16::Conversions(text), expected) << wstr::WideToUtf8(key) << ": " << wstr::WideToUtf8(text);
    }
  }
  // The "%" after 42 is literal output; the conversion list for this key is just "d".
  EXPECT_EQ(fmt16::FormatW(en_.at(u"${update_progress_mcu}"), 42), u"Updating the MCU program: 42%");
  EXPECT_EQ(fmt16::FormatW(cn_.at(u"${update_tips}"), 14, 9, 15, 1),
            u"DSP 固件版本为 v14.9，本软件需要 v15.1。\n现在升级固件吗？");
}

}  // namespace
