// The complex finite-element modelling: a complex half-space against its
// resistivity at every level of five arrays, the linearity of the modelling in
// the complex resistivity, the real part against calresisfem, thin
// conductive water against the closed form, the remote vectors, the failing
// pivot and memory failures.
#include "sip/calresissip.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "forward/calresisfem.h"
#include "forward/fdmodeltest.h"
#include "forward/femsurvey.h"
#include "forward/femwater.h"
#include "frame/layeredearth.h"
#include "platform/headless/headless.h"
#include "platform/workerthreads.h"

namespace {

using fdsurvey::Datum;
using femsurvey::FemLine;
using Cf = std::complex<float>;

constexpr int kLine = 24;  // electrodes of the test lines

// The cell conductivities of a model of complex resistivity rho(x, z) (x from
// electrode 1, depth) at the cell centres.
struct Cells {
  std::vector<float> re, im;
};
Cells cellsof(FemLine& l, const std::function<Cf(float, float)>& rho) {
  fdtest::Mesh& m = l.mesh;
  Cells s;
  s.re.assign(m.sigma.size(), 0.0f);
  s.im.assign(m.sigma.size(), 0.0f);
  const float x0 = m.X[fdsurvey::kEnds - 1];
  for (int r = 1; r < m.nz; ++r)
    for (int c = 1; c < m.nx; ++c) {
      const Cf sigma = 1.0f / rho(0.5f * (m.X[c - 1] + m.X[c]) - x0, 0.5f * (m.Z[r - 1] + m.Z[r]));
      s.re[(c - 1) + static_cast<size_t>(m.nx - 1) * (r - 1)] = sigma.real();
      s.im[(c - 1) + static_cast<size_t>(m.nx - 1) * (r - 1)] = sigma.imag();
    }
  return s;
}

struct Values {
  int rc = 0;
  std::vector<float> re, im;
};

class CalresisSip : public fdsurvey::ModellingTest {
 protected:
  Values model(FemLine& l, const Cells& s) {
    Values v;
    v.re.assign(l.mdata(), -1.0f);
    v.im.assign(l.mdata(), -1.0f);
    v.rc = calresissip(l.prepare(0), s.re.data(), s.im.data(), v.re.data(), v.im.data());
    return v;
  }
};

// Pole-pole value of a half-space of rho with remote electrodes off the line:
// rho a (1/a - 1/r(C2, P1) - 1/r(C1, P2) + 1/r(C2, P2)), 3-D distances.
double polepole(double rho, const FemLine& l, const Datum& d) {
  const double xc1 = d.e - 1.0, xp1 = xc1 + d.a, a = d.a;
  auto r = [](double xa, double ya, double xb, double yb) { return std::hypot(xa - xb, ya - yb); };
  return rho * a *
         (1.0 / a - 1.0 / r(l.remcx, l.remcy, xp1, 0) - 1.0 / r(xc1, 0, l.rempx, l.rempy) +
          1.0 / r(l.remcx, l.remcy, l.rempx, l.rempy));
}

TEST_F(CalresisSip, ComplexHalfSpaceEveryLevel) {
  const Cf rho(100.0f, -5.0f);
  const struct {
    const char* name;
    int earray;
    std::vector<Datum> data;
    double bound;
    bool remote;
  } cases[] = {
      {"Wenner", 1, fdsurvey::alllevels(1, kLine), 0.045, false},
      {"dipole-dipole", 5, fdsurvey::alllevels(5, kLine, 4, 6), 0.055, false},
      {"pole-dipole", 6, fdsurvey::alllevels(6, kLine, 3, 6), 0.045, false},
      {"Wenner-Schlumberger", 7, fdsurvey::alllevels(7, kLine, 3, 5), 0.045, false},
      {"pole-pole, remote electrodes off the line", 4, fdsurvey::alllevels(4, kLine), 0.055, true},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    FemLine l = femsurvey::femline(kLine, tc.earray, tc.data, 8, tc.remote ? 1 : 0);
    if (tc.remote) {
      l.remote = 1;
      l.remcx = -4.0f, l.remcy = 10.0f, l.rempx = 27.0f, l.rempy = -15.0f;
    }
    const Values v = model(l, cellsof(l, [&](float, float) { return rho; }));
    ASSERT_EQ(v.rc, 0);
    double worst = 0.0, worstratio = 0.0;
    for (int i = 0; i < l.mdata(); ++i) {
      const double scale = tc.remote ? polepole(1.0, l, l.data[i]) : 1.0;
      // Relative to rho: at the longest pole-pole spacings the remote terms
      // cancel most of the value.
      const double err = std::abs(Cf(v.re[i], v.im[i]) - rho * static_cast<float>(scale)) / std::abs(rho);
      const double ratio = std::fabs(v.im[i] / v.re[i] + 0.05);
      worst = std::max(worst, err);
      worstratio = std::max(worstratio, ratio);
      EXPECT_LT(err, tc.bound) << "datum " << i << ": " << v.re[i] << " " << v.im[i];
      EXPECT_LT(ratio, 2e-5) << "datum " << i << ": " << v.re[i] << " " << v.im[i];
    }
    std::printf("%s: worst error %.4f, worst ratio error %.3g\n", tc.name, worst, worstratio);
  }
}

// Blocks whose complex resistivities share one factor f give f times the
// values of the real model (the modelling is linear in 1 / sigma); the real
// model with sigma'' = 0 has imaginary values of exactly 0 and agrees with
// calresisfem on the same mesh.
TEST_F(CalresisSip, LinearInTheComplexResistivity) {
  auto real = [](float x, float z) {
    if (x > 4 && x < 9 && z > 0.5f && z < 2.0f) return 10.0f;
    if (x > 13 && x < 18 && z > 0.8f && z < 2.5f) return 1000.0f;
    return 100.0f;
  };
  const Cf f(1.0f, -0.08f);
  const struct {
    const char* name;
    int earray;
    std::vector<Datum> data;
    bool remote;
    double bound;  // against calresisfem
  } cases[] = {
      {"dipole-dipole", 5, fdsurvey::alllevels(5, kLine, 3, 6), false, 0.03},
      {"pole-dipole with C2", 6, fdsurvey::alllevels(6, kLine, 3, 6), true, 0.008},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    FemLine l = femsurvey::femline(kLine, tc.earray, tc.data, 8, tc.remote ? 1 : 0);
    if (tc.remote) {
      l.remote = 1;
      l.remcx = -5.0f, l.remcy = 8.0f;
    }
    const Values r = model(l, cellsof(l, [&](float x, float z) { return Cf(real(x, z), 0.0f); }));
    const Values c = model(l, cellsof(l, [&](float x, float z) { return f * real(x, z); }));
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(c.rc, 0);
    for (int i = 0; i < l.mdata(); ++i) {
      EXPECT_EQ(r.im[i], 0.0f) << i;
      const Cf want = f * r.re[i];
      // Single-precision rounding of the two calls' potentials and
      // transforms, amplified where the data are small differences of large
      // potentials (dipole-dipole at n 6).
      EXPECT_LT(std::abs(Cf(c.re[i], c.im[i]) - want), 1e-4f * std::abs(want)) << i;
    }

    // The real modelling differs in its remote placement and its reference
    // depth (the same on a flat line), and in the rounding of the values it
    // carries in single precision, which the small dipole-dipole values at n
    // 5 and 6 over the blocks feel most.
    l.setmodel(real);
    l.jacpath = tmp_.file("gradarra.dat");
    ASSERT_EQ(calresisfem(l.prepare(0)), 0);
    double worst = 0.0;
    for (int i = 0; i < l.mdata(); ++i) {
      const double d = std::fabs(r.re[i] - l.appres[i]) / l.appres[i];
      worst = std::max(worst, d);
      EXPECT_LT(d, tc.bound) << i << ": " << r.re[i] << " against " << l.appres[i];
    }
    std::printf("%s: worst difference to calresisfem %.3g\n", tc.name, worst);
  }
}

// Floating electrodes on sea water (0.2 ohm.m, a little polarisable) a few
// hundredths of a unit spacing deep over a polarisable ground 50 and 200
// times as resistive, on the water rows the drivers lay: the complex
// apparent resistivity of the two-layer closed form at the layers' complex
// resistivities. In single precision the factor lost the ground's pivots
// and gave values 200 % and 100 % off without a word. The bound is the
// mesh's, as for the real modelling
// (FemAccuracy.ThinConductiveWaterFollowsTheClosedForms).
TEST_F(CalresisSip, ThinConductiveWaterFollowsTheClosedForm) {
  const struct {
    float h;
    Cf rho2;
  } cases[] = {{0.03f, Cf(10.0f, -0.3f)}, {0.1f, Cf(40.0f, -1.2f)}};
  const Cf rho1(0.2f, -0.001f);
  std::vector<Datum> data;  // the middle of the line, a = 1 .. 7
  for (int a = 1; a <= 7; ++a) data.push_back({(kLine - 3 * a + 1) / 2, a, 1.0f});
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.h);
    FemLine l = femwater::waterline(kLine, 1, data, 10, tc.h, true);
    const Values v = model(l, cellsof(l, [&](float, float z) { return z < tc.h ? rho1 : tc.rho2; }));
    ASSERT_EQ(v.rc, 0);
    for (int i = 0; i < l.mdata(); ++i) {
      const fdsurvey::Electrodes e = fdsurvey::electrodes(1, l.data[i]);
      auto at = [](int k) { return layered::Point{k - 1.0, 0, 0}; };
      const std::complex<double> want =
          layered::twolayer(std::complex<double>(rho1), std::complex<double>(tc.rho2), tc.h,
                            layered::Reading{at(e.c1), at(e.c2), at(e.p1), at(e.p2)});
      const std::complex<double> got(v.re[i], v.im[i]);
      EXPECT_LT(std::abs(got - want), 0.05 * std::abs(want)) << "a " << l.data[i].a << ": " << got << " against " << want;
    }
  }
}

