// The block layout of a cross-borehole model (setmodelbor4) and the data
// set's electrode tables.
#include "borehole/boreholemodel.h"

#include <cmath>

#include "data/capacities.h"
#include "forward/modelgeometry.h"
#include "state/inversionsettings.h"

BoreholeModel boreholemodel;

BoreholeElectrodes boreholeelectrodes(const SurveyData& s) {
  BoreholeElectrodes e;
  e.isstop = s.nsurfelec;
  e.surfx = s.xsurf.data();
  e.surfz = s.zsurf.data();
  e.nbore = s.nbore;
  e.nborelec = s.nbelec.data();
  e.borex = s.xbore.data();
  e.borez = s.zbore.data();
  return e;
}

int setmodelbor4(const BoreholeElectrodes& e, int boremodel, int mdata, int allowmore, int capacity,
                 BoreholeModel& m) {
  const int isstop = e.isstop, issbor1 = e.issbor1();
  m.stride = (isstop > issbor1 ? isstop : issbor1) + 2;

  // The surface electrode nearest to the top of each borehole; a later one
  // replaces the best only when strictly nearer.
  m.xlocbor.assign(static_cast<size_t>(e.nbore > 0 ? e.nbore : 0), 0);
  int first = 0;  // the borehole's first electrode in borex
  for (int b = 0; b < e.nbore; ++b) {
    const float xb = e.borex[first];
    float best = std::fabs(e.surfx[0] - xb);
    for (int i = 1; i < isstop; ++i) {
      const float d = std::fabs(e.surfx[i] - xb);
      if (d < best) {
        best = d;
        m.xlocbor[static_cast<size_t>(b)] = i;
      }
    }
    first += e.nborelec[b];
  }

  int nx = isstop - 1;
  float start = 1.0f, step = 1.0f;
  m.nlayers = issbor1;
  if (boremodel == 1) {
    step = 0.5f;
    m.nlayers = 2 * issbor1;
    if (e.nbore > 0 && m.xlocbor[0] > 2 && m.xlocbor[static_cast<size_t>(e.nbore) - 1] < isstop - 3) {
      nx = 2 * isstop - 8;
      start = 2.0f;
    } else {
      nx = 2 * isstop - 4;
    }
  }
  if (nx < 0) nx = 0;
  if (m.nlayers < 0) m.nlayers = 0;
  m.nblay.assign(static_cast<size_t>(m.nlayers), nx);
  m.nblocks = nx * m.nlayers;
  m.blockpos.assign(static_cast<size_t>(m.nblocks), 0.0f);
  for (int l = 0; l < m.nlayers; ++l)
    for (int k = 0; k < nx; ++k) m.blockpos[static_cast<size_t>(l) * nx + k] = start + step * k;

  if (m.nblocks > mdata && !(allowmore == 1 && m.nblocks <= capacity)) return 1;
  return 0;
}

int setmodelbor4(SurveyData& s, int boremodel) {
  const int result =
      setmodelbor4(boreholeelectrodes(s), boremodel, s.mdata, invset.allowmore, capacities.maxdatamem, boreholemodel);
  ModelGeometry& g = modelgeom;
  g.nlayers = boreholemodel.nlayers;
  g.nblocks = boreholemodel.nblocks;
  g.stride = boreholemodel.stride;
  // A half-size model may have more layers than the surface models' table.
  if (g.nblay.size() < static_cast<size_t>(g.nlayers)) g.nblay.resize(static_cast<size_t>(g.nlayers));
  for (int l = 0; l < g.nlayers; ++l) g.nblay[static_cast<size_t>(l)] = boreholemodel.nblay[static_cast<size_t>(l)];
  return result;
}
