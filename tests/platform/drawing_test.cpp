// Drawing semantics of device contexts, checked pixel by pixel against independent geometry.
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform_fixture.h"

namespace {

using plat::Colour;
using plat::kBlack;
using plat::kWhite;
using plat::Point;
using plattest::PlatformFixture;

const Colour kRed = plat::rgb(255, 0, 0);
const Colour kBlue = plat::rgb(0, 0, 255);
const Colour kGreen = plat::rgb(0, 255, 0);

class PlatDraw : public PlatformFixture {};

// Lines: for every octant the end pixel is left out, there is exactly one
// pixel per step of the major axis, and each lies within half a pixel of the
// ideal line.
TEST_F(PlatDraw, LineToLeavesOutTheEndPixelInEveryOctant) {
  struct Case {
    const char* id;
    int x0, y0, x1, y1;
  } cases[] = {
      {"E shallow", 100, 75, 160, 95},  {"E steep", 100, 75, 120, 140},  {"W shallow", 100, 75, 30, 90},
      {"W steep", 100, 75, 85, 10},     {"NE shallow", 100, 75, 170, 60}, {"NE steep", 100, 75, 110, 5},
      {"SW shallow", 100, 75, 20, 100}, {"SW steep", 100, 75, 90, 145},  {"horizontal", 10, 10, 60, 10},
      {"vertical up", 30, 120, 30, 40}, {"diagonal", 50, 50, 20, 80},    {"one step", 5, 5, 6, 5},
  };
  plat::selectobject(dc, plat::stockpen(plat::StockPen::black));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    clear();
    plat::moveto(dc, c.x0, c.y0);
    ASSERT_TRUE(plat::lineto(dc, c.x1, c.y1));
    int dx = c.x1 - c.x0, dy = c.y1 - c.y0;
    bool xmajor = std::abs(dx) >= std::abs(dy);
    int major = xmajor ? std::abs(dx) : std::abs(dy);
    std::map<int, int> pixels;  // major coordinate -> minor coordinate
    int count = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        if (px(x, y) == kBlack) {
          ++count;
          pixels[xmajor ? x : y] = xmajor ? y : x;
        }
    EXPECT_EQ(count, major);
    EXPECT_EQ(static_cast<int>(pixels.size()), major);  // one pixel per major step
    EXPECT_EQ(px(c.x0, c.y0), kBlack);
    EXPECT_EQ(px(c.x1, c.y1), kWhite);
    for (auto [m, n] : pixels) {
      double t = xmajor ? double(m - c.x0) / dx : double(m - c.y0) / dy;
      EXPECT_GE(t, 0.0);
      EXPECT_LT(t, 1.0);
      double ideal = xmajor ? c.y0 + t * dy : c.x0 + t * dx;
      EXPECT_LE(std::fabs(n - ideal), 0.5) << "at " << m;
    }
  }
}

// A dashed pen leaves gaps, painted in the background colour only when the
// background mode is opaque.
TEST_F(PlatDraw, DashedPenGapsFollowTheBackgroundMode) {
  plat::Pen dash = plat::createpen(plat::PenStyle::dash, 1, kRed);
  plat::selectobject(dc, dash);
  plat::setbkcolor(dc, kBlue);
  for (int mode : {plat::kOpaque, plat::kTransparent}) {
    SCOPED_TRACE(mode);
    clear(kGreen);
    plat::setbkmode(dc, mode);
    plat::moveto(dc, 0, 10);
    plat::lineto(dc, 100, 10);
    int on = 0, gap = 0, runs = 0;
    for (int x = 0; x < 100; ++x) {
      Colour c = px(x, 10);
      if (c == kRed) {
        ++on;
        if (x == 0 || px(x - 1, 10) != kRed) ++runs;
      } else {
        ++gap;
        EXPECT_EQ(c, mode == plat::kOpaque ? kBlue : kGreen) << x;
      }
    }
    EXPECT_EQ(on + gap, 100);
    EXPECT_GT(runs, 5);
    EXPECT_GT(gap, 10);
  }
  plat::selectobject(dc, plat::stockpen(plat::StockPen::black));
  plat::deleteobject(dash);
}

