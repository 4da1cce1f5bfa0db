// Saving a window's surface or the composed screen as a 24-bit BMP file (test and debugging aid).
#include <cstdio>
#include <vector>

#include "platform/headless/headless.h"

namespace plat::headless {
namespace {

// Low byte first, the order BMP fields need whatever the host's byte order.
void put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<unsigned char>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

bool writebmp(const char* path, const uint32_t* px, int w, int h) {
  if (!path || !px || w <= 0 || h <= 0) return false;
  // BMP rows are padded to a multiple of 4 bytes: w = 5 gives 15 + 3 = 18, rounded down to 16, so
  // one padding byte.
  size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
  std::vector<unsigned char> b;
  b.reserve(54 + stride * h);
  b.push_back('B');
  b.push_back('M');
  put32(b, static_cast<uint32_t>(54 + stride * h));
  put32(b, 0);
  // Pixels start after the 14-byte file header and the 40-byte info header.
  put32(b, 54);
  put32(b, 40);
  put32(b, static_cast<uint32_t>(w));
  // A positive height declares the rows bottom-up, so the loop below must start with the last one.
  put32(b, static_cast<uint32_t>(h));
  put16(b, 1);
  put16(b, 24);
  for (int i = 0; i < 6; ++i) put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    const uint32_t* row = px + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      b.push_back(static_cast<unsigned char>(getb(row[x])));
      b.push_back(static_cast<unsigned char>(getg(row[x])));
      b.push_back(static_cast<unsigned char>(getr(row[x])));
    }
    for (size_t k = static_cast<size_t>(w) * 3; k < stride; ++k) b.push_back(0);
  }
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // Buffered bytes may reach the disk only at the close, so its failure also counts.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace

// The zero sizes and writebmp's checks make this false, with no file created, when there are no
// pixels.
bool savebmp(Window w, const char* path) {
  int width = 0, height = 0;
  const uint32_t* px = windowpixels(w, &width, &height);
  return writebmp(path, px, width, height);
}

bool savescreenbmp(const char* path) {
  int width = 0, height = 0;
  const uint32_t* px = composescreen(&width, &height);
  return writebmp(path, px, width, height);
}

}  // namespace plat::headless
