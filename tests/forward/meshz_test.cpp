// Node depths of the mesh under topography: the uniform, damped and given
// distortions, flat and equal elevations, and the depth interpolation.
#include "forward/fwdmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The value table holds one run of 3 + 1 entries per electrode, and the electrode index counts
// from 0, so index 1 starts at v[4]. The nines in front expose a wrong offset.
TEST(MeshInterplin, ExactAtTableDepthsAndLinearBetween) {
  const float t[] = {0.0f, 0.5f, 1.2f, 3.0f};
  const float v[] = {9, 9, 9, 9, 4.0f, 2.0f, 1.0f, -2.0f};  // electrode 1's values second
  for (int i = 0; i < 4; ++i) EXPECT_EQ(interplin(3, t, 1, t[i], v), v[4 + i]) << i;
  // 0.85 is halfway between 0.5 and 1.2, so the result is halfway between 2 and 1.
  EXPECT_FLOAT_EQ(interplin(3, t, 1, 0.85f, v), 1.5f);
  // Outside the table the nearest end value holds; nothing is extrapolated.
  EXPECT_EQ(interplin(3, t, 1, -1.0f, v), 4.0f);
  EXPECT_EQ(interplin(3, t, 1, 10.0f, v), -2.0f);
  for (int i = 1; i < 3; ++i) {
    // Depth grows downwards, so "below" is the next larger float. Both neighbours must give nearly
    // the table value, which rules out a jump where the interval changes.
    const float below = std::nextafter(t[i], 10.0f), above = std::nextafter(t[i], -10.0f);
    EXPECT_NEAR(interplin(3, t, 1, below, v), v[4 + i], 1e-5f) << i;
    EXPECT_NEAR(interplin(3, t, 1, above, v), v[4 + i], 1e-5f) << i;
  }
}

// A mesh of a few electrodes with the normal rows of depths 0, 0.5, 1, ...
struct MeshTopography : ::testing::Test {
  static constexpr int L = 6, ne = 12;
  int iss = 0, N = 0, nodex = 0, nodez = L + 9;
  std::vector<float> zd, rowsp, depth, work, shift;
  std::vector<int> rows = std::vector<int>(L + 1);
  // Has to run before run() and at(), since it sizes the arrays and lets setmeshrows fill rows and
  // rowsp. It also clears shift, so a given shift table must be written after it.
  void make(int electrodes, int nodesper) {
    iss = electrodes;
    N = nodesper;
    nodex = N * (iss - 1) + 2 * ne - 1;
    zd.assign(L + 1, 0.0f);
    for (int k = 1; k <= L; ++k) zd[k] = 0.5f * k;
    rowsp.assign(nodez - 1, 0.0f);
    setmeshrows(0, rows.data(), zd.data(), rowsp.data(), L, nodez);
    depth.assign(static_cast<size_t>(nodex) * nodez, -99.0f);
    work.assign(iss, 0.0f);
    shift.assign(static_cast<size_t>(iss) * (L + 1), 0.0f);
  }
  // Elevations are passed last electrode first and in file units; setmeshz divides them by
  // unitspac. The result is the distance by which the bottom row is moved down.
  float run(int tcal, const std::vector<float>& elev, float unitspac = 1.0f, float damp = 0.75f) {
    return setmeshz(tcal, iss, L, nodex, nodez, ne, N, unitspac, depth.data(), rowsp.data(), elev.data(),
                    work.data(), shift.data(), zd.data(), damp);
  }
  // Nodes are stored column by column with c and r counted from 1: with 15 rows, at(2, 1) is
  // depth[15].
  float at(int c, int r) const { return depth[static_cast<size_t>(c - 1) * nodez + (r - 1)]; }
  double flat(int r) const {  // undistorted depth of row r
    double z = 0;
    for (int i = 0; i < r - 1; ++i) z += rowsp[i];
    return z;
  }
};

