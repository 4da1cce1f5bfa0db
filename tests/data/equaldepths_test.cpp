// Datum points of different spacing or n factor whose rounded pseudodepths are equal: every one is kept, each geometry gets its own level, and only a reading that is in the file twice is a repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "data/ipconvert.h"
#include "data/pseudodepth.h"
#include "data/reader.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

// A standard-array datum with an n factor: first electrode f (1-based),
// spacing a and n in unit spacings. Its value encodes the three, so that a
// value found with another geometry shows that data were mixed up.
struct Geometry {
  int f, a, n;
  auto operator<=>(const Geometry&) const = default;
};
float valueof(const Geometry& g) { return static_cast<float>(g.f + 1000 * g.n + 100000 * g.a); }

// Number of unit spacings a datum spans beyond its first electrode.
int spanof(int code, int a, int n) {
  switch (code) {
    case 3: return (n + 2) * a;      // dipole-dipole
    case 6: return (n + 1) * a;      // pole-dipole
    default: return (2 * n + 1) * a; // Wenner-Schlumberger
  }
}

// A file of the data in the given order, unit spacing 1, electrode 1 at x = 0.
std::string fileof(int code, const std::vector<Geometry>& data) {
  std::string t = stdhead(code, static_cast<int>(data.size()));
  for (const Geometry& g : data) {
    char line[96];
    std::snprintf(line, sizeof line, "%d,%d,%d,%.0f\n", g.f - 1, g.a, g.n, valueof(g));
    t += line;
  }
  return t + "0\n0\n0\n0\n0\n";
}

Capacities widecapacity(int maxdata, int maxelec, int maxlev) {
  Capacities cap = testcapacity();
  cap.maxdata = cap.maxdatamem = maxdata;
  cap.maxelec = cap.maxtopo = maxelec;
  cap.maxlev = maxlev;
  cap.maxtimes = 1;
  return cap;
}

// Geometries of the data set from the stored grid numbers, checking that
// each datum kept the value of its own geometry.
std::multiset<Geometry> geometriesof(const int* firstelec, const int* spacunits, const float* nfac,
                                     const float* values, int n) {
  std::multiset<Geometry> out;
  for (int i = 0; i < n; ++i) {
    const Geometry g{firstelec[i], spacunits[i], static_cast<int>(nfac[i])};
    EXPECT_EQ(static_cast<float>(g.n), nfac[i]) << i;
    EXPECT_EQ(values[i], valueof(g)) << "datum " << i;
    out.insert(g);
  }
  return out;
}

std::multiset<Geometry> geometriesof(const SurveyData& s) {
  return geometriesof(s.firstelec.data(), s.spacunits.data(), s.nfac.data(), s.ares.data(), s.mdata);
}

// The levels as (spacing, n) runs: each level must hold one geometry in
// ascending first electrodes; returns its (a, n, pseudodepth) per level.
std::vector<std::tuple<int, int, float>> levelsof(const SurveyData& s) {
  std::vector<std::tuple<int, int, float>> out;
  int start = 0;
  for (int l = 0; l < s.nlevels; ++l) {
    const int t = s.levcount[static_cast<size_t>(l)];
    const size_t d0 = static_cast<size_t>(start);
    for (int q = 1; q < t; ++q) {
      const size_t d = d0 + static_cast<size_t>(q);
      EXPECT_EQ(s.spacunits[d], s.spacunits[d0]) << "level " << l;
      EXPECT_EQ(s.nfac[d], s.nfac[d0]) << "level " << l;
      EXPECT_EQ(s.psdepth[d], s.psdepth[d0]) << "level " << l;
      EXPECT_GT(s.firstelec[d], s.firstelec[d - 1]) << "level " << l;
    }
    out.emplace_back(s.spacunits[d0], static_cast<int>(s.nfac[d0]), s.psdepth[d0]);
    start += t;
  }
  EXPECT_EQ(start, s.mdata);
  return out;
}

// Pseudodepths shared by adjacent levels, with the (a, n) of each level:
// the split levels follow each other, smaller spacing first.
std::map<float, std::vector<std::pair<int, int>>> sharedof(const std::vector<std::tuple<int, int, float>>& levels) {
  std::map<float, std::vector<std::pair<int, int>>> all;
  for (size_t l = 0; l < levels.size(); ++l) {
    auto [a, n, p] = levels[l];
    if (l > 0) {
      EXPECT_GE(p, std::get<2>(levels[l - 1])) << "level " << l;  // pseudodepths ascend
      if (p == std::get<2>(levels[l - 1])) {
        EXPECT_GT(a, std::get<0>(levels[l - 1])) << "level " << l;
      }
    }
    all[p].push_back({a, n});
  }
  std::map<float, std::vector<std::pair<int, int>>> shared;
  for (auto& [p, v] : all)
    if (v.size() > 1) shared[p] = v;
  return shared;
}

