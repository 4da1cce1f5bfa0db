// The finite-element modelling call: element values against linear
// triangles, the wavenumbers, the stop request, a singular matrix, failed
// allocations, the equatorial dipole-dipole path and the wavenumbers solved
// side by side on several threads.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/progress.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
#include "femsurvey.h"
#include "forward/calresis.h"
#include "forward/assemfem.h"
#include "forward/calresisfem.h"
#include "forward/femrun.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "platform/workerthreads.h"
#include "data/servicestestutil.h"

namespace {

using fdsurvey::Datum;
using femsurvey::FemLine;

// ---- element values ---------------------------------------------------------------------------
// The 4 x 4 matrix of a cell from its two linear triangles (1, 2, 3) and
// (2, 4, 3): stiffness (b_a b_b + c_a c_b) / (4 A) and mass k^2 A (1 + delta) / 12.
Eigen::Matrix4d triangles(double h, const double d[4], double k) {
  const double px[4] = {0, h, 0, h};
  Eigen::Matrix4d m = Eigen::Matrix4d::Zero();
  for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{1, 3, 2}}) {
    double b[3], c[3];
    for (int q = 0; q < 3; ++q) {
      const int i1 = t[(q + 1) % 3], i2 = t[(q + 2) % 3];
      b[q] = d[i1] - d[i2];
      c[q] = px[i2] - px[i1];
    }
    const double area = 0.5 * std::fabs(px[t[1]] * d[t[2]] - px[t[2]] * d[t[1]] - px[t[0]] * d[t[2]] +
                                        px[t[2]] * d[t[0]] + px[t[0]] * d[t[1]] - px[t[1]] * d[t[0]]);
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q)
        m(t[p], t[q]) += (b[p] * b[q] + c[p] * c[q]) / (4 * area) + k * k * area * (p == q ? 2.0 : 1.0) / 12.0;
  }
  return m;
}

TEST(FemElement, ValuesAreThoseOfTheTwoLinearTriangles) {
  const struct {
    const char* name;
    float h, d1, d2, d3, d4, k;
  } cases[] = {
      {"flat cell, k 0", 0.5f, 1.0f, 1.0f, 1.4f, 1.4f, 0.0f},
      {"flat cell, k 2", 0.5f, 1.0f, 1.0f, 1.4f, 1.4f, 2.0f},
      {"distorted cell", 0.7f, -0.3f, 0.15f, 0.45f, 0.62f, 0.8f},
      {"distorted, raised above 0", 0.25f, -2.1f, -2.4f, -1.8f, -2.05f, 5.0f},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const FemElement v = femelement(tc.h, tc.d1, tc.d2, tc.d3, tc.d4, tc.k);
    const double d[4] = {tc.d1, tc.d2, tc.d3, tc.d4};
    const Eigen::Matrix4d m = triangles(tc.h, d, tc.k);
    EXPECT_EQ(m(0, 3), 0.0);  // corners 1 and 4 share no triangle
    const double got[9] = {v.v11, v.v12, v.v13, v.v22, v.v23, v.v24, v.v33, v.v34, v.v44};
    const double want[9] = {m(0, 0), m(0, 1), m(0, 2), m(1, 1), m(1, 2), m(1, 3), m(2, 2), m(2, 3), m(3, 3)};
    for (int q = 0; q < 9; ++q) EXPECT_NEAR(got[q], want[q], 2e-6 * m.cwiseAbs().maxCoeff()) << q;
  }
  // The flat cell of width h and height d at k = 0 by hand.
  const FemElement f = femelement(0.5f, 1.0f, 1.0f, 1.4f, 1.4f, 0.0f);
  const double h = 0.5, dd = 0.4f;
  EXPECT_NEAR(f.v11, (h * h + dd * dd) / (2 * h * dd), 1e-6);
  EXPECT_NEAR(f.v12, -dd / (2 * h), 1e-6);
  EXPECT_NEAR(f.v13, -h / (2 * dd), 1e-6);
}

// ---- wavenumbers ---------------------------------------------------------------------------------
TEST(FemWavenumbers, EvenInLogKWithTheEndsAsGiven) {
  for (int sepmax : {10, 45, 46, 90}) {
    SCOPED_TRACE(sepmax);
    double k[10];
    float dk[10], w[10];
    femwavenumbers(0.002f, 8.0f, 10, sepmax, k, dk, w);
    const double k1 = sepmax > 45 ? 0.002f * 30.0 / sepmax : static_cast<double>(0.002f);
    EXPECT_EQ(k[0], k1);
    EXPECT_EQ(k[9], 8.0);
    // ln k[0] and the step are single precision: ln k[i] = l1 + i d for
    // float values l1 and d, close to the exact geometric sequence.
    const double d = std::log(k[2] / k[1]);
    const double l1 = std::log(k[1]) - d;
    EXPECT_NEAR(d, static_cast<float>(d), 1e-14);
    EXPECT_NEAR(l1, static_cast<float>(l1), 1e-13);
    EXPECT_NEAR(d, std::log(8.0 / k1) / 9, 1e-6);
    EXPECT_NEAR(l1, std::log(k1), 1e-6);
    for (int i = 1; i < 9; ++i) {
      EXPECT_NEAR(std::log(k[i]), l1 + i * d, 1e-13) << i;
      EXPECT_EQ(dk[i - 1], static_cast<float>(k[i] - k[i - 1]));
    }
    double sum = 0;
    for (float x : w) sum += x;
    EXPECT_NEAR(sum, 8.0, 1e-5);
  }
}

