// The rings of a cylinder model, their polygons and mesh nodes, and the node
// numbering of the cross-section mesh.
#include "sip/cylmodel.h"

#include <cmath>
#include <cstddef>

// Lays out the rings of a cylinder model and places the nodes of its cross-section mesh.
// setmodelcylgeom limits the ring count to what the shared modelgeom can hold and has setmodelcyl
// fill its tables. cylcorners then needs the finished radii, and takes its node numbers from
// elemnodes so that coordinates and elements agree.
int setmodelcyl(float firstlayer, float layerfactor, float* xblockf, int stride, int* nblocks, int* nblay,
                int n, float* zd, int maxrings) {
  *nblocks = 0;
  if (n < 1 || maxrings <= 0) return 0;
  float e = firstlayer * kCylPi / static_cast<float>(n);
  float d = 1.0f;
  int rings = 0;
  for (int i = 1; i <= maxrings; ++i) {
    nblay[i - 1] = 2 * n;
    zd[i - 1] = d;
    float* column = xblockf + static_cast<size_t>(i - 1) * static_cast<size_t>(stride);
    for (int j = 1; j <= 2 * n; ++j) column[j - 1] = -0.25f + 0.5f * static_cast<float>(j - 1);
    rings = i;
    d -= e;
    e *= layerfactor;
    // The radius is stored before it shrinks, so the last ring is the disk that takes up the
    // remainder. With n = 8, firstlayer 0.5 and layerfactor 1.1 the radii are 1, 0.80, 0.59 and
    // 0.35; the next would be 0.09, less than the next thickness 0.29, and the loop ends.
    if (!(d > e)) break;
  }
  *nblocks = rings * 2 * n;
  return rings;
}

int setmodelcylgeom(SurveyData& s, float firstlayer, float layerfactor) {
  ModelGeometry& g = modelgeom;
  const int n = s.iss;
  if (n < 1 || g.nlayersmax < 1) {
    g.nblocks = 0;
    return 0;
  }
  const int stride = 2 * n + 1;
  int maxrings = g.nlayersmax;
  // Each limit can only lower the ring count, and the products are formed in 64 bits so that they
  // cannot overflow. With n = 8 the stride is 17, so an xbmax of 100 allows 5 rings.
  if (static_cast<long long>(stride) * maxrings > g.xbmax) maxrings = g.xbmax / stride;
  if (static_cast<long long>(2 * n) * maxrings > g.maxblocks) maxrings = g.maxblocks / (2 * n);
  if (maxrings > static_cast<int>(g.zd.size())) maxrings = static_cast<int>(g.zd.size());
  g.stride = stride;
  return setmodelcyl(firstlayer, layerfactor, g.xblockf.data(), stride, &g.nblocks, g.nblay.data(), n,
                     g.zd.data(), maxrings);
}

void elemnodes(int s, int tm1, int k, int j, int nodes[8]) {
  const int t = tm1 + 1;
  // Each sector owns 3t - 1 nodes: 2t - 1 along its near ray, corners and radial midpoints
  // alternating inwards, then t arc midpoints. The far ray belongs to the next sector.
  const int near = (3 * t - 1) * (k - 1);
  // For s = 16 and t = 4, sector 16 has near = 165 and far = 0, so its outer corners in ring 1 are
  // nodes 1 and 166.
  const int far = (3 * t - 1) * (k % s);  // the last sector closes on sector 1
  nodes[0] = far + 2 * j - 1;
  nodes[1] = near + 2 * t - 1 + j;
  nodes[2] = near + 2 * j - 1;
  nodes[3] = near + 2 * j;
  nodes[4] = near + 2 * j + 1;
  nodes[5] = near + 2 * t + j;
  nodes[6] = far + 2 * j + 1;
  nodes[7] = far + 2 * j;
}

int cylcorners(float* marky, float* markx, float* polyy, float* polyx, int* nvert, int s, int r,
               int perspacing, float* nodey, float* nodex, const float* radii) {
  if (s < 1 || r < 1) return 0;
  const float phi = 2.0f * kCylPi / static_cast<float>(s);
  const int t = r;
  int polygons = 0, marks = 0;
  auto put = [](float* y, float* x, int at, float rad, float angle) {
    y[at] = rad * std::sin(angle);
    x[at] = rad * std::cos(angle);
  };
  for (int j = 1; j <= r; ++j) {
    for (int k = 1; k <= s; ++k) {
      // The near ray lies half a sector before the block's centre, which puts block 1 at angle 0:
      // with 16 sectors it runs from -11.25 to 11.25 degrees.
      const float u = (static_cast<float>(k) - 1.5f) * phi;
      const size_t base = static_cast<size_t>(polygons) * 8;
      float* py = polyy + base;
      float* px = polyx + base;
      if (j < r) {
        const float ro = radii[j - 1], ri = radii[j], rm = (ro + ri) * 0.5f;
        const float rad[8] = {ro, ro, ro, rm, ri, ri, ri, rm};
        const float ang[8] = {u + phi, u + phi / 2, u, u, u, u + phi / 2, u + phi, u + phi};
        int nodes[8];
        elemnodes(s, t - 1, k, j, nodes);
        for (int p = 0; p < 8; ++p) {
          put(py, px, p, rad[p], ang[p]);
          // Neighbouring elements write their shared nodes again with the same position, up to
          // rounding.
          nodey[nodes[p] - 1] = py[p];
          nodex[nodes[p] - 1] = px[p];
        }
        nvert[polygons] = 8;
        if (j == 1 && (k - 1) % perspacing == 0) {
          const float a = u + phi / 2;
          marky[2 * marks] = std::sin(a);
          marky[2 * marks + 1] = 1.04f * std::sin(a);
          markx[2 * marks] = std::cos(a);
          markx[2 * marks + 1] = 1.04f * std::cos(a);
          ++marks;
        }
      } else {
        const float rd = radii[j - 1];
        put(py, px, 0, rd, u + phi);
        put(py, px, 1, rd, u + phi / 2);
        put(py, px, 2, rd, u);
        // All unused slots lie at the centre, so the 4 vertices counted by nvert close the sector
        // there.
        for (int p = 3; p < 8; ++p) py[p] = px[p] = 0.0f;
        nvert[polygons] = 4;
        // The disk's arc nodes: the near corner and the arc midpoint of level t.
        const int near = (3 * t - 1) * (k - 1);
        // Only two nodes are stored, since the far corner is the next sector's near corner. Node
        // numbers count from 1, hence the - 2 in the index of node near + 2t - 1.
        nodey[near + 2 * t - 2] = py[2];
        nodex[near + 2 * t - 2] = px[2];
        nodey[near + 3 * t - 2] = py[1];
        nodex[near + 3 * t - 2] = px[1];
      }
      ++polygons;
    }
  }
  // The centre follows the nodes of all sectors: s = 16 and t = 4 give index 176, node 177.
  const size_t centre = static_cast<size_t>(s) * static_cast<size_t>(3 * t - 1);
  nodey[centre] = 0.0f;
  nodex[centre] = 0.0f;
  return polygons;
}