// The remote vectors of femsip: with only the remote potential electrode on
// the mesh (the current electrode lies beyond its edge) its potentials stand at
// places nel + 1 .. 2 nel, as with both electrodes, and the others are 0. A
// model without polarisation gives imaginary parts of exactly 0.
TEST_F(CalresisSip, RemoteVectorLayout) {
  FemLine l = femsurvey::femline(kLine, 4, fdsurvey::alllevels(4, kLine, 3), 8, 1);
  l.remote = 1;
  l.rempx = 27.0f, l.rempy = -6.0f;
  const Cells s = cellsof(l, [](float, float z) { return Cf(z < 1.0f ? 50.0f : 200.0f, 0.0f); });
  const size_t nel = kLine, nv = nel * nel, nr = 2 * nel + 1;
  auto remote = [&](float cx) {
    l.remcx = cx, l.remcy = 5.0f;
    std::vector<float> vre(nv), vim(nv), rre(nr, -1.0f), rim(nr, -1.0f);
    EXPECT_EQ(femsip(l.prepare(0), s.re.data(), s.im.data(), 10, 0.002f, 8.0f, vre.data(), vim.data(), rre.data(),
                     rim.data()),
              0);
    for (size_t q = 0; q < nr; ++q) EXPECT_EQ(rim[q], 0.0f) << q;
    return rre;
  };
  const std::vector<float> both = remote(-5.0f), ponly = remote(-1000.0f);
  for (size_t e = 0; e < nel; ++e) {
    EXPECT_NE(both[e], 0.0f) << e;
    EXPECT_EQ(ponly[e], 0.0f) << e;
    EXPECT_GT(ponly[nel + e], 0.0f) << e;
    EXPECT_EQ(ponly[nel + e], both[nel + e]) << e;
  }
  EXPECT_NE(both[2 * nel], 0.0f);
  EXPECT_EQ(ponly[2 * nel], 0.0f);
}

