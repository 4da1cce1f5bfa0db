// Test data for the model layout: standard-array data sets laid out as the
// reader's level sort leaves them, and synthetic support files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/pseudodepth.h"
#include "data/servicestestutil.h"
#include "data/numeric.h"
#include "forward/setmodel.h"

namespace modeltest {

// A standard-array data set: every datum of the given (a, n) pairs at every
// first electrode that keeps the array on the line, sorted into levels
// (spacing a for the arrays without n, the pseudodepth for 5, 6, 7) and
// along the line within each level.
struct DataSet {
  int iss = 0, earray = 0;
  float dipratio = 0;
  std::vector<int> firstelec, spac, levcount;
  std::vector<float> nfac;

  ModelDataSet view() const {
    ModelDataSet d;
    d.iss = iss;
    d.earray = d.earray2 = earray;
    d.mdata = static_cast<int>(firstelec.size());
    d.firstelec = firstelec.data();
    d.spac = spac.data();
    d.nfac = nfac.data();
    d.levcount = levcount.data();
    d.nlevels = static_cast<int>(levcount.size());
    d.dipratio = dipratio;
    return d;
  }
  int mdata() const { return static_cast<int>(firstelec.size()); }
};

// Electrode intervals that a datum of the array spans.
inline int arrayspan(int earray, int a, int n) {
  switch (earray) {
    case 1: case 2: case 3: return 3 * a;
    case 4: case 8: return a;
    case 6: return (n + 1) * a;
    case 7: return (2 * n + 1) * a;
    default: return (n + 2) * a;
  }
}

inline DataSet makeset(int earray, int iss, const std::vector<std::pair<int, int>>& an, float dipratio = 0) {
  struct Datum { float key; int e, a; float n; };
  std::vector<Datum> v;
  float table[kDoiBufferSize] = {};
  if (earray == 6) doitabpd(table);
  else if (earray == 7) doitabws(table);
  else doitabdd(table);
  const bool hasn = earray == 5 || earray == 6 || earray == 7;
  for (auto [a, n] : an)
    for (int e = 1; e + arrayspan(earray, a, n) <= iss; ++e)
      v.push_back({hasn ? doifac(table, static_cast<float>(n)) * a : static_cast<float>(a), e, a,
                   hasn ? static_cast<float>(n) : 1.0f});
  std::stable_sort(v.begin(), v.end(),
                   [](const Datum& x, const Datum& y) { return std::tie(x.key, x.e) < std::tie(y.key, y.e); });
  DataSet s;
  s.iss = iss;
  s.earray = earray;
  s.dipratio = dipratio;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i == 0 || v[i].key != v[i - 1].key) s.levcount.push_back(0);
    ++s.levcount.back();
    s.firstelec.push_back(v[i].e);
    s.spac.push_back(v[i].a);
    s.nfac.push_back(v[i].n);
  }
  return s;
}

// All (a, n) pairs of a spacing list and an n list.
inline std::vector<std::pair<int, int>> pairs(const std::vector<int>& as, const std::vector<int>& ns) {
  std::vector<std::pair<int, int>> p;
  for (int a : as)
    for (int n : ns) p.push_back({a, n});
  return p;
}

// The depth list of a support file as the generator writes it: 0, 0.5, 1.0
// then steps from 0.55 growing by 1.1 (10 %), or 0, 0.5, 1.05 then steps
// from 0.6875 growing by 1.25 (25 %); count entries, scaled for the family.
inline std::vector<double> generatordepths(bool quarter, double scale, int count = 21) {
  std::vector<double> z{0.0, 0.5, quarter ? 1.05 : 1.0};
  double t = quarter ? 0.6875 : 0.55;
  while (static_cast<int>(z.size()) < count) {
    z.push_back(z.back() + t);
    t *= quarter ? 1.25 : 1.1;
  }
  for (double& d : z) d *= scale;
  return z;
}

// Writes a support file's header and depth list (little-endian; no records).
inline void writesupportfile(const std::string& path, int nl, int maxelec, int reclen, int nrec,
                             const std::vector<float>& depths) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  for (int v : {nl, maxelec, reclen, nrec}) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>((v >> 8) & 0xff)};
    std::fwrite(b, 1, 2, f);
  }
  for (float d : depths) {
    uint32_t u;
    static_assert(sizeof u == sizeof d);
    std::memcpy(&u, &d, 4);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    std::fwrite(b, 1, 4, f);
  }
  std::fclose(f);
}

// A file as the generator leaves it: 24 layers, 21 depths then zeros.
inline void writegeneratorfile(const std::string& path, bool quarter, double scale) {
  std::vector<float> d(25, 0.0f);
  const std::vector<double> z = generatordepths(quarter, scale);
  for (size_t i = 0; i < z.size(); ++i) d[i] = static_cast<float>(z[i]);
  writesupportfile(path, 24, 150, 180, 130, d);
}

// A private folder with the eight support files of the generator.
class SupportFolder {
 public:
  SupportFolder() : dir_(scratch_.path() + "/") {
    const std::pair<const char*, double> families[] = {
        {"gradwen", 1.0}, {"graddip", 0.35 / 0.512}, {"gradtwo", 0.86 / 0.512}, {"gradpdi", 0.42 / 0.512}};
    for (auto [name, scale] : families) {
      writegeneratorfile(dir_ + name + ".10", false, scale);
      writegeneratorfile(dir_ + name + ".25", true, scale);
    }
  }
  const std::string& dir() const { return dir_; }

 private:
  servicestest::ScratchFolder scratch_;
  std::string dir_;
};

// A Wenner set with too many missing data: two data per spacing a = 1 .. 10,
// at the two ends of a line of 41 electrodes.
inline DataSet sparseset() {
  DataSet s;
  s.iss = 41;
  s.earray = 1;
  for (int a = 1; a <= 10; ++a) {
    s.levcount.push_back(2);
    for (int e : {1, 41 - 3 * a}) {
      s.firstelec.push_back(e);
      s.spac.push_back(a);
      s.nfac.push_back(1.0f);
    }
  }
  return s;
}

// Entry j of layer k.
inline int entry(const ModelGeometry& g, int j, int k) { return g.xblock[cmidx(j, k, g.stride)]; }

// The layout invariants: open edges, inner boundaries strictly increasing
// on the line, block counts adding up, depths growing.
inline void checklayout(const ModelGeometry& g, int iss, const std::string& id) {
  ASSERT_GE(g.nlayers, 1) << id;
  ASSERT_LE(g.nlayers, g.nlayersmax) << id;
  EXPECT_EQ(g.stride, iss + 2) << id;
  int total = 0;
  for (int k = 1; k <= g.nlayers; ++k) {
    const int nb = g.nblay[k - 1];
    ASSERT_GE(nb, 1) << id << " layer " << k;
    EXPECT_EQ(entry(g, 1, k), -29) << id << " layer " << k;
    EXPECT_EQ(entry(g, nb + 1, k), iss + 30) << id << " layer " << k;
    for (int j = 2; j <= nb; ++j) {
      EXPECT_GE(entry(g, j, k), 1) << id << " layer " << k << " entry " << j;
      EXPECT_LE(entry(g, j, k), iss) << id << " layer " << k << " entry " << j;
      if (j > 2) {
        EXPECT_GT(entry(g, j, k), entry(g, j - 1, k)) << id << " layer " << k << " entry " << j;
      }
    }
    EXPECT_GT(g.zd[k], g.zd[k - 1]) << id << " layer " << k;
    total += nb;
  }
  EXPECT_EQ(total, g.nblocks) << id;
}

}  // namespace modeltest
