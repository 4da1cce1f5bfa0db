// Sorting standard-array data sets into data levels: levels, counts, first electrodes, spacings, electrode counts and pseudodepths against hand computations; reverse pole-dipole levels; the level-count limit; the three sort routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "data/reader.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

// One datum of a standard array: 1-based first electrode f, spacing a in
// unit spacings and n factor; its value encodes all three.
struct Datum {
  int f, a;
  float n;
};
float valueof(int f, int a, float n) { return static_cast<float>(f + 100 * a + 1000 * (n + 3)); }

// Data of one array between electrodes 1 and last, for the given (a, n).
std::vector<Datum> lineof(int code, int last, const std::vector<std::pair<int, float>>& spacings) {
  std::vector<Datum> out;
  for (auto [a, n] : spacings)
    for (int f = 1;; ++f) {
      const double m = std::fabs(n);
      double span;
      switch (code) {
        case 1: case 4: case 5: span = 3.0 * a; break;
        case 2: span = a; break;
        case 3: span = (n + 2) * a; break;
        case 6: span = (m + 1) * a; break;
        default: span = (2 * n + 1) * a; break;
      }
      if (f + span > last) break;
      out.push_back({f, a, n});
    }
  return out;
}

// The file: first electrode at x = 10, unit spacing 2, data in reverse order.
std::string fileof(int code, const std::vector<Datum>& data) {
  const bool withn = code == 3 || code == 6 || code == 7;
  std::string body;
  for (auto it = data.rbegin(); it != data.rend(); ++it) {
    char line[128];
    if (withn)
      std::snprintf(line, sizeof line, "%g,%g,%g,%g\n", 10.0 + 2.0 * (it->f - 1), 2.0 * it->a, it->n, valueof(it->f, it->a, it->n));
    else
      std::snprintf(line, sizeof line, "%g,%g,%g\n", 10.0 + 2.0 * (it->f - 1), 2.0 * it->a, valueof(it->f, it->a, it->n));
    body += line;
  }
  return stdhead(code, static_cast<int>(data.size()), 2.0f) + body;
}

struct LevelCase {
  const char* name;
  int code;
  int last;  // last electrode
  std::vector<std::pair<int, float>> spacings;
  int earray;
  std::vector<int> levcount;
  std::vector<float> levelpsd;  // pseudodepth of each level (empty: not filled)
  float psdmin, psdmax;
  int nfwdlev;
};

