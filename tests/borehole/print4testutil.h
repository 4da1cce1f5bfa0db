// A cross-borehole layout for the results writer's tests: electrode tables
// as the driver holds them (unit spacings, x from xfirst), a model of
// rectangular blocks, and the writer's call on a data set.
#pragma once

#include <string>
#include <vector>

#include "borehole/print4.h"
#include "invert/resultstestutil.h"

namespace print4test {

struct BoreLayout {
  std::vector<float> sx, sz, bx, bz;  // surface electrodes; borehole electrodes, borehole after borehole
  std::vector<int> nb;                // electrodes of each borehole
  BoreholeModel model;

  // Layers of nx blocks of width w and height h from (x0, z0), in block order
  // with the corners top-left, bottom-left, bottom-right, top-right.
  void grid(int nlayers, int nx, float x0, float z0, float w, float h) {
    model.nlayers = nlayers;
    model.nblay.assign(static_cast<size_t>(nlayers), nx);
    model.nblocks = nlayers * nx;
    model.cornerx.clear(), model.cornerz.clear();
    for (int b = 0; b < model.nblocks; ++b) {
      const float x = x0 + w * static_cast<float>(b % nx), z = z0 + h * static_cast<float>(b / nx);
      const float cx[4] = {x, x, x + w, x + w}, cz[4] = {z, z + h, z + h, z};
      for (int k = 0; k < 4; ++k) model.cornerx.push_back(cx[k]), model.cornerz.push_back(cz[k]);
    }
  }
  // Pole-pole data from every electrode of the first borehole to every one
  // of the second, the values first, first + step, ...
  std::vector<resultstest::GenDatum> crossdata(float first, float step) const {
    std::vector<resultstest::GenDatum> data;
    const size_t n1 = static_cast<size_t>(nb[0]), n2 = static_cast<size_t>(nb[1]);
    for (size_t a = 0; a < n1; ++a)
      for (size_t b = 0; b < n2; ++b)
        data.push_back({2, {bx[a], bz[a], bx[n1 + b], bz[n1 + b]}, {first + step * static_cast<float>(data.size())}});
    return data;
  }
  BoreholeElectrodes electrodes() const {
    BoreholeElectrodes e;
    e.isstop = static_cast<int>(sx.size()), e.surfx = sx.data(), e.surfz = sz.data();
    e.nbore = static_cast<int>(nb.size()), e.nborelec = nb.data(), e.borex = bx.data(), e.borez = bz.data();
    return e;
  }
  // The data part's call (iteration 0) for the data set s into path.
  Print4Call call(const std::string& path, const SurveyData& s, float rms) const {
    Print4Call c;
    c.path = path.c_str();
    c.s = &s;
    c.e = electrodes();
    c.m = &model;
    c.rms = rms;
    return c;
  }
};

}  // namespace print4test
