/*
 * Formats text from a printf-style format and a list of tagged arguments. The wide and narrow
 * entry points share FormatImpl, which copies plain text and has ParseSpec read each conversion
 * into a Spec; a helper chosen by the conversion letter then renders the argument. Integers are
 * cut to their Windows size and, like ordinary floating values, printed by the host's snprintf,
 * while strings and characters are converted and padded here. One argument index runs through the
 * whole call and is advanced by '*' as well as by conversions.
 */
#include "platform/format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/wstr.h"

namespace fmt16 {
namespace {

// Width and precision are -1 when the format gives none, which differs from an explicit 0: "%.0f"
// prints no decimals, "%f" the default six.
struct Spec {
  bool minus = false, plus = false, space = false, hash = false, zero = false;
  int width = -1;
  int precision = -1;
  int bits = 32;        // integer size in bits
  char length = 0;      // 'h' (narrow string), 'l' (wide string), 0 default
  char conv = 0;
};

// Parses one conversion starting after '%'. Returns the index after it, or npos-like -1.
template <typename Ch>
long ParseSpec(std::basic_string_view<Ch> f, size_t i, Spec& s, std::span<const Arg> args, size_t& next_arg) {
  // Uses up the next argument before the conversion takes its own: "%*d" with 5 and 42 prints 42
  // in a field of five. An argument of another kind is still used up and counts as 0.
  auto take_star = [&]() -> int {
    if (next_arg < args.size()) {
      const Arg& a = args[next_arg++];
      if (a.kind == Arg::Kind::Int) return static_cast<int>(a.i);
      if (a.kind == Arg::Kind::UInt) return static_cast<int>(a.u);
    }
    return 0;
  };
  for (; i < f.size(); ++i) {
    Ch c = f[i];
    if (c == '-') s.minus = true;
    else if (c == '+') s.plus = true;
    else if (c == ' ') s.space = true;
    else if (c == '#') s.hash = true;
    else if (c == '0') s.zero = true;
    else break;
  }
  // Widths and precisions are held to 4096, whether written out or passed through '*'.
  constexpr int kMaxField = 4096;
  if (i < f.size() && f[i] == '*') {
    int w = take_star();
    // A negative width means left-justify, so -12 acts like "-12" written out. Testing against
    // -4096 before negating keeps the smallest int from overflowing.
    if (w < 0) {
      s.minus = true;
      w = w < -kMaxField ? kMaxField : -w;
    }
    s.width = w > kMaxField ? kMaxField : w;
    ++i;
  } else {
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
      s.width = (s.width < 0 ? 0 : s.width) * 10 + (f[i] - '0');
      // Clamping at every digit keeps the product small, at most 40969, so a long run of digits
      // cannot overflow.
      if (s.width > kMaxField) s.width = kMaxField;
      ++i;
    }
  }
  if (i < f.size() && f[i] == '.') {
    ++i;
    s.precision = 0;
    if (i < f.size() && f[i] == '*') {
      int p = take_star();
      // Back to -1, as C treats a negative precision argument as if none were given.
      s.precision = p < 0 ? -1 : (p > kMaxField ? kMaxField : p);
      ++i;
    } else {
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        s.precision = s.precision * 10 + (f[i] - '0');
        if (s.precision > kMaxField) s.precision = kMaxField;
        ++i;
      }
    }
  }
  // Length modifiers, Windows flavour: long is 32-bit.
  while (i < f.size()) {
    Ch c = f[i];
    if (c == 'h') {
      if (i + 1 < f.size() && f[i + 1] == 'h') { s.bits = 8; i += 2; }
      else { s.bits = 16; s.length = 'h'; ++i; }
    } else if (c == 'l') {
      if (i + 1 < f.size() && f[i + 1] == 'l') { s.bits = 64; i += 2; }
      else { s.length = 'l'; ++i; }
    } else if (c == 'w') {
      s.length = 'l';
      ++i;
    } else if (c == 'L' || c == 'z' || c == 't' || c == 'j') {
      if (c == 'j') s.bits = 64;
      if (c == 'z' || c == 't') s.bits = static_cast<int>(sizeof(void*) * 8);
      ++i;
    } else if (c == 'I') {
      if (i + 2 < f.size() && f[i + 1] == '6' && f[i + 2] == '4') { s.bits = 64; i += 3; }
      else if (i + 2 < f.size() && f[i + 1] == '3' && f[i + 2] == '2') { s.bits = 32; i += 3; }
      else { s.bits = static_cast<int>(sizeof(void*) * 8); ++i; }
    } else {
      break;
    }
  }
  if (i >= f.size()) return -1;
  // Replaces units above 127 first, since a plain cast would turn U+0164 into 0x64, the letter d,
  // and format it as a number.
  s.conv = static_cast<char>(f[i] < 128 ? f[i] : '?');
  return static_cast<long>(i + 1);
}

