// Electrode roles for forward modelling: which electrode positions a data
// set uses, and whether any datum has a current electrode at or next to one
// of its potential electrodes.
#pragma once

// The electrodes of one datum of a standard array (internal code earray;
// first electrode f, 1-based; spacing a in electrode intervals; n factor n):
// 1-based electrode numbers, 0 for an electrode the array lacks (C2 of the
// pole arrays, P2 of pole-pole), and their count (2, 3 or 4).
struct DatumElectrodes {
  int c1 = 0, c2 = 0, p1 = 0, p2 = 0;
  int count = 4;
};
DatumElectrodes standardelectrodes(int earray, int f, int a, float n);

// Marks used[e - 1] = 1 for every electrode e (1..iss) that a datum uses and
// 0 for the others. Per datum: first electrode firstelec (1-based), spacing
// spac (electrode intervals) and n factor nfac; general array (earray 11):
// genidx holds C1, C2, P1, P2 at 4i .. 4i+3 and nelec the electrodes of each
// datum. An electrode number outside 1..iss is not marked. Result: 1 when
// every current electrode of every datum is at least two positions from each
// of its potential electrodes, else 0.
int markelec(int iss, int* used, const int* genidx, int ndata, const int* firstelec, const int* spac,
             const float* nfac, int earray, const int* nelec);

// Sets result to 0 when a current electrode of the datum lies at or next to
// one of its potential electrodes: (C1, P1); with 3 or 4 electrodes (C1, P2);
// with 4 also (C2, P1) and (C2, P2).
void markpairs(int& result, int nelec, int c1, int c2, int p1, int p2);
