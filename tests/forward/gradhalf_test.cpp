// The half-space Jacobian from support files written by a small generator in
// the test: block sums, side-block reduction and bottom factors, the array
// types, memory and file modes, the memory query, the header checks and
// failures, the depths, and agreement with the finite-difference Jacobian.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/membudget.h"
#include "data/progress.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
#include "forward/calresis.h"
#include "forward/fwdmesh.h"
#include "forward/gradhalf.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/workerthreads.h"
#include "state/inversionsettings.h"

namespace {

using fdsurvey::Datum;

// A support file: header, depths and records value(layer, separation, k).
struct SupportFile {
  int nl = 6, maxelec = 12, reclen = 42, nrec = 20;
  std::vector<float> depths;  // nl + 1 values
  std::function<float(int, int, int)> value = [](int j, int s, int k) {
    return 1.0f + 0.5f * j + 0.03f * s + 0.001f * k * k;
  };

  void write(const std::string& path, long truncate = -1) const {
    std::vector<unsigned char> bytes;
    auto i16 = [&](int v) {
      bytes.push_back(static_cast<unsigned char>(v & 0xff));
      bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    };
    auto f32 = [&](float v) {
      unsigned char b[4];
      std::memcpy(b, &v, 4);
      bytes.insert(bytes.end(), b, b + 4);
    };
    i16(nl);
    i16(maxelec);
    i16(reclen);
    i16(nrec);
    for (int k = 0; k <= nl; ++k) f32(k < static_cast<int>(depths.size()) ? depths[k] : 0.0f);
    for (int j = 1; j <= nl; ++j)
      for (int s = 1; s <= nrec; ++s)
        for (int k = 0; k < reclen; ++k) f32(value(j, s, k));
    if (truncate >= 0) bytes.resize(static_cast<size_t>(truncate));
    lsqtest::writebytes(path, bytes.data(), bytes.size());
  }
};

// Electrodes of a datum as the half-space tables take them (C1, C2, P1, P2).
fdsurvey::Electrodes halfelectrodes(int earray, const Datum& d) {
  const int e = d.e, a = d.a;
  const float n = d.n, fa = static_cast<float>(a);
  auto r = [](float x) { return fdsurvey::iroundf(x); };
  switch (earray) {
    case 3: return {e, e + 2 * a, e + a, e + 3 * a};
    case 6:
      if (n < 0) return {e + a + r(-n * fa), 0, e + a, e};
      return {e, 0, e + r(n * fa), e + r((n + 1) * fa)};
    case 7: {
      const int p1 = e + r(n * fa), p2 = p1 + a;
      return {e, p2 + r(n * fa), p1, p2};
    }
    default: return fdsurvey::electrodes(earray, d);
  }
}

// A data set and block model for gradhalf.
struct HalfCase {
  int earray = 1;
  int iss = 12;
  int nlayers = 4;
  std::vector<Datum> data;
  std::vector<int> perlevel, firstelec, spacing, xblock, nblay, sepflags;
  std::vector<float> nfac, zd, jac, weight;
  std::string pdpath, jacpath;
  HalfSpaceCall call;

  HalfCase(int earray_, int iss_, const std::vector<Datum>& d, int nlayers_) : earray(earray_), iss(iss_),
                                                                                nlayers(nlayers_), data(d) {
    for (size_t i = 0; i < d.size(); ++i) {
      if (i == 0 || d[i].a != d[i - 1].a || d[i].n != d[i - 1].n) perlevel.push_back(0);
      ++perlevel.back();
      firstelec.push_back(d[i].e);
      spacing.push_back(d[i].a);
      nfac.push_back(d[i].n);
    }
    // Blocks one electrode interval wide in every layer: boundaries 1..iss.
    for (int j = 0; j < nlayers; ++j) {
      for (int b = 1; b <= iss; ++b) xblock.push_back(b);
      nblay.push_back(iss - 1);
    }
    zd.assign(nlayers + 6, -1.0f);
    weight.assign(d.size(), 1.0f);
  }
  int nblocks() const { return nlayers * (iss - 1); }
  int mdata() const { return static_cast<int>(data.size()); }

