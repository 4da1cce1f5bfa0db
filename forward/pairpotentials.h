// PairPotentials: the potentials between the electrode pairs of a line that lie
// within sepmax electrode steps of each other, ordered by the left electrode,
// and the table the finite-difference modelling fills with them wavenumber by
// wavenumber.
#pragma once

#include <cstdlib>

// Fills pairoffset (size iss + 1, 1-based by left electrode; slot 0 unused):
// pairoffset[i] = the number of pairs (i', j), i' < j <= min(iss, i' + sepmax),
// whose left electrode i' is smaller than i. Returns the number of pairs.
int pairoffsets(int iss, int sepmax, int* pairoffset);

// 1-based position of pair (i, j) in PairPotentials: pairoffset[i] + (j - i)
// for i < j, the same with i and j swapped for i > j.
int pairpos(const int* pairoffset, int i, int j);

// The pair potentials of one modelling call (size npairs + 1, 1-based),
// read with a guard: a pair the table does not hold (an electrode outside
// 1..iss, the same electrode twice, more than sepmax steps apart) reads as 0
// rather than as some other pair's value.
struct PairLookup {
  const int* offset;
  const float* pot;
  int iss;
  int sepmax;

  float operator()(int i, int j) const {
    if (i < 1 || j < 1 || i > iss || j > iss || i == j || std::abs(i - j) > sepmax) return 0.0f;
    return pot[pairpos(offset, i, j)];
  }
};

// Appends the potentials of one source electrode j (1-based) to the table
// column of wavenumber kindex (1-based) and advances counter (1-based row of
// the next value; it starts at 1 for every wavenumber).
//   direction 0: the electrodes i = max(1, j - sepmax) .. j - 1 (finite
//                differences); 1: i = j + 1 .. min(iss, j + sepmax)
//   field   the potentials of source j; electrode i's value at field[elecat[i - 1]]
//   elecat  size iss, 0-based by electrode: offset of the electrode's value in
//           field (node - 1 for a field in mesh numbering)
//   table   size npairs x nw, column-major, one column of npairs rows per wavenumber
void storepairs(int sepmax, int direction, int iss, int npairs, const float* field, int kindex, int j,
                const int* elecat, float* table, int& counter);
