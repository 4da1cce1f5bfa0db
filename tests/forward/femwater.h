// A survey line of the finite-element tests under a flat water layer: the
// water rows the drivers lay for a water column h (waternodes, finest at the
// water bottom) on top of the normal rows of fdsurvey, the columns of
// femsurvey, and the electrodes on the water bottom (elecrow = the water
// rows, as for a water layer) or on its surface (elecrow 0, as floating
// electrodes stand).
#pragma once

#include <vector>

#include "femsurvey.h"
#include "forward/fwdmesh.h"

namespace femwater {

inline femsurvey::FemLine waterline(int iss, int earray, const std::vector<fdsurvey::Datum>& data, int nlayers,
                                    float h, bool floating) {
  femsurvey::FemLine l = femsurvey::femline(iss, earray, data, nlayers);
  float v[kMaxWaterRows];
  const int nw = waternodes(h, v);
  std::vector<float> rows;
  for (int i = 0; i + 1 < nw; ++i) rows.push_back(v[i + 1] - v[i]);
  rows.push_back(h - v[nw - 1]);
  const std::vector<float> ground = fdtest::normalrows(nlayers);
  rows.insert(rows.end(), ground.begin(), ground.end());
  l.mesh = fdtest::makemesh(l.mesh.dx, rows, [](int, int) { return 0.01f; });
  fdtest::Mesh& m = l.mesh;
  l.nodedepth.assign(static_cast<size_t>(m.nx) * m.nz, 0.0f);
  for (int c = 1; c <= m.nx; ++c)
    for (int r = 1; r <= m.nz; ++r) l.depth(c, r) = m.Z[r - 1];
  for (int& top : l.layertop) top = top == 1 ? 1 : top + nw;
  l.layertop.back() = m.nz;
  l.elecrow.assign(iss, floating ? 0 : nw);
  return l;
}

}  // namespace femwater