  HalfSpaceCall& prepare(int query = 0, int lsqmethod = 1) {
    int maxsep = 1;
    for (const Datum& d : data) {
      const fdsurvey::Electrodes el = halfelectrodes(earray, d);
      for (int c : {el.c1, el.c2})
        for (int p : {el.p1, el.p2})
          if (c > 0 && p > 0) maxsep = std::max(maxsep, std::abs(c - p));
    }
    sepflags.assign(maxsep, -7);
    jac.assign(static_cast<size_t>(nblocks()) * mdata(), -99.0f);
    HalfSpaceCall& c = call;
    c = HalfSpaceCall{};
    c.weight = weight.data();
    c.mode = 0;
    c.rho = 50.0f;
    c.lsqmethod = lsqmethod;
    c.jacpath = jacpath.c_str();
    c.sepflags = sepflags.data();
    c.maxsep = maxsep;
    c.query = query;
    c.xblock = xblock.data();
    c.nblay = nblay.data();
    c.pdpath = pdpath.c_str();
    c.earray = earray;
    c.nlayers = nlayers;
    c.ldxblock = iss;
    c.mdata = mdata();
    c.iss = iss;
    c.nlevels = static_cast<int>(perlevel.size());
    c.perlevel = perlevel.data();
    c.firstelec = firstelec.data();
    c.spacing = spacing.data();
    c.nfac = nfac.data();
    c.botfactor = 3.0f;
    c.zd = zd.data();
    c.jac = jac.data();
    return c;
  }
};

double geometric(int earray, const Datum& d) {
  const double a = d.a, n = std::fabs(d.n);
  switch (earray) {
    case 1: case 4: return 2 * M_PI * a;
    case 3: return 3 * M_PI * a;
    case 6: return 2 * M_PI * n * (n + 1) * a;
    case 7: return M_PI * d.n * (d.n + 1) * a;
    default: return M_PI * d.n * (d.n + 1) * (d.n + 2) * a;
  }
}

// The Jacobian value the tables give for datum d and the cells between
// electrode positions m and b of layer j, cell by cell.
double expected(const SupportFile& sf, const HalfCase& hc, const Datum& d, int j, int m, int b, double bottom) {
  const fdsurvey::Electrodes el = halfelectrodes(hc.earray, d);
  auto pair = [&](int c, int p) -> double {
    if (c <= 0 || p <= 0) return 0.0;
    const int e = std::min(c, p), s = std::abs(c - p);
    double sum = 0;
    for (int x = m; x < b; ++x) {
      const int k = x >= e ? x - e : s + (e - x - 1);  // cells left of e mirror about the pair's middle
      if (k < sf.reclen) sum += sf.value(j, s, k);
    }
    return sum * (j == hc.nlayers ? bottom : 1.0);
  };
  const double dv = pair(el.c1, el.p1) - pair(el.c2, el.p1) - pair(el.c1, el.p2) + pair(el.c2, el.p2);
  return geometric(hc.earray, d) * dv;
}

class GradhalfRun : public fdsurvey::ModellingTest {
 protected:
  std::vector<std::string> boxes() const { return plat::headless::texts(plat::EventKind::messagebox); }
};

SupportFile plainfile() {
  SupportFile sf;
  sf.depths = {0.0f, 0.5f, 1.0f, 1.55f, 2.155f, 2.82f, 3.55f};
  return sf;
}

TEST_F(GradhalfRun, BlockSumsSideReductionAndBottomFactor) {
  const SupportFile sf = plainfile();
  HalfCase hc(1, 12, fdsurvey::alllevels(1, 12, 3), 4);
  hc.pdpath = tmp_.file("gradwen.10");
  sf.write(hc.pdpath);
  const struct {
    int reduce;
    int width;      // of the side blocks, electrode intervals (0: not narrowed)
    double bottom;  // factor of the bottom layer
  } cases[] = {{0, 0, 4.0}, {1, 3, 2.0}, {2, 1, 1.0}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.reduce);
    invset.reduceside = tc.reduce;
    ASSERT_EQ(gradhalf(hc.prepare()), 0);
    int blk = 0;
    for (int j = 1; j <= hc.nlayers; ++j)
      for (int l = 1; l <= hc.iss - 1; ++l, ++blk) {
        int m = l, b = l + 1;
        if (tc.width && l == 1) m = b - tc.width;
        if (tc.width && l == hc.iss - 1) b = m + tc.width;
        for (int i = 0; i < hc.mdata(); ++i) {
          const double e = expected(sf, hc, hc.data[i], j, m, b, tc.bottom);
          EXPECT_NEAR(hc.jac[static_cast<size_t>(blk) * hc.mdata() + i], e, 1e-5 * std::fabs(e) + 1e-5)
              << "layer " << j << " block " << l << " datum " << i;
        }
      }
  }
  // The separations the data use are flagged: a and 2a for a = 1..3.
  EXPECT_EQ(hc.sepflags, (std::vector<int>{1, 1, 1, 1, 0, 1}));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(GradhalfRun, ArrayTypesCombineTheirPairs) {
  const SupportFile sf = plainfile();
  const struct {
    const char* name;
    int earray;
    std::vector<Datum> data;
  } cases[] = {
      {"Wenner Gamma", 3, {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {3, 2, 1}}},
      {"pole-pole", 4, fdsurvey::alllevels(4, 12, 5)},
      {"dipole-dipole", 5, fdsurvey::alllevels(5, 12, 2, 3)},
      {"pole-dipole", 6, fdsurvey::alllevels(6, 12, 2, 3)},
      {"pole-dipole reversed", 6, {{1, 1, -1}, {3, 1, -1}, {1, 1, -2}, {2, 1, -2}}},
      {"Wenner-Schlumberger", 7, fdsurvey::alllevels(7, 12, 2, 3)},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    HalfCase hc(tc.earray, 12, tc.data, 3);
    hc.pdpath = tmp_.file("support");
    sf.write(hc.pdpath);
    ASSERT_EQ(gradhalf(hc.prepare()), 0);
    int blk = 0;
    for (int j = 1; j <= hc.nlayers; ++j)
      for (int l = 1; l <= hc.iss - 1; ++l, ++blk)
        for (int i = 0; i < hc.mdata(); ++i) {
          const double e = expected(sf, hc, hc.data[i], j, l, l + 1, 4.0);
          EXPECT_NEAR(hc.jac[static_cast<size_t>(blk) * hc.mdata() + i], e, 2e-5 * std::fabs(e) + 2e-4)
              << "layer " << j << " block " << l << " datum " << i;
        }
  }
}

TEST_F(GradhalfRun, FileModeWritesTheSameRowsAndKeepsALongerTail) {
  const SupportFile sf = plainfile();
  HalfCase hc(5, 12, fdsurvey::alllevels(5, 12, 2, 4), 4);
  hc.pdpath = tmp_.file("graddip.10");
  hc.jacpath = tmp_.file("gradarra.dat");
  sf.write(hc.pdpath);
  ASSERT_EQ(gradhalf(hc.prepare()), 0);
  const std::vector<float> inmemory = hc.jac;
  // An older, longer JacobianFile: its tail stays.
  const std::vector<float> old(inmemory.size() + 5, 7.0f);
  lsqtest::writebytes(hc.jacpath, old.data(), old.size() * 4);
  ASSERT_EQ(gradhalf(hc.prepare(0, 3)), 0);
  std::vector<unsigned char> bytes = lsqtest::filebytes(hc.jacpath);
  ASSERT_EQ(bytes.size(), old.size() * 4);
  std::vector<float> file(old.size());
  std::memcpy(file.data(), bytes.data(), bytes.size());
  EXPECT_TRUE(std::equal(inmemory.begin(), inmemory.end(), file.begin()));
  EXPECT_EQ(file.back(), 7.0f);
  // Created when missing.
  std::remove(hc.jacpath.c_str());
  ASSERT_EQ(gradhalf(hc.prepare(0, 4)), 0);
  EXPECT_EQ(lsqtest::filebytes(hc.jacpath).size(), inmemory.size() * 4);
}

TEST_F(GradhalfRun, OneTwoAndEightThreadsGiveTheSameRows) {
  // 130 electrodes (records of more than 64 pairs) and some 2000 data.
  SupportFile sf;
  sf.maxelec = 150;
  sf.reclen = 180;
  sf.nrec = 30;
  sf.depths = {0.0f, 0.5f, 1.0f, 1.55f, 2.155f, 2.82f, 3.55f};
  HalfCase hc(5, 130, fdsurvey::alllevels(5, 130, 3, 6), 5);
  hc.pdpath = tmp_.file("graddip.10");
  hc.jacpath = tmp_.file("gradarra.dat");
  sf.write(hc.pdpath);
  ASSERT_GT(hc.mdata(), 1000);
  std::vector<float> first;
  std::vector<unsigned char> firstfile;
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    servicestest::WorkerThreads use(threads);
    ASSERT_EQ(gradhalf(hc.prepare()), 0);
    const std::vector<float> inmemory = hc.jac;
    std::remove(hc.jacpath.c_str());
    ASSERT_EQ(gradhalf(hc.prepare(0, 3)), 0);
    if (threads == 1) {
      first = inmemory;
      firstfile = lsqtest::filebytes(hc.jacpath);
      ASSERT_EQ(firstfile.size(), first.size() * 4);
      EXPECT_EQ(std::memcmp(firstfile.data(), first.data(), firstfile.size()), 0) << "file and memory alike";
    }
    EXPECT_EQ(inmemory, first);
    EXPECT_EQ(lsqtest::filebytes(hc.jacpath), firstfile);
  }
  // A few values against the tables, so that the rows are not all alike.
  for (int i : {0, hc.mdata() / 2, hc.mdata() - 1}) {
    const double e = expected(sf, hc, hc.data[i], 2, 60, 61, 4.0);
    EXPECT_NEAR(first[static_cast<size_t>(hc.iss - 1 + 59) * hc.mdata() + i], e, 2e-5 * std::fabs(e) + 2e-4);
  }
}

