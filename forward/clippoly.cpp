// Polygon orientation, clipping (Sutherland-Hodgman against a convex region) and area.
#include "forward/clippoly.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

int signtol(float v) {
  if (v > 1e-6f) return 1;
  if (v < -1e-6f) return -1;
  return 0;
}

namespace {

// The clipping itself; the vertex lists may throw when memory runs out.
int clipinto(int a, int m, const float* sx, const float* sz, int n, const float* cx, const float* cz, float* ox,
             float* oz) {
  std::vector<float> x(sx, sx + m), z(sz, sz + m), nx, nz;
  nx.reserve(static_cast<size_t>(m + n));
  nz.reserve(static_cast<size_t>(m + n));
  for (int k = 0; k < n; ++k) {
    // Clip edge k runs from vertex k - 1 to vertex k; edge 0 closes the polygon from the last
    // vertex.
    const int k0 = k == 0 ? n - 1 : k - 1;
    const float ex = cx[k] - cx[k0], ez = cz[k] - cz[k0];
    // Cross product of the clip edge with the vector to the point; its sign tells the side. For
    // the edge (0,0) to (1,0), the point (0.5, 2) gives 2, which is inside when a is +1.
    auto f = [&](float px, float pz) { return ex * (pz - cz[k0]) - ez * (px - cx[k0]); };
    auto side = [&](float fv) { return std::fabs(fv) >= 1e-6f ? a * signtol(fv) : 0; };
    nx.clear();
    nz.clear();
    const size_t cnt = x.size();
    // Starting from the last vertex includes the closing edge. The list must not be empty here:
    // clippoly rejects m < 1, and later rounds have at least 3 vertices.
    size_t prev = cnt - 1;
    float fprev = f(x[prev], z[prev]);
    for (size_t cur = 0; cur < cnt; ++cur) {
      const float fcur = f(x[cur], z[cur]);
      const int sp = side(fprev), sc = side(fcur);
      if (sp >= 0) {
        nx.push_back(x[prev]);
        nz.push_back(z[prev]);
      }
      // A vertex on the clip edge has side 0 and is kept as it is, so adding a crossing there
      // would duplicate it.
      if (sp != 0 && sc != 0 && sp != sc) {
        // Where the edge from previous to current crosses the clip edge.
        const float ap = std::fabs(fprev), ac = std::fabs(fcur);
        // Each end is weighted by the other end's distance: with values 1 and -3 at x = 0 and x =
        // 4, the crossing is 0 * 3/4 + 4 * 1/4 = 1.
        nx.push_back(x[prev] * ac / (ap + ac) + x[cur] * ap / (ap + ac));
        nz.push_back(z[prev] * ac / (ap + ac) + z[cur] * ap / (ap + ac));
      }
      prev = cur;
      fprev = fcur;
    }
    if (nx.size() < 3) return static_cast<int>(nx.size());
    x.swap(nx);
    z.swap(nz);
  }
  // A concave subject may cross one clip edge several times and outgrow m + n, so the size is
  // tested before the caller's arrays are written.
  if (x.size() > static_cast<size_t>(m + n)) return 0;
  for (size_t i = 0; i < x.size(); ++i) {
    ox[i] = x[i];
    oz[i] = z[i];
  }
  return static_cast<int>(x.size());
}

}  // namespace

int clippoly(int a, int m, const float* sx, const float* sz, int n, const float* cx, const float* cz, float* ox,
             float* oz) {
  if (m < 1 || n < 1) return 0;
  try {
    return clipinto(a, m, sx, sz, n, cx, cz, ox, oz);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Shoelace sum; the absolute value makes the vertex order irrelevant. The rectangle (0,0), (2,0),
// (2,1), (0,1) sums to 4, area 2.
float polyarea(int n, const float* x, const float* z) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 < n ? i + 1 : 0;
    sum += x[i] * z[j] - x[j] * z[i];
  }
  return std::fabs(sum) / 2.0f;
}

void polyorient(int n, float* x, float* z) {
  if (n < 3) return;
  auto turn = [&](int i) {
    return std::trunc((x[i] - x[i - 1]) * (z[i + 1] - z[i]) - (x[i + 1] - x[i]) * (z[i] - z[i - 1]));
  };
  float t = turn(1);
  // turn(2) reads vertex 3, hence the test for 4 vertices. If this turn is 0 too, the order is
  // left alone.
  if (t == 0.0f && n >= 4) t = turn(2);
  if (t < 0.0f)
    for (int i = 1, j = n - 1; i < j; ++i, --j) {
      std::swap(x[i], x[j]);
      std::swap(z[i], z[j]);
    }
}
