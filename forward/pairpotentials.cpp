// PairPotentials offsets, pair positions and the per-source table fill.
#include "forward/pairpotentials.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

// With iss 5 and sepmax 2 the left electrodes own 2, 2, 2, 1 and 0 pairs, so the offsets are 0, 2,
// 4, 6, 7 and 7 is returned.
int pairoffsets(int iss, int sepmax, int* pairoffset) {
  int count = 0;
  for (int i = 1; i <= iss; ++i) {
    pairoffset[i] = count;
    count += std::max(0, std::min(iss - i, sepmax));
  }
  pairoffset[0] = 0;
  return count;
}

int pairpos(const int* pairoffset, int i, int j) {
  if (i > j) std::swap(i, j);
  return pairoffset[i] + (j - i);
}

// Rows are filled in call order alone, so with direction 1 the sources must come as j = 1, 2, ..
// iss for values to land where pairpos looks.
void storepairs(int sepmax, int direction, int iss, int npairs, const float* field, int kindex, int j,
                const int* elecat, float* table, int& counter) {
  float* column = table + static_cast<size_t>(npairs) * (kindex - 1);
  const int lo = direction == 0 ? std::max(1, j - sepmax) : j + 1;
  const int hi = direction == 0 ? j - 1 : std::min(iss, j + sepmax);
  for (int i = lo; i <= hi; ++i) {
    assert(counter >= 1 && counter <= npairs && "storepairs: more values than pairs");
    column[counter - 1] = field[elecat[i - 1]];
    ++counter;
  }
}
