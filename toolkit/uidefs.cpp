/*
 * Computes rectangle intersections and unions and turns layout attribute text into numbers,
 * colours, rectangles and sizes. The number-based parsers share ParseInt, which moves a position
 * through the text, and Clamp32, which narrows its result. Bad text raises no error: a value ends
 * where the text stops fitting, and missing values become 0.
 */
#include "toolkit/uidefs.h"

#include <algorithm>

namespace DuiLib {

bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
  // Built in a local first, so out may point at a or b.
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) {
    *out = RECT{};
    return false;
  }
  *out = r;
  return true;
}

void UnionRect(RECT* out, const RECT& a, const RECT& b) {
  if (IsRectEmpty(a)) { *out = b; return; }
  if (IsRectEmpty(b)) { *out = a; return; }
  *out = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

namespace attr {

bool IsTrue(DuiStr v) {
  if (v.size() != 4) return false;
  const char16_t* t = u"true";
  for (size_t i = 0; i < 4; ++i) {
    char16_t c = v[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != t[i]) return false;
  }
  return true;
}

namespace {
// Parses an integer at v[pos], advancing pos; leading spaces and a sign are allowed.
long long ParseInt(DuiStr v, size_t& pos) {
  while (pos < v.size() && (v[pos] == u' ' || v[pos] == u'\t' || v[pos] == u'\n' || v[pos] == u'\r')) ++pos;
  bool neg = false;
  if (pos < v.size() && (v[pos] == u'-' || v[pos] == u'+')) {
    neg = v[pos] == u'-';
    ++pos;
  }
  long long n = 0;
  while (pos < v.size() && v[pos] >= u'0' && v[pos] <= u'9') {
    // Once n reaches 100000000000 further digits are consumed but not added, so n cannot overflow
    // and the position still ends after the number; Clamp32 then gives the int limit.
    if (n < 100000000000LL) n = n * 10 + (v[pos] - u'0');
    ++pos;
  }
  return neg ? -n : n;
}
int Clamp32(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

int ToInt(DuiStr v) {
  size_t pos = 0;
  return Clamp32(ParseInt(v, pos));
}

DWORD ToColor(DuiStr v) {
  size_t pos = 0;
  while (pos < v.size() && v[pos] == u' ') ++pos;
  if (pos < v.size() && v[pos] == u'#') ++pos;
  DWORD c = 0;
  for (; pos < v.size(); ++pos) {
    char16_t ch = v[pos];
    int d;
    if (ch >= u'0' && ch <= u'9') d = ch - u'0';
    else if (ch >= u'a' && ch <= u'f') d = ch - u'a' + 10;
    else if (ch >= u'A' && ch <= u'F') d = ch - u'A' + 10;
    else break;
    // Each digit shifts in four bits, so "#FF0000" gives 0x00FF0000, with alpha 0.
    c = (c << 4) | static_cast<DWORD>(d);
  }
  return c;
}

RECT ToRect(DuiStr v) {
  size_t pos = 0;
  RECT r;
  LONG* f[4] = {&r.left, &r.top, &r.right, &r.bottom};
  for (int i = 0; i < 4; ++i) {
    *f[i] = Clamp32(ParseInt(v, pos));
    // For "1,2,3,4" each pass reads a number and steps over one character, whatever it is; "5"
    // gives 5,0,0,0.
    if (pos < v.size()) ++pos;  // one separator
  }
  return r;
}

SIZE ToSize(DuiStr v) {
  size_t pos = 0;
  SIZE s;
  s.cx = Clamp32(ParseInt(v, pos));
  if (pos < v.size()) ++pos;
  s.cy = Clamp32(ParseInt(v, pos));
  return s;
}

}  // namespace attr
}  // namespace DuiLib