// ---- modelling runs ---------------------------------------------------------------------------------
class FemRunTest : public fdsurvey::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    plat::headless::usefakeclock(0);
  }
  // A 12-electrode Wenner line, every level, 6 layers, a conductive block.
  FemLine smallline(int earray = 1) {
    FemLine l = femsurvey::femline(12, earray, fdsurvey::alllevels(earray, 12, 3, 3), 6);
    l.setmodel([](float x, float z) { return x > 4 && x < 7 && z > 0.6f && z < 2.0f ? 10.0f : 100.0f; });
    l.jacpath = tmp_.file("gradarra.dat");
    return l;
  }
  std::vector<std::string> statuslines() { return plat::headless::texts(plat::EventKind::status); }
};

TEST_F(FemRunTest, EscInTheSourceLoopReturns113AndWaits) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  servicestest::WorkerThreads one(1);  // the pumps of one thread, counted
  FemLine l = smallline();
  std::fill(l.appres.begin(), l.appres.end(), -1.0f);
  // Wavenumber 1 pumps before its assembly, before its factorisation, before
  // its sources and (11 sources, fewer than 32) before every source: Esc in
  // the fifth pump comes at the second source.
  fdsurvey::EscAtPump esc(5);
  ASSERT_TRUE(esc.ok());
  const uint32_t start = plat::tickcount();
  EXPECT_EQ(calresisfem(l.prepare(0)), 113);
  EXPECT_EQ(esc.pumps(), 5);
  EXPECT_EQ(esc.textatesc(), "Finite-Element Modelling -   0.0% completed S 2/11");
  EXPECT_EQ(std::string(currentstatustext()), "Error 113 in calresfem2d");
  EXPECT_GE(plat::tickcount() - start, 8000u);
  EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 1u);
  EXPECT_EQ(l.appres, std::vector<float>(l.mdata(), -1.0f)) << "no values after a stop";
  EXPECT_FALSE(femsurvey::workfilesleft(l.jacpath));
}

TEST_F(FemRunTest, ZeroConductivitiesGiveTwoAfterTheirMessages) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  FemLine l = smallline();
  std::fill(l.mesh.sigma.begin(), l.mesh.sigma.end(), 0.0f);
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    servicestest::WorkerThreads use(threads);
    plat::headless::cleartranscript();
    const uint32_t start = plat::tickcount();
    EXPECT_EQ(calresisfem(l.prepare(0)), 2);
    const std::vector<std::string> lines = statuslines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Error in calculating potential values!");
    EXPECT_EQ(lines.back(), "Error 2 in calresfem2d");
    EXPECT_GE(plat::tickcount() - start, 10000u);  // 2 s after the message, 8 s after the error line
    EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 3u);  // the pivot, the message, the end
  }
}

TEST_F(FemRunTest, EveryFailedAllocationEndsWithItsMessageAndACode) {
  FemLine l = smallline();
  ASSERT_EQ(calresisfem(l.prepare(0)), 0);
  const std::vector<float> ref = l.appres;
  int failures = 0;
  // One thread, then eight with the buffers of the wavenumbers beside the first.
  for (int threads : {1, 8}) {
    for (long n = 0;; ++n) {
      SCOPED_TRACE(testing::Message() << threads << " threads, allocation " << n);
      servicestest::WorkerThreads use(threads);
      plat::headless::cleartranscript();
      const long before = plat::workalloccount();
      plat::failallocsafter(n);
      const int rc = calresisfem(l.prepare(0));
      plat::failallocsafter(-1);
      const bool allfit = plat::workalloccount() - before <= n;
      if (rc != 0) {
        ++failures;
        EXPECT_EQ(rc, 1);
        const std::vector<std::string> lines = statuslines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Insufficient memory!."), lines.end());
        // The first allocation is calresisfem's own, before the modelling starts.
        EXPECT_EQ(lines.back(), n == 0 ? "Insufficient memory!." : "Error 1 in calresfem2d");
      } else {
        EXPECT_EQ(l.appres, ref);
      }
      EXPECT_FALSE(femsurvey::workfilesleft(l.jacpath));
      if (allfit) break;
      ASSERT_LT(n, 100) << "no end to the allocations";
    }
  }
  EXPECT_GT(failures, 10);
}

TEST_F(FemRunTest, ApparentResistivitiesDoNotDependOnTheJacobianSolves) {
  // With the Jacobian every source is solved in full, and the last one too.
  FemLine l = smallline(5);
  ASSERT_EQ(calresisfem(l.prepare(0)), 0);
  const std::vector<float> plain = l.appres;
  FwdCall& c = l.prepare(1);
  ASSERT_EQ(calresisfem(c), 0);
  EXPECT_EQ(c.jacreq, 1);
  EXPECT_EQ(l.appres, plain);
}

