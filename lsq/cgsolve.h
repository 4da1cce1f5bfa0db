// The incomplete Gauss-Newton solve: conjugate gradients on the damped
// least-squares operator A = J^T W J + D + diag, formed product by product from
// the Jacobian rows, never as a matrix.
#pragma once

#include <cstdint>

// The operator of one solve.
struct CgOperator {
  int n = 0;                           // parameters (rows of J)
  int mdata = 0;                       // data (columns of J)
  const float* rows = nullptr;         // the first kept rows of J, parameter-major
  int64_t kept = 0;                    // rows held in memory (n when nothing is streamed)
  float* stream = nullptr;             // room for streamrows rows read from the file in turn
  int64_t streamrows = 0;
  const char* jacobianpath = "";       // the JacobianFile, read from row kept + 1 on
  int robust = 0;                      // 1: W = diag(dataweights)
  const float* dataweights = nullptr;  // mdata
  const float* dvals = nullptr;        // damping per FlatFilter position (upper form, symmetric)
  const int* frow = nullptr;           // n + 1, 1-based positions
  const int* fcol = nullptr;
  const double* diag = nullptr;        // n; damping of every diagonal (null: none)
};

// Writes A v into av (n float64) through the data-space work vector t (mdata
// float64) and returns |b - A v|^2. Streamed rows show "%s %d/%d a" and
// "%s %d/%d b" progress lines with the caller's text. ok becomes false when
// the JacobianFile cannot be opened or read to its end.
double cgjdprod(const CgOperator& op, const char* status, const double* b, const double* v,
                double* av, double* t, bool* ok);

// Solves A x = b approximately, from the x given (lsqsolve passes zeros),
// until |b - A x| / |b - A x0| falls below the setting cg_convlim (raised to
// 0.005 when below, and written back), the misfit rises (x then keeps the
// better solution before that step), or the iteration limit max(400, n / 30).
// search 1 also tries longer steps. lsqmethod 3 or more keeps
// 7 x (free budget - 256 n) / (32 mdata) rows of the JacobianFile (at least
// one, at most n) and streams the rest; levels 1 and 2 load it whole.
// dvals, frow, fcol: the damping per filter position; diag the damping of each
// diagonal (null: none). Results: 0 solved (or limit reached); 1 the Jacobian
// rows or work vectors cannot be had, or the JacobianFile cannot be read
// ("Error in setting Jacobian matrix." / "Error in loading Jacobian matrix.",
// written in green on the Status window); x is then unchanged.
int Solve_A_CGJD(int search, int robust, const float* dataweights, int lsqmethod,
                 const char* jacobianpath, int mdata, int n, const double* b, double* x,
                 const float* dvals, const int* frow, const int* fcol, const double* diag);

// The iteration limit of the conjugate-gradient solve for n parameters.
inline int cgiterationlimit(int n) { return n / 30 > 400 ? n / 30 : 400; }
