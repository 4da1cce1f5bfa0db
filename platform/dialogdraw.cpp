// Look of the drawn interface: the dialog font, dialog units, 3-D edges, focus rectangles, labels with mnemonics and wrapped text.
#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "platform/dialogui.h"
#include "platform/utf8.h"

namespace plat::ui {
namespace {

// Solid brushes and pens of the interface colours, made once and kept.
Brush brushof(Colour c) {
  // The cache is a function static, so a brush outlives the call and later callers get the same
  // handle. Callers borrow it and must not delete it, or the next fill in that colour would use a
  // dead handle.
  static std::unordered_map<Colour, Brush> cache;
  auto it = cache.find(c);
  if (it != cache.end()) return it->second;
  Brush b = createsolidbrush(c);
  cache[c] = b;
  return b;
}

// Same sharing as brushof; line() selects the pen and puts the old one back, so the cached pen
// never stays in a device context.
Pen penof(Colour c) {
  static std::unordered_map<Colour, Pen> cache;
  auto it = cache.find(c);
  if (it != cache.end()) return it->second;
  Pen p = createpen(PenStyle::solid, 1, c);
  cache[c] = p;
  return p;
}

struct FontInfo {
  Font font = nullptr;
  TextMetrics tm;
};

const FontInfo& fontinfo() {
  // The lambda runs once, on the first call, so the font and its metrics stay the same from then
  // on, and layouts computed at different times agree.
  static FontInfo fi = [] {
    FontInfo f;
    f.font = createfont("Arial", 15, 400);
    // Metrics come from any device context with the font selected.
    Surface s = createsurface(8, 8);
    Dc dc = surfacedc(s);
    if (dc && f.font) {
      Font old = selectobject(dc, f.font);
      gettextmetrics(dc, &f.tm);
      selectobject(dc, old);
    }
    if (s) deletesurface(s);
    // Fallbacks keep dialog units usable when no metrics came back; with zeros, dlux and dluy
    // would collapse every size to 0.
    if (f.tm.height <= 0) f.tm.height = 15;
    if (f.tm.avecharwidth <= 0) f.tm.avecharwidth = 6;
    return f;
  }();
  return fi;
}

}  // namespace

Font dialogfont() { return fontinfo().font; }
const TextMetrics& dialogmetrics() { return fontinfo().tm; }
// Adding half the divisor rounds to the nearest pixel: with an average width of 6, 7 units give
// (42 + 2) / 4 = 11.
int dlux(int units) { return (units * dialogmetrics().avecharwidth + 2) / 4; }
// With a height of 15, 14 units give (210 + 4) / 8 = 26.
int dluy(int units) { return (units * dialogmetrics().height + 4) / 8; }

void fillcolour(Dc dc, const Rect& r, Colour c) {
  if (!r.empty()) fillrect(dc, r, brushof(c));
}

void line(Dc dc, int x0, int y0, int x1, int y1, Colour c) {
  Pen old = selectobject(dc, penof(c));
  moveto(dc, x0, y0);
  lineto(dc, x1, y1);
  setpixel(dc, x1, y1, c);  // lineto leaves the end pixel out
  selectobject(dc, old);
}

// Rect's right and bottom lie outside it, so rr and b are its last pixels. Order matters at the
// corners: the bottom and right lines come after the top and left ones and win the shared pixels.
void raisededge(Dc dc, const Rect& r, bool pressed) {
  int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  if (pressed) {
    line(dc, l, t, rr, t, kDarkShadow);
    line(dc, l, t, l, b, kDarkShadow);
    line(dc, l + 1, t + 1, rr - 1, t + 1, kShadow);
    line(dc, l + 1, t + 1, l + 1, b - 1, kShadow);
    line(dc, l, b, rr, b, kLight);
    line(dc, rr, t, rr, b, kLight);
    return;
  }
  line(dc, l, t, rr, t, kLight);
  line(dc, l, t, l, b, kLight);
  line(dc, l, b, rr, b, kDarkShadow);
  line(dc, rr, t, rr, b, kDarkShadow);
  line(dc, l + 1, b - 1, rr - 1, b - 1, kShadow);
  line(dc, rr - 1, t + 1, rr - 1, b - 1, kShadow);
}

// Like the pressed edge of raisededge, but with the two shadow tones swapped: the lighter one is
// outside.
void sunkenedge(Dc dc, const Rect& r) {
  int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  line(dc, l, t, rr, t, kShadow);
  line(dc, l, t, l, b, kShadow);
  line(dc, l + 1, t + 1, rr - 1, t + 1, kDarkShadow);
  line(dc, l + 1, t + 1, l + 1, b - 1, kDarkShadow);
  line(dc, l, b, rr, b, kLight);
  line(dc, rr, t, rr, b, kLight);
}

// A shadow box with a light copy shifted one pixel right and down. For a 10 by 10 rectangle at 0
// the shadow runs along 0 and 8, the light along 1 and 9.
void etchedframe(Dc dc, const Rect& r) {
  int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  line(dc, l, t, rr - 1, t, kShadow);
  line(dc, l, t, l, b - 1, kShadow);
  line(dc, l, b - 1, rr - 1, b - 1, kShadow);
  line(dc, rr - 1, t, rr - 1, b - 1, kShadow);
  line(dc, l + 1, t + 1, rr - 2, t + 1, kLight);
  line(dc, l + 1, t + 1, l + 1, b - 2, kLight);
  line(dc, l, b, rr, b, kLight);
  line(dc, rr, t, rr, b, kLight);
}

// Sets plain pixels, so drawing it twice does not erase it; the background has to be repainted to
// remove it.
void focusrect(Dc dc, const Rect& r) {
  for (int x = r.left; x < r.right; x += 2) {
    setpixel(dc, x, r.top, kText);
    setpixel(dc, x, r.bottom - 1, kText);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    setpixel(dc, r.left, y, kText);
    setpixel(dc, r.right - 1, y, kText);
  }
}

int drawlabel(Dc dc, int x, int y, const std::string& text, Colour c) {
  Font oldfont = selectobject(dc, dialogfont());
  int oldmode = setbkmode(dc, kTransparent);
  Colour oldcolour = settextcolor(dc, c);
  std::string plain;
  int mark = -1;  // index in plain of the underlined letter
  for (size_t i = 0; i < text.size(); ++i) {
    // A '&' at the very end has no letter to mark and is kept as text. "Save &As" becomes "Save
    // As" with mark 5; "R&&D" becomes "R&D" with no mark.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      // Only the first marked letter is underlined, matching mnemonicof; later single marks are
      // just dropped.
      if (text[i] != '&' && mark < 0) mark = static_cast<int>(plain.size());
    }
    plain += text[i];
  }
  textout(dc, x, y, plain.c_str(), static_cast<int>(plain.size()));
  if (mark >= 0) {
    int x0 = x + gettextextent(dc, plain.c_str(), mark).cx;
    // Measures through the whole UTF-8 character, so a letter of several bytes is underlined in
    // full.
    int x1 = x + gettextextent(dc, plain.c_str(), utf8::next(plain, mark)).cx;
    int uy = y + dialogmetrics().ascent + 1;
    line(dc, x0, uy, std::max(x0, x1 - 1), uy, c);
  }
  // Measured before the old font returns, since the extent depends on the selected font.
  int width = gettextextent(dc, plain.c_str(), static_cast<int>(plain.size())).cx;
  settextcolor(dc, oldcolour);
  setbkmode(dc, oldmode);
  selectobject(dc, oldfont);
  return width;
}

