// Results files between the writer calls of scripted runs: after every call
// the file is the data part and header followed by whole blocks (the data
// part waits beside the name until the first block follows it), and a reader
// that follows the display windows' rules finds every block with the values
// that were handed to the writers, also after a block write that failed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/ipconvert.h"
#include "invert/resultsfile.h"
#include "invert/resultsscan.h"
#include "invert/resultstestutil.h"
#include "lsq/messages.h"
#include "platform/system.h"

namespace {

using resultsscan::Block;
using resultsscan::Scan;
using resultstest::SmallRun;
using resultstest::EmptyFile;
using resultstest::WriteHookGuard;

// Half a unit in the last place printed of a model value.
float modeltolerance(float r) { return r >= 1000.0f ? 0.05f : r >= 10.0f ? 0.005f : 0.0005f; }

// A Wenner line of 24 datum points over 14 electrodes, three layers of 6, 5
// and 4 blocks, and `series` time series.
void wennerline(SmallRun& r, int series) {
  r.head("Scripted run", kWenner, 2.0f, 4.0f);
  std::vector<resultstest::StdDatum> data;
  for (int a = 1; a <= 3; ++a)
    for (int first = 1; first + 3 * a <= 14 && data.size() < 24; ++first) {
      std::vector<float> v;
      for (int k = 0; k < series; ++k) v.push_back(50.0f + 7.25f * static_cast<float>(first + a + k));
      data.push_back({first, a, 1, v});
    }
  ASSERT_EQ(data.size(), 24u);
  r.standard(data);
  std::vector<float> intervals;
  for (int k = 1; k < series; ++k) intervals.push_back(5.0f * static_cast<float>(k));
  r.timeseries("Days", intervals);
  r.layers({0.5f, 1.1f, 1.9f}, {{3, 5, 7, 9, 11}, {4, 7, 9, 11}, {4, 8, 10}});
}

// Model and calculated values of iteration `it`, series-major.
std::vector<float> modelof(const SmallRun& r, int series, int it) {
  std::vector<float> m;
  for (int k = 0; k < series; ++k)
    for (int b = 0; b < r.g.nblocks; ++b) m.push_back(8.0f + 137.5f * static_cast<float>((b * 7 + it + k) % 11));
  return m;
}
std::vector<float> calcof(const SmallRun& r, int series, int it) {
  std::vector<float> c;
  for (int k = 0; k < series; ++k)
    for (int i = 0; i < r.s.mdata; ++i) c.push_back(40.0f + 3.125f * static_cast<float>(i + it + k));
  return c;
}

// The block read back holds the layout, the values of the given series and the misfits.
void expectblock(const Block& b, const SmallRun& r, int number, const std::vector<float>& model,
                 const std::vector<float>& calc, const std::vector<int>& series, const std::vector<float>& misfits,
                 float calctolerance = 0.0005f) {
  SCOPED_TRACE(number);
  EXPECT_EQ(b.number, number);
  ASSERT_EQ(b.nblay.size(), 3u);
  for (int l = 0; l < 3; ++l) EXPECT_EQ(b.nblay[static_cast<size_t>(l)], r.g.nblay[static_cast<size_t>(l)]);
  EXPECT_NEAR(b.depth[0], 1.0f, 1e-4f);  // 2 x 0.5
  EXPECT_NEAR(b.boundary[0], 8.0f, 1e-4f);  // electrode 3: 4 + 2 x 2
  ASSERT_EQ(b.model.size(), series.size());
  ASSERT_EQ(b.misfit.size(), misfits.size());
  const size_t nb = static_cast<size_t>(r.g.nblocks), n = static_cast<size_t>(r.s.mdata);
  for (size_t t = 0; t < series.size(); ++t) {
    const size_t k = static_cast<size_t>(series[t]);
    ASSERT_EQ(b.model[t].size(), nb);
    for (size_t j = 0; j < nb; ++j) EXPECT_NEAR(b.model[t][j], model[k * nb + j], modeltolerance(model[k * nb + j]));
    ASSERT_EQ(b.calc[t].size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_NEAR(b.calc[t][i], calc[k * n + i], calctolerance);
    EXPECT_NEAR(b.misfit[t], 100.0f * misfits[t], 0.005f);
  }
}

Scan scanned(const std::string& path, size_t iterations, size_t sections) {
  const Scan s = resultsscan::scanfile(path);
  EXPECT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(s.results);
  EXPECT_EQ(s.rest, 0u);
  EXPECT_EQ(s.iterations.size(), iterations);
  EXPECT_EQ(s.sequential.size(), sections);
  return s;
}

TEST(ResultsRun, SequentialTimeLapseRunReadsBackAfterEveryCall) {
  WriteHookGuard guard;
  EmptyFile file;
  const std::string& path = file.path;
  SmallRun r;
  ASSERT_NO_FATAL_FAILURE(wennerline(r, 3));
  PrintResCall c = r.res(path, 0);
  c.tsmode = kTimeSequential;
  c.timeconstr = 2;
  c.rms = 0.2f;
  ASSERT_EQ(printres(c), 0);
  Scan s = scanned(resultstest::waitingfile(path), 0, 0);
  EXPECT_EQ(s.mdata, 24);
  EXPECT_EQ(s.ntimes, 3);
  EXPECT_EQ(s.seqinv, 1);
  EXPECT_EQ(s.timecon, 2);
  EXPECT_EQ(s.nlayers, 3);
  EXPECT_EQ(s.nblocks, 15);

  // The first series' iterations, one of them failing to be written.
  for (int it = 1; it <= 3; ++it) {
    const std::vector<float> model = modelof(r, 3, it), calc = calcof(r, 3, it);
    c.tsmode = kTimeSequential;
    c.iteration = it;
    c.model = model.data();
    c.calc = calc.data();
    c.rms = 0.1f / static_cast<float>(it);
    plat::failwritesafter(200);
    EXPECT_EQ(printres(c), 1);
    scanned(it == 1 ? resultstest::waitingfile(path) : path, static_cast<size_t>(it - 1), 0);
    plat::failwritesafter(-1);
    ASSERT_EQ(printres(c), 0);
    s = scanned(path, static_cast<size_t>(it), 0);
    expectblock(s.iterations.back(), r, it, model, calc, {0}, {c.rms});
  }
  // The sequential stage: each section holds series 2 and 3.
  for (int it = 1; it <= 2; ++it) {
    const std::vector<float> model = modelof(r, 3, 10 + it), calc = calcof(r, 3, 10 + it);
    const std::vector<float> later = {0.03f * static_cast<float>(it), 0.04f};
    c.tsmode = kTimeSection;
    c.iteration = it;
    c.model = model.data();
    c.calc = calc.data();
    c.rmslater = later.data();
    ASSERT_EQ(printres(c), 0);
    s = scanned(path, 3, static_cast<size_t>(it));
    expectblock(s.sequential.back(), r, it, model, calc, {1, 2}, later);
  }
}

TEST(ResultsRun, SimultaneousRunWithTheIpStageReadsBackAfterEveryCall) {
  EmptyFile file;
  const std::string& path = file.path;
  SmallRun r;
  ASSERT_NO_FATAL_FAILURE(wennerline(r, 2));
  PrintResCall c = r.res(path, 0);
  c.tsmode = kTimeSimultaneous;
  ASSERT_EQ(printres(c), 0);
  scanned(resultstest::waitingfile(path), 0, 0);
  for (int it = 1; it <= 2; ++it) {
    const std::vector<float> model = modelof(r, 2, it), calc = calcof(r, 2, it);
    const std::vector<float> later = {0.07f};
    c.iteration = it;
    c.model = model.data();
    c.calc = calc.data();
    c.rms = 0.05f;
    c.rmslater = later.data();
    ASSERT_EQ(printres(c), 0);
    const Scan s = scanned(path, static_cast<size_t>(it), 0);
    expectblock(s.iterations.back(), r, it, model, calc, {0, 1}, {0.05f, 0.07f});
  }
}

TEST(ResultsRun, ResistivityRunFollowedByIpBlocksReadsBackAfterEveryCall) {
  EmptyFile file;
  const std::string& path = file.path;
  SmallRun r;
  ASSERT_NO_FATAL_FAILURE(wennerline(r, 1));
  PrintResCall c = r.res(path, 0);
  ASSERT_EQ(printres(c), 0);
  const std::vector<float> model = modelof(r, 1, 1), calc = calcof(r, 1, 1);
  c.iteration = 1;
  c.model = model.data();
  c.calc = calc.data();
  c.rms = 0.04f;
  ASSERT_EQ(printres(c), 0);
  scanned(path, 1, 0);
  // IP blocks carry chargeabilities x 1000 in the same layout.
  for (int it = 2; it <= 3; ++it) {
    std::vector<float> ipmodel, ipcalc, shownmodel, showncalc;
    for (int b = 0; b < r.g.nblocks; ++b) {
      ipmodel.push_back(0.002f * static_cast<float>(b + it));
      shownmodel.push_back(1000.0f * ipmodel.back());
    }
    for (int i = 0; i < r.s.mdata; ++i) {
      ipcalc.push_back(0.001f * static_cast<float>(i + it));
      showncalc.push_back(1000.0f * ipcalc.back());
    }
    ASSERT_EQ(writeipres(path.c_str(), r.g.xblock.data(), r.g.nblay.data(), r.s.xfirst, r.s.earray, r.s.unitspac,
                         r.s.firstelec.data(), r.s.spacunits.data(), r.s.nfac.data(), r.s.mdata, ipcalc.data(),
                         0.0031f, it, r.g.nlayers, ipmodel.data(), r.g.zd.data(), r.g.stride),
              0);
    const Scan s = scanned(path, static_cast<size_t>(it), 0);
    // Calculated IP values are printed with two decimals; the misfit is 1000 x 0.0031.
    expectblock(s.iterations.back(), r, it, shownmodel, showncalc, {0}, {0.031f}, 0.0051f);
  }
}

TEST(ResultsRun, IpRunReadsBackWithItsMisfitsAfterEveryCall) {
  EmptyFile file;
  const std::string& path = file.path;
  SmallRun r;
  ASSERT_NO_FATAL_FAILURE(wennerline(r, 1));
  r.s.ipflag = 1;
  r.s.iptype = 1;
  for (int i = 0; i < r.s.mdata; ++i) r.s.ipdata[static_cast<size_t>(i)] = 0.0005f * static_cast<float>(i + 4);
  std::vector<float> calc = calcof(r, 1, 0), calcip(static_cast<size_t>(r.s.mdata), 0.008f);
  PrintResIpCall c = r.resip(path, 0);
  c.iptype = 1;
  c.calc = calc.data();
  c.calcip = calcip.data();
  float misfit = -1;
  c.ipmisfit = &misfit;
  ASSERT_EQ(printresip(c), 0);
  Scan s = scanned(resultstest::waitingfile(path), 0, 0);
  EXPECT_EQ(s.iptype, 1);
  // Observed chargeabilities in mV/V read back as written.
  for (int i = 0; i < r.s.mdata; ++i)
    EXPECT_NEAR(s.obsip[static_cast<size_t>(i)], 1000.0f * r.s.ipdata[static_cast<size_t>(i)], 0.00005f);

  for (int it = 1; it <= 3; ++it) {
    const std::vector<float> model = modelof(r, 1, it);
    std::vector<float> modelip;
    for (int b = 0; b < r.g.nblocks; ++b) modelip.push_back(0.0004f * static_cast<float>(b + it));
    calc = calcof(r, 1, it);
    c.iteration = it;
    c.absmisfit = it % 2;
    c.model = model.data();
    c.modelip = modelip.data();
    c.calc = calc.data();
    c.rms = 0.03f;
    ASSERT_EQ(printresip(c), 0);
    s = scanned(path, static_cast<size_t>(it), 0);
    const Block& b = s.iterations.back();
    expectblock(b, r, it, model, calc, {0}, {0.03f}, 0.0051f);  // "%10.2f"
    // The IP misfit of the last line is the one handed back, computed here
    // from the differences of 8 - 0.5 (i + 4) mV/V.
    double sum = 0;
    for (int i = 0; i < r.s.mdata; ++i) {
      const double d = 8.0 - 0.5 * (i + 4);
      sum += c.absmisfit ? std::fabs(d) : d * d;
    }
    const double expected = c.absmisfit ? sum / r.s.mdata : std::sqrt(sum / r.s.mdata);
    EXPECT_NEAR(misfit, expected, 1e-4);
    EXPECT_NEAR(b.ipmisfit[0], expected, 0.005);
    for (size_t j = 0; j < modelip.size(); ++j) EXPECT_NEAR(b.modelip[0][j], 1000.0f * modelip[j], 0.005f);
  }
}

}  // namespace
