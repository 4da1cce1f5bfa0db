// Text output, text extents and text metrics of device contexts.
#include <algorithm>
#include <cstring>

#include "platform/core.h"
#include "platform/fonts.h"
#include "platform/utf8.h"

namespace plat {
namespace {

// Calls f(glyph code point) for each character of n bytes of UTF-8 text.
template <class F>
void eachglyph(const FontObj* font, const char* text, int n, F&& f) {
  // decode sets a length of at least one, so the loop ends even on broken bytes; with n zero or
  // negative, f is not called.
  for (int i = 0; i < n;) {
    int len = 1;
    bool valid = false;
    const uint32_t c = utf8::decode(text, n, i, &len, &valid);
    // The valid flag goes along because a lone byte E9 and a proper U+00E9 both arrive here as
    // 0xE9.
    f(codepoint(c, valid, font->symbol));
    i += len;
  }
}

}  // namespace

int textwidth(FontObj* font, const char* text, int n) {
  if (!font || !text) return 0;
  int w = 0;
  if (!font->fs) {
    // Without glyphs to measure, each character counts the average width: at 7 pixels, an é of two
    // bytes adds 7, not 14.
    eachglyph(font, text, n, [&](uint32_t) { w += font->tm.avecharwidth; });
    return w;
  }
  eachglyph(font, text, n, [&](uint32_t cp) { w += font->fs->glyph(cp).advance; });
  return w;
}

int rendertext(Pixmap& pm, const Rect& clip, int x, int y, const char* text, int n, FontObj* font,
               uint32_t fg, bool opaque, uint32_t bg) {
  if (!font || !text || n <= 0) return 0;
  // Cutting the clip to the pixmap keeps the pixels written below inside it; a clip wholly outside
  // leaves nothing to draw.
  Rect c{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, pm.w), std::min(clip.bottom, pm.h)};
  int width = textwidth(font, text, n);
  const TextMetrics& tm = font->tm;
  if (opaque) {
    int y0 = std::max(y, c.top), y1 = std::min(y + tm.height, c.bottom);
    int x0 = std::max(x, c.left), x1 = std::min(x + width, c.right);
    // For text starting right of the clip, x1 falls below x0 and the second max makes the range
    // empty: x 90 with a clip ending at 80 fills from 90 to 90.
    for (int yy = y0; yy < y1; ++yy) std::fill(pm.row(yy) + std::max(x0, 0), pm.row(yy) + std::max(x1, x0), bg);
  }
  int baseline = y + tm.ascent;
  if (font->fs) {
    int penx = x;
    eachglyph(font, text, n, [&](uint32_t cp) {
      const Glyph& g = font->fs->glyph(cp);
      // With y 10, ascent 12 and g.top 9, the baseline is 22 and the glyph's first row 13.
      int gx = penx + g.left, gy = baseline - g.top;
      for (int r = 0; r < g.rows; ++r) {
        int py = gy + r;
        if (py < c.top || py >= c.bottom) continue;
        uint32_t* row = pm.row(py);
        for (int col = 0; col < g.width; ++col) {
          int px = gx + col;
          if (px >= c.left && px < c.right && g.pixel(col, r)) row[px] = fg;
        }
      }
      penx += g.advance;
    });
  }
  // Underline one pixel below the baseline, strike-out through the middle of
  // the lower-case letters.
  auto hline = [&](int yy) {
    if (yy < c.top || yy >= c.bottom) return;
    for (int px = std::max(x, c.left); px < std::min(x + width, c.right); ++px) pm.row(yy)[px] = fg;
  };
  // The min keeps the line inside the text cell when nothing lies below the baseline: y 10 with
  // ascent and height 12 gives row 21 instead of 23.
  if (font->spec.underline) hline(std::min(baseline + 1, y + tm.height - 1));
  if (font->spec.strikeout) hline(baseline - std::max(1, tm.ascent / 3));
  return width;
}

bool textout(Dc dc, int x, int y, const char* text, int n) {
  DcObj* d = livedc(dc);
  if (!d || !d->target || !text) return false;
  if (n < 0) n = static_cast<int>(std::strlen(text));
  FontObj* font = d->font ? d->font : stockfont(StockFont::system);
  Pixmap& pm = *d->target;
  uint32_t fg = resolve(*d, d->textcolour);
  rendertext(pm, Rect{0, 0, pm.w, pm.h}, x, y, text, n, font, fg, d->bkmode == kOpaque, resolve(*d, d->bkcolour));
  // Only drawing on a window touches the screen and is recorded; an empty text is recorded too,
  // although rendertext draws nothing for it.
  if (d->window) {
    touchscreen();
    TranscriptEntry e;
    e.kind = EventKind::text;
    e.window = d->window;
    e.x = x;
    e.y = y;
    e.colour = fg;
    e.text.assign(text, static_cast<size_t>(n));
    record(e);
  }
  return true;
}

Size gettextextent(Dc dc, const char* text, int n) {
  DcObj* d = livedc(dc);
  if (!d || !text) return Size{};
  if (n < 0) n = static_cast<int>(std::strlen(text));
  FontObj* font = d->font ? d->font : stockfont(StockFont::system);
  return Size{textwidth(font, text, n), font->tm.height};
}

bool gettextmetrics(Dc dc, TextMetrics* tm) {
  DcObj* d = livedc(dc);
  if (!d || !tm) return false;
  FontObj* font = d->font ? d->font : stockfont(StockFont::system);
  *tm = font->tm;
  return true;
}

}  // namespace plat
