// The Schwarz-Christoffel map of the topography: the quadrature rule, the fit
// on flat, hilly and two-point ground, the transformed coordinates of ground
// points and back, conformality, the least-squares step, and the shift table
// of the distorted mesh.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/progress.h"
#include "forward/fwdmesh.h"
#include "forward/scmap.h"
#include "forward/scquad.h"
#include "forward/topoprep.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"

namespace {

namespace hl = plat::headless;
using Floats = std::vector<float>;

// A fitted map of the vertices (wx, wy), last topography point first.
struct Fit {
  Floats wx, wy, x, ang;
  float ax = 12345.0f, ay = 12345.0f;
  std::vector<double> side;
  int rc = -1;
  int n() const { return static_cast<int>(wx.size()); }
  Fit(Floats vx, Floats vy) : wx(std::move(vx)), wy(std::move(vy)) {
    x.assign(wx.size(), -1.0f);
    ang.assign(wx.size(), -1.0f);
    side.assign(wx.size() - 1, -1.0);
  }
  int fit() { return rc = fitsc(wx.data(), wy.data(), x.data(), ang.data(), ax, ay, n(), side.data()); }
  float map(float X) const { return mapsc(X, x.data(), wx.data(), wy.data(), ang.data(), ax, ay, n()); }
  float inv(float u, float v, float& z) const {
    return invsc(u, v, x.data(), wx.data(), wy.data(), ang.data(), ax, ay, n(), z);
  }
  // Elevation of the ground at horizontal position X, along the polygon.
  float ground(float X) const {
    for (int s = 1; s < n(); ++s)
      if ((wx[s] <= X && X <= wx[s - 1]) || (wx[s - 1] <= X && X <= wx[s]))
        return wy[s - 1] + (wy[s] - wy[s - 1]) * (X - wx[s - 1]) / (wx[s] - wx[s - 1]);
    return NAN;
  }
};

// Vertices every 2 units from x = 20 down to 0 with elevations h(x).
template <class H>
Fit profile(H h) {
  Floats wx, wy;
  for (int i = 10; i >= 0; --i) {
    wx.push_back(2.0f * i);
    wy.push_back(h(2.0f * i));
  }
  return Fit(wx, wy);
}
Fit hill() {
  return profile([](float x) { return 3.0f * std::exp(-(x - 9.0f) * (x - 9.0f) / 12.0f) - 0.4f; });
}
Fit valley() {
  return profile([](float x) { return -2.5f * std::exp(-(x - 12.0f) * (x - 12.0f) / 8.0f) + 0.05f * x - 0.3f; });
}

TEST(ScQuadrature, TenPointGaussLegendreRule) {
  // The nodes are the roots of the Legendre polynomial of degree 10, and the
  // rule integrates every polynomial up to degree 19 exactly.
  for (int i = 0; i < scquad::kNodes; ++i) EXPECT_NEAR(std::legendre(10, scquad::kGaussT[i]), 0.0, 1e-15) << i;
  for (int k = 0; k <= 19; ++k) {
    double sum = 0;
    for (int i = 0; i < scquad::kNodes; ++i) sum += scquad::kGaussW[i] * std::pow(scquad::kGaussT[i], k);
    EXPECT_NEAR(sum, k % 2 ? 0.0 : 2.0 / (k + 1), 1e-15) << k;
  }
  // The integrand with exponents 1/2 and -1/2 around prevertices 0 and 4:
  // sqrt(4 - w) / sqrt(w) is smooth on [1, 3]; its integral is known.
  const float x[2] = {0.0f, 4.0f}, ang[2] = {0.5f, -0.5f};
  auto exact = [](double w) { return std::sqrt(w * (4 - w)) + 4 * std::asin(std::sqrt(w) / 2); };
  EXPECT_NEAR(scquad::integral(1, 3, x, ang, 2), exact(3) - exact(1), 1e-9);
  EXPECT_NEAR(scquad::integral(3, 1, x, ang, 2), exact(1) - exact(3), 1e-9);
}

TEST(ScFit, FlatGround) {
  Fit f({30, 26, 20, 19, 11, 5, 0}, Floats(7, 0.0f));
  hl::reset();
  ASSERT_EQ(f.fit(), 0);
  for (int j = 0; j < f.n(); ++j) {
    EXPECT_EQ(f.ang[j], 0.0f) << j;
    // Prevertices proportional to the horizontal distances, as started (no step taken).
    EXPECT_FLOAT_EQ(f.x[j], (30.0f - f.wx[j]) / 4.0f) << j;
  }
  EXPECT_EQ(f.ay, 0.0f);
  EXPECT_FLOAT_EQ(f.ax, -4.0f);
  EXPECT_TRUE(hl::entries(plat::EventKind::beep).empty()) << hl::transcripttext();
  // The map is z = vertex + C (w - prevertex).
  float z = 0;
  EXPECT_NEAR(f.inv(3.0f, 0.5f, z), 18.0f, 1e-5f);
  EXPECT_NEAR(z, -2.0f, 1e-5f);
}

TEST(ScFit, TwoVertices) {
  // One side rising at 30 degrees: exponents -+1/6 and nothing to fit.
  Fit f({10, 0}, {0, -10.0f / std::sqrt(3.0f)});
  ASSERT_EQ(f.fit(), 0);
  EXPECT_EQ(f.x[0], 0.0f);
  EXPECT_EQ(f.x[1], 1.0f);
  EXPECT_NEAR(f.ang[0], 1.0 / 6.0 * 3.14159265 / scquad::kPi, 1e-6);
  EXPECT_NEAR(f.ang[0] + f.ang[1], 0.0f, 1e-7f);
  // |C| L = the side; L is close to the Beta integral of w^a (1 - w)^-a,
  // pi a / sin(pi a) (the end singularity limits the 10-point rule).
  const double a = -f.ang[0], beta = M_PI * a / std::sin(M_PI * a);
  EXPECT_NEAR(f.side[0], beta, 3e-3 * beta);  // measured 2.4e-3
  EXPECT_NEAR(std::hypot(f.ax, f.ay) * f.side[0], 20.0 / std::sqrt(3.0), 1e-5);
}

TEST(ScFit, HillAndValley) {
  for (Fit f : {hill(), valley()}) {
    ASSERT_EQ(f.fit(), 0);
    double sum = 0;
    for (float a : f.ang) sum += a;
    EXPECT_NEAR(sum, 0.0, 1e-6);
    for (int j = 1; j < f.n(); ++j) EXPECT_GT(f.x[j], f.x[j - 1]) << j;
    // Every prevertex maps onto its vertex exactly, and every vertex onto its prevertex.
    for (int j = 0; j < f.n(); ++j) {
      float z = 0;
      EXPECT_EQ(f.inv(f.x[j], 0.0f, z), f.wx[j]) << j;
      EXPECT_EQ(z, f.wy[j]) << j;
      EXPECT_EQ(f.map(f.wx[j]), f.x[j]) << j;
    }
    // The fit: images of neighbouring intervals in the ratio of their sides,
    // and each side reached from both of its ends alike.
    double worstratio = 0, worstgap = 0, worsttrip = 0;
    for (int j = 0; j + 2 < f.n(); ++j) {
      const double s0 = std::hypot(f.wx[j + 1] - f.wx[j], f.wy[j + 1] - f.wy[j]);
      const double s1 = std::hypot(f.wx[j + 2] - f.wx[j + 1], f.wy[j + 2] - f.wy[j + 1]);
      worstratio = std::max(worstratio, std::fabs(f.side[j] / f.side[j + 1] / (s0 / s1) - 1));
    }
    for (int j = 0; j + 1 < f.n(); ++j) {
      const float mid = 0.5f * (f.x[j] + f.x[j + 1]), d = 1e-4f * (f.x[j + 1] - f.x[j]);
      float zl = 0, zr = 0;
      const float xl = f.inv(mid - d, 0, zl), xr = f.inv(mid + d, 0, zr);
      worstgap = std::max(worstgap, static_cast<double>(std::hypot(xl - xr, zl - zr)));
    }
    // Ground points to the transformed axis and back. mapsc corrects its
    // guess with the mean slope of the side, at most 5 times; near a vertex
    // where the ground bends down sharply the corrections swing about the
    // point without settling, so the middle of each side is held closer.
    double worstmid = 0;
    for (float X = 0.3f; X < 20.0f; X += 0.7f) {
      const float u = f.map(X);
      float z = 0;
      const float back = f.inv(u, 0.0f, z);
      const double err = std::hypot(back - X, z - f.ground(X));
      worsttrip = std::max(worsttrip, err);
      const float along = std::fmod(X, 2.0f);
      if (along > 0.6f && along < 1.4f) worstmid = std::max(worstmid, err);
    }
    std::printf("side ratios %.3g, gap at mid-interval %.3g, round trip %.3g (middle of the sides %.3g)\n", worstratio,
                worstgap, worsttrip, worstmid);
    EXPECT_LT(worstratio, 1e-3);
    EXPECT_LT(worstgap, 1e-2);
    EXPECT_LT(worstmid, 1e-2);
    EXPECT_LT(worsttrip, 0.1);
  }
}

TEST(ScFit, LongLineConverges) {
  // 520 points every half unit: the prevertices grow past 512, where a float
  // raised by 0.001 moves by 33 of its steps of 2^-15, not by 0.001. Newton
  // steps from derivatives over the nominal 0.001 raised the misfit of this
  // line and left the side ratios wrong by more than 100 %.
  Floats wx, wy;
  for (int i = 519; i >= 0; --i) {
    const float x = 0.5f * i;
    wx.push_back(x);
    wy.push_back(0.05f * x + 0.7f * std::sin(x / 5.0f) * std::sin(x / 13.0f));
  }
  float s = 0, X = 0, Z = 0, theta = 0;
  const float b = fittrend(wx.data(), wy.data(), 520, s, kTrendLine);
  remtrend(0, X, Z, theta, b, wx.data(), wy.data(), 520, s, kTrendLine);
  Fit f(wx, wy);
  ASSERT_EQ(f.fit(), 0);
  EXPECT_GT(f.x.back(), 512.0f);
  double worst = 0;
  for (int j = 0; j + 2 < f.n(); ++j) {
    ASSERT_GT(f.x[j + 1], f.x[j]) << j;
    const double s0 = std::hypot(f.wx[j + 1] - f.wx[j], f.wy[j + 1] - f.wy[j]);
    const double s1 = std::hypot(f.wx[j + 2] - f.wx[j + 1], f.wy[j + 2] - f.wy[j + 1]);
    worst = std::max(worst, std::fabs(f.side[j] / f.side[j + 1] / (s0 / s1) - 1));
  }
  std::printf("side ratios of the long line: %.3g\n", worst);
  EXPECT_LT(worst, 1e-3);
}

TEST(ScFit, SingularStepKeepsThePrevertices) {
  // A first side 1/10000 of the others puts the prevertices beyond 32768,
  // where raising one by 0.001 leaves the float unchanged: the columns of the
  // flat vertices there are zero and the first step fails. The map keeps the
  // starting prevertices and gets the scale that belongs to them.
  Fit f({20.0002f, 20, 18, 16, 14, 12, 10, 8}, {0, 0, 1, 0, 0, 0, 0, 0});
  hl::reset();
  ASSERT_EQ(f.fit(), 0);
  EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 1u);
  EXPECT_STREQ(currentstatustext(), "Least-squares matrix not positive definite!");
  float start = 1.0f;
  for (int j = 2; j < f.n(); ++j) {
    start += (f.wx[j] - f.wx[j - 1]) / (f.wx[1] - f.wx[0]);
    EXPECT_EQ(f.x[j], start) << j;
  }
  ASSERT_NE(f.ax, 12345.0f);
  // The last side that is not horizontal (vertex 2 to 3) is the image of its
  // prevertex interval; the end rays keep C real.
  EXPECT_NEAR(std::hypot(f.ax, f.ay) * f.side[2], std::sqrt(5.0), 1e-5);
  EXPECT_LT(std::fabs(f.ay), 1e-5f * std::fabs(f.ax));
}

