/*
 * Turns bytes into padded Base64 text and back. Both encoders check their arguments, work out the
 * padded size and share one unchecked routine that writes the characters and a final zero, so the
 * buffer and the string variant give the same text. The decoder looks each character up, gathers
 * four sextets in an integer and then writes up to three bytes from it.
 */
#include "core/base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet. -1 keeps a foreign character apart from 'A', whose value is 0.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void EncodeInto(const unsigned char* bytes, std::size_t length, char* out) {
  std::size_t o = 0;
  for (std::size_t i = 0; i < length; i += 3) {
    const std::size_t left = length - i;
    // Bytes missing from the last group count as zero: the single byte 0x4D gives 0x4D0000,
    // sextets 19 and 16, and so "TQ==".
    const unsigned v = (unsigned(bytes[i]) << 16) | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0u) |
                       (left > 2 ? unsigned(bytes[i + 2]) : 0u);
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = left > 2 ? kAlphabet[v & 63] : '=';
  }
  out[o] = '\0';
}

}  // namespace

bool Base64EncodeBuf(const unsigned char* bytes, std::size_t length, char* out, std::size_t* capacity) {
  if (out == nullptr || capacity == nullptr) return false;
  if (bytes == nullptr && length != 0) return false;
  // Five bytes need (5 + 2) / 3 * 4 + 1 = 9: eight characters and the zero.
  const std::size_t need = (length + 2) / 3 * 4 + 1;
  if (*capacity < need) return false;
  EncodeInto(bytes, length, out);
  *capacity = need - 1;
  return true;
}

bool Base64Encode(const unsigned char* bytes, std::size_t length, std::string* text) {
  if (text == nullptr || (bytes == nullptr && length != 0)) return false;
  std::string buf((length + 2) / 3 * 4 + 1, '\0');
  EncodeInto(bytes, length, buf.data());
  // Drops the zero that EncodeInto wrote, which would otherwise end up inside the caller's text.
  buf.pop_back();
  text->append(buf);
  return true;
}

bool Base64Decode(const char* text, unsigned char* out, std::size_t* capacity) {
  if (capacity == nullptr) return false;
  // Without a buffer the room is zero, so the first decoded byte ends the call with false.
  const std::size_t room = out == nullptr ? 0 : *capacity;
  std::size_t written = 0;
  if (text == nullptr) {
    *capacity = 0;
    return true;
  }
  unsigned group = 0;
  int sextets = 0;
  int bytesPerGroup = 3;  // lowered by every "=", never below zero
  for (const char* p = text; *p != '\0'; ++p) {
    int v;
    if (*p == '=') {
      v = 0;
      if (bytesPerGroup > 0) --bytesPerGroup;
    } else {
      v = SextetOf(*p);
      if (v < 0) continue;
    }
    group = (group << 6) | unsigned(v);
    // A tail of fewer than four sextets gives no bytes.
    if (++sextets < 4) continue;
    const unsigned char b[3] = {static_cast<unsigned char>(group >> 16), static_cast<unsigned char>(group >> 8),
                                static_cast<unsigned char>(group)};
    for (int k = 0; k < bytesPerGroup; ++k) {
      if (written >= room) {
        *capacity = written;
        return false;
      }
      out[written++] = b[k];
    }
    group = 0;
    sextets = 0;
  }
  *capacity = written;
  return true;
}