TEST_F(PlatDraw, WildCoordinatesAreClippedInsteadOfWalked) {
  plat::moveto(dc, -2000000000, 75);
  ASSERT_TRUE(plat::lineto(dc, 2000000000, 75));
  for (int x = 0; x < 200; ++x) EXPECT_EQ(px(x, 75), kBlack) << x;
  EXPECT_EQ(px(100, 74), kWhite);
}

// Rectangles: pen frame on [left, right) x [top, bottom), brush inside, the
// right and bottom edges excluded.
TEST_F(PlatDraw, RectangleFillsHalfOpenAreaWithFrameAndInterior) {
  struct Case {
    const char* id;
    int l, t, r, b;
    bool nullpen;
  } cases[] = {
      {"normal", 10, 20, 40, 35, false}, {"reversed corners", 40, 35, 10, 20, false},
      {"one wide", 50, 10, 51, 30, false}, {"two by two", 60, 60, 62, 62, false},
      {"null pen", 70, 70, 90, 80, true},
  };
  plat::Pen pen = plat::createpen(plat::PenStyle::solid, 1, kRed);
  plat::Brush brush = plat::createsolidbrush(kBlue);
  plat::selectobject(dc, brush);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    clear();
    plat::selectobject(dc, c.nullpen ? plat::stockpen(plat::StockPen::null) : pen);
    ASSERT_TRUE(plat::rectangle(dc, c.l, c.t, c.r, c.b));
    int l = std::min(c.l, c.r), r = std::max(c.l, c.r), t = std::min(c.t, c.b), b = std::max(c.t, c.b);
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        Colour want = kWhite;
        if (x >= l && x < r && y >= t && y < b) {
          bool edge = x == l || x == r - 1 || y == t || y == b - 1;
          want = (edge && !c.nullpen) ? kRed : kBlue;
        }
        ASSERT_EQ(px(x, y), want) << "(" << x << "," << y << ")";
      }
  }
  plat::selectobject(dc, plat::stockpen(plat::StockPen::black));
  plat::selectobject(dc, plat::stockbrush(plat::StockBrush::white));
  plat::deleteobject(pen);
  plat::deleteobject(brush);
}

// Winding number of the closed polygon around the point, 0 when the point
// lies on an edge (those points are left out of the comparison).
int windingnumber(const std::vector<Point>& poly, double px, double py, bool* onedge) {
  int wn = 0;
  *onedge = false;
  for (size_t i = 0; i < poly.size(); ++i) {
    Point a = poly[i], b = poly[(i + 1) % poly.size()];
    double cross = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
    bool within = px >= std::min(a.x, b.x) && px <= std::max(a.x, b.x) && py >= std::min(a.y, b.y) &&
                  py <= std::max(a.y, b.y);
    if (cross == 0 && within) *onedge = true;
    if (a.y <= py) {
      if (b.y > py && cross > 0) ++wn;
    } else if (b.y <= py && cross < 0) {
      --wn;
    }
  }
  return wn;
}

// A five-pointed star drawn in one stroke: alternate mode leaves its centre
// pentagon empty, winding mode fills it.
TEST_F(PlatDraw, PolygonFillModesOnASelfIntersectingStar) {
  const std::vector<Point> star = {{100, 10}, {138, 125}, {40, 52}, {160, 52}, {62, 125}};
  for (int mode : {plat::kAlternate, plat::kWinding}) {
    SCOPED_TRACE(mode == plat::kAlternate ? "alternate" : "winding");
    clear();
    plat::selectobject(dc, plat::stockpen(plat::StockPen::null));
    plat::Brush brush = plat::createsolidbrush(kGreen);
    plat::selectobject(dc, brush);
    plat::setpolyfillmode(dc, mode);
    ASSERT_TRUE(plat::polygon(dc, star.data(), static_cast<int>(star.size())));
    int compared = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        bool onedge = false;
        int wn = windingnumber(star, x, y, &onedge);
        if (onedge) continue;
        bool inside = mode == plat::kWinding ? wn != 0 : (wn & 1) != 0;
        ASSERT_EQ(px(x, y), inside ? kGreen : kWhite) << "(" << x << "," << y << ")";
        ++compared;
      }
    EXPECT_GT(compared, 29000);
    EXPECT_EQ(px(100, 70), mode == plat::kWinding ? kGreen : kWhite);  // the centre
    EXPECT_EQ(px(100, 30), kGreen);                                     // a point of the star
    plat::selectobject(dc, plat::stockbrush(plat::StockBrush::white));
    plat::deleteobject(brush);
  }
}

