// Line search: predicted misfit, bracketing (mnbrak), Brent's refinement and
// the parabola vertices of the closed-form step rules.
#include "lsq/linesearch.h"

#include <cmath>

namespace {

// Golden steps serve both stages of the search: mnbrak widens its interval by this factor until
// the misfit rises again, and brent narrows the resulting bracket with kGoldSection. Both see the
// misfit only through rmsstep.
constexpr float kGold = 1.618034f;       // golden-ratio magnification
constexpr float kGrowLimit = 100.0f;     // largest parabolic magnification
constexpr float kTiny = 1e-20f;          // smallest denominator
constexpr float kGoldSection = 0.381966f;
// Keeps the tolerance above 0 when the best step is 0.
constexpr float kZeps = 1e-10f;          // absolute tolerance term
constexpr int kBrentIterations = 100;

// |a| with the sign of b, negative when b is 0.
float signof(float a, float b) { return b > 0.0f ? std::fabs(a) : -std::fabs(a); }

// Abscissa of the lowest of three points, the first on ties.
float lowest(float y1, float x1, float y2, float x2, float y3, float x3) {
  float x = x1, y = y1;
  if (y2 < y) { x = x2; y = y2; }
  if (y3 < y) x = x3;
  return x;
}

}  // namespace

float rmsstep(float x, int count, const float* r0, const float* r1, const float* t) {
  if (count <= 0) return 0.0f;
  const float x2 = x * x;
  long double sum = 0.0L;
  for (int j = 0; j < count; ++j) {
    // The quadratic gives r0 at x = 0 and r1 at x = 1. For r0 = 4, t = -6, r1 = 0 the value at x =
    // 0.5 is 2 x 0.25 + 1 = 1.5.
    const float predicted = (r1[j] - r0[j] - t[j]) * x2 + (x * t[j] + r0[j]);
    sum += static_cast<long double>(predicted) * predicted;
  }
  const float total = static_cast<float>(sum);
  return std::sqrt(total / static_cast<float>(count));
}

void mnbrak(float* a, float* b, float* c, float* fa, float* fb, float* fc, int count,
            const float* r0, const float* r1, const float* t) {
  auto f = [&](float x) { return rmsstep(x, count, r0, r1, t); };
  float ax = *a, bx = *b, cx;
  float fax = f(ax), fbx = f(bx), fcx;
  // After the exchange b is never worse than a, so moving from a through b goes downhill. The
  // starting points must differ, since equal ones give a third equal point and end the search
  // without a bracket.
  if (fbx > fax) {
    float s = ax; ax = bx; bx = s;
    s = fax; fax = fbx; fbx = s;
  }
  cx = bx + kGold * (bx - ax);
  fcx = f(cx);
  while (fbx > fcx) {
    const float r = (bx - ax) * (fbx - fcx);
    const float q = (bx - cx) * (fbx - fax);
    const float diff = q - r;
    // Keeps the divisor away from 0 when the three points lie on a line; the branches below then
    // replace a far-off u with the limit or a golden step.
    const float s = signof(std::fmax(std::fabs(diff), kTiny), diff);
    float u = bx - ((bx - cx) * q - (bx - ax) * r) / (2.0f * s);
    const float ulim = bx + kGrowLimit * (cx - bx);
    float fu;
    // u lies between b and c. A misfit below fc makes b, u, c the bracket, and one above fb makes
    // it a, b, u; otherwise the parabola did not help and the search steps past c.
    if ((bx - u) * (u - cx) > 0.0f) {
      fu = f(u);
      if (fu < fcx) {
        ax = bx; bx = u; fax = fbx; fbx = fu;
        break;
      }
      if (fu > fbx) {
        cx = u; fcx = fu;
        break;
      }
      u = cx + kGold * (cx - bx);
      fu = f(u);
    } else if ((cx - u) * (u - ulim) > 0.0f) {
      fu = f(u);
      // Still falling beyond c, so the points shift forward and a golden step supplies the next u.
      if (fu < fcx) {
        bx = cx; cx = u;
        u = cx + kGold * (cx - bx);
        fbx = fcx; fcx = fu;
        fu = f(u);
      }
    } else if ((u - ulim) * (ulim - cx) >= 0.0f) {
      u = ulim;
      fu = f(u);
    } else {
      u = cx + kGold * (cx - bx);
      fu = f(u);
    }
    // Drops the oldest point, so the three points keep their order along the search direction.
    ax = bx; bx = cx; cx = u;
    fax = fbx; fbx = fcx; fcx = fu;
  }
  *a = ax; *b = bx; *c = cx;
  *fa = fax; *fb = fbx; *fc = fcx;
}

