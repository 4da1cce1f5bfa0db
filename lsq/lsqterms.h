// The terms that the in-memory solves share (lsqsolve, lsqcholtl, lsqcholsip,
// lsqcholbar): the damping factor of a call, the damping and the filter added
// to the packed matrix, the roughness of the model in the right-hand side, and
// the factorisation with the substitutions. Used by the solves of lsq/ and
// the spectral-IP solve lsqchol.
#pragma once

#include "lsq/lsqsolve.h"
#include "platform/memory.h"

// The parameter weight w of parameter i (0-based): 1 without weights.
inline double paramweight(const LsqSystem& s, int i) { return s.weights ? s.weights[i] : 1.0; }

// Every pair of successive model values within 0.1 % of the second.
bool uniformmodel(int n, const float* m);

// The damping factor and the forms of one call of lsqsolve (and of the
// spectral-IP solves): under the setting marqlev the combined type becomes 3
// and the smoothing is off; otherwise with smoothing or a combined type lambda
// is halved, or divided by 3 for smoothing with combined type 1 on a model that
// is not uniform (kept for combined type 2 there, and for smoothing alone on a
// uniform model).
struct LsqForms {
  float lambda = 0;
  int combined = 0;   // marqoccam, or 3 under marqlev
  int smoothing = 0;  // filtertype, or 0 under marqlev
  bool marqlev = false;
};
LsqForms lsqforms(const LsqSystem& s);

// Diagonal damping of parameter i (0-based) before the filter: the extra
// damping, the range limit (limitres 1) and lambda for the combined types given.
double diagdamping(const LsqSystem& s, int i, float lambda, bool combined);

// The damping of every row: diag[i - 1] receives the diagonal damping of row i
// (with lambda for combined types 1 and 3, lambda x lastfactor for the last
// parameter under its switch, one more lambda under marqlev), and the filter
// of row i, lambda F / sqrt(w(i)) plus 0.025 lambda F on its diagonal for
// combined type 2 when occamterm is set, goes into filterdamp (one value per
// filter position) or, when filterdamp is null, straight into the packed
// matrix. Rows of the last parameter under its switch, and all rows under
// marqlev, take no filter. The diagonal damping is not added to the matrix.
// fdiag: the filter's diagonal from filterdiagonal (lsq/filterdiag.h), read
// in place of the stored one; null for the stored values.
void filterdamping(const LsqSystem& s, const LsqForms& f, bool occamterm, double* diag, float* filterdamp,
                   const double* fdiag = nullptr);

// y = F x over the symmetric filter whose values are coeffs (one per filter
// position); row n is left out under the last-parameter switch. fdiag as in
// filterdamping. false when the work vector cannot be had.
bool filterproduct(const LsqSystem& s, const float* coeffs, const double* x, plat::WorkBuffer<double>& y,
                   const double* fdiag = nullptr);

// b -= lambda F x with x the logarithms of the model values, or under the
// linear switch the values less offset; fdiag as in filterdamping. false when
// a work vector cannot be had.
bool subtractroughness(const LsqSystem& s, float lambda, double* b, float offset = 0.0f,
                       const double* fdiag = nullptr);

// Factorises s.matrix by the setting useasm (the row loop shows "Solving
// least-squares equation %d/%d" every `every` rows, 0 for never), then
// substitutes b and writes the change into s.dx. With stoppable set, a stop
// request is honoured at the progress lines and before the substitution
// ("Solving least-squares equation - substitution."). Results 0, 2 (not
// positive definite, with its message) or 113.
int factorandsolve(const LsqSystem& s, double* b, int every, bool stoppable);
