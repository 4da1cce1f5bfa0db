// readifilesip, trailer sections: results files closed by the trailer
// writer for tables chosen here, read back to every trailer value; one row
// per topography method, the water layer, fixed regions, sensitivities, the
// reference-model section and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cyldisplay/cylreadtestutil.h"
#include "data/numeric.h"
#include "invert/resultsfile.h"
#include "invert/trailertestutil.h"
#include "sip/siptrailer.h"

namespace {

using cylreadtest::CylReaderFixture;
namespace hl = plat::headless;

constexpr int kIss = 17;  // 24 Wenner data: first electrodes 1 .. 8, spacings 1 .. 3

// A Wenner run of 24 data (unit spacing 2, first electrode at 10), one
// iteration block and the trailer tables of its 17 electrodes.
struct TrailerFileRun : trailertest::TrailerRun {
  // The electrode tables are pushed from k = 16 down to 0, so elecx starts at 42 and ends at 10,
  // elecz runs from 54 down to 50 and scelec from 8 down to 0. A test that needs the other order,
  // or other tables, changes the members before write() puts them in the file.
  TrailerFileRun() {
    head("Trailer line", kWenner, 2.0f, 10.0f);
    std::vector<resultstest::StdDatum> d;
    // Three spacings times eight first electrodes give the 24 data. The widest one, a = 3 at e =
    // 8, ends at electrode 8 + 3 * 3 = 17, which is kIss. The value 100 + e + a runs from 102 to
    // 111.
    for (int a = 1; a <= 3; ++a)
      for (int e = 1; e <= 8; ++e) d.push_back({e, a, 1, {100.0f + static_cast<float>(e + a)}});
    standard(d);
    s.iss = kIss;
    // The depths are in unit spacings of 2 m: 0.5 and 1.25 are read back as 1.0 m and 2.5 m in the
    // last row of the shift matrix.
    layers({0.5f, 1.25f}, {{2}, {}});
    // Electrode tables last electrode first: electrode k (0-based from the first) at x = 10 + 2k.
    for (int k = kIss - 1; k >= 0; --k) {
      elecx.push_back(10.0f + 2.0f * static_cast<float>(k));
      elecz.push_back(50.0f + 0.25f * static_cast<float>(k));
      scelec.push_back(0.5f * static_cast<float>(k));
    }
    s.ntopo = 4;
    s.tflag = 1;
    s.xtelec1 = 1;
    // The tables have different steps (1, 0.25, 0.125 and 2 for the last four), so from p = 1 on a
    // reader that mixes up two columns fails the comparison. At p = 0 three of them are 0 and tell
    // nothing apart.
    for (size_t p = 0; p < 4; ++p) {
      s.xtopo[p] = 10.0f + 10.0f * static_cast<float>(p);
      s.ztopo[p] = 50.0f + static_cast<float>(p);
      xtopow.push_back(-1.5f + static_cast<float>(p));
      ztopow.push_back(0.25f * static_cast<float>(p));
      sctable2.push_back(0.125f * static_cast<float>(p));
      sctable1.push_back(2.0f * static_cast<float>(p));
    }
    call.topo.trendx0 = 1.5f;
    call.topo.trendz0 = 50.25f;
    call.topo.trendangle = 0.0625f;
    call.topo.scparam1 = 2.5f;
    call.topo.scparam2 = -0.75f;
    call.topo.scscale = 1.25f;
    // One row of three values per electrode, 17 rows in all, in unit spacings. Electrode row 4,
    // column 1 holds 0.25 + 1 = 1.25 and is expected back as 2.5 m.
    for (int e = 0; e < kIss; ++e)
      for (int j = 0; j <= 2; ++j) shift.push_back(0.0625f * static_cast<float>(e) + static_cast<float>(j));
    // The damping read back is 0.75, which is this 0.375 times the unit spacing 2. The setting on
    // the next line has another value, so a trailer written from the setting instead would fail
    // the check.
    call.topo.meshdamp = 0.375f;
    set.topodamp = 2.5f;
  }
  // The results file: data part, one block, the trailer; extra goes before the trailer.
  void write(const std::string& path, const std::string& extra = "", bool trailer = true) {
    // An ASSERT that fails in here leaves write() alone, not the calling test, so the caller still
    // goes on to read whatever the file holds by then.
    PrintResCall c = res(path, 0);
    ASSERT_EQ(printres(c), 0);
    std::vector<float> model(static_cast<size_t>(g.nblocks), 60.0f);
    std::vector<float> calcv(s.ares.begin(), s.ares.begin() + s.mdata);
    // The second call adds the iteration block, with 60 for every block and the observed values
    // repeated as the calculated ones. The call keeps bare pointers into model and calcv, so both
    // vectors must outlive printres.
    PrintResCall b = res(path, 1);
    b.model = model.data();
    b.calc = calcv.data();
    ASSERT_EQ(printres(b), 0);
    if (!extra.empty()) {
      // Binary append puts the bytes unchanged behind the iteration block. The stream is closed
      // before the trailer is written to the same path, because bytes still in its buffer could
      // otherwise land in the wrong place.
      std::FILE* f = std::fopen(path.c_str(), "ab");
      std::fwrite(extra.data(), 1, extra.size(), f);
      std::fclose(f);
    }
    if (trailer) { ASSERT_EQ(printtrailer(point(path)), 0); }
  }
};

// Each test fills a TrailerFileRun, has it written and read, and then looks at w and the
// transcript. The expect functions compare w with the values the TrailerFileRun constructor sets,
// so a test that changes those tables, such as one with ntopo = 0, must not call the matching
// function.
class SipTrailer : public CylReaderFixture {
 protected:
  SipTrailer() { cap = readertest::testcapacity(); }
  // Everything in run must be set before this call, since later changes no longer reach the file.
  // The results stay in w. A failed ASSERT ends this function alone and the test body carries on
  // with its own checks.
  void read(TrailerFileRun& run, const std::string& extra = "") {
    resultstest::EmptyFile f;
    run.write(f.path, extra);
    ASSERT_EQ(readfile(f.path), 0) << hl::transcripttext();
    ASSERT_EQ(w.iss, kIss);
    ASSERT_EQ(w.nitfile, 1);
  }
  // The count is asserted before the loop so that a wrong ntopo does not lead to comparing points
  // that were not read. The tolerance of 0.005 allows for coordinates rounded to two decimals.
  void expecttopography() {
    EXPECT_EQ(w.topotype, 1);
    ASSERT_EQ(w.ntopo, 4);
    for (size_t p = 0; p < 4; ++p) {
      EXPECT_NEAR(w.topoptx[p], 10.0f + 10.0f * static_cast<float>(p), 0.005);
      EXPECT_NEAR(w.topoptz[p], 50.0f + static_cast<float>(p), 0.005);
    }
    EXPECT_EQ(w.topoextra, 1);
    EXPECT_TRUE(hasline("Topographical data present."));
  }
  // Expects ascending order whichever way the rows stood in the file: eleccx[0] is 10 and
  // eleccx[16] is 42 both for the tables as constructed and for the reversed ones of the trend
  // removal test.
  void expectelectrodes() {
    for (int k = 0; k < kIss; ++k) {
      EXPECT_NEAR(w.eleccx[static_cast<size_t>(k)], 10.0f + 2.0f * static_cast<float>(k), 1e-4) << k;
      EXPECT_NEAR(w.eleccz[static_cast<size_t>(k)], 50.0f + 0.25f * static_cast<float>(k), 1e-4) << k;
    }
  }
  void expecttrend() {
    EXPECT_NEAR(w.trend1, 1.5f, 1e-5);
    EXPECT_NEAR(w.trend2, 50.25f, 1e-5);
    EXPECT_NEAR(w.trend3, 0.0625f, 1e-5);
  }
  resultstest::EmptyFile file;
};

TEST_F(SipTrailer, TrendRemovalReadsTheMapAndPutsElectrodesInAscendingOrder) {
  TrailerFileRun run;
  run.call.tcal = 1;
  // The driver's tables held first electrode first: the rows come out last to first.
  std::reverse(run.elecx.begin(), run.elecx.end());
  std::reverse(run.elecz.begin(), run.elecz.end());
  std::reverse(run.scelec.begin(), run.scelec.end());
  read(run);
  expecttopography();
  EXPECT_EQ(w.topomethod, 1);
  EXPECT_TRUE(hasline("Topographical corrections was calculated with SC transformation."));
  expecttrend();
  // The last two columns are crossed against their numbers: sctopo3 comes from sctable2 and
  // sctopo4 from sctable1. At p = 1 they must be 0.125 and 2.0.
  for (size_t p = 0; p < 4; ++p) {
    EXPECT_NEAR(w.sctopo1[p], run.xtopow[p], 1e-5);
    EXPECT_NEAR(w.sctopo2[p], run.ztopow[p], 1e-5);
    EXPECT_NEAR(w.sctopo3[p], run.sctable2[p], 1e-5);
    EXPECT_NEAR(w.sctopo4[p], run.sctable1[p], 1e-5);
  }
  EXPECT_NEAR(w.scpar1, 2.5f, 1e-5);
  EXPECT_NEAR(w.scpar2, -0.75f, 1e-5);
  EXPECT_NEAR(w.scscale, 1.25f, 1e-5);
  // After this read the coordinate tables and elecct cannot be indexed alike: eleccx[0] is 10, the
  // first electrode, while elecct[0] is 0.5 * 16 = 8, the value of the last one.
  expectelectrodes();
  // The transformed coordinates keep the file's order: last electrode first.
  for (int k = 0; k < kIss; ++k) EXPECT_NEAR(w.elecct[static_cast<size_t>(k)], 0.5f * (kIss - 1 - k), 1e-6) << k;
}

TEST_F(SipTrailer, DampedAndTransformedMeshesReadTheShiftMatrix) {
  // Both methods must read back the same sections and values; the method number and its transcript
  // line are what differ. The trace names the method in a failure message.
  for (const int tcal : {4, 5}) {
    SCOPED_TRACE(tcal);
    TrailerFileRun run;
    run.call.tcal = tcal;
    read(run);
    expecttopography();
    EXPECT_EQ(w.topomethod, tcal);
    EXPECT_TRUE(hasline(tcal == 4 ? "Damped topography was incorporated into inversion model."
                                  : "Schwartz-Christoffel transformation topography modelling was used."));
    expecttrend();
    expectelectrodes();
    // Electrode rows in metres, then the layer depths (metres) in the extra row.
    for (int e = 0; e < kIss; ++e)
      for (int j = 0; j <= 2; ++j)
        EXPECT_NEAR(w.shiftmat[static_cast<size_t>(e * 3 + j)], 2.0f * (0.0625f * e + j), 1e-4) << e << " " << j;
    // The extra row follows the 17 electrode rows, so its depths are at 17 * 3 + 1 = 52 and 53. A
    // row lost or added before it would move them. Column 0 of this row is not checked.
    EXPECT_NEAR(w.shiftmat[static_cast<size_t>(kIss * 3 + 1)], 2.0f * 0.5f, 1e-4);
    EXPECT_NEAR(w.shiftmat[static_cast<size_t>(kIss * 3 + 2)], 2.0f * 1.25f, 1e-4);
    EXPECT_NEAR(w.topodamp, 0.75f, 1e-4);
  }
}

TEST_F(SipTrailer, FiniteElementAndUnderwaterTopography) {
  for (const int tcal : {2, 3}) {
    SCOPED_TRACE(tcal);
    TrailerFileRun run;
    run.call.tcal = tcal;
    read(run);
    expecttopography();
    EXPECT_EQ(w.topomethod, tcal);
    expectelectrodes();
    // Method 3 must leave trend1 at 0 even though the constructor sets trendx0 to 1.5 for both
    // methods.
    if (tcal == 2) expecttrend();
    else EXPECT_EQ(w.trend1, 0.0f);
  }
}

TEST_F(SipTrailer, WaterWithoutTopographyRegionsPassedOverAndSensitivities) {
  TrailerFileRun run;
  // The constructor gives four topography points, so they have to be taken away here for topotype
  // and topomethod to be read back as 0.
  run.s.ntopo = 0;
  run.call.wkflag = 1;
  run.s.rwater = 25.5f;
  // These positions come back as 1.5 and 8.25, still in unit spacings, unlike the shift matrix,
  // which is read back in metres.
  run.s.wposa = 1.5f;  // unit spacings
  run.s.wposb = 8.25f;
  run.s.welev = 2.0f;
  // The two regions have 4 + 3 = 7 corners and eight are filled. The region values are not looked
  // for in w; the transcript line is the sign that the section was met.
  run.s.nregions = 2;
  run.s.regnvert[0] = 4;
  run.s.regnvert[1] = 3;
  for (size_t k = 0; k < 8; ++k) {
    run.s.regx[k] = 1.0f + static_cast<float>(k);
    run.s.regz[k] = 0.5f;
  }
  run.call.senscomputed = 1;
  // The sensitivity table has two values per block, so it needs 2 * nblocks entries. Each differs
  // from its neighbour by 1, far above the tolerance of 0.005, so a value out of place shows.
  for (int b = 0; b < 2 * run.g.nblocks; ++b) run.sens.push_back(0.25f + static_cast<float>(b));
  read(run);
  EXPECT_EQ(w.topotype, 0);
  EXPECT_EQ(w.topomethod, 0);
  EXPECT_TRUE(hasline("Model parameters fixed."));
  EXPECT_TRUE(hasline("Water layer parameters."));
  EXPECT_EQ(w.waterflag, 1);
  EXPECT_NEAR(w.waterv1, 25.5f, 1e-4);
  EXPECT_NEAR(w.waterv2, 1.5f, 1e-4);
  EXPECT_NEAR(w.waterv3, 8.25f, 1e-4);
  EXPECT_NEAR(w.waterv4, 2.0f, 1e-4);
  ASSERT_EQ(w.sensflag, 1);
  EXPECT_TRUE(hasline("Blocks sensitivity information present."));
  for (int b = 0; b < 2 * w.nblocks; ++b) EXPECT_NEAR(w.sensval[static_cast<size_t>(b)], 0.25f + b, 0.005) << b;
}

TEST_F(SipTrailer, NoSensitivitySectionLeavesTheFlagZero) {
  TrailerFileRun run;
  run.call.tcal = 2;
  read(run);
  EXPECT_EQ(w.sensflag, 0);
  EXPECT_EQ(w.waterflag, 0);
}

TEST_F(SipTrailer, ReferenceModelSectionIsPassedOver) {
  for (const char* ip : {"", "Reference IP is\n0.01000\n"}) {
    SCOPED_TRACE(ip);
    TrailerFileRun run;
    run.call.tcal = 2;
    // The section stands between the iteration block and the trailer, so the topography checks
    // below pass if the reader gets through it and still finds the trailer behind it.
    read(run, trailertest::crlf(std::string("REFERENCE MODEL USED\nCONSTANT REFERENCE MODEL METHOD\n"
                                            "Reference resistivity is\n120.5000\n") + ip));
    expecttopography();
    EXPECT_EQ(w.topomethod, 2);
  }
}

// A trailer the text ends inside is a file cut short: its sections are
// not shown, the results stand, and the completion line says where the run
// that wrote the file ended. A count beyond the tables is refused.
TEST_F(SipTrailer, EndOfFileAndTooManyPointsInTheTrailer) {
  TrailerFileRun run;
  run.s.ntopo = 0;
  // All three announced points are there, but the text stops after a lone 1 with no line end,
  // still inside the section. The topography type already read must then be dropped: topotype is
  // expected to be 0.
  run.write(file.path, trailertest::crlf("TOPOGRAPHICAL DATA\n1\n3\n10 50\n20 51\n30 52\n") + "1", false);
  EXPECT_EQ(readfile(file.path), 0);
  EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
  EXPECT_EQ(lines().back(), "Reading of file has been completed. The run that wrote it ended after iteration 1.");
  EXPECT_EQ(w.topotype, 0);
  EXPECT_EQ(w.topomethod, 0);
  EXPECT_EQ(w.nitfile, 1);  // the results stand

  resultstest::EmptyFile other;
  TrailerFileRun big;
  big.s.ntopo = 0;
  // The count is one above the limit and a single point row follows. The box must therefore speak
  // of the count, although the file is cut short as well. readfile still returns 0: the refusal
  // shows in the box and in topotype.
  big.write(other.path, trailertest::crlf("TOPOGRAPHICAL DATA\n1\n151\n10 50\n"), false);
  EXPECT_EQ(readfile(other.path), 0);
  ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxes()[0].text,
            "Problem in reading topographical data.\nThere are 151 topography points; the maximum number allowed is "
            "150.\n");
  EXPECT_EQ(w.topotype, 0);
}

