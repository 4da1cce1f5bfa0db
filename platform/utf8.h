// UTF-8 text of the layer: characters decoded for drawing, boundaries for carets, code points encoded for edit fields.
//
// Text is UTF-8 everywhere. A byte that does not begin a valid sequence (a
// title copied from an older file written in Latin-1, a name cut in the middle
// of a character) is one character of its own, so nothing is ever lost or
// skipped; drawing shows it as its Windows-1252 character.
#pragma once

#include <cstdint>
#include <string>

namespace plat::utf8 {

// The character at s[i] of a text of n bytes: its code point, its length in
// bytes in *len (1..4), and whether it was a valid UTF-8 sequence. For an
// invalid byte the code point is the byte's value. i < n.
uint32_t decode(const char* s, int n, int i, int* len, bool* valid = nullptr);
// The boundary after / before the character at / ending at byte pos
// (clamped to 0 and n).
int next(const std::string& s, int pos);
int prev(const std::string& s, int pos);
// The longest start of s within max bytes that ends on a character boundary.
int fit(const std::string& s, int max);
// The UTF-8 bytes of a code point; empty for surrogates and values beyond U+10FFFF.
std::string encode(uint32_t cp);

}  // namespace plat::utf8
