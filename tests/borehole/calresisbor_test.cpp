// Cross-borehole finite-element modelling: values against analytic
// potentials computed here in double (half-space, vertical contact,
// horizontal boundary), the Jacobian against recomputed perturbations and
// reciprocity, the storage modes, the small routines and the failures.
#include "borehole/calresisbor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <unistd.h>
#include <vector>

#include "borehole/bandsolvebor.h"
#include "calresisbortest.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

using bortest::Call;
using bortest::Datum;
using bortest::Pos;
using bortest::Survey;

// Potential of a unit current (ohm.m 1 scaled by rho) at p from c.
using Green = std::function<double(Pos c, Pos p)>;

double dist(Pos a, Pos b) { return std::hypot(a.x - b.x, a.z - b.z); }

double datumpotential(const Survey& s, const Datum& d, const Green& g) {
  auto at = [&](int e) { return s.pos[static_cast<size_t>(e - 1)]; };
  double v = g(at(d.c1), at(d.p1));
  if (d.n > 2) v -= g(at(d.c1), at(d.p2));
  if (d.n > 3) v += g(at(d.c2), at(d.p2)) - g(at(d.c2), at(d.p1));
  return v;
}

double halfspace(Pos c, Pos p, double rho) {
  return rho / (4 * M_PI) * (1 / dist(c, p) + 1 / dist({c.x, -c.z}, p));
}

// Vertical contact at x = xc, rho1 left, rho2 right.
double contact(Pos c, Pos p, double xc, double rho1, double rho2) {
  const bool left = c.x < xc;
  const double ra = left ? rho1 : rho2, rb = left ? rho2 : rho1;
  const double k = (rb - ra) / (rb + ra);
  const double direct = 1 / dist(c, p) + 1 / dist({c.x, -c.z}, p);
  if ((p.x < xc) != left) return ra * (1 + k) / (4 * M_PI) * direct;
  const Pos cc{2 * xc - c.x, c.z};
  return ra / (4 * M_PI) * (direct + k * (1 / dist(cc, p) + 1 / dist({cc.x, -cc.z}, p)));
}

// Horizontal boundary at depth h, rho1 above, rho2 below; source and
// receiver above it.
double layered(Pos c, Pos p, double h, double rho1, double rho2) {
  const double k = (rho2 - rho1) / (rho2 + rho1), dx = p.x - c.x, s = c.z, z = p.z;
  auto R = [&](double d) { return std::sqrt(dx * dx + d * d); };
  double sum = 1 / R(z - s) + 1 / R(z + s);
  for (int n = 1; n < 100000; ++n) {
    const double kn = std::pow(std::fabs(k), n) * (k < 0 && n % 2 ? -1 : 1);
    const double t = kn * (1 / R(z - s + 2 * n * h) + 1 / R(z + s + 2 * n * h) + 1 / R(z - s - 2 * n * h) +
                           1 / R(z + s - 2 * n * h));
    sum += t;
    if (std::fabs(t) < 1e-9) break;
  }
  return rho1 / (4 * M_PI) * sum;
}

// Relative error bounds by datum kind on this mesh (two node columns per
// spacing): the measured worst of the three references times about 1.25.
// In-hole Wenner data sit on one node column one spacing apart, the
// roughest case.
double bound(const char* id) {
  const std::string k = id;
  if (k == "surface-surface") return 0.03;
  if (k == "surface-borehole") return 0.04;
  if (k == "cross-hole pole-pole") return 0.05;
  if (k == "cross-hole pole-dipole") return 0.01;
  if (k == "cross-hole dipole-dipole") return 0.07;
  return 0.09;  // in-hole Wenner
}

class BoreholeModelling : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    plat::headless::usefakeclock();
    quitflag = 0;
    traceflag = 0;
    memlimit = int64_t{1} << 32;
  }
  void TearDown() override {
    quitflag = 0;
    traceflag = 0;
    memlimit = savedlimit_;
    tracefile = savedtrace_;
  }
  std::vector<float> uniform(const Survey& s, float rho) { return std::vector<float>(static_cast<size_t>(s.m.nblocks), rho); }
  int64_t savedlimit_ = memlimit;
  std::string savedtrace_ = tracefile;
  // Files of their own per test process: ctest runs the cases side by side.
  std::string folder_ = ::testing::TempDir() + "bormod_" + std::to_string(getpid()) + "_";
};

TEST_F(BoreholeModelling, HalfSpaceEveryDatumKind) {
  const Survey s;
  for (int invvariable : {0, 1}) {
    Call c(s, bortest::kinds(), uniform(s, 100.0f), invvariable, 0.5f);
    ASSERT_EQ(calresisbor(c.f), 0);
    for (size_t i = 0; i < bortest::kinds().size(); ++i) {
      const Datum& d = bortest::kinds()[i];
      const double v = datumpotential(s, d, [](Pos a, Pos b) { return halfspace(a, b, 100); });
      const double want = invvariable ? v * 0.5 : v / c.g[i];
      const double err = std::fabs(c.appres[i] / want - 1);
      EXPECT_LT(err, bound(d.id)) << d.id << " invvariable " << invvariable;
    }
  }
}

