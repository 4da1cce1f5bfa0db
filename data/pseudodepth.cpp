// Pseudodepth factor tables, pseudodepths and plotting positions.
#include "data/pseudodepth.h"

#include <array>
#include <cmath>
#include <utility>

#include "data/numeric.h"
#include "data/resultcodes.h"
#include "platform/memory.h"

namespace {

// Fills entries 0..15 from the given factors and continues them to entry 48
// with the step (entry 15 - entry 14) - 0.02, rounding to single precision
// after every addition so that the error grows as in single precision.
void filltable(float* t, const float (&first)[16], float n025, float n05) {
  for (int k = 0; k < 16; ++k) t[k] = first[k];
  const double step = (double{t[15]} - t[14]) - 0.02;
  for (int k = 16; k <= 48; ++k) t[k] = static_cast<float>(t[k - 1] + step);
  t[50] = n025;
  t[51] = n05;
}

constexpr float kPoleDipoleFactors[16] = {0.51902f, 0.92492f, 1.31764f, 1.70609f, 2.09259f, 2.47805f,
                                          2.86287f, 3.24726f, 3.63135f, 4.01521f, 4.3989f,  4.78243f,
                                          5.16584f, 5.54913f, 5.93232f, 6.31541f};

// Factor of the integer n factor m >= 49, continuing the table's own
// recurrence from entry 48. Very large m use the closed form of the same sum.
double factorbeyond(const float* t, double m) {
  const double step = (double{t[15]} - t[14]) - 0.02;
  const double steps = m - 49.0;
  if (steps > 100000.0) return t[48] + steps * step;
  float f = t[48];
  for (long k = 0; k < static_cast<long>(steps); ++k) f = static_cast<float>(f + step);
  return f;
}

// Fixed pseudodepth factors of the arrays without an n factor; 'other' for
// codes without a factor of their own.
float fixedfactor(int code, float other) {
  switch (code) {
    case 1: return 0.512f;
    case 2: return 0.416f;
    case 3: return 0.585f;
    case 4: return 0.867f;
    default: return other;
  }
}

// Fills the factor table of an array code: pole-dipole for 6,
// Wenner-Schlumberger for 7, dipole-dipole otherwise.
void tableofcode(int code, float* t) {
  if (code == 6) doitabpd(t);
  else if (code == 7) doitabws(t);
  else doitabdd(t);
}

}  // namespace

void doitabdd(float* t) {
  constexpr float f[16] = {0.416f, 0.697f, 0.962f, 1.22f, 1.476f, 1.73f, 1.983f, 2.236f,
                           2.489f, 2.72f,  2.94f,  3.1f,  3.3f,   3.5f,  3.7f,   3.9f};
  filltable(t, f, 0.153f, 0.254f);
}

void doitabpd(float* t) { filltable(t, kPoleDipoleFactors, 0.17f, 0.298f); }
void doitabws(float* t) { filltable(t, kPoleDipoleFactors, 0.17f, 0.298f); }

float doifac(const float* t, float n) {
  if (n >= 1.0f) {
    if (n < 49.0f) {
      const int i = static_cast<int>(std::floor(n));
      return static_cast<float>(t[i - 1] + (double{n} - i) * (double{t[i]} - t[i - 1]));
    }
    // Entry 49 holds nothing: n factors from 49 on are continued on the fly.
    if (std::isinf(n)) return static_cast<float>(factorbeyond(t, n));
    const double m = std::floor(double{n});
    const double lo = factorbeyond(t, m);
    const double hi = factorbeyond(t, m + 1.0);
    return static_cast<float>(lo + (double{n} - m) * (hi - lo));
  }
  if (n >= 0.5f) return static_cast<float>(t[51] + (double{t[0]} - t[51]) * (double{n} - 0.5) / 0.5);
  return static_cast<float>(t[50] + (double{t[51]} - t[50]) * (double{n} - 0.25) / 0.25);
}

float doifaceq(float a, float L) {
  const float r = a / L;
  double f;
  if (r <= 0.5f) f = 0.162 + 0.108 * (r - 0.25) / 0.25;
  else if (r <= 1.0f) f = 0.27 + 0.181 * (r - 0.5) / 0.5;
  else if (r <= 2.0f) f = 0.451 + 0.358 * (r - 1.0);
  else if (r <= 3.0f) f = 0.809 + 0.371 * (r - 2.0);
  else if (r <= 4.0f) f = 1.18 + 0.376 * (r - 3.0);
  else if (r <= 5.0f) f = 1.556 + 0.379 * (r - 4.0);
  else if (r <= 6.0f) f = 1.935 + 0.38 * (r - 5.0);
  else f = 2.315 + 1.525 * 0.25 * (r - 6.0);
  return static_cast<float>(double{static_cast<float>(f)} * L);
}

