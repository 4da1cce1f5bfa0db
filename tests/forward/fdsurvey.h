// A survey line on a hand-built forward mesh for the tests (and benchmarks) of
// calresis and the finite-difference Jacobian: electrodes, data of one array
// type at every level the line measures, a block model and the common call.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "forward/calresis.h"
#include "forward/fwdmesh.h"
#include "fdtestmesh.h"

namespace fdsurvey {

constexpr int kNodesPer = 2;
constexpr int kEnds = 12;  // node column of electrode 1

// One datum: first electrode, spacing, n factor (as the data set holds them).
struct Datum {
  int e = 1;
  int a = 1;
  float n = 1.0f;
};

// Electrodes of a datum, 0 where the array has none (C1, C2, P1, P2).
struct Electrodes {
  int c1 = 0, c2 = 0, p1 = 0, p2 = 0;
};

inline int iroundf(float x) {
  const float a = std::fabs(x);
  int i = static_cast<int>(std::floor(a));
  if (a - static_cast<float>(i) >= 0.5f) ++i;
  return x < 0 ? -i : i;
}

inline Electrodes electrodes(int earray, const Datum& d) {
  const int e = d.e, a = d.a;
  const float n = d.n, fa = static_cast<float>(a);
  switch (earray) {
    case 1: return {e, e + 3 * a, e + a, e + 2 * a};
    case 4: return {e, 0, e + a, 0};
    case 6:  // a negative n is the reversed arrangement P2 P1 C1
      if (n < 0) return {e + a + iroundf(-n * fa), 0, e + a, e};
      return {e, 0, e + iroundf(n * fa), e + iroundf((n + 1) * fa)};
    case 7: return {e, e + iroundf((2 * n + 1) * fa), e + iroundf(n * fa), e + iroundf((n + 1) * fa)};
    default: return {e + a, e, e + iroundf((n + 1) * fa), e + iroundf((n + 2) * fa)};
  }
}

// Every datum of the array type a line of iss electrodes measures, level by
// level (spacing a up to amax, n up to nmax where the array has an n factor).
inline std::vector<Datum> alllevels(int earray, int iss, int amax = 1000, int nmax = 1000) {
  std::vector<Datum> out;
  for (int a = 1; a <= amax; ++a) {
    const bool hasn = earray == 5 || earray == 6 || earray == 7;
    for (int n = 1; n <= (hasn ? nmax : 1); ++n) {
      for (int e = 1;; ++e) {
        Datum d{e, a, static_cast<float>(n)};
        Electrodes el = electrodes(earray, d);
        const int hi = std::max({el.c1, el.c2, el.p1, el.p2});
        if (hi > iss) break;
        out.push_back(d);
      }
    }
  }
  return out;
}

// Largest current-to-potential electrode distance of the data.
inline int sepmaxof(int earray, const std::vector<Datum>& data) {
  int s = 1;
  for (const Datum& d : data) {
    Electrodes el = electrodes(earray, d);
    for (int c : {el.c1, el.c2})
      for (int p : {el.p1, el.p2})
        if (c > 0 && p > 0) s = std::max(s, std::abs(c - p));
  }
  return s;
}

// The survey line with its mesh, block model and common call.
struct Line {
  int iss = 0;
  int earray = 0;
  int nodesper = kNodesPer;  // node columns per electrode interval
  int nlayers = 0;
  fdtest::Mesh mesh;
  std::vector<float> zd;          // layer boundary depths, nlayers + 1
  std::vector<int> layertop;      // node row of each layer top, nlayers + 1
  std::vector<int> nblay, blockcol;
  std::vector<float> blockres;
  std::vector<Datum> data;
  std::vector<int> firstelec, spacing, elecrow;
  std::vector<float> nfac, appres, jacfactor;
  std::string jacpath;
  FwdCall call;

  int nblocks() const { return static_cast<int>(blockres.size()); }
  int mdata() const { return static_cast<int>(data.size()); }
  // Node column of electrode e and the x of an electrode (from electrode 1).
  int eleccol(int e) const { return kEnds + nodesper * (e - 1); }

  // Sets the cell conductivities from a resistivity of (x from electrode 1,
  // depth) at the cell centre, and the block resistivities from their
  // first cells.
  void setmodel(const std::function<float(float, float)>& rho) {
    const float x0 = mesh.X[kEnds - 1];
    for (int r = 1; r < mesh.nz; ++r)
      for (int c = 1; c < mesh.nx; ++c) {
        const float xc = 0.5f * (mesh.X[c - 1] + mesh.X[c]) - x0;
        const float zc = 0.5f * (mesh.Z[r - 1] + mesh.Z[r]);
        mesh.cell(c, r) = 1.0f / rho(xc, zc);
      }
    int j = 0;
    for (int k = 0; k < nlayers; ++k)
      for (int b = 0; b < nblay[k]; ++b, ++j) {
        const int c = std::max(blockcol[j], kEnds - 1);
        blockres[j] = 1.0f / mesh.cell(c, layertop[k]);
      }
  }

  // Sets every cell's conductivity from the resistivity of its block (the
  // layout mapxczl gives a block model).
  void applyblocks() {
    int j0 = 0;
    for (int k = 0; k < nlayers; ++k) {
      for (int b = 0; b < nblay[k]; ++b) {
        const int j = j0 + b;
        const int c0 = blockcol[j];
        const int c1 = b == nblay[k] - 1 ? mesh.nx - 1 : blockcol[j + 1] - 1;
        for (int r = layertop[k]; r < layertop[k + 1]; ++r)
          for (int c = c0; c <= c1; ++c) mesh.cell(c, r) = 1.0f / blockres[j];
      }
      j0 += nblay[k];
    }
  }

