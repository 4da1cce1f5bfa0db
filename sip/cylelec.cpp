// Electrode tables of cylinder data and their apparent values.
#include "sip/cylelec.h"

#include <cstddef>

#include "data/numeric.h"
#include "data/survey.h"

namespace {

// The electrodes of one datum; returns the electrodes of its type.
int datumelectrodes(int array, int x, int a, float nf, int e[4]) {
  // Fills C1, C2, P1, P2 with numbers counted on from x and not yet wrapped, so they may exceed
  // the ring; 0 marks an absent electrode.
  const float af = static_cast<float>(a);
  switch (array) {
    case kWenner:
      e[0] = x, e[1] = x + 3 * a, e[2] = x + a, e[3] = x + 2 * a;
      return 4;
    case kWennerBeta:
      e[0] = x + a, e[1] = x, e[2] = x + 2 * a, e[3] = x + 3 * a;
      return 4;
    case kWennerGamma:
      e[0] = x, e[1] = x + 2 * a, e[2] = x + a, e[3] = x + 3 * a;
      return 4;
    case kPolePole:
    case kEquatorialDipole:
      e[0] = x, e[1] = 0, e[2] = x + a, e[3] = 0;
      return 2;
    case kPoleDipole:
      // A negative n factor is the mirrored array, with the current electrode beyond the potential
      // pair. For x = 5, a = 2, n = 3 gives C1 5, P1 11, P2 13, while n = -3 gives C1 13, P1 7, P2
      // 5: C1 to P1 is 6 either way.
      if (nf >= 0.0f) {
        e[0] = x, e[1] = 0, e[2] = x + iround(nf * af), e[3] = x + iround((nf + 1.0f) * af);
      } else {
        e[0] = x + a + iround(-nf * af), e[1] = 0, e[2] = x + a, e[3] = x;
      }
      return 3;
    case kWennerSchlumberger:
      e[0] = x, e[1] = x + iround((2.0f * nf + 1.0f) * af), e[2] = x + iround(nf * af),
      e[3] = x + iround((nf + 1.0f) * af);
      return 4;
    default:  // the dipole-dipole layout
      e[0] = x + a, e[1] = x, e[2] = x + iround((nf + 1.0f) * af), e[3] = x + iround((nf + 2.0f) * af);
      return 4;
  }
}

int table(int array, int mdata, const int* x, const int* a, const float* nf, int* elec, float* factor, int n) {
  int count = 0;
  for (int d = 0; d < mdata; ++d) {
    int* e = elec + 4 * static_cast<size_t>(d);
    count = datumelectrodes(array, x[d], a[d], nf[d], e);
    // A ring size of 0 leaves the numbers unwrapped. The test for 0 matters: on a ring of 16,
    // wrapelec would turn an absent electrode into number 16.
    if (n > 0)
      for (int k = 0; k < 4; ++k)
        if (e[k] != 0) e[k] = wrapelec(e[k], n);
    factor[d] = kCylFactor;
  }
  // Without data a made-up datum still yields the electrode count of the type.
  if (mdata <= 0) {
    int e[4];
    count = datumelectrodes(array, 1, 1, 1.0f, e);
  }
  return count;
}

}  // namespace

int cylelec(int array, int mdata, const int* x, const int* a, const float* nf, int* elec, float* factor) {
  return table(array, mdata, x, a, nf, elec, factor, 0);
}

int cylelecfem(int array, int mdata, const int* x, const int* a, const float* nf, int* elec, float* factor,
               int n) {
  return table(array, mdata, x, a, nf, elec, factor, n);
}

void calappcyl(const float* factor, int n, const float* v, float* out, int mdata, const int* x, const int* a,
               const float* nf, int array) {
  // Electrode numbers start at 1 and current electrodes run down the columns: with n = 16, pot(3,
  // 5) reads v[66].
  auto pot = [&](int c, int p) -> float {
    if (c < 1 || c > n || p < 1 || p > n) return 0.0f;
    return v[static_cast<size_t>(c - 1) + static_cast<size_t>(n) * static_cast<size_t>(p - 1)];
  };
  for (int d = 0; d < mdata; ++d) {
    int e[4];
    // The electrodes are worked out afresh from x, a and nf, so the result does not depend on an
    // electrode list filled beforehand.
    datumelectrodes(array, x[d], a[d], nf[d], e);
    for (int k = 0; k < 4; ++k)
      if (e[k] != 0) e[k] = wrapelec(e[k], n);
    out[d] = factor[d] * ((pot(e[0], e[2]) - pot(e[1], e[2])) - (pot(e[0], e[3]) - pot(e[1], e[3])));
  }
}