float gendepthfn(float r1, float r2, float r3, float r4, float z, float K) {
  const double z4 = 4.0 * double{z} * z;
  const double s1 = std::sqrt(double{r1} * r1 + z4), s2 = std::sqrt(double{r2} * r2 + z4);
  const double s3 = std::sqrt(double{r3} * r3 + z4), s4 = std::sqrt(double{r4} * r4 + z4);
  return static_cast<float>(K - (1.0 / s1 - 1.0 / s2 - 1.0 / s3 + 1.0 / s4));
}

float gendepth(float r1, float r2, float r3, float r4, int nelec) {
  if (nelec == 2) return static_cast<float>(0.84133 * r1);
  float rmax = r1 > r2 ? r1 : r2;
  if (nelec == 4) {
    if (r3 > rmax) rmax = r3;
    if (r4 > rmax) rmax = r4;
  }
  const float K = static_cast<float>(0.5 * (1.0 / r1 - 1.0 / r2 - 1.0 / r3 + 1.0 / r4));
  float zlo = static_cast<float>(0.001 * rmax), zhi = static_cast<float>(0.999 * rmax);
  float flo = gendepthfn(r1, r2, r3, r4, zlo, K), fhi = gendepthfn(r1, r2, r3, r4, zhi, K);
  if (flo > fhi) {
    std::swap(zlo, zhi);
    std::swap(flo, fhi);
  }
  // Regula falsi; the first estimate has no predecessor to compare with.
  float z = zlo;
  bool first = true;
  for (int step = 0; step < 30; ++step) {
    if (flo == fhi) break;  // a flat bracket has no secant
    const float znew = static_cast<float>(zlo + double{flo} * (double{zhi} - zlo) / (double{flo} - fhi));
    const float fnew = gendepthfn(r1, r2, r3, r4, znew, K);
    if (fnew >= 0) {
      zhi = znew;
      fhi = fnew;
    } else {
      zlo = znew;
      flo = fnew;
    }
    const bool settled = !first && std::fabs(double{znew} - z) < 0.00001;
    z = znew;
    first = false;
    if (settled) break;
  }
  return z;
}

void calpslocx(int ndata, float* xloc, float* psd, const int* firstelec, const int* spac,
               const float* nfac, int earray, float dipratio, int /*nlevels*/) {
  std::array<float, kDoiBufferSize> table{};
  const bool hasn = earray == 5 || earray == 6 || earray == 7;
  if (hasn) tableofcode(earray, table.data());
  for (int i = 0; i < ndata; ++i) {
    const float a = static_cast<float>(spac[i]);
    const float n = nfac[i];
    if (hasn) psd[i] = a * doifac(table.data(), std::fabs(n));
    else if (earray == 8) psd[i] = doifaceq(a, dipratio);
    else psd[i] = fixedfactor(earray, 0.512f) * a;
    float offset;
    switch (earray) {
      case 1: case 2: case 3: offset = 1.5f * a; break;
      case 4: case 8: offset = 0.5f * a; break;
      case 6: offset = 0.5f * (std::fabs(n) + 1.0f) * a; break;
      case 7: offset = 0.5f * (2.0f * n + 1.0f) * a; break;
      default: offset = 0.5f * (n + 2.0f) * a; break;  // dipole-dipole and codes without a rule
    }
    xloc[i] = static_cast<float>(firstelec[i]) + offset;
  }
}

