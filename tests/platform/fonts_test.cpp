// Fonts: the size rule against the font files' own tables, the same pixels in a fresh process, Symbol, UTF-8, extents, cache.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform_fixture.h"

namespace {

using plattest::PlatformFixture;

const char* const kSansFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Design figures read straight from a TrueType file's tables.
struct TtfFigures {
  int upem = 0, ascender = 0, descender = 0, avgwidth = 0;
};

bool readttf(const std::string& path, TtfFigures* f) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12) return false;
  auto u16 = [&](size_t o) { return static_cast<int>(b[o] << 8 | b[o + 1]); };
  auto s16 = [&](size_t o) { return static_cast<int>(static_cast<int16_t>(u16(o))); };
  auto u32 = [&](size_t o) { return static_cast<size_t>(u16(o)) << 16 | static_cast<size_t>(u16(o + 2)); };
  int ntables = u16(4);
  for (int i = 0; i < ntables; ++i) {
    size_t rec = 12 + 16 * static_cast<size_t>(i);
    std::string tag(b.begin() + static_cast<long>(rec), b.begin() + static_cast<long>(rec) + 4);
    size_t off = u32(rec + 8);
    if (tag == "head") f->upem = u16(off + 18);
    if (tag == "hhea") {
      f->ascender = s16(off + 4);
      f->descender = s16(off + 6);
    }
    if (tag == "OS/2") f->avgwidth = s16(off + 2);
  }
  return f->upem > 0;
}

class PlatFonts : public PlatformFixture {};

// A positive height is the cell height; the pixel size is the integer that
// makes the design's ascender-to-descender span that height.
TEST_F(PlatFonts, ArialMetricsFollowTheSizeRuleOfTheFontFile) {
  TtfFigures f;
  if (!readttf(kSansFile, &f)) GTEST_SKIP() << "Liberation Sans not installed";
  EXPECT_EQ(plat::fontfile("Arial", false, false), kSansFile);
  for (int height : {14, 16}) {
    SCOPED_TRACE(height);
    double span = f.ascender - f.descender;
    int ppem = static_cast<int>(std::floor(height * f.upem / span + 0.5));
    int ascent = static_cast<int>(std::floor(height * f.ascender / span + 0.5));
    int avg = static_cast<int>(std::floor(f.avgwidth * double(ppem) / f.upem + 0.5));
    plat::Font font = plat::createfont("Arial", height, 500);
    plat::selectobject(dc, font);
    plat::TextMetrics tm;
    ASSERT_TRUE(plat::gettextmetrics(dc, &tm));
    EXPECT_EQ(tm.height, height);
    EXPECT_EQ(tm.ascent, ascent);
    EXPECT_EQ(tm.descent, height - ascent);
    EXPECT_EQ(tm.avecharwidth, avg);
    EXPECT_EQ(tm.internalleading, height - ppem);
    plat::selectobject(dc, plat::stockfont(plat::StockFont::system));
    plat::deleteobject(font);
  }
}

// The text rendered at both sizes as rows of '#' and '.', one line per row.
std::string rendering(plat::Window win, plat::Dc dc) {
  std::string out;
  for (int height : {14, 16}) {
    plat::Font font = plat::createfont("Arial", height, 500);
    plat::selectobject(dc, font);
    plat::Brush white = plat::stockbrush(plat::StockBrush::white);
    plat::fillrect(dc, plat::Rect{0, 0, 200, 150}, white);
    plat::textout(dc, 2, 2, "Quitting W 0.5 ohm.m", -1);
    plat::Size ext = plat::gettextextent(dc, "Quitting W 0.5 ohm.m", -1);
    out += std::to_string(ext.cx) + "x" + std::to_string(ext.cy) + "\n";
    for (int y = 0; y < ext.cy + 4; ++y) {
      for (int x = 0; x < ext.cx + 4; ++x) out += plat::headless::pixel(win, x, y) == plat::kBlack ? '#' : '.';
      out += '\n';
    }
    plat::selectobject(dc, plat::stockfont(plat::StockFont::system));
    plat::deleteobject(font);
  }
  return out;
}

