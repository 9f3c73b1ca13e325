/*
 * Checks printf-style formatting against exact expected text, for wide and narrow output. One
 * table runs format and argument lists through FormatWide, while the later tests call FormatW,
 * FormatA and Conversions directly. Together they pin how arguments are cut or converted to fit a
 * conversion, how large a field may grow, and which string width %s and %S take.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

struct Case {
  const char16_t* format;
  std::vector<fmt16::Arg> args;
  const char16_t* expected;
};

TEST(FormatWide, GivesTheWindowsText) {
  const std::u16string wide = u"名称";
  // Integers are cut to the size the conversion names: 70000 under %hd keeps 16 bits, 70000 -
  // 65536 = 4464, and 300 under %hhu keeps 8, 300 - 256 = 44.
  const Case cases[] = {
      {u"EQ_Ctrl ch=%d band=%d\n", {3, 30}, u"EQ_Ctrl ch=3 band=30\n"},
      {u"%s", {u"wide"}, u"wide"},
      {u"%s|%ls", {wide, wide}, u"名称|名称"},
      {u"%S", {"narrow"}, u"narrow"},
      {u"%hs", {"abc"}, u"abc"},
      {u"%u", {-1}, u"4294967295"},
      {u"%d", {0x1'0000'0005LL}, u"5"},              // 32 bits, as on Windows
      {u"%ld", {-7L}, u"-7"},
      {u"%lld", {-0x1'0000'0000LL}, u"-4294967296"},
      {u"%I64u", {0xFFFF'FFFF'FFFFULL}, u"281474976710655"},
      {u"%x %X", {255, 255}, u"ff FF"},
      {u"%02x", {0xAu}, u"0a"},
      {u"%02x", {-1}, u"ffffffff"},
      {u"%02X", {0x5}, u"05"},
      {u"%02d", {7}, u"07"},
      {u"%f", {1.5}, u"1.500000"},
      {u"%.3f", {-12.1f}, u"-12.100"},
      {u"%.1f %.2f", {0.05, 2.005}, u"0.1 2.00"},
      {u"%1.2f|%0.2f|%02f", {1.0, 2.0, 3.0}, u"1.00|2.00|3.000000"},
      {u"%c", {u'中'}, u"中"},
      {u"%%d", {}, u"%d"},
      {u"100%%", {}, u"100%"},
      {u"%5d|%-5d|%+d", {1, 2, 3}, u"    1|2    |+3"},
      {u"%.2s", {u"abcdef"}, u"ab"},
      {u"%8s", {u"ab"}, u"      ab"},
      {u"%f", {INFINITY}, u"inf"},
      {u"%f", {-NAN}, u"-nan(ind)"},
      {u"%hd %hhu", {70000, 300}, u"4464 44"},
      // Checked arguments: missing, mismatched and never-honoured conversions print nothing.
      {u"a=%d b=%d", {1}, u"a=1 b="},
      {u"%s", {42}, u""},
      {u"%d", {u"text"}, u""},
      {u"%n|%d", {0, 5}, u"|5"},
      {u"%s", {static_cast<const char16_t*>(nullptr)}, u"(null)"},
      {u"tail %", {}, u"tail "},
      {u"%*d|%-*d|%.*f", {4, 1, -3, 2, 1, 2.125}, u"   1|2  |2.1"},
      {u"%d", {2.9}, u"2"},
      {u"%f", {3}, u"3.000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fmt16::FormatWide(c.format, c.args), std::u16string(c.expected))
        << "format: " << std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format));
  }
}

TEST(FormatWide, FieldSizesAreHeldTo4096EvenThroughStar) {
  // A negative star width means left alignment by its magnitude, but INT_MIN has no positive int
  // counterpart, so plain negation would overflow.
  EXPECT_EQ(fmt16::FormatW(u"%*d", INT_MIN, 1).size(), 4096u);
  EXPECT_EQ(fmt16::FormatW(u"%*d", 2000000000, 1).size(), 4096u);
  EXPECT_EQ(fmt16::FormatW(u"%.*f", 2000000000, 1.0).size(), 4098u);  // "1." and 4096 digits
  EXPECT_EQ(fmt16::FormatW(u"%99999d", 1).size(), 4096u);
}

TEST(FormatNarrow, StringWidthsSwapAndAnsiIsKept) {
  EXPECT_EQ(fmt16::FormatA("%s/%S/%ls", "n", u"w", u"l"), "n/w/l");
  // A wide argument goes out in the ANSI code page (CP936).
  EXPECT_EQ(fmt16::FormatA("%S", u"中"), std::string("\xD6\xD0"));
  // -60.25 is exact in binary, so this is a true tie and goes to the even digit, -60.2. In the
  // table, 2.005 is stored just below its tie and gives 2.00.
  EXPECT_EQ(fmt16::FormatA("noise %.1f dB %d%%", -60.25, 5), "noise -60.2 dB 5%");
}

TEST(FormatConversions, ListsEachConversionInOrder) {
  // %% lists nothing, and flags, width and precision are dropped, so %.2f%% adds only f.
  EXPECT_EQ(fmt16::Conversions(u"%d of %s at %.2f%% %02x %c"), "dsfxc");
  EXPECT_EQ(fmt16::Conversions(u"no conversions 100%%"), "");
}

}  // namespace
