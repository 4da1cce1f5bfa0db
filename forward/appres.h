// Electrodes and factors of every datum from its array description, and the
// apparent resistivity (or transfer resistance) of every datum from the
// electrode-pair potentials of the finite-difference modelling.
#pragma once

// What a datum is described by (arrays of mdata, 0-based by datum).
//   firstelec  number E of the first (leftmost) electrode, 1-based
//   spacing    spacing a, in electrode steps
//   nfac       n factor (for the pole-dipole array its sign gives the direction)
// For the general array (earray 11) the electrodes are listed instead:
//   gennelec   electrodes of each datum (2, 3 or 4)
//   gengeofac  geometric factor of each datum
//   genelec    size 4 mdata: C1, C2, P1, P2 of datum i at 4i .. 4i + 3, 1-based

// Apparent resistivity (meastype other than 1: dV x K) or transfer resistance
// (meastype 1: factor x dV) of every datum into out (size mdata, 0-based),
// with dV = V(C1, P1) - V(C1, P2) - V(C2, P1) + V(C2, P2), the terms of an
// absent electrode left out. V comes from pairpot (size npairs + 1, 1-based,
// located by pairoffset, see forward/pairpotentials.h); a pair that is not in
// the table (an electrode outside 1..iss, the same electrode twice, or more
// than sepmax steps apart) counts as potential 0. b is the offset of the
// potential line of the equatorial dipole-dipole array (electrode spacings).
void calappmodfd(float factor, int meastype, const int* pairoffset, const float* pairpot, float* out, int mdata,
                 const int* firstelec, const int* spacing, const float* nfac, int earray, float b,
                 const float* gengeofac, const int* gennelec, const int* genelec, int iss, int sepmax);

// Electrodes (1-based numbers) and the factor f of every datum, for every
// array type but the general array; out arrays of mdata, 0-based by datum.
// f is the datum's geometric factor divided by -pi (formed in double, stored
// as float); with meastype 1 every f is -factor / 3.14159 instead. Electrodes
// the array type does not have are not written. Returns the number of
// electrodes of the array type: 2 (C1, P1), 3 (C1, P1, P2) or 4.
int datumelec(float factor, int meastype, int earray, int mdata, const int* firstelec, const int* spacing,
              const float* nfac, int* c1, int* p1, int* c2, int* p2, float* f, float b);
