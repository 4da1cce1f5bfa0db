// Geometric factors by the method of images, and reciprocal surface factors.
#include "forward/calgeofac.h"

#include <cmath>

#include "data/numeric.h"
#include "platform/dialogs.h"

namespace {

// For each datum, sums the signed terms of its electrode pairs with their images, turns the sum S
// into the factor 4 pi / S, and sets that against the surface factor. Standard arrays pass through
// spreadof, which gives electrode numbers, while earray 11 works from coordinates. calgeofac then
// makes apparent resistivities out of resistances, or relates the two factors. calinvgeofac runs
// on its own with the surface formulas written out again, so a changed array formula has to be
// changed in both places.
constexpr double kPi = 3.141592653;

// The electrodes of a standard-array datum as electrode numbers (0: absent)
// and its surface factor.
struct Spread {
  int c1 = 0, c2 = 0, p1 = 0, p2 = 0;
  double ks = 0;
};

Spread spreadof(int earray, int E, int ia, float n, float d) {
  const float a = static_cast<float>(ia);
  const float an = std::fabs(n);
  Spread s;
  switch (earray) {
    case 1:
      s = {E, E + 3 * ia, E + ia, E + 2 * ia, kPi * 2.0 * a};
      break;
    case 3:
      s = {E, E + 2 * ia, E + ia, E + 3 * ia, kPi * 3.0 * a};
      break;
    case 4:
      s = {E, 0, E + ia, 0, kPi * 2.0 * a};
      break;
    case 6: {
      const float nn = an * (an + 1.0f);
      const double ks = kPi * 2.0 * static_cast<double>(nn) * a;
      // E is the lowest electrode for either sign of n; a negative n only mirrors the spread. With
      // E = 1, a = 3, n = 2 the roles are C1 = 1, P1 = 7, P2 = 10; with n = -2 they are C1 = 10,
      // P1 = 4, P2 = 1. Both have ks = 36 pi.
      if (n >= 0) s = {E, 0, E + iround(an * a), E + iround((an + 1.0f) * a), ks};
      else s = {E + ia + iround(an * a), 0, E + ia, E, ks};
      break;
    }
    case 7: {
      const float nn = n * (n + 1.0f);
      s = {E, E + iround((2.0f * n + 1.0f) * a), E + iround(n * a), E + iround((n + 1.0f) * a),
           kPi * static_cast<double>(nn) * a};
      break;
    }
    case 8: {
      const double L = std::sqrt(static_cast<double>(a) * a + static_cast<double>(d) * d);
      s = {E, 0, E + ia, 0, kPi * 2.0 * a * L / (L - a)};
      break;
    }
    default: {
      const float nnn = n * (n + 1.0f) * (n + 2.0f);
      // C2 comes before C1, which makes C1-P1 the short distance n a and keeps S positive. E = 5,
      // a = 1, n = 1 gives C1 = 6, C2 = 5, P1 = 7, P2 = 8 and ks = 6 pi.
      s = {E + ia, E, E + iround((n + 1.0f) * a), E + iround((n + 2.0f) * a), kPi * static_cast<double>(nnn) * a};
      break;
    }
  }
  return s;
}

// Term of one electrode pair: 1/r + 1/R, R the distance to the image at the
// pair's mean depth h.
double pairterm(double r, double h) { return 1.0 / r + 1.0 / std::sqrt(r * r + 4.0 * h * h); }

}  // namespace

