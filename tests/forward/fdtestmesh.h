// Small rectangular meshes and sparse factor storage for the tests (and the
// benchmark) of the finite-difference assembly and solver.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "forward/assemfd.h"
#include "forward/sparsesolve.h"

namespace fdtest {

// A rectangular mesh: spacings, cumulative positions and cell conductivities,
// laid out as assemfd takes them (all 0-based).
struct Mesh {
  int nx = 0;
  int nz = 0;
  std::vector<float> dx, dz, hdx, hdz, X, Z, sigma;

  int neqns() const { return nx * nz; }
  int node(int c, int r) const { return c + nx * (r - 1); }
  float& cell(int c, int r) { return sigma[(c - 1) + static_cast<size_t>(nx - 1) * (r - 1)]; }
};

// Mesh of the given spacings; every cell gets cond(c, r) (1-based).
inline Mesh makemesh(const std::vector<float>& dx, const std::vector<float>& dz,
                     const std::function<float(int, int)>& cond) {
  Mesh m;
  m.nx = static_cast<int>(dx.size()) + 1;
  m.nz = static_cast<int>(dz.size()) + 1;
  m.dx = dx;
  m.dz = dz;
  for (float d : dx) m.hdx.push_back(0.5f / d);
  for (float d : dz) m.hdz.push_back(0.5f / d);
  m.X.assign(m.nx, 0.0f);
  m.Z.assign(m.nz, 0.0f);
  for (int c = 1; c < m.nx; ++c) m.X[c] = m.X[c - 1] + dx[c - 1];
  for (int r = 1; r < m.nz; ++r) m.Z[r] = m.Z[r - 1] + dz[r - 1];
  m.sigma.assign(static_cast<size_t>(m.nx - 1) * (m.nz - 1), 0.0f);
  for (int r = 1; r < m.nz; ++r)
    for (int c = 1; c < m.nx; ++c) m.cell(c, r) = cond(c, r);
  return m;
}

// Column spacings of a survey line: nodesper columns per electrode interval
// (width 1/nodesper), and beyond each end three more of that width, then one
// 1.5 times wider, then each twice its inner neighbour (ne - 1 per side).
inline std::vector<float> linecolumns(int iss, int nodesper, int ne) {
  std::vector<float> side;
  float w = 1.0f / nodesper;
  for (int i = 1; i <= ne - 1; ++i) {
    if (i == 4) w *= 1.5f;
    else if (i > 4) w *= 2.0f;
    side.push_back(w);
  }
  std::vector<float> dx(side.rbegin(), side.rend());
  for (int i = 0; i < nodesper * (iss - 1); ++i) dx.push_back(1.0f / nodesper);
  dx.insert(dx.end(), side.begin(), side.end());
  return dx;
}

// Row spacings of the normal mesh for nlayers layers whose first layer is
// 0.5 thick and each next one 10 % thicker, with nlayers + 9 rows.
inline std::vector<float> normalrows(int nlayers) {
  std::vector<float> zd(nlayers + 1, 0.0f);
  float step = 0.5f;
  for (int k = 1; k <= nlayers; ++k) {
    zd[k] = zd[k - 1] + step;
    step *= 1.1f;
  }
  std::vector<float> s;
  s.push_back(0.25f * zd[1]);
  s.push_back(0.30f * zd[1]);
  s.push_back(0.45f * zd[1]);
  s.push_back((zd[2] - zd[1]) * 0.25f / 0.55f);
  s.push_back((zd[2] - zd[1]) * 0.30f / 0.55f);
  for (int k = 3; k <= nlayers; ++k) s.push_back(zd[k] - zd[k - 1]);
  const int nz = nlayers + 9;
  const float factors[] = {1.1f, 1.5f, 1.75f};
  for (int i = 0; static_cast<int>(s.size()) < nz - 1; ++i) s.push_back(s.back() * (i < 3 ? factors[i] : 2.0f));
  return s;
}

// Symbolic structure and factor storage of a mesh (1-based arrays).
struct Factor {
  int neqns = 0;
  int maxlnz = 0;
  int nsub = 0;
  std::vector<int> perm, invp, xlnz, xnzsub, nzsub, link, first, elecnode, firstpos;
  std::vector<double> lnz, diag, temp;  // the double-precision factor of the modelling

  // Symbolic set-up for electrodes on the surface at columns firstcol +
  // step (e - 1); returns the result of fdsymbolic.
  int setup(int nx, int nz, int iss = 1, int firstcol = 1, int step = 1) {
    neqns = nx * nz;
    const size_t n = static_cast<size_t>(neqns);
    perm.assign(n + 1, 0);
    invp.assign(n + 1, 0);
    xlnz.assign(n + 2, 0);
    xnzsub.assign(n + 2, 0);
    nzsub.assign(8 * n + 1, 0);
    elecnode.assign(iss, 0);
    firstpos.assign(iss, 0);
    std::vector<int> rows(iss, 0);
    int rc = fdsymbolic(nx, nz, rows.data(), firstcol, step, iss, 8 * neqns, perm.data(), invp.data(), xlnz.data(),
                        xnzsub.data(), nzsub.data(), &maxlnz, &nsub, elecnode.data(), firstpos.data());
    lnz.assign(static_cast<size_t>(maxlnz) + 1, 0.0);
    diag.assign(n + 1, 0.0);
    link.assign(n + 1, 0);
    first.assign(n + 1, 0);
    temp.assign(n + 1, 0.0);
    return rc;
  }

  int assemble(const Mesh& m, double k) {
    return assemfd(maxlnz, lnz.data(), diag.data(), xlnz.data(), nzsub.data(), xnzsub.data(), invp.data(),
                   m.sigma.data(), m.dz.data(), m.hdz.data(), m.dx.data(), m.hdx.data(), m.nx, m.nz, k, m.X.data(),
                   m.Z.data());
  }

  int factorise() {
    return gsfct(neqns, xlnz.data(), lnz.data(), xnzsub.data(), nzsub.data(), diag.data(), link.data(),
                 first.data(), temp.data());
  }

  // Value stored for the pair of positions (i, j), i > j; nullptr without a slot.
  const double* slot(int i, int j) const {
    for (int ii = xlnz[j], ks = xnzsub[j]; ii < xlnz[j + 1]; ++ii, ++ks)
      if (nzsub[ks] == i) return &lnz[ii];
    return nullptr;
  }
};

}  // namespace fdtest