// Rebuilds the conversion for snprintf without its length modifier; callers append the letters
// that fit the type they pass.
std::string Flags(const Spec& s) {
  std::string r = "%";
  if (s.minus) r += '-';
  if (s.plus) r += '+';
  if (s.space) r += ' ';
  if (s.hash) r += '#';
  if (s.zero) r += '0';
  if (s.width >= 0) r += std::to_string(s.width);
  if (s.precision >= 0) r += "." + std::to_string(s.precision);
  return r;
}

// snprintf returns the full length even when it cuts the text, so a result of 128 characters or
// more is printed again into a buffer of that length plus the terminator. The spec must match the
// type of value; the compiler cannot check it here.
std::string Snprintf(const std::string& spec, auto value) {
  char small[128];
  int n = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), spec.c_str(), value);
  big.resize(static_cast<size_t>(n));
  return big;
}

bool AsInteger(const Arg& a, long long& out) {
  switch (a.kind) {
    case Arg::Kind::Int: out = a.i; return true;
    case Arg::Kind::UInt: out = static_cast<long long>(a.u); return true;
    case Arg::Kind::Double:
      // Casting a double outside the range of long long is undefined, so such values, infinities
      // and NaN become 0; 9.2e18 lies just below the limit of about 9.22e18.
      if (!std::isfinite(a.d) || std::fabs(a.d) > 9.2e18) { out = 0; return true; }
      out = static_cast<long long>(a.d);
      return true;
    case Arg::Kind::Pointer: out = static_cast<long long>(reinterpret_cast<std::uintptr_t>(a.p)); return true;
    default: return false;
  }
}

std::string Pad(std::string body, const Spec& s, bool zero_ok) {
  if (s.width < 0 || static_cast<int>(body.size()) >= s.width) return body;
  size_t fill = static_cast<size_t>(s.width) - body.size();
  if (s.minus) return body + std::string(fill, ' ');
  if (s.zero && zero_ok) return std::string(fill, '0') + body;
  return std::string(fill, ' ') + body;
}

// Cuts the value to the stated size first, then prints it as long long, so the host's own integer
// sizes play no part. -1 under "%x" keeps 32 bits and prints ffffffff; 200 under "%hhd" becomes
// -56.
std::string FormatInteger(const Spec& s, const Arg& a) {
  long long v;
  if (!AsInteger(a, v)) return {};
  char conv = s.conv == 'i' ? 'd' : s.conv;
  std::string spec = Flags(s);
  bool is_signed = conv == 'd';
  if (is_signed) {
    long long t = v;
    if (s.bits == 8) t = static_cast<signed char>(v);
    else if (s.bits == 16) t = static_cast<short>(v);
    else if (s.bits == 32) t = static_cast<int>(v);
    return Snprintf(spec + "lld", t);
  }
  unsigned long long u = static_cast<unsigned long long>(v);
  if (s.bits == 8) u &= 0xFF;
  else if (s.bits == 16) u &= 0xFFFF;
  else if (s.bits == 32) u &= 0xFFFFFFFFull;
  return Snprintf(spec + "ll" + conv, u);
}