void calpsdepth(const float* precomputed, int nelectrodes, int ld, const float* zdm, float unitspac,
                int ndata, const int* firstelec, int earray, int plotcode, const int* spac,
                const float* nfac, int nlayers, const int* nblay, float xfirst, float* xdata,
                float* psd, float* xblk, float* zblk, const float* xbm, const float* xblockf,
                float dipratio) {
  std::array<float, kDoiBufferSize> table{};
  tableofcode(plotcode, table.data());
  for (int i = 0; i < ndata; ++i) {
    if (plotcode == 0) {
      psd[i] = precomputed[i];
      xdata[i] = precomputed[ndata + i];
      continue;
    }
    const float a = static_cast<float>(spac[i]);
    const float n = nfac[i];
    float offset = 0.0f;
    if (earray == 8) offset = 0.5f * a;
    else switch (plotcode) {
      case 1: case 2: case 3: offset = 1.5f * a; break;
      case 4: case 8: offset = 0.5f * a; break;
      case 6: offset = 0.5f * (std::fabs(n) + 1.0f) * a; break;
      case 7: offset = 0.5f * (2.0f * n + 1.0f) * a; break;
      case 5: offset = 0.5f * (n + 2.0f) * a; break;
      default: break;
    }
    xdata[i] = static_cast<float>(firstelec[i] - 1) + offset;
    if (plotcode >= 5 && plotcode <= 7) psd[i] = a * doifac(table.data(), std::fabs(n));
    else if (plotcode == 8) psd[i] = doifaceq(a, dipratio);
    else psd[i] = fixedfactor(plotcode, 0.867f) * a;
  }

  // Blocks, layer by layer: depth at the middle of the layer, x between the
  // inner boundaries (the outer blocks mirrored on their inner neighbours).
  int nb_placed = 0;
  for (int k = 1; k <= nlayers; ++k) {
    const int nb = nblay[k - 1];
    const float depth = (zdm[k - 1] + zdm[k]) / 2.0f / unitspac;
    // Inner boundary j (2..nb) of layer k, in unit spacings from electrode 1.
    const auto bound = [&](int j) {
      const int64_t at = cmidx(j, k, ld);
      if (earray == 11) return xblockf[at] - 1.0f;
      return (xbm[at] - xfirst) / unitspac;
    };
    const float mid = static_cast<float>(nelectrodes - 1) / 2.0f;
    if (nb > 2) {
      const float b2 = bound(2), b3 = bound(3), bn = bound(nb), bn1 = bound(nb - 1);
      xblk[nb_placed] = b2 - (b3 - b2) / 2.0f;
      for (int l = 2; l <= nb - 1; ++l) xblk[nb_placed + l - 1] = (bound(l) + bound(l + 1)) / 2.0f;
      xblk[nb_placed + nb - 1] = bn + (bn - bn1) / 2.0f;
    } else if (nb == 1) {
      xblk[nb_placed] = mid;
    } else if (nb == 2) {
      // The spacing of the last two blocks placed; a first layer of two
      // blocks has none and puts its blocks at the middles of the two halves.
      const float d = nb_placed >= 2 ? std::fabs(xblk[nb_placed - 1] - xblk[nb_placed - 2])
                                     : static_cast<float>(nelectrodes - 1) / 4.0f;
      xblk[nb_placed] = mid - d;
      xblk[nb_placed + 1] = mid + d;
    }
    for (int l = 0; l < nb; ++l) zblk[nb_placed + l] = depth;
    if (nb > 0) nb_placed += nb;
  }
}

int setpsdepth(const float* precomputed, int nelectrodes, int ld, const float* zd, float unitspac,
               int ndata, const int* firstelec, int earray, int plotcode, const int* spac,
               const float* nfac, int nlayers, const int* nblay, float xfirst, float* xdata,
               float* psd, float* xblk, float* zblk, const int* xblock, const float* xblockf,
               const float* /*xelec*/, float dipratio) {
  if (nlayers < 0) nlayers = 0;
  plat::WorkBuffer<float> zdm(static_cast<size_t>(nlayers) + 1);
  const size_t nbound = earray == 11 ? 0 : static_cast<size_t>(ld > 0 ? ld : 0) * static_cast<size_t>(nlayers);
  plat::WorkBuffer<float> xbm(nbound);
  if (!zdm.ok() || !xbm.ok()) return 1;
  for (int k = 0; k <= nlayers; ++k) zdm[k] = zd[k] * unitspac;
  if (earray != 11) {
    for (int k = 1; k <= nlayers; ++k)
      for (int j = 2; j <= nblay[k - 1]; ++j) {
        const int64_t at = cmidx(j, k, ld);
        xbm[at] = xfirst + unitspac * static_cast<float>(xblock[at] - 1);
      }
  }
  calpsdepth(precomputed, nelectrodes, ld, zdm.data(), unitspac, ndata, firstelec, earray, plotcode,
             spac, nfac, nlayers, nblay, xfirst, xdata, psd, xblk, zblk, xbm.data(), xblockf, dipratio);
  return kOk;
}

namespace {

float elecx(const float* tab, int i, int j, int ld, const float* xel, int nel, bool meanbelow1) {
  const float v = tab[cmidx(i, j, ld)];
  int k = 1;
  float frac = 0.0f;
  if (v >= 1.0f) {
    const float whole = std::floor(v);
    if (whole <= static_cast<float>(nel)) {
      k = static_cast<int>(whole);
      frac = v - whole;
    } else {
      k = nel;  // beyond the last electrode
    }
  } else if (meanbelow1 && v == v) {
    frac = v - 1.0f;
  }
  // Electrode k counts from the end of the table; numbers past the last
  // electrode are taken as the last one rather than read outside the table.
  const auto at = [&](int e) { return xel[nel - (e < nel ? e : nel)]; };
  if (std::fabs(frac) >= 0.01f) return (at(k) + at(k + 1)) / 2.0f;
  return at(k);
}

}  // namespace

float xelecpos(const float* tab, int i, int j, int ld, const float* xel, int nel) {
  return elecx(tab, i, j, ld, xel, nel, false);
}

float xelecposm(const float* tab, int i, int j, int ld, const float* xel, int nel) {
  return elecx(tab, i, j, ld, xel, nel, true);
}
