/*
 * Turns typed text into integers, reals, frequencies and delays, moves frequency, Q and gain one
 * step up or down, and formats delays for display. The readers returning bool write their output
 * only on success, and the value-returning forms rely on this by starting from 0. Frequency text
 * goes through the integer or the real reader depending on whether a decimal mark precedes the
 * letter. Rounding goes through RoundToInt and then TruncToInt, which keeps out-of-range doubles
 * away from the integer cast. The functions share no state and can be called in any order.
 */
#include "core/eq_value_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/model_constants.h"
#include "platform/format.h"
#include "platform/wstr.h"

namespace eqtext {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Returns text.size() for blank text, so callers must check the index before reading a character.
std::size_t SkipSpace(std::u16string_view text, std::size_t i) {
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i;
}

}  // namespace

bool ReadLeadingInt(std::u16string_view text, std::int32_t* out) {
  std::size_t i = SkipSpace(text, 0);
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  // Requiring a digit here separates a typed "0", which succeeds, from "abc" or a lone sign, which
  // fail.
  if (i >= text.size() || !IsDigit(text[i])) return false;
  *out = wstr::LeadingInt(text);
  return true;
}

double LeadingReal(std::u16string_view text) {
  double v = 0.0;
  ReadLeadingReal(text, &v);
  return v;
}

bool ReadLeadingReal(std::u16string_view text, double* out) {
  std::size_t i = SkipSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Copy the longest run of characters a decimal real can hold; from_chars then reads
  // its longest valid prefix, whatever the process locale says about the decimal point.
  std::string ascii;
  for (std::size_t j = i; j < text.size(); ++j) {
    const char16_t c = text[j];
    if (IsDigit(c) || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-') {
      ascii.push_back(static_cast<char>(c));
    } else {
      break;
    }
  }
  // Signs are copied for the sake of exponents such as "1e-3", but from_chars would also take a
  // leading minus, so "+-5" has to be rejected here.
  if (ascii.empty() || ascii[0] == '+' || ascii[0] == '-') return false;  // a second sign
  double value = 0.0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value,
                                         std::chars_format::general);
  // "1e999" is refused through ec as out of range, while "1e" still reads as 1 because from_chars
  // stops before the incomplete exponent.
  if (ec != std::errc() || end == ascii.data() || !std::isfinite(value)) return false;
  *out = negative ? -value : value;
  return true;
}

std::int32_t ParseFrequency(std::u16string_view text) {
  std::int32_t v = 0;
  ReadFrequency(text, &v);
  return v;
}

bool ReadFrequency(std::u16string_view text, std::int32_t* out) {
  std::size_t letter = std::u16string_view::npos;
  if (text.size() > 1) {
    // The search starts at index 1, so "k5" has no multiplier letter and fails in the integer
    // reader.
    letter = text.find(u'K', 1);
    if (letter == std::u16string_view::npos) letter = text.find(u'k', 1);
  }
  if (letter == std::u16string_view::npos) return ReadLeadingInt(text, out);
  std::u16string before(text.substr(0, letter));
  // Only the first mark is replaced, and a digit after the letter is ignored on this path: "3.5k2"
  // gives 3500.
  const std::size_t point = before.find_first_of(u".,");
  if (point != std::u16string::npos) {
    // A number in kHz with its decimal point (or comma): "3.5k" is 3500 Hz.
    before[point] = u'.';
    double khz = 0.0;
    if (!ReadLeadingReal(before, &khz)) return false;
    *out = RoundToInt(khz * 1000.0);
    return true;
  }
  std::int32_t wholeValue = 0;
  if (!ReadLeadingInt(before, &wholeValue)) return false;
  const std::int64_t whole = wholeValue;
  const char16_t next = letter + 1 < text.size() ? text[letter + 1] : u'\0';
  const std::int64_t digit = IsDigit(next) ? next - u'0' : 0;
  // For "1k5" this is (1 * 10 + 5) * 100 = 1500. The 64-bit product cannot overflow even when the
  // whole part is saturated, so the limits can be tested afterwards.
  const std::int64_t v = (whole * 10 + digit) * 100;
  if (v > std::numeric_limits<std::int32_t>::max()) {
    *out = std::numeric_limits<std::int32_t>::max();
  } else if (v < std::numeric_limits<std::int32_t>::min()) {
    *out = std::numeric_limits<std::int32_t>::min();
  } else {
    *out = static_cast<std::int32_t>(v);
  }
  return true;
}

