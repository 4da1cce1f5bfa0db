// A cross-borehole results file written by the cross-borehole writers and
// read back by the display window's reader: electrodes, data, header, block
// corners, and the models and calculated values of two iterations, each to
// the precision the writer prints; the trailer's mean elevation and block
// sensitivities.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "borehole/boretrailer.h"
#include "borehole/print4.h"
#include "borehole/print4testutil.h"
#include "display/readifileitestutil.h"
#include "invert/resultstestutil.h"

namespace {

using readitest::ReaderFixture;
using resultstest::EmptyFile;
using resultstest::filetext;
using resultstest::GenDatum;
using resultstest::SmallRun;
namespace hl = plat::headless;

class ReadBorePrint4 : public ReaderFixture {
 protected:
  size_t at(int b, int it) const { return static_cast<size_t>((b - 1) + w.maxdata * (it - 1)); }
};

TEST_F(ReadBorePrint4, WhatTheWriterWroteComesBack) {
  // Unit spacing 2 m from x = 10 m: five surface electrodes, two boreholes
  // of four, all positions in unit spacings as the driver holds them.
  SmallRun run;
  run.head("Round trip", kCrossBorehole, 2.0f, 10.0f);
  print4test::BoreLayout layout;
  layout.sx = {0, 1, 2, 3, 4}, layout.sz = {0, 0, 0, 0, 0};
  layout.nb = {4, 4};
  layout.bx = {1, 1, 1, 1, 3, 3, 3, 3};
  layout.bz = {1, 2, 3, 4, 1, 2, 3, 4};
  const std::vector<float>&sx = layout.sx, &bx = layout.bx, &bz = layout.bz;
  std::vector<GenDatum> data = layout.crossdata(40.0f, 2.5f);
  run.general(data);
  const int m = static_cast<int>(data.size());

  // One layer of two blocks between the boreholes and one of two below.
  layout.grid(2, 2, 1.0f, 0.0f, 1.0f, 2.5f);
  const BoreholeModel& model = layout.model;
  EmptyFile file;
  Print4Call c = layout.call(file.path, run.s, 0.125f);
  ASSERT_EQ(print4(c), 0);
  std::vector<std::vector<float>> models, calcs;
  for (int it = 1; it <= 2; ++it) {
    models.push_back({100.0f + it, 10.5f * it, 1234.5f, 9.99f});
    std::vector<float> calc(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) calc[static_cast<size_t>(i)] = run.s.ares[static_cast<size_t>(i)] * (1.0f + 0.02f * it);
    calcs.push_back(calc);
    c.iteration = it;
    c.model = models.back().data();
    c.calc = calcs.back().data();
    c.rms = 0.06f / static_cast<float>(it);
    ASSERT_EQ(print4(c), 0);
  }

  ASSERT_EQ(readtext(filetext(file.path)), 0) << hl::transcripttext();
  EXPECT_EQ(w.xborehole, 1);
  ASSERT_EQ(w.nbore, 2);
  ASSERT_EQ(w.nbh1, 4);
  ASSERT_EQ(w.nbh2, 4);
  ASSERT_EQ(w.nsurf, 5);
  for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(w.xsurf[k], sx[k], 0.005) << k;
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(w.xbh[k], bx[k], 0.005) << k;
    EXPECT_NEAR(w.zbh[k], bz[k], 0.005) << k;
    EXPECT_NEAR(w.xbh2[k], bx[4 + k], 0.005) << k;
    EXPECT_NEAR(w.zbh2[k], bz[4 + k], 0.005) << k;
  }
  ASSERT_EQ(w.mdata, m);
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    EXPECT_NEAR(w.obsres[d], data[d].values[0], 1e-4) << i;
    EXPECT_NEAR(w.dc1x[d], data[d].xz[0], 0.005) << i;
    EXPECT_NEAR(w.dc1z[d], data[d].xz[1], 0.005) << i;
    EXPECT_NEAR(w.dp1x[d], data[d].xz[2], 0.005) << i;
    EXPECT_NEAR(w.dp1z[d], data[d].xz[3], 0.005) << i;
  }
  for (size_t k = 0; k < 16; ++k) {
    EXPECT_NEAR(w.xcorn4[k], model.cornerx[k], 0.005) << k;
    EXPECT_NEAR(w.zcorn4[k], model.cornerz[k], 0.005) << k;
  }
  ASSERT_EQ(w.niter, 2);
  for (int it = 1; it <= 2; ++it) {
    const std::vector<float>& mv = models[static_cast<size_t>(it - 1)];
    // At least two decimals and five significant figures.
    for (int b = 1; b <= 4; ++b)
      EXPECT_NEAR(w.modeliter[at(b, it)], mv[static_cast<size_t>(b - 1)],
                  std::max(0.005, 5e-5 * mv[static_cast<size_t>(b - 1)]))
          << it << " " << b;
    for (int i = 1; i <= m; ++i)
      EXPECT_NEAR(w.caliter[at(i, it)], calcs[static_cast<size_t>(it - 1)][static_cast<size_t>(i - 1)], 1e-4)
          << it << " " << i;
    EXPECT_NEAR(w.rmsiter[it - 1], 6.0f / static_cast<float>(it), 0.005) << it;
  }
}

