// readifilesip, inversion results: files written by the results writers for
// a model and calculated data chosen here, read back to every model value,
// boundary, depth and calculated value; RMS errors recomputed on
// hand-worked data; kept iterations; time-lapse series; the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cyldisplay/cylreadtestutil.h"
#include "data/ipconvert.h"
#include "data/numeric.h"
#include "forward/modelgeometry.h"
#include "invert/resultsfile.h"
#include "invert/resultstestutil.h"
#include "sip/resultssip.h"

namespace {

using cylreadtest::CylReaderFixture;
using cylreadtest::head;
using cylreadtest::rows;
namespace hl = plat::headless;

// Surface layers: bottoms (unit spacings) and the inner boundaries (electrode numbers) of each layer.
void surfacelayers(ModelGeometry& g, const std::vector<float>& zd, const std::vector<std::vector<int>>& inner) {
  // The number of layers comes from the outer list, so a layer made of a single block still needs
  // its own empty list.
  g.nlayers = static_cast<int>(inner.size());
  // Must be set before the loop below, where cmidx uses it to find the row of a layer in xblock.
  g.stride = 42;
  g.nblocks = 0;
  for (size_t l = 0; l < inner.size(); ++l) {
    // Inner boundaries separate blocks, so n of them make n + 1 blocks: {3, 6} gives three, {}
    // gives one, and the two layers together four.
    g.nblay[l] = static_cast<int>(inner[l].size()) + 1;
    g.nblocks += g.nblay[l];
    // cmidx counts columns and layers from 1. The first inner boundary goes to column 2, because
    // column 1 is the left edge of the layer, which is not set here.
    for (size_t j = 0; j < inner[l].size(); ++j)
      g.xblock[cmidx(static_cast<int>(j) + 2, static_cast<int>(l) + 1, g.stride)] = inner[l][j];
  }
  for (size_t k = 0; k < zd.size(); ++k) g.zd[k] = zd[k];
}

// A Wenner line of 24 data given spacing-fastest (not in level order):
// datum d = 3 (e - 1) + (a - 1) at first electrode e, spacing a, with ntime
// series of measured values 100 + 10 a + e + 1000 k.
struct Line : resultstest::SmallRun {
  explicit Line(int ntime = 1) : SmallRun(12) {
    head("Results line", kWenner, 2.0f, 10.0f);
    std::vector<resultstest::StdDatum> d;
    for (int e = 1; e <= 8; ++e)
      for (int a = 1; a <= 3; ++a) {
        // One measured value for each series, the first series at k = 0. The order of this vector
        // is the order of the series in the file.
        std::vector<float> v;
        for (int k = 0; k < ntime; ++k) v.push_back(measured(e, a, k));
        d.push_back({e, a, 1, v});
      }
    standard(d);
    // The bottom of 1.25 given for the second layer differs on purpose from the 1.0 the reader is
    // expected to show, which it works out from the layer above.
    surfacelayers(g, {0, 0.5f, 1.25f}, {{3, 6}, {}});
  }
  // Tens carry the spacing, units the first electrode and thousands the series, so a misplaced
  // value is easy to recognise: electrode 2, spacing 3 in the second series is 1132.
  static float measured(int e, int a, int k) { return 100.0f + 10.0f * a + e + 1000.0f * k; }
  // Four blocks fit between iterations ten apart, so no two blocks of the kept iterations share a
  // value within a series. Block 3 of iteration 2 in the second series is 20 + 3 + 0.25 + 300 =
  // 323.25.
  static float modelvalue(int it, int b, int k) { return 10.0f * it + b + 0.25f + 300.0f * k; }
  // Here d counts the data in the order they were given to the writer, not the order the reader
  // stores them in. Datum 8 of iteration 2 in the second series is 100 + 1 + 1 + 1000 = 1102.
  static float calcvalue(int it, int d, int k) { return 100.0f + 0.5f * it + 0.125f * d + 1000.0f * k; }
};

// Shared by the tests below: it writes result files with known values and finds the place where
// the reader should have put each one.
class SipResults : public CylReaderFixture {
 protected:
  SipResults() { cap = readertest::testcapacity(); }
  // The entry of the datum at first electrode e and spacing a after the read.
  size_t entryof(int e, int a) const {
    // Searches by position and spacing because the reader's order differs from the order of the
    // line. Exact comparison is enough, since both are small whole numbers.
    for (int i = 0; i < w.mdata; ++i)
      if (w.datpos[static_cast<size_t>(i)] == e && w.datspac[static_cast<size_t>(i)] == a) return static_cast<size_t>(i);
    // FAIL() cannot be used in a function that returns a value. ADD_FAILURE records the failure
    // and lets the test go on, and entry 0 keeps the caller's index within the arrays.
    ADD_FAILURE() << "no datum at " << e << " " << a;
    return 0;
  }
  // Index into the model and calculated arrays, with b and it counted from 1 and k from 0. Each
  // iteration takes maxdata places and each series 25 iterations. With maxdata 200, block 2 of
  // iteration 3 in the second series is at 1 + 200 x (2 + 25) = 5401.
  size_t at(int b, int it, int k) const {
    return static_cast<size_t>(b - 1) + static_cast<size_t>(w.maxdata) * static_cast<size_t>(it - 1 + 25 * k);
  }
  // Writes niter blocks of the line, the series by mode.
  void write(Line& line, const std::string& path, int niter, int ntime = 1, int mode = kTimeSimultaneous) {
    const SurveyData& s = line.s;
    const int nb = line.g.nblocks, m = s.mdata;
    // The call for iteration 0 has to come first, as it writes the part of the file that precedes
    // the iteration blocks.
    PrintResCall c = line.res(path, 0);
    c.ntime = ntime;
    c.tsmode = mode;
    c.rms = 0.05f;
    // An assertion that fails here leaves only this helper; the calling test carries on and will
    // then fail on reading the incomplete file.
    ASSERT_EQ(printres(c), 0);
    // A sequential inversion writes the later series after every block of the first.
    const int passes = mode == kTimeSequential ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass)
      for (int it = 1; it <= niter; ++it) {
        // Both arrays hold the series one after another: series k starts at k * nb in the model
        // and at k * m in the calculated values.
        std::vector<float> model(static_cast<size_t>(ntime * nb)), calc(static_cast<size_t>(ntime * m));
        for (int k = 0; k < ntime; ++k) {
          for (int b = 1; b <= nb; ++b) model[static_cast<size_t>(k * nb + b - 1)] = Line::modelvalue(it, b, k);
          for (int d = 0; d < m; ++d) calc[static_cast<size_t>(k * m + d)] = Line::calcvalue(it, d, k);
        }
        // One RMS value for each series after the first. The lower bound of 1 keeps the array from
        // being empty when there is a single series. The value 0.0625 comes back as 6.25 percent.
        std::vector<float> later(static_cast<size_t>(std::max(ntime - 1, 1)), 0.0625f);
        PrintResCall b = line.res(path, it);
        b.ntime = ntime;
        // In a sequential inversion the first pass writes the blocks of the first series and the
        // second pass the sections of the later ones. Two iterations thus give block 1, block 2,
        // section 1, section 2.
        b.tsmode = mode == kTimeSequential ? (pass == 0 ? kTimeSequential : kTimeSection) : kTimeSimultaneous;
        b.rms = 0.04f;
        b.rmslater = later.data();
        b.model = model.data();
        b.calc = calc.data();
        ASSERT_EQ(printres(b), 0);
      }
  }
  // 100 x the RMS of ln(m / c) over the data of series k of iteration it, from the values written.
  static float expectedrms(const Line& line, int it, int k) {
    // The sum is kept in double so that rounding stays far below the tolerance of 0.001 used by
    // the tests.
    double sum = 0;
    for (int d = 0; d < line.s.mdata; ++d) {
      // Undoes the spacing-fastest numbering: d = 7 gives electrode 1 + 7 / 3 = 3 and spacing 1 +
      // 7 % 3 = 2.
      const int e = 1 + d / 3, a = 1 + d % 3;
      const double e1 = std::log(double{Line::measured(e, a, k)} / Line::calcvalue(it, d, k));
      sum += e1 * e1;
    }
    return static_cast<float>(100.0 * std::sqrt(sum / line.s.mdata));
  }
};