TEST_F(GradhalfRun, MemoryQueryCountsItsWordsAndWritesNothing) {
  const SupportFile sf = plainfile();
  HalfCase hc(1, 12, fdsurvey::alllevels(1, 12, 3), 4);
  hc.pdpath = tmp_.file("gradwen.10");
  sf.write(hc.pdpath);
  HalfSpaceCall& c = hc.prepare(1);
  // Pairs: separations 1, 2, 3, 4, 6 with iss - s pairs each; the used ones
  // are the distinct electrode pairs of the data.
  int pairs = 0;
  for (int s : {1, 2, 3, 4, 6}) pairs += hc.iss - s;
  std::set<std::pair<int, int>> used;
  for (const Datum& d : hc.data) {
    const fdsurvey::Electrodes el = fdsurvey::electrodes(1, d);
    for (int cc : {el.c1, el.c2})
      for (int p : {el.p1, el.p2}) used.insert({std::min(cc, p), std::max(cc, p)});
  }
  const int words = 6 * hc.mdata() + 2 * sf.reclen + 3 * c.maxsep + 2 * pairs + static_cast<int>(used.size()) * 11;
  EXPECT_EQ(gradhalf(c), words);
  EXPECT_EQ(hc.zd[1], -1.0f);
  EXPECT_EQ(hc.jac[0], -99.0f);
}

