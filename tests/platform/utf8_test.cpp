// UTF-8 of the layer: decoding with invalid bytes kept whole, character boundaries both ways, cuts and encoding.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace utf8 = plat::utf8;

// Hand-decoded sequences: the code point, the bytes taken and whether the
// sequence is a character (an invalid one is its first byte alone).
TEST(Utf8, DecodeTakesValidSequencesAndKeepsAnyOtherByteAsItself) {
  struct Case {
    const char* id;
    std::string bytes;
    uint32_t cp;
    int len;
    bool valid;
  } const cases[] = {
      {"ASCII", "A", 0x41, 1, true},
      {"two bytes", "\xC3\xBC", 0xFC, 2, true},
      {"three bytes", "\xE5\x8C\x97", 0x5317, 3, true},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"a Latin-1 byte", "\xFC" "d", 0xFC, 1, false},
      {"a lone continuation byte", "\x80", 0x80, 1, false},
      {"cut at the end", "\xE5\x8C", 0xE5, 1, false},
      {"broken by ASCII", "\xC3" "A", 0xC3, 1, false},
      {"overlong", "\xC0\xAF", 0xC0, 1, false},
      {"a surrogate", "\xED\xA0\x80", 0xED, 1, false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0xF4, 1, false},
      {"no lead byte of five", "\xF8\x88\x80\x80\x80", 0xF8, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    int len = 0;
    bool valid = !c.valid;
    EXPECT_EQ(utf8::decode(c.bytes.data(), static_cast<int>(c.bytes.size()), 0, &len, &valid), c.cp);
    EXPECT_EQ(len, c.len);
    EXPECT_EQ(valid, c.valid);
  }
}

// Every code point that is a character encodes to bytes that decode back to
// it whole; surrogates and values past the last code point encode to nothing.
TEST(Utf8, EncodeRoundTripsThroughDecode) {
  for (uint32_t cp = 0; cp <= 0x10FFFF; cp += cp < 0x1000 ? 1 : 97) {
    const std::string s = utf8::encode(cp);
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      EXPECT_TRUE(s.empty()) << cp;
      continue;
    }
    ASSERT_FALSE(s.empty()) << cp;
    int len = 0;
    bool valid = false;
    ASSERT_EQ(utf8::decode(s.data(), static_cast<int>(s.size()), 0, &len, &valid), cp);
    EXPECT_TRUE(valid);
    EXPECT_EQ(len, static_cast<int>(s.size()));
  }
  EXPECT_TRUE(utf8::encode(0x110000).empty());
}

// Stepping forward and backward meets the same boundaries, also around
// invalid bytes; a cut never ends inside a character.
TEST(Utf8, NextPrevAndFitAgreeOnTheBoundaries) {
  struct Case {
    const char* id;
    std::string s;
    std::vector<int> bounds;
  } const cases[] = {
      {"mixed", "a\xC3\xBC\xE5\x8C\x97" "b", {0, 1, 3, 6, 7}},
      {"Latin-1 bytes", "S\xFC" "d", {0, 1, 2, 3}},
      {"continuation bytes after a character", "\xC3\xBC\x80\x80", {0, 2, 3, 4}},
      {"a character cut at its end", "x\xE5\x8C", {0, 1, 2, 3}},
      {"empty", "", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const int n = static_cast<int>(c.s.size());
    std::vector<int> forward{0}, backward{n};
    for (int p = 0; p < n;) forward.push_back(p = utf8::next(c.s, p));
    for (int p = n; p > 0;) backward.insert(backward.begin(), p = utf8::prev(c.s, p));
    EXPECT_EQ(forward, c.bounds);
    EXPECT_EQ(backward, c.bounds);
    for (int max = 0; max <= n + 1; ++max) {
      int want = 0;
      for (int b : c.bounds)
        if (b <= max) want = b;
      EXPECT_EQ(utf8::fit(c.s, max), want) << max;
    }
  }
}

}  // namespace