TEST(ScFit, MapIsConformalInTheGround) {
  for (Fit f : {hill(), valley()}) {
    ASSERT_EQ(f.fit(), 0);
    double worstlen = 0, worstangle = 0;
    for (int j : {1, 4, 7}) {
      for (float v : {0.3f, 2.0f, 6.0f}) {
        const float u = f.x[j] + 0.3f * (f.x[j + 1] - f.x[j]), h = 1e-2f;
        float z1, z2, z3, z4;
        const float x1 = f.inv(u + h, v, z1), x2 = f.inv(u - h, v, z2);
        const float x3 = f.inv(u, v + h, z3), x4 = f.inv(u, v - h, z4);
        const double dux = x1 - x2, duz = z1 - z2, dvx = x3 - x4, dvz = z3 - z4;
        const double lu = std::hypot(dux, duz), lv = std::hypot(dvx, dvz);
        worstlen = std::max(worstlen, std::fabs(lu / lv - 1));
        worstangle = std::max(worstangle, std::fabs(dux * dvx + duz * dvz) / (lu * lv));
        // v grows into the ground: turning the u direction a quarter to the left.
        EXPECT_GT(dux * dvz - duz * dvx, 0.0) << j << " " << v;
      }
    }
    std::printf("conformal: length ratio %.3g, cosine of the angle %.3g\n", worstlen, worstangle);
    EXPECT_LT(worstlen, 1e-3);
    EXPECT_LT(worstangle, 1e-3);
  }
}

