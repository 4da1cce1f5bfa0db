// A cross-borehole results file written by the cross-borehole results writer
// and read back by the Cylindrical Sections Window's reader: electrodes, data,
// block corners, models and calculated values of two iterations, each to the
// precision the writer prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "borehole/print4.h"
#include "borehole/print4testutil.h"
#include "cyldisplay/cylreadtestutil.h"
#include "invert/resultstestutil.h"

namespace {

using cylreadtest::CylReaderFixture;
using resultstest::EmptyFile;
using resultstest::filetext;
using resultstest::GenDatum;
using resultstest::SmallRun;
namespace hl = plat::headless;

class SipReadsCrossBorehole : public CylReaderFixture {};

TEST_F(SipReadsCrossBorehole, WhatTheWriterWroteComesBack) {
  // Unit spacing 2 m from x = 10 m: three surface electrodes, two boreholes
  // of four, all positions in unit spacings as the driver holds them.
  SmallRun run;
  run.head("Round trip", kCrossBorehole, 2.0f, 10.0f);
  print4test::BoreLayout layout;
  layout.sx = {0, 1, 2}, layout.sz = {0, 0, 0};
  layout.nb = {4, 4};
  layout.bx = {0.5f, 0.5f, 0.5f, 0.5f, 2.5f, 2.5f, 2.5f, 2.5f};
  layout.bz = {1, 2, 3, 4, 1.5f, 2.5f, 3.5f, 4.5f};
  const std::vector<float>&sx = layout.sx, &sz = layout.sz, &bx = layout.bx, &bz = layout.bz;
  // 16 pole-pole data between the boreholes, 8 with a surface P2.
  std::vector<GenDatum> data = layout.crossdata(50.0f, 1.25f);
  for (int k = 0; k < 8; ++k)
    data.push_back({3, {bx[k % 4], bz[k % 4], bx[4 + k % 4], bz[4 + k % 4], sx[k % 3], sz[k % 3]},
                    {20.0f + 0.5f * static_cast<float>(k)}});
  run.general(data);
  const int m = static_cast<int>(data.size());

  // Two layers of two blocks 1 x 1.5 unit spacings from (0.5, 1).
  layout.grid(2, 2, 0.5f, 1.0f, 1.0f, 1.5f);
  const BoreholeModel& model = layout.model;
  EmptyFile file;
  Print4Call c = layout.call(file.path, run.s, 0.083f);
  ASSERT_EQ(print4(c), 0);
  std::vector<std::vector<float>> models, calcs;
  for (int it = 1; it <= 2; ++it) {
    models.push_back({100.0f + it, 33.25f * it, 1234.5f, 7.5f / it});
    std::vector<float> calc(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) calc[static_cast<size_t>(i)] = run.s.ares[static_cast<size_t>(i)] * (1.0f + 0.01f * it);
    calcs.push_back(calc);
    c.iteration = it;
    c.model = models.back().data();
    c.calc = calcs.back().data();
    c.rms = 0.05f / it;
    ASSERT_EQ(print4(c), 0);
  }

  ASSERT_EQ(readtext(filetext(file.path), false), 0) << hl::transcripttext();
  EXPECT_EQ(w.boreflag, 1);
  EXPECT_EQ(w.earray, 12);
  EXPECT_FLOAT_EQ(w.xfirst, 10.0f);
  ASSERT_EQ(w.nsurfelec, 3);
  ASSERT_EQ(w.nbore1, 4);
  ASSERT_EQ(w.nbore2, 4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(w.surfelx[static_cast<size_t>(k)], sx[static_cast<size_t>(k)], 0.005);
  for (int k = 0; k < 4; ++k) {
    const size_t a = static_cast<size_t>(k), b = static_cast<size_t>(4 + k);
    EXPECT_NEAR(w.bore1x[a], bx[a], 0.005) << k;
    EXPECT_NEAR(w.bore1z[a], bz[a], 0.005) << k;
    EXPECT_NEAR(w.bore2x[a], bx[b], 0.005) << k;
    EXPECT_NEAR(w.bore2z[a], bz[b], 0.005) << k;
  }
  ASSERT_EQ(w.mdata, m);
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    const GenDatum& g = data[d];
    EXPECT_EQ(w.nelecdat[d], g.nelec) << i;
    EXPECT_NEAR(w.measval[d], g.values[0], 1e-4) << i;
    EXPECT_NEAR(w.datc1x[d], g.xz[0], 0.005) << i;
    EXPECT_NEAR(w.datc1z[d], g.xz[1], 0.005) << i;
    EXPECT_NEAR(w.datp1x[d], g.xz[2], 0.005) << i;
    EXPECT_NEAR(w.datp1z[d], g.xz[3], 0.005) << i;
    if (g.nelec == 3) {
      EXPECT_NEAR(w.datp2x[d], g.xz[4], 0.005) << i;
      EXPECT_NEAR(w.datp2z[d], g.xz[5], 0.005) << i;
    }
  }
  ASSERT_EQ(w.nlayers, 2);
  ASSERT_EQ(w.nblocks, 4);
  for (size_t k = 0; k < 16; ++k) {
    EXPECT_NEAR(w.blkcx[k], model.cornerx[k], 0.005) << k;
    EXPECT_NEAR(w.blkcz[k], model.cornerz[k], 0.005) << k;
  }
  ASSERT_EQ(w.nitfile, 2);
  const size_t md = static_cast<size_t>(w.maxdata);
  for (int it = 1; it <= 2; ++it) {
    const size_t o = md * static_cast<size_t>(it - 1);
    const std::vector<float>& mv = models[static_cast<size_t>(it - 1)];
    // The writer prints at least two decimals and five significant figures.
    for (size_t b = 0; b < 4; ++b) EXPECT_NEAR(w.modelall[o + b], mv[b], std::max(0.005, 5e-5 * mv[b])) << it;
    for (int i = 0; i < m; ++i) {
      const float v = calcs[static_cast<size_t>(it - 1)][static_cast<size_t>(i)];
      EXPECT_NEAR(w.calcall[o + static_cast<size_t>(i)], v, 1e-4) << it << " " << i;
    }
  }
}

}  // namespace
