// The spectral-IP driver's trailer: whole trailers of three runs against
// golden files written by hand from the formats (a reference-model run with
// IP values, regions, water and sensitivities over a damped-mesh topography;
// a cylinder run; a run without a completed iteration), the topography of the
// modelling types without global columns, the outlier mark at its boundary,
// the test reader's view, and what a failed write leaves.
#include "sip/siptrailer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "invert/trailerscan.h"
#include "invert/trailertestutil.h"
#include "platform/system.h"

namespace {

using resultstest::EmptyFile;
using resultstest::filetext;
using resultstest::golden;
using trailertest::beforesummary;
using trailertest::crlf;

// A deconsip run at its end: the shared run with the driver's own values.
struct SipRun : trailertest::TrailerRun {
  SipRun() : TrailerRun(TrailerVariant::deconsip) {
    set.dampinit = 0.15f;
    call.dampfloor = 0.01f;
    set.vhratio = 1;
    call.filtertype = 0;
    call.jacmode = 0;
    set.meshtype = 0;
    set.dampdepth = 1.05f;
    set.dataconstr = 0;
    set.robustmodel = 0;
    set.blockwidth = 1;
  }
  SipTrailerCall sip;
  std::vector<float> obsres, calres, datfac;

  const SipTrailerCall& sipcall(const std::string& path) {
    sip.base = point(path);
    sip.obsres = obsres.data();
    sip.calres = calres.data();
    sip.residual = residual.data();
    sip.datfac = datfac.empty() ? nullptr : datfac.data();
    return sip;
  }
  std::string trailer() {
    EmptyFile f;
    EXPECT_EQ(printtrailersip(sipcall(f.path)), 0);
    return filetext(f.path);
  }
};

// A dipole-dipole run with the reference model and IP values over a damped
// finite-element topography (global coordinates, which this trailer leaves
// out), two regions, a water layer of type 2 and sensitivities.
void referencerun(SipRun& r) {
  r.topography(true);
  r.call.tcal = 4;
  SurveyData& s = r.s;
  s.earray = kDipoleDipole;
  s.earray2 = 0;
  r.standard({{1, 1, 1, {100}}, {2, 1, 1, {120.5f}}, {1, 2, 1, {80.25f}}, {3, 1, 2, {95}}});
  r.regionswatersens();
  s.wkflag = 2;
  r.call.wkflag = 1;  // the set-up made the driver's copy of type 2 a 1

  InversionSettings& set = r.set;
  set.dampinit = 0.25f;
  r.call.dampfloor = 0.005f;
  set.vhratio = 2;
  r.call.filtertype = 1;
  r.call.jacmode = 1;
  set.meshtype = 1;
  set.dampdepth = 1.5f;
  set.dataconstr = 1;
  set.datacutoff = 0.05f;
  set.robustmodel = 1;
  set.modelcutoff = 0.005f;
  set.blockwidth = 2;

  r.sip.refweight = 0.01f;
  r.sip.refres = std::log(120.5f);
  r.sip.refmult = 1.5f;
  r.sip.hasip = 1;
  r.sip.ipstart = 0.25f;
  r.sip.counter = 2;
  r.iteration(12.4, 0.1234f);
  r.iteration(10.1, 0.0567f);
  r.obsres = {100, 120.5f, 80.25f, 95};
  r.calres = {90.5f, 146.25f, 76.4f, 90.1f};
  r.residual = {0.1f, -0.2f, 0.05f, 0.15f};
}

// Eight cylinder data (unit spacing 0.5, which the positions ignore) in the
// data's scale times datfac, a negative one among them; the last error is an
// outlier. Three resistivity iterations.
void cylinderrun(SipRun& r) {
  r.head("Cylinder", kDipoleDipole, 0.5f, 0.0f);
  r.standard({{1, 1, 1, {10}}, {2, 1, 2, {10}}, {3, 2, 1, {10}}, {4, 1, 1, {10}}, {5, 3, 1, {15}},
              {6, 1, 3, {7.5f}}, {12, 2, 1, {20}}, {24, 1, 1, {2.5f}}});
  r.s.iss = 24;
  r.s.cylflag = 1;
  r.layers({0.5f, 1.25f}, {{2}, {}});
  r.sip.cylinder = 1;
  r.datfac = {2, 4, 0.5f, 8, -2, 1, 2, 4};
  r.obsres = {20, 40, 5, 80, -30, 7.5f, 40, 10};
  r.calres = {22, 36, 5.5f, 84, -28, 8, 42, 8};
  r.residual = {0.1f, -0.1f, 0.1f, -0.1f, 0.1f, -0.1f, 0.1f, 3.0f};
  r.call.jacmode = 2;
  r.set.jaciter = 3;
  r.set.meshtype = 2;
  r.sip.counter = 3;
  r.iteration(5.3, 0.25f);
  r.iteration(4.4, 0.125f);
  r.iteration(4.3, 0.0625f);
}

// The free-disk check failed: no iteration, no values.
void emptyrun(SipRun& r) {
  r.head("Empty", kWenner, 1.0f, 0.0f);
  r.s.iss = 8;
  r.layers({0.5f, 1.25f}, {{2}, {}});
}

TEST(SipDriverTrailer, WholeTrailersMatchTheGoldenFiles) {
  const struct {
    void (*build)(SipRun&);
    const char* file;
  } cases[] = {
      {referencerun, "sip_trailer_reference.inv"},
      {cylinderrun, "sip_trailer_cylinder.inv"},
      {emptyrun, "sip_trailer_counter0.inv"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    SipRun r;
    k.build(r);
    EXPECT_EQ(r.trailer(), golden(k.file));
  }
}

TEST(SipDriverTrailer, SpectralIpStageLeavesTheResistivityTimesAndTheCounterGatesTheStatistics) {
  // After 2 resistivity and 5 spectral-IP iterations the counter is 5, the
  // time table still has the 2 resistivity lines.
  SipRun r;
  referencerun(r);
  r.sip.counter = 5;
  const std::string text = r.trailer();
  EXPECT_NE(text.find(crlf("     2              10.1        22.5          5.67\n\n")), std::string::npos);
  EXPECT_EQ(text.find("     3          "), std::string::npos);
  // A stop before the first completed iteration: neither statistics nor times.
  r.sip.counter = 0;
  const std::string none = r.trailer();
  EXPECT_EQ(none.find("Mean Error"), std::string::npos);
  EXPECT_EQ(none.find("Iteration  Time"), std::string::npos);
  EXPECT_NE(none.find(crlf("Finite-element method was used in forward modelling.\nREFERENCE")), std::string::npos);
}

TEST(SipDriverTrailer, TopographyOfTheModellingTypesWithoutGlobalColumns) {
  const std::string head = "TOPOGRAPHICAL DATA\n2\n3\n    0.00    10.00\n    2.00    10.50\n    4.00    11.25\n1\n";
  const std::string trend = "       1.50000\n      10.25000\n       0.06250\n";
  const std::string electrodes =
      "COORDINATES FOR ELECTRODES\n"
      "       0.25000        9.75000\n       2.25000       10.25000\n       4.25000       11.00000\n";
  const struct {
    int tcal;
    std::string modelling;
  } cases[] = {
      {0, ""},
      {2, "FINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING\n" + trend + electrodes},
      {4, "DAMPED FINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING WITH DAMPING FACTOR OF 2.50\n" + trend +
              electrodes +
              "Shift matrix\n  0   0.0000   1.0000   2.5000 \n  1   1.0000   0.5000   0.2500 \n"
              "  2   0.5000   0.2500   0.1250 \n  3   0.0000   0.0000   0.0000 \n"
              "Topography damping parameter\n   0.7500\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.tcal);
    SipRun r;
    r.topography(true);
    r.call.tcal = k.tcal;
    EXPECT_EQ(beforesummary(r.trailer()), crlf(head + k.modelling));
  }
}

TEST(SipDriverTrailer, ErrorsAreMarkedOnlyBeyondTwoAndAHalfDeviations) {
  // Seven errors of 0.5 and one e: for e = 2.5 the deviation is exactly
  // sqrt((6.25 + 7 * 0.25) / 8) = 1, so e lies at 2.5 deviations, unmarked;
  // for e = 2.501 it is sqrt(8.005001 / 8) = 1.0003125 and 2.5 deviations are
  // 2.50078, below e.
  const struct {
    float e;
    const char* deviation;
    bool marked;
  } cases[] = {{2.5f, "1.0000", false}, {-2.5f, "1.0000", false}, {2.501f, "1.0003", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.e);
    SipRun r;
    r.head("Boundary", kWenner, 1.0f, 0.0f);
    r.standard({{1, 1, 1, {10}}, {2, 1, 1, {10}}, {3, 1, 1, {10}}, {4, 1, 1, {10}}, {5, 1, 1, {10}},
                {6, 1, 1, {10}}, {7, 1, 1, {10}}, {8, 1, 1, {10}}});
    r.layers({0.5f, 1.25f}, {{2}, {}});
    r.residual = {k.e, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    r.obsres.assign(8, 10.0f);
    r.calres.assign(8, 9.0f);
    r.sip.counter = 1;
    r.iteration(1.0, 0.1f);
    const std::string text = r.trailer();
    EXPECT_NE(text.find(std::string("Standard deviation of error distribution ") + k.deviation + "\r\n"),
              std::string::npos);
    char line[80];
    std::snprintf(line, sizeof line, "    0.00,    1.00,    10.00,     9.00,%8.4f%s\r\n", static_cast<double>(k.e),
                  k.marked ? "   ***" : "");
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find("***") == std::string::npos, !k.marked);
  }
}

TEST(SipDriverTrailer, ReaderFindsTheReferenceModelAndTheSectionsBehindIt) {
  SipRun r;
  referencerun(r);
  const std::string text = r.trailer();
  const std::vector<unsigned char> bytes(text.begin(), text.end());
  // The water line carries no IP value here, whatever the data hold.
  const trailerscan::Trailer t = trailerscan::scan(bytes, 0, {3, 2, 3, 0});
  EXPECT_EQ(t.sections, (std::vector<std::string>{"REFE", "TOPO", "DAMP", "M", "W", "B"}));
  EXPECT_FLOAT_EQ(t.refres, 120.5f);
  EXPECT_TRUE(t.hasrefip);
  EXPECT_FLOAT_EQ(t.refip, 0.0625f);
  EXPECT_FALSE(t.global);
  ASSERT_EQ(t.shift.size(), 4u);
  EXPECT_FLOAT_EQ(t.shift[1][1], 1.0f);
  ASSERT_EQ(t.waterline.size(), 5u);
  EXPECT_FLOAT_EQ(t.waterline[4], 1.0f);
  ASSERT_EQ(t.sens.size(), 3u);
  EXPECT_FLOAT_EQ(t.sens[2][2], 100.0f);

  // Without IP values the reference IP line is absent.
  SipRun plain;
  referencerun(plain);
  plain.sip.hasip = 0;
  const std::string p = plain.trailer();
  const std::vector<unsigned char> pb(p.begin(), p.end());
  const trailerscan::Trailer q = trailerscan::scan(pb, 0, {3, 2, 3, 0});
  EXPECT_FALSE(q.hasrefip);
  EXPECT_EQ(q.sections.size(), 6u);
  EXPECT_EQ(p.find("Reference IP"), std::string::npos);
}

TEST(SipDriverTrailer, FailedWriteKeepsWhatWasWrittenAndReportsIt) {
  SipRun r;
  referencerun(r);
  const std::string full = golden("sip_trailer_reference.inv");
  resultstest::expectcutwrites("BLOCKS\r\n", full, {0, 100, full.size() - 1},
                               [&](const std::string& path) { return printtrailersip(r.sipcall(path)); });
  EmptyFile g;
  EXPECT_EQ(printtrailersip(r.sipcall(g.dir.file("no/such/folder.inv"))), 1);
}

}  // namespace
