// The iteration blocks of results files read back: files written by the
// results writers (printres, printresip, writeipres) for small runs, and
// hand-written files for the misfit check.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/textscan.h"
#include "display/readifileitestutil.h"
#include "display/readtexts.h"
#include "display/resultsruns.h"
#include "lsq/messages.h"

namespace {

using readitest::ReaderFixture;
using readitest::WrittenRun;
namespace hl = plat::headless;

class ReadIterations : public ReaderFixture {
 protected:
  size_t at(int b, int k, int t = 0) const {
    return static_cast<size_t>((b - 1) + w.maxdata * (k - 1) + w.itslots * w.maxdata * t);
  }
  // The layout read equals the one written; depths in unit spacings, the
  // deepest the extrapolation of the three above it.
  void samelayout(const WrittenRun& run, float deepest) {
    const ModelGeometry& g = run.g;
    ASSERT_EQ(w.geom.nlayers, g.nlayers);
    ASSERT_EQ(w.geom.nblocks, g.nblocks);
    for (int l = 1; l <= g.nlayers; ++l) {
      const int nb = g.nblay[l - 1];
      ASSERT_EQ(w.geom.nblay[l - 1], nb) << "layer " << l;
      for (int j = 2; j <= nb; ++j) {
        const size_t mine = static_cast<size_t>(cmidx(j, l, w.geom.stride));
        const size_t theirs = static_cast<size_t>(cmidx(j, l, g.stride));
        if (w.earray == kGeneralArray) EXPECT_NEAR(w.geom.xblockf[mine], g.xblockf[theirs], 0.05) << l << "," << j;
        else EXPECT_EQ(w.geom.xblock[mine], g.xblock[theirs]) << l << "," << j;
      }
      if (l < g.nlayers) { EXPECT_NEAR(w.geom.zd[l], g.zd[l], 0.0001) << "layer " << l; }
    }
    EXPECT_NEAR(w.geom.zd[g.nlayers], deepest, 0.0002);
  }
  // Model, calculated values and misfit of every kept iteration of series t.
  void samevalues(const WrittenRun& run, int iterations, int t = 0) {
    for (int k = 1; k <= iterations; ++k) {
      for (int b = 1; b <= run.g.nblocks; ++b)
        EXPECT_NEAR(w.modeliter[at(b, k, t)], WrittenRun::model(k, b - 1, t), 0.005) << "block " << b << " it " << k;
      for (int i = 0; i < w.mdata; ++i) {
        const float want = w.obsres[static_cast<size_t>(t * w.mdata + i)] * WrittenRun::factor(k, t);
        EXPECT_NEAR(w.caliter[at(i + 1, k, t)], want, 0.0006 + 1e-5 * want) << "datum " << i << " it " << k;
      }
      EXPECT_NEAR(w.rmsiter[static_cast<size_t>(k - 1 + w.itslots * t)], 100 * run.rmsof(k, t), 0.005) << k;
    }
  }
};

// Four layers with bottoms 0.5, 1.0 and 1.6 unit spacings; the third has a
// single block. The deepest boundary: 1.6 + 0.6^2 / 0.5.
constexpr float kDeepest = 1.6f + 0.36f / 0.5f;
void fourlayers(WrittenRun& run) {
  run.layers({0.5f, 1.0f, 1.6f}, {{3, 5, 7, 9, 11}, {4, 8, 12}, {}, {7}});
}

TEST_F(ReadIterations, WennerRoundTripOfThreeIterations) {
  WrittenRun run;
  run.read(readitest::wennerline());
  fourlayers(run);
  run.write(3);
  ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.mdata, 24);
  EXPECT_EQ(w.niter, 3);
  samelayout(run, kDeepest);
  samevalues(run, 3);
  EXPECT_EQ(abserror, 0);
  EXPECT_TRUE(hasline("Reading inversion results."));
  EXPECT_TRUE(hasline("The model has 4 layers and 13 blocks."));
  EXPECT_TRUE(hasline(strf("Iteration  2 : RMS error %6.2f. ", 100 * run.rmsof(2))));
  // The file has no closing sections: the run that wrote it stopped there.
  const auto text = drawn();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back().text,
            "Reading of file has been completed. The run that wrote it ended after iteration 3.");
  EXPECT_EQ(text.back().colour, plat::rgb(0, 255, 0));
  EXPECT_EQ(plat::gettextcolor(dc), plat::rgb(0, 0, 0));
}

