// The rules by which Setmodel shapes the blocks of its layers: block widths,
// the last layer, the three coarsening passes, smoothing between layers and
// equal widths. For forward/, and for setmodelsens of draw/, which smooths
// its own layouts with the same rule.
//
// Every rule works on a BlockTable, the column-major boundary table of a
// layout, and keeps the total number of blocks V up to date.
#pragma once

#include <vector>

// The boundary table of a layout under construction.
struct BlockTable {
  int* xb = nullptr;     // boundary table, column-major with leading dimension stride
  int* nblay = nullptr;  // blocks per layer, 0-based by layer - 1
  int stride = 0;        // entries per layer column
  int xbmax = 0;         // entries of xb
  int iss = 0;           // electrodes: the open edges are -29 and iss + 30

  int& at(int j, int k) const;             // entry j (1-based) of layer k (1-based)
  std::vector<int> inner(int k) const;     // inner boundaries of layer k (entries 2 .. nb)
  // Writes layer k from its inner boundaries: 0 done; 1 an inner boundary
  // would lie at position xbmax or beyond (or beyond the layer's column), with
  // the position in *pos; 2 the closing entry would.
  int setlayer(int k, const std::vector<int>& inner, int* pos = nullptr);
  int total(int nlayers) const;            // blocks of layers 1 .. nlayers
};

// Widths of the blocks (extended model, or blockwidth of 2 or more). For the
// extended model every layer is rewritten; result as setlayer (and *failk
// the layer). Other layouts only shrink their layers.
int applyblockwidth(BlockTable& t, int nlayers, int extmod, int blockwidth, int* failk, int* pos);

// Coarsening pass 1 from the deepest layer up to layer 3 while V > limit.
void coarsenpass1(BlockTable& t, int nlayers, int mdata, float limit, int& V);
// Rule H: roughly halves the blocks of layer k.
void halvelayer(BlockTable& t, int k, int& V);
// Coarsening passes 2 and 3 and the removal of a poor last layer (never
// below kMinModelLayers); r is the block limit factor.
void coarsenpass23(BlockTable& t, int& nlayers, int mdata, float limit, float r, int& V);
// Smoothing of the boundaries between neighbouring layers (outwards only).
void smoothlayers(BlockTable& t, int nlayers);
// Equal block widths (allowmore and samewidth on); the total stays within
// maxblocks. Returns the new total.
int equalwidths(BlockTable& t, int nlayers, int blockwidth, int maxblocks);
