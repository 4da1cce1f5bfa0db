// The data part of a cross-borehole results file, up to its "0,0,0,0,0"
// line, read back by the survey data file reader: the same electrodes, data
// and IP values to the precision the writer prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "borehole/print4.h"
#include "print4testutil.h"
#include "data/readertestutil.h"
#include "invert/resultstestutil.h"

namespace {

using resultstest::EmptyFile;
using resultstest::GenDatum;
using resultstest::SmallRun;

TEST(Print4Read, DataPartReadsBackAsADataFile) {
  // Unit spacing 2 m from x = 10 m; positions in unit spacings as the driver
  // holds them: seven surface electrodes (the reader's least), two boreholes
  // of four.
  SmallRun run;
  run.head("Read back", kCrossBorehole, 2.0f, 10.0f);
  print4test::BoreLayout layout;
  layout.sx = {0, 1, 2, 3, 4, 5, 6}, layout.sz = {0, 0, 0, 0, 0, 0, 0};
  layout.nb = {4, 4};
  layout.bx = {0, 0, 0, 0, 2, 2, 2, 2};
  layout.bz = {1, 2, 3, 4, 1.5f, 2.5f, 3.5f, 4.5f};
  const std::vector<float>&sx = layout.sx, &sz = layout.sz, &bx = layout.bx, &bz = layout.bz;
  std::vector<GenDatum> data = layout.crossdata(50.0f, 1.25f);
  // The reader wants at least 20 data: four from the surface as well.
  for (int k = 0; k < 4; ++k)
    data.push_back({2, {sx[static_cast<size_t>(2 * k)], 0, bx[static_cast<size_t>(4 + k)], bz[static_cast<size_t>(4 + k)]},
                    {60.0f + static_cast<float>(k)}});
  // P1 nearer C1 than P2, and nearer C1 than C2: positive factors.
  data.push_back({3, {bx[0], bz[0], bx[1], bz[1], sx[6], sz[6]}, {20.5f}});
  data.push_back({4, {bx[0], bz[0], bx[7], bz[7], bx[1], bz[1], bx[6], bz[6]}, {3.75f}});
  run.general(data);
  const int m = static_cast<int>(data.size());
  run.s.iptype = 1;
  for (int i = 0; i < m; ++i) run.s.ipdata[static_cast<size_t>(i)] = 0.001f * static_cast<float>(5 + i);

  layout.grid(1, 1, 0.0f, 0.0f, 2.0f, 4.0f);
  EmptyFile file;
  Print4Call c = layout.call(file.path, run.s, 0.0f);
  c.iptype = 1;
  // The header's IP misfit needs calculated values.
  const std::vector<float> calc(static_cast<size_t>(m), 30.0f), calcip(static_cast<size_t>(m), 0.01f);
  c.calc = calc.data();
  c.calcip = calcip.data();
  ASSERT_EQ(print4(c), 0);
  std::string text = resultstest::waitingdatapart(file.path);
  const size_t end = text.find("0,0,0,0,0");
  ASSERT_NE(end, std::string::npos);
  text.resize(end + std::string("0,0,0,0,0\r\n").size());

  readertest::Reader r;
  ASSERT_EQ(r.text(text), 1) << r.ui.dump();
  const SurveyData& s = r.s;
  EXPECT_EQ(s.earray, kCrossBorehole);
  EXPECT_FLOAT_EQ(s.unitspac, 2.0f);
  EXPECT_FLOAT_EQ(s.xfirst, 10.0f);
  ASSERT_EQ(s.nsurfelec, 7);
  ASSERT_EQ(s.nbore, 2);
  EXPECT_EQ(s.nbelec[0], 4);
  EXPECT_EQ(s.nbelec[1], 4);
  for (size_t k = 0; k < 7; ++k) EXPECT_NEAR(s.xsurf[k], sx[k], 0.005) << k;
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_NEAR(s.xbore[k], bx[k], 0.005) << k;
    EXPECT_NEAR(s.zbore[k], bz[k], 0.005) << k;
  }
  ASSERT_EQ(s.mdata, m) << r.ui.dump();
  EXPECT_GT(s.iptype, 0);
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    const GenDatum& g = data[d];
    EXPECT_EQ(s.nelec[d], g.nelec) << i;
    EXPECT_NEAR(s.ares[d], g.values[0], 1e-4) << i;
    EXPECT_NEAR(s.ipdata[d], run.s.ipdata[d], 1e-5) << i;
    size_t at = 0;
    auto near = [&](float x, float z, const char* what) {
      EXPECT_NEAR(x, g.xz[at++], 0.005) << what << " " << i;
      EXPECT_NEAR(z, g.xz[at++], 0.005) << what << " " << i;
    };
    near(s.xc1[d], s.zc1[d], "C1");
    if (g.nelec == 4) near(s.xc2[d], s.zc2[d], "C2");
    near(s.xp1[d], s.zp1[d], "P1");
    if (g.nelec >= 3) near(s.xp2[d], s.zp2[d], "P2");
  }
}

}  // namespace
