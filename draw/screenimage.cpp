// Screen images: a window's client area saved as an 8-bit BMP file or a 256-colour run-length PCX file.
//
// Both formats carry a palette of the colours found on the screen, in the
// order they first appear, completed by a fixed 216-colour cube at entries
// 36..251. Every write and the close are checked: a file that could not be
// written completely is removed and the call returns 0.
#include <cstdio>
#include <cstring>

#include "data/tracelog.h"
#include "draw/draw.h"

namespace {

constexpr int kPaletteSize = 256;
constexpr int kMaxFound = 255;     // colours found on the screen are numbered up to here
constexpr int kCubeFirst = 36;     // first entry of the colour cube
constexpr int kBmpHeaderBytes = 1078;
constexpr int kPcxHeaderBytes = 128;

// Reads the client area pixel by pixel into pixels (W x H, row by row), the
// bottom row first when bottomup. False when the storage cannot be had.
bool capture(plat::Dc hdc, int w, int h, bool bottomup, plat::WorkBuffer<uint32_t>& pixels) {
  if (!pixels.allocate(static_cast<size_t>(w) * static_cast<size_t>(h))) return false;
  uint32_t* p = pixels.data();
  for (int r = 0; r < h; ++r) {
    const int y = bottomup ? h - 1 - r : r;
    for (int x = 0; x < w; ++x) *p++ = plat::getpixel(hdc, x, y);
  }
  return true;
}

// Numbers the colours in the order they first appear: entry 0 is the first
// pixel's colour. Only a pixel that differs from the one before is looked up.
// Returns the number of entries used (at most kMaxFound).
int findcolours(const uint32_t* pixels, size_t n, uint32_t* palette) {
  if (n == 0) return 0;
  palette[0] = pixels[0];
  int count = 1;
  uint32_t previous = pixels[0];
  for (size_t i = 1; i < n; ++i) {
    const uint32_t c = pixels[i];
    if (c == previous) continue;
    previous = c;
    bool found = false;
    for (int k = 0; k < count && !found; ++k) found = palette[k] == c;
    if (!found && count < kMaxFound) palette[count++] = c;
  }
  return count;
}

// Entries 36..251: (42 r, 42 g, 42 b) for r, g, b = 0..5, b varying fastest.
void colourcube(uint32_t* palette) {
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) palette[kCubeFirst + 36 * r + 6 * g + b] = plat::rgb(42 * r, 42 * g, 42 * b);
}

// The first of entries 0..count-1 with a pixel's colour, or the default;
// remembers the last answer, since screens are made of uniform areas.
class IndexLookup {
 public:
  IndexLookup(const uint32_t* palette, int count, uint8_t fallback)
      : palette_(palette), count_(count), fallback_(fallback) {}
  uint8_t operator()(uint32_t c) {
    if (valid_ && c == last_) return index_;
    index_ = fallback_;
    for (int k = 0; k < count_; ++k)
      if (palette_[k] == c) {
        index_ = static_cast<uint8_t>(k);
        break;
      }
    last_ = c;
    valid_ = true;
    return index_;
  }

 private:
  const uint32_t* palette_;
  int count_;
  uint8_t fallback_;
  bool valid_ = false;
  uint32_t last_ = 0;
  uint8_t index_ = 0;
};

void put16(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

// Closes the file; a file whose writes or close failed is removed. Returns 1
// when the file is complete.
int finish(std::FILE* f, const char* filename, bool ok) {
  if (std::fflush(f) != 0) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::remove(filename);
  return ok ? 1 : 0;
}

// Client size of the window; false when it has no area to save.
bool clientsize(plat::Window w, int* width, int* height) {
  plat::Rect r;
  if (!plat::getclientrect(w, &r)) return false;
  *width = r.width() < 0 ? -r.width() : r.width();
  *height = r.height() < 0 ? -r.height() : r.height();
  return *width > 0 && *height > 0;
}

// Shows the wait cursor while a screen image is written; the arrow afterwards, whatever happened.
struct WaitCursor {
  WaitCursor() { plat::setcursor(plat::Cursor::wait); }
  ~WaitCursor() { plat::setcursor(plat::Cursor::arrow); }
};

}  // namespace

