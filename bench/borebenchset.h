// The cross-borehole benchmark set: two boreholes under a line of surface
// electrodes with pole-pole data between every pair of their electrodes,
// laid out and set up as the driver sets a run up, with the data of a
// 10 ohm.m block between the boreholes in 100 ohm.m.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "benchtemp.h"
#include "borehole/bore4iter.h"
#include "borehole/boreholemodel.h"
#include "data/survey.h"
#include "state/inversionsettings.h"

namespace borebench {

// Surface electrodes at x = 0 .. surface - 1, two boreholes at x1 and x2
// with electrodes at depths 1 .. depth, the model laid out.
inline void twoboreholes(SurveyData& s, int surface, int depth, float x1, float x2) {
  s.earray = kCrossBorehole;
  s.unitspac = 1.0f;
  s.nsurfelec = surface;
  for (int i = 0; i < surface; ++i) s.xsurf[static_cast<size_t>(i)] = static_cast<float>(i);
  s.nbore = 2;
  s.nbelec1 = s.nbelec2 = depth;
  s.nbelectot = 2 * depth;
  const float xs[2] = {x1, x2};
  for (int b = 0; b < 2; ++b) {
    s.nbelec[static_cast<size_t>(b)] = depth;
    for (int k = 0; k < depth; ++k) {
      s.xbore[static_cast<size_t>(b * depth + k)] = xs[b];
      s.zbore[static_cast<size_t>(b * depth + k)] = static_cast<float>(k + 1);
    }
  }
  int d = 0;
  for (int a = 0; a < depth; ++a)
    for (int b = 0; b < depth; ++b, ++d) {
      const size_t k = static_cast<size_t>(d);
      s.nelec[k] = 2;
      s.xc1[k] = xs[0], s.zc1[k] = static_cast<float>(a + 1);
      s.xp1[k] = xs[1], s.zp1[k] = static_cast<float>(b + 1);
      s.ares[k] = 100.0f;
    }
  s.mdata = d;
  s.ares[static_cast<size_t>(d)] = 100.0f;
  setmodelbor4(s, 0);
}

// A batch inversion of s with its work files in the benchmark folder and
// its results file named resultfile there, drawing into window and dc.
inline InversionRun batchcall(SurveyData& s, std::string& resultfile, const char* resultname, plat::Window window,
                              plat::Dc dc) {
  InversionRun call;
  call.data = &s;
  call.settings = invset;
  call.jacfile = benchtemp::file("gradarra.dat");
  call.hessfile = benchtemp::file("hessarra.dat");
  call.jacnewfile = benchtemp::file("gradnew.dat");
  resultfile = benchtemp::file(resultname);
  call.resultfile = &resultfile;
  call.batchjobs = 1;
  call.hwnd = window;
  call.hdc = dc;
  return call;
}

// The run's arrays, electrodes, mesh and geometric factors, and its first damping.
inline void layout(Bore4DriverRun& r) {
  r.mdata = r.s.mdata;
  r.nblocks = boreholemodel.nblocks;
  allocate(r);
  boreelectrodes(r);
  r.m = boreholemodel;
  setmeshbor(r.e, invset.nodesper, invset.boremodel, BoreholeMeshKind::general, 0, nullptr, r.m);
  geofactors(r);
  r.fmarq = r.set.dampinit;
  r.rhscutoff = 10.0f * r.set.datacutoff;
}

// The model of 10 ohm.m in the blocks whose centre lies within x0 .. x1,
// z0 .. z1 (100 ohm.m elsewhere).
inline std::vector<float> blocktruth(const Bore4DriverRun& r, float x0, float x1, float z0, float z1) {
  std::vector<float> truth(static_cast<size_t>(r.nblocks), 100.0f);
  for (int b = 0; b < r.nblocks; ++b) {
    float x = 0, z = 0;
    for (int k = 0; k < 4; ++k)
      x += 0.25f * r.m.cornerx[4 * static_cast<size_t>(b) + k], z += 0.25f * r.m.cornerz[4 * static_cast<size_t>(b) + k];
    if (x > x0 && x < x1 && z > z0 && z < z1) truth[static_cast<size_t>(b)] = 10.0f;
  }
  return truth;
}

// Replaces the data of s by the modelled values of that model; returns it.
inline std::vector<float> blockdata(Bore4DriverRun& r, SurveyData& s, float x0, float x1, float z0, float z1) {
  const std::vector<float> truth = blocktruth(r, x0, x1, z0, z1);
  startmodel(r);
  firstmodelling(r, r.jacobian, true);
  std::vector<float> data(static_cast<size_t>(r.mdata));
  boreforward(r, truth.data(), data.data());
  for (int i = 0; i < r.mdata; ++i) s.ares[static_cast<size_t>(i)] = data[static_cast<size_t>(i)];
  return truth;
}

}  // namespace borebench
