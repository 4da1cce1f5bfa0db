// The borehole model's flatness filter: its difference operators and
// borehole factors; the product comes from the shared row-form emitter.
#include "borehole/flatfilbor.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "data/progress.h"
#include "lsq/flatfilterrows.h"

// Builds the flatness filter of a layered block model in two steps. First each block gets a
// vertical and a horizontal difference row, the vertical one strengthened near boreholes by the
// factor computed here; then the rows are weighted, turned into columns and multiplied out by the
// shared emitter. The weights must be applied before the columns are formed, since the emitter
// sees only the columns.
float besideboreholes(int q, int boremodel, int nbore, const int* xlocbor, float edge, float next) {
  // With boremodel above 0, blocks 6 and 7 both count as column 3.
  const int y = boremodel > 0 ? q / 2 : q;
  float f = 1.0f;
  for (int b = 0; b < nbore; ++b) {
    const int p = xlocbor[b];
    // For a borehole at 5, columns 4 and 5 take edge, 3 and 6 take next. Factors of several
    // boreholes multiply: with another at 7, column 5 gets edge * next.
    if (y == p || y == p - 1) f *= edge;
    else if (y == p + 1 || y == p - 2) f *= next;
  }
  return f;
}

namespace {

int operatorfull(const char* what, int entries, int maxdx, int nblocks, int nlayers, int* frow, int* fcap) {
  // Leaves a valid empty filter: all row starts are equal, and the capacity is the last start + 1
  // = 2.
  for (int i = 0; i <= nblocks; ++i) frow[i] = 1;
  *fcap = 2;
  char text[200];
  std::snprintf(text, sizeof text, "Insufficient space for %s filter! %s %d  maxdx %d  nblocks %d  nlayers %d", what,
                what[0] == 'v' ? "kdz" : "kdx", entries, maxdx, nblocks, nlayers);
  msgbeep();
  showstatus(text);
  return 1;
}

}  // namespace

int flatfilbor(const float* model, float cutoff, int robust, int boremodel, int boredamp, int nbore,
               const int* xlocbor, int lsqmethod, const int* nblay, int nblocks, int nlayers, float vhratio,
               float* fval, int* frow, int* fcol, int* fcap) {
  const int n = nblocks;
  const int maxdx = 4 * (n + 1);
  const float h2 = vhratio * vhratio;
  // The squares of av and ah add up to 1: vhratio 1 gives 0.707 for both, vhratio 2 gives 0.894
  // and 0.447.
  const float av = std::sqrt(h2 / (h2 + 1.0f));
  const float ah = std::sqrt(1.0f / (h2 + 1.0f));

  // Difference rows by block: the vertical one to the block below, the
  // horizontal one to the right-hand neighbour.
  FlatDiffRows cv, ch;
  cv.start.assign(static_cast<size_t>(n) + 1, 0);
  ch.start.assign(static_cast<size_t>(n) + 1, 0);
  int b = 0;
  for (int l = 0; l < nlayers; ++l) {
    const int m = nblay[l];
    // The test on b keeps the row starts within bounds if the layers add up to more than nblocks.
    for (int q = 0; q < m && b < n; ++q, ++b) {
      cv.start[static_cast<size_t>(b)] = static_cast<int>(cv.col.size());
      ch.start[static_cast<size_t>(b)] = static_cast<int>(ch.col.size());
      // The block below is b + m, which relies on the next layer having its blocks in the same
      // columns. Blocks of the last layer get an empty row.
      if (l + 1 < nlayers && b + m < n) {
        const float f = boredamp == 1 ? besideboreholes(q, boremodel, nbore, xlocbor, 1.4f, std::sqrt(1.4f)) : 1.0f;
        // Columns are 1-based: with 4 blocks in the layer, b = 1 couples columns 2 and 6. The
        // factor f scales the row, so it enters the product squared, 1.96 for 1.4.
        cv.col.insert(cv.col.end(), {b + 1, b + m + 1});
        cv.val.insert(cv.val.end(), {-f * av, f * av});
        if (static_cast<int>(cv.col.size()) > maxdx)
          return operatorfull("vertical", static_cast<int>(cv.col.size()), maxdx, n, nlayers, frow, fcap);
      }
      // The last block of a layer has no right-hand neighbour; without this test it would be
      // coupled to the first block of the next layer.
      if (q + 1 < m) {
        ch.col.insert(ch.col.end(), {b + 1, b + 2});
        ch.val.insert(ch.val.end(), {-ah, ah});
        if (static_cast<int>(ch.col.size()) > maxdx)
          return operatorfull("horizontal", static_cast<int>(ch.col.size()), maxdx, n, nlayers, frow, fcap);
      }
    }
  }
  cv.start[static_cast<size_t>(n)] = static_cast<int>(cv.col.size());
  ch.start[static_cast<size_t>(n)] = static_cast<int>(ch.col.size());

  FlatFilterWeights wt;
  wt.model = model;
  wt.cutoff = cutoff;
  wt.robusttype = robust != 0 ? 1 : 0;
  flatrowweights(wt, n, cv);
  flatrowweights(wt, n, ch);
  const FlatColumns colv = flatcolumns(cv, n), colh = flatcolumns(ch, n);

  if (lsqmethod > 4) showstatus("Flatness filter in row format");
  // Every row of the upper form runs to the last block.
  auto span = [n](int) { return FlatRowSpan{n, n, n}; };
  return flatemit(colv, colh, n, lsqmethod, span, {}, FlatCapacityCheck::perentry, fval, frow, fcol, fcap);
}
