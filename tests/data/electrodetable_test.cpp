// The electrode table of general-array data sets: half spacing, spacing warning, rounding onto the grid, repeats, electrode indices and spread, remote electrodes, capacity, pseudodepths and levels; and the look-ups behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "data/pseudodepth.h"
#include "data/reader.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

struct G {
  int ne;
  std::vector<double> xz;  // x, z of C1, (C2), P1, (P2) in file order
  double value;
};

std::string generalfile(const std::vector<G>& data, double spacing = 1.0, int arrangement = 0, int xloc = 1,
                        const std::string& afterheader = "", const std::string& tail = "0\n0\n0\n0\n0\n") {
  char head[256];
  std::snprintf(head, sizeof head, "General\n%g\n11\n%d\nType of measurement (0=app. resistivity,1=resistance)\n0\n",
                spacing, arrangement);
  std::string t = head + afterheader + std::to_string(data.size()) + "\n" + std::to_string(xloc) + "\n0\n";
  for (const G& g : data) {
    t += std::to_string(g.ne);
    for (double v : g.xz) t += " " + std::to_string(v);
    t += " " + std::to_string(g.value) + "\n";
  }
  return t + tail;
}

// Dipole-dipole-like four-electrode data, electrodes `step` apart from x0.
std::vector<G> ddline(int count, double step, double x0 = 0, double z = 0) {
  std::vector<G> out;
  for (int i = 0; i < count; ++i) {
    const double x = x0 + step * i;
    out.push_back({4, {x + step, z, x, z, x + 2 * step, z, x + 3 * step, z}, 50.0 + i});
  }
  return out;
}

TEST(ReaderElectrodeTable, HalfTheUnitSpacingWhenElectrodesAreTwoUnitsApart) {
  Reader half;
  ASSERT_EQ(half.text(generalfile(ddline(24, 2.0))), 1) << half.ui.dump();
  EXPECT_EQ(half.s.halfspac, 1);
  EXPECT_TRUE(half.ui.hasline("Model with half the unit electrode spacing is used"));
  // 27 electrodes 2 apart get a mid-point between each two: 53, stored last first.
  EXPECT_EQ(half.s.iss, 53);
  for (int k = 0; k < half.s.iss; ++k) EXPECT_FLOAT_EQ(half.s.xelec[static_cast<size_t>(k)], 52.0f - k);

  // 1.8 apart (off the unit grid, so not rounded onto it) is no half spacing.
  Reader whole;
  whole.set.roundpos = 0;
  ASSERT_EQ(whole.text(generalfile(ddline(24, 1.8))), 1) << whole.ui.dump();
  EXPECT_EQ(whole.s.halfspac, 0);
  EXPECT_EQ(whole.s.iss, 27);
  EXPECT_EQ(whole.ui.findbox("Electrode spacing warning"), nullptr);
}

TEST(ReaderElectrodeTable, SpacingWarningWhenElectrodesAreCloserThanTheUnitSpacing) {
  Reader r;
  r.set.roundpos = 0;
  ASSERT_EQ(r.text(generalfile(ddline(24, 0.5))), 1) << r.ui.dump();
  const UiEvent* box = r.ui.findbox("The minimum spacing between two electrodes\ngiven in your data file is 1.00. However,"
                                    "\nthis is greater than the actual minimum\nspacing in your data set which is 0.5.");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_EQ(box->caption, "Electrode spacing warning");
}

TEST(ReaderElectrodeTable, RoundingMovesEachDatumWithItsC1) {
  // Every datum 0.02 off the grid, one of them 0.3 off: its C1 goes onto the
  // grid and its other electrodes move by as much.
  std::vector<G> data = ddline(24, 1.0, 0.02);
  data[5] = {4, {6.3, 0, 5.3, 0, 7.3, 0, 8.3, 0}, 77};
  Reader r;
  ASSERT_EQ(r.text(generalfile(data)), 1) << r.ui.dump();
  EXPECT_FLOAT_EQ(r.s.xfirst, 0.0f);
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    for (float x : {r.s.xc1[d], r.s.xc2[d], r.s.xp1[d], r.s.xp2[d]}) EXPECT_FLOAT_EQ(x, std::round(x)) << i;
  }
  EXPECT_EQ(r.s.iss, 27);
  // The unit spacing falls to the smallest distance within a datum when that is smaller.
  std::vector<G> fine = ddline(24, 1.0);
  fine[0] = {2, {0, 0, 0.5, 0}, 20};
  Reader smaller;
  ASSERT_EQ(smaller.text(generalfile(fine)), 1) << smaller.ui.dump();
  EXPECT_FLOAT_EQ(smaller.s.unitspac, 0.5f);
}

