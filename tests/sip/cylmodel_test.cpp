// The rings of a cylinder model against their closed form, the polygons and
// mesh nodes against the node numbering, and the electrode tables and
// apparent values of cylinder data on hand-picked electrodes.
#include "sip/cylmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "data/survey.h"
#include "sip/cylelec.h"

namespace {

struct Rings {
  std::vector<float> xb, zd;
  std::vector<int> nblay;
  int nblocks = -1;
  int stride;
  explicit Rings(int n) : xb(static_cast<size_t>(2 * n + 1) * 30, -9), zd(30, -9), nblay(30, -9), stride(2 * n + 1) {}
  int lay(int n, int maxrings, float ft = 0.5f, float gt = 1.025f) {
    return setmodelcyl(ft, gt, xb.data(), stride, &nblocks, nblay.data(), n, zd.data(), maxrings);
  }
};

TEST(SipCylinderModel, RingsFollowTheGeometricThicknesses) {
  Rings r(24);
  ASSERT_EQ(r.lay(24, 28), 13);
  EXPECT_EQ(r.nblocks, 13 * 48);
  const double e = 0.5 * 3.14159 / 24, g = 1.025;
  for (int i = 1; i <= 13; ++i) {
    EXPECT_NEAR(r.zd[static_cast<size_t>(i - 1)], 1 - e * (std::pow(g, i - 1) - 1) / (g - 1), 2e-6) << i;
    EXPECT_EQ(r.nblay[static_cast<size_t>(i - 1)], 48);
    for (int j = 1; j <= 48; ++j)
      EXPECT_EQ(r.xb[static_cast<size_t>((i - 1) * r.stride + j - 1)], -0.25f + 0.5f * (j - 1)) << i << " " << j;
    EXPECT_EQ(r.xb[static_cast<size_t>((i - 1) * r.stride + 48)], -9.0f);  // the closing entry is the filter's
  }
  EXPECT_EQ(r.zd[0], 1.0f);
  EXPECT_NEAR(r.zd[1], 0.93455, 1e-5);
  EXPECT_NEAR(r.zd[2], 0.86746, 1e-5);
  EXPECT_NEAR(r.zd[12], 0.09708, 1e-5);

  Rings five(24);
  EXPECT_EQ(five.lay(24, 5), 5);
  EXPECT_EQ(five.nblocks, 5 * 48);
  Rings none(24);
  EXPECT_EQ(none.lay(24, 0), 0);
  EXPECT_EQ(none.nblocks, 0);
}

TEST(SipCylinderModel, ProgramLayoutUsesARingStrideOfTwoNPlusOne) {
  ModelGeometry saved = modelgeom;
  ASSERT_EQ(allocmodelgeometry(modelgeom, 28, 150, 5000), 0);
  EXPECT_GE(modelgeom.xbmax, 257 * 28);  // room for 128 ring electrodes
  SurveyData s;
  s.iss = 128;
  const int rings = setmodelcylgeom(s, 0.5f, 1.025f);
  EXPECT_GT(rings, 0);
  EXPECT_EQ(modelgeom.stride, 257);
  EXPECT_EQ(modelgeom.nblocks, rings * 256);
  EXPECT_LE(modelgeom.nblocks, modelgeom.maxblocks);
  EXPECT_EQ(modelgeom.xblockf[static_cast<size_t>(257 + 255)], -0.25f + 0.5f * 255);
  s.iss = 0;
  EXPECT_EQ(setmodelcylgeom(s, 0.5f, 1.025f), 0);
  EXPECT_EQ(modelgeom.nblocks, 0);
  modelgeom = saved;
}

// Shoelace area of a polygon.
double area(const float* y, const float* x, int n) {
  double a = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    a += static_cast<double>(x[i]) * y[j] - static_cast<double>(x[j]) * y[i];
  }
  return std::fabs(a) / 2;
}

