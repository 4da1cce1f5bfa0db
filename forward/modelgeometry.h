// ModelGeometry: the layers and blocks of the inversion model, one
// program-wide instance, built by Setmodel or setmodelgen.
//
// Block boundaries are electrode numbers (electrode 1 = 1). The boundary
// tables are column-major, one column per layer with the layer stride as
// leading dimension: entry j (1-based) of layer k at cmidx(j, k, stride). In a
// layer of nb blocks entry 1 is the open left edge, entries 2 .. nb the inner
// boundaries in increasing order, entry nb + 1 the open right edge; block j
// lies between entries j and j + 1.
#pragma once

#include <vector>

struct ModelGeometry {
  // Capacities, fixed when the arrays are allocated.
  int nlayersmax = 0;  // largest number of layers (28, or 40 with a large memory budget)
  int xbmax = 0;       // entries of xblock and xblockf: max(maxelec + 2, kCylinderStride) x nlayersmax
  int maxblocks = 0;   // largest number of model blocks

  // The layout.
  int nlayers = 0;     // number of layers, 1..nlayersmax
  int nblocks = 0;     // sum of nblay; 0 after a failed layout
  int stride = 0;      // layer stride (leading dimension) of xblock and xblockf
  std::vector<float> zd;       // size nlayersmax + 5, 0-based: zd[0] = 0 the surface, zd[k] the bottom
                               // of layer k; unit electrode spacings
  std::vector<float> zdnew;    // size nlayersmax + 5, indexed as zd: the work copy of zd that the
                               // depth dialog edits, moved into zd once the main frame accepts it
  std::vector<int> nblay;      // size nlayersmax + 5, 0-based by layer - 1: blocks of each layer
  std::vector<int> xblock;     // size xbmax, column-major (stride): boundaries, electrode numbers;
                               // open edges -29 and iss + 30
  std::vector<float> xblockf;  // size xbmax, the same layout as floats: general-array data sets
                               // (fractional electrode numbers, electrodes sorted by x)
};

extern ModelGeometry modelgeom;

// The fewest layers a surface model has: the forward mesh lays the first two
// layers out in rows of their own (setmeshrows), so every layout (Setmodel,
// setmodelgen) gives at least this many, however few data reach depth.
constexpr int kMinModelLayers = 2;

// The layer stride a cylinder model of the most ring electrodes (128) needs:
// 2 x 128 blocks and the entry after the last.
constexpr int kCylinderStride = 257;

// Sizes the arrays of g for the capacities (xbmax = max(maxelec + 2,
// kCylinderStride) x nlayersmax), zeroes them and clears the layout. Result: 0 (kOk); 1 when a
// capacity is not positive or the memory cannot be had (g then holds no arrays).
int allocmodelgeometry(ModelGeometry& g, int nlayersmax, int maxelec, int maxblocks);