TEST(ReaderElectrodeTable, RepeatsIgnoreDepthsAndTakeTheGeometricMean) {
  std::vector<G> data = ddline(24, 1.0);
  data.push_back({4, {1, 0.5, 0, 0.7, 2, 0.1, 3, 0.2}, 200});  // the first datum's x again, other z
  for (int batch : {1, 0}) {
    Reader r(testcapacity(), batch);
    r.ui.dialogs[kRepeatDataDiaBox] = [](plat::LParam p) {
      *reinterpret_cast<RepeatDialogState*>(p)->repchoice = 1;
      return 1;
    };
    ASSERT_EQ(r.text(generalfile(data)), 1) << r.ui.dump();
    EXPECT_EQ(r.s.mdata, 24);
    EXPECT_EQ(r.ui.texts(UiEvent::kDialog).size(), batch ? 0u : 1u);
    float merged = 0;
    for (int i = 0; i < r.s.mdata; ++i)
      if (r.s.xc2[static_cast<size_t>(i)] == 0.0f) merged = r.s.ares[static_cast<size_t>(i)];
    EXPECT_NEAR(merged, std::sqrt(50.0 * 200.0), 1e-4);
  }
}

TEST(ReaderElectrodeTable, ElectrodeIndicesAndTheLargestSpread) {
  // Pole-dipole-like three-electrode data: C1 at i, P1 i + 1 .. i + 4, P2 one further.
  std::vector<G> data;
  for (int i = 0; i < 24; ++i) {
    const double c = i % 6, n = 1 + i / 6;
    data.push_back({3, {c, 0, c + n, 0, c + n + 1, 0}, 40.0 + i});
  }
  Reader r;
  ASSERT_EQ(r.text(generalfile(data, 1.0, 0)), 1) << r.ui.dump();
  EXPECT_EQ(r.s.iss, 11);
  EXPECT_EQ(r.s.maxspread, 5);
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int* idx = r.s.elecidx.data() + 4 * d;
    EXPECT_EQ(idx[0], static_cast<int>(std::lround(r.s.xc1[d])) + 1);
    EXPECT_EQ(idx[1], 0);
    EXPECT_EQ(idx[2], static_cast<int>(std::lround(r.s.xp1[d])) + 1);
    EXPECT_EQ(idx[3], static_cast<int>(std::lround(r.s.xp2[d])) + 1);
  }
  // The table is stored last electrode first.
  EXPECT_FLOAT_EQ(r.s.xelec[0], 10.0f);
  EXPECT_FLOAT_EQ(r.s.xelec[10], 0.0f);
}

TEST(ReaderElectrodeTable, PseudodepthsAndGeometricFactors) {
  std::vector<G> data;
  for (int i = 0; i < 24; ++i) data.push_back({2, {double(i), 0, double(i + 1 + i % 3), 0}, 30.0 + i});
  Reader r;
  ASSERT_EQ(r.text(generalfile(data)), 1) << r.ui.dump();
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const double r1 = r.s.xp1[d] - r.s.xc1[d];
    EXPECT_NEAR(r.s.psdepth[d], 0.84133 * r1, 6e-4);
    EXPECT_NEAR(r.s.gfactor[d], 2 * M_PI * r1, 1e-4);
    EXPECT_FLOAT_EQ(r.s.xmid[d], 0.5f * (r.s.xc1[d] + r.s.xp1[d]));
  }
  // One level per distinct pseudodepth, in pseudodepth order.
  EXPECT_EQ(r.s.nlevels, 3);
  EXPECT_EQ(r.s.c1sorted, 0);
  EXPECT_EQ(std::vector<int>(r.s.levcount.begin(), r.s.levcount.begin() + 3), (std::vector<int>{8, 8, 8}));
  EXPECT_NEAR(r.s.psdmin, 0.841, 1e-6);
}

TEST(ReaderElectrodeTable, MixedElectrodeCountsAreSortedByTheLeftmostElectrode) {
  std::vector<G> data;
  for (int i = 0; i < 12; ++i) data.push_back({3, {double(23 - i), 0, double(24 - i), 0, double(25 - i), 0}, 30});
  for (int i = 0; i < 12; ++i) data.push_back({4, {double(12 - i), 0, double(11 - i), 0, double(13 - i), 0, double(14 - i), 0}, 30});
  Reader r;
  ASSERT_EQ(r.text(generalfile(data)), 1) << r.ui.dump();
  EXPECT_EQ(r.s.c1sorted, 1);
  EXPECT_EQ(r.s.nlevels, 0);
  float last = -1;
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    float left = std::min(r.s.xc1[d], r.s.xp1[d]);
    if (r.s.nelec[d] >= 3) left = std::min(left, r.s.xp2[d]);
    if (r.s.nelec[d] == 4) left = std::min(left, r.s.xc2[d]);
    EXPECT_GE(left, last);
    last = left;
  }
}