// Halves go away from zero: -0.25 becomes -2.5, then -3, then -0.3.
float GainOnGrid(double gain) { return static_cast<float>(RoundToInt(gain * 10.0)) / 10.0f; }

std::int32_t StepLogFreq(std::int32_t freq, bool up) {
  constexpr int kSteps = 200;
  const double lo = std::log10(static_cast<double>(eqmodel::kMinFreq));
  const double span = std::log10(static_cast<double>(eqmodel::kMaxFreq)) - lo;
  // A frequency outside the range steps from the nearer end of it.
  const std::int32_t f = freq < eqmodel::kMinFreq ? eqmodel::kMinFreq
                         : freq > eqmodel::kMaxFreq ? eqmodel::kMaxFreq
                                                    : freq;
  const int pos = static_cast<int>((std::log10(static_cast<double>(f)) - lo) * kSteps / span);
  // Clamping n keeps a step past either end on the end frequency.
  auto at = [&](int n) {
    n = n < 0 ? 0 : n > kSteps ? kSteps : n;
    return RoundToInt(std::pow(10.0, lo + span * n / kSteps));
  };
  const std::int32_t first = at(up ? pos + 1 : pos - 1);
  // Near 20 Hz neighbouring grid points can round to the same integer. From 21 upwards, pos is 1
  // and point 2 (21.43) rounds to 21 again, so point 3 gives 22; without the second try the
  // stepper would stick.
  if (first != freq) return first;
  return at(up ? pos + 2 : pos - 2);
}

bool StepQ(float q, bool up, float* out) {
  // A hair of tolerance for a limit that arrived as a float sum.
  constexpr float kAtLimit = 1e-4f;
  if (up) {
    if (q >= eqmodel::kMaxQ - kAtLimit) return false;
    *out = q + 0.01f > eqmodel::kMaxQ ? eqmodel::kMaxQ : q + 0.05f;
  } else {
    if (q <= eqmodel::kMinQ + kAtLimit) return false;
    *out = q - 0.01f < eqmodel::kMinQ ? eqmodel::kMinQ : q - 0.05f;
  }
  return true;
}

bool StepGain(float g, bool up, float lo, float hi, float* out) {
  if (up) {
    // The tolerance absorbs float error from repeated 0.1 steps, so a gain a hair short of the
    // limit counts as being there.
    if (std::fabs(static_cast<double>(g - hi)) < 0.01) return false;
    const float n = g + 0.1f;
    *out = n < hi ? n : hi;
  } else {
    if (std::fabs(static_cast<double>(g - lo)) < 0.01) return false;
    const float n = g - 0.1f;
    *out = n > lo ? n : lo;
  }
  return true;
}

std::int32_t TruncToInt(double v) {
  // NaN fails both comparisons below and would otherwise reach the cast, which is undefined for
  // it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::int32_t RoundToInt(double v) { return TruncToInt(std::round(v)); }

std::u16string DelayText(std::int32_t micros, int unit) {
  const float s = static_cast<float>(micros);
  switch (unit) {
    case kDelayCm:
      // 15000 microseconds maps to the full centimetre range, so 7500 shows half of it.
      return fmt16::FormatW(u"%d", static_cast<int>(std::round(s * eqmodel::kMaxDelayCm / 15.0f / 1000.0f)));
    case kDelayInch:
      return fmt16::FormatW(u"%d", static_cast<int>(std::round(s * eqmodel::kMaxDelayInch / 15.0f / 1000.0f)));
    default:
      return fmt16::FormatW(u"%.3f", static_cast<double>(s / 1000.0f));
  }
}

float DelayFromText(std::u16string_view text, int unit, std::u16string* shown) {
  const double v = LeadingReal(text);
  if (unit == kDelayCm || unit == kDelayInch) {
    const int top = unit == kDelayCm ? eqmodel::kMaxDelayCm : eqmodel::kMaxDelayInch;
    // Limit first: a huge typed number must not reach the integer conversion.
    const int n = v > top ? top : v < 0 ? 0 : static_cast<int>(v);
    if (shown) *shown = fmt16::FormatW(u"%d", n);
    // The result is computed from the truncated n, so it matches the text written back: "12.9"
    // shows 12 and yields the delay of 12 units.
    return static_cast<float>(n) * eqmodel::kMaxDelayMs / static_cast<float>(top);
  }
  const double ms = v > eqmodel::kMaxDelayMs ? eqmodel::kMaxDelayMs : v < 0 ? 0.0 : v;
  if (shown) *shown = fmt16::FormatW(u"%.3f", ms);
  return static_cast<float>(ms);
}

}  // namespace eqtext
