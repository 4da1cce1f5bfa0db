// One record of a support file: the block sensitivities of one layer and pair.
#include <cassert>
#include <cstdlib>

#include "supportgen/supportgen.h"

int pdgenrule(int layer, int j, int k) {
  const int x1 = k - 1;
  const int x2 = k;
  const int e1 = std::abs(x1 - j);
  const int e2 = std::abs(x2 - j);
  if (layer == 1) {
    // A block touching an electrode holds the integrable singularity at its
    // corner; it gets the finest rule, except for wide pairs whose values are
    // small enough for the middle rule.
    if (x1 <= 0 || x2 <= 0 || e1 == 0 || e2 == 0) return j <= 72 ? 1 : 2;
    if (x1 > 2 && x2 > 2 && e1 > 2 && e2 > 2) return 3;
    return 2;
  }
  if (x1 <= 1 || x2 <= 1 || e1 <= 1 || e2 <= 1) return 2;
  return 3;
}

void pdgenrecord(double top, double bottom, int layer, int j, int reclen,
                 const double* nodes, const double* pairs, float* record) {
  assert(j >= 1 && reclen >= 1 && bottom > top);
  for (int k = 1; k <= reclen; ++k) {
    const int rule = pdgenrule(layer, j, k);
    if (k == 1 && j == 1) {
      // The block between the two electrodes of the shortest pair is
      // symmetric about its middle: integrate one half and double it.
      record[0] = 2.0f * gaussblock(rule, j, 0.0, 0.5, top, bottom, nodes, pairs);
    } else {
      record[k - 1] = gaussblock(rule, j, k - 1, k, top, bottom, nodes, pairs);
    }
  }
}
