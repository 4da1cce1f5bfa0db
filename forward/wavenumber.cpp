// Inverse wavenumber transform: spline integration in ln V~, the piecewise
// model with sine and cosine integrals for an offset, and the three callers
// (pairs of a line, point pairs, cross-borehole pairs).
//
// Sections: 1 spline integration, 2 piecewise model, 3 line pairs,
// 4 point pairs, 5 cross-borehole pairs.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "forward/wavenumber.h"
#include "platform/memory.h"

namespace {

constexpr float kInvPi = 0.31830987f;  // 1/pi in single precision
constexpr float kTinyValue = 1.0e-36f;  // values at or below are not integrated
constexpr float kLogEqual = 1.0e-7f;    // ln-difference below which a part is a trapezoid

// ---- 1. spline integration ---------------------------------------------------

// Akima spline through (k[m], ln v[m]), m = 1..q (1-based accessors over the
// caller's 0-based arrays). Secants beyond the ends are extended linearly.
class LogAkima {
 public:
  LogAkima(const float* k, const float* v, int q) : k_(k), v_(v), q_(q) {}

  float knot(int m) const { return k_[m - 1]; }
  float value(int m) const { return v_[m - 1]; }
  float logv(int m) const { return std::log(v_[m - 1]); }

  // Secant s[i], i = -1 .. q+1.
  float secant(int i) const {
    if (i >= 1 && i <= q_ - 1) return (logv(i + 1) - logv(i)) / (knot(i + 1) - knot(i));
    if (i == 0) return 2.0f * secant(1) - secant(2);
    if (i == -1) return 2.0f * secant(0) - secant(1);
    if (i == q_) return 2.0f * secant(q_ - 1) - secant(q_ - 2);
    return 2.0f * secant(q_) - secant(q_ - 1);  // i == q + 1
  }

  // Slope at point m = 1..q; with two points every slope is the one secant.
  float slope(int m) const {
    if (q_ == 2) return secant(1);
    float sm2 = secant(m - 2), sm1 = secant(m - 1), s0 = secant(m), sp1 = secant(m + 1);
    float w1 = std::fabs(sp1 - s0);
    float w2 = std::fabs(sm1 - sm2);
    if (w1 + w2 == 0.0f) return 0.5f * sm1 + 0.5f * s0;
    return (w1 * sm1 + w2 * s0) / (w1 + w2);
  }

