// The tile kernel of the normal equations: up to kDotRows left rows against
// kDotCols right rows packed side by side, every product summed over the data
// in double-double, the sums of a tile side by side in vector registers.
//
// The kernel is built once per instruction set of x86-64 (lsq/dottile*.cpp,
// each file with its own compiler flags) and chosen at run time from what the
// processor has. This header holds only what those files share.
#pragma once

#include <cstdint>

constexpr int kDotRows = 4;
constexpr int kDotCols = 8;

// tile[r kDotCols + c] = the double-double sum over l < m of left[r ld + l] x
// panel[l kDotCols + c], for r < nleft (1 .. kDotRows) and every lane c.
void dottile(int64_t m, const float* left, int64_t ld, int nleft, const float* panel, double* tile);

// The builds for AVX-512 and for AVX2 with FMA (x86-64 only).
void dottileavx512(int64_t m, const float* left, int64_t ld, int nleft, const float* panel, double* tile);
void dottileavx2(int64_t m, const float* left, int64_t ld, int nleft, const float* panel, double* tile);

// Names of the builds this machine can run, the fastest first, and a test
// hook that forces one of them (nullptr: the fastest); false when the
// machine cannot run it.
const char* const* dottilevariants();
bool dottileforce(const char* name);