  // Fills the common call from the members (pointers into them).
  FwdCall& prepare(int jacreq) {
    FwdCall& c = call;
    c = FwdCall{};
    c.vfactor = 1.0f;
    c.jacfactor = jacfactor.data();
    c.meastype = 0;
    c.elecrow = elecrow.data();
    c.sepmax = sepmaxof(earray, data);
    c.jacpath = jacpath.c_str();
    c.blockres = blockres.data();
    c.blockcol = blockcol.data();
    c.nlayers = nlayers;
    c.nblay = nblay.data();
    c.layertop = layertop.data();
    c.nblocks = nblocks();
    c.jacreq = jacreq;
    c.firstcol = kEnds;
    c.colstep = nodesper;
    c.firstelec = firstelec.data();
    c.spacing = spacing.data();
    c.nfac = nfac.data();
    c.mdata = mdata();
    c.iss = iss;
    c.earray = earray;
    c.sigma = mesh.sigma.data();
    c.dz = mesh.dz.data();
    c.dx = mesh.dx.data();
    c.nx = mesh.nx;
    c.nz = mesh.nz;
    c.appres = appres.data();
    return c;
  }
};

// A line of iss electrodes with nodesper node columns per interval (2, the
// normal mesh, unless said otherwise) and 12 end columns, the normal mesh
// rows of nlayers layers (first 0.5 thick, each next 10 % thicker), blocks of
// blockwidth electrode intervals in every layer, homogeneous 100 ohm.m.
inline Line makeline(int iss, int earray, const std::vector<Datum>& data, int nlayers, int blockwidth = 1,
                     int nodesper = kNodesPer) {
  Line l;
  l.iss = iss;
  l.earray = earray;
  l.nlayers = nlayers;
  l.nodesper = nodesper;
  l.mesh = fdtest::makemesh(fdtest::linecolumns(iss, nodesper, kEnds), fdtest::normalrows(nlayers),
                            [](int, int) { return 0.01f; });
  l.zd.assign(nlayers + 1, 0.0f);
  l.layertop.assign(nlayers + 1, 0);
  l.layertop[0] = 1;
  for (int k = 1; k < nlayers; ++k) l.layertop[k] = k == 1 ? 4 : k == 2 ? 6 : l.layertop[k - 1] + 1;
  l.layertop[nlayers] = l.mesh.nz;
  for (int k = 0; k <= nlayers; ++k) l.zd[k] = l.mesh.Z[std::min(l.layertop[k], l.mesh.nz) - 1];
  for (int k = 0; k < nlayers; ++k) {
    int nb = 0;
    for (int e = 1; e < iss; e += blockwidth, ++nb) l.blockcol.push_back(nb == 0 ? 1 : l.eleccol(e));
    l.nblay.push_back(nb);
  }
  l.blockres.assign(l.blockcol.size(), 100.0f);
  l.data = data;
  for (const Datum& d : data) {
    l.firstelec.push_back(d.e);
    l.spacing.push_back(d.a);
    l.nfac.push_back(d.n);
  }
  l.elecrow.assign(iss, 0);
  l.appres.assign(data.size(), 0.0f);
  l.jacfactor.assign(data.size(), 1.0f);
  return l;
}

// Apparent resistivity of a datum from point-source potentials v(c, p) of
// unit current (electrode numbers), with the geometric factor of the
// homogeneous half-space.
inline double analyticappres(int earray, const Datum& d, const std::function<double(int, int)>& v) {
  Electrodes el = electrodes(earray, d);
  auto term = [&](int c, int p) { return c > 0 && p > 0 ? v(c, p) : 0.0; };
  const double dv = term(el.c1, el.p1) - term(el.c1, el.p2) - term(el.c2, el.p1) + term(el.c2, el.p2);
  auto g = [](int c, int p) { return c > 0 && p > 0 ? 1.0 / std::abs(c - p) : 0.0; };
  const double geo = g(el.c1, el.p1) - g(el.c1, el.p2) - g(el.c2, el.p1) + g(el.c2, el.p2);
  return 2.0 * M_PI * dv / geo;
}

// Image-series apparent resistivity of Wenner data over two layers:
// rho_a / rho_1 = 1 + 4 sum k^n [1 / sqrt(1 + (2nh/a)^2) - 1 / sqrt(4 + (2nh/a)^2)].
inline double twolayerwenner(double rho1, double rho2, double h, double a) {
  const double k = (rho2 - rho1) / (rho2 + rho1);
  double sum = 0.0, kn = 1.0;
  for (int n = 1; n <= 2000; ++n) {
    kn *= k;
    const double t = 2.0 * n * h / a;
    sum += kn * (1.0 / std::sqrt(1.0 + t * t) - 1.0 / std::sqrt(4.0 + t * t));
  }
  return rho1 * (1.0 + 4.0 * sum);
}

// Potential of a unit current at the surface point xs seen at the surface point
// xp, with a vertical contact at xc: rho1 to its left, rho2 to its right.
inline double contactpotential(double rho1, double rho2, double xc, double xs, double xp) {
  const bool sleft = xs < xc, pleft = xp < xc;
  const double rs = sleft ? rho1 : rho2;
  const double k = sleft ? (rho2 - rho1) / (rho2 + rho1) : (rho1 - rho2) / (rho2 + rho1);
  const double r = std::fabs(xp - xs);
  if (sleft == pleft) return rs / (2.0 * M_PI) * (1.0 / r + k / std::fabs(xp - (2.0 * xc - xs)));
  return rs * (1.0 + k) / (2.0 * M_PI * r);
}

}  // namespace fdsurvey
