// The cylinder elements against what a linear field must give (the energy of
// x and y equals the area), the node adjacency against the byte matrix of
// marked pairs, and one wavenumber of a homogeneous disk against its series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cyltestmesh.h"
#include "sip/cylfem.h"
#include "sip/cylfemwork.h"
#include "sip/envelope.h"

namespace {

using cyltest::Mesh;

double quadform(const double* k, const double* u, const double* v, int m) {
  double s = 0;
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b) s += u[a] * k[a * m + b] * v[b];
  return s;
}

// Checks an element matrix pair: symmetric, K 1 = 0, and u^T K u = 1^T M 1
// for u the first and the second coordinate; returns 1^T M 1.
double checkelement(const double* k, const double* mm, const float* p, const float* q, int m, const char* id) {
  double up[8], uq[8], one[8];
  for (int a = 0; a < m; ++a) up[a] = p[a], uq[a] = q[a], one[a] = 1.0;
  const double area = quadform(mm, one, one, m);
  double kmax = 0;
  for (int a = 0; a < m * m; ++a) kmax = std::max(kmax, std::fabs(k[a]));
  for (int a = 0; a < m; ++a) {
    double row = 0;
    for (int b = 0; b < m; ++b) {
      row += k[a * m + b];
      EXPECT_EQ(k[a * m + b], k[b * m + a]) << id;
      EXPECT_EQ(mm[a * m + b], mm[b * m + a]) << id;
    }
    EXPECT_NEAR(row, 0.0, 1e-12 * kmax) << id << " row " << a;
  }
  EXPECT_GT(area, 0.0) << id;
  EXPECT_NEAR(quadform(k, up, up, m), area, 1e-12 * kmax + 1e-9 * area) << id;
  EXPECT_NEAR(quadform(k, uq, uq, m), area, 1e-12 * kmax + 1e-9 * area) << id;
  return area;
}

TEST(SipCylinderElements, LinearFieldsCarryTheAreaOnStraightAndCurvedElements) {
  // A straight, skewed quadrilateral with its mid-side nodes halfway, in the
  // local order (1,1), (0,1), (-1,1), (-1,0), (-1,-1), (0,-1), (1,-1), (1,0).
  const float cx[4] = {2.0f, -1.0f, -0.5f, 1.5f};  // corners (1,1), (-1,1), (-1,-1), (1,-1)
  const float cy[4] = {1.5f, 1.0f, -1.0f, -0.5f};
  float p[8], q[8];
  const int corner[8][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {3, 0}};
  for (int a = 0; a < 8; ++a)
    p[a] = 0.5f * (cx[corner[a][0]] + cx[corner[a][1]]), q[a] = 0.5f * (cy[corner[a][0]] + cy[corner[a][1]]);
  double k[64], m[64];
  elemmat(p, q, k, m);
  // Shoelace area of the straight quadrilateral.
  double shoe = 0;
  for (int i = 0; i < 4; ++i) shoe += cx[i] * cy[(i + 1) % 4] - cx[(i + 1) % 4] * cy[i];
  // The rule's 7-digit weights sum to 2 within 1e-7.
  EXPECT_NEAR(checkelement(k, m, p, q, 8, "straight"), std::fabs(shoe) / 2, 1e-6 * std::fabs(shoe));

  // Every ring element of a mesh, and the central sectors.
  const Mesh mesh(8);
  ASSERT_GT(mesh.r, 3);
  float gx[5], gw[5];
  gausspts5(gx, gw);
  double total = 0;
  for (int e = 0; e < mesh.nblocks(); ++e) {
    int nd[8];
    const int cnt = cylelement(mesh.s, mesh.r, e, nd);
    float pe[8], qe[8];
    for (int a = 0; a < cnt; ++a) pe[a] = mesh.nodey[nd[a] - 1], qe[a] = mesh.nodex[nd[a] - 1];
    if (cnt == 8) {
      elemmat(pe, qe, k, m);
      Quad8Shape s;
      for (float xi : gx)
        for (float eta : gx) EXPECT_GT(shapequad8(pe, qe, xi, eta, &s), 0.0) << "element " << e;
      const double area = checkelement(k, m, pe, qe, 8, "ring");
      // Against the annular sector it approximates (measured within 5e-5).
      const int ring = e / mesh.s;
      const double ro = mesh.zd[static_cast<size_t>(ring)], ri = mesh.zd[static_cast<size_t>(ring) + 1];
      EXPECT_NEAR(area, M_PI / mesh.s * (ro * ro - ri * ri), 1e-4 * area) << e;
      total += area;
    } else {
      double st[16], ms[16], at[16];
      sectorparts(pe, qe, st, ms);
      total += checkelement(st, ms, pe, qe, 4, "sector");
      sectormat(pe, qe, 2.25, at);
      for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(at[i], st[i] + 2.25 * ms[i]);
    }
  }
  EXPECT_NEAR(total, M_PI, 5e-3);  // the disk's chords cut a little off the circle
}