 private:
  const float* k_;
  const float* v_;
  int q_;
};

// Integral of one part [kl, kr] of a falling exponential through the end
// values; a part whose logarithm hardly changes is a trapezoid.
float partintegral(float kl, float kr, float vl, float vr, float lnl, float lnr) {
  if (lnl - lnr > kLogEqual) return (kr - kl) * (vl - vr) / (lnl - lnr);
  return 0.5f * (kr - kl) * (vl + vr);
}

// ---- 2. piecewise model --------------------------------------------------------

// Integrals over [0, k[nw-1]] of one row of V~ (values stride apart) under the
// piecewise model: below k[0] either V~[0] - ln(k/k[0]) (logfirst) or the
// rectangle k[0] V~[0]; linear in ln k on the intervals that start below the
// cut-off u k < 0.5; an exponential through the end values beyond. i0 is the
// plain integral, iy (when y != 0) the integral weighted by cos(y k).
struct RowIntegrals {
  float i0 = 0.0f;
  float iy = 0.0f;
};

RowIntegrals piecewise(const float* v, int stride, const float* k, int nw, float y, float u, bool logfirst) {
  RowIntegrals r;
  const bool withy = y != 0.0f;
  auto val = [&](int m) { return v[(m - 1) * stride]; };  // m 1-based
  auto kn = [&](int m) { return k[m - 1]; };
  auto siny = [&](float kk) { return std::sin(y * kk); };
  auto si = [&](float kk) {
    float ci = 0.0f;
    return sici(y * kk, &ci);
  };

  // The number of wavenumbers below the cut-off, at least 1.
  int nlog = 0;
  while (nlog < nw && u * kn(nlog + 1) < 0.5f) ++nlog;
  if (nlog < 1) nlog = 1;

  // [0, k1]
  float k1 = kn(1), v1 = val(1);
  if (logfirst) {
    r.i0 = k1 * (v1 + 1.0f);
    if (withy) r.iy = (v1 * siny(k1) + si(k1)) / y;
  } else {
    r.i0 = k1 * v1;
    if (withy) r.iy = v1 * siny(k1) / y;
  }

  // Intervals linear in ln k.
  for (int m = 1; m <= nlog - 1; ++m) {
    float ka = kn(m), kb = kn(m + 1), va = val(m), vb = val(m + 1);
    float q = (vb - va) / std::log(kb / ka);
    r.i0 += kb * (vb - q) - ka * (va - q);
    if (withy) {
      float fb = vb * siny(kb) / y - q * si(kb) / y;
      float fa = va * siny(ka) / y - q * si(ka) / y;
      r.iy += fb - fa;
    }
  }

  // Intervals modelled as A exp(-c k); A exp(-c k) at the two ends is just the
  // end values. Equal end values (c = 0) make the piece a constant.
  for (int m = nlog; m <= nw - 1; ++m) {
    float ka = kn(m), kb = kn(m + 1), va = val(m), vb = val(m + 1);
    if (!(vb > 0.0f && va / vb > 0.0f)) continue;
    float c = std::log(va / vb) / (kb - ka);
    if (c == 0.0f) {
      r.i0 += va * (kb - ka);
      if (withy) r.iy += va * (siny(kb) - siny(ka)) / y;
      continue;
    }
    r.i0 += (va - vb) / c;
    if (withy) {
      float den = c * c + y * y;
      float fb = vb * (y * std::sin(y * kb) - c * std::cos(y * kb)) / den;
      float fa = va * (y * std::sin(y * ka) - c * std::cos(y * ka)) / den;
      r.iy += fb - fa;
    }
  }
  return r;
}

}  // namespace

float splinelogk(const float* k, const float* v, int nw, int m) {
  if (nw < 1) return 0.0f;
  const float below = k[0] * v[0];
  int q = 0;
  while (q < nw && v[q] > kTinyValue) ++q;
  if (q < 2) return below;
  const int parts = m > 0 ? m : 1;

  LogAkima spl(k, v, q);
  float sum = 0.0f;
  float tnext = spl.slope(1);
  for (int i = 1; i <= q - 1; ++i) {
    const float ka = spl.knot(i), kb = spl.knot(i + 1);
    const float h = kb - ka;
    const float s = spl.secant(i);
    const float ta = tnext;
    const float tb = spl.slope(i + 1);
    tnext = tb;
    const float a = (3.0f * s - 2.0f * ta - tb) / h;
    const float b = (ta + tb - 2.0f * s) / (h * h);
    const float la = spl.logv(i), lb = spl.logv(i + 1);
    const float ratio = std::pow(kb / ka, 1.0f / static_cast<float>(parts));

    float kl = ka, vl = spl.value(i), lnl = la;
    for (int p = 1; p <= parts; ++p) {
      float kr, vr, lnr;
      if (p == parts) {
        kr = kb;
        vr = spl.value(i + 1);
        lnr = lb;
      } else {
        kr = kl * ratio;
        float d = kr - ka;
        lnr = la + ta * d + a * d * d + b * d * d * d;
        vr = std::exp(lnr);
      }
      sum += partintegral(kl, kr, vl, vr, lnl, lnr);
      kl = kr;
      vl = vr;
      lnl = lnr;
    }
  }
  return sum + below;
}

// ---- 3. line pairs ---------------------------------------------------------------