// Writes more iterations than the window keeps. The first 25 must be stored, and the surplus must
// be passed over without disturbing them or the text that follows.
TEST_F(SipResults, ThirtyIterationsKeepTwentyFiveWithModelBoundariesAndCalculatedValues) {
  Line line;
  resultstest::EmptyFile file;
  write(line, file.path, 30);
  {
    // A trailer after the thirtieth block.
    std::FILE* f = std::fopen(file.path.c_str(), "ab");
    // Placed after block 30, so the reader can find it only by getting past the five blocks it
    // does not keep. The water flag checked below shows that it did.
    const std::string trailer = "WATER LAYER PRESENT\r\n1\r\n25.50,1.00,2.00,3.00,1\r\n";
    std::fwrite(trailer.data(), 1, trailer.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.waterflag, 1);
  EXPECT_NEAR(w.waterv4, 1.5f, 1e-5);  // 3 m over the unit spacing of 2
  ASSERT_EQ(w.mdata, 24) << hl::transcripttext();
  EXPECT_TRUE(hasline("Reading inversion results.")) << hl::transcripttext();
  EXPECT_TRUE(hasline("The model has 2 layers and 4 blocks."));
  EXPECT_EQ(w.nitfile, 25);
  EXPECT_EQ(w.nlayers, 2);
  EXPECT_EQ(w.nblocks, 4);
  EXPECT_EQ(w.layerblk[0], 3);
  EXPECT_EQ(w.layerblk[1], 1);
  EXPECT_FLOAT_EQ(w.layerdepth[0], 0);
  EXPECT_NEAR(w.layerdepth[1], 0.5f, 1e-4);
  EXPECT_NEAR(w.layerdepth[2], 1.0f, 1e-4);  // two layers: the thickness of the one above again
  // Entry 0 belongs to the left edge of the first layer, so the inner boundaries 3 and 6 come back
  // at entries 1 and 2.
  EXPECT_EQ(w.blkindex[1], 3);
  EXPECT_EQ(w.blkindex[2], 6);
  // Also guards against surplus blocks being stored: a twenty-sixth iteration would land where the
  // second series begins, and one written over an earlier slot would change the values checked
  // here.
  for (int it = 1; it <= 25; ++it) {
    for (int b = 1; b <= 4; ++b) EXPECT_NEAR(w.modelall[at(b, it, 0)], Line::modelvalue(it, b, 0), 0.005) << it;
    for (int d = 0; d < 24; ++d) {
      const size_t i = entryof(1 + d / 3, 1 + d % 3);
      // entryof counts from 0 while at() counts from 1, hence the added 1.
      EXPECT_NEAR(w.calcall[at(static_cast<int>(i) + 1, it, 0)], Line::calcvalue(it, d, 0), 0.0005) << d;
    }
    // The writer was given an RMS of 0.04, that is 4 percent. The expected value comes from the
    // data instead, so a reader that merely copied the printed figure would fail.
    EXPECT_NEAR(w.rmsiter[static_cast<size_t>(it - 1)], expectedrms(line, it, 0), 0.001) << it;
  }
  EXPECT_TRUE(hasline("Reading of file has been completed."));
}

TEST_F(SipResults, FileWithoutResultsShowsTheDataAlone) {
  Line line;
  resultstest::EmptyFile file;
  {
    std::string text = head("1\n", 21) + rows(21, 0, 1, 1) + "0\n0\n0\n0\n" + std::string(100, ' ');
    std::FILE* f = std::fopen(file.path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // A leftover from an imagined earlier read; the zero expected below shows that the reader resets
  // the count even when a file has no results.
  w.nblocks = 7;
  EXPECT_EQ(readfile(file.path), 0);
  EXPECT_TRUE(hasline("No inversion results.")) << hl::transcripttext();
  EXPECT_EQ(w.nblocks, 0);
  EXPECT_EQ(w.nitfile, 0);
  EXPECT_EQ(w.mdata, 21);
}

TEST_F(SipResults, FiveLayersGetTheLastDepthExtrapolated) {
  Line line;
  // Six depths for five layers. The last, 99, must not come back, since the reader works out the
  // bottom of the lowest layer itself.
  surfacelayers(line.g, {0, 1, 2.5f, 4.5f, 7, 99}, {{}, {}, {}, {}, {}});
  resultstest::EmptyFile file;
  write(line, file.path, 1);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.nlayers, 5);
  EXPECT_NEAR(w.layerdepth[4], 7.0f, 1e-4);
  // The last two known thicknesses are 4.5 - 2.5 = 2 and 7 - 4.5 = 2.5. The next one keeps their
  // ratio, 2.5 x 2.5 / 2 = 3.125, so the bottom lies at 10.125.
  EXPECT_NEAR(w.layerdepth[5], 7.0f + 2.5f * 2.5f / 2.0f, 1e-4);
}

// Hand-worked RMS: measured 100, 0, 0 and 50 elsewhere against calculated
// 110, 0, 5 and 50.
TEST_F(SipResults, RecomputedRmsOnHandWorkedData) {
  Line line(2);
  line.timeseries("Hours", {5});
  const int m = line.s.mdata;
  // Replaces the measured values of both series before anything is written, so that both start
  // from the same data and differ only in how their RMS is worked out.
  for (int k = 0; k < 2; ++k)
    for (int d = 0; d < m; ++d) line.s.ares[static_cast<size_t>(k * m + d)] = d == 0 ? 100.0f : d <= 2 ? 0.0f : 50.0f;
  resultstest::EmptyFile file;
  PrintResCall c = line.res(file.path, 0);
  c.ntime = 2;
  ASSERT_EQ(printres(c), 0);
  // Eight model values are two series of four blocks, and the single entry of later belongs to the
  // second series.
  std::vector<float> model(8, 50.0f), calc(static_cast<size_t>(2 * m), 50.0f), later{0.125f};
  for (int k = 0; k < 2; ++k) {
    calc[static_cast<size_t>(k * m)] = 110;
    calc[static_cast<size_t>(k * m + 1)] = 0;
    calc[static_cast<size_t>(k * m + 2)] = 5;
  }
  PrintResCall b = line.res(file.path, 1);
  b.ntime = 2;
  b.rms = 0.1234f;
  b.rmslater = later.data();
  b.model = model.data();
  b.calc = calc.data();
  ASSERT_EQ(printres(b), 0);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  const double l = std::log(100.0 / 110.0);
  // The logarithm is about -0.0953 and its square 0.0091. In the first series the zero data add 4
  // to the sum, which gives about 40.87 percent. The 21 data of 50 against 50 add nothing but
  // still count in the 24.
  EXPECT_NEAR(w.rmsiter[0], 100.0 * std::sqrt((l * l + 4.0) / 24.0), 1e-3);
  // Index 25 is iteration 1 of the second series. Without the 4 the result is about 1.95 percent,
  // far from the 12.5 percent handed to the writer, so this series is recomputed as well.
  EXPECT_NEAR(w.rmsiter[25], 100.0 * std::sqrt(l * l / 24.0), 1e-3);  // later series: 0 and 5 give 0
  EXPECT_EQ(w.seqiter, 1);
}

// Each iteration block holds all three series. Values that differ by series show that none ends up
// in the place of another.
TEST_F(SipResults, SimultaneousSeriesLandByTheirIndex) {
  Line line(3);
  line.timeseries("Days", {2.5f, 7.0f});
  resultstest::EmptyFile file;
  write(line, file.path, 2, 3, kTimeSimultaneous);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.ntime, 3);
  EXPECT_EQ(w.timeinv, 0);
  EXPECT_TRUE(hasline("Simultaneous inversion of time series."));
  EXPECT_EQ(w.nitfile, 2);
  // Every block contains the later series too, so their count of iterations equals that of the
  // first series.
  EXPECT_EQ(w.seqiter, 2);
  for (int k = 0; k < 3; ++k)
    for (int it = 1; it <= 2; ++it) {
      for (int b = 1; b <= 4; ++b) EXPECT_NEAR(w.modelall[at(b, it, k)], Line::modelvalue(it, b, k), 0.05) << k;
      for (int d = 0; d < 24; ++d) {
        const size_t i = entryof(1 + d / 3, 1 + d % 3);
        EXPECT_NEAR(w.calcall[at(static_cast<int>(i) + 1, it, k)], Line::calcvalue(it, d, k), 0.0005) << k;
      }
      // The RMS array has 25 places for each series, so the third series starts at 50. All the
      // series are recomputed here, unlike the later ones of a sequential inversion.
      EXPECT_NEAR(w.rmsiter[static_cast<size_t>(it - 1 + 25 * k)], expectedrms(line, it, k), 0.001) << k;
    }
}

// The later series stand in sections of their own after all blocks of the first series. The test
// checks the whole file and then the same file cut short at five places.
TEST_F(SipResults, SequentialSeriesComeFromTheirSections) {
  Line line(3);
  line.timeseries("Days", {2.5f, 7.0f});
  resultstest::EmptyFile file;
  write(line, file.path, 2, 3, kTimeSequential);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.timeinv, 1);
  EXPECT_TRUE(hasline("Sequential inversion of time series."));
  EXPECT_TRUE(hasline("Checking sequential time series inversion results."));
  EXPECT_EQ(w.nitfile, 2);
  EXPECT_EQ(w.seqiter, 2);
  for (int k = 0; k < 3; ++k)
    for (int it = 1; it <= 2; ++it) {
      for (int b = 1; b <= 4; ++b) EXPECT_NEAR(w.modelall[at(b, it, k)], Line::modelvalue(it, b, k), 0.05) << k;
      for (int d = 0; d < 24; ++d) {
        const size_t i = entryof(1 + d / 3, 1 + d % 3);
        EXPECT_NEAR(w.calcall[at(static_cast<int>(i) + 1, it, k)], Line::calcvalue(it, d, k), 0.0005) << k;
      }
    }
  // The later series keep the file's RMS values.
  EXPECT_NEAR(w.rmsiter[25], 6.25f, 0.005);
  // Index 51 is iteration 2 of the third series, 1 + 25 x 2.
  EXPECT_NEAR(w.rmsiter[51], 6.25f, 0.005);
  // The first series is still recomputed from its data; the 4 percent given to the writer does not
  // appear.
  EXPECT_NEAR(w.rmsiter[0], expectedrms(line, 1, 0), 0.001);

  // Cut inside a section, the file keeps both iterations of the first
  // series and the sections whole before the cut; the box says so. Cut
  // where the first series or a section ends, the completion lines say
  // where the run ended and name what is shown in the same words.
  const std::string text = resultstest::filetext(file.path);
  const size_t first = text.find("SEQUENTIAL"), second = text.find("SEQUENTIAL", first + 1);
  // Checking the second position is enough for both: if the first search fails, first + 1 wraps
  // round to 0 and the second search fails as well.
  ASSERT_NE(second, std::string::npos);
  // cut is the number of bytes kept, and sections the number of iterations of the later series
  // that remain complete before it.
  struct Case {
    size_t cut;
    int sections;
    const char* box;    // or, without one,
    const char* ended;  // the completion lines
  };
  // A cut before the calculated values of a section leaves that section incomplete, so it is not
  // counted: in section 1 nothing remains of the later series, in section 2 one iteration does. A
  // cut at a title, or just after one, loses no started iteration, so it is reported as the end of
  // the run and not as damage.
  const Case cases[] = {
      {text.find("CALCULATED", first), 0,
       "The file ends inside iteration 1 of the later time series.\n"
       "Iterations 1 to 2 of the first time series are shown; the later time series hold no complete iteration.",
       ""},
      {text.find("CALCULATED", second), 1,
       "The file ends inside iteration 2 of the later time series.\n"
       "Iterations 1 to 2 of the first time series and iteration 1 of the later time series are shown.",
       ""},
      {first, 0, "",
       "Reading of file has been completed. The run that wrote it ended after iteration 2.\n"
       "Iterations 1 to 2 of the first time series are shown; the later time series hold no complete iteration."},
      {second, 1, "",
       "Reading of file has been completed. The run that wrote it ended after iteration 1 of the later time series.\n"
       "Iterations 1 to 2 of the first time series and iteration 1 of the later time series are shown."},
      {text.find("ITERATION", second), 1, "",  // after the title of a section that never came
       "Reading of file has been completed. The run that wrote it ended after iteration 1 of the later time series.\n"
       "Iterations 1 to 2 of the first time series and iteration 1 of the later time series are shown."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    // No padding may be added, because the place where the text stops is what is being tested.
    EXPECT_EQ(readtext(text.substr(0, c.cut), false), 0);
    // All cuts lie after the blocks of the first series, so both of its iterations survive in each
    // case.
    EXPECT_EQ(w.nitfile, 2);
    EXPECT_EQ(w.seqiter, c.sections);
    const auto b = boxes();
    if (*c.box) {
      ASSERT_EQ(b.size(), 1u) << hl::transcripttext();
      EXPECT_EQ(b[0].text, c.box);
    } else {
      EXPECT_TRUE(b.empty()) << hl::transcripttext();
      const auto shown = drawn();
      ASSERT_GE(shown.size(), 2u);
      // The completion message is drawn as two separate lines and must be the last thing drawn.
      // The assertion above makes sure that two entries exist.
      const plat::TranscriptEntry &upper = shown[shown.size() - 2], &lower = shown.back();
      EXPECT_EQ(upper.text + "\n" + lower.text, c.ended);
      EXPECT_EQ(upper.colour, plat::rgb(0, 255, 0));
      EXPECT_EQ(lower.colour, plat::rgb(0, 255, 0));
      // Vertical positions grow downwards, so the second line has to have the larger y or it would
      // cover the first or stand above it.
      EXPECT_GT(lower.y, upper.y);
    }
  }
}

// A cylinder block: ring radii fall, and the innermost ring keeps the layout's
// three-radius rule: 0.25 + (0.25 - 0.4)^2 / (0.4 - 0.6) = 0.1375.
TEST_F(SipResults, CylinderRingsKeepTheRuleWhenRadiiFall) {
  resultstest::SmallRun run(12);
  run.head("Core sample", kWenner, 1.0f, 0.0f);
  std::vector<resultstest::StdDatum> data;
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e <= 8; ++e) data.push_back({e, a, 1, {20.0f + static_cast<float>(a + e)}});
  run.standard(data);
  run.s.cylflag = 1;
  run.s.cylradius = 2.5f;
  run.s.iss = 12;
  ModelGeometry& g = run.g;
  // Four rings of six blocks each give the 24 blocks. The stride of 7 leaves room in each row for
  // the seven boundaries that enclose six blocks.
  g.nlayers = 4;
  g.nblocks = 24;
  g.stride = 7;
  for (int l = 1; l <= 4; ++l) {
    g.nblay[static_cast<size_t>(l - 1)] = 6;
    for (int j = 1; j <= 6; ++j) g.xblockf[static_cast<size_t>(cmidx(j, l, 7))] = 0.5f * static_cast<float>(j);
  }
  // For a cylinder these are radii and fall towards the centre, where the surface layers above
  // have depths that grow.
  g.zd[0] = 1.0f;
  g.zd[1] = 0.6f;
  g.zd[2] = 0.4f;
  g.zd[3] = 0.25f;
  ColeColeModel model;
  model.nblocks = 24;
  for (int b = 0; b < 24; ++b) {
    model.rho0.push_back(10.0f + static_cast<float>(b));
    model.m.push_back(0);
    model.tau.push_back(1);
    model.c.push_back(0.5f);
  }
  // Every datum has a factor of 2 and a calculated value 0.5 above the measured one. After
  // division by the factor the two differ by 0.25, which is what the last check of this test
  // expects.
  std::vector<float> calc(24), datfac(24, 2.0f);
  for (size_t d = 0; d < 24; ++d) calc[d] = run.s.ares[d] + 0.5f;
  resultstest::EmptyFile file;
  PrintResSipCall c;
  c.path = file.path.c_str();
  c.s = &run.s;
  c.g = &g;
  c.model = &model;
  c.datfac = datfac.data();
  c.rms = 0.05f;
  ASSERT_EQ(printressip(c), 0);
  // The same call structure serves for the iteration block; only the iteration number and the
  // calculated values change.
  c.iteration = 1;
  c.calc = calc.data();
  ASSERT_EQ(printressip(c), 0);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.cylflag, 1);
  ASSERT_EQ(w.nitfile, 1);
  ASSERT_EQ(w.nlayers, 4);
  EXPECT_NEAR(w.layerdepth[1], 0.6f, 1e-4);
  EXPECT_NEAR(w.layerdepth[3], 0.25f, 1e-4);
  // Falling radii make both thicknesses negative, and the ratio rule still holds: -0.15 x -0.15 /
  // -0.2 = -0.1125, which takes the last radius from 0.25 to 0.1375.
  EXPECT_NEAR(w.layerdepth[4], 0.1375f, 1e-4);
  for (int b = 1; b <= 24; ++b) EXPECT_NEAR(w.modelall[at(b, 1, 0)], 9.0f + static_cast<float>(b), 0.005) << b;
  // Resistances written: the calculated value over the datum's factor, beside the measured one.
  for (int i = 0; i < 24; ++i)
    EXPECT_NEAR(w.calcall[at(i + 1, 1, 0)], w.measval[static_cast<size_t>(i)] + 0.25f, 0.001) << i;
}

