/*
 * Converts text between UTF-16, UTF-8, code page 936 and file-path bytes, and offers length, copy,
 * comparison and number helpers for UTF-16 strings. The converters walk their input one character
 * at a time and put a replacement where a character is malformed or cannot be mapped, so bad input
 * never stops a conversion. The path pair differs: it carries undecodable bytes through as lone
 * surrogates, and so depends on the same numeric offset in both directions. Only the code page
 * routines need iconv, whose descriptors are kept per thread; ASCII bypasses them.
 */
#include "platform/wstr.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace wstr {
namespace {

// Expects a code point up to U+10FFFF that is not a surrogate; callers filter these out first.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendWide(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // The remaining 20 bits split into two halves of ten: U+1F600 leaves 0xF600, which gives D83D
    // DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (cp >> 10));
    out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  }
}

// One converter per direction and thread: iconv descriptors are not thread-safe.
struct Converters {
  iconv_t to_wide = reinterpret_cast<iconv_t>(-1);
  iconv_t to_ansi = reinterpret_cast<iconv_t>(-1);
  // A failed iconv_open leaves -1 in the field. ConvertChunk then refuses each call, so ASCII
  // still converts and everything else becomes a replacement character.
  Converters() {
    to_wide = iconv_open("UTF-16LE", "CP936");
    to_ansi = iconv_open("CP936", "UTF-16LE");
  }
  ~Converters() {
    if (to_wide != reinterpret_cast<iconv_t>(-1)) iconv_close(to_wide);
    if (to_ansi != reinterpret_cast<iconv_t>(-1)) iconv_close(to_ansi);
  }
};

// Built on a thread's first call and closed when that thread ends, so a descriptor taken from here
// must not be handed to another thread.
Converters& Conv() {
  thread_local Converters c;
  return c;
}

// Converts one whole character; returns false when iconv cannot.
bool ConvertChunk(iconv_t cd, const char* in, size_t in_len, char* out, size_t* out_len) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The call with null buffers returns the descriptor to its initial state, so a character that
  // failed earlier cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in);
  size_t il = in_len;
  char* op = out;
  size_t ol = *out_len;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  // Leftover input counts as failure too. `*out_len` enters as the buffer's capacity and becomes
  // the number of bytes written only on success.
  if (r == static_cast<size_t>(-1) || il != 0) return false;
  *out_len = *out_len - ol;
  return true;
}

}  // namespace

// A bad sequence costs one U+FFFD and one byte, then decoding resumes at the next byte: E2 82 41
// gives U+FFFD, U+FFFD, 'A'.
std::u16string Utf8ToWide(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { out += u'\uFFFD'; ++i; continue; }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // Smallest code point allowed for each count of continuation bytes. It rejects overlong forms
    // such as C0 80, which would otherwise decode to a zero character.
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    AppendWide(out, cp);
    i += extra + 1;
  }
  return out;
}

std::string WideToUtf8(std::u16string_view w) {
  std::string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form, so U+FFFD is written instead.
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

namespace {

// Length of the valid UTF-8 sequence at s[i] (1..4), or 0 when none starts there.
size_t Utf8SequenceAt(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  int extra;
  char32_t cp;
  if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
  else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
  else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
  else return 0;
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return static_cast<size_t>(extra) + 1;
}

}  // namespace

// Each byte that starts no valid sequence becomes one unit, 0xDC00 plus the byte, so FF becomes
// DCFF. ASCII is always valid, which keeps these units within DC80..DCFF, and WideToPath can
// restore the exact bytes.
std::u16string PathToWide(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = Utf8SequenceAt(s, i);
    if (n == 0) {
      out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(s[i]));
      ++i;
      continue;
    }
    out += Utf8ToWide(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string WideToPath(std::u16string_view w) {
  std::string out;
  out.reserve(w.size());
  size_t from = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    const char16_t c = w[i];
    // Real pairs must be skipped before the escape test, because their second half can fall in the
    // same range: U+1F480 is D83D DC80.
    const bool pairStart = c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF;
    if (pairStart) {
      ++i;
      continue;
    }
    if (c >= 0xDC80 && c <= 0xDCFF) {
      // The ordinary text collected since `from` goes out before the raw byte to keep the order.
      out += WideToUtf8(w.substr(from, i - from));
      out += static_cast<char>(c - 0xDC00);
      from = i + 1;
    }
  }
  out += WideToUtf8(w.substr(from));
  return out;
}

std::u16string AnsiToWide(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  iconv_t cd = Conv().to_wide;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    // CP936: 0x80 is the euro sign, 0x81..0xFE lead a double-byte character, 0xFF is unused.
    size_t n = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    char buf[8];
    size_t len = sizeof buf;
    // A lead byte that is cut off at the end or has an unusable second byte yields one U+FFFD and
    // advances by one, so the second byte is then read on its own.
    if (i + n <= s.size() && ConvertChunk(cd, s.data() + i, n, buf, &len) && len >= 2) {
      for (size_t k = 0; k + 1 < len; k += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(buf[k]) | (static_cast<unsigned char>(buf[k + 1]) << 8));
      i += n;
    } else {
      out += u'\uFFFD';
      ++i;
    }
  }
  return out;
}