TEST(ScMapsc, VerticesAndTheEnds) {
  Fit f = hill();
  f.wx.back() = 0.0f;
  ASSERT_EQ(f.fit(), 0);
  EXPECT_EQ(f.map(0.0f), f.x.back());
  EXPECT_EQ(f.map(20.0f), 0.0f);
  EXPECT_EQ(f.map(-1e-7f), kMapscOutside);
  EXPECT_EQ(f.map(20.001f), kMapscOutside);
  EXPECT_NE(f.map(1e-5f), kMapscOutside);
}

TEST(ScLschold, AgainstEigen) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  struct Case {
    int m, p;
    float lambda;
  };
  for (const Case& c : {Case{6, 6, 0.0f}, Case{9, 4, 0.0f}, Case{30, 17, 0.5f}, Case{1, 1, 0.0f}}) {
    std::vector<float> jac(static_cast<size_t>(c.m) * c.p);
    std::vector<double> e(c.m);
    for (float& v : jac) v = d(rng);
    for (double& v : e) v = d(rng);
    std::vector<float> sol(c.p);
    ASSERT_EQ(lschold(jac.data(), c.m, c.p, e.data(), sol.data(), c.lambda), 0);
    Eigen::MatrixXd J(c.m, c.p);
    for (int j = 0; j < c.p; ++j)
      for (int i = 0; i < c.m; ++i) J(i, j) = jac[static_cast<size_t>(j) * c.m + i];
    Eigen::VectorXd E = Eigen::Map<Eigen::VectorXd>(e.data(), c.m);
    Eigen::MatrixXd A = J.transpose() * J + c.lambda * Eigen::MatrixXd::Identity(c.p, c.p);
    Eigen::VectorXd want = A.llt().solve(-J.transpose() * E);
    for (int i = 0; i < c.p; ++i) EXPECT_NEAR(sol[i], want(i), 1e-5 * (1 + std::fabs(want(i)))) << c.m << "x" << c.p;
  }
}

