// The shared tail of the flatness filters: row weights, column lists and the
// product emitted into the FlatFilter row form.
#include "lsq/flatfilterrows.h"

#include <cmath>

#include "data/progress.h"
#include "lsq/engineservices.h"

// Turns sparse difference rows into the stored triangle of a flatness filter. The row weights must
// be set first, because flatcolumns copies each value times its row weight into wval. flatemit
// then takes the finished column lists, forms each filter entry from one pair of columns, and
// appends the nonzero ones row by row. Row and column numbers are 1-based throughout, while the
// arrays that hold the entries are indexed from 0.
void flatrowweights(const FlatFilterWeights& wt, int n, FlatDiffRows& c) {
  c.weight.assign(static_cast<size_t>(n) + 1, 1.0f);
  const float c2 = wt.cutoff * wt.cutoff;
  for (int r = 1; r <= n; ++r) {
    float w = 1.0f;
    if (wt.robusttype != 0) {
      float rho = 0.0f;
      for (int e = c.start[r - 1]; e < c.start[r]; ++e) rho += c.val[e] * wt.model[c.col[e] - 1];
      const float s = c2 + rho * rho;
      if (s > 0.0f) {
        w = 1.0f / std::sqrt(s);
        // With cutoff 3 and rho 4, s is 25 and w is 0.2; type 2 adds 18 / 625 and gives 0.2288.
        if (wt.robusttype == 2) w = 2.0f * c2 / (s * s) + w;
      }
    }
    if (wt.regioncount == 1) w *= wt.regweight[r - 1];
    c.weight[r] = w;
  }
}

FlatColumns flatcolumns(const FlatDiffRows& c, int n) {
  FlatColumns cl;
  cl.start.assign(static_cast<size_t>(n) + 1, 0);
  for (int col : c.col) ++cl.start[col];
  for (int j = 1; j <= n; ++j) cl.start[j] += cl.start[j - 1];
  const size_t entries = c.col.size();
  cl.row.resize(entries);
  cl.val.resize(entries);
  cl.wval.resize(entries);
  // next holds the free slot of each column. Filling by ascending r keeps the rows of a column
  // sorted, which the merge in addproduct depends on.
  std::vector<int> next(cl.start.begin(), cl.start.end() - 1);
  for (int r = 1; r <= n; ++r) {
    for (int e = c.start[r - 1]; e < c.start[r]; ++e) {
      const int at = next[c.col[e] - 1]++;
      cl.row[at] = r;
      cl.val[at] = c.val[e];
      cl.wval[at] = c.weight[r] * c.val[e];
    }
  }
  return cl;
}

namespace {

// Adds sum over the rows r holding both columns of w_r C(r, i) C(r, j).
void addproduct(const FlatColumns& cl, int i, int j, float& sum) {
  int a = cl.start[i - 1], aend = cl.start[i];
  int b = cl.start[j - 1], bend = cl.start[j];
  while (a < aend && b < bend) {
    if (cl.row[a] < cl.row[b]) {
      ++a;
    } else if (cl.row[b] < cl.row[a]) {
      ++b;
    } else {
      // The weight sits in wval alone, so it enters the product once.
      sum += cl.wval[a] * cl.val[b];
      ++a;
      ++b;
    }
  }
}

}  // namespace

int flatemit(const FlatColumns& colv, const FlatColumns& colh, int n, int lsqmethod,
             const FlatSpanFn& span, const std::vector<float>& diag, FlatCapacityCheck check,
             float* fval, int* frow, int* fcol, int* fcap) {
  const bool lower = lsqmethod > 4;
  const bool perentry = check == FlatCapacityCheck::perentry;
  const int capacity = *fcap;
  int klnz = 1;
  auto full = [&](int row) {  // row (1-based) is the row being filled
    // Closes the current row after the entries it already has and leaves the later rows empty.
    for (int i = row; i <= n; ++i) frow[i] = klnz;
    *fcap = klnz + 1;
    lsqbeep();
    showstatus("Insufficient space for flatness filter.");
    return 1;
  };
  for (int i = 1; i <= n; ++i) {
    frow[i - 1] = klnz;
    int from = i, to = i, vband = 0, hband = 0;
    if (lower) {
      from = 1;
    } else {
      const FlatRowSpan s = span(i);
      to = s.to;
      vband = s.vband;
      hband = s.hband;
    }
    for (int j = from; j <= to; ++j) {
      float sum = 0.0f;
      if (lower || j - i <= hband) addproduct(colh, i, j, sum);
      if (lower || j - i <= vband) addproduct(colv, i, j, sum);
      if (j == i && !diag.empty()) sum += diag[i - 1];
      // NaN compares unequal to 0, so it needs its own test.
      if (sum != 0.0f && !std::isnan(sum)) {
        // The percolumn upper form otherwise tests capacity only at the end of a row, so this
        // stops a long row from writing past the last slot.
        if (klnz > capacity) return full(i);
        fval[klnz - 1] = sum;
        fcol[klnz - 1] = j;
        ++klnz;
        if (perentry && klnz >= capacity) return full(i);
      }
      if (lower && klnz >= capacity) return full(i);
    }
    if (!lower && klnz >= capacity) return full(i);
  }
  frow[n] = klnz;
  *fcap = klnz + 1;
  return 0;
}