// ---- IP and spectral IP from the spectral-IP writer --------------------------------------------

TEST_F(SipResults, SpectralBlockReadsComponentsColeColeAndRms) {
  // Three frequencies, each with a real and an imaginary part. The numbers are chosen so that the
  // misfit can be worked out by hand and every component can be traced to its datum.
  resultstest::SmallRun run(12);
  run.head("Spectral line", kDipoleDipole, 2.0f, 5.0f);
  std::vector<resultstest::StdDatum> data;
  for (int n = 1; n <= 3; ++n)
    for (int e = 1; e <= 8; ++e) data.push_back({e, 1, static_cast<float>(n), {50.0f + static_cast<float>(3 * e + n)}});
  run.standard(data);
  const size_t m = data.size();
  run.s.ipflag = 2;
  surfacelayers(run.g, {0, 0.5f, 1.0f}, {{3}, {}});
  ColeColeModel model;
  model.nblocks = 3;
  model.rho0 = {100, 200, 300};
  model.m = {0.0125f, 0.025f, 0.0375f};
  model.tau = {0.5f, 2.5f, 25};
  model.c = {0.25f, 0.5f, 0.75f};
  model.nfreq = 3;
  model.freq = {0.125f, 1.0f, 8.0f};
  model.componentmode = 2;
  std::vector<float> calc(m), calcre(3 * m), calcim(3 * m);
  // Measured and calculated real parts differ by 0.25 and imaginary parts by 0.125 for every datum
  // and frequency. The arrays are filled frequency by frequency, datum d of frequency f standing
  // at f * m + d.
  for (size_t d = 0; d < m; ++d) {
    calc[d] = 49.5f + static_cast<float>(d);
    for (size_t f = 0; f < 3; ++f) {
      run.s.sipre[f * m + d] = 40.0f + static_cast<float>(d) + 0.5f * static_cast<float>(f);
      run.s.sipim[f * m + d] = -1.0f - 0.25f * static_cast<float>(f);
      calcre[f * m + d] = 39.75f + static_cast<float>(d) + 0.5f * static_cast<float>(f);
      calcim[f * m + d] = -1.125f - 0.25f * static_cast<float>(f);
    }
  }
  resultstest::EmptyFile file;
  PrintResSipCall c;
  c.path = file.path.c_str();
  c.s = &run.s;
  c.g = &run.g;
  c.model = &model;
  c.ipflag = 1;
  c.rms = 0.05f;
  ASSERT_EQ(printressip(c), 0);
  c.iteration = 1;
  c.calc = calc.data();
  c.calcre = calcre.data();
  c.calcim = calcim.data();
  c.sipmisfit = 0.5f;
  ASSERT_EQ(printressip(c), 0);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.nitfile, 1);
  for (int b = 1; b <= 3; ++b) {
    const size_t k = static_cast<size_t>(b - 1);
    EXPECT_NEAR(w.modelall[at(b, 1, 0)], model.rho0[k], 0.005);
    // The writer is given the value as a fraction and the reader returns it times 1000, so 0.0125
    // becomes 12.5.
    EXPECT_NEAR(w.modelip[at(b, 1, 0)], 1000.0f * model.m[k], 0.05);
    EXPECT_NEAR(w.ccmodel1[at(b, 1, 0)], model.tau[k], 0.001);
    EXPECT_NEAR(w.ccmodel2[at(b, 1, 0)], model.c[k], 0.001);
  }
  double sum = 0;
  for (size_t d = 0; d < m; ++d) {
    for (size_t f = 0; f < 3; ++f) {
      const double e1 = double{run.s.sipre[f * m + d]} - calcre[f * m + d];
      const double e2 = double{run.s.sipim[f * m + d]} - calcim[f * m + d];
      sum += e1 * e1 + e2 * e2;
    }
  }
  // Each pair adds 0.0625 + 0.015625 = 0.078125, and the sum is divided by the number of pairs,
  // not of single parts. The result is about 0.2795.
  EXPECT_NEAR(w.iprms[0], std::sqrt(sum / (3.0 * m)), 1e-4);  // not in percent
  // Every datum's calculated components, matched by position and n.
  for (size_t d = 0; d < m; ++d) {
    size_t i = 0;
    // The reader may store the data in another order, so the entry is found by first electrode and
    // n factor. The latter was read back from text and is compared with a tolerance.
    for (; i < m; ++i)
      if (w.datpos[i] == data[d].first && std::fabs(w.nfac[i] - data[d].n) < 1e-3f) break;
    // Without a match i is left at m, which would point into the next frequency in the checks
    // below.
    ASSERT_LT(i, m);
    double smallest = 1e30;
    for (size_t f = 0; f < 3; ++f) {
      EXPECT_NEAR(w.sipcalc1[i + f * m], calcre[f * m + d], 1e-4);
      EXPECT_NEAR(w.sipcalc2[i + f * m], calcim[f * m + d], 1e-4);
      smallest = std::min(smallest, std::hypot(double{calcre[f * m + d]}, double{calcim[f * m + d]}));
    }
    // The calculated IP is the excess of the measured value over the smallest calculated
    // magnitude, divided by that magnitude. For the first datum, 54 against hypot(39.75, 1.125) =
    // 39.77 gives about 0.358.
    EXPECT_NEAR(w.calcip[at(static_cast<int>(i) + 1, 1, 0)], (w.measval[i] - smallest) / smallest, 1e-4);
    EXPECT_NEAR(w.calcall[at(static_cast<int>(i) + 1, 1, 0)], calc[d], 1e-4);
  }
}