TEST(ScLschold, NotPositiveDefinite) {
  // A zero column, and a column that is not a number.
  for (float bad : {0.0f, NAN}) {
    hl::reset();
    std::vector<float> jac = {1, 2, 3, bad, bad, bad};
    const std::vector<double> e = {1, 1, 1};
    std::vector<float> sol = {7, 7};
    EXPECT_EQ(lschold(jac.data(), 3, 2, e.data(), sol.data(), 0.0f), 2);
    EXPECT_EQ(sol, (std::vector<float>{7, 7}));
    EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 1u);
    EXPECT_EQ(hl::texts(plat::EventKind::status), std::vector<std::string>{"Least-squares matrix not positive definite!"})
        << hl::transcripttext();
  }
}

TEST(ScFit, WorkMemoryFailures) {
  // Every allocation of the fit and of its least-squares steps made to fail in turn.
  const Fit ok = [] {
    Fit f = hill();
    f.fit();
    return f;
  }();
  int failures = 0;
  for (long k = 0;; ++k) {
    hl::reset();
    Fit f = hill();
    plat::failallocsafter(k);
    const int rc = f.fit();
    plat::failallocsafter(-1);
    if (rc == 0) {
      EXPECT_EQ(f.x, ok.x);
      break;
    }
    ++failures;
    EXPECT_EQ(rc, 1) << k;
    EXPECT_EQ(f.x, Floats(f.n(), -1.0f)) << k;
    EXPECT_EQ(f.ax, 12345.0f) << k;
    EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 1u) << k;
    const std::string msg = currentstatustext();
    EXPECT_TRUE(msg == "Insufficient memory for Schwarz-Christoffel transformation." ||
                msg == "Insufficient memory for least-squares matrix.")
        << msg;
    ASSERT_LT(k, 100) << "no end to the allocations";
  }
  EXPECT_GT(failures, 10);
}