// Cells without a real conductivity make the first pivot purely imaginary:
// the eight-line box names node 1, the call returns 1, and calresissip gives
// zeros.
TEST_F(CalresisSip, FailingPivotStopsTheModelling) {
  FemLine l = femsurvey::femline(kLine, 1, fdsurvey::alllevels(1, kLine), 8);
  Cells s = cellsof(l, [](float, float) { return Cf(100.0f, -5.0f); });
  std::fill(s.re.begin(), s.re.end(), 0.0f);
  const Values v = model(l, s);
  EXPECT_EQ(v.rc, 1);
  for (int i = 0; i < l.mdata(); ++i) ASSERT_TRUE(v.re[i] == 0.0f && v.im[i] == 0.0f) << i;
  const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error Message");
  EXPECT_NE(boxes[0].flags & plat::kMbIconWarning, 0u);
  EXPECT_EQ(boxes[0].text,
            "Error at node 1.\nThere has been an error in calculating\nthe potential values for this model.\n"
            "Please check your input model to ensure\nthat the model resistivities and the grid\n"
            "lines depth have reasonable values. If you\nread in a inversion results file, the file\n"
            "format might have been accidentally changed.");
}

// The wavenumbers side by side: the same bytes on one thread and on eight.
TEST_F(CalresisSip, SameValuesOnEveryThreadCount) {
  FemLine l = femsurvey::femline(kLine, 6, fdsurvey::alllevels(6, kLine, 2, 4), 8, 1);
  l.remote = 1;
  l.remcx = -5.0f, l.remcy = 8.0f;
  const Cells s = cellsof(l, [](float x, float z) {
    return x > 6 && x < 12 && z > 0.5f && z < 2.0f ? Cf(20.0f, -3.0f) : Cf(100.0f, -1.0f);
  });
  Values one, eight;
  {
    servicestest::WorkerThreads threads(1);
    one = model(l, s);
  }
  {
    servicestest::WorkerThreads threads(8);
    eight = model(l, s);
  }
  ASSERT_EQ(one.rc, 0);
  ASSERT_EQ(eight.rc, 0);
  // One thread shows every wavenumber's progress line, then the transform's.
  const std::vector<std::string> lines = plat::headless::texts(plat::EventKind::status);
  const std::vector<std::string> want = {
      "Finite-Element Calculations -   0.0% completed", "Finite-Element Calculations -  10.0% completed",
      "Finite-Element Calculations -  20.0% completed", "Finite-Element Calculations -  30.0% completed",
      "Finite-Element Calculations -  40.0% completed", "Finite-Element Calculations -  50.0% completed",
      "Finite-Element Calculations -  60.0% completed", "Finite-Element Calculations -  70.0% completed",
      "Finite-Element Calculations -  80.0% completed", "Finite-Element Calculations -  90.0% completed",
      "Calculating Potentials"};
  ASSERT_GE(lines.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + want.size()), want);
  EXPECT_EQ(std::memcmp(one.re.data(), eight.re.data(), one.re.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(one.im.data(), eight.im.data(), one.im.size() * sizeof(float)), 0);
}