float calgeofac(int mode, float* sfac, const int* nelec, const float* xc1, const float* zc1, const float* xc2,
                const float* zc2, const float* xp1, const float* zp1, const float* xp2, const float* zp2, int wkflag,
                float* second, const float* edepth, float* ares, int mdata, const int* E, const int* a, const float* n,
                int earray, float d) {
  if (earray == 7) plat::messagebeep(0);
  const bool resistance = mode == 1;
  float logsum = 0.0f;
  int taken = 0;
  for (int i = 0; i < mdata; ++i) {
    double S, K, Ks;
    if (earray == 11) {
      // Distances of the pairs; a missing electrode stands far away (its
      // pairs take those of C1-P1 times 100000).
      auto dist = [](float xa, float xb) { return std::fmax(std::fabs(static_cast<double>(xa) - xb), 0.001); };
      auto depth = [](float za, float zb) { return (static_cast<double>(za) + zb) / 2.0; };
      const double r11 = dist(xc1[i], xp1[i]), h11 = depth(zc1[i], zp1[i]);
      const double R11 = std::sqrt(r11 * r11 + 4.0 * h11 * h11);
      double r[4], R[4];  // pairs C1P1, C1P2, C2P1, C2P2
      r[0] = r11;
      R[0] = R11;
      auto setpair = [&](int k, bool exists, float xa, float za, float xb, float zb) {
        if (exists) {
          r[k] = dist(xa, xb);
          const double h = depth(za, zb);
          R[k] = std::sqrt(r[k] * r[k] + 4.0 * h * h);
        } else {
          // The large factor shrinks the pair's terms to 1/100000 of those of C1-P1, so the
          // four-pair sum below needs no branches and never divides by zero here.
          r[k] = r11 * 100000.0;
          R[k] = R11 * 100000.0;
        }
      };
      const int ne = nelec[i];
      setpair(1, ne >= 3, xc1[i], zc1[i], xp2[i], zp2[i]);
      setpair(2, ne >= 4, xc2[i], zc2[i], xp1[i], zp1[i]);
      setpair(3, ne >= 4, xc2[i], zc2[i], xp2[i], zp2[i]);
      S = (1.0 / r[0] + 1.0 / R[0]) - (1.0 / r[1] + 1.0 / R[1]) - (1.0 / r[2] + 1.0 / R[2]) + (1.0 / r[3] + 1.0 / R[3]);
      Ks = kPi * 2.0 / (1.0 / r[0] - 1.0 / r[1] - 1.0 / r[2] + 1.0 / r[3]);
      // Skipping leaves sfac[i] and second[i] as the caller passed them and keeps the datum out of
      // the mean.
      if (resistance && std::fabs(S) <= 1e-6) continue;  // no signal: the datum tells nothing
    } else {
      const Spread s = spreadof(earray, E[i], a[i], n[i], d);
      // Without images h returns 0, so R equals r and pairterm gives 2/r; K then depends on the
      // horizontal distances alone.
      const bool images = !(resistance && wkflag == 3);
      auto h = [&](int e1, int e2) {
        return images ? (static_cast<double>(edepth[e1 - 1]) + edepth[e2 - 1]) / 2.0 : 0.0;
      };
      if (earray == 8) {
        // The potential line runs beside the current line: C1-P1 and C2-P2
        // a apart, the crossed pairs L apart, all at the depth of C1 and P1.
        const double ad = a[i];
        const double L = std::sqrt(ad * ad + static_cast<double>(d) * d);
        const double hh = h(s.c1, s.p1);
        S = 2.0 * pairterm(ad, hh) - 2.0 * pairterm(L, hh);
      } else {
        // Distances come from electrode numbers and have no lower limit, so the two electrodes of
        // a pair must differ.
        S = pairterm(std::abs(s.p1 - s.c1), h(s.c1, s.p1));
        // Electrode numbers start at 1, which leaves 0 free to mark an absent electrode; its pairs
        // drop out, and it must not reach h, which would index edepth[-1].
        if (s.p2) S -= pairterm(std::abs(s.p2 - s.c1), h(s.c1, s.p2));
        if (s.c2) S -= pairterm(std::abs(s.p1 - s.c2), h(s.c2, s.p1));
        if (s.c2 && s.p2) S += pairterm(std::abs(s.p2 - s.c2), h(s.c2, s.p2));
      }
      Ks = s.ks;
    }
    // Wenner (earray 1) with a = 1 at depth 0 gives S = 2 - 1 - 1 + 2 = 2 and K = 2 pi, equal to
    // its Ks. At great depth the image terms fade and K approaches twice that.
    K = 4.0 * kPi / S;
    if (resistance) {
      sfac[i] = static_cast<float>(0.25 * kPi * S);
      second[i] = static_cast<float>(static_cast<double>(ares[i]) * K);
      // Summing logarithms gives the geometric mean without a huge product; it needs positive
      // values of second[i].
      logsum += std::log(second[i]);
      ++taken;
    } else if (wkflag == 1) {
      second[i] = static_cast<float>(static_cast<double>(ares[i]) * K / Ks);
    } else if (wkflag == 3) {
      second[i] = ares[i];
    } else {
      second[i] = static_cast<float>(K / Ks);
      // ares is changed in place, so a second call on the same array would divide again; second[i]
      // keeps the divisor needed to undo it.
      ares[i] /= second[i];
    }
  }
  if (!resistance) return 0.0f;
  // Only general-array data can be skipped, so for the other arrays mdata is the number of
  // logarithms summed.
  const int count = earray == 11 ? taken : mdata;
  return count > 0 ? std::exp(logsum / static_cast<float>(count)) : 1.0f;
}

void calinvgeofac(float* out, int mdata, const int* /*E*/, const int* a, const float* n, int earray, float d) {
  const long double pi = 3.1415927f;
  for (int i = 0; i < mdata; ++i) {
    const long double A = a[i];
    const long double an = std::fabs(n[i]);
    const long double nn = n[i];
    long double K;
    switch (earray) {
      case 1: case 4: K = 2 * pi * A; break;
      case 3: K = 3 * pi * A; break;
      // The absolute n gives mirrored spreads the same positive factor, as in spreadof.
      case 6: K = 2 * pi * an * (an + 1) * A; break;
      case 7: K = pi * nn * (nn + 1) * A; break;
      case 8: {
        const long double H = std::sqrt(A * A + static_cast<long double>(d) * d);
        K = 2 * pi * A * H / (H - A);
        break;
      }
      default: K = pi * nn * (nn + 1) * (nn + 2) * A; break;
    }
    // K must not be 0, so n = 0 is not usable in the arrays whose formula multiplies by n.
    out[i] = static_cast<float>(1.0L / K);
  }
}