TEST_F(SipTrailer, SpectralIpDriversTrailerReadsBackBehindItsReferenceModel) {
  // The spectral-IP driver's own trailer with the reference model and IP
  // values, a damped mesh, a water layer, sensitivities and the statistics
  // of one iteration.
  TrailerFileRun run;
  run.call.variant = TrailerVariant::deconsip;
  run.call.tcal = 4;
  run.call.wkflag = 1;
  run.s.rwater = 25.5f;
  run.s.wposa = 1.5f;
  run.s.wposb = 8.25f;
  run.s.welev = 2.0f;
  run.call.senscomputed = 1;
  for (int b = 0; b < 2 * run.g.nblocks; ++b) run.sens.push_back(0.25f + static_cast<float>(b));
  run.iteration(2.5, 0.05f);
  run.residual.assign(static_cast<size_t>(run.s.mdata), 0.01f);
  std::vector<float> obs(run.s.ares.begin(), run.s.ares.begin() + run.s.mdata);
  // The usual trailer is left out here because printtrailersip writes the closing sections below;
  // with both, the file would have two trailers.
  run.write(file.path, "", false);
  SipTrailerCall c;
  c.base = run.point(file.path);
  c.counter = 1;
  // None of these reference values is looked for in w. What counts is that the sections behind
  // them are still found and read correctly.
  c.refweight = 0.01f;
  c.refres = 4.5f;
  c.refmult = 1;
  c.hasip = 1;
  c.ipstart = 0.1f;
  // The observed values serve as the calculated ones too. The call holds bare pointers, so obs and
  // run.residual must stay alive and unchanged in size until printtrailersip returns.
  c.obsres = c.calres = obs.data();
  c.residual = run.residual.data();
  ASSERT_EQ(printtrailersip(c), 0);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.nitfile, 1);
  expecttopography();
  EXPECT_EQ(w.topomethod, 4);
  expecttrend();
  expectelectrodes();
  // This is the last entry of the extra row, index 53, and stands for the whole matrix: it is 2.5
  // m if the rows before it were read in full.
  EXPECT_NEAR(w.shiftmat[static_cast<size_t>(kIss * 3 + 2)], 2.0f * 1.25f, 1e-4);
  EXPECT_NEAR(w.topodamp, 0.75f, 1e-4);
  EXPECT_EQ(w.waterflag, 1);
  EXPECT_NEAR(w.waterv4, 2.0f, 1e-4);
  ASSERT_EQ(w.sensflag, 1);
  for (int b = 0; b < 2 * w.nblocks; ++b) EXPECT_NEAR(w.sensval[static_cast<size_t>(b)], 0.25f + b, 0.005) << b;
}

}  // namespace
