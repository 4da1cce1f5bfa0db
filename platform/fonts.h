// Font engine of the core: font files found by face name, rendered by FreeType in monochrome, glyphs cached.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw.h"

namespace plat {

// One glyph in monochrome: rows of bits, leftmost pixel in the highest bit.
struct Glyph {
  int left = 0;     // from the pen position to the first column
  int top = 0;      // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  int pitch = 0;    // bytes per row
  int advance = 0;  // pen movement in pixels
  std::vector<uint8_t> bits;
  bool pixel(int x, int y) const { return (bits[static_cast<size_t>(y) * pitch + (x >> 3)] >> (7 - (x & 7))) & 1; }
};

// A font file at one pixel size with its glyph cache.
struct FaceSize {
  void* face = nullptr;  // FT_Face
  int ppem = 0;
  int unitsperem = 0;
  int ascender = 0;   // font units
  int descender = 0;  // font units, negative below the baseline
  int maxadvance = 0;
  int avgwidth = 0;   // font units (0 when the font does not say)
  std::unordered_map<uint32_t, Glyph> glyphs;
  // The glyph of a code point, rendered once and kept.
  const Glyph& glyph(uint32_t codepoint);
};

// What a font request resolves to.
struct ResolvedFont {
  FaceSize* fs = nullptr;  // nullptr when no font file is found (text then draws nothing)
  bool symbol = false;
  TextMetrics tm;
};
ResolvedFont resolvefont(const FontSpec& spec);

// Code point drawn for a character of the program's text (utf8::decode): a
// valid UTF-8 character is itself, a byte outside any valid sequence its
// Windows-1252 character; letters of the Symbol face map to Greek. A code
// point the font lacks draws as the font's replacement box.
uint32_t codepoint(uint32_t c, bool valid, bool symbol);

// Path of the font file used for a face name and weight/italic, or empty.
std::string fontfile(const char* face, bool bold, bool italic);
// Number of glyphs rendered since start (the cache's misses).
long glyphsrendered();

}  // namespace plat
