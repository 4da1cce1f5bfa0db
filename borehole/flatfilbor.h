// The flatness filter of the cross-borehole block model (flatfilbor).
#pragma once

// The factor of a block q-th in its layer (0-based) beside the boreholes
// (xlocbor, nbore entries; block columns halved when boremodel > 0): edge for
// each borehole the block's column borders (column xlocbor or xlocbor - 1),
// next for each borehole one column further out (xlocbor + 1 or xlocbor - 2).
float besideboreholes(int q, int boremodel, int nbore, const int* xlocbor, float edge, float next);

// Builds F = Cv^T Wv Cv + Ch^T Wh Ch of the borehole block model (layers of
// nblay[l] blocks, numbered layer by layer) into the FlatFilter row form of
// lsq/flatfilter.h: vertical differences of each block with the block below,
// weighted sqrt(h^2 / (h^2 + 1)) (h = vhratio), horizontal differences of
// neighbours in a layer, sqrt(1 / (h^2 + 1)). With boredamp 1 the vertical
// rows of the two block columns beside each borehole (xlocbor, nbore entries;
// block columns halved when boremodel > 0) are multiplied by 1.4 and those of
// the next columns out by sqrt(1.4). With robust non-zero every difference
// row is weighted 1 / sqrt(cutoff^2 + (row . model)^2). lsqmethod above 4
// stores the lower triangle (and shows "Flatness filter in row format"),
// else the upper one. fcap: capacity of fval and fcol in, last row start + 1
// out. Returns 0 built; 1 when a capacity was exceeded (after a beep and the
// status line), with frow[nblocks] and *fcap set from what was stored.
int flatfilbor(const float* model, float cutoff, int robust, int boremodel, int boredamp, int nbore,
               const int* xlocbor, int lsqmethod, const int* nblay, int nblocks, int nlayers, float vhratio,
               float* fval, int* frow, int* fcol, int* fcap);