// ---- the general array and IP files of the surface writers ---------------------------------------

// A set of the data-file reader with one iteration block whose calculated
// values are the measured ones: every calculated value must land beside its
// own measured value, whatever order the levels take.
class SurfaceWriters : public SipResults {
 protected:
  void layout(ModelGeometry& g, bool general) {
    // The arrays have to be allocated before the boundaries and depths are stored in them. If this
    // fails only layout returns, not the test that called it.
    ASSERT_EQ(allocmodelgeometry(g, 4, 40, 200), 0);
    g.nlayers = 2;
    g.stride = 42;
    g.nblay[0] = 3;
    g.nblay[1] = 1;
    g.nblocks = 4;
    g.zd[1] = 0.75f;
    // The general array has boundaries at any position and keeps them in xblockf; the other arrays
    // use electrode numbers in xblock. In both cases the two inner boundaries go to columns 2 and
    // 3 of layer 1.
    if (general) {
      g.xblockf[static_cast<size_t>(cmidx(2, 1, 42))] = 2.5f;
      g.xblockf[static_cast<size_t>(cmidx(3, 1, 42))] = 7.5f;
    } else {
      g.xblock[static_cast<size_t>(cmidx(2, 1, 42))] = 3;
      g.xblock[static_cast<size_t>(cmidx(3, 1, 42))] = 6;
    }
  }
};

