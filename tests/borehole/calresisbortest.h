// A small two-borehole survey for the modelling tests: eleven surface
// electrodes (x 0..10), boreholes at x 3 and 7 with electrodes at depths 1..6,
// the standard model with two node columns per interval, and the data kinds
// of cross-borehole surveys.
#pragma once

#include <string>
#include <vector>

#include "borehole/boreholemodel.h"
#include "borehole/calresisbor.h"
#include "borehole/geofacbor.h"

namespace bortest {

struct Pos {
  double x, z;
};

struct Datum {
  const char* id;
  int n;                   // electrodes
  int c1, c2, p1, p2;      // 1-based electrode numbers (c2 with 4, p2 with 3 or 4)
};

// Electrode numbers: surface 1..11, first borehole 12..17, second 18..23.
inline int surf(int i) { return i + 1; }          // surface electrode at x = i
inline int hole1(int depth) { return 11 + depth; }  // first borehole, depth 1..6
inline int hole2(int depth) { return 17 + depth; }

// The list is a function-local static, so the returned reference stays valid for the whole run. A
// 0 marks an electrode the datum does not have; Call replaces it before using it as an index.
inline const std::vector<Datum>& kinds() {
  static const std::vector<Datum> d = {
      {"surface-surface", 2, surf(2), 0, surf(5), 0},
      {"surface-borehole", 2, surf(0), 0, hole1(3), 0},
      {"cross-hole pole-pole", 2, hole1(2), 0, hole2(4), 0},
      {"cross-hole pole-dipole", 3, hole1(3), 0, hole2(2), hole2(5)},
      {"cross-hole dipole-dipole", 4, hole1(1), hole1(2), hole2(3), hole2(4)},
      {"in-hole Wenner", 4, hole1(1), hole1(4), hole1(2), hole1(3)},
  };
  return d;
}

struct Survey {
  std::vector<float> sx, sz, bx, bz;
  std::vector<int> nb{6, 6};
  BoreholeModel m;
  // Must be filled in the order that surf, hole1 and hole2 number the electrodes, because Call
  // looks positions up by number.
  std::vector<Pos> pos;  // by electrode - 1

  explicit Survey(int nodesper = 2) {
    for (int i = 0; i <= 10; ++i) sx.push_back(static_cast<float>(i)), sz.push_back(0), pos.push_back({double(i), 0});
    // One borehole is finished before the next: electrode hole2(3) is 20, so pos[19] holds x 7, z
    // 3.
    for (float x : {3.0f, 7.0f})
      for (int z = 1; z <= 6; ++z) bx.push_back(x), bz.push_back(static_cast<float>(z)), pos.push_back({x, double(z)});
    BoreholeElectrodes e;
    // The electrode struct takes raw pointers into the vectors, so they must have reached their
    // final size by here; a later push_back could move their storage.
    e.isstop = 11, e.surfx = sx.data(), e.surfz = sz.data(), e.nbore = 2, e.nborelec = nb.data();
    e.borex = bx.data(), e.borez = bz.data();
    setmodelbor4(e, 0, 1000, 0, 1000, m);
    setmeshbor(e, nodesper, 0, BoreholeMeshKind::general, 0, nullptr, m);
  }
  int ne() const { return static_cast<int>(pos.size()); }
  // Cells lie between nodes, hence one fewer each way. Casting the first factor makes the product
  // size_t.
  size_t cells() const { return static_cast<size_t>(m.ncol - 1) * (m.nrow - 1); }
};

// The arrays of one modelling call over data d and block resistivities.
struct Call {
  std::vector<int> nelec, c1, c2, p1, p2;
  std::vector<float> g, sigma, appres, resist;
  std::string jacpath, hesspath;
  // Points into this object's vectors and into the Survey, so the Survey must outlive the Call,
  // and a copied Call would still point at the original's arrays.
  BoreholeForward f;

  Call(const Survey& s, const std::vector<Datum>& d, std::vector<float> blockres, int invvariable = 0,
       float scale = 1.0f)
      : resist(std::move(blockres)) {
    for (const Datum& x : d) {
      nelec.push_back(x.n);
      // Absent electrodes become number 1, since a 0 would read pos[-1] in the lookup below; nelec
      // still carries the real count.
      c1.push_back(x.c1), c2.push_back(x.n > 3 ? x.c2 : 1), p1.push_back(x.p1), p2.push_back(x.n > 2 ? x.p2 : 1);
    }
    const size_t m = d.size();
    std::vector<float> xa[8];
    for (auto& a : xa) a.resize(m);
    for (size_t i = 0; i < m; ++i) {
      const Pos q[4] = {s.pos[c1[i] - 1], s.pos[c2[i] - 1], s.pos[p1[i] - 1], s.pos[p2[i] - 1]};
      for (int e = 0; e < 4; ++e) {
        // Electrode e in the order C1, C2, P1, P2 has its x in slot 2e and its z in 2e + 1, so P1
        // (e = 2) fills xa[4] and xa[5].
        xa[2 * e][i] = static_cast<float>(q[e].x);
        xa[2 * e + 1][i] = static_cast<float>(q[e].z);
      }
    }
    g.resize(m);
    geofacbor(g.data(), xa[0].data(), xa[1].data(), xa[2].data(), xa[3].data(), xa[4].data(), xa[5].data(),
              xa[6].data(), xa[7].data(), nelec.data(), static_cast<int>(m), invvariable);
    sigma.assign(s.cells(), 0.0f);
    mapblocksbor(s.m.blockleft.data(), s.m.layertop.data(), s.m.ncol, resist.data(), s.m.nlayers, s.m.nblay.data(),
                 sigma.data());
    appres.assign(m, 0.0f);
    f.scale = scale;
    f.invvariable = invvariable;
    // Pointers are handed over only once each array has its final size.
    f.geofac = g.data();
    f.c1 = c1.data(), f.c2 = c2.data(), f.p1 = p1.data(), f.p2 = p2.data(), f.nelec = nelec.data();
    f.blockleft = s.m.blockleft.data(), f.layertop = s.m.layertop.data(), f.nblay = s.m.nblay.data();
    f.nlayers = s.m.nlayers, f.nblocks = s.m.nblocks;
    f.resist = resist.data();
    f.appres = appres.data();
    f.mdata = static_cast<int>(m);
    f.ne = s.ne();
    f.sigma = sigma.data();
    f.nodedepth = s.m.nodedepth.data();
    f.colx = s.m.colx.data();
    f.ncol = s.m.ncol, f.nrow = s.m.nrow;
    f.nk = 12;
    f.elecnode = s.m.elecnode.data();
  }
  // The folder must end in a separator, as the names are appended directly. The joined paths are
  // kept as members because the forward struct stores only their c_str pointers.
  void withjacobian(const std::string& folder) {
    jacpath = folder + "gradarra.dat";
    hesspath = folder + "hessarra.dat";
    f.jacpath = jacpath.c_str();
    f.hesspath = hesspath.c_str();
    f.jacreq = 1;
  }
};

}  // namespace bortest