template <class T>
std::vector<T> takefrom(std::ifstream& in, size_t count) {
  std::vector<T> v(count);
  in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(count * sizeof(T)));
  EXPECT_TRUE(in.good());
  return v;
}

// A dipole-dipole line of 200 electrodes, a = 1 to 3 and n = 1 to 40,
// written electrode by electrode: the first 15,000 readings that fit.
std::vector<Geometry> ddline() {
  std::vector<Geometry> data;
  for (int f = 1; f <= 200; ++f)
    for (int a = 1; a <= 3; ++a)
      for (int n = 1; n <= 40; ++n)
        if (f + spanof(3, a, n) <= 200 && data.size() < 15000) data.push_back({f, a, n});
  return data;
}

TEST(ReaderEqualDepths, LongDipoleDipoleLineKeepsEveryReading) {
  const std::vector<Geometry> data = ddline();
  ASSERT_EQ(data.size(), 15000u);
  const std::multiset<Geometry> expected(data.begin(), data.end());
  const std::string text = fileof(3, data);
  const Capacities cap = widecapacity(16000, 200, 150);
  // Every (a, n) of the line appears, so there is one level per geometry.
  std::set<std::pair<int, int>> pairs;
  for (const Geometry& g : data) pairs.insert({g.a, g.n});
  ASSERT_EQ(pairs.size(), 120u);
  // The collisions of the rounded dipole-dipole pseudodepths on this line.
  const std::map<float, std::vector<std::pair<int, int>>> collisions = {
      {5.88f, {{1, 27}, {2, 11}}}, {6.6f, {{1, 31}, {2, 13}}}, {8.16f, {{2, 17}, {3, 10}}}};

  TempDir dir;
  for (int batch : {1, 0}) {
    SCOPED_TRACE(batch ? "batch" : "interactive");
    Reader r(cap, batch);
    r.ctx.sortedpath = dir.file("datasav1.xxx");
    ASSERT_EQ(r.text(text), 1) << r.ui.boxes().size();
    const SurveyData& s = r.s;
    EXPECT_TRUE(r.ui.texts(UiEvent::kDialog).empty());
    EXPECT_EQ(r.ui.findbox("repeated"), nullptr);
    ASSERT_EQ(s.mdata, 15000);
    EXPECT_EQ(s.iss, 200);
    EXPECT_EQ(geometriesof(s), expected);
    const auto levels = levelsof(s);
    EXPECT_EQ(s.nlevels, 120);
    const auto shared = sharedof(levels);
    ASSERT_EQ(shared.size(), collisions.size());
    for (auto [p, v] : collisions) {
      auto it = shared.find(round4(p));
      ASSERT_NE(it, shared.end()) << p;
      EXPECT_EQ(it->second, v) << p;
    }
    EXPECT_TRUE(r.ui.hasline("Total number of data levels is 120."));

    // The sorted work file holds the same data and levels.
    std::ifstream in(dir.file("datasav1.xxx"), std::ios::binary);
    const size_t n = 15000;
    const auto f = takefrom<int32_t>(in, n), a = takefrom<int32_t>(in, n);
    const auto nf = takefrom<float>(in, n);
    EXPECT_EQ(takefrom<int32_t>(in, 2), (std::vector<int32_t>{120, 200}));
    const auto counts = takefrom<int32_t>(in, 120);
    const auto values = takefrom<float>(in, n);
    EXPECT_EQ(geometriesof(f.data(), a.data(), nf.data(), values.data(), 15000), expected);
    EXPECT_EQ(counts, std::vector<int32_t>(s.levcount.begin(), s.levcount.begin() + 120));
  }

  // Written and read again: the same readings in the same levels.
  Reader a(cap, 1);
  ASSERT_EQ(a.text(text), 1);
  const std::string path = dir.file("written.dat");
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  writedatfile(f, a.s);
  std::fclose(f);
  Reader b(cap, 1);
  ASSERT_EQ(b.file(path), 1) << b.ui.dump();
  EXPECT_EQ(geometriesof(b.s), expected);
  EXPECT_EQ(levelsof(b.s), levelsof(a.s));
}

