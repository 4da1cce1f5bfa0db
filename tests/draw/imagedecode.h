// Decoders of the screen-image files written by the BMP and PCX writers, built from the file layouts, for tests that read images back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace imagedecode {

using plat::Colour;
using Bytes = std::vector<uint8_t>;

inline Bytes readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline unsigned le16(const Bytes& b, size_t o) { return b[o] | (b[o + 1] << 8); }
inline uint32_t le32(const Bytes& b, size_t o) { return le16(b, o) | (uint32_t{le16(b, o + 2)} << 16); }

// A decoded image: colours row by row from the top, and the palette and
// indices as the file holds them.
struct Image {
  int w = 0, h = 0;
  std::vector<Colour> palette;
  std::vector<int> index;  // w * h, top row first
  Colour at(int x, int y) const { return palette[index[y * w + x]]; }
};

// An 8-bit BMP: 14-byte file header, 40-byte information header, 256 palette
// entries of blue, green, red, 0, then the rows bottom-up, padded to 4 bytes.
inline Image readbmp(const Bytes& b) {
  Image im;
  EXPECT_GE(b.size(), 1078u);
  if (b.size() < 1078) return im;
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(le32(b, 2), b.size());
  EXPECT_EQ(le32(b, 6), 0u);
  EXPECT_EQ(le32(b, 10), 1078u);
  EXPECT_EQ(le32(b, 14), 40u);
  im.w = static_cast<int>(le32(b, 18));
  im.h = static_cast<int>(le32(b, 22));
  EXPECT_EQ(le16(b, 26), 1u);
  EXPECT_EQ(le16(b, 28), 8u);
  for (size_t o = 30; o < 54; o += 4) EXPECT_EQ(le32(b, o), 0u) << o;
  for (int k = 0; k < 256; ++k) {
    const size_t o = 54 + 4 * k;
    im.palette.push_back(plat::rgb(b[o + 2], b[o + 1], b[o]));
    EXPECT_EQ(b[o + 3], 0);
  }
  const size_t stride = (im.w + 3) / 4 * 4;
  EXPECT_EQ(b.size(), 1078 + stride * im.h);
  if (b.size() != 1078 + stride * im.h) return Image{};
  im.index.resize(static_cast<size_t>(im.w) * im.h);
  for (int r = 0; r < im.h; ++r) {
    const size_t row = 1078 + stride * r;
    const int y = im.h - 1 - r;
    for (int x = 0; x < im.w; ++x) im.index[y * im.w + x] = b[row + x];
    for (size_t p = im.w; p < stride; ++p) EXPECT_EQ(b[row + p], 0) << "padding of row " << r;
  }
  return im;
}

// A PCX version 5 of one 8-bit plane: 128-byte header, run-length rows (a
// byte of 0xC0 or more gives the count in its low 6 bits for the byte after
// it), the marker 12 and 256 palette entries of red, green, blue.
inline Image readpcx(const Bytes& b) {
  Image im;
  EXPECT_GE(b.size(), 128u + 769u);
  if (b.size() < 128 + 769) return im;
  EXPECT_EQ(b[0], 10);
  EXPECT_EQ(b[1], 5);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[3], 8);
  EXPECT_EQ(le16(b, 4), 0u);
  EXPECT_EQ(le16(b, 6), 0u);
  im.w = static_cast<int>(le16(b, 8)) + 1;
  im.h = static_cast<int>(le16(b, 10)) + 1;
  EXPECT_EQ(le16(b, 12), unsigned(im.w));
  EXPECT_EQ(le16(b, 14), unsigned(im.h));
  for (size_t o = 16; o < 65; ++o) EXPECT_EQ(b[o], 0) << o;
  EXPECT_EQ(b[65], 1);
  EXPECT_EQ(le16(b, 66), unsigned(im.w));
  EXPECT_EQ(le16(b, 68), 1u);
  for (size_t o = 70; o < 128; ++o) EXPECT_EQ(b[o], 0) << o;
  const size_t end = b.size() - 769;
  EXPECT_EQ(b[end], 12);
  for (int k = 0; k < 256; ++k) im.palette.push_back(plat::rgb(b[end + 1 + 3 * k], b[end + 2 + 3 * k], b[end + 3 + 3 * k]));
  size_t p = 128;
  for (int y = 0; y < im.h; ++y) {
    int x = 0;
    while (x < im.w && p < end) {
      int count = 1, v = b[p++];
      if (v >= 0xC0) {
        count = v & 0x3F;
        v = b[p++];
      }
      for (int k = 0; k < count; ++k, ++x) im.index.push_back(v);
    }
    EXPECT_EQ(x, im.w) << "row " << y;  // no run crosses a row end
  }
  EXPECT_EQ(p, end);
  return im;
}

}  // namespace imagedecode