TEST_F(SurfaceWriters, GeneralArrayBoundariesAndCalculatedValuesBesideTheirData) {
  readertest::Reader in(readertest::testcapacity());
  in.fixture("model_general.dat");
  // The data-file reader reports success with 1, whereas the results reader called further down
  // reports it with 0.
  ASSERT_EQ(in.result, 1) << in.ui.dump();
  SurveyData& s = in.s;
  ModelGeometry g;
  layout(g, true);
  resultstest::EmptyFile file;
  PrintResCall c;
  c.path = file.path.c_str();
  c.s = &s;
  c.g = &g;
  ASSERT_EQ(printres(c), 0);
  std::vector<float> model{11.5f, 12.5f, 13.5f, 14.5f};
  // Only the first mdata entries are copied, as the array may be longer than the data it holds.
  std::vector<float> calc(s.ares.begin(), s.ares.begin() + s.mdata);
  c.iteration = 1;
  c.model = model.data();
  c.calc = calc.data();
  ASSERT_EQ(printres(c), 0);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.earray, kGeneralArray);
  ASSERT_EQ(w.nitfile, 1);
  // The boundaries must come back as positions with their fractions, in genbound and not as
  // electrode numbers in blkindex.
  EXPECT_NEAR(w.genbound[1], 2.5f, 1e-4);
  EXPECT_NEAR(w.genbound[2], 7.5f, 1e-4);
  for (int b = 1; b <= 4; ++b) EXPECT_NEAR(w.modelall[at(b, 1, 0)], model[static_cast<size_t>(b - 1)], 0.005);
  for (int i = 0; i < w.mdata; ++i)
    EXPECT_NEAR(w.calcall[at(i + 1, 1, 0)], w.measval[static_cast<size_t>(i)], 0.0006 + 1e-5 * w.measval[static_cast<size_t>(i)])
        << i;
  // Calculated and measured values are equal, so what is left is just the rounding of the printed
  // numbers.
  EXPECT_NEAR(w.rmsiter[0], 0.0f, 0.01);
}