TEST_F(FemRunTest, EquatorialDipoleDipoleOverAHalfSpace) {
  // Pairs (E, E + a) with the potential line 1.5 spacings off the current
  // line: the value is the half-space resistivity, not rho L / (L - a).
  const int iss = 24;
  std::vector<Datum> data;
  for (int a = 1; a <= 4; ++a)
    for (int e = 1; e + a <= iss; ++e) data.push_back({e, a, 1.0f});
  FemLine l = femsurvey::femline(iss, 8, data, 8);
  l.setmodel([](float, float) { return 100.0f; });
  l.jacpath = tmp_.file("gradarra.dat");
  FwdCall& c = l.prepare(0);
  c.lineoffset = 1.5f;
  ASSERT_EQ(calresisfem(c), 0);
  double worst = 0;
  for (int i = 0; i < l.mdata(); ++i) {
    const double err = std::fabs(l.appres[i] / 100.0 - 1.0);
    worst = std::max(worst, err);
    EXPECT_LT(err, 0.05) << "a " << l.data[i].a << " e " << l.data[i].e << ": " << l.appres[i];
  }
  std::printf("equatorial dipole-dipole, offset 1.5: worst relative error %.4f\n", worst);
}

}  // namespace

namespace {

// ---- wavenumbers side by side -----------------------------------------------------------------------
TEST_F(FemRunTest, OneTwoAndEightThreadsGiveTheSameValues) {
  // Without the Jacobian the wavenumbers are solved side by side: in rounds
  // of all threads, of 3 when the budget holds no more (a short last round),
  // and with remote electrodes, whose solves fill a table of their own.
  FemLine wenner = smallline();
  FemLine pole = femsurvey::femline(12, 6, fdsurvey::alllevels(6, 12, 3, 4), 6, 1);
  pole.remote = 1;
  pole.remcx = -4.0f, pole.remcy = 10.0f, pole.rempx = 19.0f, pole.rempy = -15.0f;
  pole.setmodel([](float x, float z) { return x > 4 && x < 7 && z < 2.0f ? 10.0f : 100.0f; });
  pole.jacpath = tmp_.file("gradarra.dat");
  const int64_t nn = int64_t{wenner.mesh.nx} * wenner.mesh.nz;
  EXPECT_EQ(femwavesatonce(int64_t{1} << 40, 0, nn, wenner.mesh.nz, 8), 8);
  EXPECT_EQ(femwavesatonce(3 * femwavebytes(nn, wenner.mesh.nz), 0, nn, wenner.mesh.nz, 8), 3);
  EXPECT_EQ(femwavesatonce(3 * femwavebytes(nn, wenner.mesh.nz) - 1, 0, nn, wenner.mesh.nz, 8), 2);
  EXPECT_EQ(femwavesatonce(int64_t{1} << 40, 0, nn, wenner.mesh.nz, 1), 1);
  const struct {
    const char* id;
    FemLine* line;
    int64_t limit;
  } cases[] = {
      {"Wenner", &wenner, int64_t{1} << 32},
      {"Wenner, rounds of 3", &wenner, memused + 3 * femwavebytes(nn, wenner.mesh.nz)},
      {"pole-dipole with remote electrodes", &pole, int64_t{1} << 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    memlimit = c.limit;
    std::vector<float> ref;
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(threads);
      servicestest::WorkerThreads use(threads);
      std::fill(c.line->appres.begin(), c.line->appres.end(), 0.0f);
      ASSERT_EQ(calresisfem(c.line->prepare(0)), 0);
      if (threads == 1) ref = c.line->appres;
      EXPECT_EQ(std::memcmp(c.line->appres.data(), ref.data(), ref.size() * 4), 0);
    }
  }
}

TEST_F(FemRunTest, EscDuringThreadedModellingStopsAndJoinsTheWorkers) {
  FemLine l = smallline();
  const std::set<int> before = servicestest::threadids();
  for (int at : {1, 2}) {  // pump 2: the first wavenumber's, a wait's or the second round's
    SCOPED_TRACE(at);
    std::fill(l.appres.begin(), l.appres.end(), -1.0f);
    {
      servicestest::WorkerThreads use(8);
      fdsurvey::EscAtPump esc(at);
      ASSERT_TRUE(esc.ok());
      EXPECT_EQ(calresisfem(l.prepare(0)), 113);
      EXPECT_EQ(esc.textatesc().rfind("Finite-Element Modelling - ", 0), 0u) << esc.textatesc();
    }
    quitflag = 0;
    EXPECT_EQ(std::string(currentstatustext()), "Error 113 in calresfem2d");
    EXPECT_EQ(l.appres, std::vector<float>(l.mdata(), -1.0f)) << "no values after a stop";
    EXPECT_FALSE(femsurvey::workfilesleft(l.jacpath));
    EXPECT_EQ(servicestest::threadsleft(before), 0) << "every worker joined";
  }
}

}  // namespace
