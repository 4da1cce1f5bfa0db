// Envelope (profile) storage of a sparse symmetric matrix and its in-place
// Cholesky factorisation with forward and back substitution, in single
// precision: the real family and the complex-symmetric twins (real and
// imaginary parts in separate arrays, products without conjugation).
//
// All indices are 1-based and every array is passed at its first element:
// xenv[i - 1] is xenv(i). Row i of the envelope holds the columns
// i - b_i .. i - 1 at the positions xenv(i) .. xenv(i + 1) - 1 of env (env[p - 1]),
// b_i = xenv(i + 1) - xenv(i) its bandwidth; xenv(neqns + 1) = envelope size + 1.
// diag holds the diagonal, and after the factorisation that of L.
#pragma once

// Fills xenv (neqns + 1) for the ordering perm with inverse invp from the
// adjacency (xadj neqns + 1 positions into adjncy, node numbers) and sets
// *maxband to the largest bandwidth. Returns the envelope size.
int envsetup(int neqns, const int* xadj, const int* adjncy, const int* perm, const int* invp, int* xenv,
             int* maxband);

// Adds x to entry (invp(a), invp(b)). Returns 0, or 1 when the entry lies
// outside the envelope (nothing is added).
int envij(int a, int b, float x, float* diag, float* env, const int* invp, const int* xenv);

// Factorises A = L L^T in place. Returns 0, or the row of the first pivot that
// is not positive (or not a number).
int envfac(int neqns, const int* xenv, float* env, float* diag);
// Solves L y = rhs in place; leading zero rows are skipped without reading
// their envelope.
void envfwd(int neqns, const int* xenv, const float* env, const float* diag, float* rhs);
// Solves L^T x = y in place for the rows neqns down to first (the callers pass 1).
void envbck(int neqns, const int* xenv, const float* env, const float* diag, float* rhs, int first);

// The complex twins (envsetup and envij serve them, once per part). A row fails the factorisation when its reduced diagonal
// is exactly 0 (row 1: when both parts are not positive); the root of a pivot
// is the principal complex square root.
int envfacsip(int neqns, const int* xenv, float* envre, float* envim, float* diagre, float* diagim);
void envfwdsip(int neqns, const int* xenv, const float* envre, const float* envim, const float* diagre,
               const float* diagim, float* rhsre, float* rhsim);
void envbcksip(int neqns, const int* xenv, const float* envre, const float* envim, const float* diagre,
               const float* diagim, float* rhsre, float* rhsim, int first);