std::string WideToAnsi(std::u16string_view w) {
  std::string out;
  out.reserve(w.size());
  iconv_t cd = Conv().to_ansi;
  for (size_t i = 0; i < w.size(); ++i) {
    char16_t c = w[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    size_t n = 1;
    // A surrogate pair is converted as one character, so a failure gives a single '?' rather than
    // two.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) n = 2;
    char in[4];
    for (size_t k = 0; k < n; ++k) {
      // Low byte first, as the UTF-16LE descriptor expects, whatever the machine's byte order.
      in[2 * k] = static_cast<char>(w[i + k] & 0xFF);
      in[2 * k + 1] = static_cast<char>(w[i + k] >> 8);
    }
    char buf[8];
    size_t len = sizeof buf;
    if (ConvertChunk(cd, in, 2 * n, buf, &len) && len > 0) out.append(buf, len);
    else out += '?';
    i += n - 1;
  }
  return out;
}

// Longest prefix within `max_bytes` that does not split a double-byte character: 41 B0 A1 cut to 2
// gives 1. It must scan from the start, since a second byte can look like a lead byte.
size_t AnsiCutLength(std::string_view s, size_t max_bytes) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) ? 2 : 1;
    if (i + n > max_bytes) break;
    i += n;
  }
  return i;
}

size_t WideCutLength(std::u16string_view w, size_t max_units) {
  if (w.size() <= max_units) return w.size();
  size_t n = max_units;
  // Drops a high surrogate left at the cut, so the result may be one unit shorter than the limit.
  if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;
  return n;
}

size_t Len(const char16_t* s) {
  if (!s) return 0;
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// For buffers that may lack a terminator: the bound is tested before the unit is read.
size_t Len(const char16_t* s, size_t max_units) {
  if (!s) return 0;
  size_t n = 0;
  while (n < max_units && s[n]) ++n;
  return n;
}

// Returns the units written including the terminator, or 0 when there is no room at all. With
// capacity 4, "abcdef" stores "abc" and returns 4. `src` must not overlap `dst`.
size_t Copy(char16_t* dst, size_t capacity, std::u16string_view src) {
  if (!dst || capacity == 0) return 0;
  size_t n = WideCutLength(src, capacity - 1);
  std::memcpy(dst, src.data(), n * sizeof(char16_t));
  dst[n] = 0;
  return n + 1;
}

// Orders by code unit value, so surrogate pairs sort before U+E000..U+FFFF.
int Compare(std::u16string_view a, std::u16string_view b) {
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

static char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Only A-Z are folded. Folding to lower case places '_' before the letters, and a string that is a
// prefix of the other sorts first.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = LowerAscii(a[i]), y = LowerAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::u16string ToLowerAscii(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = LowerAscii(c);
  return out;
}

// Reads one optional sign after blanks and stops at the first non-digit: " -12ab" gives -12, while
// "+-5" gives 0. Values out of range are clamped to INT_MIN or INT_MAX.
int LeadingInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Digits stop counting once the magnitude is past the limit: the rest cannot bring it back.
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - u'0');
  // The limit is 2147483648, one past INT_MAX, so it is handled before the cast; negated, it is
  // exactly INT_MIN.
  if (negative) return magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
  return magnitude >= kLimit ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace wstr
