// A built-in test topography and the Schwarz-Christoffel set-up of a topography with its layer boundaries mapped under every point: the check the hidden topography test command runs.
#pragma once

#include <vector>

// The test topography: kTestTopoPoints points one unit spacing apart (a
// hill and a hollow on a level ground), and the depths of its layers.
inline constexpr int kTestTopoPoints = 67;
struct TestTopography {
  float unitspac = 1.0f;
  std::vector<float> x, z;  // kTestTopoPoints, first point first: position and elevation, metres
  int nlayers = 0;
  std::vector<float> zd;    // nlayers + 1: depth of each layer boundary, zd[0] = 0, metres
};
void testtopo(TestTopography& t);

// What settoposc found beside the mapped depths.
struct ScSetup {
  float avgelevation = 0;  // mean elevation of the points
  float sfac = 0;          // (ntopo - 1) / the transformed length between the end points
};

// Fits the Schwarz-Christoffel map to the topography of ntopo >= 3 points
// (x increasing, z; both reversed in place to last point first, as the map
// takes them, and left so) about its mean elevation, maps every point, and
// writes for point i (first point first) and boundary j = 0 .. nlayers the
// elevation of the image of the transformed point at depth zd[j] / sfac
// below it into zg[i (nlayers + 1) + j]. Returns 1 on success; 0 for fewer
// than 3 points, a failed fit, a point the map cannot place or transformed
// positions that do not increase (out then unchanged, zg unspecified).
int settoposc(ScSetup& out, int ntopo, float* x, float* z, int nlayers, const float* zd, float* zg);
