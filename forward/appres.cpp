// Datum electrodes and factors, and apparent resistivities from pair potentials.
#include "forward/appres.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/numeric.h"
#include "data/tracelog.h"
#include "forward/pairpotentials.h"

namespace {

// Single-precision constants of the geometric factors.
constexpr float kPi = 3.1415927f;
constexpr float k2Pi = 6.2831854f;
// As floats this and k2Pi are the same value, since neighbouring floats are about 4.8e-7 apart at
// this size.
constexpr float k2PiEq = 6.2831855f;
constexpr float k3Pi = 9.4247781f;
constexpr float k6Pi = 18.8495562f;

// Turns a fractional multiple of the spacing into whole electrode steps: n = 1.5 with a = 2 gives
// 3. calappmodfd and datumelec pass it the same float expressions, so both pick the same
// electrodes.
int r(float x) { return iround(x); }

// The potential difference of a four-electrode datum, and with tracing on the
// line of its four potentials (datum number i is 0-based).
float tracedfour(const PairLookup& V, int i, int c1, int c2, int p1, int p2) {
  const float v11 = V(c1, p1), v21 = V(c2, p1), v12 = V(c1, p2), v22 = V(c2, p2);
  const float dv = v11 - v12 - v21 + v22;
  if (traceflag == 1) tracelogf(traceflag, "%3d %12.6f %12.6f %12.6f %12.6f %12.6f\n", i + 1, dv, v11, v21, v12, v22);
  return dv;
}

}  // namespace

// Each datum goes through three steps: the array type selects the electrodes, their pair
// potentials form dv, and the last line scales dv. The electrode positions repeat those in
// datumelec, so a change to one must be made in the other.
void calappmodfd(float factor, int meastype, const int* pairoffset, const float* pairpot, float* out, int mdata,
                 const int* firstelec, const int* spacing, const float* nfac, int earray, float b,
                 const float* gengeofac, const int* gennelec, const int* genelec, int iss, int sepmax) {
  // The lookup returns 0 for pairs outside the table, so the electrode numbers below need no range
  // check.
  const PairLookup V{pairoffset, pairpot, iss, sepmax};
  for (int i = 0; i < mdata; ++i) {
    float dv = 0.0f;
    float k = 0.0f;
    if (earray == 11) {
      const int c1 = genelec[4 * i], c2 = genelec[4 * i + 1], p1 = genelec[4 * i + 2], p2 = genelec[4 * i + 3];
      const int ne = gennelec[i];
      // All four entries of genelec are read, but only those the electrode count covers are looked
      // up.
      if (ne <= 2) dv = V(c1, p1);
      else if (ne == 3) dv = V(c1, p1) - V(c1, p2);
      else dv = V(c1, p1) - V(c1, p2) - V(c2, p1) + V(c2, p2);
      k = gengeofac[i];
    } else {
      const int e = firstelec[i];
      const int a = spacing[i];
      const float fa = static_cast<float>(a);
      const float n = nfac[i];
      switch (earray) {
        case 1:  // Wenner: C1 P1 P2 C2
          dv = V(e, e + a) - V(e, e + 2 * a) - V(e + 3 * a, e + a) + V(e + 3 * a, e + 2 * a);
          // For e = 1 and a = 2 the electrodes are 1, 3, 5 and 7 and K is 4 pi, about 12.57.
          k = k2Pi * fa;
          break;
        case 2: {  // Wenner Beta: C2 C1 P1 P2
          const int c2 = e, c1 = e + a, p1 = e + 2 * a, p2 = e + 3 * a;
          dv = V(c1, p1) - V(c1, p2) - V(c2, p1) + V(c2, p2);
          // The distances a, 2a, 2a and 3a give 1/a - 1/2a - 1/2a + 1/3a = 1/3a, hence K = 2 pi x
          // 3a.
          k = k6Pi * fa;
          break;
        }
        case 3: {  // Wenner Gamma: C1 P1 C2 P2
          const int c1 = e, p1 = e + a, c2 = e + 2 * a, p2 = e + 3 * a;
          dv = V(c1, p1) - V(c1, p2) - V(c2, p1) + V(c2, p2);
          k = k3Pi * fa;
          break;
        }
        case 4:  // pole-pole
          dv = V(e, e + a);
          k = k2Pi * fa;
          break;
        case 6: {  // pole-dipole; a negative n is the reversed arrangement
          // The sign of n only chooses the side of the current electrode; K uses the magnitude.
          // With e = 1 and a = 1, n = 2 gives C1, P1, P2 = 1, 3, 4 and n = -2 gives 4, 2, 1, both
          // with K = 12 pi.
          const float an = std::fabs(n);
          int c1, p1, p2;
          if (n >= 0.0f) {
            c1 = e;
            p1 = e + r(n * fa);
            p2 = e + r((n + 1.0f) * fa);
          } else {
            p2 = e;
            p1 = e + a;
            c1 = e + a + r(an * fa);
          }
          dv = V(c1, p1) - V(c1, p2);
          k = k2Pi * an * (an + 1.0f) * fa;
          break;
        }
        case 7: {  // Wenner-Schlumberger
          // For e = 1, a = 1 and n = 2 the electrodes are C1 = 1, P1 = 3, P2 = 4 and C2 = 6, with
          // K = 6 pi.
          const int c1 = e, p1 = e + r(n * fa), p2 = e + r((n + 1.0f) * fa), c2 = e + r((2.0f * n + 1.0f) * fa);
          dv = tracedfour(V, i, c1, c2, p1, p2);
          k = kPi * n * (n + 1.0f) * fa;
          break;
        }
        case 8: {  // equatorial dipole-dipole: the pair already holds line minus offset
          dv = V(e, e + a);
          // l is the diagonal between the two lines: a = 3 and b = 4 give l = 5 and K = 15 pi. b
          // must not be 0, because l would equal fa and the divisor vanish.
          const float l = std::sqrt(b * b + fa * fa);
          k = k2PiEq * fa * l / (l - fa);
          break;
        }
        default: {  // dipole-dipole and every other code: C2 C1 P1 P2
          // For e = 1, a = 1 and n = 2 this gives C2 = 1, C1 = 2, P1 = 4, P2 = 5 and K = 24 pi.
          const int c2 = e, c1 = e + a, p1 = e + r((n + 1.0f) * fa), p2 = e + r((n + 2.0f) * fa);
          dv = tracedfour(V, i, c1, c2, p1, p2);
          k = kPi * n * (n + 1.0f) * (n + 2.0f) * fa;
          break;
        }
      }
    }
    // A transfer resistance does not use k, although k is worked out for every datum.
    out[i] = meastype == 1 ? factor * dv : dv * k;
  }
}