TEST(SipCylinderModel, PolygonsAndNodesFollowTheNumbering) {
  const int nelec = 6, s = 12, rings = 4, t = rings;
  const float radii[] = {1.0f, 0.8f, 0.55f, 0.3f};
  const int nodes = s * (3 * t - 1) + 1;
  std::vector<float> my(2 * nelec, -9), mx(2 * nelec, -9), py(8 * s * rings), px(8 * s * rings);
  std::vector<float> ny(static_cast<size_t>(nodes), 99), nx(static_cast<size_t>(nodes), 99);
  std::vector<int> nv(static_cast<size_t>(s * rings));
  ASSERT_EQ(cylcorners(my.data(), mx.data(), py.data(), px.data(), nv.data(), s, rings, 2, ny.data(), nx.data(), radii),
            s * rings);

  std::set<int> used;
  double total = 0;
  for (int j = 1; j <= rings; ++j)
    for (int k = 1; k <= s; ++k) {
      const int b = (j - 1) * s + k - 1;
      const float* y = py.data() + 8 * b;
      const float* x = px.data() + 8 * b;
      EXPECT_EQ(nv[static_cast<size_t>(b)], j < rings ? 8 : 4);
      total += area(y, x, j < rings ? 8 : 4);
      if (j == rings) continue;
      int e[8];
      elemnodes(s, t - 1, k, j, e);
      for (int p = 0; p < 8; ++p) {
        ASSERT_GE(e[p], 1);
        ASSERT_LE(e[p], nodes);
        used.insert(e[p]);
        EXPECT_NEAR(ny[static_cast<size_t>(e[p] - 1)], y[p], 1e-5) << j << " " << k << " " << p;
        EXPECT_NEAR(nx[static_cast<size_t>(e[p] - 1)], x[p], 1e-5) << j << " " << k << " " << p;
      }
      // The neighbour in the ring shares this element's far ray as its near ray.
      int next[8];
      elemnodes(s, t - 1, k % s + 1, j, next);
      EXPECT_EQ(e[0], next[2]);
      EXPECT_EQ(e[7], next[3]);
      EXPECT_EQ(e[6], next[4]);
      // The element inside shares the inner arc.
      if (j + 1 < rings) {
        int inner[8];
        elemnodes(s, t - 1, k, j + 1, inner);
        EXPECT_EQ(e[4], inner[2]);
        EXPECT_EQ(e[5], inner[1]);
        EXPECT_EQ(e[6], inner[0]);
      }
    }
  // The central disk's sectors use the inner arcs of the last ring and the centre.
  for (int k = 1; k <= s; ++k) {
    int e[8];
    elemnodes(s, t - 1, k, t - 1, e);
    used.insert(nodes);
    const float* y = py.data() + 8 * ((rings - 1) * s + k - 1);
    EXPECT_NEAR(ny[static_cast<size_t>(e[5] - 1)], y[1], 1e-5);
    EXPECT_NEAR(ny[static_cast<size_t>(e[4] - 1)], y[2], 1e-5);
    EXPECT_EQ(y[3], 0.0f);
  }
  EXPECT_EQ(static_cast<int>(used.size()), nodes);
  EXPECT_EQ(ny[static_cast<size_t>(nodes - 1)], 0.0f);
  EXPECT_EQ(nx[static_cast<size_t>(nodes - 1)], 0.0f);
  // No gap, no overlap: the polygons fill the 2S-gon of the surface points.
  EXPECT_NEAR(total, s * std::sin(3.14159265358979 / s), 1e-5);

  // Electrode e: its node at radius 1 and angle 2 pi (e - 1) / N, its mark on that ray.
  for (int el = 1; el <= nelec; ++el) {
    const double angle = 2 * 3.14159265358979 * (el - 1) / nelec;
    const int node = electrodenode(el, t);
    EXPECT_NEAR(nx[static_cast<size_t>(node - 1)], std::cos(angle), 2e-5) << el;
    EXPECT_NEAR(ny[static_cast<size_t>(node - 1)], std::sin(angle), 2e-5) << el;
    EXPECT_NEAR(mx[static_cast<size_t>(2 * el - 2)], std::cos(angle), 2e-5);
    EXPECT_NEAR(my[static_cast<size_t>(2 * el - 1)], 1.04 * std::sin(angle), 2e-5);
  }
}

constexpr int kN = 12;

struct ElecCase {
  int array, x, a;
  float n;
  int c1, c2, p1, p2, count;
};

