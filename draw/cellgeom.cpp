// Geometry of the cells that the band fill leaves for the flood fill: inside tests, areas, corner order, thickness and an inner point.
#include <cmath>

#include "draw/draw.h"

int colourclass(int n, const float* levels, float v) {
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (levels[i] < v) ++k;
  return k;
}

int inpolygon(int n, const int* x, const int* y, int px, int py) {
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 < n ? i + 1 : 0;
    const int64_t cross = int64_t{x[j] - x[i]} * (py - y[i]) - int64_t{y[j] - y[i]} * (px - x[i]);
    if (cross < 0) return 0;
  }
  return 1;
}

float cellarea(int n, const int* x, const int* y) {
  int64_t twice = 0;
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 < n ? i + 1 : 0;
    twice += int64_t{x[i]} * y[j] - int64_t{x[j]} * y[i];
  }
  return 0.5f * static_cast<float>(twice < 0 ? -twice : twice);
}

int uniqcorners(int n, int* x, int* y) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    bool repeated = false;
    for (int k = 0; k < kept; ++k)
      if (x[k] == x[i] && y[k] == y[i]) repeated = true;
    if (repeated) continue;
    x[kept] = x[i];
    y[kept] = y[i];
    ++kept;
  }
  for (int i = kept; i < n; ++i) x[i] = y[i] = 0;
  return kept;
}

namespace {

// Turn at corner b on the way from a to c: positive in the sense inpolygon accepts.
int64_t turn(const int* x, const int* y, int a, int b, int c) {
  return int64_t{x[b] - x[a]} * (y[c] - y[b]) - int64_t{x[c] - x[b]} * (y[b] - y[a]);
}

}  // namespace

void ccwcorners(int n, int* x, int* y) {
  if (n < 3) return;
  int64_t t = turn(x, y, 0, 1, 2);
  if (t == 0 && n > 3) t = turn(x, y, 1, 2, 3);
  if (t >= 0) return;
  // Corner 0 stays first; the others run the other way round.
  for (int i = 1, j = n - 1; i < j; ++i, --j) {
    swap(x[i], x[j]);
    swap(y[i], y[j]);
  }
}

float cellthick(int n, float area, const int* x, const int* y) {
  if (area <= 0) return 0;
  double e = 0;
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 < n ? i + 1 : 0;
    const double dx = x[j] - x[i], dy = y[j] - y[i];
    e = std::fmax(e, dx * dx + dy * dy);
  }
  float t = (e == 0 || area >= 25 * e) ? 5.0f : static_cast<float>(area / std::sqrt(e));
  if (n == 3) t *= 0.5f;
  return t;
}

namespace {

// The line a x + b y + c = 0 through corners k and m, scaled to unit normal.
struct Line {
  double a, b, c;
};

Line through(const float* x, const float* y, int k, int m) {
  const double a = double{y[m]} - y[k], b = double{x[k]} - x[m];
  const double len = std::hypot(a, b);
  if (len == 0) return {0, 0, 0};
  return {a / len, b / len, -(a * x[k] + b * y[k]) / len};
}

// The bisector of the angle at corner k between the lines to m1 and m2: the
// sum of the two unit equations, or their difference when the sum meets the
// opposite side outside its ends (the sum then is the outer bisector).
Line bisector(const float* x, const float* y, int k, int m1, int m2) {
  const Line p = through(x, y, k, m1), q = through(x, y, k, m2);
  const Line sum = {p.a + q.a, p.b + q.b, p.c + q.c};
  const double dx = double{x[m2]} - x[m1], dy = double{y[m2]} - y[m1];
  const double den = sum.a * dx + sum.b * dy;
  const double t = den != 0 ? -(sum.a * x[m1] + sum.b * y[m1] + sum.c) / den : -1;
  if (t >= 0 && t <= 1) return sum;
  return {p.a - q.a, p.b - q.b, p.c - q.c};
}

}  // namespace

float incentre(const float x[3], const float y[3], float* yout, float xmin, float xmax, float ymin, float ymax) {
  const Line u = bisector(x, y, 0, 1, 2), v = bisector(x, y, 1, 0, 2);
  const double det = u.a * v.b - v.a * u.b;
  double px = x[0], py = y[0];
  if (std::fabs(det) > 1e-5) {
    px = (u.b * v.c - v.b * u.c) / det;
    py = (u.c * v.a - v.c * u.a) / det;
  }
  *yout = static_cast<float>(py);
  if (px < xmin || px > xmax || py < ymin || py > ymax) return -1;
  return static_cast<float>(px);
}