std::string FormatDouble(const Spec& s, const Arg& a) {
  double d;
  if (a.kind == Arg::Kind::Double) d = a.d;
  else if (a.kind == Arg::Kind::Int) d = static_cast<double>(a.i);
  else if (a.kind == Arg::Kind::UInt) d = static_cast<double>(a.u);
  else return {};
  bool upper = s.conv >= 'A' && s.conv <= 'Z';
  if (std::isnan(d) || std::isinf(d)) {
    // The Windows runtime's texts for the special values.
    std::string body;
    if (std::isinf(d)) body = std::signbit(d) ? "-inf" : (s.plus ? "+inf" : (s.space ? " inf" : "inf"));
    else body = std::signbit(d) ? "-nan(ind)" : (s.plus ? "+nan" : (s.space ? " nan" : "nan"));
    if (upper)
      for (auto& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Zero fill is refused, so "%06f" of infinity gives spaces before inf.
    return Pad(body, s, false);
  }
  return Snprintf(Flags(s) + s.conv, d);
}

template <typename Out>
void AppendNarrowTo(Out& out, const std::string& text);

template <>
void AppendNarrowTo(std::u16string& out, const std::string& text) {
  for (unsigned char c : text) out += static_cast<char16_t>(c);  // formatted numbers are ASCII
}
template <>
void AppendNarrowTo(std::string& out, const std::string& text) {
  out += text;
}

// Strings: the precision counts units of the source, the width pads with spaces.
template <typename Out>
void AppendString(Out& out, const Spec& s, const Arg& a) {
  using Ch = typename Out::value_type;
  // The precision cuts the source before conversion, and the width is measured after it, in units
  // of the output: "%6.3s" with abcdef gives three spaces and abc. The argument's kind, not the
  // conversion letter, tells how the text is read.
  std::basic_string<Ch> body;
  if (a.kind == Arg::Kind::Wide) {
    std::u16string_view v = a.ws ? std::u16string_view(a.ws) : std::u16string_view(u"(null)");
    if (s.precision >= 0 && v.size() > static_cast<size_t>(s.precision)) v = v.substr(0, static_cast<size_t>(s.precision));
    if constexpr (std::is_same_v<Ch, char16_t>) body.assign(v);
    else body = wstr::WideToAnsi(v);
  } else if (a.kind == Arg::Kind::Narrow) {
    std::string_view v = a.ns ? std::string_view(a.ns) : std::string_view("(null)");
    if (s.precision >= 0 && v.size() > static_cast<size_t>(s.precision))
      v = v.substr(0, wstr::AnsiCutLength(v, static_cast<size_t>(s.precision)));
    if constexpr (std::is_same_v<Ch, char16_t>) body = wstr::AnsiToWide(v);
    else body.assign(v);
  } else {
    return;
  }
  if (s.width > 0 && body.size() < static_cast<size_t>(s.width)) {
    size_t fill = static_cast<size_t>(s.width) - body.size();
    if (s.minus) body.append(fill, Ch(' '));
    else body.insert(0, fill, Ch(' '));
  }
  out += body;
}

template <typename Out>
void AppendChar(Out& out, const Spec& s, const Arg& a) {
  long long v;
  // Strings fail AsInteger and pointers are refused, so both print nothing; a double is accepted
  // by its integer part.
  if (!AsInteger(a, v) || a.kind == Arg::Kind::Pointer) return;
  using Ch = typename Out::value_type;
  std::basic_string<Ch> body;
  if constexpr (std::is_same_v<Ch, char16_t>) {
    body += static_cast<char16_t>(v & 0xFFFF);
  } else {
    // Values 0 to 255 go out as one raw byte; others are taken as a UTF-16 unit and converted to
    // the ANSI code page.
    if (v >= 0 && v < 0x100) body += static_cast<char>(v);
    else body += wstr::WideToAnsi(std::u16string(1, static_cast<char16_t>(v & 0xFFFF)));
  }
  if (s.width > 0 && body.size() < static_cast<size_t>(s.width)) {
    size_t fill = static_cast<size_t>(s.width) - body.size();
    if (s.minus) body.append(fill, Ch(' '));
    else body.insert(0, fill, Ch(' '));
  }
  out += body;
}

template <typename Ch>
std::basic_string<Ch> FormatImpl(std::basic_string_view<Ch> f, std::span<const Arg> args) {
  std::basic_string<Ch> out;
  out.reserve(f.size() + 16);
  size_t next_arg = 0;
  size_t i = 0;
  while (i < f.size()) {
    Ch c = f[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      out += Ch('%');
      i += 2;
      continue;
    }
    Spec s;
    long end = ParseSpec(f, i + 1, s, args, next_arg);
    if (end < 0) break;  // a lone '%' at the end prints nothing
    i = static_cast<size_t>(end);
    // Looked up only after ParseSpec, which may have moved the index for '*'. Null means the
    // arguments have run out: the conversion prints nothing and the text goes on, so "%d-%d" with
    // only 7 gives "7-".
    const Arg* a = next_arg < args.size() ? &args[next_arg] : nullptr;
    switch (s.conv) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
        // The index moves even when the kind does not fit, so later conversions still meet their
        // own arguments.
        if (a) { ++next_arg; AppendNarrowTo(out, FormatInteger(s, *a)); }
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        if (a) { ++next_arg; AppendNarrowTo(out, FormatDouble(s, *a)); }
        break;
      case 's': case 'S': case 'Z':
        if (a) { ++next_arg; AppendString(out, s, *a); }
        break;
      case 'c': case 'C':
        if (a) { ++next_arg; AppendChar(out, s, *a); }
        break;
      case 'p':
        if (a) {
          ++next_arg;
          long long v;
          if (AsInteger(*a, v)) {
            char buf[32];
            // Two digits per pointer byte, so 16 on a 64-bit host, with no 0x prefix.
            std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(sizeof(void*) * 2), static_cast<unsigned long long>(v));
            AppendNarrowTo(out, Pad(buf, s, false));
          }
        }
        break;
      case 'n':
        if (a) ++next_arg;  // never writes through an argument
        break;
      default:
        // An unknown conversion prints its letter, as the Windows runtime does.
        out += f[i - 1];
        break;
    }
  }
  return out;
}

}  // namespace

