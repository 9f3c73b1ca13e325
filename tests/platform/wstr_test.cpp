#include "platform/wstr.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(WideStrings, Utf8RoundTripIncludingSurrogatesAndBadInput) {
  const std::u16string text = u"Zivra 音频 \U0001F3B5";
  EXPECT_EQ(wstr::Utf8ToWide(wstr::WideToUtf8(text)), text);
  EXPECT_EQ(wstr::Utf8ToWide("\xC3"), u"\uFFFD");           // cut sequence
  // C0 never starts a valid sequence and AF alone is a stray continuation byte, so each gives its
  // own U+FFFD. The literal is split because b would be read as a hex digit.
  EXPECT_EQ(wstr::Utf8ToWide("a\xC0\xAF" "b"), u"a\uFFFD\uFFFDb");  // overlong form
  EXPECT_EQ(wstr::WideToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(WideStrings, AnsiRoundTripOfAChineseNameInSixteenBytes) {
  const std::u16string name = u"客厅低音炮设置一";  // eight characters, sixteen bytes in CP936
  std::string ansi = wstr::WideToAnsi(name);
  ASSERT_EQ(ansi.size(), 16u);
  EXPECT_EQ(static_cast<unsigned char>(ansi[0]), 0xBF);  // 客 = BF CD
  EXPECT_EQ(static_cast<unsigned char>(ansi[1]), 0xCD);
  EXPECT_EQ(wstr::AnsiToWide(ansi), name);
  EXPECT_EQ(wstr::WideToAnsi(u"€"), "\x80");
  EXPECT_EQ(wstr::WideToAnsi(u"\u0E01"), "?");  // Thai: not in CP936
  EXPECT_EQ(wstr::AnsiToWide("\xFF" "a"), u"\uFFFDa");
}

TEST(WideStrings, CutsNeverSplitACharacter) {
  const std::string ansi = wstr::WideToAnsi(u"a中文");  // 61 D6 D0 CE C4
  // Each pair is a byte limit and the expected cut. Limit 2 falls between D6 and D0 and goes back
  // to 1; limit 9 is past the end and gives 5.
  const size_t cases[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {9, 5}};
  for (auto& c : cases) EXPECT_EQ(wstr::AnsiCutLength(ansi, c[0]), c[1]) << c[0];
  const std::u16string pair = u"a\U0001F3B5";
  EXPECT_EQ(wstr::WideCutLength(pair, 2), 1u);
  EXPECT_EQ(wstr::WideCutLength(pair, 3), 3u);
}

TEST(WideStrings, FixedArrayCopyAlwaysTerminates) {
  char16_t buf[8];
  // The result counts the terminator: seven characters and the zero make 8. A size of 0 writes
  // nothing, so buf keeps its text for the check after it.
  EXPECT_EQ(wstr::Copy(buf, 8, u"0123456789"), 8u);
  EXPECT_EQ(std::u16string(buf), u"0123456");
  EXPECT_EQ(wstr::Copy(buf, 0, u"x"), 0u);
  EXPECT_EQ(wstr::FromArray(buf), u"0123456");
  EXPECT_TRUE(wstr::EqualsNoCase(u"XML_Main", u"xml_main"));
  EXPECT_LT(wstr::CompareNoCase(u"abc", u"ABD"), 0);
}

// The one reading of a leading integer (edits, user data, the DPI field): as the
// runtime's _wtoi reads it, held to the 32-bit range.
TEST(WideStrings, LeadingIntegerReadsLikeTheRuntimeAndSaturates) {
  struct Case {
    const char16_t* text;
    int value;
  } cases[] = {
      {u"", 0},           {u"abc", 0},           {u"-", 0},          {u"dB", 0},
      {u"12", 12},        {u"  -7dB", -7},       {u"+15Hz", 15},     {u"  +12 ms", 12},
      {u"-45dBu", -45},   {u"1.9", 1},           {u"0x20", 0},       {u"\t\n42", 42},
      {u"\v\f7", 7},      {u"2147483647", INT_MAX}, {u"2147483648", INT_MAX},
      {u"99999999999999999999", INT_MAX},       {u"-2147483648", INT_MIN},
      {u"-2147483649", INT_MIN},                {u"-99999999999999999999", INT_MIN},
      {u"- 5", 0},        {u"+-5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(wstr::LeadingInt(c.text), c.value) << wstr::WideToUtf8(c.text);
}

}  // namespace

namespace {

// Bytes of a file name make the round trip through wide strings unchanged; valid UTF-8
// decodes as ever, and what is not UTF-8 shows as U+FFFD for display.
TEST(PathBytes, SurviveTheRoundTripThroughWideStrings) {
  const std::string cases[] = {
      "/tmp/plain",
      "/tmp/\xe6\xb5\x8b\xe8\xaf\x95",      // UTF-8 Chinese
      "/tmp/caf\xe9",                          // Latin-1
      "/tmp/\xb2\xe2\xca\xd4",                  // GBK
      "/tmp/\x80\xbf\xff\xfe",                  // lone continuation and bytes never in UTF-8
      "/tmp/\xe6\xb5",                          // a cut sequence
      "/tmp/\xed\xa0\x80\xed\xb0\x80",          // encoded surrogates
      "/tmp/\xc0\xaf",                          // an overlong slash
      "/tmp/\xf0\x9f\x8e\xb5 \xf4\x90\x80\x80",  // a character beyond the BMP, then beyond U+10FFFF
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    const std::u16string wide = wstr::PathToWide(bytes);
    EXPECT_EQ(wstr::WideToPath(wide), bytes);
    EXPECT_EQ(wstr::WideToUtf8(wide), wstr::WideToUtf8(wstr::Utf8ToWide(bytes)));
  }
  EXPECT_EQ(wstr::PathToWide("/tmp/\xe6\xb5\x8b"), u"/tmp/\u6d4b");
  EXPECT_EQ(wstr::PathToWide("a\xe9"), std::u16string(u"a\xdce9"));
  EXPECT_EQ(wstr::WideToUtf8(wstr::PathToWide("a\xe9")), "a\xef\xbf\xbd");
}

}  // namespace
