// The pieces every flatness filter shares: difference rows with their robust
// weights, their column lists, and the product F = Cv^T Wv Cv + Ch^T Wh Ch
// emitted row by row into one triangle of the FlatFilter row form.
#pragma once

#include <functional>
#include <vector>

#include "lsq/flatfilter.h"

// A sparse matrix of difference rows, one row per block (1-based rows).
struct FlatDiffRows {
  std::vector<int> start;     // size n + 1, 0-based: entries of row r at start[r - 1] .. start[r] - 1
  std::vector<int> col;       // 1-based block numbers, ascending within a row
  std::vector<float> val;
  std::vector<float> weight;  // size n + 1, by row number; 1 unless weighted
};

// The row weights of c from wt (robust type, cutoff, model, per-block region
// weights): 1 / sqrt(c^2 + rho^2) with rho the row times the model (type 2
// adds 2c^2 / (c^2 + rho^2)^2); a row whose rho and cutoff are both 0 keeps 1.
void flatrowweights(const FlatFilterWeights& wt, int n, FlatDiffRows& c);

// The rows of each column in ascending row order, with the value and the
// value times the row weight.
struct FlatColumns {
  std::vector<int> start;  // size n + 1, 0-based by column - 1
  std::vector<int> row;
  std::vector<float> val, wval;
};
FlatColumns flatcolumns(const FlatDiffRows& c, int n);

// The columns and product terms a row of the upper form reaches: columns
// i .. to, the vertical term for j - i <= vband and the horizontal one for
// j - i <= hband. The lower form always takes columns 1 .. i with both terms.
struct FlatRowSpan {
  int to = 0, vband = 0, hband = 0;
};
using FlatSpanFn = std::function<FlatRowSpan(int i)>;

// How the emitter watches the capacity of fval and fcol.
enum class FlatCapacityCheck {
  percolumn,  // lower form after every column, upper form after every row (the surface filters)
  perentry,   // after every stored entry (the borehole filter)
};

// Emits F = colv^T Wv colv + colh^T Wh colh (+ diag[i - 1] on the diagonal
// when diag is not empty) in the form of lsqmethod (above 4 lower, else upper
// within span(i)) into fval, frow, fcol; entries that are exactly 0 or not a
// number are skipped. Results: 0 built, frow[n] = stored + 1 and *fcap =
// stored + 2; 1 when the next position reaches the capacity *fcap, after a
// beep and "Insufficient space for flatness filter."; the rows from the one
// being filled on then start at the position after the last stored entry and
// *fcap holds that position + 1.
int flatemit(const FlatColumns& colv, const FlatColumns& colh, int n, int lsqmethod,
             const FlatSpanFn& span, const std::vector<float>& diag, FlatCapacityCheck check,
             float* fval, int* frow, int* fcol, int* fcap);
