// UTF-8 decoding with invalid bytes kept as characters of their own, character boundaries, and encoding.
#include "platform/utf8.h"

#include <algorithm>

namespace plat::utf8 {

uint32_t decode(const char* s, int n, int i, int* len, bool* valid) {
  const auto byte = [&](int k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  int need = 0;
  uint32_t cp = 0, least = 0;
  if (b0 < 0x80) {
    need = 0;
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    need = 1;
    cp = b0 & 0x1F;
    // The smallest value that needs this many bytes: C0 80 decodes to 0, which is below 0x80, and
    // is refused.
    least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 2;
    cp = b0 & 0x0F;
    least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 3;
    cp = b0 & 0x07;
    least = 0x10000;
  } else {
    need = -1;
  }
  // The length check comes before any continuation byte is read: E2 82 at the end of the text
  // needs two more bytes, has one, and is invalid.
  bool ok = need >= 0 && i + need < n;
  // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
  for (int k = 1; ok && k <= need; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) ok = false;
    else cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (ok && need > 0 && (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
  if (valid) *valid = ok;
  if (!ok) {
    *len = 1;
    // Whatever length the lead byte announced, only this byte is used up, so the bytes after it
    // are decoded afresh.
    return b0;
  }
  *len = need + 1;
  return cp;
}

int next(const std::string& s, int pos) {
  const int n = static_cast<int>(s.size());
  if (pos < 0) return 0;
  if (pos >= n) return n;
  int len = 1;
  decode(s.data(), n, pos, &len);
  return pos + len;
}

int prev(const std::string& s, int pos) {
  const int n = static_cast<int>(s.size());
  pos = std::min(pos, n);
  if (pos <= 0) return 0;
  // The character that ends at pos starts at most three bytes further back
  // and decodes to exactly that length; otherwise the last byte is one alone.
  for (int start = pos - 1; start >= std::max(0, pos - 4); --start) {
    const unsigned char b = static_cast<unsigned char>(s[static_cast<size_t>(start)]);
    if ((b & 0xC0) == 0x80) continue;
    int len = 1;
    bool valid = false;
    decode(s.data(), n, start, &len, &valid);
    // For C3 A9 and pos 2, start 0 decodes to length 2 and is the answer; for 41 80 the A ends at
    // 1, not 2, so the stray 80 stands alone and the result is 1.
    return valid && start + len == pos ? start : pos - 1;
  }
  return pos - 1;
}

int fit(const std::string& s, int max) {
  const int n = static_cast<int>(s.size());
  if (max >= n) return n;
  if (max <= 0) return 0;
  int pos = 0;
  // For an a followed by a two-byte é and max 2, the boundaries are 1 and 3, so the result is 1.
  for (int after = next(s, pos); after <= max && pos < n; after = next(s, pos)) pos = after;
  return pos;
}

std::string encode(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 splits into 3 and 0x29, giving C3 A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    if (cp >= 0xD800 && cp <= 0xDFFF) return out;
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace plat::utf8
