// Pseudodepths and plotting positions: the depth-of-investigation factor
// tables, their look-up, the equatorial and general-array pseudodepths, the
// positions of data and model blocks in a pseudosection, and electrode x at
// a fractional electrode number.
//
// Sections: 1 factor tables, 2 single pseudodepths, 3 positions of a data
// set, 4 electrode positions. Lengths are in unit electrode spacings unless
// stated; single precision throughout with wider intermediates.
#pragma once

// ---- 1. factor tables --------------------------------------------------------
// A table holds at least kDoiTableSize floats: entry k (0..48) is the factor
// for n = k + 1, entry 49 is not set, entry 50 is the factor for n = 0.25
// and entry 51 for n = 0.5.
constexpr int kDoiTableSize = 52;
// Buffer size of the routines that fill a table for their own use.
constexpr int kDoiBufferSize = 150;

void doitabdd(float* t);  // dipole-dipole (and every caller's default)
void doitabpd(float* t);  // pole-dipole
void doitabws(float* t);  // Wenner-Schlumberger

// Factor for the n factor n (not negative; callers pass |n|), linear between
// the table's entries. Above the table (n >= 49) the factors are continued
// with the table's own step, computed on the fly; the table is only read.
float doifac(const float* t, float n);

// ---- 2. single pseudodepths --------------------------------------------------
// Pseudodepth of an equatorial dipole-dipole datum with spacing a and dipole
// length L (both in unit spacings).
float doifaceq(float a, float L);
// Median depth of investigation of a general-array datum over a homogeneous
// half-space, from the distances r1 = C1-P1, r2 = C1-P2, r3 = C2-P1,
// r4 = C2-P2 and its number of electrodes (2, 3 or 4; missing electrodes
// come with large dummy distances). Same unit as the distances.
float gendepth(float r1, float r2, float r3, float r4, int nelec);
// The residual whose root gendepth seeks: K minus the four-electrode term at depth z.
float gendepthfn(float r1, float r2, float r3, float r4, float z, float K);

// ---- 3. positions of a data set ------------------------------------------------
// x location and pseudodepth of every datum as the read-data command stores
// them: electrode 1 at x = 1. firstelec (1-based), spac (unit spacings) and
// nfac are per datum (size ndata, 0-based); earray is the data set's
// earray2; dipratio the equatorial dipole length; nlevels is not used.
void calpslocx(int ndata, float* xloc, float* psd, const int* firstelec, const int* spac,
               const float* nfac, int earray, float dipratio, int nlevels);

// Plotting positions of the data and of the model blocks, electrode 1 at
// x = 0. Arguments:
//   precomputed  size 2 x ndata: pseudodepths, then x (used when plotcode is 0)
//   nelectrodes  number of electrode positions
//   ld           leading dimension (layer stride) of xblock and xblockf
//   zd           layer depths, size nlayers + 1, 0-based, zd[0] = 0, unit spacings
//   unitspac     unit electrode spacing (file length unit)
//   ndata, firstelec (1-based), earray (the data set's code), plotcode (the
//   code whose formulas apply; 0 = take precomputed), spac, nfac: per datum
//   nlayers, nblay (size nlayers, 0-based by layer - 1), xfirst
//   xdata, psd   out, size ndata: x and pseudodepth of each datum
//   xblk, zblk   out, size sum of nblay: x and depth of each block, layer by layer
//   xblock       block boundaries as electrode numbers, column-major (ld), entry
//                j (1-based) of layer k at cmidx(j, k, ld); entries 2..nb are inner
//   xblockf      the same as fractional electrode numbers (used when earray is 11)
//   xelec        electrode x table (not needed for the result)
//   dipratio     equatorial dipole length in unit spacings
// Result: 0 (kOk); 1 when its work arrays cannot be had (outputs untouched).
int setpsdepth(const float* precomputed, int nelectrodes, int ld, const float* zd, float unitspac,
               int ndata, const int* firstelec, int earray, int plotcode, const int* spac,
               const float* nfac, int nlayers, const int* nblay, float xfirst, float* xdata,
               float* psd, float* xblk, float* zblk, const int* xblock, const float* xblockf,
               const float* xelec, float dipratio);
// The positions from layer depths zdm (metres, size nlayers + 1) and inner
// block boundaries xbm (metres, laid out as xblock; not read when earray is 11).
void calpsdepth(const float* precomputed, int nelectrodes, int ld, const float* zdm, float unitspac,
                int ndata, const int* firstelec, int earray, int plotcode, const int* spac,
                const float* nfac, int nlayers, const int* nblay, float xfirst, float* xdata,
                float* psd, float* xblk, float* zblk, const float* xbm, const float* xblockf,
                float dipratio);

// ---- 4. electrode positions ------------------------------------------------------
// x at the fractional electrode number v = tab(i, j) (column-major, ld):
// electrode k = floor(v) (at least 1), or the mean of electrodes k and k + 1
// when v is at least 0.01 past k. Electrodes count from the end of xel
// (electrode 1 is xel[nel - 1]); numbers beyond nel are taken as nel.
float xelecpos(const float* tab, int i, int j, int ld, const float* xel, int nel);
// As xelecpos, but a v below 0.99 gives the mean of electrodes 1 and 2.
float xelecposm(const float* tab, int i, int j, int ld, const float* xel, int nel);
