// What the edits of the main window read from a typed text, and how the steppers move a
// value: tables of text -> value and value -> next value.
#include "core/eq_value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Results too large for 32 bits are expected to stop at these two limits instead of wrapping
// round.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct IntCase {
  const char16_t* text;
  std::int32_t value;
};

struct RealCase {
  const char16_t* text;
  double value;
};

// LeadingReal has no way to report failure, so whatever is not a finite number reads as 0. That
// covers the words inf and nan, which a standard parser would accept, and numbers too large for a
// double such as 1e999.
TEST(ValueText, LeadingRealRejectsWhatIsNotAFiniteNumber) {
  // Reading stops at the first character that cannot continue the number. "1.5e" gives 1.5 because
  // an exponent without digits is dropped, and "12,5" gives 12 because a comma is no decimal point
  // here, unlike in ParseFrequency.
  const RealCase cases[] = {
      {u"", 0.0},        {u"x", 0.0},        {u"3.14", 3.14},    {u"  -2.5dB", -2.5},
      {u"+0.75", 0.75},  {u".5", 0.5},       {u"7.", 7.0},       {u"1e2", 100.0},
      {u"1.5e", 1.5},    {u"inf", 0.0},      {u"-infinity", 0.0}, {u"nan", 0.0},
      {u"NAN(1)", 0.0},  {u"1e999", 0.0},    {u"-1e400", 0.0},   {u"--3", 0.0},
      {u"12,5", 12.0},   {u"9.00", 9.0},
  };
  for (const auto& c : cases) {
    const double v = eqtext::LeadingReal(c.text);
    EXPECT_TRUE(std::isfinite(v));
    // The text is narrowed one unit at a time, for the failure message only.
    EXPECT_DOUBLE_EQ(v, c.value) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
}

TEST(ValueText, FrequencyShorthandWithKiloLetter) {
  const IntCase cases[] = {
      {u"1k2", 1200},   {u"1K25", 1200},  {u"12k", 12000},   {u"2k5", 2500},  {u"1k5", 1500},
      {u"2K", 2000},    {u"k5", 0},       {u"K", 0},         {u"25000", 25000}, {u"300Hz", 300},
      {u"1kx", 1000},   {u"1k-", 1000},   {u"1k\u0661", 1000}, {u"3K2k7", 3200}, {u"5k9", 5900},
      {u"999999999k9", kMax}, {u"-999999999k9", kMin}, {u"", 0},
      // A decimal point or comma before the letter: a number of kHz.
      {u"3.5k", 3500},  {u"3,5k", 3500},  {u"0.25K", 250},   {u"12.5k", 12500}, {u"1.0004k", 1000},
      {u".5k", 500},    {u"1.k", 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(eqtext::ParseFrequency(c.text), c.value) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

struct StepCase {
  std::int32_t from;
  bool up;
  std::int32_t to;
};

// The expected values fit 200 equal ratios between 20 and 20000. 1000 lies at about point 113.3,
// so up leads to point 114 (1026) and down to 112 (957). At the low end points are less than 1 Hz
// apart: from 21 the next point is 21.4, which rounds back to 21, so the step must still give 22.
TEST(ValueText, LogarithmicFrequencySteps) {
  const StepCase cases[] = {
      {1000, true, 1026}, {1000, false, 957}, {20, true, 21},       {21, true, 22},
      {20000, false, 19321}, {19999, true, 20000}, {1000, true, 1026}, {20000, true, 20000},
      {20, false, 20},
  };
  for (const auto& c : cases) EXPECT_EQ(eqtext::StepLogFreq(c.from, c.up), c.to) << c.from << " up " << c.up;
  // Walking up from 20 reaches 20000 in at most 200 steps, never standing still.
  int f = 20, steps = 0;
  // The bound of 300 ends the walk even if 20000 is never reached.
  while (f < 20000 && steps < 300) {
    const int n = eqtext::StepLogFreq(f, true);
    ASSERT_GT(n, f);
    f = n;
    ++steps;
  }
  EXPECT_EQ(f, 20000);
  EXPECT_LE(steps, 200);
}

// Shared by the Q and the gain tables. When moves is false, to is a filler that is not compared.
struct QCase {
  float from;
  bool up;
  bool moves;
  float to;
};

// A step is 0.05 and may overshoot the limit: 8.98 gives 9.03, and limiting that is left to the
// caller. Very close to the limit the step lands on it instead, so 8.995 gives 9.0 and 0.505 gives
// 0.5. Only a value already at the limit reports no move.
TEST(ValueText, QStepsStopOnlyAtTheLimit) {
  const QCase cases[] = {
      {5.80f, true, true, 5.85f},  {5.80f, false, true, 5.75f}, {8.98f, true, true, 9.03f},
      {8.995f, true, true, 9.0f},  {8.999f, true, true, 9.0f},  {9.0f, true, false, 0.0f},
      {0.5f, false, false, 0.0f},  {0.505f, false, true, 0.5f}, {0.52f, false, true, 0.47f},
      {9.0f, false, true, 8.95f},  {0.5f, true, true, 0.55f},
  };
  for (const auto& c : cases) {
    // No row expects -1, so a step that returns true without writing its result fails the
    // comparison below.
    float out = -1.0f;
    EXPECT_EQ(eqtext::StepQ(c.from, c.up, &out), c.moves) << c.from << " up " << c.up;
    if (c.moves) {
      EXPECT_NEAR(out, c.to, 1e-5) << c.from << " up " << c.up;
    }
  }
}

// Unlike Q, a gain step of 0.1 is cut at the limit: 11.95 gives 12.0, not 12.05. A gain within a
// few thousandths of the limit counts as being there, so 11.995 does not move.
TEST(ValueText, GainStepsHoldToTheSliderRange) {
  const QCase cases[] = {
      {0.0f, true, true, 0.1f},   {0.0f, false, true, -0.1f}, {11.95f, true, true, 12.0f},
      {12.0f, true, false, 0.0f}, {11.995f, true, false, 0.0f}, {-18.0f, false, false, 0.0f},
      {-17.95f, false, true, -18.0f}, {12.0f, false, true, 11.9f},
  };
  for (const auto& c : cases) {
    float out = -100.0f;
    EXPECT_EQ(eqtext::StepGain(c.from, c.up, -18.0f, 12.0f, &out), c.moves) << c.from << " up " << c.up;
    if (c.moves) {
      EXPECT_NEAR(out, c.to, 1e-5) << c.from << " up " << c.up;
    }
  }
}

// Converting a double outside the target range to an integer is undefined in C++, so the limits
// have to be applied before the cast. NaN compares false with both limits and needs its own
// answer, 0.
TEST(ValueText, FloatToIntegerNeverOverflows) {
  EXPECT_EQ(eqtext::TruncToInt(1e300), kMax);
  EXPECT_EQ(eqtext::TruncToInt(-1e300), kMin);
  EXPECT_EQ(eqtext::TruncToInt(std::nan("")), 0);
  EXPECT_EQ(eqtext::TruncToInt(-2.9), -2);
  // Halves round away from zero on both sides.
  EXPECT_EQ(eqtext::RoundToInt(-2.5), -3);
  EXPECT_EQ(eqtext::RoundToInt(2.5), 3);
  // 0.7f is stored slightly below 0.7. Truncating such a product could lose a tenth, rounding
  // cannot.
  EXPECT_EQ(eqtext::RoundToInt(0.7f * 10), 7);
}

struct DelayShowCase {
  std::int32_t micros;
  int unit;
  const char16_t* text;
};

// Lengths are whole numbers scaled so that 15000 microseconds are 519 cm or 204 inches, rounded to
// nearest: 21 * 519 / 15000 = 0.73 shows 1, and 1234 * 204 / 15000 = 16.8 shows 17.
TEST(ValueText, DelayShownInEachUnit) {
  const DelayShowCase cases[] = {
      {10000, eqtext::kDelayMs, u"10.000"}, {10000, eqtext::kDelayCm, u"346"}, {10000, eqtext::kDelayInch, u"136"},
      {15000, eqtext::kDelayCm, u"519"},    {15000, eqtext::kDelayInch, u"204"}, {0, eqtext::kDelayCm, u"0"},
      {21, eqtext::kDelayMs, u"0.021"},     {21, eqtext::kDelayCm, u"1"},        {1234, eqtext::kDelayInch, u"17"},
  };
  for (const auto& c : cases) EXPECT_EQ(eqtext::DelayText(c.micros, c.unit), std::u16string(c.text)) << c.micros << " unit " << c.unit;
}

struct DelayTypeCase {
  const char16_t* text;
  int unit;
  const char16_t* shown;
  float ms;
};

// The number is first held between 0 and the unit's maximum (15 ms, 519 cm, 204 inches), then
// lengths are truncated, so 1e30 never reaches an integer conversion. The returned time comes from
// the truncated length: "99.9" inches shows 99 and gives 99 * 15 / 204 = 7.28 ms.
TEST(ValueText, TypedDelayIsLimitedBeforeItBecomesWhole) {
  const DelayTypeCase cases[] = {
      {u"600", eqtext::kDelayCm, u"519", 15.0f},   {u"-3", eqtext::kDelayCm, u"0", 0.0f},
      {u"346", eqtext::kDelayCm, u"346", 346.0f * 15.0f / 519.0f},
      {u"204", eqtext::kDelayInch, u"204", 15.0f}, {u"1e30", eqtext::kDelayInch, u"204", 15.0f},
      {u"-1e30", eqtext::kDelayCm, u"0", 0.0f},    {u"inf", eqtext::kDelayCm, u"0", 0.0f},
      {u"99.9", eqtext::kDelayInch, u"99", 99.0f * 15.0f / 204.0f},
      {u"10", eqtext::kDelayMs, u"10.000", 10.0f}, {u"16", eqtext::kDelayMs, u"15.000", 15.0f},
      {u"-1", eqtext::kDelayMs, u"0.000", 0.0f},   {u"nan", eqtext::kDelayMs, u"0.000", 0.0f},
      {u"2.5ms", eqtext::kDelayMs, u"2.500", 2.5f},
  };
  for (const auto& c : cases) {
    std::u16string shown;
    const float ms = eqtext::DelayFromText(c.text, c.unit, &shown);
    const std::u16string t(c.text);
    EXPECT_EQ(shown, std::u16string(c.shown)) << std::string(t.begin(), t.end());
    EXPECT_FLOAT_EQ(ms, c.ms) << std::string(t.begin(), t.end());
  }
}

}  // namespace

namespace {

// A text without a number where the reading starts is unreadable: the edits keep the
// stored value for it rather than reading 0.
TEST(ValueText, TextsWithoutANumberAreUnreadable) {
  for (const char16_t* t : {u"", u" ", u"abc", u"-", u"+", u"k5", u"Hz", u"dB", u".", u"--3", u"inf", u"nan", u".k"}) {
    const std::string what(t, t + std::char_traits<char16_t>::length(t));
    // Marker values: a failed read must leave its output untouched, since the caller's stored
    // value may be sitting there.
    std::int32_t i = 77;
    double r = 7.5;
    EXPECT_FALSE(eqtext::ReadFrequency(t, &i)) << what;
    EXPECT_FALSE(eqtext::ReadLeadingReal(t, &r)) << what;
    EXPECT_EQ(i, 77) << what;
    EXPECT_EQ(r, 7.5) << what;
  }
  std::int32_t i = 0;
  double r = 0.0;
  EXPECT_FALSE(eqtext::ReadLeadingReal(u"1e999", &r));  // beyond any float
  EXPECT_TRUE(eqtext::ReadLeadingInt(u" -12dB", &i));
  EXPECT_EQ(i, -12);
  // A typed 0 is a successful read, which is what sets it apart from a text without a number.
  EXPECT_TRUE(eqtext::ReadLeadingReal(u"0", &r));
  EXPECT_TRUE(eqtext::ReadFrequency(u"0", &i));
  EXPECT_EQ(i, 0);
}

TEST(ValueText, GainsAreHeldOnTheTenthGrid) {
  EXPECT_FLOAT_EQ(eqtext::GainOnGrid(6.86), 6.9f);
  EXPECT_FLOAT_EQ(eqtext::GainOnGrid(-0.004), 0.0f);
  // EXPECT_FLOAT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(eqtext::GainOnGrid(-0.004)));  // shown as 0.0, not -0.0
  EXPECT_FLOAT_EQ(eqtext::GainOnGrid(-3.45), -3.5f);
  EXPECT_FLOAT_EQ(eqtext::GainOnGrid(12.0), 12.0f);
}

}  // namespace
