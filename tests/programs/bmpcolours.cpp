// Reads a screen image in the BMP format (uncompressed, 8 bits with a
// palette or 24 bits) and counts, inside each rectangle given, how many of
// the contour-class colours of the colour table its pixels show. The
// end-to-end scripts use it to see that a saved window holds drawn sections
// and not only white, black and text.
//
// Usage: bmpcolours <image.bmp> <left> <top> <right> <bottom> [...]
// Rectangles are in window pixels from the top-left corner, right and bottom
// exclusive, clipped to the image. Prints "size <width> <height>", then one
// line "<left> <top> <right> <bottom> <colours>" per rectangle. Exit code 1
// with the reason on standard error for a file that is not such an image.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "data/colourtable.h"

namespace {

constexpr int kClasses = 16;  // entries 0..15 of the colour table

int fail(const std::string& why) {
  std::fprintf(stderr, "bmpcolours: %s\n", why.c_str());
  return 1;
}

uint32_t le(const std::vector<unsigned char>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[at + static_cast<size_t>(k)];
  return v;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00BBGGRR, top row first
};

bool readbmp(const char* path, Image& img, std::string& why) {
  std::vector<unsigned char> b;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return (why = std::string("cannot open ") + path, false);
  int ch;
  while ((ch = std::fgetc(f)) != EOF) b.push_back(static_cast<unsigned char>(ch));
  std::fclose(f);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return (why = "not a BMP file", false);
  const uint32_t offset = le(b, 10, 4), header = le(b, 14, 4);
  const auto width = static_cast<int32_t>(le(b, 18, 4)), height = static_cast<int32_t>(le(b, 22, 4));
  const uint32_t bits = le(b, 28, 2), compression = le(b, 30, 4);
  if (header < 40 || width <= 0 || height == 0 || width > 100000 || height > 100000 || height < -100000)
    return (why = "implausible image header", false);
  if (compression != 0 || (bits != 8 && bits != 24)) return (why = "only uncompressed 8- and 24-bit images", false);
  const int rows = height < 0 ? -height : height;
  const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
  if (offset > b.size() || b.size() - offset < stride * static_cast<size_t>(rows))
    return (why = "the pixel rows run past the end of the file", false);
  std::vector<uint32_t> palette;
  if (bits == 8) {
    uint32_t used = le(b, 46, 4);
    if (used == 0 || used > 256) used = 256;
    const size_t at = 14 + header;
    if (at + 4 * static_cast<size_t>(used) > offset) return (why = "the palette overlaps the pixels", false);
    for (uint32_t k = 0; k < used; ++k) {
      const size_t e = at + 4 * k;  // blue, green, red, reserved
      palette.push_back(b[e + 2] | (b[e + 1] << 8) | (b[e] << 16));
    }
  }
  img.width = width;
  img.height = rows;
  img.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
  for (int y = 0; y < rows; ++y) {
    // Rows are stored bottom-up unless the height is negative.
    const size_t row = offset + stride * static_cast<size_t>(height > 0 ? rows - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      uint32_t c;
      if (bits == 8) {
        const unsigned index = b[row + static_cast<size_t>(x)];
        if (index >= palette.size()) return (why = "a pixel indexes past the palette", false);
        c = palette[index];
      } else {
        const size_t p = row + 3 * static_cast<size_t>(x);
        c = b[p + 2] | (b[p + 1] << 8) | (b[p] << 16);
      }
      img.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc - 2) % 4 != 0) {
    std::fprintf(stderr, "usage: bmpcolours <image.bmp> [<left> <top> <right> <bottom>]...\n");
    return 2;
  }
  Image img;
  std::string why;
  if (!readbmp(argv[1], img, why)) return fail(why);
  uint32_t table[kColourTableSize];
  setcoltab(table);
  const std::set<uint32_t> classes(table, table + kClasses);
  std::printf("size %d %d\n", img.width, img.height);
  for (int a = 2; a + 3 < argc; a += 4) {
    const int left = std::max(0, std::atoi(argv[a])), top = std::max(0, std::atoi(argv[a + 1]));
    const int right = std::min(img.width, std::atoi(argv[a + 2])), bottom = std::min(img.height, std::atoi(argv[a + 3]));
    std::set<uint32_t> found;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const uint32_t c = img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)];
        if (classes.count(c)) found.insert(c);
      }
    std::printf("%s %s %s %s %zu\n", argv[a], argv[a + 1], argv[a + 2], argv[a + 3], found.size());
  }
  return 0;
}