TEST_F(GradhalfRun, DepthsFromTheFileNeverOverwriteExtrapolatedOnes) {
  SupportFile sf = plainfile();
  sf.depths = {0.0f, 0.5f, 1.0f, 1.55f};  // the file has three depths, then zeros
  HalfCase hc(1, 12, fdsurvey::alllevels(1, 12, 3), 5);
  hc.pdpath = tmp_.file("gradwen.10");
  sf.write(hc.pdpath);
  HalfSpaceCall& c = hc.prepare();
  hc.zd = {0.0f, 0.4f, 0.9f, 1.3f, 2.2f, 3.0f, 4.0f};
  c.zd = hc.zd.data();
  ASSERT_EQ(gradhalf(c), 0);
  EXPECT_EQ(hc.zd, (std::vector<float>{0.0f, 0.5f, 1.0f, 1.55f, 2.2f, 3.0f, 4.0f}));
}

TEST_F(GradhalfRun, UnusableFilesGiveTheirResultAndMessage) {
  const std::string fallback =
      "The program will now use the\nfinite-difference or finite-element\nmethod to calculate the Jacobian matrix.";
  HalfCase hc(1, 12, fdsurvey::alllevels(1, 12, 3), 4);
  hc.pdpath = tmp_.file("gradwen.10");

  // Missing.
  EXPECT_EQ(gradhalf(hc.prepare()), 1);
  EXPECT_EQ(boxes().back(), "Error in opening partial derivative file\n" + hc.pdpath + ".\n" + fallback);

  // Headers that cannot size the reading.
  const struct {
    const char* name;
    std::function<void(SupportFile&)> damage;
    long truncate;
  } bad[] = {
      {"no layers", [](SupportFile& f) { f.nl = 0; }, -1},
      {"negative layer count", [](SupportFile& f) { f.nl = -3; }, 200},
      {"no electrodes", [](SupportFile& f) { f.maxelec = 0; }, -1},
      {"records too short", [](SupportFile& f) { f.reclen = 10; }, -1},
      {"too few records a layer", [](SupportFile& f) { f.nrec = 5; }, -1},
      {"cut in the header", [](SupportFile&) {}, 5},
      {"cut in the depths", [](SupportFile&) {}, 20},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    SupportFile sf = plainfile();
    b.damage(sf);
    sf.write(hc.pdpath, b.truncate);
    EXPECT_EQ(gradhalf(hc.prepare()), 3);
    EXPECT_EQ(boxes().back(), "Error 1 in reading partial derivative file\n" + fallback);
  }

  // More electrodes than the file allows.
  SupportFile small = plainfile();
  small.maxelec = 11;
  small.write(hc.pdpath);
  EXPECT_EQ(gradhalf(hc.prepare()), 3);
  EXPECT_EQ(boxes().back(),
            "Too many electrodes 12.\nThe maximum number is 11.\nThe program will now try to use the\n"
            "finite-difference or finite-element\nmethod to calculate the Jacobian matrix.");

  // Records missing: fewer layers than the model, or a file cut short.
  SupportFile shallow = plainfile();
  shallow.nl = 2;
  shallow.depths.resize(3);
  shallow.write(hc.pdpath);
  EXPECT_EQ(gradhalf(hc.prepare()), 1);
  EXPECT_EQ(boxes().back(), "Error 20 in reading partial derivative file.\n" + fallback);
  const SupportFile full = plainfile();
  full.write(hc.pdpath, 8 + 4 * 7 + 4L * full.reclen * full.nrec + 100);
  EXPECT_EQ(gradhalf(hc.prepare()), 1);
  EXPECT_EQ(boxes().back(), "Error 20 in reading partial derivative file.\n" + fallback);

  // A JacobianFile that cannot be created.
  full.write(hc.pdpath);
  hc.jacpath = tmp_.file("missing/gradarra.dat");
  EXPECT_EQ(gradhalf(hc.prepare(0, 3)), 1);
  EXPECT_EQ(boxes().back(), "Error in creating file\n" + hc.jacpath + "!");
}