int writebmp(plat::Window w, plat::Dc hdc, const char* filename) {
  int width = 0, height = 0;
  if (!filename || !clientsize(w, &width, &height)) return 0;
  const int stride = (width + 3) / 4 * 4;  // rows padded to whole 4-byte words
  tracelogf(traceflag, "xwind0 %d xwind %d\n", width, stride);
  WaitCursor wait;
  plat::WorkBuffer<uint32_t> pixels;
  plat::WorkBuffer<uint8_t> row(static_cast<size_t>(stride), true);
  if (!row.ok() || !capture(hdc, width, height, true, pixels)) return 0;

  uint32_t palette[kPaletteSize] = {};
  std::memcpy(palette, dispset.colourtable, kToolCount * sizeof(uint32_t));
  const int count = findcolours(pixels.data(), pixels.size(), palette);
  colourcube(palette);

  uint8_t header[kBmpHeaderBytes] = {};
  header[0] = 'B';
  header[1] = 'M';
  put32(header + 2, kBmpHeaderBytes + static_cast<uint32_t>(stride) * static_cast<uint32_t>(height));
  put32(header + 10, kBmpHeaderBytes);
  put32(header + 14, 40);
  put32(header + 18, static_cast<uint32_t>(width));
  put32(header + 22, static_cast<uint32_t>(height));  // positive: rows stored bottom-up
  put16(header + 26, 1);
  put16(header + 28, 8);
  for (int k = 0; k < kPaletteSize; ++k) {
    uint8_t* e = header + 54 + 4 * k;
    e[0] = static_cast<uint8_t>(plat::getb(palette[k]));
    e[1] = static_cast<uint8_t>(plat::getg(palette[k]));
    e[2] = static_cast<uint8_t>(plat::getr(palette[k]));
  }

  std::FILE* f = std::fopen(filename, "wb");
  if (!f) return 0;
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  IndexLookup index(palette, count, 0);
  const uint32_t* p = pixels.data();
  for (int r = 0; r < height && ok; ++r) {
    for (int x = 0; x < width; ++x) row[x] = index(*p++);
    ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  return finish(f, filename, ok);
}

int savebmp(const char* filename, plat::Window w, plat::Dc hdc) { return writebmp(w, hdc, filename); }

int pcxheader(std::FILE* f, int width, int height) {
  uint8_t h[kPcxHeaderBytes] = {};
  h[0] = 10;  // manufacturer
  h[1] = 5;   // version
  h[2] = 1;   // run-length encoding
  h[3] = 8;   // bits per pixel
  put16(h + 8, static_cast<unsigned>(width - 1));
  put16(h + 10, static_cast<unsigned>(height - 1));
  put16(h + 12, static_cast<unsigned>(width));
  put16(h + 14, static_cast<unsigned>(height));
  h[65] = 1;  // planes
  put16(h + 66, static_cast<unsigned>(width));
  put16(h + 68, 1);  // palette information
  return static_cast<int>(std::fwrite(h, 1, sizeof h, f));
}

int pcxrle(const uint8_t* row, std::FILE* f, int n) {
  uint8_t out[512];
  size_t used = 0;
  int written = 0;
  bool ok = true;
  auto emit = [&](uint8_t b) {
    out[used++] = b;
    if (used == sizeof out) {
      ok = ok && std::fwrite(out, 1, used, f) == used;
      written += static_cast<int>(used);
      used = 0;
    }
  };
  for (int p = 0; p < n;) {
    // A run counts the positions whose byte equals the next one, so its last
    // byte is left for the next step.
    int k = 0;
    while (k < 63 && p + k + 1 < n && row[p + k] == row[p + k + 1]) ++k;
    if (k > 0) {
      emit(static_cast<uint8_t>(0xC0 + k));
      emit(row[p]);
      p += k;
    } else {
      if (row[p] >= 0xC0) emit(0xC1);
      emit(row[p]);
      ++p;
    }
  }
  if (used > 0) {
    ok = ok && std::fwrite(out, 1, used, f) == used;
    written += static_cast<int>(used);
  }
  return ok ? written : -1;
}

int savepcx(plat::Window w, plat::Dc hdc, const char* filename) {
  int width = 0, height = 0;
  if (!filename || std::strlen(filename) < 2 || !clientsize(w, &width, &height)) return 0;
  if (width > 0xFFFF || height > 0xFFFF) return 0;  // the header holds 16-bit sizes
  WaitCursor wait;
  plat::WorkBuffer<uint32_t> pixels;
  plat::WorkBuffer<uint8_t> row(static_cast<size_t>(width));
  if (!row.ok() || !capture(hdc, width, height, false, pixels)) return 0;

  std::FILE* f = std::fopen(filename, "wb");
  if (!f) return 0;
  bool ok = pcxheader(f, width, height) == kPcxHeaderBytes;
  uint32_t palette[kPaletteSize] = {};
  const int count = findcolours(pixels.data(), pixels.size(), palette);
  // Indices are looked up before the cube is written: colours found beyond
  // entry 35 keep their index, the cube takes their palette entries.
  IndexLookup index(palette, count, 5);
  const uint32_t* p = pixels.data();
  for (int r = 0; r < height && ok; ++r) {
    for (int x = 0; x < width; ++x) row[x] = index(*p++);
    ok = pcxrle(row.data(), f, width) >= 0;
  }
  colourcube(palette);
  uint8_t tail[1 + 3 * kPaletteSize];
  tail[0] = 12;
  for (int k = 0; k < kPaletteSize; ++k) {
    tail[1 + 3 * k] = static_cast<uint8_t>(plat::getr(palette[k]));
    tail[2 + 3 * k] = static_cast<uint8_t>(plat::getg(palette[k]));
    tail[3 + 3 * k] = static_cast<uint8_t>(plat::getb(palette[k]));
  }
  ok = ok && std::fwrite(tail, 1, sizeof tail, f) == sizeof tail;
  return finish(f, filename, ok);
}