TEST_F(PlatDraw, PolygonOutlineCoversEveryVertex) {
  const Point tri[] = {{20, 20}, {80, 30}, {40, 90}};
  plat::selectobject(dc, plat::stockbrush(plat::StockBrush::null));
  ASSERT_TRUE(plat::polygon(dc, tri, 3));
  for (const Point& p : tri) EXPECT_EQ(px(p.x, p.y), kBlack);
  EXPECT_EQ(px(45, 45), kWhite);  // the null brush leaves the inside alone
}

TEST_F(PlatDraw, EllipseFiveByFiveHasOutlineRingAndInterior) {
  // Pixel centres inside the circle of radius 2.5: the 5 x 5 square less its
  // corners; those with a side neighbour outside are the outline.
  const char* want[] = {
      ".OOO.",
      "OIIIO",
      "OIIIO",
      "OIIIO",
      ".OOO.",
  };
  plat::Pen pen = plat::createpen(plat::PenStyle::solid, 1, kRed);
  plat::Brush brush = plat::createsolidbrush(kBlue);
  plat::selectobject(dc, pen);
  plat::selectobject(dc, brush);
  ASSERT_TRUE(plat::ellipse(dc, 10, 10, 15, 15));
  for (int y = 8; y < 17; ++y)
    for (int x = 8; x < 17; ++x) {
      char c = (x >= 10 && x < 15 && y >= 10 && y < 15) ? want[y - 10][x - 10] : '.';
      Colour expect = c == 'O' ? kRed : c == 'I' ? kBlue : kWhite;
      EXPECT_EQ(px(x, y), expect) << "(" << x << "," << y << ")";
    }
}

// Flood fills, from inside a black square frame that holds a blue dot.
TEST_F(PlatDraw, FloodFillOfSurfaceAndUpToBorderWithSolidAndPatternBrushes) {
  // Pattern rows: a 1 bit paints the background colour, a 0 bit the text colour.
  const uint16_t rows[8] = {0xAA, 0x55, 0xFF, 0x00, 0x0F, 0xF0, 0x81, 0x7E};
  struct Case {
    const char* id;
    plat::FloodType type;
    bool pattern;
  } cases[] = {
      {"surface solid", plat::FloodType::surface, false},
      {"border solid", plat::FloodType::border, false},
      {"surface pattern", plat::FloodType::surface, true},
      {"border pattern", plat::FloodType::border, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    clear();
    plat::selectobject(dc, plat::stockpen(plat::StockPen::black));
    plat::selectobject(dc, plat::stockbrush(plat::StockBrush::null));
    plat::rectangle(dc, 20, 20, 60, 50);
    plat::setpixel(dc, 40, 30, kBlue);
    plat::Brush brush = c.pattern ? plat::createpatternbrush(rows) : plat::createsolidbrush(kRed);
    plat::selectobject(dc, brush);
    // White background colour: the pattern puts back the very colour being
    // filled, which a fill that stops on colours would never finish.
    plat::settextcolor(dc, kRed);
    plat::setbkcolor(dc, kWhite);
    bool surface = c.type == plat::FloodType::surface;
    ASSERT_TRUE(plat::floodfill(dc, 25, 25, surface ? kWhite : kBlack, c.type));
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        Colour want = kWhite;
        bool frame = (x == 20 || x == 59) && y >= 20 && y < 50;
        frame = frame || ((y == 20 || y == 49) && x >= 20 && x < 60);
        bool inner = x > 20 && x < 59 && y > 20 && y < 49;
        bool dot = x == 40 && y == 30;
        if (frame) {
          want = kBlack;
        } else if (inner && !(dot && surface)) {
          if (c.pattern)
            want = (rows[y % 8] & (0x80 >> (x % 8))) ? kWhite : kRed;
          else
            want = kRed;
        } else if (dot) {
          want = kBlue;
        }
        ASSERT_EQ(px(x, y), want) << "(" << x << "," << y << ")";
      }
    plat::selectobject(dc, plat::stockbrush(plat::StockBrush::white));
    plat::deleteobject(brush);
  }
}

