// A survey line for the tests (and benchmarks) of the finite-element
// modelling: the line of fdsurvey with its columns laid out by setmeshcols,
// the depth of every node, and the remote electrodes of the common call.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fdsurvey.h"
#include "forward/calresisfem.h"
#include "forward/fwdmesh.h"

namespace femsurvey {

struct FemLine : fdsurvey::Line {
  std::vector<float> nodedepth;  // nx nz, column by column
  int remote = 0;
  float remcx = 0, remcy = 0, rempx = 0, rempy = 0;

  float& depth(int c, int r) { return nodedepth[static_cast<size_t>(c - 1) * mesh.nz + (r - 1)]; }

  // The common call of the finite-element entry.
  FwdCall& prepare(int jacreq) {
    FwdCall& c = Line::prepare(jacreq);
    c.dz = nodedepth.data();
    c.remote = remote;
    c.remcx = remcx;
    c.remcy = remcy;
    c.rempx = rempx;
    c.rempy = rempy;
    return c;
  }
};

// A line as fdsurvey::makeline gives it, with the columns of setmeshcols
// (farflag 1: the outer columns of a data set with remote electrodes) and
// flat node depths (row r at the depth of the row spacings' sum).
inline FemLine femline(int iss, int earray, const std::vector<fdsurvey::Datum>& data, int nlayers, int farflag = 0,
                       int nodesper = fdsurvey::kNodesPer) {
  FemLine l;
  static_cast<fdsurvey::Line&>(l) = fdsurvey::makeline(iss, earray, data, nlayers, 1, nodesper);
  fdtest::Mesh& m = l.mesh;
  setmeshcols(m.dx.data(), m.nx, fdsurvey::kEnds, nodesper, iss, nullptr, farflag);
  for (int c = 1; c < m.nx; ++c) {
    m.X[c] = m.X[c - 1] + m.dx[c - 1];
    m.hdx[c - 1] = 0.5f / m.dx[c - 1];
  }
  l.nodedepth.assign(static_cast<size_t>(m.nx) * m.nz, 0.0f);
  for (int c = 1; c <= m.nx; ++c)
    for (int r = 1; r <= m.nz; ++r) l.depth(c, r) = m.Z[r - 1];
  return l;
}

// Every datum of alllevels with its n factor negated: the reversed
// pole-dipole levels (P2 = E, P1 = E + a, C1 = E + a + n a).
inline std::vector<fdsurvey::Datum> reversed(std::vector<fdsurvey::Datum> data) {
  for (fdsurvey::Datum& d : data) d.n = -d.n;
  return data;
}

// True when a "U", "Y" or "Z" work file of the JacobianFile path remains.
inline bool workfilesleft(const std::string& jacpath) {
  for (char tag : {'U', 'Y', 'Z'}) {
    char name[512];
    fdworkname(jacpath.c_str(), tag, name, sizeof name);
    if (std::filesystem::exists(name)) return true;
  }
  return false;
}

}  // namespace femsurvey