TEST_F(BoreholeModelling, VerticalContactBetweenTheBoreholes) {
  const Survey s;
  for (double rho2 : {1000.0, 10.0}) {
    std::vector<float> res = uniform(s, 100.0f);
    for (int b = 0; b < s.m.nblocks; ++b)
      if (b % s.m.nblay[0] >= 5) res[static_cast<size_t>(b)] = static_cast<float>(rho2);
    Call c(s, bortest::kinds(), res);
    ASSERT_EQ(calresisbor(c.f), 0);
    for (size_t i = 0; i < bortest::kinds().size(); ++i) {
      const Datum& d = bortest::kinds()[i];
      const double want = datumpotential(s, d, [&](Pos a, Pos b) { return contact(a, b, 5, 100, rho2); }) / c.g[i];
      const double err = std::fabs(c.appres[i] / want - 1);
      EXPECT_LT(err, bound(d.id)) << d.id << " rho2 " << rho2;
    }
  }
}

TEST_F(BoreholeModelling, HorizontalBoundaryOnAnElectrodeRow) {
  // The series at s = z = 0 is the surface two-layer formula.
  {
    const double h = 2, rho1 = 50, rho2 = 200, k = 0.6, x = 3;
    double surface = 1 / x;
    for (int n = 1; n < 2000; ++n) surface += 2 * std::pow(k, n) / std::hypot(x, 2 * n * h);
    EXPECT_NEAR(layered({0, 0}, {x, 0}, h, rho1, rho2), rho1 / (2 * M_PI) * surface, 1e-8);
  }
  const Survey s;
  std::vector<Datum> above;
  for (const Datum& d : bortest::kinds())
    if (std::string(d.id) != "cross-hole pole-dipole") above.push_back(d);
  for (double rho2 : {1000.0, 10.0}) {
    std::vector<float> res = uniform(s, 100.0f);
    for (int b = 4 * s.m.nblay[0]; b < s.m.nblocks; ++b) res[static_cast<size_t>(b)] = static_cast<float>(rho2);
    Call c(s, above, res);
    ASSERT_EQ(calresisbor(c.f), 0);
    for (size_t i = 0; i < above.size(); ++i) {
      const double want = datumpotential(s, above[i], [&](Pos a, Pos b) { return layered(a, b, 4, 100, rho2); }) / c.g[i];
      const double err = std::fabs(c.appres[i] / want - 1);
      EXPECT_LT(err, bound(above[i].id)) << above[i].id << " rho2 " << rho2;
    }
  }
}

std::vector<float> readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> v(bytes.size() / 4);
  std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

TEST_F(BoreholeModelling, JacobianAgainstAPerturbedBlock) {
  const Survey s;
  const int nx = s.m.nblay[0];
  const int blocks[] = {2 * nx + 3, 3 * nx + 5};  // beside the first borehole's electrode, between the boreholes
  for (int invvariable : {0, 1}) {
    std::vector<float> res = uniform(s, 100.0f);
    for (int b = 0; b < s.m.nblocks; ++b) res[static_cast<size_t>(b)] = 50.0f + 10.0f * (b % 7);
    Call c(s, bortest::kinds(), res, invvariable, 0.5f);
    c.withjacobian(folder_);
    ASSERT_EQ(calresisbor(c.f), 0);
    ASSERT_EQ(c.f.jacreq, 1);
    const std::vector<float> jac = readfile(c.jacpath);
    ASSERT_EQ(jac.size(), static_cast<size_t>(s.m.nblocks) * c.appres.size());
    for (int b : blocks) {
      std::vector<float> up = res;
      up[static_cast<size_t>(b)] *= 1.01f;
      Call p(s, bortest::kinds(), up, invvariable, 0.5f);
      ASSERT_EQ(calresisbor(p.f), 0);
      // The Jacobian's trapezoid weights in linear k against the values'
      // spline in ln k give it a uniform scale over the recomputed change:
      // about 1.10 on this mesh (1.145 for the surface modelling).
      std::vector<double> ratio;
      for (size_t i = 0; i < c.appres.size(); ++i) {
        const double fd = invvariable ? (p.appres[i] - c.appres[i]) / std::log(1.01)
                                      : std::log(p.appres[i] / c.appres[i]) / std::log(1.01);
        ratio.push_back(jac[static_cast<size_t>(b) * c.appres.size() + i] / fd);
      }
      double mean = 0;
      for (double r : ratio) mean += r / static_cast<double>(ratio.size());
      EXPECT_GT(mean, 1.05) << b;
      EXPECT_LT(mean, 1.15) << b;
      for (size_t i = 0; i < ratio.size(); ++i)
        EXPECT_NEAR(ratio[i] / mean, 1.0, 0.04) << bortest::kinds()[i].id << " block " << b << " invvariable " << invvariable;
    }
  }
}

}  // namespace
