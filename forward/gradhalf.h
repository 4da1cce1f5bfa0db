// The Jacobian of a homogeneous half-space from a support file: the
// sensitivities of surface electrode pairs to the cells of a fixed depth
// series, summed over the model blocks and combined into the data's Jacobian
// rows, without forward modelling.
//
// Support file (little-endian, no padding): four int16 values (layer count NL,
// largest number of electrodes maxelec, record length L in floats, records per
// layer N), NL + 1 float32 depths from 0, then NL x N records of L float32
// values, layer by layer and within a layer by separation s = 1..N. Value k of
// record s is the sensitivity of a pair of electrodes s spacings apart to the
// cell between positions e + k and e + k + 1 (e the left electrode); cells left
// of e, the cell between e - d - 1 and e - d, take the value at k = s + d.
#pragma once

#include <cstdio>

#include "platform/types.h"

// Everything a driver hands to the half-space Jacobian in one call; the
// numbers are the places of the items in its argument list.
struct HalfSpaceCall {
  const float* weight = nullptr;    // 1: size mdata, 0-based: per-datum weight (modes 1 and 2)
  int mode = 0;                     // 2: data variable: 0 log apparent resistivity, 1 resistance,
                                    //    2 apparent resistivity
  float rho = 0.0f;                 // 3: resistivity of the half-space (modes 1 and 2), ohm.m
  int lsqmethod = 1;                // 4: storage level: up to 2 into jac, above 2 into the JacobianFile
  const char* jacpath = nullptr;    // 6: path of the JacobianFile
  int* sepflags = nullptr;          // 7: size maxsep, 0-based: 1 where separation s = index + 1 is used
  int maxsep = 0;                   // 8: largest current-to-potential distance of any datum (steps)
  int query = 0;                    // 9: 1 = memory query
  const int* xblock = nullptr;      // 12: block boundaries in electrode numbers, column-major, one
                                    //     column of ldxblock entries per layer: boundary l (1-based)
                                    //     of layer j at (l - 1) + ldxblock (j - 1)
  const int* nblay = nullptr;       // 13: size nlayers: blocks per layer
  const char* pdpath = nullptr;     // 14: full path of the support file
  int earray = 0;                   // 15: array type
  int nlayers = 0;                  // 16: model layers
  int ldxblock = 0;                 // 18: leading dimension of xblock
  int mdata = 0;                    // 19: datum points
  int iss = 0;                      // 20: electrode positions
  int nlevels = 0;                  // 21: data levels
  const int* perlevel = nullptr;    // 22: size nlevels: data of each level
  const int* firstelec = nullptr;   // 23: size mdata: first electrode of each datum, 1-based
  const int* spacing = nullptr;     // 24: size mdata: spacing a in unit spacings
  const float* nfac = nullptr;      // 25: size mdata: n factor
  float botfactor = 3.0f;           // 26: extra factor of the bottom layer
  float* zd = nullptr;              // 27: out, size nlayers + 1: layer depths from the support file
  float* jac = nullptr;             // 28: out, size nblocks x mdata: block rows of mdata values
  float dipolelen = 0.0f;           // 29: equatorial dipole-dipole: dipole length in unit spacings
  plat::Window mainwnd = nullptr;   // 30: owner of the message boxes
};

// The records of a layer are read first, then the pairs' block sums and the
// data's values are shared among the worker threads (each value written by
// one thread, the same whatever their number).
// Results: 0 the Jacobian is complete (query mode: the number of 4-byte words
// the computation needs); 1 a file, memory or read failure; 2 the data's
// electrodes do not fit the uniform-spacing tables; 3 the support file's
// header is unreadable or unusable (its values must be positive and its
// records long enough for maxelec electrodes and deep enough for maxsep), or
// the line has more electrodes than the file allows. Every failure shows its
// message first. Depths are copied only where the file has them (its leading
// positive depths): deeper entries of zd keep their values.
int gradhalf(const HalfSpaceCall& c);

// Support-file access. mode 0 reads the header (int16 values sign-extended)
// and the nl + 1 depths into depth (room for capacity floats); 1 when a read
// fails. mode 1 reads reclen floats into record; 2 when fewer arrive. Any
// other mode moves skip bytes forward; 3 when that fails.
int readpdw(int& nrec, long skip, std::FILE* f, int mode, float* depth, int capacity, int& maxelec, int& nl,
            int& reclen, float* record);

// Pair index of electrodes (i, j) among the pairs of the listed separations:
// min(i, j) plus the offset of the separation |i - j| (seplist and offsets
// have t entries, 0-based). 0 when |i - j| is not listed (the pair is not in
// the tables). Equal electrodes: a beep, a box "Current & potential
// electrodes are at the same place!" owned by owner, and 1.
int pdpotidx(int i, int j, int t, const int* offsets, const int* seplist, plat::Window owner);
