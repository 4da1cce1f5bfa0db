// Normal equations out of core: J^T J (or J^T W J) formed in pieces and
// written straight to the HessianFile, never held whole in memory.
//
//   calnormeqbuf    level 2: Jacobian in memory, packed rows streamed out in
//                   pieces of 32 rows (upper form);
//   calnormeqdisk   levels 3 and 4: Jacobian in the JacobianFile, panels of
//                   rows sized from the whole budget memlimit (upper form);
//   calnormeqdiskw  level 5: as calnormeqdisk with blocks sized from the free
//                   budget memlimit - memused, written in the lower form that
//                   the level-5 Cholesky solve reads.
//
// Every element is a dot product of two float32 rows over the mdata data,
// summed in extended precision in the order of the data and stored as float64
// (each piece of work formed by all the worker threads, with the same result):
// calnormeqbuf and calnormeqdisk give calnormeq's file byte for byte. In the
// weighted form (weighted non-zero; weights are the mdata per-datum weights of
// calrhs) element (i, k) is the unweighted row i times the row w(j) J(k, j),
// each product of the latter rounded to float32, as in calnormeq. The disk
// routines keep that weighted copy of the Jacobian in the scratch file
// rjxxxxxx.dat of the buffer folder. calnormeqdiskw forms the elements of its
// later blocks as the unweighted block row times the weighted earlier row, the
// mirror of calnormeq's product, so its weighted matrix agrees only to the
// float32 rounding of the weighted copy.
//
// The HessianFile is complete only on 0; after a failure or a stop it holds a
// part. Every routine raises the process priority while it runs.
#pragma once

#include <cstdint>

// Progress lines follow the work in panels of kDotCols rows.
// Results: 0 done; 1 the HessianFile cannot be created, a buffer cannot be had
// (message after a beep), the JacobianFile cannot be opened or read (weighted
// form), or a write is short; 113 stopped at a progress point (every 32 rows).
// The weighted form multiplies the caller's Jacobian by the weights in place:
// it holds W J afterwards (not when the call fails before it starts).
int calnormeqbuf(const char* jacobianpath, const float* weights, int weighted, int n, float* jacobian,
                 int mdata, const char* hesspath);

// Results: 0 done; 1 a buffer cannot be had (beep and "Error in memory
// allocation. Press Q to continue."), a file cannot be opened, or a read or
// write is short; 113 stopped. rjxxxxxx.dat is deleted on every exit.
int calnormeqdisk(const float* weights, int weighted, int n, int mdata, const char* hesspath,
                  const char* jacobianpath);

// Results: 0 done; 1 a buffer cannot be had (beep and the memory message), a
// file cannot be opened, a read is short, or a write is short (after a beep);
// 113 stopped. rjxxxxxx.dat is deleted after a weighted call that finished;
// otherwise it stays for the main frame, which deletes the work files at exit.
int calnormeqdiskw(const float* weights, int weighted, int n, int mdata, const char* hesspath,
                   const char* jacobianpath);

// Panel height of calnormeqdisk for the budget memlimit: the smaller of n div 2
// and ((budget - 256) div 4) div (2 (n + mdata)), at least 1. Its buffers, two
// panels of float32 rows and one of float64 packed rows, take about the budget.
int64_t normeqpanelrows(int64_t budget, int n, int mdata);

// Block height c of calnormeqdiskw for the free budget: the smaller of
// ((3 available) div 16) div (2 (n + mdata)) - 2 and n div 2 - 1, at least 2.
// Its buffers, n x c float64 and 2c float32 rows, take about three quarters of
// what is free. Later blocks hold c - 1 rows; the first 2 (c - 1) in the plain
// form and c - 1 in the weighted form.
int64_t normeqblockrows(int64_t available, int n, int mdata);