// A survey line over the fitted map: transformed electrode coordinates (last
// electrode first, as the main frame keeps them) and the rescaling factor.
struct ScLine {
  Fit map;
  Floats ex, ez, elec;  // trend-free electrode x and elevation, and u; last electrode first
  float sfac = 0;
  int iss() const { return static_cast<int>(ex.size()); }
  ScLine(Fit f, Floats x, Floats z) : map(std::move(f)), ex(std::move(x)), ez(std::move(z)) {
    EXPECT_EQ(map.fit(), 0);
    for (float X : ex) elec.push_back(map.map(X));
    for (int i = 1; i < iss(); ++i) EXPECT_GT(elec[i], elec[i - 1]) << "increasing from the last electrode";
    sfac = (iss() - 1) / (elec.back() - elec.front());
  }
  Floats shifts(float unitspac, const Floats& zd) {
    const int L = static_cast<int>(zd.size()) - 1;
    Floats shift(static_cast<size_t>(iss()) * (L + 1), -99.0f);
    invscelec(sfac, iss(), unitspac, elec.data(), L, zd.data(), shift.data(), map.x.data(), map.wx.data(),
              map.wy.data(), map.ang.data(), map.ax, map.ay, map.n());
    return shift;
  }
};

const Floats kDepths = {0.0f, 0.5f, 1.05f, 1.66f, 2.3f, 3.0f, 3.8f};

TEST(ScInvscelec, FlatGroundShiftsNothing) {
  // Electrodes every 2.5 from 27.5 down to 2.5 over flat ground.
  Floats ex;
  for (int i = 11; i >= 1; --i) ex.push_back(2.5f * i);
  ScLine line(Fit({30, 26, 20, 19, 11, 5, 0}, Floats(7, 0.0f)), ex, Floats(ex.size(), 0.0f));
  const Floats shift = line.shifts(2.5f, kDepths);
  for (size_t k = 0; k < shift.size(); ++k) EXPECT_NEAR(shift[k], 0.0f, 1e-5f) << k;
}

TEST(ScInvscelec, SurfaceRowFollowsTheGroundThroughTheMesh) {
  // The hill with electrodes every 1.5 (unit spacing), some on vertices and
  // some between; the electrodes' elevations are those of the ground.
  Fit f = hill();
  Floats ex, ez;
  for (int i = 12; i >= 0; --i) {
    ex.push_back(0.7f + 1.5f * i);
    ez.push_back(f.ground(ex.back()));
  }
  ScLine line(f, ex, ez);
  const float unitspac = 1.5f;
  hl::reset();
  const Floats shift = line.shifts(unitspac, kDepths);
  const int L = static_cast<int>(kDepths.size()) - 1, iss = line.iss();
  EXPECT_STREQ(currentstatustext(), "Calculating inverse Schwarz-Christoffel transformation for electrode 12.");
  EXPECT_EQ(hl::entries(plat::EventKind::status).size(), static_cast<size_t>(iss));

  // Row i of the table is electrode i from the first; its surface entry is
  // the electrode's elevation in unit spacings.
  double worst = 0;
  for (int i = 0; i < iss; ++i)
    worst = std::max(worst, static_cast<double>(std::fabs(shift[static_cast<size_t>(i) * (L + 1)] - ez[iss - 1 - i] / unitspac)));
  std::printf("surface entries against the elevations: %.3g unit spacings\n", worst);
  EXPECT_LT(worst, 2e-2);
  // Deeper boundaries lie below the surface and below each other.
  for (int i = 0; i < iss; ++i)
    for (int j = 1; j <= L; ++j) {
      const size_t k = static_cast<size_t>(i) * (L + 1) + j;
      EXPECT_LT(kDepths[j] - shift[k], kDepths[j] + 1.0f) << i << " " << j;
      EXPECT_GT(kDepths[j] - shift[k], kDepths[j - 1] - shift[k - 1]) << i << " " << j;
    }

  // The mesh of the driver: its top row at every electrode column lies at
  // the ground, depth = -elevation in unit spacings.
  const int ne = 12, N = 2, nodex = N * (iss - 1) + 2 * ne - 1, nodez = L + 9;
  std::vector<int> rows(L + 1);
  Floats rowsp(nodez - 1), depth(static_cast<size_t>(nodex) * nodez), work(iss), table = shift;
  setmeshrows(0, rows.data(), kDepths.data(), rowsp.data(), L, nodez);
  setmeshz(5, iss, L, nodex, nodez, ne, N, unitspac, depth.data(), rowsp.data(), line.ez.data(), work.data(),
           table.data(), kDepths.data(), 0.75f);
  for (int i = 0; i < iss; ++i) {
    const int c = ne + N * i;
    EXPECT_NEAR(depth[static_cast<size_t>(c - 1) * nodez], -ez[iss - 1 - i] / unitspac, 2e-2f) << i;
  }
}

}  // namespace
