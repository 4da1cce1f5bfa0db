// Electrode roles of a data set for forward modelling.
#include "data/electroderoles.h"

#include <cmath>
#include <cstdint>

#include "data/numeric.h"

namespace {

// iround of the single-precision product, as the electrode tables use it.
int r(float x) { return iround(x); }

// Subtracting in 64 bits keeps the difference of two ints from overflowing; distances 0 and 1 both
// count.
bool tooclose(int c, int p) {
  const int64_t d = int64_t{c} - p;
  return d * d <= 1;
}

}  // namespace

// Only ever lowers result, so the caller must set it to 1 beforehand. The count tests matter
// because an absent electrode is 0, which would pass for a neighbour of electrode 1.
void markpairs(int& result, int nelec, int c1, int c2, int p1, int p2) {
  if (tooclose(c1, p1)) result = 0;
  if (nelec >= 3 && tooclose(c1, p2)) result = 0;
  if (nelec >= 4 && (tooclose(c2, p1) || tooclose(c2, p2))) result = 0;
}

DatumElectrodes standardelectrodes(int earray, int f, int a, float n) {
  DatumElectrodes e;
  const float fa = static_cast<float>(a);
  switch (earray) {
    case 1: e = {f, f + 3 * a, f + a, f + 2 * a, 4}; break;
    case 2: e = {f + a, f, f + 2 * a, f + 3 * a, 4}; break;
    case 3: e = {f, f + 2 * a, f + a, f + 3 * a, 4}; break;
    case 4:
    case 8: e = {f, 0, f + a, 0, 2}; break;
    case 6:
      // A negative n puts C1 beyond the potential pair: f = 5, a = 1, n = -2 gives P2 = 5, P1 = 6,
      // C1 = 8.
      if (n >= 0)
        e = {f, 0, f + r(n * fa), f + r((n + 1.0f) * fa), 3};
      else
        e = {f + a + r(std::fabs(n) * fa), 0, f + a, f, 3};
      break;
    // Each offset is rounded after multiplying, so n may be fractional: f = 1, a = 2, n = 1.5
    // gives P1 = 4, P2 = 6, C2 = 9.
    case 7: e = {f, f + r((2.0f * n + 1.0f) * fa), f + r(n * fa), f + r((n + 1.0f) * fa), 4}; break;
    default:  // dipole-dipole and every other code
      e = {f + a, f, f + r((n + 1.0f) * fa), f + r((n + 2.0f) * fa), 4};
      break;
  }
  return e;
}

int markelec(int iss, int* used, const int* genidx, int ndata, const int* firstelec, const int* spac,
             const float* nfac, int earray, const int* nelec) {
  for (int e = 0; e < iss; ++e) used[e] = 0;
  int result = 1;
  for (int i = 0; i < ndata; ++i) {
    DatumElectrodes d;
    if (earray == 11)
      d = {genidx[4 * i], genidx[4 * i + 1], genidx[4 * i + 2], genidx[4 * i + 3], nelec[i]};
    else
      d = standardelectrodes(earray, firstelec[i], spac[i], nfac[i]);
    const int electrodes[4] = {d.c1, d.p1, d.p2, d.c2};  // the ones the datum has come first
    const int has = d.count >= 4 ? 4 : d.count >= 3 ? 3 : 2;
    for (int k = 0; k < has; ++k)
      if (electrodes[k] >= 1 && electrodes[k] <= iss) used[electrodes[k] - 1] = 1;
    // Tests the numbers as they stand, so electrodes outside 1..iss, though unmarked, can still
    // turn result to 0.
    markpairs(result, d.count, d.c1, d.c2, d.p1, d.p2);
  }
  return result;
}