std::u16string FormatWide(std::u16string_view format, std::span<const Arg> args) {
  return FormatImpl<char16_t>(format, args);
}

std::string FormatNarrow(std::string_view format, std::span<const Arg> args) {
  return FormatImpl<char>(format, args);
}

// Walks the format with the same ParseSpec as the formatter, so both split it alike. "%s: %5.1f%%"
// gives "sf"; unknown letters are left out.
std::string Conversions(std::u16string_view f) {
  std::string out;
  size_t i = 0;
  size_t dummy_arg = 0;
  while (i < f.size()) {
    if (f[i] != u'%') { ++i; continue; }
    if (i + 1 < f.size() && f[i + 1] == u'%') { i += 2; continue; }
    Spec s;
    long end = ParseSpec(f, i + 1, s, std::span<const Arg>(), dummy_arg);
    if (end < 0) break;
    i = static_cast<size_t>(end);
    switch (s.conv) {
      case 'd': case 'i': out += 'd'; break;
      case 'u': out += 'u'; break;
      case 'x': case 'X': out += 'x'; break;
      case 'o': out += 'o'; break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': out += 'f'; break;
      case 's': case 'S': case 'Z': out += 's'; break;
      case 'c': case 'C': out += 'c'; break;
      case 'p': out += 'p'; break;
      case 'n': out += 'n'; break;
      default: break;
    }
  }
  return out;
}

}  // namespace fmt16