int datumelec(float factor, int meastype, int earray, int mdata, const int* firstelec, const int* spacing,
              const float* nfac, int* c1, int* p1, int* c2, int* p2, float* f, float b) {
  // The count tells the caller which output arrays were filled; with 3 it is c2 that stays
  // unwritten, not p2.
  int count = 4;
  switch (earray) {
    case 4: case 8: count = 2; break;
    case 6: count = 3; break;
    default: break;
  }
  for (int i = 0; i < mdata; ++i) {
    const int e = firstelec[i];
    const int a = spacing[i];
    const float fa = static_cast<float>(a);
    // The double copies serve the factor only. Electrode positions stay in float so that they
    // round as in calappmodfd.
    const double da = a;
    const float n = nfac[i];
    const double dn = n;
    // A Wenner datum with a = 2 has K = 4 pi and so g = -4.
    double g = 0.0;  // geometric factor / -pi
    switch (earray) {
      case 1: c1[i] = e; p1[i] = e + a; c2[i] = e + 3 * a; p2[i] = e + 2 * a; g = -2.0 * da; break;
      case 2: c1[i] = e + a; p1[i] = e + 2 * a; c2[i] = e; p2[i] = e + 3 * a; g = -6.0 * da; break;
      case 3: c1[i] = e; p1[i] = e + a; c2[i] = e + 2 * a; p2[i] = e + 3 * a; g = -3.0 * da; break;
      case 4: c1[i] = e; p1[i] = e + a; g = -2.0 * da; break;
      case 6: {
        const double an = std::fabs(dn);
        if (n >= 0.0f) {
          c1[i] = e;
          p1[i] = e + r(n * fa);
          p2[i] = e + r((n + 1.0f) * fa);
        } else {
          c1[i] = e + a + r(std::fabs(n) * fa);
          p1[i] = e + a;
          p2[i] = e;
        }
        g = -2.0 * an * (an + 1.0) * da;
        break;
      }
      case 7:
        c1[i] = e;
        p1[i] = e + r(n * fa);
        c2[i] = e + r((2.0f * n + 1.0f) * fa);
        p2[i] = e + r((n + 1.0f) * fa);
        g = -dn * (dn + 1.0) * da;
        break;
      case 8: {
        c1[i] = e;
        p1[i] = e + a;
        const double l = std::sqrt(static_cast<double>(b) * b + da * da);
        g = -2.0 * da * l / (l - da);
        break;
      }
      default:
        c1[i] = e + a;
        p1[i] = e + r((n + 1.0f) * fa);
        c2[i] = e;
        p2[i] = e + r((n + 2.0f) * fa);
        g = -dn * (dn + 1.0) * (dn + 2.0) * da;
        break;
    }
    f[i] = static_cast<float>(g);
  }
  // Replaces the factors from the loop above by one constant and leaves the electrodes as they
  // are; factor 1 gives about -0.3183.
  if (meastype == 1)
    for (int i = 0; i < mdata; ++i) f[i] = static_cast<float>(-1.0 * factor / 3.14159);
  return count;
}
