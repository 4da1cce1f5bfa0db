// A small damped least-squares problem for the solver tests, and the dense
// system that the solvers must solve, assembled here term by term.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <vector>

#include "lsq/blocksens.h"
#include "lsq/lsqsolve.h"
#include "lsq/packed.h"
#include "lsqtestutil.h"

namespace lsqtest {

struct SolveProblem {
  int n = 0, mdata = 0;
  std::vector<float> jac;        // n x mdata, parameter-major
  std::vector<double> rhs;       // n
  std::vector<float> model;      // n, positive
  std::vector<float> reference;  // n
  std::vector<float> weights;    // n
  std::vector<float> extra;      // n
  std::vector<float> fval;       // upper-form filter
  std::vector<int> frow, fcol;

  SolveProblem(int nparam, int ndata, unsigned seed) : n(nparam), mdata(ndata) {
    jac = randomfloats(static_cast<size_t>(n) * mdata, seed);
    const std::vector<float> g = randomfloats(n, seed + 1);
    rhs.assign(g.begin(), g.end());
    model = randomfloats(n, seed + 2, 5.0f, 500.0f);
    reference = randomfloats(n, seed + 3, 20.0f, 60.0f);
    weights = randomfloats(n, seed + 4, 1.0f, 4.0f);
    extra = randomfloats(n, seed + 5, 1.0f, 3.0f);
    // A roughness-like filter: a positive diagonal (missing in every fifth
    // row) and negative couplings to the next and the third next parameter.
    frow.push_back(1);
    for (int i = 1; i <= n; ++i) {
      if (i % 5 != 0) add(i, 1.5f + 0.1f * (i % 4));
      if (i + 1 <= n) add(i + 1, -0.5f);
      if (i + 3 <= n && i % 2 == 0) add(i + 3, -0.25f);
      frow.push_back(static_cast<int>(fval.size()) + 1);
    }
  }
  void add(int col, float v) {
    fval.push_back(v);
    fcol.push_back(col);
  }

  // J^T J, packed upper by rows, each sum in extended precision.
  std::vector<double> normal() const {
    std::vector<double> packed;
    for (int i = 0; i < n; ++i)
      for (int k = i; k < n; ++k) {
        long double s = 0;
        for (int j = 0; j < mdata; ++j) s += static_cast<long double>(jac[i * mdata + j]) * jac[k * mdata + j];
        packed.push_back(static_cast<double>(s));
      }
    return packed;
  }
  Eigen::MatrixXd densenormal() const {
    Eigen::MatrixXd a(n, n);
    const std::vector<double> p = normal();
    for (int i = 1; i <= n; ++i)
      for (int k = i; k <= n; ++k) a(i - 1, k - 1) = a(k - 1, i - 1) = p[packedupper(i, k, n)];
    return a;
  }
  // The symmetric filter as a dense matrix, row i scaled by rowscale(i).
  template <class Scale>
  Eigen::MatrixXd densefilter(const std::vector<float>& values, Scale rowscale) const {
    Eigen::MatrixXd f = Eigen::MatrixXd::Zero(n, n);
    for (int i = 1; i <= n; ++i)
      for (int k = frow[i - 1]; k < frow[i]; ++k) {
        const int c = fcol[k - 1];
        f(i - 1, c - 1) += rowscale(i) * values[k - 1];
        if (c != i) f(c - 1, i - 1) += rowscale(i) * values[k - 1];
      }
    return f;
  }

  // The barrier of the spectral-IP solves on x = ln m (or m itself when
  // logarithms is false), every x strictly between 0 and bound: adds
  // beta (1/x^2 + 1/(bound - x)^2) to the diagonal of m and
  // beta (1/x - 1/(bound - x)) to b.
  void addbarrier(bool logarithms, double beta, double bound, Eigen::MatrixXd& m, Eigen::VectorXd& b) const {
    for (int i = 0; i < n; ++i) {
      const double x = logarithms ? std::log(static_cast<double>(model[i])) : model[i];
      m(i, i) += beta * (1 / (x * x) + 1 / ((bound - x) * (bound - x)));
      b[i] += beta * (1 / x - 1 / (bound - x));
    }
  }

  // The filter in its lower form (row i holds columns 1..i, its diagonal last):
  // the entries of the upper form, each under the row of its column.
  void lowerfilter(std::vector<float>& val, std::vector<int>& row, std::vector<int>& col) const {
    val.clear();
    col.clear();
    row.assign(1, 1);
    for (int i = 1; i <= n; ++i) {
      for (int r = 1; r <= i; ++r)
        for (int k = frow[r - 1]; k < frow[r]; ++k)
          if (fcol[k - 1] == i) {
            val.push_back(fval[k - 1]);
            col.push_back(r);
          }
      row.push_back(static_cast<int>(val.size()) + 1);
    }
  }

  // The system of the out-of-core solves for the terms of s that they read:
  // (A + lambda (F + D)) x = g - lambda F u, D(i, i) = (w(i) - 1) with
  // parameter weights, + 1 for marqoccam 1, + the range-limit weight; u = ln m
  // (or m when s.linear is 1) when s.filtertype is 1, else no F u. lambda is
  // s.fmarq as it stands.
  void disksystem(const LsqSystem& s, Eigen::MatrixXd& m, Eigen::VectorXd& b) const {
    const double lambda = s.fmarq;
    m = densenormal();
    const Eigen::MatrixXd f = densefilter(fval, [](int) { return 1.0; });
    m += lambda * f;
    for (int i = 0; i < n; ++i) {
      if (s.weights) m(i, i) += lambda * (s.weights[i] - 1.0);
      if (s.marqoccam == 1) m(i, i) += lambda;
      if (s.limitres == 1) m(i, i) += lambda * limitweight(s.upperlimit, s.lowerlimit, s.reference[i], s.model[i]);
    }
    b = Eigen::Map<const Eigen::VectorXd>(rhs.data(), n);
    if (s.filtertype == 1) {
      Eigen::VectorXd u(n);
      for (int i = 0; i < n; ++i) u[i] = s.linear == 1 ? s.model[i] : std::log(static_cast<double>(s.model[i]));
      b -= lambda * f * u;
    }
  }

  // The system's description, with the arrays of this problem.
  LsqSystem system(std::vector<double>& matrix, std::vector<float>& dx, float fmarq) const {
    LsqSystem s;
    s.n = n;
    s.fmarq = fmarq;
    s.matrix = matrix.data();
    s.rhs = rhs.data();
    s.dx = dx.data();
    s.fval = fval.data();
    s.frow = frow.data();
    s.fcol = fcol.data();
    s.model = model.data();
    s.reference = reference.data();
    s.extradamp = extra.data();
    return s;
  }
};

// Solves the dense symmetric system.
inline Eigen::VectorXd densesolve(const Eigen::MatrixXd& m, const Eigen::VectorXd& b) {
  return m.ldlt().solve(b);
}

// Solves the system of the out-of-core solves for the problem and s.
inline Eigen::VectorXd densesolve(const SolveProblem& p, const LsqSystem& s) {
  Eigen::MatrixXd m;
  Eigen::VectorXd b;
  p.disksystem(s, m, b);
  return densesolve(m, b);
}

}  // namespace lsqtest