// Strips marks by the same rule as drawlabel; the two must stay in step, or the measured width
// differs from the drawn one.
int labelwidth(Dc dc, const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  Font oldfont = selectobject(dc, dialogfont());
  int w = gettextextent(dc, plain.c_str(), static_cast<int>(plain.size())).cx;
  selectobject(dc, oldfont);
  return w;
}

unsigned mnemonicof(const std::string& text) {
  // Writing the bound as i + 1 avoids wrapping below zero on empty text and ignores a final '&'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    // The cast matters because toupper is undefined for negative char values other than EOF.
    return static_cast<unsigned>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

std::vector<std::string> wraptext(Dc dc, const std::string& text, int width) {
  Font oldfont = selectobject(dc, dialogfont());
  // Measures with whatever font is selected, so the dialog font must go in first.
  auto fits = [&](const std::string& s) { return gettextextent(dc, s.c_str(), static_cast<int>(s.size())).cx <= width; };
  std::vector<std::string> out;
  size_t start = 0;
  // The bound includes text.size(), so empty text yields one empty line and "a\n" yields "a" and
  // an empty line.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    // Greedy word wrap; a word wider than the line is cut where it stops fitting.
    std::string cur;
    size_t i = 0;
    while (i < para.size()) {
      size_t sp = para.find(' ', i);
      std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
      std::string trial = cur.empty() ? word : cur + " " + word;
      if (fits(trial)) {
        cur = trial;
      } else if (!cur.empty()) {
        out.push_back(cur);
        // With cur empty and i unchanged, the next pass tries the same word alone, and it then
        // either fits or is cut.
        cur.clear();
        continue;  // the word starts the next line
      } else {
        // Cut between characters, never inside one; at least one goes.
        const int first = utf8::next(word, 0);
        int n = static_cast<int>(word.size());
        while (n > first && !fits(word.substr(0, static_cast<size_t>(n)))) n = utf8::prev(word, n);
        out.push_back(word.substr(0, static_cast<size_t>(n)));
        // Only the cut part is consumed. If four letters fit, a ten-letter word gives lines of 4
        // and 4, and the last 2 start a line that following words may join.
        i += static_cast<size_t>(n);
        continue;
      }
      i = sp == std::string::npos ? para.size() : sp + 1;
    }
    // Flushes the last line of the paragraph; for an empty paragraph this keeps the blank line.
    out.push_back(cur);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  selectobject(dc, oldfont);
  return out;
}

}  // namespace plat::ui
