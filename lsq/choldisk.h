// Cholesky solves out of core (storage levels 4 and 5): the normal-equation
// matrix stays in the HessianFile, is copied with its damping and roughness
// terms into a scratch file of the buffer folder, factorised there and solved
// by forward and backward substitution.
//
//   lsqcholdisk   level 4: upper-form HessianFile, stdio files, scratch file
//                 cholarr1.xxx, (n + 1)^2 / 4 values of remainders in memory;
//   lsqcholdiskw  level 5: lower-form HessianFile, files by descriptor written
//                 through, scratch file cholarrb.xxx, a buffer of about three
//                 quarters of the free budget memlimit - memused.
//
// Both solve (A + lambda B) dx = g - lambda t with lambda = s.fmarq as given
// (no adjustment of the factor) and, for the fields of s they read:
//   B = F + D, F the FlatFilter (s.fval, s.frow, s.fcol; upper form at level
//   4, lower form at level 5) with its diagonal balanced against its rows
//   (lsq/filterdiag.h), D diagonal with
//     w(i) - 1                                  when s.weights is not null,
//     + 1                                       when s.marqoccam is 1,
//     + limitweight(upper, lower, ref(i), m(i)) when s.limitres is 1;
//   t = F u when s.filtertype is 1 (u = ln m, or m itself when s.linear is 1),
//   else 0. F u takes each stored entry (i, k, v) for (i, k) and, off the
//   diagonal, for (k, i).
// The other fields of s (matrix, the extra damping, the last-parameter switch)
// are not read. The HessianFile is only read, so it may be solved again with
// another damping factor. dx (n float32) is written only on success; the
// scratch file is deleted on every exit. Error boxes have the caption "Error
// Message", the warning icon and the owner window; other texts go to the
// status line. Both raise the process priority while they run.
#pragma once

#include <cstdint>

#include "lsq/lsqsolve.h"
#include "platform/types.h"

// Results: 0 solved; 1 a work vector or the remainder buffer cannot be had, or
// the stop flag is already set as the factorisation starts (no message); 2 the
// HessianFile or the scratch file cannot be opened, read or written (error box
// naming the file), or a pivot is not above 0 (a beep and "Matrix not positive
// definite" while rows are factorised in groups of 16; "%4d %6d %8.4f   Matrix
// not positive definite" with the row, the 1-based position of its diagonal in
// the upper form and the pivot for the n mod 16 rows after the groups);
// kLsqNotFinite (a right-hand side that is not all finite numbers); 113 stopped.
int lsqcholdisk(const LsqSystem& s, const char* hesspath, plat::Window window = nullptr);

// Results: 0 solved; 1 the free budget gives fewer than 16 n values ("CB - Too
// little memory!") or a buffer cannot be had ("CB - Error in allocation of
// memory for a %d" with the values asked); 2 the HessianFile cannot be opened
// (error box), or a pivot is not above 0 or above 1e32 ("CB-Matrix not
// positive definite 1 :- ..." while the leading rows are factorised in memory,
// "CB-Matrix not positive definite 2 :- ..." in the blocks after them, with the
// row, the 1-based position of its diagonal in the lower form, the matrix
// element and the pivot); 3 the scratch file cannot be created, read or written
// (error box); 4, 7, 8 the scratch file cannot be opened again for the first
// phase, the second phase or the substitutions; 5, 6 the first or second half
// buffer of the second phase cannot be had (a beep and "CB-Error in allocation
// of memory for arow %d"); kLsqNotFinite (a right-hand side that is not all
// finite numbers); 113 stopped.
int lsqcholdiskw(const LsqSystem& s, const char* hesspath, plat::Window window = nullptr);

// Values of the level-5 buffer for the free budget: (3 available) div 32; when
// that is above both n(n + 1) div 6 - 1 (a third of the packed matrix) and
// 16 n, the larger of these two. Below 16 n the solve refuses with "CB - Too
// little memory!".
int64_t choldiskwbuffer(int64_t available, int n);