float brent(float a, float b, float c, float tol, float* xmin, int count, const float* r0,
            const float* r1, const float* t) {
  auto f = [&](float x) { return rmsstep(x, count, r0, r1, t); };
  float lo = a < c ? a : c;
  float hi = a > c ? a : c;
  // x is the best point so far, w the second best and v the earlier w; all three start at b. d is
  // the latest step and e the one before it.
  float x = b, w = b, v = b;
  float fx = f(x), fw = fx, fv = fx;
  float d = 0.0f, e = 0.0f;
  for (int iter = 0; iter < kBrentIterations; ++iter) {
    const float xm = 0.5f * (lo + hi);
    const float tol1 = tol * std::fabs(x) + kZeps;
    const float tol2 = 2.0f * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5f * (hi - lo)) break;
    bool golden = true;
    if (std::fabs(e) > tol1) {
      float r = (x - w) * (fx - fv);
      float q = (x - v) * (fx - fw);
      float p = (x - v) * q - (x - w) * r;
      q = 2.0f * (q - r);
      if (q > 0.0f) p = -p;
      q = std::fabs(q);
      const float etemp = e;
      e = d;
      // A parabolic step is taken only if it is shorter than half the step before last and lands
      // strictly inside the interval. A q of 0 fails the first test, so p / q never divides by 0.
      if (!(std::fabs(p) >= std::fabs(0.5f * q * etemp) || p <= q * (lo - x) || p >= q * (hi - x))) {
        golden = false;
        d = p / q;
        const float u = x + d;
        // Too close to an end, so the step becomes tol1 towards the midpoint.
        if (u - lo < tol2 || hi - u < tol2) d = signof(tol1, xm - x);
      }
    }
    if (golden) {
      // The golden step goes into the longer part: with lo 0, hi 1 and x 0.3, e is 0.7 and u about
      // 0.567.
      e = x >= xm ? lo - x : hi - x;
      d = kGoldSection * e;
    }
    // Trials closer than tol1 to x could not be told apart from it, so the step is stretched to
    // that length.
    const float u = std::fabs(d) >= tol1 ? x + d : x + signof(tol1, d);
    const float fu = f(u);
    if (fu <= fx) {
      // The old best point becomes an end of the interval, which keeps the new one inside.
      if (u >= x) lo = x; else hi = x;
      v = w; w = x; x = u;
      fv = fw; fw = fx; fx = fu;
    } else {
      if (u < x) lo = u; else hi = u;
      if (fu <= fw || w == x) {
        v = w; w = u;
        fv = fw; fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  *xmin = x;
  return fx;
}

float parabmin(float y1, float x1, float y2, float x2, float y3, float x3) {
  const float x1s = x1 * x1;
  const float x3s = x3 * x3;
  const double x2s = static_cast<double>(x2) * x2;
  // Points (0, 1), (2, 1), (3, 4) give num -12 and den -6, hence the vertex at 1.
  const double num = (x2s - x3s) * y1 + (static_cast<double>(x3s) - x1s) * y2 + (x1s - x2s) * y3;
  const double den = (static_cast<double>(x2) - x3) * y1 + (static_cast<double>(x3) - x1) * y2 +
                     (static_cast<double>(x1) - x2) * y3;
  if (den == 0.0) return lowest(y1, x1, y2, x2, y3, x3);
  return static_cast<float>(0.5 * num / den);
}

float parabstep(float y0, float x1, float y1, float x2, float y2) {
  // Sorting comes first because both clamps depend on which step is smaller. With steps 1 and 2, a
  // vertex at 7 is cut to 4 and one at -5 to -1.
  if (x2 < x1) {
    float s = x1; x1 = x2; x2 = s;
    s = y1; y1 = y2; y2 = s;
  }
  const float x1s = x1 * x1;
  const float x2s = x2 * x2;
  const float den = (x1 - x2) * y0 + x2 * y1 - x1 * y2;
  if (den == 0.0f) return lowest(y0, 0.0f, y1, x1, y2, x2);
  float s = 0.5f * ((x1s - x2s) * y0 + x2s * y1 - x1s * y2) / den;
  if (s > 2.0f * x2) s = 2.0f * x2;
  if (s < -x1) s = -x1;
  return s;
}