TEST_F(ReadIterations, ShallowModelsRepeatTheLastThickness) {
  struct Case {
    std::vector<float> bottoms;
    std::vector<std::vector<float>> inner;
    float deepest;  // unit spacings
  };
  const Case cases[] = {
      {{}, {{4, 8}}, 1.0f},                      // one layer: one unit spacing
      {{0.75f}, {{4, 8}, {6}}, 1.5f},            // two layers: 2 d1 - d2
      {{0.5f, 0.5f, 0.5f}, {{4}, {5}, {6}, {7}}, 0.5f},  // no thinning layers above: 2 d1 - d2
  };
  for (const Case& c : cases) {
    WrittenRun run;
    run.read(readitest::wennerline());
    run.layers(c.bottoms, c.inner);
    run.write(1);
    ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
    samelayout(run, c.deepest);
  }
}

TEST_F(ReadIterations, PoleDipoleWithReverseData) {
  WrittenRun run;
  run.read(readitest::poledipoleline());
  fourlayers(run);
  run.write(3);
  ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.ndatarev, 20);
  EXPECT_EQ(w.niter, 3);
  samelayout(run, kDeepest);
  samevalues(run, 3);
  EXPECT_EQ(abserror, 0);
}

TEST_F(ReadIterations, GeneralArrayWithHalfSizeBlocks) {
  WrittenRun run;
  ASSERT_EQ(run.in.fixture("model_general.dat"), 1) << run.in.ui.dump();
  run.s().halfspac = 1;
  run.layers({0.5f, 1.0f, 1.6f}, {{2.5f, 4.5f, 6.5f}, {3.5f, 7.5f}, {}, {5.5f}});
  run.write(3);
  ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
  EXPECT_TRUE(hasline("Half-size model blocks used for general array data set."));
  EXPECT_EQ(w.niter, 3);
  samelayout(run, kDeepest);
  for (int k = 1; k <= 3; ++k)
    for (int b = 1; b <= run.g.nblocks; ++b) EXPECT_NEAR(w.modeliter[at(b, k)], WrittenRun::model(k, b - 1), 0.005);
  // The calculated values in file order, the order of the data part.
  for (int i = 0; i < w.mdata; ++i)
    EXPECT_NEAR(w.caliter[at(i + 1, 2)], run.s().ares[i] * WrittenRun::factor(2), 0.001) << i;
  EXPECT_EQ(abserror, 0);
}

// Wenner Beta data are shown as dipole-dipole data, but their rows in the
// blocks keep the layout of the array the file states.
TEST_F(ReadIterations, WennerBetaRowsKeepTheirLayout) {
  std::string text = "Wenner Beta for the results reader\n1.0\n4\n21\n0\n0\n";
  int i = 0;
  for (int a = 1; a <= 3; ++a)
    for (int e = 0; e + 3 * a <= 12 && i < 24; ++e, ++i) text += strf("%d.0,%d.0,%.2f\n", e, a, 80.0 + i);
  WrittenRun run;
  run.read(text + "0\n0\n0\n0\n0\n");
  // The data-file reader made them dipole-dipole data of n = 1; a run that
  // kept them Wenner Beta writes code 4 and rows without n factors.
  ASSERT_EQ(run.s().earray, kDipoleDipole);
  run.s().earray = run.s().earray2 = kWennerBeta;
  fourlayers(run);
  run.write(2);
  ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.earray, kDipoleDipole);
  EXPECT_EQ(w.niter, 2);
  samevalues(run, 2);
  EXPECT_EQ(abserror, 0);
}

