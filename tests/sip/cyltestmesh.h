// A cylinder mesh for the modelling tests: the rings of setmodelcyl, the node
// coordinates of cylcorners, the call record of a list of data, the
// potential of a unit source on the rim of a homogeneous disk, and the
// resistances of readings round a homogeneous cylinder from that series.
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "sip/cylfem.h"
#include "sip/cylmodel.h"

namespace cyltest {

struct Mesh {
  int n = 0, s = 0, r = 0;
  std::vector<float> zd, nodex, nodey;
  int nblocks() const { return s * r; }
  int nnodes() const { return s * (3 * r - 1) + 1; }

  explicit Mesh(int electrodes, int maxrings = 28) : n(electrodes), s(2 * electrodes) {
    const int stride = 2 * n + 1;
    std::vector<float> xb(static_cast<size_t>(stride) * maxrings);
    std::vector<int> nblay(static_cast<size_t>(maxrings));
    zd.assign(static_cast<size_t>(maxrings), 0.0f);
    int nb = 0;
    r = setmodelcyl(0.5f, 1.025f, xb.data(), stride, &nb, nblay.data(), n, zd.data(), maxrings);
    nodex.assign(static_cast<size_t>(nnodes()), 0.0f);
    nodey.assign(static_cast<size_t>(nnodes()), 0.0f);
    std::vector<float> marky(2 * static_cast<size_t>(n)), markx(2 * static_cast<size_t>(n));
    std::vector<float> py(8 * static_cast<size_t>(nblocks())), px(py.size());
    std::vector<int> nvert(static_cast<size_t>(nblocks()));
    cylcorners(marky.data(), markx.data(), py.data(), px.data(), nvert.data(), s, r, 2, nodey.data(), nodex.data(),
               zd.data());
  }
};

// The data of one call: first electrodes, spacings and n factors of one
// array type, with the call record over a mesh.
struct Data {
  std::vector<int> x, a, elec;
  std::vector<float> nf, factor;
  CylForward f;

