// The roughness filters of the spectral-IP and cylinder inversion: the filter
// of a cylinder model, whose rings close on themselves, and the block-diagonal
// filter of a model with 2 to 4 parameters per block.
#pragma once

// The filter C = Ch^T Wh Ch + Cv^T Wv Cv of a model of nlayers rings (nblay
// blocks each, n blocks in all) into fval, frow, fcol (FlatFilter row form;
// storage above 4 the lower form, else the upper). Vertical rows couple each
// block with the block at its place in the next ring, horizontal rows with
// the next block of its ring, the last block with the ring's first; the
// weights are sqrt(f^2 / (1 + f^2)) and sqrt(1 / (1 + f^2)) times the square
// root of the setting dampdepth (f the vertical-to-horizontal ratio). With
// robust 1 every row is weighted 1 / sqrt(cutoff^2 + r^2), r the row times
// model. Writes the entry after the last block of every ring in xblockf
// (leading dimension xbstride) as ring 1's last boundary plus 31. *fcap: the
// positions fval and fcol hold on entry, stored entries + 2 on return.
// Results 0, or 1 after a beep and the status line "Insufficient space for
// flatness filter." (or "... horizontal filter!" for rings that hold more
// blocks than n allows).
int flatfilcmixcyl(const float* model, float cutoff, int robust, int storage, float* xblockf, int xbstride,
                   const int* nblay, float* fval, int* frow, int* fcol, int n, int nlayers, float vhratio,
                   int* fcap);

// Turns the filter of one parameter set (nblocks rows, k entries) in place
// into the block-diagonal filter of p sets (2, 3 or 4): set s is set 1 with
// its columns shifted by (s - 1) nblocks and its values times the set's
// weight, w1 to w4 (given in the order w3, w1, w2, w4). The arrays hold p k
// entries and p nblocks + 1 row starts.
void setflatfil(int p, int nblocks, int k, int* frow, int* fcol, float* fval, float w3, float w1, float w2,
                float w4);
