// The quasi-Newton update without the whole Jacobian in memory, and the
// two-term correction of the stored normal equations that goes with every
// quasi-Newton update.
//
// Names of the vectors (float64): dm the model change (n), p = dm / (dm^T dm)
// the scaled change, w the data change and then the prediction error
// e = d - J dm (mdata), u = J^T e with the Jacobian before the update, and
// v = u + (e^T e) p. The updated Jacobian is J' = J + p e^T (parameter-major:
// J'(i, j) = J(i, j) + p(i) e(j)), and its normal equations are
//   J' J'^T = J J^T + p u^T + v p^T,
// element (i, k) gaining p(i) u(k) + v(i) p(k). Every value is formed as the
// in-memory update (lsq/qnupdate.h) forms it, so that both give the same bits.
#pragma once

#include <cstdint>

// Rows per block of the out-of-core update for the free memory given: the
// smaller of n / 3 and ((3 x (freebytes / 4)) / 4) / mdata - 1, at least one
// row and at most n. 64-bit, so that large budgets do not overflow.
int64_t qnblockrows(int64_t freebytes, int mdata, int n);
// Values per chunk of the HessianFile correction: the smaller of
// 3 x (freebytes / 8) / 4 and n(n + 1)/4 + 1, never below one whole row (n),
// so that a chunk always takes at least one row.
int64_t qnchunkvalues(int64_t freebytes, int n);

// The update of the JacobianFile at path (n rows of mdata float32) in three
// passes of blocks of `rows` rows through block (rows x mdata float32):
// pass 1 turns w (the data change on entry) into e; then dm becomes p with
// p(i) = dm(i) x scale (scale = 1 / (dm^T dm), finite); pass 2 forms u and v;
// pass 3 rewrites every block in place with J + p e^T, flushed block by block.
// Results: 0 done; 1 the file cannot be opened, or a block could not be read
// or written whole (after a beep and a status line naming the file). A
// failure in passes 1 and 2 leaves the file as it was; one in pass 3 leaves
// the blocks before it updated.
int qnupdatefile(const char* path, int n, int mdata, double scale, double* dm, double* u, double* v,
                 double* w, float* block, int64_t rows);

// The correction of the packed upper form in memory (n(n + 1)/2 values).
void qncorrectpacked(double* matrix, int n, const double* p, const double* u, const double* v);

// The correction of the HessianFile at path, opened "rb+", in chunks of whole
// rows through buffer (at least n values; `values` of them are used): rows of
// the upper form (columns i..n) or, with lower, of the lower form (columns
// 1..i); each chunk is read, corrected, written back over itself and flushed.
// Results: 0 done; 1 the file cannot be opened or a chunk could not be read
// or written whole (after a beep and a status line naming the file); the
// chunks before the failure are corrected.
int qncorrecthessfile(const char* path, int n, bool lower, const double* p, const double* u, const double* v,
                      double* buffer, int64_t values);
