// The flatness (roughness) filter F = Cv^T Wv Cv + Ch^T Wh Ch of the block model
// and its builders: flatfil for the regular block layout of the surface arrays,
// flatfilrow for the general array, flatfilgroup for blocks grouped by sharp
// boundaries and flatfilsip with a reference model. One builder, flatfilbuild,
// serves all four; the variants differ only in the options of its records.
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

// The sets of side factors that weight the rows of blocks near the ends of a
// layer: the surface arrays' (flatfil, flatfilsip), the general array's
// (flatfilrow) and the grouped blocks' (flatfilgroup). The last two also
// weight the rows that reach the bottom layer and those of the bottom layer
// more strongly.
enum class FlatFilterSides { surface, row, group };

// Layout and weighting of one build.
struct FlatFilterModel {
  int n = 0;                    // number of model blocks (nblocks)
  int nlayers = 0;
  const int* nblay = nullptr;   // size nlayers; blocks per layer, numbered by layer from the top
  const int* xblock = nullptr;  // column-major (leading dimension xbstride), one column per layer:
                                // block k of a layer spans entries k .. k + 1 (electrode numbers)
  const float* xblockf = nullptr;  // general array: the same table as positions; when set it is
                                   // read in place of xblock
  int xbstride = 0;
  const float* zd = nullptr;    // size nlayers + 1; layer-boundary depths, unit spacings, zd[0] = 0
                                // (read only with dampdepthauto 1)
  float vhratio = 1.0f;         // vertical to horizontal filter ratio h
  float dampdepth = 1.0f;       // growth of the layer weight per layer (dampdepthauto 0)
  int dampdepthauto = 0;        // 1: the layer weight grows with the layer's mean depth
  float psdepthmin = 0.0f;      // smallest pseudodepth of the data set, unit spacings
  const int* group = nullptr;   // size n, 0-based by block - 1: group of each block; when set a
                                // difference row links only blocks of one group, the others keep
                                // their place in the row with the value 0
  FlatFilterSides sides = FlatFilterSides::surface;
  int diffcapacity = 4;         // each first-difference matrix holds diffcapacity (n + 1) entries
  bool robustband = false;      // upper form with robust weights: vertical term for columns
                                // within the largest layer's block count, horizontal for all
};

// Robust and per-block weighting of the filter rows.
struct FlatFilterWeights {
  int regioncount = 0;              // 1: each row is multiplied by regweight of its block
  const float* regweight = nullptr; // size n; per-block row weights
  const float* model = nullptr;     // size n; model values the robust weights are formed from
  float cutoff = 0.0f;              // robust cutoff c
  int robusttype = 0;               // 0 none; 1 w = 1 / sqrt(c^2 + rho^2); 2 adds 2c^2 / (c^2 + rho^2)^2
  float refdamp = 0.0f;             // weight of the reference-model term added to every diagonal
  float refvalue = 0.0f;            // reference model value; with robust weights block i's term is
                                    // refdamp / sqrt(c^2 + (model_i - refvalue)^2), else refdamp
};

// Builds F into fval, frow, fcol (capacity fcap in, klnz + 1 out) in the form of
// lsqmethod. Results: 0 built; 1 a capacity was exceeded, after a beep and the
// status line "Insufficient space for vertical filter!", "... horizontal
// filter!" or "Insufficient space for flatness filter."; the output then holds
// what was stored (frow[n] = stored + 1, fcap = stored + 2) and nothing is
// written beyond position fcap. A row whose robust residual and cutoff are both
// 0 keeps the weight 1, and so does a block's reference term whose model value
// equals the reference value when the cutoff is 0.
int flatfilbuild(const FlatFilterModel& model, const FlatFilterWeights& weights, int lsqmethod,
                 float* fval, int* frow, int* fcol, int* fcap);

// The drivers' call: the layout of ModelGeometry, the weights, and the settings
// dampdepth and dampdepthauto with the data set's smallest pseudodepth.
// regioncount, regweight, model, cutoff and robusttype as in FlatFilterWeights.
int flatfil(int regioncount, const float* regweight, const float* model, float cutoff,
            int robusttype, int lsqmethod, const int* xblock, const int* nblay, float* fval,
            int* frow, int* fcol, int n, const float* zd, int nlayers, float vhratio, int xbstride,
            int* fcap);

// The general array's filter: block boundaries as positions in xblockf, the
// side factors of FlatFilterSides::row, the layer weight growing by dampdepth
// alone, robust type 2 taken as type 1, first-difference rows of 8(n + 1)
// entries, and in the upper form with robust weights the bands of
// FlatFilterModel::robustband. Before the build it sets the right end of the
// last block of every layer to the left boundary of the last block of layer 1
// plus 31; that change stays in the caller's table. regioncount, regweight and
// zd are not read (the drivers pass them as to flatfil).
int flatfilrow(int regioncount, const float* regweight, const float* model, float cutoff,
               int robusttype, int lsqmethod, float* xblockf, const int* nblay, float* fval,
               int* frow, int* fcol, int n, const float* zd, int nlayers, float vhratio,
               int xbstride, int* fcap);

// The filter of blocks grouped by the sharp boundaries (blockgroup, size n,
// from setgroups): a difference row links only blocks of one group, the side
// factors of FlatFilterSides::group, the layer weight growing by dampdepth
// alone, robust type 2 taken as type 1. zd is not read.
int flatfilgroup(const int* blockgroup, int regioncount, const float* regweight,
                 const float* model, float cutoff, int robusttype, int lsqmethod,
                 const int* xblock, const int* nblay, float* fval, int* frow, int* fcol, int n,
                 const float* zd, int nlayers, float vhratio, int xbstride, int* fcap);

// flatfil with a reference model: every diagonal gains the setting refdamp
// times the block's reference weight (1, or with robust weights
// 1 / sqrt(cutoff^2 + (model - refvalue)^2)); the layer weight grows by
// dampdepth alone and robust type 2 is taken as type 1. zd is not read.
int flatfilsip(int regioncount, const float* regweight, float refvalue, const float* model,
               float cutoff, int robusttype, int lsqmethod, const int* xblock, const int* nblay,
               float* fval, int* frow, int* fcol, int n, const float* zd, int nlayers,
               float vhratio, int xbstride, int* fcap);