TEST_F(PlatDraw, FloodFillRefusesAStartThatDoesNotQualify) {
  plat::setpixel(dc, 5, 5, kBlack);
  EXPECT_FALSE(plat::floodfill(dc, 5, 5, kWhite, plat::FloodType::surface));
  EXPECT_FALSE(plat::floodfill(dc, 5, 5, kBlack, plat::FloodType::border));
  EXPECT_FALSE(plat::floodfill(dc, 500, 5, kWhite, plat::FloodType::surface));
  EXPECT_EQ(px(6, 6), kWhite);
}

// Palette-index colours take the entry of the palette selected when drawing;
// rebuilding the palette changes what later drawing gives, not earlier pixels.
TEST_F(PlatDraw, PaletteIndexColoursResolveThroughTheSelectedPalette) {
  std::vector<Colour> entries(32);
  for (int i = 0; i < 32; ++i) entries[i] = plat::rgb(i * 8, 255 - i * 8, (i * 37) % 256);
  plat::Palette pal = plat::createpalette(entries.data(), 32);
  ASSERT_NE(pal, nullptr);
  plat::Palette old = plat::selectpalette(dc, pal);
  EXPECT_EQ(old, plat::defaultpalette());
  EXPECT_EQ(plat::realizepalette(dc), 32);
  plat::Pen pen = plat::createpen(plat::PenStyle::solid, 1, plat::paletteindex(5));
  plat::Brush brush = plat::createsolidbrush(plat::paletteindex(17));
  plat::selectobject(dc, pen);
  plat::selectobject(dc, brush);
  plat::rectangle(dc, 10, 10, 20, 20);
  EXPECT_EQ(px(10, 10), entries[5]);
  EXPECT_EQ(px(15, 15), entries[17]);
  EXPECT_EQ(plat::setpixel(dc, 100, 100, plat::paletteindex(31)), entries[31]);
  EXPECT_EQ(px(100, 100), entries[31]);

  const Colour changed[2] = {plat::rgb(1, 2, 3), plat::rgb(4, 5, 6)};
  EXPECT_EQ(plat::setpaletteentries(pal, 5, 1, &changed[0]), 1);
  EXPECT_EQ(plat::setpaletteentries(pal, 17, 1, &changed[1]), 1);
  plat::rectangle(dc, 30, 10, 40, 20);
  EXPECT_EQ(px(30, 10), changed[0]);
  EXPECT_EQ(px(35, 15), changed[1]);
  EXPECT_EQ(px(10, 10), entries[5]);  // drawn before: unchanged

  plat::selectpalette(dc, old);
  plat::rectangle(dc, 50, 10, 60, 20);
  Colour defaults[16];
  ASSERT_EQ(plat::getpaletteentries(plat::defaultpalette(), 0, 16, defaults), 16);
  EXPECT_EQ(px(50, 10), defaults[5]);
  plat::selectobject(dc, plat::stockpen(plat::StockPen::black));
  plat::selectobject(dc, plat::stockbrush(plat::StockBrush::white));
  EXPECT_TRUE(plat::deleteobject(pen));
  EXPECT_TRUE(plat::deleteobject(brush));
  EXPECT_TRUE(plat::deleteobject(pal));
}

TEST_F(PlatDraw, SelectingReturnsThePreviousObjectAndDeletedSelectionStaysUsable) {
  plat::Pen red = plat::createpen(plat::PenStyle::solid, 1, kRed);
  plat::Pen blue = plat::createpen(plat::PenStyle::solid, 1, kBlue);
  EXPECT_EQ(plat::selectobject(dc, red), plat::stockpen(plat::StockPen::black));
  EXPECT_EQ(plat::selectobject(dc, blue), red);
  // Deleted while selected: it keeps drawing until replaced.
  EXPECT_TRUE(plat::deleteobject(blue));
  plat::moveto(dc, 0, 0);
  plat::lineto(dc, 10, 0);
  EXPECT_EQ(px(5, 0), kBlue);
  plat::selectobject(dc, red);
  EXPECT_FALSE(plat::deleteobject(blue));  // freed when deselected
  EXPECT_EQ(plat::selectobject(dc, blue), nullptr);
  EXPECT_TRUE(plat::deleteobject(plat::stockpen(plat::StockPen::black)));  // stock: never freed
  EXPECT_NE(plat::selectobject(dc, plat::stockpen(plat::StockPen::black)), nullptr);
  EXPECT_TRUE(plat::deleteobject(red));
}