TEST(ReaderLevels, StandardArraysAgainstHandComputation) {
  const LevelCase cases[] = {
      {"Wenner", 1, 15, {{1, 1}, {2, 1}, {3, 1}}, kWenner, {12, 9, 6}, {}, 0.512f, 1.536f, 3},
      {"Wenner-Schlumberger", 7, 14, {{1, 1}, {1, 2}, {2, 1}}, kWennerSchlumberger, {11, 9, 8},
       {0.519f, 0.9249f, 1.038f}, 0.519f, 1.038f, 3},
      {"dipole-dipole", 3, 12, {{1, 1}, {1, 2}, {1, 3}, {2, 1}}, kDipoleDipole, {9, 8, 6, 7},
       {0.416f, 0.697f, 0.832f, 0.962f}, 0.416f, 0.962f, 4},
      {"pole-pole", 2, 10, {{1, 1}, {2, 1}, {3, 1}}, kPolePole, {9, 8, 7}, {}, 0.867f, 2.601f, 3},
      {"pole-dipole forward and reverse", 6, 10, {{1, 1}, {1, 2}, {1, -1}, {1, -2}}, kPoleDipole, {8, 7, 8, 7},
       {0.519f, 0.9249f, 0.519f, 0.9249f}, 0.519f, 0.9249f, 2},
      {"Wenner Beta as dipole-dipole", 4, 15, {{1, 1}, {2, 1}}, kDipoleDipole, {12, 9}, {0.416f, 0.832f}, 0.416f,
       0.832f, 2},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Datum> data = lineof(c.code, c.last, c.spacings);
    Reader r(testcapacity(), 1);
    ASSERT_EQ(r.text(fileof(c.code, data)), 1) << r.ui.dump();
    const SurveyData& s = r.s;
    EXPECT_EQ(s.earray, c.earray);
    EXPECT_EQ(s.mdata, static_cast<int>(data.size()));
    EXPECT_EQ(s.iss, c.last);
    EXPECT_FLOAT_EQ(s.xfirst, 10.0f);
    EXPECT_FLOAT_EQ(s.unitspac, 2.0f);
    ASSERT_EQ(s.nlevels, static_cast<int>(c.levcount.size()));
    EXPECT_EQ(std::vector<int>(s.levcount.begin(), s.levcount.begin() + s.nlevels), c.levcount);
    EXPECT_NEAR(s.psdmin, c.psdmin, 1e-5);
    EXPECT_NEAR(s.psdmax, c.psdmax, 1e-5);
    EXPECT_EQ(s.nfwdlev, c.nfwdlev);
    EXPECT_TRUE(r.ui.hasline("Total number of data levels is " + std::to_string(c.levcount.size()) + "."));
    EXPECT_TRUE(r.ui.hasline("Total number of electrodes is " + std::to_string(c.last) + "."));
    // Within each level one spacing and n, first electrodes from 1 upwards
    // in steps of 1, and every value still with its own datum.
    int start = 0;
    for (size_t l = 0; l < c.levcount.size(); ++l) {
      for (int q = 0; q < c.levcount[l]; ++q) {
        const size_t d = static_cast<size_t>(start + q);
        EXPECT_EQ(s.firstelec[d], q + 1) << "level " << l;
        EXPECT_EQ(s.spacunits[d], s.spacunits[static_cast<size_t>(start)]);
        EXPECT_EQ(s.nfac[d], s.nfac[static_cast<size_t>(start)]);
        EXPECT_FLOAT_EQ(s.ares[d], valueof(s.firstelec[d], s.spacunits[d], s.nfac[d]));
        if (!c.levelpsd.empty()) {
          EXPECT_NEAR(s.psdepth[d], c.levelpsd[l], 1e-5);
        }
        // Reverse pole-dipole levels come after every forward level.
        EXPECT_EQ(s.nfac[d] > 0, static_cast<int>(l) < c.nfwdlev) << "level " << l;
      }
      start += c.levcount[l];
    }
  }
}

TEST(ReaderLevels, ElectrodeIndicesOfStandardData) {
  // Dipole-dipole f = 3, a = 2, n = 1.5: C2 3, C1 5, P1 3 + iround(5) = 8, P2 3 + iround(7) = 10.
  std::vector<Datum> data = lineof(3, 16, {{1, 1}, {1, 2}});
  data.push_back({3, 2, 1.5f});
  Reader r(testcapacity(), 1);
  ASSERT_EQ(r.text(fileof(3, data)), 1) << r.ui.dump();
  int found = 0;
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    if (r.s.nfac[d] != 1.5f) continue;
    ++found;
    EXPECT_EQ(std::vector<int>(r.s.elecidx.begin() + 4 * i, r.s.elecidx.begin() + 4 * i + 4),
              (std::vector<int>{5, 3, 8, 10}));
    EXPECT_EQ(r.s.nelec[d], 4);
  }
  EXPECT_EQ(found, 1);
  // Standard electrode positions run from xfirst in steps of the unit spacing.
  EXPECT_FLOAT_EQ(r.s.xelec[0], 10.0f);
  EXPECT_FLOAT_EQ(r.s.xelec[15], 40.0f);
}

TEST(ReaderLevels, LevelCountLimit) {
  Capacities cap = testcapacity();
  cap.maxlev = 10;
  auto spacings = [](int levels) {
    std::vector<std::pair<int, float>> s;
    for (int n = 1; n <= levels; ++n) s.push_back({1, static_cast<float>(n)});
    return s;
  };
  Reader nine(cap);
  EXPECT_EQ(nine.text(fileof(3, lineof(3, 20, spacings(9)))), 1) << nine.ui.dump();
  EXPECT_EQ(nine.s.nlevels, 9);

  Reader ten(cap);
  EXPECT_EQ(ten.text(fileof(3, lineof(3, 20, spacings(10)))), 0);
  EXPECT_EQ(ten.s.mdata, 0);
  const UiEvent* box = ten.ui.findbox("Too many data levels!\nMaximum number of data levels is 10.");
  ASSERT_NE(box, nullptr) << ten.ui.dump();
  EXPECT_EQ(box->caption, "Datum levels error");

  Reader batch(cap, 1);
  EXPECT_EQ(batch.text(fileof(3, lineof(3, 20, spacings(10)))), 0);
  const std::vector<std::string> red = batch.ui.redlines();
  ASSERT_GE(red.size(), 2u);
  EXPECT_EQ(red[0], "Too many datum levels!");
  EXPECT_EQ(red[1], "Maximum number of datum levels is 10!");
  EXPECT_EQ(batch.ui.pausedms(), 5000);
}

