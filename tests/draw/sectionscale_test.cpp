// The shared horizontal scale of a display: whole-pixel line length, the general array's span, and the font it measures with.
#include <cmath>

#include "draw_fixture.h"

namespace {

using drawtest::DrawFixture;

class SectionScaleTest : public DrawFixture {
 protected:
  void TearDown() override {
    if (dispset.textfont) deletefonts(dc, dispset);
    DrawFixture::TearDown();
  }
  // Average character width of a font, measured on a surface of its own.
  static int widthof(plat::Font f) {
    plat::Surface s = plat::createsurface(8, 8);
    plat::Dc sdc = plat::surfacedc(s);
    plat::selectobject(sdc, f);
    plat::TextMetrics tm;
    plat::gettextmetrics(sdc, &tm);
    plat::deletesurface(s);
    return tm.avecharwidth;
  }
};

TEST_F(SectionScaleTest, LineLengthIsWholePixelsOverTheIntervalsOrTheGeneralSpan) {
  std::vector<float> xelec(32);
  for (int i = 0; i < 32; ++i) xelec[i] = 10.0f + 2.5f * i;
  xelec[31] = 10.0f + 47.5f;  // a general line: 19 unit spacings of 2.5 m from end to end
  struct Case {
    const char* id;
    int arraytype, general, inspacings;
    float intervals;  // what the width is divided by
  };
  const Case cases[] = {
      {"dipole-dipole", 5, 0, 1, 31.0f},
      {"general array", 11, 0, 1, 19.0f},
      {"general array in metres", 11, 0, 0, 47.5f},
      {"general array, general flag set", 11, 1, 1, 31.0f},
  };
  plat::Window w = makewindow(1000, 700);
  plat::Dc wdc = plat::getdc(w);
  plat::TextMetrics tm;
  plat::gettextmetrics(wdc, &tm);
  const float width = 1000.0f - 100 - 40 - tm.avecharwidth;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SectionScale out;
    const float scale = calxspac(c.inspacings, c.arraytype, c.general, xelec.data(), 2.5f, 32, 100, 40, out, w, wdc);
    EXPECT_EQ(out.clientwidth, 1000);
    EXPECT_EQ(out.clientheight, 700);
    EXPECT_EQ(out.charwidth, tm.avecharwidth);
    EXPECT_EQ(out.charheight, tm.height);
    EXPECT_FLOAT_EQ(out.xspac, width / c.intervals);
    // The line takes whole pixels, within half a pixel of the width.
    EXPECT_LE(std::fabs(out.xlength - width), 0.5f);
    EXPECT_FLOAT_EQ(scale * c.intervals, static_cast<float>(out.xlength));
  }
  // Fewer than two electrodes: one interval, no division by zero.
  SectionScale out;
  const float one = calxspac(1, 5, 0, xelec.data(), 2.5f, 1, 100, 40, out, w, wdc);
  EXPECT_FLOAT_EQ(one, static_cast<float>(out.xlength));
}

TEST_F(SectionScaleTest, LowWindowsMeasureWithTheTextFont) {
  ASSERT_EQ(makefonts(dc, 26, dispset), 0);
  const int textwidth = widthof(dispset.textfont);
  for (int height : {549, 550}) {
    SCOPED_TRACE(height);
    plat::Window w = makewindow(800, height);
    plat::Dc wdc = plat::getdc(w);
    plat::TextMetrics own;
    plat::gettextmetrics(wdc, &own);
    ASSERT_NE(own.avecharwidth, textwidth);  // the window's own font differs
    SectionScale out;
    calxspac(1, 5, 0, nullptr, 1.0f, 24, 50, 50, out, w, wdc);
    EXPECT_EQ(out.charwidth, height < 550 ? textwidth : own.avecharwidth);
    const plat::Font selected = plat::selectobject(wdc, plat::stockfont(plat::StockFont::system));
    EXPECT_EQ(selected == dispset.textfont, height < 550);
  }
}

}  // namespace
