// The cylinder model's roughness filter and the block-diagonal filter of
// several parameter sets.
#include "sip/cylfilter.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "data/progress.h"
#include "lsq/engineservices.h"
#include "lsq/flatfilter.h"
#include "lsq/flatfilterrows.h"
#include "state/inversionsettings.h"

namespace {

// Appends a row of entries (column, value) to d, dropping columns beyond n.
void addrow(FlatDiffRows& d, int row, int n, std::initializer_list<std::pair<int, float>> entries) {
  for (const auto& [col, val] : entries) {
    // A dropped column leaves the row with its other entry alone.
    if (col < 1 || col > n) continue;
    d.col.push_back(col);
    d.val.push_back(val);
  }
  // start[row] marks the end of this row and start[row - 1] its beginning, so rows must be
  // appended in ascending order, and a row without entries still needs its call.
  d.start[static_cast<size_t>(row)] = static_cast<int>(d.col.size());
}

void fail(const char* text) {
  lsqbeep();
  showstatus(text);
}

}  // namespace

// Builds one vertical and one horizontal difference row per block, weights the rows, and leaves
// flatemit to form C from their columns.
int flatfilcmixcyl(const float* model, float cutoff, int robust, int storage, float* xblockf, int xbstride,
                   const int* nblay, float* fval, int* frow, int* fcol, int n, int nlayers, float vhratio,
                   int* fcap) {
  // The entry after the last block of every ring.
  if (nlayers > 0 && nblay[0] >= 1) {
    const float closing = xblockf[nblay[0] - 1] + 31.0f;
    // The bound on nblay[l] keeps the extra entry inside the ring's own column; without it the
    // write would land on the next ring's first boundary.
    for (int l = 0; l < nlayers; ++l)
      if (nblay[l] >= 0 && nblay[l] < xbstride) xblockf[static_cast<size_t>(l) * xbstride + nblay[l]] = closing;
  }
  const float r = vhratio * vhratio;
  const float depth = std::sqrt(invset.dampdepth);
  // The squares of cv and ch add up to dampdepth, so vhratio only shifts weight between the
  // directions: a ratio of 2 gives r = 4 and shares of 0.8 vertical and 0.2 horizontal.
  const float cv = std::sqrt(r / (1.0f + r)) * depth;
  const float ch = std::sqrt(1.0f / (1.0f + r)) * depth;

  FlatDiffRows v, h;
  v.start.assign(static_cast<size_t>(n) + 1, 0);
  h.start.assign(static_cast<size_t>(n) + 1, 0);
  const long long hcap = 8LL * n + 8;
  int first = 1;  // first block of the ring
  for (int l = 0; l < nlayers; ++l) {
    const int nb = nblay[l];
    if (static_cast<long long>(h.col.size()) + 2LL * (nb > 0 ? nb : 0) >= hcap) {
      fail("Insufficient space for horizontal filter!");
      // Leaves a well-formed empty filter behind: equal row starts mean no entries, and the count
      // 2 is zero entries + 2.
      for (int i = 0; i <= n; ++i) frow[i] = 1;
      *fcap = 2;
      return 1;
    }
    for (int k = 0; k < nb; ++k) {
      const int b = first + k;
      if (b > n) break;
      // The last block couples back to the first: in a ring of blocks 5 to 8, row 8 holds -ch at 8
      // and +ch at 5.
      const int right = (k == nb - 1 && nb > 1) ? first : b + 1;
      addrow(h, b, n, {{b, -ch}, {right, ch}});
      // b + nb is the same place in the next ring because first advances by nb. The last ring has
      // no inner neighbour, but its empty row still records start[b].
      if (l < nlayers - 1)
        addrow(v, b, n, {{b, -cv}, {b + nb, cv}});
      else
        addrow(v, b, n, {});
    }
    first += nb > 0 ? nb : 0;
  }
  // Rows past the rings, if any, stay empty.
  for (int b = 1; b <= n; ++b) {
    // These rows still hold the initial 0; carrying the previous end forward keeps the starts from
    // decreasing.
    if (v.start[b] < v.start[b - 1]) v.start[b] = v.start[b - 1];
    if (h.start[b] < h.start[b - 1]) h.start[b] = h.start[b - 1];
  }

  FlatFilterWeights wt;
  wt.model = model;
  wt.cutoff = cutoff;
  wt.robusttype = robust != 0 ? 1 : 0;
  flatrowweights(wt, n, v);
  flatrowweights(wt, n, h);
  if (storage > 4 && robust != 0) showstatus("Flatness filter in row format");

  // Row i of the upper form reaches the block below it in the next ring and
  // round its own ring to the ring's last block.
  std::vector<int> reach(static_cast<size_t>(n) + 1, 0);
  first = 1;
  for (int l = 0; l < nlayers; ++l) {
    for (int k = 0; k < nblay[l] && first + k <= n; ++k) reach[first + k] = nblay[l];
    first += nblay[l] > 0 ? nblay[l] : 0;
  }
  // One ring length covers both couplings: with blocks 5 to 8, row 5 reaches 9, its vertical
  // partner, which lies beyond 8, the block that closes the ring. The end is clipped to n for the
  // last ring.
  auto span = [&](int i) {
    const int to = i + reach[i];
    return FlatRowSpan{to > n ? n : to, n, n};
  };
  return flatemit(flatcolumns(v, n), flatcolumns(h, n), n, storage, span, {}, FlatCapacityCheck::percolumn, fval,
                  frow, fcol, fcap);
}

void setflatfil(int p, int nblocks, int k, int* frow, int* fcol, float* fval, float w3, float w1, float w2,
                float w4) {
  const float weight[4] = {w1, w2, w3, w4};
  // The copies read set 1 before its own scaling, so w1 must be applied last; otherwise every
  // other set would carry w1 too. With nblocks = 4 and k = 10, set 3 gets columns + 8 and row
  // starts + 20.
  for (int s = 2; s <= p && s <= 4; ++s) {
    const size_t shift = static_cast<size_t>(s - 1) * static_cast<size_t>(k);
    for (int q = 0; q < k; ++q) {
      fval[shift + q] = fval[q] * weight[s - 1];
      fcol[shift + q] = fcol[q] + (s - 1) * nblocks;
    }
    for (int i = 0; i < nblocks; ++i)
      frow[static_cast<size_t>(s - 1) * nblocks + i] = frow[i] + static_cast<int>(shift);
  }
  const int sets = p < 4 ? p : 4;
  frow[static_cast<size_t>(sets) * nblocks] = sets * k + 1;
  for (int q = 0; q < k; ++q) fval[q] *= w1;
}