TEST(SipCylinderElements, GaussRuleIntegratesDegreeNine) {
  float x[5], w[5];
  gausspts5(x, w);
  for (int d = 0; d <= 9; ++d) {
    double s = 0;
    for (int i = 0; i < 5; ++i) s += w[i] * std::pow(static_cast<double>(x[i]), d);
    EXPECT_NEAR(s, d % 2 ? 0.0 : 2.0 / (d + 1), 3e-7) << d;
  }
}

// The adjacency as marked pairs of a byte matrix, compressed row by row.
void bytematrix(int s, int t, std::vector<int>& xadj, std::vector<int>& adjncy) {
  const int n = s * (3 * t - 1) + 1;
  std::vector<unsigned char> mark(static_cast<size_t>(n) * n, 0);
  for (int e = 0; e < s * t; ++e) {
    int nd[8];
    const int cnt = cylelement(s, t, e, nd);
    for (int a = 0; a < cnt; ++a)
      for (int b = 0; b < cnt; ++b)
        if (nd[a] != nd[b]) mark[static_cast<size_t>(nd[a] - 1) * n + (nd[b] - 1)] = 1;
  }
  xadj.assign(1, 1);
  adjncy.clear();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j)
      if (mark[static_cast<size_t>(i) * n + j]) adjncy.push_back(j + 1);
    xadj.push_back(static_cast<int>(adjncy.size()) + 1);
  }
}

TEST(SipCylinderElements, AdjacencyAndEnvelopeEqualThoseOfTheByteMatrix) {
  for (const Mesh& m : {Mesh(4, 3), Mesh(8), Mesh(12), Mesh(5, 1)}) {
    SCOPED_TRACE(testing::Message() << "N " << m.n << " rings " << m.r);
    std::vector<int> bx, ba;
    bytematrix(m.s, m.r, bx, ba);
    const int n = m.nnodes();
    std::vector<int> xadj(static_cast<size_t>(n) + 1), adj(ba.size() + 4, -7);
    ASSERT_EQ(nodeadj(m.s, m.r, xadj.data(), nullptr), static_cast<int64_t>(ba.size()));
    ASSERT_EQ(nodeadj(m.s, m.r, xadj.data(), adj.data()), static_cast<int64_t>(ba.size()));
    EXPECT_EQ(xadj, bx);
    adj.resize(ba.size());
    EXPECT_EQ(adj, ba);
    std::vector<int> order(static_cast<size_t>(n)), xe1(static_cast<size_t>(n) + 1), xe2(xe1);
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i + 1;
    int b1 = 0, b2 = 0;
    EXPECT_EQ(envsetup(n, xadj.data(), adj.data(), order.data(), order.data(), xe1.data(), &b1),
              envsetup(n, bx.data(), ba.data(), order.data(), order.data(), xe2.data(), &b2));
    EXPECT_EQ(xe1, xe2);
    EXPECT_EQ(b1, b2);
  }
}

// One wavenumber of a homogeneous disk of radius 1 and conductivity 1: the
// potentials at the electrodes of a unit source at electrode 1 against the
// series. Measured: at most 0.09 % (k 0.5) and 1.5 % (k 3) off for N = 12,
// 0.17 % and 0.63 % for N = 24; bound 2 %.
TEST(SipCylinderElements, OneWavenumberMatchesTheDiskSeries) {
  struct Case {
    int n;
    double k;
  } cases[] = {{12, 0.5}, {12, 3.0}, {24, 0.5}, {24, 3.0}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(testing::Message() << "N " << cs.n << " k " << cs.k);
    const Mesh mesh(cs.n);
    cyltest::Data data(mesh, 1, {}, {}, {});
    CylMeshSetup setup;
    ASSERT_EQ(setup.build(data.f), 0);
    std::vector<float> mats(kCylPacked * static_cast<size_t>(setup.nelem));
    std::vector<float> sigma(static_cast<size_t>(setup.nelem), 1.0f);
    std::vector<float> diag(static_cast<size_t>(setup.nnodes)), env(static_cast<size_t>(setup.envsize) + 1);
    cylelemvalues(setup, cs.k * cs.k, mats.data());
    bool tri = false;
    ASSERT_EQ(cylassemble(setup, mats.data(), sigma.data(), diag.data(), env.data(), &tri), 0);
    ASSERT_EQ(envfac(setup.nnodes, setup.xenv.data(), env.data(), diag.data()), 0);
    std::vector<float> rhs(static_cast<size_t>(setup.nnodes), 0.0f);
    rhs[static_cast<size_t>(setup.elecnode[0]) - 1] = 1.0f;
    envfwd(setup.nnodes, setup.xenv.data(), env.data(), diag.data(), rhs.data());
    envbck(setup.nnodes, setup.xenv.data(), env.data(), diag.data(), rhs.data(), 1);
    const std::vector<double> rm = cyltest::diskratios(cs.k, 4000);
    double worst = 0;
    for (int e = 2; e <= cs.n; ++e) {
      const double theta = 2 * M_PI * (e - 1) / cs.n;
      const double want = cyltest::diskpotential(theta, rm);
      const double got = rhs[static_cast<size_t>(setup.elecnode[static_cast<size_t>(e) - 1]) - 1];
      worst = std::max(worst, std::fabs(got / want - 1));
    }
    EXPECT_LT(worst, 0.02);
  }
}

}  // namespace