TEST_F(ReadIterations, MoreIterationsThanSlotsAreReadAndDropped) {
  WrittenRun run;
  run.read(readitest::wennerline());
  fourlayers(run);
  run.write(28);
  run.trailer.senscomputed = 1;
  std::vector<float> sens(2 * 13);
  for (size_t b = 0; b < 13; ++b) sens[b] = 0.5f + b, sens[13 + b] = 10.0f + b;
  run.trailer.blocksens = sens.data();
  run.appendtrailer();
  ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.niter, 25);
  samevalues(run, 25);
  for (int k = 1; k <= 28; ++k)
    EXPECT_TRUE(hasline(strf("Iteration %2d : RMS error %6.2f. ", k, 100 * run.rmsof(k)))) << k;
  // Reading went on past the dropped blocks.
  EXPECT_EQ(w.senspresent, 1);
}

TEST_F(ReadIterations, ChargeabilitiesAsMetalFactors) {
  WrittenRun run;
  run.read(readitest::wennerline());
  // The same line with metal factors.
  fourlayers(run);
  run.s().ipflag = 1;
  run.s().iptype = 2;
  std::snprintf(run.s().ipunit, sizeof run.s().ipunit, "%s", "mhos/m");
  run.s().ipparam1 = 0.1f;
  run.s().ipparam2 = 1.0f;
  for (int i = 0; i < run.s().mdata; ++i) run.s().ipdata[i] = 0.03f + 0.001f * i;
  run.iptype = 2;
  run.write(2);
  ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.iptype, 2);
  EXPECT_EQ(w.niter, 2);
  for (int k = 1; k <= 2; ++k) {
    double sum = 0;
    for (int i = 0; i < w.mdata; ++i) {
      const double d = double{w.obsip[i]} - w.calipiter[at(i + 1, k)];
      sum += d * d;
    }
    EXPECT_NEAR(w.rmsipiter[k - 1], std::sqrt(sum / w.mdata), 1e-4) << k;
    EXPECT_GT(w.rmsipiter[k - 1], 0.0f);
    for (int b = 1; b <= 13; ++b) EXPECT_GT(w.modelipiter[at(b, k)], 0.0f);
  }
  EXPECT_EQ(abserror, 0);
  EXPECT_TRUE(hasline(strf("Iteration  1 : RMS error %6.2f  %6.2f.    ", 100 * run.rmsof(1), w.rmsipiter[0])));
}

TEST_F(ReadIterations, SimultaneousTimeLapseKeepsEverySeries) {
  WrittenRun run;
  run.read(readitest::timelapseline());
  ASSERT_EQ(run.s().ntime, 3);
  fourlayers(run);
  run.tsmode = kTimeSimultaneous;
  run.write(2);
  ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.ntimes, 3);
  EXPECT_EQ(w.seqinv, 0);
  EXPECT_EQ(w.niter, 2);
  EXPECT_EQ(w.nit2, 2);
  for (int t = 0; t < 3; ++t) samevalues(run, 2, t);
  EXPECT_TRUE(hasline("Simultaneous inversion of time series."));
}

