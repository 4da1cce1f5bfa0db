// Electrode roles of a data set for forward modelling.
#include "data/electroderoles.h"

#include <cmath>
#include <cstdint>

#include "data/numeric.h"

namespace {

// iround of the single-precision product, as the electrode tables use it.
int r(float x) { return iround(x); }

bool tooclose(int c, int p) {
  const int64_t d = int64_t{c} - p;
  return d * d <= 1;
}

}  // namespace

void markpairs(int& result, int nelec, int c1, int c2, int p1, int p2) {
  if (tooclose(c1, p1)) result = 0;
  if (nelec >= 3 && tooclose(c1, p2)) result = 0;
  if (nelec >= 4 && (tooclose(c2, p1) || tooclose(c2, p2))) result = 0;
}

int markelec(int iss, int* used, const int* genidx, int ndata, const int* firstelec, const int* spac,
             const float* nfac, int earray, const int* nelec) {
  for (int e = 0; e < iss; ++e) used[e] = 0;
  int result = 1;
  for (int i = 0; i < ndata; ++i) {
    int c1 = 0, c2 = 0, p1 = 0, p2 = 0, count = 4;
    if (earray == 11) {
      c1 = genidx[4 * i];
      c2 = genidx[4 * i + 1];
      p1 = genidx[4 * i + 2];
      p2 = genidx[4 * i + 3];
      count = nelec[i];
    } else {
      const int f = firstelec[i];
      const int a = spac[i];
      const float fa = static_cast<float>(a);
      const float n = nfac[i];
      switch (earray) {
        case 1: c1 = f; c2 = f + 3 * a; p1 = f + a; p2 = f + 2 * a; break;
        case 2: c1 = f + a; c2 = f; p1 = f + 2 * a; p2 = f + 3 * a; break;
        case 3: c1 = f; c2 = f + 2 * a; p1 = f + a; p2 = f + 3 * a; break;
        case 4:
        case 8: c1 = f; p1 = f + a; count = 2; break;
        case 6:
          count = 3;
          if (n >= 0) {
            c1 = f; p1 = f + r(n * fa); p2 = f + r((n + 1.0f) * fa);
          } else {
            c1 = f + a + r(std::fabs(n) * fa); p1 = f + a; p2 = f;
          }
          break;
        case 7: c1 = f; c2 = f + r((2.0f * n + 1.0f) * fa); p1 = f + r(n * fa); p2 = f + r((n + 1.0f) * fa); break;
        default:  // dipole-dipole and every other code
          c1 = f + a; c2 = f; p1 = f + r((n + 1.0f) * fa); p2 = f + r((n + 2.0f) * fa); break;
      }
    }
    const int electrodes[4] = {c1, p1, p2, c2};  // the ones the datum has come first
    const int has = count >= 4 ? 4 : count >= 3 ? 3 : 2;
    for (int k = 0; k < has; ++k)
      if (electrodes[k] >= 1 && electrodes[k] <= iss) used[electrodes[k] - 1] = 1;
    markpairs(result, count, c1, c2, p1, p2);
  }
  return result;
}