  Data(const Mesh& m, int array, std::vector<int> first, std::vector<int> spacing, std::vector<float> nfac,
       float cylradius = 1.0f)
      : x(std::move(first)), a(std::move(spacing)), nf(std::move(nfac)) {
    const size_t md = x.size();
    elec.assign(4 * md, 0);
    factor.assign(md, 0.0f);
    f.elec = elec.data(), f.factor = factor.data();
    f.mdata = static_cast<int>(md), f.nblocks = m.nblocks();
    f.x = x.data(), f.a = a.data(), f.nf = nf.data();
    f.cylradius = cylradius, f.perspacing = 2, f.n = m.n, f.array = array;
    f.nodex = m.nodex.data(), f.nodey = m.nodey.data();
    f.s = m.s, f.r = m.r;
  }
};

// R_m(k) = I_m(k) / (k I_m'(k)) for m = 0..mmax, from the ratios I_{m+1} / I_m
// of a backward continued fraction.
inline std::vector<double> diskratios(double k, int mmax) {
  std::vector<double> rm(static_cast<size_t>(mmax) + 1);
  double ratio = 0;  // I_{m+1} / I_m
  for (int m = mmax + 400; m >= 0; --m) {
    ratio = 1.0 / (2.0 * (m + 1) / k + ratio);
    if (m <= mmax) rm[static_cast<size_t>(m)] = 1.0 / (m + k * ratio);
  }
  return rm;
}

// Potential on the rim at the angle theta (not 0) of a unit source at angle 0
// on the rim of the disk of radius 1 and conductivity 1, in the transform
// domain of the wavenumber of rm (diskratios): (1 / 2 pi) sum eps_m cos(m theta) R_m(k), with the
// slowly converging part sum 2 cos(m theta) / m summed in closed form.
inline double diskpotential(double theta, const std::vector<double>& rm) {
  const int mmax = static_cast<int>(rm.size()) - 1;
  double sum = rm[0];
  for (int m = 1; m <= mmax; ++m) sum += 2.0 * std::cos(m * theta) * (rm[static_cast<size_t>(m)] - 1.0 / m);
  sum += -2.0 * std::log(std::fabs(2.0 * std::sin(theta / 2)));
  return sum / (2.0 * M_PI);
}

// The four-electrode combination [phi(C1, P1) - phi(C2, P1)] - [phi(C1, P2) -
// phi(C2, P2)] of the series, for electrodes e (C1, C2, P1, P2) of a ring of
// n; the m = 0 terms cancel and are left out. Its coefficients of R_m - 1/m
// (index m, 1..mmax) and the closed-form part are set up once per datum.
struct DiskFour {
  std::vector<double> coef;
  double closed = 0;
  DiskFour(int n, const int e[4], int mmax) : coef(static_cast<size_t>(mmax) + 1, 0.0) {
    const int pairs[4][2] = {{e[0], e[2]}, {e[1], e[2]}, {e[0], e[3]}, {e[1], e[3]}};
    const double sign[4] = {1, -1, -1, 1};
    for (int p = 0; p < 4; ++p) {
      const int j = ((pairs[p][1] - pairs[p][0]) % n + n) % n;
      const double theta = 2 * M_PI * j / n;
      closed += sign[p] * -2.0 * std::log(std::fabs(2.0 * std::sin(theta / 2)));
      for (int m = 1; m <= mmax; ++m) coef[static_cast<size_t>(m)] += sign[p] * 2.0 * std::cos(m * theta);
    }
  }
  double at(const std::vector<double>& rm) const {
    double sum = closed;
    for (size_t m = 1; m < coef.size(); ++m) sum += coef[m] * (rm[m] - 1.0 / static_cast<double>(m));
    return sum / (2.0 * M_PI);
  }
};

// The rule of the wavenumber integral of diskresistances: Simpson's rule
// with step h to umax (u = k radius), the series to mmax. The defaults suit
// rings of up to 24 electrodes: the four-electrode combination of neighbours
// dies out as exp(-u chord) and has gone by u = 40. The series must reach
// far beyond umax (16 umax or more): the tail it leaves out grows as (u /
// mmax)^2 and builds up over the integral.
struct SeriesRule {
  double umax = 40, h = 0.1;
  int mmax = 1500;
};

// Resistances (ohm) of four-electrode readings (C1, C2, P1, P2, 1-based
// electrodes of a ring of n) round a homogeneous, insulated, infinitely long
// cylinder of resistivity rho (ohm.m) and the given radius (m).
// A unit current entering at the rim point (radius a, angle 0, z 0) gives
// sigma dV/dr = delta(phi) delta(z) / a on the rim. With delta(phi) = (1 / 2
// pi) sum eps_m cos(m phi) and delta(z) = (1 / pi) integral_0^inf cos(k z) dk,
// the potential on the rim at z = 0 is
//   V(phi) = rho / (2 pi^2 a) sum_m eps_m cos(m phi) integral_0^inf R_m(u) du,
// u = k a, R_m = I_m(u) / (u I_m'(u)): rho / (pi a) times the integral of
// diskpotential over u. R_0's 2 / u^2 at u = 0 is the same at every electrode
// and drops out of the four-electrode combination (DiskFour).
inline std::vector<double> diskresistances(int n, const std::vector<std::array<int, 4>>& readings, double rho,
                                           double radius, const SeriesRule& rule = {}) {
  std::vector<DiskFour> four;
  for (const std::array<int, 4>& e : readings) four.emplace_back(n, e.data(), rule.mmax);
  std::vector<double> integral(readings.size(), 0.0);
  const int steps = 2 * static_cast<int>(std::lround(rule.umax / (2 * rule.h)));
  const double h = rule.umax / steps;
  for (int s = 0; s <= steps; ++s) {
    const double w = (s == 0 || s == steps) ? 1 : (s % 2 ? 4 : 2);
    const std::vector<double> rm = diskratios(s * h, rule.mmax);
    for (size_t i = 0; i < four.size(); ++i) integral[i] += w * h / 3 * four[i].at(rm);
  }
  for (double& v : integral) v *= rho / (M_PI * radius);
  return integral;
}

}  // namespace cyltest