// The sort routines on their own: keys that differ in the last bit are
// different levels, and everything carried stays with its key.
TEST(ReaderLevels, SortlevelsCarriesEveryArray) {
  const int n = 6;
  float key[n] = {2.0f, 1.0f, std::nextafter(1.0f, 2.0f), 2.0f, 1.0f, 2.0f};
  int key2[n] = {5, 3, 9, 1, 2, 4};
  int c1[n], perm[n], itmp[n];
  float c2[n], extra[n], extratmp[n], values[2 * n], ipv[2 * n], vtmp[2 * n], iptmp[2 * n];
  for (int i = 0; i < n; ++i) {
    c1[i] = 10 * i;
    c2[i] = 0.5f * i;
    extra[i] = 100.0f + i;
    values[i] = 1000.0f + i;
    values[n + i] = 2000.0f + i;
    ipv[i] = 0.01f * i;
    ipv[n + i] = 0.02f * i;
  }
  int counts[8] = {};
  LevelReport rep;
  RecordingUi ui;
  rep.ui = &ui;
  const int nlev = sortlevels(2, extra, extratmp, 1, 1, 10, counts, key, perm, n, itmp, vtmp, iptmp, key2, c1, c2,
                              values, ipv, rep);
  EXPECT_EQ(nlev, 3);
  EXPECT_EQ(std::vector<int>(counts, counts + 3), (std::vector<int>{2, 1, 3}));
  // Level 1 (key 1): originals 4 and 1 by key2 2, 3; level 2: original 2; level 3: 3, 5, 0 by key2 1, 4, 5.
  const int expect[n] = {4, 1, 2, 3, 5, 0};
  for (int i = 0; i < n; ++i) {
    const int o = expect[i];
    EXPECT_EQ(c1[i], 10 * o) << i;
    EXPECT_FLOAT_EQ(c2[i], 0.5f * o);
    EXPECT_FLOAT_EQ(extra[i], 100.0f + o);
    EXPECT_FLOAT_EQ(values[n + i], 2000.0f + o);
    EXPECT_FLOAT_EQ(ipv[n + i], 0.02f * o);
  }
  EXPECT_TRUE(ui.boxes().empty());

  // With a limit of 3 levels the third is refused.
  float key3[n] = {1, 2, 3, 1, 2, 3};
  int k2[n] = {0, 0, 0, 0, 0, 0};
  const int stopped = sortlevels(2, extra, extratmp, 1, 1, 3, counts, key3, perm, n, itmp, vtmp, iptmp, k2, c1, c2,
                                 values, ipv, rep);
  EXPECT_EQ(stopped, 3);
  EXPECT_NE(ui.findbox("Too many data levels!\nMaximum number of data levels is 3."), nullptr);
}

TEST(ReaderLevels, SortgenlevelsReturnsThePermutation) {
  const int n = 5;
  float key[n] = {0.8f, 0.4f, 0.8f, 0.4f, 1.2f};
  float key2[n] = {3.0f, 7.0f, 1.0f, 2.0f, 0.0f};
  int perm[n], counts[4] = {};
  LevelReport rep;
  RecordingUi ui;
  rep.ui = &ui;
  EXPECT_EQ(sortgenlevels(10, counts, 1, n, perm, key, key2, rep), 3);
  EXPECT_EQ(std::vector<int>(perm, perm + n), (std::vector<int>{4, 2, 3, 1, 5}));
  EXPECT_EQ(std::vector<float>(key2, key2 + n), (std::vector<float>{2, 7, 1, 3, 0}));
  EXPECT_EQ(std::vector<int>(counts, counts + 3), (std::vector<int>{2, 2, 1}));
  float k3[n] = {1, 2, 3, 4, 5}, k4[n] = {};
  EXPECT_EQ(sortgenlevels(3, counts, 1, n, perm, k3, k4, rep), 3);
  EXPECT_NE(ui.findbox("Number of data levels is 3.\nToo many data levels!\nMaximum number of data levels is 3."), nullptr);
}

}  // namespace