TEST_F(GradhalfRun, DataOutsideTheUniformTablesAndCoincidentElectrodes) {
  const SupportFile sf = plainfile();
  // The second datum of the level has another spacing than its first: its
  // separations are not in the tables.
  std::vector<Datum> data = {{1, 1, 1}, {2, 1, 1}, {3, 2, 1}};
  HalfCase hc(1, 12, data, 4);
  hc.perlevel = {3};
  hc.pdpath = tmp_.file("gradwen.10");
  sf.write(hc.pdpath);
  EXPECT_EQ(gradhalf(hc.prepare()), 2);
  const auto entries = plat::headless::entries(plat::EventKind::messagebox);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().caption, "Data Error Message");

  // A pole-dipole datum with n = 0 puts C1 and P1 on one electrode: the box,
  // then the computation goes on.
  plat::headless::cleartranscript();
  HalfCase pd(6, 12, {{2, 1, 0.0f}, {3, 1, 0.0f}}, 3);
  pd.pdpath = hc.pdpath;
  EXPECT_EQ(gradhalf(pd.prepare()), 0);
  const auto b = boxes();
  EXPECT_EQ(std::count(b.begin(), b.end(), "Current & potential electrodes are at the same place!"), 2);
}

TEST_F(GradhalfRun, FailedAllocationsReturnOneAfterAMessage) {
  const SupportFile sf = plainfile();
  HalfCase hc(1, 12, fdsurvey::alllevels(1, 12, 3), 4);
  hc.pdpath = tmp_.file("gradwen.10");
  hc.jacpath = tmp_.file("gradarra.dat");
  sf.write(hc.pdpath);
  for (long n = 0;; ++n) {
    plat::headless::cleartranscript();
    plat::failallocsafter(n);
    const int rc = gradhalf(hc.prepare(0, 3));
    plat::failallocsafter(-1);
    if (rc == 0) break;
    EXPECT_EQ(rc, 1) << n;
    EXPECT_EQ(boxes().size(), 1u) << n;
    ASSERT_LT(n, 50);
  }
}

}  // namespace