TEST(ReaderElectrodeTable, StatedWennerArrangementSortsBySpacing) {
  std::vector<G> data;
  for (int a = 1; a <= 3; ++a)
    for (int f = 0; f < 8; ++f) data.push_back({4, {double(f), 0, double(f + 3 * a), 0, double(f + a), 0, double(f + 2 * a), 0}, 100.0 * a + f});
  Reader r;
  ASSERT_EQ(r.text(generalfile(data, 1.0, 1)), 1) << r.ui.dump();
  EXPECT_EQ(r.s.earray2, kWenner);
  EXPECT_EQ(r.s.nlevels, 3);
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    EXPECT_FLOAT_EQ(r.s.psdepth[d], 0.512f * r.s.spacunits[d]);
    EXPECT_FLOAT_EQ(r.s.ares[d], 100.0f * r.s.spacunits[d] + (r.s.firstelec[d] - 1));
  }
  EXPECT_NEAR(r.s.psdmax, 3 * 0.512, 1e-6);
}

// The remote electrodes of a pole-pole arrangement: the factor with them
// uses their distances in three dimensions; y is off the line and is not
// measured from the first electrode.
TEST(ReaderElectrodeTable, RemoteElectrodesOfAPolePoleArrangement) {
  std::vector<G> data;
  for (int i = 0; i < 24; ++i) data.push_back({2, {100.0 + i, 0, 101.0 + i + i % 2, 0}, 80});
  const std::string block = "Far electrodes specified\nC2\n20,30,0\nP2\n300,-40,0\nApproximate\n";
  Reader r;
  ASSERT_EQ(r.text(generalfile(data, 1.0, 2, 1, block)), 1) << r.ui.dump();
  EXPECT_FLOAT_EQ(r.s.xfirst, 100.0f);
  const size_t n = static_cast<size_t>(r.s.mdata);
  for (size_t d = 0; d < n; ++d) {
    const double c1 = 100 + r.s.xc1[d], p1 = 100 + r.s.xp1[d];
    auto dist = [](double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); };
    const double S = 1 / std::fabs(p1 - c1) - 1 / dist(c1, 0, 300, -40) - 1 / dist(p1, 0, 20, 30) + 1 / dist(20, 30, 300, -40);
    EXPECT_NEAR(r.s.gfactor[n + d], 2 * M_PI / S, 1e-3 * 2 * M_PI / S) << d;
  }
}

TEST(ReaderElectrodeTable, MoreElectrodesThanTheCapacity) {
  Capacities cap = testcapacity();
  cap.maxelec = 20;
  Reader warned(cap, 1);
  warned.text(generalfile(ddline(24, 1.0)));
  EXPECT_NE(warned.ui.findbox("Number of electrodes found is 27.\nMaximum number of electrodes allowed is 20."), nullptr)
      << warned.ui.dump();

  cap.maxdata = 24;
  cap.maxdatamem = 24;
  std::vector<G> spread;
  for (int i = 0; i < 24; ++i) spread.push_back({2, {3.0 * i, 0, 3.0 * i + 1.5, 0}, 20});
  Reader refused(cap, 1);
  EXPECT_EQ(refused.text(generalfile(spread, 1.5)), 0);
  EXPECT_EQ(refused.s.mdata, 0);
  const UiEvent* box = refused.ui.findbox("You need to trim your data manually\nbefore this program can process it.");
  ASSERT_NE(box, nullptr) << refused.ui.dump();
  EXPECT_EQ(box->caption, "Data Error");
}