// Surface elevations along the ground (tflag 2), one iteration, then the
// trailer: the reader takes the mean elevation from its middle field and
// the table of the two blocks.
TEST_F(ReadBorePrint4, TrailerTopographyAndSensitivitiesComeBack) {
  SmallRun run;
  run.head("Trailer", kCrossBorehole, 1.0f, 0.0f);
  print4test::BoreLayout layout;
  layout.sx = {0, 1, 2, 3, 4}, layout.sz = {0.5f, 1, 2, 1.5f, 0.75f};
  layout.nb = {4, 4};
  layout.bx = {1, 1, 1, 1, 3, 3, 3, 3};
  layout.bz = {1, 2, 3, 4, 1, 2, 3, 4};
  std::vector<GenDatum> data = layout.crossdata(40.0f, 2.5f);
  run.general(data);
  run.s.tflag = 2;
  const int m = static_cast<int>(data.size());
  layout.grid(1, 2, 1.0f, 0.0f, 1.0f, 4.0f);
  EmptyFile file;
  Print4Call c = layout.call(file.path, run.s, 0.125f);
  ASSERT_EQ(print4(c), 0);
  const std::vector<float> model = {100, 200};
  std::vector<float> calc(static_cast<size_t>(m)), residual(static_cast<size_t>(m), 0.01f);
  for (int i = 0; i < m; ++i) calc[static_cast<size_t>(i)] = 0.99f * run.s.ares[static_cast<size_t>(i)];
  c.iteration = 1;
  c.model = model.data();
  c.calc = calc.data();
  c.rms = 0.01f;
  ASSERT_EQ(print4(c), 0);

  InversionSettings set;
  setinvdefaults(set);
  const double times[] = {0, 3.5};
  const float misfits[] = {0, 0.01f};
  const std::vector<float> sens = {0.75f, 0.125f, 15.5f, 60.25f};
  BoreTrailerCall t;
  t.path = file.path.c_str();
  t.s = &run.s;
  t.set = &set;
  t.nblocks = 2;
  t.meanelevation = 1.15f;  // (0.5 + 1 + 2 + 1.5 + 0.75) / 5
  t.iter = 1;
  t.itertime = times;
  t.iterrms = misfits;
  t.residual = residual.data();
  t.calc = calc.data();
  t.senscomputed = 1;
  t.blocksens = sens.data();
  t.avgsens = 0.4375f;
  ASSERT_EQ(printtrailerbor(t), 0);

  ASSERT_EQ(readtext(filetext(file.path)), 0) << hl::transcripttext();
  EXPECT_TRUE(hasline("Average elevation is 1.15m.")) << hl::transcripttext();
  EXPECT_TRUE(hasline("Reading of borehole data file completed"));
  EXPECT_EQ(w.tflag, 2);
  EXPECT_EQ(w.niter, 1);
  ASSERT_EQ(w.senspresent, 1);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(w.sensunc[k], sens[k], 5e-5) << k;
    EXPECT_NEAR(w.sensunc[static_cast<size_t>(w.geom.nblocks) + k], sens[2 + k], 5e-5) << k;
  }
}

}  // namespace