// Every allocation of a call made to fail in turn, on one thread and on
// three: the memory box, a non-zero code and zeros; once all fit, the values
// of an undisturbed call.
TEST_F(CalresisSip, EveryAllocationFailing) {
  FemLine l = femsurvey::femline(6, 4, fdsurvey::alllevels(4, 6), 4, 1);
  l.remote = 1;
  l.remcx = -3.0f, l.remcy = 4.0f, l.rempx = 8.0f, l.rempy = 2.0f;
  const Cells s = cellsof(l, [](float, float) { return Cf(100.0f, -5.0f); });
  const Values ref = model(l, s);
  ASSERT_EQ(ref.rc, 0);
  for (long n = 0, threads = 1; threads <= 3; ++n) {
    SCOPED_TRACE(n);
    servicestest::WorkerThreads use(static_cast<int>(threads));
    plat::headless::cleartranscript();
    const long before = plat::workalloccount();
    plat::failallocsafter(n);
    const Values v = model(l, s);
    plat::failallocsafter(-1);
    if (plat::workalloccount() - before <= n) {
      EXPECT_EQ(v.rc, 0);
      EXPECT_EQ(v.re, ref.re);
      EXPECT_EQ(v.im, ref.im);
      threads += 2;
      n = -1;
      continue;
    }
    EXPECT_EQ(v.rc, kFemSipNoMemory);
    for (int i = 0; i < l.mdata(); ++i) ASSERT_TRUE(v.re[i] == 0.0f && v.im[i] == 0.0f) << i;
    const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Insufficient memory for finite-element subroutine!.");
    EXPECT_EQ(boxes[0].caption, "Error Message");
    ASSERT_LT(n, 100) << "no end to the allocations";
  }
}

}  // namespace
