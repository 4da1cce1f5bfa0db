// The cross-borehole driver's trailer: whole trailers of three runs against
// golden files written by hand from the formats (two iterations over
// topography with sensitivities, robust constraints and range limits; one
// iteration with IP values; a run stopped before its first iteration), and
// what a failed write leaves.
#include "borehole/boretrailer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "invert/resultstestutil.h"
#include "invert/trailertestutil.h"
#include "platform/system.h"

namespace {

using resultstest::EmptyFile;
using resultstest::filetext;
using resultstest::golden;

// A deconbor4 run at its end, with the arrays its call points into.
struct BoreRun : trailertest::TrailerTables {
  BoreTrailerCall call;

  const BoreTrailerCall& point(const std::string& path) {
    pointtables(call, path);
    return call;
  }
  std::string trailer() {
    EmptyFile f;
    EXPECT_EQ(printtrailerbor(point(f.path)), 0);
    return filetext(f.path);
  }
};

// Two iterations over topography (unit spacing 2 m from x = 10 m), eight
// data of two, three and four electrodes, the last one an outlier; the
// sensitivities of three blocks; every setting on its less usual side.
void fullrun(BoreRun& r) {
  r.head("Full", kCrossBorehole, 2.0f, 10.0f);
  r.general({{2, {1, 0.5f, 3, 1.5f}, {100}},
             {3, {1, 1, 3, 1, 3, 2}, {50.5f}},
             {4, {1, 1.5f, 3, 2.5f, 1, 2.5f, 3, 1.5f}, {20.25f}},
             {2, {1, 2, 3, 2}, {80}},
             {2, {1, 2.5f, 3, 0.5f}, {60}},
             {2, {1, 3, 3, 3}, {45.75f}},
             {2, {1, 0.5f, 3, 3}, {120}},
             {2, {1, 3, 3, 0.5f}, {33}}});
  r.s.tflag = 2;
  r.call.meanelevation = 1.23456f;
  r.calc = {95.5f, 52.25f, 19.75f, 81, 59, 47, 118.5f, 70.5f};
  r.residual = {0.125f, -0.0625f, 0.25f, -0.125f, 0.0625f, -0.25f, 0.125f, 1.5f};
  r.call.nblocks = 3;
  r.call.senscomputed = 1;
  r.sens = {1.5f, 0.25f, 0.0625f, 12.5f, 40.5f, 100};
  r.call.avgsens = 0.6042f;

  InversionSettings& set = r.set;
  set.dampinit = 0.15f;
  set.dampmin = 0.01f;
  set.vhratio = 1.5f;
  r.call.filtertype = 1;
  r.call.jactype = 2;
  set.jaciter = 3;
  set.meshtype = 2;  // the cross-borehole mesh line does not follow it
  set.dampdepth = 1.05f;
  set.optdamp = 1;
  set.boremodel = 1;
  set.dataconstr = 1;
  set.datacutoff = 0.0025f;
  set.robustmodel = 1;
  set.modelcutoff = 0.005f;
  set.invvariable = 0;
  set.limitres = 1;
  set.reftype = 1;
  set.upperlimit = 5;
  set.lowerlimit = 0.2f;
  r.call.convlimit = 2.5f;
  set.lsrmschange = 0.5f;
  set.blockratio = 2.5f;
  set.depthfactor = 1.1f;
  set.roundpos = 1;
  set.autoswitch = 1;
  set.jacrestart = 1;
  set.jacrestartiter = 4;
  set.incomplete_solve = 2;
  set.reduceside = 1;  // the surface trailers' lines on side blocks,
  set.marqoccam = 1;   // the combined method
  set.ipmethod = 1;    // and the IP sequence are not written
  r.iteration(12.34, 0.0567f);
  r.iteration(10.06, 0.0234f);
}

// One iteration of data with chargeabilities (mV/V), least squares.
void iprun(BoreRun& r) {
  r.head("IP", kCrossBorehole, 1.0f, 0.0f);
  r.general({{2, {0, 1, 4, 1}, {100}},
             {2, {0, 2, 4, 2}, {110}},
             {4, {0, 1, 4, 3, 0, 3, 4, 1}, {12.5f}},
             {3, {0, 3, 4, 2, 4, 3}, {75}}});
  r.s.iptype = 1;
  r.s.ipscale = 1000;
  r.call.iptype = 1;
  const float ip[] = {0.015625f, 0.03125f, 0.0078125f, 0.0234375f};
  for (size_t i = 0; i < 4; ++i) r.s.ipdata[i] = ip[i];
  r.calc = {90, 115, 12, 76};
  r.calcip = {0.0125f, 0.03f, 0.01f, 0.022f};
  r.residual = {0.1f, -0.05f, 0.04f, -0.0133f};
  r.call.nblocks = 2;

  InversionSettings& set = r.set;
  set.dampinit = 0.2f;
  set.dampmin = 0.02f;
  set.vhratio = 1;
  r.call.filtertype = 0;
  r.call.jactype = 0;
  set.dampdepth = 1.1f;
  set.optdamp = 0;
  set.boremodel = 0;
  set.dataconstr = 0;
  set.robustmodel = 0;
  set.invvariable = 2;
  set.limitres = 1;
  set.reftype = 0;
  set.upperlimit = 10;
  set.lowerlimit = 0.1f;
  r.call.convlimit = 5;
  set.lsrmschange = 0.25f;
  set.blockratio = 1;
  set.depthfactor = 1.05f;
  set.roundpos = 0;
  set.autoswitch = 0;
  set.jacrestart = 0;
  set.incomplete_solve = 0;
  r.iteration(7.3, 0.0432f, 2.4375f);
}

// Stopped before the first iteration: the settings alone.
void emptyrun(BoreRun& r) {
  r.head("Empty", kCrossBorehole, 1.0f, 0.0f);
  r.general({{2, {0, 1, 4, 1}, {100}}});
  r.call.nblocks = 2;
  InversionSettings& set = r.set;
  set.dampinit = 0.16f;
  set.dampmin = 0.01f;
  set.vhratio = 1;
  r.call.filtertype = 1;
  r.call.jactype = 1;
  set.dampdepth = 1.05f;
  set.optdamp = 0;
  set.boremodel = 0;
  set.dataconstr = 0;
  set.robustmodel = 0;
  set.invvariable = 1;
  set.limitres = 0;
  r.call.convlimit = 5;
  set.lsrmschange = 0.5f;
  set.blockratio = 1.5f;
  set.depthfactor = 1;
  set.roundpos = 1;
  set.autoswitch = 0;
  set.jacrestart = 0;
  set.incomplete_solve = 0;
}

TEST(BoreholeTrailer, WholeTrailersMatchTheGoldenFiles) {
  const struct {
    void (*build)(BoreRun&);
    const char* file;
  } cases[] = {
      {fullrun, "bore_trailer_full.inv"},
      {iprun, "bore_trailer_ip.inv"},
      {emptyrun, "bore_trailer_empty.inv"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    BoreRun r;
    k.build(r);
    EXPECT_EQ(r.trailer(), golden(k.file));
  }
}

TEST(BoreholeTrailer, FailedWriteKeepsWhatWasWrittenAndReportsIt) {
  BoreRun r;
  fullrun(r);
  const std::string full = golden("bore_trailer_full.inv");
  resultstest::expectcutwrites("ITERATION 2\r\n", full, {0, 100, full.size() - 1},
                               [&](const std::string& path) { return printtrailerbor(r.point(path)); });
  EmptyFile g;
  EXPECT_EQ(printtrailerbor(r.point(g.dir.file("no/such/folder.inv"))), 1);
}

}  // namespace