// A reading in the file twice, with a reading of another spacing at the
// same pseudodepth (dipole-dipole a = 1, n = 27 and a = 2, n = 11: 5.88)
// between the two, at the same first electrode.
TEST(ReaderEqualDepths, RealRepeatIsStillFoundAndMerged) {
  std::string body;
  for (int f = 0; f < 20; ++f) body += std::to_string(f) + ",1,1," + std::to_string(50 + f) + "\n";
  body += "0,1,27,100\n0,2,11,500\n0,1,27,400\n";
  const std::string text = stdhead(3, 23) + body + "0\n0\n0\n0\n0\n";
  auto value = [](const SurveyData& s, int a, int n) {
    for (int i = 0; i < s.mdata; ++i)
      if (s.firstelec[static_cast<size_t>(i)] == 1 && s.spacunits[static_cast<size_t>(i)] == a &&
          s.nfac[static_cast<size_t>(i)] == static_cast<float>(n))
        return s.ares[static_cast<size_t>(i)];
    return -1.0f;
  };

  Reader batch(testcapacity(), 1);
  ASSERT_EQ(batch.text(text), 1) << batch.ui.dump();
  EXPECT_EQ(batch.s.mdata, 22);
  EXPECT_EQ(std::vector<int>(batch.s.levcount.begin(), batch.s.levcount.begin() + batch.s.nlevels),
            (std::vector<int>{20, 1, 1}));
  EXPECT_FLOAT_EQ(value(batch.s, 1, 27), 200.0f);  // sqrt(100 x 400)
  EXPECT_FLOAT_EQ(value(batch.s, 2, 11), 500.0f);

  // Interactive: asked once about the two readings of a = 1, n = 27, which
  // stand 21st and 22nd after the 20 readings of the shallowest level.
  for (int choice : {1, 0}) {
    SCOPED_TRACE(choice ? "remove" : "leave");
    Reader r;
    std::vector<std::string> shown;
    r.ui.dialogs[kRepeatDataDiaBox] = [&shown, choice](plat::LParam p) {
      auto* st = reinterpret_cast<RepeatDialogState*>(p);
      shown = {st->lines[0], st->lines[1], st->lines[2]};
      *st->repchoice = choice;
      return 1;
    };
    EXPECT_EQ(r.text(text), choice);
    EXPECT_EQ(r.ui.texts(UiEvent::kDialog).size(), 1u) << r.ui.dump();
    EXPECT_EQ(shown, (std::vector<std::string>{"Datum points 21 and 22 with an electrode",
                                               "spacing of 1.00 and 'n' factor of 27.0000",
                                               "have the same horizontal location!"}));
    if (choice == 1) {
      EXPECT_EQ(r.s.mdata, 22);
      EXPECT_FLOAT_EQ(value(r.s, 1, 27), 200.0f);
      EXPECT_FLOAT_EQ(value(r.s, 2, 11), 500.0f);
    } else {
      EXPECT_EQ(r.s.mdata, 0);
      EXPECT_NE(r.ui.findbox("You have chosen not to remove the"), nullptr);
    }
  }
}

// Every pair of (a, n), a up to 8 and n up to 40, whose rounded pseudodepths
// are equal, from the depth tables the reader uses; each such reading is kept.
TEST(ReaderEqualDepths, CollisionsOfTheDepthTablesAreAllKept) {
  struct Array {
    const char* name;
    int code;
    void (*table)(float*);
  };
  const Array arrays[] = {{"dipole-dipole", 3, doitabdd}, {"pole-dipole", 6, doitabpd},
                          {"Wenner-Schlumberger", 7, doitabws}};
  for (const Array& arr : arrays) {
    SCOPED_TRACE(arr.name);
    float t[kDoiBufferSize] = {};
    arr.table(t);
    std::map<float, std::vector<std::pair<int, int>>> bydepth;
    for (int a = 1; a <= 8; ++a)
      for (int n = 1; n <= 40; ++n) bydepth[round4(doifac(t, static_cast<float>(n)) * static_cast<float>(a))].push_back({a, n});
    std::map<float, std::vector<std::pair<int, int>>> collisions;
    for (auto& [p, v] : bydepth)
      if (v.size() > 1) collisions[p] = v;
    std::string table;
    for (auto& [p, v] : collisions) {
      table += std::to_string(p) + ":";
      for (auto [a, n] : v) table += " (" + std::to_string(a) + "," + std::to_string(n) + ")";
      table += "\n";
    }
    RecordProperty(std::string(arr.name) + " collisions", table);
    if (arr.code == 3) {
      EXPECT_EQ(collisions.at(round4(5.88f)), (std::vector<std::pair<int, int>>{{1, 27}, {2, 11}}));
    }
    if (collisions.empty()) continue;

    // Every colliding geometry at first electrodes 1 to 3, the colliding
    // partners interleaved in the file, padded to 20 readings with n = 1.
    std::vector<Geometry> data;
    int maxspan = 0;
    for (int f = 1; f <= 3; ++f)
      for (auto& [p, v] : collisions)
        for (auto [a, n] : v) {
          data.push_back({f, a, n});
          maxspan = std::max(maxspan, spanof(arr.code, a, n));
        }
    for (int f = 1; data.size() < 20; ++f) data.push_back({f + 3, 1, 1});
    const std::multiset<Geometry> expected(data.begin(), data.end());
    std::set<std::pair<int, int>> pairs;
    for (const Geometry& g : data) pairs.insert({g.a, g.n});
    const Capacities cap = widecapacity(2000, maxspan + 30, static_cast<int>(pairs.size()) + 2);
    for (int batch : {1, 0}) {
      Reader r(cap, batch);
      ASSERT_EQ(r.text(fileof(arr.code, data)), 1) << r.ui.dump();
      EXPECT_TRUE(r.ui.texts(UiEvent::kDialog).empty());
      EXPECT_EQ(geometriesof(r.s), expected);
      EXPECT_EQ(r.s.nlevels, static_cast<int>(pairs.size()));
      const auto shared = sharedof(levelsof(r.s));
      EXPECT_EQ(shared.size(), collisions.size());
      for (auto& [p, v] : collisions) {
        auto it = shared.find(p);
        ASSERT_NE(it, shared.end()) << p << "\n" << table;
        EXPECT_EQ(it->second, v) << p;
      }
    }
  }
}

