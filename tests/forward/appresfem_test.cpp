// Apparent resistivities from exact half-space pair potentials through the
// pair table and through the electrode matrix, and the placement of remote
// electrodes on mesh nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/tracelog.h"
#include "forward/appresfem.h"
#include "forward/fwdmesh.h"
#include "forward/pairpotentials.h"
#include "lsq/lsqtestutil.h"

namespace {

constexpr int kIss = 20;
constexpr double kRho = 50.0;

// Remote electrodes off the line (x from electrode 1, distance off the line).
constexpr double kC2x = -6.0, kC2y = 9.0, kP2x = 27.0, kP2y = -4.0;

// Potential of a unit current over the half-space at distance r.
double green(double r) { return kRho / (2.0 * M_PI * r); }
double dist(double xa, double ya, double xb, double yb) { return std::hypot(xa - xb, ya - yb); }
double at(int e) { return e - 1.0; }  // x of electrode e

struct Case {
  const char* name;
  int earray;
  int e, a;
  float n;
  int nelec;          // general array: electrodes and C1, C2, P1, P2
  int c1, c2, p1, p2;
  bool remote;
  float offset;       // equatorial dipole-dipole
  double expect;      // value of the datum
};

// The potential difference of electrodes at true positions (with the remote
// terms), for the expected values of the general array and the remote cases.
double truedv(int c1, int c2, int p1, int p2, bool remote) {
  auto g = [](int i, int j) { return i > 0 && j > 0 ? green(std::fabs(at(i) - at(j))) : 0.0; };
  double dv = g(c1, p1) - g(c1, p2) - g(c2, p1) + g(c2, p2);
  if (remote) {
    dv -= green(dist(kC2x, kC2y, at(p1), 0));
    if (p2 > 0) dv += green(dist(kC2x, kC2y, at(p2), 0));
    else dv += -green(dist(kP2x, kP2y, at(c1), 0)) + green(dist(kC2x, kC2y, kP2x, kP2y));
  }
  return dv;
}

std::vector<Case> cases() {
  const double pp = 3 * kRho * (1.0 / 3 - 1.0 / dist(kC2x, kC2y, 7, 0) - 1.0 / dist(4, 0, kP2x, kP2y) +
                                1.0 / dist(kC2x, kC2y, kP2x, kP2y));
  const double pd = kRho * 2 * 3 * 1 * (1.0 / 2 - 1.0 / 3 - 1.0 / dist(kC2x, kC2y, 6, 0) + 1.0 / dist(kC2x, kC2y, 7, 0));
  return {
      {"Wenner", 1, 3, 2, 1, 0, 0, 0, 0, 0, false, 0, kRho},
      {"Wenner Beta", 2, 3, 2, 1, 0, 0, 0, 0, 0, false, 0, kRho},
      {"Wenner Gamma", 3, 3, 2, 1, 0, 0, 0, 0, 0, false, 0, kRho},
      {"pole-pole", 4, 5, 3, 1, 0, 0, 0, 0, 0, false, 0, kRho},
      {"pole-pole, remote", 4, 5, 3, 1, 0, 0, 0, 0, 0, true, 0, pp},
      {"pole-dipole n 2", 6, 4, 1, 2, 0, 0, 0, 0, 0, false, 0, kRho},
      {"pole-dipole n 1.5 a 2", 6, 4, 2, 1.5f, 0, 0, 0, 0, 0, false, 0, 0},
      {"pole-dipole reversed n -2", 6, 5, 1, -2, 0, 0, 0, 0, 0, false, 0, kRho},
      {"pole-dipole n 2, remote", 6, 5, 1, 2, 0, 0, 0, 0, 0, true, 0, pd},
      {"Wenner-Schlumberger n 1.5 a 2", 7, 4, 2, 1.5f, 0, 0, 0, 0, 0, false, 0, kRho},
      {"Wenner-Schlumberger n 3", 7, 2, 1, 3, 0, 0, 0, 0, 0, false, 0, kRho},
      {"dipole-dipole n 4", 5, 2, 2, 4, 0, 0, 0, 0, 0, false, 0, kRho},
      {"dipole-dipole n 1.5 a 2", 5, 2, 2, 1.5f, 0, 0, 0, 0, 0, false, 0, 0},
      {"equatorial dipole-dipole", 8, 6, 2, 1, 0, 0, 0, 0, 0, false, 1.5f, kRho},
      {"general, 4 electrodes", 11, 0, 0, 0, 4, 9, 2, 4, 13, false, 0, kRho},
      {"general, 3 electrodes", 11, 0, 0, 0, 3, 11, 0, 4, 8, false, 0, kRho},
      {"general, 2 electrodes", 11, 0, 0, 0, 2, 6, 0, 10, 0, false, 0, kRho},
      {"general, 3 electrodes, remote", 11, 0, 0, 0, 3, 11, 0, 4, 8, true, 0, kRho},
      {"general, 2 electrodes, remote", 11, 0, 0, 0, 2, 6, 0, 10, 0, true, 0, kRho},
  };
}

// The electrodes of non-integer n as the layout tables give them (iround of
// n a and (n + 1) a etc.), for the expected values of those cases.
void expectedfornoninteger(Case& c) {
  if (c.expect != 0) return;
  if (c.earray == 6) {  // C1 = E, P1 = E + 3, P2 = E + 5
    const double k = 2.0 * M_PI * (1 + c.n) * c.n * c.a;
    c.expect = k * (green(3) - green(5));
  } else {  // dipole-dipole: C2 = E, C1 = E + 2, P1 = E + 5, P2 = E + 7
    const double k = M_PI * c.n * (c.n + 1) * (c.n + 2) * c.a;
    c.expect = k * ((green(3) - green(5)) - (green(5) - green(7)));
  }
}

TEST(FemAppres, HalfSpacePairPotentialsGiveTheResistivity) {
  // Exact pair potentials: the table of every pair, the symmetric matrix and
  // (equatorial) the line-minus-offset potentials.
  const int sepmax = kIss - 1;
  std::vector<int> off(kIss + 1);
  const int npairs = pairoffsets(kIss, sepmax, off.data());
  std::vector<float> rv(2 * kIss + 1);
  for (int e = 1; e <= kIss; ++e) {
    rv[e - 1] = static_cast<float>(green(dist(kC2x, kC2y, at(e), 0)));
    rv[kIss + e - 1] = static_cast<float>(green(dist(kP2x, kP2y, at(e), 0)));
  }
  rv[2 * kIss] = static_cast<float>(green(dist(kC2x, kC2y, kP2x, kP2y)));

  for (Case c : cases()) {
    SCOPED_TRACE(c.name);
    expectedfornoninteger(c);
    std::vector<float> table(npairs + 1), mat(kIss * kIss, 0.0f), offmat(kIss * kIss, 0.0f);
    for (int i = 1; i <= kIss; ++i)
      for (int j = 1; j <= kIss; ++j) {
        if (i == j) continue;
        const double d = std::abs(i - j);
        const double line = green(d);
        const double v = c.earray == 8 ? line - green(std::hypot(d, static_cast<double>(c.offset))) : line;
        mat[(i - 1) + kIss * (j - 1)] = static_cast<float>(line);
        offmat[(i - 1) + kIss * (j - 1)] = static_cast<float>(v);
        if (i < j) table[pairpos(off.data(), i, j)] = static_cast<float>(v);
      }
    const int e = c.e, a = c.a;
    const float n = c.n;
    const int nelec = c.nelec, elec[4] = {c.c1, c.c2, c.p1, c.p2};
    float geo = 0;
    if (c.earray == 11) geo = static_cast<float>(kRho / truedv(c.c1, c.c2, c.p1, c.p2, c.remote));
    const int remote = c.remote ? 1 : 0;
    for (int meastype : {0, 1}) {
      float fem = 0, mat1 = 0;
      calappmodfem(remote, rv.data(), kIss, 1.0f, meastype, off.data(), table.data(), &fem, 1, &e, &a, &n,
                   c.earray, c.offset, &geo, &nelec, elec, sepmax);
      calappmod(1.0f, meastype, elec, remote, rv.data(), kIss, mat.data(), offmat.data(), &mat1, 1, &e, &a, &n,
                c.earray, c.offset, &geo, &nelec);
      if (meastype == 0) {
        EXPECT_NEAR(fem, c.expect, 2e-6 * std::fabs(c.expect)) << "pair table";
        EXPECT_NEAR(mat1, c.expect, 2e-6 * std::fabs(c.expect)) << "matrix";
      } else {
        // Transfer resistances: dV itself, with the remote terms.
        EXPECT_NEAR(fem, mat1, 1e-6 * std::fabs(mat1));
        if (c.earray == 11) {
          EXPECT_NEAR(fem, kRho / geo, 1e-5 * std::fabs(fem));
        }
      }
    }
  }
}

TEST(FemAppres, MatrixRoutineTracesItsArrayAndTheDipoleDipoleTerms) {
  lsqtest::TempFolder tmp;
  tracefile = tmp.file("trace.txt");
  traceflag = 1;
  std::vector<float> mat(kIss * kIss);
  for (int i = 1; i <= kIss; ++i)
    for (int j = 1; j <= kIss; ++j) mat[(i - 1) + kIss * (j - 1)] = i == j ? 0.0f : 1.0f / std::abs(i - j);
  const int e[2] = {2, 3}, a[2] = {1, 1};
  const float n[2] = {1, 2};
  float out[2];
  calappmod(1.0f, 0, nullptr, 0, nullptr, kIss, mat.data(), nullptr, out, 2, e, a, n, 5, 0.0f, nullptr, nullptr);
  traceflag = 0;
  const std::vector<unsigned char> bytes = lsqtest::filebytes(tracefile);
  const std::string text(bytes.begin(), bytes.end());
  // Datum 2: C2 = 3, C1 = 4, P1 = 6, P2 = 7.
  char line2[128];
  const float v11 = 1.0f / 2, v21 = 1.0f / 3, v12 = 1.0f / 3, v22 = 1.0f / 4;
  std::snprintf(line2, sizeof line2, "%3d %12.6f %12.6f %12.6f %12.6f %12.6f\n", 2, (v11 - v21) - (v12 - v22), v11, v21,
                v12, v22);
  EXPECT_EQ(text.rfind("calappmod 5\n", 0), 0u) << text;
  EXPECT_NE(text.find(line2), std::string::npos) << text;
}

// ---- remote electrodes on mesh nodes --------------------------------------------------------------
// A 10-electrode line with 2 columns per interval and 12 end columns laid out
// for remote electrodes: 41 columns, electrode e in 0-based column 9 + 2e.
struct Columns {
  static constexpr int ne = 12, per = 2, iss = 10, nodex = 41;
  std::vector<float> x;
  Columns() {
    std::vector<float> gaps(nodex - 1);
    setmeshcols(gaps.data(), nodex, ne, per, iss, nullptr, 1);
    x.assign(nodex, 0.0f);
    for (int c = 1; c < nodex; ++c) x[c] = x[c - 1] + gaps[c - 1];
  }
  float x1() const { return x[ne - 1]; }
};

TEST(FemRemoteNodes, PlacementOnTheSurfaceColumns) {
  const Columns m;
  auto mid = [&](int c) { return 0.5f * (m.x[c] + m.x[c + 1]) - m.x1(); };
  const struct {
    const char* name;
    float target;  // unit spacings from electrode 1
    std::vector<int> nodes;
    std::vector<float> weights;
  } cases[] = {
      {"near a column without an electrode", m.x[12] - m.x1() + 0.05f, {12}, {1.0f}},
      {"near an electrode's column, right of it", m.x[15] - m.x1() + 0.05f, {16}, {1.0f}},
      {"near an electrode's column, left of it", m.x[15] - m.x1() - 0.05f, {14}, {1.0f}},
      {"on an electrode's column", m.x[15] - m.x1(), {16}, {1.0f}},
      {"half-way between free columns", mid(8), {8, 9}, {0.5f, 0.5f}},
      {"a quarter of the way", 0.75f * m.x[8] + 0.25f * m.x[9] - m.x1(), {8, 9}, {0.75f, 0.25f}},
      {"half-way, left column an electrode's", mid(11), {12}, {1.0f}},
      {"half-way, right column an electrode's", mid(12), {12}, {1.0f}},
      {"on column 4", m.x[4] - m.x1(), {4}, {1.0f}},
      {"on column 3", m.x[3] - m.x1(), {}, {}},
      {"between columns 3 and 4", mid(3), {}, {}},
      {"on column nodex - 4", m.x[37] - m.x1(), {37}, {1.0f}},
      {"on column nodex - 3", m.x[38] - m.x1(), {}, {}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    int nodes[3] = {-1, -1, -1};
    float weights[2] = {-1, -1};
    elecnode(m.ne, m.per, m.iss, m.nodex - 1, tc.target, m.x1(), m.x.data(), nodes, weights);
    ASSERT_EQ(nodes[0], static_cast<int>(tc.nodes.size()));
    for (size_t q = 0; q < tc.nodes.size(); ++q) {
      EXPECT_EQ(nodes[1 + q], tc.nodes[q]);
      EXPECT_NEAR(weights[q], tc.weights[q], 1e-6f);
    }
  }

  // Node numbers of the surface row and the list layout; P2 only for pole-pole.
  const int nodez = 15;
  for (int type : {4, 6}) {
    SCOPED_TRACE(type);
    int list[6] = {-1, -1, -1, -1, -1, -1};
    float w[4] = {-1, -1, -1, -1};
    int nc = -1, np = -1;
    remotenodes(m.per, m.iss, type, m.ne, nodez, m.nodex, m.x.data(), mid(8), m.x[30] - m.x1(), list, w, nc, np);
    EXPECT_EQ(nc, 2);
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[1], nodez * 8 + 1);
    EXPECT_EQ(list[2], nodez * 9 + 1);
    EXPECT_EQ(w[0], 0.5f);
    if (type == 4) {
      EXPECT_EQ(np, 1);
      EXPECT_EQ(list[3], 1);
      EXPECT_EQ(list[4], nodez * 30 + 1);
      EXPECT_EQ(w[2], 1.0f);
    } else {
      EXPECT_EQ(np, 0);
      EXPECT_EQ(list[3], 0);
    }
  }
}

}  // namespace