TEST_F(SurfaceWriters, IpModelAndCalculatedIpBesideTheirData) {
  readertest::Reader in(readertest::testcapacity());
  std::string text = "Dipole-dipole with IP\n2.0\n3\n30\n0\n1\nChargeability\nmV/V\n0.12,1.0\n";
  // Three levels of ten rows make the 30 data announced in the header. Resistivity and IP both
  // change with position and level, so an IP value placed beside the wrong datum is noticed.
  for (int n = 1; n <= 3; ++n)
    for (int i = 0; i < 10; ++i) {
      char line[80];
      std::snprintf(line, sizeof line, "%d.0,2.0,%d,%.2f,%.2f\n", 2 * i, n, 50.0 + 3.0 * i + 7 * n, 5.0 + 0.5 * i + n);
      text += line;
    }
  in.text(text + "0\n0\n0\n0\n0\n");
  ASSERT_EQ(in.result, 1) << in.ui.dump();
  SurveyData& s = in.s;
  ModelGeometry g;
  layout(g, false);
  resultstest::EmptyFile file;
  std::vector<float> calc(s.ares.begin(), s.ares.begin() + s.mdata), calcip(s.ipdata.begin(), s.ipdata.begin() + s.mdata);
  std::vector<float> model{20, 30, 40, 50}, modelip{0.01f, 0.02f, 0.03f, 0.04f};
  PrintResIpCall c;
  c.path = file.path.c_str();
  c.s = &s;
  c.g = &g;
  c.iptype = s.iptype;
  c.calc = calc.data();
  c.calcip = calcip.data();
  // Writes the part before the iterations. The model is not needed yet and is set just before the
  // second call.
  ASSERT_EQ(printresip(c), 0);
  c.iteration = 1;
  c.model = model.data();
  c.modelip = modelip.data();
  ASSERT_EQ(printresip(c), 0);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.nitfile, 1);
  EXPECT_EQ(w.blkindex[1], 3);
  EXPECT_EQ(w.blkindex[2], 6);
  for (int b = 1; b <= 4; ++b) {
    const size_t k = static_cast<size_t>(b - 1);
    EXPECT_NEAR(w.modelall[at(b, 1, 0)], model[k], 0.005);
    // The model IP is given to the writer as a fraction and shown in the units of the file, so the
    // expected value passes through the same conversion, which also takes the resistivity of the
    // block.
    EXPECT_NEAR(w.modelip[at(b, 1, 0)], chgtoip(modelip[k], model[k], s.iptype, s.ipparam1, s.ipparam2, s.ipscale),
                0.0001);
  }
  for (int i = 0; i < w.mdata; ++i) {
    EXPECT_NEAR(w.calcall[at(i + 1, 1, 0)], w.measval[static_cast<size_t>(i)], 0.006) << i;
    EXPECT_NEAR(w.calcip[at(i + 1, 1, 0)], w.measip[static_cast<size_t>(i)], 0.0006) << i;
  }
  EXPECT_NEAR(w.iprms[0], 0.0f, 0.001);
}