int potinvk(float y0, const int* pairoffset, int sepmax, int roworder, const float* table, float* out,
            int iss, int nw, const double* k, int m, int npairs) {
  if (nw < 1 || npairs < 1) return 0;
  // Float copies of the wavenumbers and one row of the table.
  plat::WorkBuffer<float> work(2 * static_cast<size_t>(nw));
  if (!work.ok()) return 1;
  float* kf = work.data();
  float* row = work.data() + nw;
  for (int w = 0; w < nw; ++w) kf[w] = static_cast<float>(k[w]);

  const bool offset = y0 != 0.0f;
  auto transform = [&](int p, int i, int j) {  // p: 1-based table row
    assert(p >= 1 && p <= npairs && "potinvk: more pairs than table rows");
    const float* first = table + (p - 1);
    float value;
    if (offset) {
      float d = static_cast<float>(j - i);
      float u = std::sqrt(y0 * y0 + d * d);
      RowIntegrals r = piecewise(first, npairs, kf, nw, y0, u, true);
      value = kInvPi * (r.i0 - r.iy);
    } else {
      for (int w = 0; w < nw; ++w) row[w] = first[static_cast<size_t>(w) * npairs];
      value = splinelogk(kf, row, nw, m) * kInvPi;
    }
    out[pairoffset[i] + (j - i)] = value;
  };

  int p = 0;
  if (roworder == 0) {
    for (int j = 2; j <= iss; ++j)
      for (int i = std::max(1, j - sepmax); i <= j - 1; ++i) transform(++p, i, j);
  } else {
    for (int i = 1; i <= iss - 1; ++i)
      for (int j = i + 1; j <= std::min(iss, i + sepmax); ++j) transform(++p, i, j);
  }
  return 0;
}

// ---- 4. point pairs --------------------------------------------------------------

int potinvkpt(const float* u, const float* table, float* y, int npairs, int nw, const float* k, int /*m*/,
              int rowstep) {
  if (nw < 1) return 0;
  for (int p = 0; p < npairs; ++p) {
    float off = std::fabs(y[p]);
    const float* first = table + p;
    if (off > 0.02f) {
      RowIntegrals r = piecewise(first, rowstep, k, nw, off, u[p], true);
      y[p] = kInvPi * r.iy;
    } else {
      RowIntegrals r = piecewise(first, rowstep, k, nw, 0.0f, u[p], false);
      y[p] = kInvPi * r.i0;
    }
  }
  return 0;
}

// ---- 5. cross-borehole pairs -------------------------------------------------------

int potinvkbor(int sepmax, int earray, int ld, float offset, const float* table, float* q, float* r, int ne,
               int nw, const float* k, int m, int rowstep) {
  if (nw < 1) return 0;
  plat::WorkBuffer<float> work(static_cast<size_t>(nw));
  if (!work.ok()) return 1;
  potinvkborrows(1, ne - 1, sepmax, earray, ld, offset, table, q, r, ne, nw, k, m, rowstep, work.data());
  return 0;
}

void potinvkborrows(int i0, int i1, int sepmax, int earray, int ld, float offset, const float* table, float* q,
                    float* r, int ne, int nw, const float* k, int m, int rowstep, float* row) {
  if (nw < 1) return;
  const float t = offset > 0.0f ? offset : 1.0f;
  auto at = [ld](int i, int j) { return static_cast<size_t>(j - 1) * ld + (i - 1); };

  // 0-based row of pair (i, j) among all pairs i < j
  int64_t p = int64_t{i0 - 1} * ne - int64_t{i0 - 1} * i0 / 2;
  for (int i = i0; i <= i1; ++i) {
    for (int j = i + 1; j <= ne; ++j, ++p) {
      if (j - i > sepmax) continue;
      const float* first = table + p;
      for (int w = 0; w < nw; ++w) row[w] = first[static_cast<size_t>(w) * rowstep];
      float plain = kInvPi * splinelogk(k, row, nw, m);
      q[at(i, j)] = plain;
      q[at(j, i)] = plain;
      if (earray == 8) {
        float d = static_cast<float>(j - i);
        float u = std::sqrt(d * d + t * t);
        RowIntegrals ri = piecewise(first, rowstep, k, nw, t, u, true);
        float diff = kInvPi * (ri.i0 - ri.iy);
        r[at(i, j)] = diff;
        r[at(j, i)] = diff;
      }
    }
  }
}