// A sequential file: the later series from its sections, also when it is
// cut short in them.
TEST_F(ReadIterations, SequentialTimeLapseStoresTheLaterSeries) {
  WrittenRun run;
  run.read(readitest::timelapseline());
  fourlayers(run);
  run.tsmode = kTimeSequential;
  run.write(3);
  run.section(1);
  run.section(2);
  run.appendtext("WATER LAYER PRESENT\r\n1\r\n25.50,3.00,40.00,1.50,1\r\n");
  ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.seqinv, 1);
  EXPECT_EQ(w.niter, 3);
  EXPECT_EQ(w.nit2, 2);
  samevalues(run, 3, 0);
  for (int t = 1; t < 3; ++t) samevalues(run, 2, t);
  EXPECT_TRUE(hasline("Checking sequential time series inversion results."));
  // The closing sections after the sections are found.
  EXPECT_EQ(w.wkflag, 1);

  // Cut in its later sections, the file keeps every block of the first
  // series and the sections whole before the cut, and its box says which
  // iterations of each are shown; cut where a block or section ends, its
  // completion lines say where the run ended and name them as the box does.
  std::ifstream in(run.path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t first = text.find("SEQUENTIAL"), second = text.rfind("SEQUENTIAL");
  ASSERT_LT(first, second);
  const size_t insidefirst = text.find("CALCULATED", text.find("ITERATION", first));
  const size_t inside = text.find("CALCULATED", text.find("ITERATION", second));
  struct Case {
    const char* id;
    size_t cut;
    int sections;  // later-series iterations kept
    const char* box;
    const char* ended;  // without a box: the completion lines, where the run ended and what is shown
  };
  const Case cases[] = {
      {"inside the first section", insidefirst, 0,
       "The file ends inside iteration 1 of the later time series.\n"
       "Iterations 1 to 3 of the first time series are shown; the later time series hold no complete iteration.",
       ""},
      {"inside the second section", inside, 1,
       "The file ends inside iteration 2 of the later time series.\n"
       "Iterations 1 to 3 of the first time series and iteration 1 of the later time series are shown.",
       ""},
      {"after the first series", first, 0, "",
       "Reading of file has been completed. The run that wrote it ended after iteration 3.\n"
       "Iterations 1 to 3 of the first time series are shown; the later time series hold no complete iteration."},
      {"inside the second section's title", second + 5, 1, "",
       "Reading of file has been completed. The run that wrote it ended after iteration 1 of the later time series.\n"
       "Iterations 1 to 3 of the first time series and iteration 1 of the later time series are shown."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hl::cleartranscript();
    ASSERT_EQ(readtext(text.substr(0, c.cut), false), 0);
    EXPECT_EQ(w.niter, 3);
    EXPECT_EQ(w.nit2, c.sections);
    EXPECT_EQ(w.wkflag, 0);
    samevalues(run, 3, 0);
    for (int t = 1; t < 3; ++t) samevalues(run, c.sections, t);
    if (*c.box) {
      ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
      EXPECT_EQ(boxes()[0].text, c.box);
    } else {
      EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
      // Two green rows, one under the other.
      const std::vector<plat::TranscriptEntry> shown = drawn();
      ASSERT_GE(shown.size(), 2u);
      const plat::TranscriptEntry &upper = shown[shown.size() - 2], &lower = shown.back();
      EXPECT_EQ(upper.text + "\n" + lower.text, c.ended);
      EXPECT_EQ(upper.colour, plat::rgb(0, 255, 0));
      EXPECT_EQ(lower.colour, plat::rgb(0, 255, 0));
      EXPECT_GT(lower.y, upper.y);
    }
  }
}

// A file of one series read into the window after a sequential one: the
// later series' count of the first file does not stay with the second,
// which has no later series.
TEST_F(ReadIterations, AOneSeriesFileKeepsNoLaterIterationsOfTheFileReadBefore) {
  WrittenRun sequential;
  sequential.read(readitest::timelapseline());
  fourlayers(sequential);
  sequential.tsmode = kTimeSequential;
  sequential.write(3);
  sequential.section(1);
  sequential.section(2);
  ASSERT_EQ(readfile(sequential.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.nit2, 2);

  WrittenRun one;
  one.read(readitest::wennerline());
  fourlayers(one);
  one.write(2);
  ASSERT_EQ(readfile(one.path), 0) << hl::transcripttext();
  EXPECT_EQ(w.ntimes, 1);
  EXPECT_EQ(w.niter, 2);
  EXPECT_EQ(w.nit2, 0);
}

// The IP stage of kalvrn7 appends blocks of chargeabilities (x 1000) after
// the resistivity blocks; they are neither counted nor kept.
TEST_F(ReadIterations, IpStageBlocksAreDropped) {
  for (const bool sequential : {false, true}) {
    WrittenRun run;
    run.read(sequential ? readitest::timelapseline() : readitest::wennerline());
    fourlayers(run);
    run.tsmode = kTimeSequential;
    run.write(2);
    if (sequential) run.section(1);
    const SurveyData& s = run.s();
    std::vector<float> ipmodel(13, 0.0f), ipcalc(s.mdata, 0.004f);
    ipmodel[3] = 0.012f;  // a chargeability of 0 would be refused as a resistivity
    ASSERT_EQ(writeipres(run.path.c_str(), run.g.xblock.data(), run.g.nblay.data(), s.xfirst, s.earray, s.unitspac,
                         s.firstelec.data(), s.spacunits.data(), s.nfac.data(), s.mdata, ipcalc.data(), 0.5f, 2,
                         run.g.nlayers, ipmodel.data(), run.g.zd.data(), run.g.stride),
              0);
    run.appendtext("WATER LAYER PRESENT\r\n1\r\n25.50,3.00,40.00,1.50,1\r\n");
    ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
    EXPECT_EQ(w.niter, 2) << sequential;
    samevalues(run, 2);
    EXPECT_EQ(w.wkflag, 1) << sequential;
    if (sequential) { EXPECT_EQ(w.nit2, 1); }
  }
}

// ---- the misfit check on hand-written files --------------------------------------------------

// A Wenner file of 15 data at one spacing: measured m, then per iteration
// the calculated values and the misfit line.
std::string misfitfile(const std::vector<float>& measured, const std::vector<std::vector<float>>& calculated,
                       const std::vector<std::string>& misfits) {
  std::string text = readitest::head("1\n", static_cast<int>(measured.size()));
  for (size_t i = 0; i < measured.size(); ++i) text += strf("%zu.0,1.0,%.3f\n", i, measured[i]);
  text += "INVERSION RESULTS\nINITIAL RMS ERROR\n  5.00\nNUMBER OF LAYERS\n1\nNUMBER OF BLOCKS\n2\n";
  for (size_t k = 0; k < calculated.size(); ++k) {
    text += strf("ITERATION %zu\nMODEL RESISTIVITY\nLAYER 1\n2, \n    5.0,    100.00\n            120.00\n", k + 1);
    text += "CALCULATED APPARENT RESISTIVITY\n";
    for (size_t i = 0; i < measured.size(); ++i) text += strf("%zu.0, 1.0, %.3f\n", i, calculated[k][i]);
    text += misfits[k] + "\n";
  }
  return text;
}

TEST_F(ReadIterations, MisfitKindFromTheFilesValues) {
  std::vector<float> m(15, 100.0f), c(15, 100.0f);
  c[0] = 110.0f;  // ln(100/110)
  const double d0 = std::log(100.0 / 110.0);
  const double rms = 100 * std::sqrt(d0 * d0 / 15);
  const double mean = 100 * std::fabs(d0) / 15;
  // RMS misfits keep abserror 0.
  ASSERT_EQ(readtext(misfitfile(m, {c, c}, {strf("%.2f", rms), strf("%.2f", rms)})), 0) << hl::transcripttext();
  EXPECT_EQ(abserror, 0);
  EXPECT_TRUE(hasline(strf("Iteration  2 : RMS error %6.2f. ", rms)));
  // Mean absolute misfits give 1, and a later iteration that matches by
  // chance does not clear it.
  ASSERT_EQ(readtext(misfitfile(m, {c, c}, {strf("%.2f", mean), strf("%.2f", rms)})), 0);
  EXPECT_EQ(abserror, 1);
  EXPECT_TRUE(hasline(strf("Iteration  1 : Abs. error %6.2f.  ", mean)));
  EXPECT_TRUE(hasline(strf("Iteration  2 : Abs. error %6.2f.  ", rms)));
}

TEST_F(ReadIterations, ZeroAndNegativeCalculatedValues) {
  std::vector<float> m(15, 100.0f), c(15, 100.0f);
  m[0] = 0, c[0] = 0;      // adds nothing
  m[1] = 10, c[1] = -5;    // adds (2 x 15 / 5)^2
  const double rms = 100 * std::sqrt(36.0 / 15);
  ASSERT_EQ(readtext(misfitfile(m, {c}, {strf("%.2f", rms)})), 0) << hl::transcripttext();
  EXPECT_EQ(abserror, 0);
  ASSERT_EQ(readtext(misfitfile(m, {c}, {strf("%.2f", rms + 0.02)})), 0);
  EXPECT_EQ(abserror, 1);
}

}  // namespace