// ---- refusals --------------------------------------------------------------------------------

std::string resultshead(int nlayers, int nblocks) {
  // A complete data part followed by the results heading with the counts under test. It stops
  // before the first iteration, which the table rows add where they need one.
  return head("1\n", 21) + rows(21, 0, 1, 1) + "INVERSION RESULTS\nINITIAL RMS ERROR\n5.00\nNUMBER OF LAYERS\n" +
         std::to_string(nlayers) + "\nNUMBER OF BLOCKS\n" + std::to_string(nblocks) + "\n";
}

// One row of the refusal table for results. Caption and beep are the same for all rows and are
// checked in the test itself.
struct ResultsRefusal {
  const char* name;
  std::string text;
  std::string message;
  int result;
};

class ResultsRefusals : public CylReaderFixture, public ::testing::WithParamInterface<int> {};

std::vector<ResultsRefusal> resultsrefusals() {
  // One line for each of the 21 data, so that in the rows that use it the model value is the only
  // thing wrong.
  std::string calc = "CALCULATED APPARENT RESISTIVITY\n";
  for (int i = 0; i < 21; ++i) calc += std::to_string(i) + ".50, 1.00, 100.0\n";
  const std::string model = "ITERATION 1\nMODEL RESISTIVITY\nLAYER 1\n2,\n 5.0, 100.0\n 120.0\n";
  // The 99 blocks in one layer stay below the total limit of 200, so only the limit of 60 per
  // layer can refuse them. The last two rows go just one past their limits, 29 layers against 28
  // and 201 blocks against 200, and need no iteration because the heading is already refused.
  return {
      {"TooManyBlocksInLayer", resultshead(1, 99) + "ITERATION 1\nMODEL RESISTIVITY\nLAYER 1\n99,\n",
       "Too many blocks in layer 1.\nNumber of blocks in model is 99.\nMaximum number allowed in a layer is 60.\n"
       "This problem could be caused by accidently changing the\nformat of the file while viewing it with a text "
       "editor.\n",
       0},
      {"ZeroResistivity", resultshead(1, 2) + "ITERATION 1\nMODEL RESISTIVITY\nLAYER 1\n2,\n 5.0, 0.0\n 120.0\n" + calc,
       "A model block in layer 1 has resistivity value of 0.00.\nYou cannot have zero or negative resistivity "
       "value.\nThe inversion output file might have been accidently altered.\n",
       1},
      // Values no float holds are refused as a zero is, whatever way they are written.
      {"InfiniteResistivity", resultshead(1, 2) + "ITERATION 1\nMODEL RESISTIVITY\nLAYER 1\n2,\n 5.0, 1e39\n 120.0\n" + calc,
       "A model block in layer 1 has resistivity value of inf.\nYou cannot have zero or negative resistivity "
       "value.\nThe inversion output file might have been accidently altered.\n",
       1},
      {"NanResistivity", resultshead(1, 2) + "ITERATION 1\nMODEL RESISTIVITY\nLAYER 1\n2,\n 5.0, 100.0\n nan\n" + calc,
       "A model block in layer 1 has resistivity value of nan.\nYou cannot have zero or negative resistivity "
       "value.\nThe inversion output file might have been accidently altered.\n",
       1},
      {"LayersBeyondCapacity", resultshead(29, 29),
       "Number of layers in model is 29.\nMaximum number allowed is 28.\nThis problem could be caused by accidently "
       "changing the\nformat of the file while viewing it with a text editor.\n",
       0},
      {"BlocksBeyondCapacity", resultshead(1, 201),
       "Number of blocks in model is 201.\nMaximum number allowed is 200.\nThis problem could be caused by "
       "accidently changing the\nformat of the file while viewing it with a text editor.\n",
       0},
  };
}

// Unlike a refusal in the data lines, one in the results must leave the data already read in
// place, so that they can still be shown.
TEST_P(ResultsRefusals, MessageResultAndTheDataStay) {
  const ResultsRefusal c = resultsrefusals()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(c.name);
  EXPECT_EQ(readtext(c.text), c.result) << hl::transcripttext();
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(b[0].text, c.message);
  EXPECT_EQ(b[0].caption, "File Format Error");
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(w.nblocks, c.result == 0 ? 0 : w.nblocks);
  EXPECT_EQ(w.mdata, 21);  // the data part stands
}

// Indices 0 to 5 for the six rows; a new row needs a larger upper bound to be run.
INSTANTIATE_TEST_SUITE_P(Table, ResultsRefusals, ::testing::Range(0, 6));

}  // namespace
