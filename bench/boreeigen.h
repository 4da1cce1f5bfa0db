// The systems of a cross-borehole modelling call for the Eigen reference
// (eigenreference.h): the matrix of every wavenumber assembled as the
// modelling assembles it (in double), and the nodes of the unit sources the
// modelling solves (every electrode but the last, every one with the
// Jacobian).
#pragma once

#include <Eigen/Sparse>

#include <algorithm>
#include <vector>

#include "borehole/calresisbor.h"
#include "forward/assemfem.h"
#include "forward/bandsolve.h"

namespace boreeigen {

struct Systems {
  std::vector<Eigen::SparseMatrix<double>> matrices;
  std::vector<int> sources;  // 0-based nodes
};

inline Systems systemsof(const BoreholeForward& f) {
  const int ncol = f.ncol, nrow = f.nrow, n = ncol * nrow, nk = f.nk;
  std::vector<float> k(static_cast<size_t>(nk)), dk(static_cast<size_t>(nk)), w(static_cast<size_t>(nk));
  std::vector<float> xcol(static_cast<size_t>(ncol));
  std::vector<double> band(static_cast<size_t>(n) * (nrow + 1));
  borwavenumbers(f.kmin, f.kmax, nk, k.data(), dk.data(), w.data());
  for (int c = 0; c < ncol; ++c) xcol[static_cast<size_t>(c)] = f.colx[static_cast<size_t>(c) * nrow];
  const float* cells = f.colx + static_cast<size_t>(ncol - 1) * (nrow - 1);
  const float x0 = 0.5f * (*std::min_element(f.colx, cells) + *std::max_element(f.colx, cells));
  Systems s;
  for (float kk : k) {
    std::fill(band.begin(), band.end(), 0.0);
    assemfem(ncol, nrow, xcol.data(), f.nodedepth, f.sigma, double{kk}, x0, 0.0f, band.data(), nullptr, false);
    std::vector<Eigen::Triplet<double>> t;
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= std::min(n, i + nrow); ++j) {
        const double v = band[static_cast<size_t>(bandidx(i, j, nrow + 1))];
        if (v == 0.0) continue;
        t.emplace_back(i - 1, j - 1, v);
        if (j != i) t.emplace_back(j - 1, i - 1, v);
      }
    Eigen::SparseMatrix<double> a(n, n);
    a.setFromTriplets(t.begin(), t.end());
    s.matrices.push_back(std::move(a));
  }
  const int count = f.jacreq != 0 ? f.ne : f.ne - 1;
  for (int e = 0; e < count; ++e) s.sources.push_back(f.elecnode[e] - 1);
  return s;
}

}  // namespace boreeigen
