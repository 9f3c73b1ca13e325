// Reading and stepping the values the user types into the main window's edits: band and
// crossover frequencies (with the "1k5" shorthand), Q, gain, levels and delays. The
// parsers read the leading number of a text the way the runtime's string conversions do,
// but never yield a value a caller cannot use: integers saturate at the 32-bit limits,
// and a real that is not a finite number (NaN, infinity, overflow) reads as unreadable,
// that is 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace eqtext {

// The leading decimal integer as wstr::LeadingInt reads it, false (and `out` untouched)
// when the text holds no leading number.
bool ReadLeadingInt(std::u16string_view text, std::int32_t* out);

// The leading decimal real: leading white space, an optional sign, digits with an
// optional point and fraction, an optional exponent. 0 when there is none, and 0 for a
// result that is not finite ("inf", "nan", "1e999").
double LeadingReal(std::u16string_view text);
// The same, false (and `out` untouched) when the text holds no leading finite number.
bool ReadLeadingReal(std::u16string_view text, double* out);

// A frequency text: when the text holds "K" after its first character (else "k" after
// its first character), (the leading integer x 10 + the digit after the letter) x 100,
// where anything but a digit after the letter counts as 0 ("1k5" 1500, "1K25" 1200,
// "12k" 12000), and a number with a decimal point or comma before the letter counts in
// kHz ("3.5k" and "3,5k" 3500); otherwise the leading integer (wstr::LeadingInt),
// saturating like it.
std::int32_t ParseFrequency(std::u16string_view text);
// The same, false (and `out` untouched) when no number stands where the reading starts.
bool ReadFrequency(std::u16string_view text, std::int32_t* out);

// A gain held on the 0.1 dB grid the band command carries: rounded to the nearest tenth.
float GainOnGrid(double gain);

// One step of the band and crossover frequency steppers: 20 .. 20000 Hz in 200 equal
// steps of log10 frequency, moving to the next grid point up or down and skipping one
// that rounds back to the same frequency.
std::int32_t StepLogFreq(std::int32_t freq, bool up);

// Q stepping: nothing (returns false) when q already stands at the limit in that
// direction; otherwise 0.05 further, or the limit itself once q is within 0.01 of it.
bool StepQ(float q, bool up, float* out);

// Gain stepping in 0.1 dB within [lo, hi]: false when g is within 0.01 of the limit in
// that direction.
bool StepGain(float g, bool up, float lo, float hi, float* out);

// Float to int without undefined behaviour: truncated toward zero, NaN as 0, and held to
// the 32-bit range.
std::int32_t TruncToInt(double v);
// Rounded to the nearest integer, halves away from zero, otherwise like TruncToInt.
std::int32_t RoundToInt(double v);

// Delay units of the unit combo.
enum DelayUnit { kDelayMs = 0, kDelayCm = 1, kDelayInch = 2 };

// A delay in microseconds shown in the unit: centimetres and inches rounded to whole
// numbers (in single precision), milliseconds with three decimals.
std::u16string DelayText(std::int32_t micros, int unit);

// A typed delay in the unit, limited to its range before it becomes a whole number of
// centimetres or inches. `shown` receives the text to write back, the result is in ms.
float DelayFromText(std::u16string_view text, int unit, std::u16string* shown);

}  // namespace eqtext