// Ten readings each of a = 1, n = 27 and a = 2, n = 11 (pseudodepth 5.88),
// alternating in the file.
std::vector<Geometry> twogeometries() {
  std::vector<Geometry> data;
  for (int f = 1; f <= 10; ++f) {
    data.push_back({f, 2, 11});
    data.push_back({f, 1, 27});
  }
  return data;
}

// Later time series and IP values move with their readings into the split levels.
TEST(ReaderEqualDepths, SplitLevelsCarryEverySeriesAndIpValue) {
  const std::vector<Geometry> data = twogeometries();
  auto ipof = [](const Geometry& g) { return static_cast<float>(g.f + 10 * g.a); };  // mV/V
  std::string t = stdhead(3, static_cast<int>(data.size()), 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n") +
                  "Time sequence data\nNumber of time sections\n2\nTime unit\nHours\nSecond\n1.0\n";
  for (const Geometry& g : data) {
    char line[128];
    std::snprintf(line, sizeof line, "%d,%d,%d,%.0f,%.1f,%.0f,%.0f\n", g.f - 1, g.a, g.n, valueof(g),
                  valueof(g) + 0.5f, ipof(g), ipof(g) + 1);
    t += line;
  }
  Reader r(testcapacity(), 1);
  ASSERT_EQ(r.text(t + "0\n0\n0\n0\n0\n"), 1) << r.ui.dump();
  const SurveyData& s = r.s;
  ASSERT_EQ(s.mdata, 20);
  ASSERT_EQ(s.ntime, 2);
  EXPECT_EQ(std::vector<int>(s.levcount.begin(), s.levcount.begin() + s.nlevels), (std::vector<int>{10, 10}));
  EXPECT_EQ(geometriesof(s), std::multiset<Geometry>(data.begin(), data.end()));
  for (size_t d = 0; d < 20; ++d) {
    const Geometry g{s.firstelec[d], s.spacunits[d], static_cast<int>(s.nfac[d])};
    EXPECT_EQ(g.a, d < 10 ? 1 : 2) << d;
    EXPECT_FLOAT_EQ(s.ares[20 + d], valueof(g) + 0.5f) << d;
    EXPECT_NEAR(s.ipdata[d], ipof(g) / 1000, 1e-6) << d;
    EXPECT_NEAR(s.ipdata[20 + d], (ipof(g) + 1) / 1000, 1e-6) << d;
  }
}

// The split levels count against the level limit like any other.
TEST(ReaderEqualDepths, SplitLevelsCountAgainstTheLimit) {
  const std::vector<Geometry> data = twogeometries();
  Capacities cap = testcapacity();
  cap.maxlev = 3;
  Reader fits(cap, 1);
  EXPECT_EQ(fits.text(fileof(3, data)), 1) << fits.ui.dump();
  EXPECT_EQ(fits.s.nlevels, 2);
  cap.maxlev = 2;
  Reader over(cap);
  EXPECT_EQ(over.text(fileof(3, data)), 0);
  EXPECT_EQ(over.s.mdata, 0);
  EXPECT_NE(over.ui.findbox("Too many data levels!\nMaximum number of data levels is 2."), nullptr) << over.ui.dump();
}

}  // namespace
