// The damped least-squares solve in memory: damping and roughness added to the
// packed normal equations, Cholesky factorisation and substitution (lsqsolve,
// and lsqcholtl for one data set of a time-lapse series), or the conjugate-
// gradient form on the Jacobian itself.
//
// The packed matrix is the upper triangle of J^T J (or J^T W J) by rows,
// n(n + 1)/2 float64 (the layout calnormeq writes); the routines add to it and
// overwrite it with its Cholesky factor U (A = U^T U), so the caller's matrix is
// destroyed (partly factorised after a failure). The right-hand side is copied.
// The matrix forms take the filter's diagonal balanced against its rows
// (lsq/filterdiag.h), in the matrix and in the model roughness alike; the
// conjugate-gradient form takes the stored values.
#pragma once

// The damped system, the arguments every in-memory solve shares.
struct LsqSystem {
  int n = 0;                         // number of model parameters
  float fmarq = 0;                   // damping factor of this iteration (lambda)
  double* matrix = nullptr;          // n(n + 1)/2 packed J^T J; damped, then factorised in place
  const double* rhs = nullptr;       // n; g = J^T r
  float* dx = nullptr;               // n (out); the model change, written only on success
  const float* fval = nullptr;       // the FlatFilter in its upper form (1-based positions)
  const int* frow = nullptr;         // n + 1
  const int* fcol = nullptr;
  const float* model = nullptr;      // n; current model values m
  int filtertype = 0;                // 1: the roughness of the model itself is minimised
  int linear = 0;                    // 0: that roughness uses ln m; 1: m itself (IP values)
  int limitres = 0;                  // 1: range-limit damping limitweight(upper, lower, ref, m)
  float upperlimit = 20.0f;
  float lowerlimit = 0.05f;
  const float* reference = nullptr;  // n; reference values of the range limit (read when limitres is 1)
  int marqoccam = 0;                 // combined Marquardt and Occam method: 0 off, 1 or 2
  const float* weights = nullptr;    // n; parameter weights w (null: all 1); the filter of row i
                                     // is divided by sqrt(w(i))
  int extraswitch = 0;               // above 0 (or the setting boredamp): extra damping lambda (e - 1)
  const float* extradamp = nullptr;  // n; extra-damping weights e (read when the extra damping is on)
  int lastswitch = 0;                // non-zero: parameter n is not a block; own damping, no roughness
  float lastfactor = 0.0f;           // damping factor of parameter n (the surface drivers pass 40)
};

// The conjugate-gradient form of lsqsolve (incomplete Gauss-Newton).
struct LsqIncomplete {
  int incomplete_solve = 0;             // 2 or more: solve by conjugate gradients on the Jacobian
  int robust = 0;                       // robust data switch: J^T W J with W = diag(dataweights)
  const float* dataweights = nullptr;   // mdata; the weights calrhs returned
  int lsqmethod = 1;                    // storage level; 3 or more streams the JacobianFile
  const char* jacobianpath = "";
  int mdata = 0;
};

// The time-lapse constraint of lsqcholtl.
struct LsqTimeConstraint {
  float timeweight = 0;                 // tau, the weight of the time-lapse settings
  const float* timefilter = nullptr;    // one value per FlatFilter position (read with frow, fcol)
  int timetype = 0;                     // 0 none, 1 changes, 2 and 3 smoothness of changes, 4 robust
  const float* refseries = nullptr;     // n; the model of the reference data set
};

// Result of a solve whose right-hand side or matrix holds a value that is
// not a finite number (nothing is solved).
constexpr int kLsqNotFinite = 9;
// True when the right-hand side (n) and the matrix (n(n + 1)/2 when there is
// one) hold finite numbers only.
bool lsqfinite(const LsqSystem& s);

// The solve of storage levels 1 to 3 (and of every level in the conjugate-
// gradient form). Reads the settings marqlev, boredamp and useasm.
// Results: 0 solved; 1 no memory for the work vectors; 2 matrix not positive
// definite ("Matrix not positive definite." with a beep from the kernel, or the
// line "j %d  a[] %.4f  jj %d" from the loop); kLsqNotFinite; 113 stopped by the user; in the
// conjugate-gradient form the result of Solve_A_CGJD. dx is written only on 0.
int lsqsolve(const LsqSystem& s, const LsqIncomplete& cg);

// The same solve for one data set of a time-lapse series, tied to the model of
// a reference data set. Raises the process priority while it runs; never stops
// at a user's request. Results 0, 1, 2 or kLsqNotFinite as lsqsolve.
int lsqcholtl(const LsqSystem& s, const LsqTimeConstraint& tc);
