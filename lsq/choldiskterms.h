// Steps shared by the two out-of-core Cholesky solves: the damping and
// roughness terms added to each matrix row, the right-hand side, the
// substitutions with a lower-form factor read in blocks, and error boxes.
#pragma once

#include <cstdint>
#include <functional>

#include "lsq/lsqsolve.h"
#include "platform/types.h"

// Adds lambda B to row i (1-based) of the matrix, whose values hold the
// consecutive columns first .. last: the diagonal terms of D and lambda v for
// every stored filter entry (i, k, v) of row i (entries outside the columns of
// the row belong to the other triangle's form and are not added), the
// diagonal v taken from fdiag (filterdiagonal, lsq/filterdiag.h).
void adddiskterms(const LsqSystem& s, const double* fdiag, int64_t i, double* row, int64_t first, int64_t last);

// b = g - lambda F u when s.filtertype is 1, else g (n values), F with the
// diagonal fdiag. False when the work vector cannot be had.
bool diskrhs(const LsqSystem& s, const double* fdiag, double* b);

// Reads the lower-form rows k0 .. k1 (1-based, consecutive in the file) into
// buf; false on a short read.
using LowerRowReader = std::function<bool(int64_t k0, int64_t k1, double* buf)>;

// L y = b (forward, rows 1 to n) or L^T x = y (backward, rows n to 1) in
// place in b, with the rows of L read in blocks of at most cap values (cap at
// least n). False when a read fails (b is then partly solved).
bool forwardlower(int64_t n, double* b, double* buf, int64_t cap, const LowerRowReader& read);
bool backwardlower(int64_t n, double* b, double* buf, int64_t cap, const LowerRowReader& read);

// Sum over l < len of a[l] b[l] in float64, four partial sums.
double dotpartial(const double* a, const double* b, int64_t len);

// Shows an error box with the formatted text.
__attribute__((format(printf, 2, 3))) void diskerrorbox(plat::Window owner, const char* format, ...);