TEST(SipCylinderElectrodes, TablesOfEveryLayout) {
  const ElecCase cases[] = {
      {kWenner, 3, 2, 1, 3, 9, 5, 7, 4},
      {kWennerBeta, 3, 2, 1, 5, 3, 7, 9, 4},
      {kWennerGamma, 3, 2, 1, 3, 7, 5, 9, 4},
      {kPolePole, 3, 2, 1, 3, 0, 5, 0, 2},
      {kPoleDipole, 3, 2, 1.5f, 3, 0, 6, 8, 3},
      {kPoleDipole, 3, 2, -2, 9, 0, 5, 3, 3},
      {kWennerSchlumberger, 3, 2, 1.5f, 3, 11, 6, 8, 4},
      {kEquatorialDipole, 3, 2, 1, 3, 0, 5, 0, 2},
      {kDipoleDipole, 3, 2, 1.5f, 5, 3, 8, 10, 4},
  };
  for (const ElecCase& c : cases) {
    int elec[4];
    float factor = 0;
    EXPECT_EQ(cylelec(c.array, 1, &c.x, &c.a, &c.n, elec, &factor), c.count) << c.array;
    EXPECT_EQ(elec[0], c.c1) << c.array << " " << c.n;
    EXPECT_EQ(elec[1], c.c2) << c.array << " " << c.n;
    EXPECT_EQ(elec[2], c.p1) << c.array << " " << c.n;
    EXPECT_EQ(elec[3], c.p2) << c.array << " " << c.n;
    EXPECT_EQ(factor, 1.0f);  // the modelled value is the transfer resistance
  }
  // Wrapped round the ring: a Wenner datum from x = N - 1, a = 1.
  const int x = kN - 1, a = 1;
  const float n = 1;
  int elec[4];
  float factor;
  cylelecfem(kWenner, 1, &x, &a, &n, elec, &factor, kN);
  EXPECT_EQ(elec[0], kN - 1);
  EXPECT_EQ(elec[1], 2);
  EXPECT_EQ(elec[2], kN);
  EXPECT_EQ(elec[3], 1);
  // An absent electrode stays absent.
  cylelecfem(kPolePole, 1, &x, &a, &n, elec, &factor, kN);
  EXPECT_EQ(elec[1], 0);
  EXPECT_EQ(elec[3], 0);
  // Spans that go round the ring more than once still land on it.
  EXPECT_EQ(wrapelec(2 * kN + 1, kN), 1);
  EXPECT_EQ(wrapelec(3 * kN + 2, kN), 2);
  EXPECT_EQ(wrapelec(-kN - 1, kN), kN - 1);
  EXPECT_EQ(wrapelec(0, kN), kN);
  EXPECT_EQ(wrapelec(-1, kN), kN - 1);
  EXPECT_EQ(wrapelec(kN, kN), kN);
}

TEST(SipCylinderElectrodes, ApparentValuesFromThePotentialMatrix) {
  // V[i][j] depends on the angular distance only; 0 on the diagonal.
  std::vector<float> v(kN * kN);
  auto pot = [](int i, int j) {
    if (i == j) return 0.0f;
    int d = std::abs(i - j);
    d = std::min(d, kN - d);
    return 1.0f / static_cast<float>(d * d + 1);
  };
  for (int i = 1; i <= kN; ++i)
    for (int j = 1; j <= kN; ++j) v[static_cast<size_t>((i - 1) + kN * (j - 1))] = pot(i, j);
  // One datum per layout, its electrodes picked by hand (0 absent).
  const ElecCase cases[] = {
      {kWenner, 11, 1, 1, 11, 2, 12, 1, 4},
      {kWennerBeta, 3, 2, 1, 5, 3, 7, 9, 4},
      {kWennerGamma, 3, 2, 1, 3, 7, 5, 9, 4},
      {kPolePole, 3, 2, 1, 3, 0, 5, 0, 2},
      {kPoleDipole, 10, 2, 1, 10, 0, 12, 2, 3},
      {kPoleDipole, 3, 2, -2, 9, 0, 5, 3, 3},
      {kWennerSchlumberger, 3, 2, 1.5f, 3, 11, 6, 8, 4},
      {kEquatorialDipole, 3, 2, 1, 3, 0, 5, 0, 2},
      {kDipoleDipole, 3, 2, 1.5f, 5, 3, 8, 10, 4},
  };
  for (const ElecCase& c : cases) {
    const float g = 2.5f;
    float out = -99;
    calappcyl(&g, kN, v.data(), &out, 1, &c.x, &c.a, &c.n, c.array);
    auto p = [&](int i, int j) { return i == 0 || j == 0 ? 0.0f : pot(i, j); };
    const float want = g * ((p(c.c1, c.p1) - p(c.c2, c.p1)) - (p(c.c1, c.p2) - p(c.c2, c.p2)));
    EXPECT_FLOAT_EQ(out, want) << c.array << " " << c.n;
  }
}

}  // namespace