// Run by FreshProcessDrawsTheSamePixels in a new process; skipped otherwise.
TEST_F(PlatFonts, ChildDumpsItsRendering) {
  const char* out = std::getenv("KAL_FONT_DUMP");
  if (!out) GTEST_SKIP() << "only run as the child of FreshProcessDrawsTheSamePixels";
  std::ofstream(out) << rendering(win, dc);
}

TEST_F(PlatFonts, FreshProcessDrawsTheSamePixels) {
  std::string mine = rendering(win, dc);
  std::string again = rendering(win, dc);  // now from the glyph cache
  EXPECT_EQ(mine, again);
  EXPECT_NE(mine.find('#'), std::string::npos);
  std::string dump = ::testing::TempDir() + "/platfonts_dump.txt";
  std::remove(dump.c_str());
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("KAL_FONT_DUMP", dump.c_str(), 1);
    // A sharded run hands its shard to the child, whose one test would then
    // fall to the first shard only.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    unsetenv("GTEST_SHARD_STATUS_FILE");
    execl("/proc/self/exe", "kaltests", "--gtest_filter=PlatFonts.ChildDumpsItsRendering", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(dump);
  std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(mine, theirs);
  std::remove(dump.c_str());
}

// Capital Omega stands on two feet at the ends of its base line and is open
// in the middle; a 'W' meets the base line at two inner points.
TEST_F(PlatFonts, SymbolFaceDrawsCapitalOmegaForW) {
  auto baseline = [&](const char* face) {
    plat::Font font = plat::createfont(face, 60, 400);
    plat::selectobject(dc, font);
    plat::Brush white = plat::stockbrush(plat::StockBrush::white);
    plat::fillrect(dc, plat::Rect{0, 0, 200, 150}, white);
    plat::textout(dc, 10, 10, "W", 1);
    // The lowest row holding ink, and its ink runs.
    int left = 200, right = -1, lowest = -1;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        if (plat::getpixel(dc, x, y) == plat::kBlack) {
          lowest = std::max(lowest, y);
          left = std::min(left, x);
          right = std::max(right, x);
        }
    std::string row;
    for (int x = left; x <= right; ++x) row += plat::getpixel(dc, x, lowest) == plat::kBlack ? '#' : '.';
    plat::selectobject(dc, plat::stockfont(plat::StockFont::system));
    plat::deleteobject(font);
    return row;
  };
  std::string omega = baseline("Symbol");
  std::string w = baseline("Arial");
  ASSERT_GT(omega.size(), 20u);
  EXPECT_EQ(omega.front(), '#') << omega;
  EXPECT_EQ(omega.back(), '#') << omega;
  EXPECT_EQ(omega[omega.size() / 2], '.') << omega;
  EXPECT_EQ(w.front(), '.') << w;
  EXPECT_EQ(w.back(), '.') << w;
}

TEST_F(PlatFonts, TextExtentIsTheSumOfTheCharacterAdvances) {
  for (const char* face : {"System", "Arial", "Courier New", "Times New Roman"}) {
    SCOPED_TRACE(face);
    plat::Font font = plat::createfont(face, 16, 500);
    plat::selectobject(dc, font);
    const char* text = "Quitting ";
    int sum = 0;
    for (const char* p = text; *p; ++p) sum += plat::gettextextent(dc, p, 1).cx;
    plat::Size ext = plat::gettextextent(dc, text, -1);
    EXPECT_EQ(ext.cx, sum);
    EXPECT_EQ(ext.cy, 16);
    plat::Font again = plat::createfont(face, 16, 500);
    plat::selectobject(dc, again);
    EXPECT_EQ(plat::gettextextent(dc, text, -1).cx, ext.cx);
    plat::selectobject(dc, plat::stockfont(plat::StockFont::system));
    plat::deleteobject(font);
    plat::deleteobject(again);
  }
  // The system fonts are fixed-pitch: every character has the average width.
  plat::selectobject(dc, plat::stockfont(plat::StockFont::systemfixed));
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  EXPECT_EQ(plat::gettextextent(dc, "Quitting ", -1).cx, 9 * tm.avecharwidth);
  EXPECT_EQ(plat::gettextextent(dc, "iiiiiiiii", -1).cx, plat::gettextextent(dc, "WWWWWWWWW", -1).cx);
}

// Text is UTF-8: "ü" (two bytes) draws the one glyph of U+00FC, exactly as
// the font engine renders it, not "Ã¼". A byte outside any UTF-8 sequence
// (a Latin-1 title of an older file) still draws its own character, and a
// character the font lacks draws one replacement box.
TEST_F(PlatFonts, Utf8TextDrawsOneGlyphPerCharacter) {
  plat::FontSpec spec;
  spec.face = "Arial";
  spec.height = 40;
  const plat::ResolvedFont rf = plat::resolvefont(spec);
  if (!rf.fs) GTEST_SKIP() << "no font file for Arial";
  plat::Font font = plat::createfont(spec);
  plat::selectobject(dc, font);
  // The ink of a text drawn at (10, 10), as rows of '#' and '.'.
  auto ink = [&](const char* text) {
    clear();
    plat::textout(dc, 10, 10, text, -1);
    std::string out;
    for (int y = 0; y < 60; ++y, out += '\n')
      for (int x = 0; x < 120; ++x) out += px(x, y) == plat::kBlack ? '#' : '.';
    return out;
  };
  // U+00FC straight from the font engine, placed as text places glyphs.
  const plat::Glyph& g = rf.fs->glyph(0xFC);
  std::string expected;
  for (int y = 0; y < 60; ++y, expected += '\n')
    for (int x = 0; x < 120; ++x) {
      const int gx = x - 10 - g.left, gy = y - (10 + rf.tm.ascent - g.top);
      expected += gx >= 0 && gy >= 0 && gx < g.width && gy < g.rows && g.pixel(gx, gy) ? '#' : '.';
    }
  ASSERT_NE(expected.find('#'), std::string::npos);
  EXPECT_EQ(ink("ü"), expected);
  EXPECT_EQ(plat::gettextextent(dc, "ü", -1).cx, g.advance);
  EXPECT_EQ(ink("\xFC"), expected);  // the Latin-1 byte alone
  EXPECT_NE(ink("Ã¼"), expected);

  // Two characters Liberation Sans lacks: one box each, the same box.
  const std::string box = ink("北");
  EXPECT_NE(box.find('#'), std::string::npos);
  EXPECT_EQ(ink("一"), box);
  EXPECT_EQ(plat::gettextextent(dc, "北", -1).cx, rf.fs->glyph(0x4E00).advance);
  EXPECT_NE(plat::gettextextent(dc, "北", -1).cx, plat::gettextextent(dc, "åŒ—", -1).cx);
  plat::selectobject(dc, plat::stockfont(plat::StockFont::system));
  plat::deleteobject(font);
}

TEST_F(PlatFonts, DrawingTheSameTextAgainRendersNoNewGlyphs) {
  plat::Font font = plat::createfont("Times New Roman", 23, 700);
  plat::selectobject(dc, font);
  plat::textout(dc, 0, 0, "Inversion status window", -1);
  long after = plat::glyphsrendered();
  for (int i = 0; i < 10; ++i) plat::textout(dc, 0, 20, "status window Inversion", -1);
  EXPECT_EQ(plat::glyphsrendered(), after);
  plat::textout(dc, 0, 40, "Z", 1);
  EXPECT_EQ(plat::glyphsrendered(), after + 1);
  plat::selectobject(dc, plat::stockfont(plat::StockFont::system));
  plat::deleteobject(font);
}

}  // namespace