TEST_F(MeshTopography, FlatTopographyMovesEveryColumnAlike) {
  make(5, 2);
  EXPECT_EQ(run(2, {2.0f, 2.0f, 2.0f, 2.0f, 2.0f}), 0.0f) << "no extension for a common elevation above 0";
  for (int c = 1; c <= nodex; ++c) {
    // The bottom row is left out here because it stays at its flat depth while the rows above rise
    // by 2.
    for (int r = 1; r < nodez; ++r) EXPECT_NEAR(at(c, r), flat(r) - 2.0, 1e-5) << c << " " << r;
    EXPECT_NEAR(at(c, nodez), flat(nodez), 1e-5) << c;
  }
  // Below 0 the bottom moves down by the depth of the surface.
  EXPECT_EQ(run(2, {-1.5f, -1.5f, -1.5f, -1.5f, -1.5f}), 1.5f);
  for (int c = 1; c <= nodex; c += 7) EXPECT_NEAR(at(c, nodez), flat(nodez) + 1.5, 1e-5) << c;
}

TEST_F(MeshTopography, UniformDistortionBlendsBetweenElectrodes) {
  make(2, 4);
  // Elevations 0 and 2 file units (last electrode first) with a unit spacing of 2.
  run(2, {2.0f, 0.0f}, 2.0f);
  // In electrode order the elevations are 0 and 2 / 2 = 1. With four intervals between the
  // electrodes, each column rises by a further 0.25, and a rise is a negative depth.
  const float want[] = {0.0f, -0.25f, -0.5f, -0.75f, -1.0f};
  for (int k = 0; k <= 4; ++k) EXPECT_FLOAT_EQ(at(ne + k, 1), want[k]) << k;
  // Columns beyond the line take the elevation of the nearest end electrode.
  EXPECT_FLOAT_EQ(at(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(at(nodex, 1), -1.0f);
  // In this mode the shift does not fade with depth: halfway between the electrodes row 5 moves by
  // the same 0.5 as row 1.
  EXPECT_FLOAT_EQ(at(ne + 2, 5), static_cast<float>(flat(5)) - 0.5f);
}

TEST_F(MeshTopography, DampedDistortionDecaysWithDepth) {
  make(3, 2);
  const std::vector<float> e = {0.0f, 1.0f, 3.0f};  // electrode order
  const float D = 0.75f;
  const float ext = run(4, {e[2], e[1], e[0]}, 1.0f, D);
  EXPECT_EQ(ext, 3.0f);
  for (int i = 0; i < 3; ++i) {
    const int c = ne + N * i;
    for (int k = 0; k < L; ++k) {
      const double z = zd[k];
      // A higher electrode has a smaller divisor, so its shift decays faster. For elevation 3 at
      // depth 1 the shift is 3 exp(-0.75 / 3) = 2.336, which puts the node at -1.336.
      const double want = z - e[i] * std::exp(-D * z / (3.0 + 3.0 - e[i]));
      EXPECT_NEAR(at(c, rows[k]), want, 1e-5) << "electrode " << i + 1 << " layer top " << k + 1;
      // In this mode shift is an output: L + 1 values per electrode, one for each layer depth.
      EXPECT_NEAR(shift[i * (L + 1) + k], e[i] * std::exp(-D * z / (6.0 - e[i])), 1e-6);
    }
    EXPECT_NEAR(at(c, nodez), flat(nodez) + 3.0, 1e-5);
  }
}

// Unlike the uniform mode, which moves the whole mesh by a common elevation, this one leaves it at
// its flat depths.
TEST_F(MeshTopography, DampedDistortionOfEqualElevationsDistortsNothing) {
  make(4, 2);
  EXPECT_EQ(run(4, {1.0f, 1.0f, 1.0f, 1.0f}), 0.0f);
  for (int c = 1; c <= nodex; ++c)
    for (int r = 1; r <= nodez; ++r) ASSERT_NEAR(at(c, r), flat(r), 1e-5) << c << " " << r;
  for (float s : shift) EXPECT_EQ(s, 0.0f);
}

TEST_F(MeshTopography, GivenShiftTable) {
  make(3, 2);
  // A shift that is 1 at every depth under electrode 2 and 0 elsewhere.
  for (int j = 0; j <= L; ++j) shift[1 * (L + 1) + j] = 1.0f;
  const float ext = run(5, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(ext, 1.0f);
  // Row 8 is the top of layer 5, at flat depth 2. It comes to 1 under electrode 2, to 1.5 one
  // column further, halfway to electrode 3 where the shift is 0, and stays at 2 under electrode 1.
  EXPECT_NEAR(at(ne + N, 8), flat(8) - 1.0, 1e-5);
  EXPECT_NEAR(at(ne + N + 1, 8), flat(8) - 0.5, 1e-5);
  EXPECT_NEAR(at(ne, 8), flat(8), 1e-5);
}

}  // namespace
