// The flatness (roughness) filter F = Cv^T Wv Cv + Ch^T Wh Ch of the block model
// and its builder flatfil for the regular block layout of the surface arrays.
//
// FlatFilter row form, all positions and column numbers 1-based: the entries of
// row i (1-based) occupy positions frow[i - 1] .. frow[i] - 1; position p is
// stored at fval[p - 1] and fcol[p - 1]; frow[0] = 1 and frow[n] = klnz =
// stored entries + 1. Exactly one triangle of the symmetric F is stored, the
// diagonal included: the upper form (row i holds columns i..n, ascending, its
// diagonal first) for lsqmethod 1 to 4, the lower form (row i holds columns
// 1..i, its diagonal last) for lsqmethod 5. An entry whose value is exactly 0 or
// not a number is never stored, so a row may be empty and a diagonal missing.
#pragma once

#include <cstddef>
#include <vector>

struct FlatFilter {
  std::vector<float> fval;  // size fcap; value of each stored entry, position p at index p - 1
  std::vector<int> frow;    // size n + 1; 1-based position of the first entry of each row, then klnz
  std::vector<int> fcol;    // size fcap; 1-based column number of each stored entry
  int fcap = 0;             // positions allotted to fval and fcol; after a build klnz + 1

  // Allots room for n parameters with perparam entries each (the surface
  // driver allots 6).
  void allot(int n, int perparam = 6) {
    fcap = n * perparam;
    fval.assign(static_cast<size_t>(fcap), 0.0f);
    fcol.assign(static_cast<size_t>(fcap), 0);
    frow.assign(static_cast<size_t>(n) + 1, 1);
  }
  int klnz() const { return frow.empty() ? 1 : frow.back(); }
};

// Layout and weighting of one flatfil build.
struct FlatFilterModel {
  int n = 0;                    // number of model blocks (nblocks)
  int nlayers = 0;
  const int* nblay = nullptr;   // size nlayers; blocks per layer, numbered by layer from the top
  const int* xblock = nullptr;  // column-major (leading dimension xbstride), one column per layer:
                                // block k of a layer spans entries k .. k + 1 (electrode numbers)
  int xbstride = 0;
  const float* zd = nullptr;    // size nlayers + 1; layer-boundary depths, unit spacings, zd[0] = 0
  float vhratio = 1.0f;         // vertical to horizontal filter ratio h
  float dampdepth = 1.0f;       // growth of the layer weight per layer (dampdepthauto 0)
  int dampdepthauto = 0;        // 1: the layer weight grows with the layer's mean depth
  float psdepthmin = 0.0f;      // smallest pseudodepth of the data set, unit spacings
};

// Robust and per-block weighting of the filter rows.
struct FlatFilterWeights {
  int regioncount = 0;              // 1: each row is multiplied by regweight of its block
  const float* regweight = nullptr; // size n; per-block row weights
  const float* model = nullptr;     // size n; model values the robust weights are formed from
  float cutoff = 0.0f;              // robust cutoff c
  int robusttype = 0;               // 0 none; 1 w = 1 / sqrt(c^2 + rho^2); 2 adds 2c^2 / (c^2 + rho^2)^2
};

// Builds F into fval, frow, fcol (capacity fcap in, klnz + 1 out) in the form of
// lsqmethod. Results: 0 built; 1 a capacity was exceeded, after a beep and the
// status line "Insufficient space for vertical filter!", "... horizontal
// filter!" or "Insufficient space for flatness filter."; the output then holds
// what was stored (frow[n] = stored + 1, fcap = stored + 2) and nothing is
// written beyond position fcap. A row whose robust residual and cutoff are both
// 0 keeps the weight 1.
int flatfilbuild(const FlatFilterModel& model, const FlatFilterWeights& weights, int lsqmethod,
                 float* fval, int* frow, int* fcol, int* fcap);

// The drivers' call: the layout of ModelGeometry, the weights, and the settings
// dampdepth and dampdepthauto with the data set's smallest pseudodepth.
// regioncount, regweight, model, cutoff and robusttype as in FlatFilterWeights.
int flatfil(int regioncount, const float* regweight, const float* model, float cutoff,
            int robusttype, int lsqmethod, const int* xblock, const int* nblay, float* fval,
            int* frow, int* fcol, int n, const float* zd, int nlayers, float vhratio, int xbstride,
            int* fcap);