// Electrode elevations are the topography of a general-array line. With
// true horizontal x (type 1) the distances include the height differences;
// with surface distances (type 2) they do not, and a rise of 1 or more
// between neighbouring electrodes is an error that flattens the line.
TEST(ReaderElectrodeTable, ElectrodeElevationsAreTheTopography) {
  auto line = [](const std::function<double(double)>& z) {
    std::vector<G> data;
    for (int i = 0; i < 24; ++i) {
      const double c = i, p = i + 1 + i % 3;
      data.push_back({2, {c, z(c), p, z(p)}, 30.0 + i});
    }
    return data;
  };
  struct Case {
    std::function<double(double)> z;
    int xloc, tflag;
    const char* box;  // a slope finding, or none
    const char* caption;
  };
  const Case cases[] = {
      {[](double) { return 2.5; }, 1, 0, nullptr, nullptr},
      {[](double x) { return 0.3 * x; }, 1, 1, nullptr, nullptr},
      {[](double x) { return 0.3 * x; }, 2, 2, nullptr, nullptr},
      {[](double x) { return 0.9 * x; }, 2, 2, "There might be an error in topography data point 2.", "Data Error?"},
      {[](double x) { return x < 10 ? 0.0 : 1.5; }, 1, 1, nullptr, nullptr},
      {[](double x) { return x < 10 ? 0.0 : 1.5; }, 2, 0, "There is an error in topography data point 11.", "Data Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.xloc) + " " + std::to_string(c.z(20)));
    Reader r;
    ASSERT_EQ(r.text(generalfile(line(c.z), 1.0, 0, c.xloc)), 1) << r.ui.dump();
    const SurveyData& s = r.s;
    EXPECT_EQ(s.tflag, c.tflag);
    EXPECT_EQ(s.ntopo, c.tflag == 0 ? 0 : s.iss);
    if (c.box) {
      const UiEvent* box = r.ui.findbox(c.box);
      ASSERT_NE(box, nullptr) << r.ui.dump();
      EXPECT_EQ(box->caption, c.caption);
    } else {
      EXPECT_EQ(r.ui.findbox("topography data point"), nullptr) << r.ui.dump();
    }
    EXPECT_EQ(r.ui.hasline("Topography present type"), c.z(0) != c.z(20));
    // The electrodes stand on the topography points in file units.
    for (int k = 0; k < s.ntopo; ++k) {
      const size_t p = static_cast<size_t>(k);
      if (k > 0) {
        EXPECT_GT(s.xtopo[p], s.xtopo[p - 1]);
      }
      EXPECT_FLOAT_EQ(s.xtopo[p], std::round(s.xtopo[p]));
      EXPECT_NEAR(s.ztopo[p], c.z(s.xtopo[p]), 1e-5) << k;
    }
    if (s.ntopo > 0) {
      EXPECT_FLOAT_EQ(s.xtopo[0], 0.0f);
      EXPECT_FLOAT_EQ(s.xtopo[static_cast<size_t>(s.ntopo) - 1], 26.0f);
    }
    for (int i = 0; i < s.mdata; ++i) {
      const size_t d = static_cast<size_t>(i);
      const double dx = s.xp1[d] - s.xc1[d];
      const double dz = c.tflag == 1 ? s.zp1[d] - s.zc1[d] : 0.0;
      EXPECT_NEAR(s.gfactor[d], 2 * M_PI * std::hypot(dx, dz), 1e-4) << i;
      if (c.tflag == 0 && c.box) {
        EXPECT_EQ(s.zc1[d], 0.0f);
      }
    }
  }
}

TEST(ReaderElectrodeTable, AllReadingsWithTooSmallASignalRejectTheSet) {
  std::vector<G> data;
  for (int i = 0; i < 24; ++i) data.push_back({2, {double(i), 0, double(i + 1), 0}, -5});
  Reader r;
  r.set.autoswitch = 0;
  EXPECT_EQ(r.text(generalfile(data)), 0);
  EXPECT_EQ(r.s.mdata, 0);
  EXPECT_NE(r.ui.findbox("has 0 datum points.\n\nAll the data points have been eliminated!"), nullptr) << r.ui.dump();
}

// The bisection look-up and the sorted gap search give exactly what the
// plain scans over all entries and all pairs give.
TEST(ReaderElectrodeTable, FastLookupsMatchThePlainScans) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> u(-50.0f, 50.0f);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + trial % 40;
    std::vector<float> t(static_cast<size_t>(n));
    for (float& v : t) v = std::round(u(gen) * (trial % 3 == 0 ? 1.0f : 100.0f)) / 100.0f;
    if (trial % 5 == 0) t.push_back(t[0]);  // duplicates
    std::sort(t.begin(), t.end());
    const int m = static_cast<int>(t.size());
    for (int k = 0; k < 20; ++k) {
      float x = u(gen);
      if (k % 4 == 0) x = 0.5f * (t[static_cast<size_t>(k % m)] + t[static_cast<size_t>((k + 1) % m)]);  // ties
      if (k % 7 == 0) x = 1e8f;
      EXPECT_EQ(nearestidxsorted(x, t.data(), m), nearestidx(x, t.data(), m)) << trial << " " << x;
    }
    float naive = 0;
    for (int i = 0; i < m; ++i)
      for (int j = i + 1; j < m; ++j) {
        const float d = std::fabs(t[static_cast<size_t>(i)] - t[static_cast<size_t>(j)]);
        if (d > 0 && (naive == 0 || d < naive)) naive = d;
      }
    std::shuffle(t.begin(), t.end(), gen);
    EXPECT_EQ(smallestgap(t.data(), m), naive) << trial;
  }
}

}  // namespace
