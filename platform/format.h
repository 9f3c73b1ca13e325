// printf-style formatting that gives, on Linux, the text that the same format gives with
// the Windows C runtime: in a wide format "%s" is a wide string and "%S"/"%hs" a narrow
// one (the other way round in a narrow format), "%ls" is always wide; "%d", "%u", "%x",
// "%ld" take 32 bits ("%lld"/"%I64d" take 64); "%p" prints upper-case hex digits.
//
// Arguments are checked: each carries its kind, a conversion given the wrong kind of
// argument (or none) prints nothing, and "%n" is never honoured. Integers and floating
// values convert into each other by value; wide and narrow strings convert into the
// output's width (narrow strings are in the ANSI code page, CP936).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace fmt16 {

struct Arg {
  enum class Kind : std::uint8_t { Int, UInt, Double, Wide, Narrow, Pointer };
  Kind kind;
  union {
    long long i;
    unsigned long long u;
    double d;
    const char16_t* ws;
    const char* ns;
    const void* p;
  };

  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  Arg(T v) : kind(Kind::Int), i(v) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Arg(T v) : kind(Kind::UInt), u(v) {}
  Arg(bool v) : kind(Kind::Int), i(v ? 1 : 0) {}
  template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  Arg(T v) : kind(Kind::Int), i(static_cast<long long>(v)) {}
  Arg(float v) : kind(Kind::Double), d(v) {}
  Arg(double v) : kind(Kind::Double), d(v) {}
  Arg(const char16_t* v) : kind(Kind::Wide), ws(v) {}
  Arg(char16_t* v) : kind(Kind::Wide), ws(v) {}
  Arg(const std::u16string& v) : kind(Kind::Wide), ws(v.c_str()) {}
  Arg(const char* v) : kind(Kind::Narrow), ns(v) {}
  Arg(char* v) : kind(Kind::Narrow), ns(v) {}
  Arg(const std::string& v) : kind(Kind::Narrow), ns(v.c_str()) {}
  Arg(const void* v) : kind(Kind::Pointer), p(v) {}
  Arg(std::nullptr_t) : kind(Kind::Pointer), p(nullptr) {}
};

std::u16string FormatWide(std::u16string_view format, std::span<const Arg> args);
std::string FormatNarrow(std::string_view format, std::span<const Arg> args);

template <typename... A>
std::u16string FormatW(std::u16string_view format, const A&... a) {
  const Arg args[] = {Arg(a)..., Arg(0)};
  return FormatWide(format, std::span<const Arg>(args, sizeof...(A)));
}

template <typename... A>
std::string FormatA(std::string_view format, const A&... a) {
  const Arg args[] = {Arg(a)..., Arg(0)};
  return FormatNarrow(format, std::span<const Arg>(args, sizeof...(A)));
}

// The conversions of a format in order, one letter each ('d' for d/i, 'u', 'x', 'o',
// 'f' for f/e/g/a, 's' for a string of either width, 'c', 'p'); "%%" is not listed.
// A format taken from outside (a language text) can be checked against what its caller
// passes before it is used.
std::string Conversions(std::u16string_view format);

}  // namespace fmt16