// Opaque text fills its cells with the background colour; transparent text
// leaves them and draws the same glyph pixels.
TEST_F(PlatDraw, OpaqueTextPaintsItsCellsTransparentTextDoesNot) {
  const Colour yellow = plat::rgb(255, 255, 0);
  plat::Font font = plat::createfont("Arial", 16, 500);
  plat::selectobject(dc, font);
  plat::Size ext = plat::gettextextent(dc, "Ab", 2);
  ASSERT_GT(ext.cx, 0);
  ASSERT_EQ(ext.cy, 16);
  std::set<std::pair<int, int>> glyphs[2];
  for (int opaque = 0; opaque < 2; ++opaque) {
    SCOPED_TRACE(opaque ? "opaque" : "transparent");
    clear(kBlue);
    plat::settextcolor(dc, kBlack);
    plat::setbkcolor(dc, yellow);
    plat::setbkmode(dc, opaque ? plat::kOpaque : plat::kTransparent);
    ASSERT_TRUE(plat::textout(dc, 30, 40, "Ab", 2));
    int bk = 0;
    for (int y = 40; y < 40 + ext.cy; ++y)
      for (int x = 30; x < 30 + ext.cx; ++x) {
        Colour c = px(x, y);
        if (c == kBlack) glyphs[opaque].insert({x, y});
        else if (c == (opaque ? yellow : kBlue)) ++bk;
        else ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << std::hex << c;
      }
    EXPECT_GT(bk, 0);
    EXPECT_GT(glyphs[opaque].size(), 20u);
    // Nothing around the cells is touched.
    for (int x = 25; x < 40 + ext.cx; ++x) EXPECT_EQ(px(x, 39), kBlue);
  }
  EXPECT_EQ(glyphs[0], glyphs[1]);
  plat::selectobject(dc, plat::stockfont(plat::StockFont::system));
  plat::deleteobject(font);
}

TEST_F(PlatDraw, BlockCopyFromAnOffscreenSurfaceIsClippedToBoth) {
  plat::Surface s = plat::createsurface(50, 40);
  ASSERT_NE(s, nullptr);
  plat::Dc sdc = plat::surfacedc(s);
  plat::setpixel(sdc, 0, 0, kRed);
  plat::setpixel(sdc, 49, 39, kBlue);
  EXPECT_EQ(plat::windowfromdc(sdc), nullptr);
  ASSERT_TRUE(plat::bitblt(dc, 180, 130, 50, 40, sdc, 0, 0));
  EXPECT_EQ(px(180, 130), kRed);
  EXPECT_EQ(px(199, 149), kWhite);  // surface pixel (19, 19)
  ASSERT_TRUE(plat::bitblt(dc, -49, -39, 50, 40, sdc, 0, 0));
  EXPECT_EQ(px(0, 0), kBlue);
  EXPECT_TRUE(plat::deletesurface(s));
  EXPECT_FALSE(plat::bitblt(dc, 0, 0, 5, 5, sdc, 0, 0));
}

// The program lets its background fills run only on a screen of more than 16
// colours; every surface holds 24-bit colour, and a pixel read gives back any
// of them exactly.
TEST_F(PlatDraw, DeviceCapabilitiesReportTrueColourForWindowsAndSurfaces) {
  plat::Surface s = plat::createsurface(8, 8);
  ASSERT_NE(s, nullptr);
  for (plat::Dc d : {dc, plat::surfacedc(s)}) {
    EXPECT_EQ(plat::getdevicecaps(d, plat::DeviceCap::colours), 1 << 24);
    EXPECT_EQ(plat::getdevicecaps(d, plat::DeviceCap::palettesize), 0);
    EXPECT_EQ(plat::getdevicecaps(d, plat::DeviceCap::bitsperpixel), 24);
  }
  const Colour odd = plat::rgb(1, 254, 127);
  plat::setpixel(dc, 3, 3, odd);
  EXPECT_EQ(px(3, 3), odd);
  plat::Dc gone = plat::surfacedc(s);
  ASSERT_TRUE(plat::deletesurface(s));
  EXPECT_EQ(plat::getdevicecaps(gone, plat::DeviceCap::colours), 0);
}

}  // namespace
