// Base64 (RFC 4648, standard alphabet, "=" padding) for the scene names of the
// whole-device profile file.
#pragma once

#include <cstddef>
#include <string>

// Writes the encoding of `bytes` and a terminating zero into `out`. Fails, writing
// nothing, when `out` or `capacity` is absent or *capacity is below
// ((length + 2) / 3) * 4 + 1; on success *capacity becomes the text length.
bool Base64EncodeBuf(const unsigned char* bytes, std::size_t length, char* out, std::size_t* capacity);

// The same encoding appended to `text`.
bool Base64Encode(const unsigned char* bytes, std::size_t length, std::string* text);

// Decodes the zero-terminated `text` into `out`. Characters outside the alphabet are
// skipped; each "=" counts as a zero sextet and lowers by one (never below zero) the
// number of bytes that each group of four sextets gives from then on. Returns false
// when the bytes would not fit into *capacity, with the bytes that fitted written; in
// both cases *capacity becomes the number of bytes written.
bool Base64Decode(const char* text, unsigned char* out, std::size_t* capacity);