namespace {

// ---- against the finite-difference Jacobian --------------------------------------------------------
// Sensitivity of the potential of a unit current at (0, 0, 0), seen at
// (s, 0, 0), to the resistivity at (x, y, z) of a half-space of 1 ohm.m:
// grad(1/r_C) . grad(1/r_P) / (4 pi^2), integrated here over y (across the
// line) and over the cell by Gauss-Legendre rules.
struct Gauss {
  std::vector<double> t, w;
  explicit Gauss(int n) : t(n), w(n) {
    for (int i = 0; i < n; ++i) {
      double x = std::cos(M_PI * (i + 0.75) / (n + 0.5));
      for (int it = 0; it < 100; ++it) {
        double p0 = 1, p1 = x;
        for (int k = 2; k <= n; ++k) {
          const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        const double dp = n * (x * p1 - p0) / (x * x - 1);
        const double dx = p1 / dp;
        x -= dx;
        if (std::fabs(dx) < 1e-15) break;
      }
      double p0 = 1, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      const double dp = n * (x * p1 - p0) / (x * x - 1);
      t[i] = x;
      w[i] = 2 / ((1 - x * x) * dp * dp);
    }
  }
};

double linesens(double x, double z, double s, const Gauss& gy) {
  const double p = x * x + z * z, q = (x - s) * (x - s) + z * z;
  const double scale = std::sqrt(std::min(p, q));
  double sum = 0;
  for (size_t i = 0; i < gy.t.size(); ++i) {
    const double th = 0.5 * M_PI * gy.t[i];
    const double y = scale * std::tan(th), dy = scale / (std::cos(th) * std::cos(th)) * 0.5 * M_PI;
    const double y2 = y * y;
    sum += gy.w[i] * dy * (x * (x - s) + y2 + z * z) / std::pow((p + y2) * (q + y2), 1.5);
  }
  return sum / (4 * M_PI * M_PI);
}

double cellsens(double x1, double x2, double z1, double z2, double s, const Gauss& gxz, const Gauss& gy, int split) {
  double sum = 0;
  const double hx = (x2 - x1) / split, hz = (z2 - z1) / split;
  for (int a = 0; a < split; ++a)
    for (int b = 0; b < split; ++b)
      for (size_t i = 0; i < gxz.t.size(); ++i)
        for (size_t k = 0; k < gxz.t.size(); ++k) {
          const double x = x1 + hx * (a + 0.5 * (gxz.t[i] + 1)), z = z1 + hz * (b + 0.5 * (gxz.t[k] + 1));
          sum += 0.25 * hx * hz * gxz.w[i] * gxz.w[k] * linesens(x, z, s, gy);
        }
  return sum;
}

TEST_F(GradhalfRun, HomogeneousModelAgreesWithTheFiniteDifferenceJacobian) {
  // The finite-difference Jacobian of a homogeneous line and the half-space
  // Jacobian of the same blocks from a support file of the same depths, for
  // the inner blocks of the layers above the bottom one. The finite-difference
  // one integrates its wavenumbers with the trapezoid weights (1.145 times the
  // transform of these fields); its mesh here has four node columns per
  // electrode interval (with two, blocks next to the electrodes of the
  // smallest spacing differ by up to 45 %, which shrinks with the finer mesh:
  // mesh resolution, not the tables). Bound: |half - fd / 1.145| <= 0.12 |fd|
  // + 0.003; the worst measured is 0.1 |fd| + 0.0025.
  const int iss = 16, nlayers = 6;
  const std::vector<Datum> data = fdsurvey::alllevels(1, iss, 4);
  fdsurvey::Line l = fdsurvey::makeline(iss, 1, data, nlayers, 1, 4);
  l.jacpath = tmp_.file("gradarra.dat");
  memlimit = int64_t{1} << 32;
  memused = 0;
  firstelecnode = fdsurvey::kEnds;
  lastelecnode = l.eleccol(iss);
  FwdCall& fc = l.prepare(1);
  ASSERT_EQ(calresis(fc), 0);
  std::vector<unsigned char> bytes = lsqtest::filebytes(l.jacpath);
  std::vector<float> fd(bytes.size() / 4);
  std::memcpy(fd.data(), bytes.data(), bytes.size());

  SupportFile sf;
  sf.nl = nlayers;
  sf.maxelec = iss;
  sf.reclen = iss + 30;
  sf.nrec = 12;
  sf.depths = l.zd;
  const Gauss gxz(6), gy(40);
  std::vector<float> table(static_cast<size_t>(nlayers + 1) * (sf.nrec + 1) * sf.reclen);
  for (int j = 1; j <= nlayers; ++j)
    for (int s = 1; s <= sf.nrec; ++s)
      for (int k = 0; k < sf.reclen; ++k) {
        const bool near = j == 1 && (k <= 1 || std::abs(k - s) <= 1);
        table[(static_cast<size_t>(j) * (sf.nrec + 1) + s) * sf.reclen + k] = static_cast<float>(
            cellsens(k, k + 1, sf.depths[j - 1], sf.depths[j], s, gxz, gy, near ? 6 : 1));
      }
  sf.value = [&](int j, int s, int k) { return table[(static_cast<size_t>(j) * (sf.nrec + 1) + s) * sf.reclen + k]; };
  HalfCase hc(1, iss, data, nlayers);
  hc.pdpath = tmp_.file("gradwen.10");
  sf.write(hc.pdpath);
  ASSERT_EQ(gradhalf(hc.prepare()), 0);

  const int m = hc.mdata();
  int compared = 0;
  for (int j = 0; j < nlayers - 1; ++j)
    for (int b = 1; b < iss - 2; ++b) {
      const size_t row = static_cast<size_t>(j) * (iss - 1) + b;
      for (int i = 0; i < m; ++i) {
        const double h = hc.jac[row * m + i], f = fd[row * m + i];
        EXPECT_LE(std::fabs(h - f / 1.145), 0.12 * std::fabs(f) + 0.003)
            << "layer " << j + 1 << " block " << b + 1 << " datum " << i << ": " << h << " vs " << f;
        ++compared;
      }
    }
  EXPECT_GT(compared, 1000);
}

}  // namespace
