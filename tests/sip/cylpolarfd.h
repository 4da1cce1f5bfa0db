// A second route to the resistances of readings round a cylinder whose
// resistivity varies over the cross-section: finite volumes on a polar grid
// per axial wavenumber, solved with Eigen, and the inverse cosine transform
// by Gauss-Legendre rules. It shares nothing with the program's modelling.
#pragma once

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace cyltest {

// The cross-section (radius 1) cut into nr rings of equal width and nt
// angular cells; electrode e of n (1-based) sits at the angle 2 pi (e - 1) / n
// on the surface, at the centre of angular cell (e - 1) nt / n, the angle
// growing with the electrode number.
struct PolarGrid {
  int n = 0, nr = 0, nt = 0;
  std::vector<double> sigma;  // nr x nt, ring-major from the centre: conductivity of every cell

  // rho(r, theta) the resistivity at the centre of every cell (r from 0 to 1,
  // theta from 0 to 2 pi, electrode 1 at 0).
  PolarGrid(int electrodes, int perelectrode, int rings, const std::function<double(double, double)>& rho)
      : n(electrodes), nr(rings), nt(electrodes * perelectrode) {
    sigma.resize(static_cast<size_t>(nr) * static_cast<size_t>(nt));
    for (int i = 0; i < nr; ++i)
      for (int j = 0; j < nt; ++j)
        sigma[static_cast<size_t>(i * nt + j)] = 1.0 / rho((i + 0.5) / nr, 2 * M_PI * j / nt);
  }
};

using Four = std::array<int, 4>;  // C1, C2, P1, P2 of one reading (1-based electrodes)

// Resistances (ohm) of the readings on the infinitely long insulated cylinder
// of the given radius whose resistivity is that of the grid along its whole
// length. Per wavenumber k the transform u of the potential of a unit current
// at a surface electrode solves -div(sigma grad u) + k^2 sigma u = delta on
// the cross-section with no flux through the rim; the potential in space is
// (1 / pi) times the integral of u over k from 0 to infinity, divided by the
// radius. The large constant part of u at small k is the same at every
// electrode and cancels in a four-electrode difference; beyond k = 40 the
// difference of electrodes an interval apart (rings of up to 24) has died out.
inline std::vector<double> polarresistances(const PolarGrid& g, const std::vector<Four>& readings, double radius) {
  const int nr = g.nr, nt = g.nt, cells = nr * nt, per = nt / g.n;
  const double dr = 1.0 / nr, dt = 2 * M_PI / nt;
  auto at = [nt](int i, int j) { return i * nt + (j % nt + nt) % nt; };
  auto harmonic = [](double a, double b) { return 2 * a * b / (a + b); };

  // Conductances of the cell faces and the cell areas.
  std::vector<Eigen::Triplet<double>> entries;
  std::vector<double> area(static_cast<size_t>(cells));
  auto couple = [&entries](int a, int b, double t) {
    entries.emplace_back(a, a, t);
    entries.emplace_back(b, b, t);
    entries.emplace_back(a, b, -t);
    entries.emplace_back(b, a, -t);
  };
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nt; ++j) {
      const double r = (i + 0.5) * dr;
      const int a = at(i, j);
      const double sa = g.sigma[static_cast<size_t>(a)];
      area[static_cast<size_t>(a)] = sa * r * dr * dt;
      if (i + 1 < nr) couple(a, at(i + 1, j), harmonic(sa, g.sigma[static_cast<size_t>(at(i + 1, j))]) * (i + 1) * dt);
      couple(a, at(i, j + 1), harmonic(sa, g.sigma[static_cast<size_t>(at(i, j + 1))]) * dr / (r * dt));
    }
  Eigen::SparseMatrix<double> stiffness(cells, cells);
  stiffness.setFromTriplets(entries.begin(), entries.end());

  // 8-point Gauss-Legendre rules on stretches of k that widen as the
  // transform flattens.
  static const double x8[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                               0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
  static const double w8[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                               0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
  static const double edges[] = {0, 2, 6, 16, 40};

  std::vector<double> out(readings.size(), 0.0);
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver;
  std::vector<Eigen::VectorXd> u(static_cast<size_t>(g.n));
  for (size_t s = 0; s + 1 < std::size(edges); ++s)
    for (int q = 0; q < 8; ++q) {
      const double half = 0.5 * (edges[s + 1] - edges[s]);
      const double k = edges[s] + half * (1 + x8[q]), w = half * w8[q];
      Eigen::SparseMatrix<double> m = stiffness;
      for (int c = 0; c < cells; ++c) m.coeffRef(c, c) += k * k * area[static_cast<size_t>(c)];
      if (s == 0 && q == 0) solver.analyzePattern(m);
      solver.factorize(m);
      for (int e = 0; e < g.n; ++e) {
        Eigen::VectorXd source = Eigen::VectorXd::Zero(cells);
        source[at(nr - 1, per * e)] = 1;
        u[static_cast<size_t>(e)] = solver.solve(source);
      }
      auto pot = [&](int c, int p) { return u[static_cast<size_t>(c - 1)][at(nr - 1, per * (p - 1))]; };
      for (size_t d = 0; d < readings.size(); ++d) {
        const Four& e = readings[d];
        const double v = (pot(e[0], e[2]) - pot(e[1], e[2])) - (pot(e[0], e[3]) - pot(e[1], e[3]));
        out[d] += w * v / (M_PI * radius);
      }
    }
  return out;
}

}  // namespace cyltest
