// The forward-modelling mesh of a surface inversion run: water layer, rows,
// topography and columns, and the program-wide electrode columns.
//
// Sections: 1 water layer, 2 rows, 3 topography, 4 columns, 5 the step.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "data/numeric.h"
#include "data/resultcodes.h"
#include "forward/scmap.h"
#include "invert/driverrun.h"
#include "lsq/misfit.h"

namespace {

constexpr int kSipMinEnds = 16;  // deconsip's least node columns beyond each outer electrode
// With the water bottom given per electrode, the least water (unit spacings)
// every wet column keeps in the rows below the two top rows: the rows of the
// shallowest column never close up.
constexpr float kWaterKeep = 0.1f;

// True when every mesh column gets water rows of its own depth: kalvrn7
// under water over topography with the water bottom given per electrode.
bool percolumnwater(const DriverRun& run) {
  return run.kind == DriverKind::resistivity && run.set.tcal == 3 && run.call.data->waterbottom == 1;
}

// Water depth under node column col (1-based) from the water depths h of the
// electrodes (first electrode first): the electrode's at an electrode column,
// linear between two electrodes, the end electrode's beyond the line.
float columnwater(const FwdMesh& m, const float* h, int iss, int col) {
  const int k = col - m.ne;  // columns from electrode 1
  if (k <= 0) return h[0];
  if (k >= m.nodesper * (iss - 1)) return h[iss - 1];
  const int i = k / m.nodesper, j = k % m.nodesper;
  return (static_cast<float>(m.nodesper - j) * h[i] + static_cast<float>(j) * h[i + 1]) /
         static_cast<float>(m.nodesper);
}

// ---- 1. water layer -------------------------------------------------------------------------
// The depth of the water column and its rows. Under a water layer over
// topography (tcal 3) the water depth of each electrode is the water level
// less the electrode's elevation, and the water rows divide the deepest. With
// the water bottom given per electrode the rows of every column divide only
// the water below the shallowest electrode's depth less kWaterKeep (the
// top rows take the rest, section 3): their count follows from the depth
// range of the electrodes plus kWaterKeep. A flat general-array line
// stands where its electrodes do, whose elevations the reader gave from the
// water surface: the water above it is as deep as they lie below the
// surface (the surface's own elevation for a line at elevation 0). The
// rows are finest where the electrodes stand: on the water bottom, or at
// the surface for floating electrodes (waternodes), which the model-to-mesh
// map and the modelling take as they are (the electrodes of floating data
// stand on the top row, the others on the row under the water).
void waterlayer(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  const float level = s.welev;  // unit spacings
  run.watercolumn = std::fabs(level);
  if (s.earray == kGeneralArray && s.tflag == 0 && s.mdata > 0) run.watercolumn = std::fabs(s.zc1[0]);
  if (run.set.tcal == 3) {
    assert(run.call.elecz && "water over topography needs the electrode elevations");
    float* h = run.a.waterdepth.data();
    for (int i = 0; i < run.iss; ++i) h[i] = level - run.call.elecz[i] * run.rspac;
    reversef(run.iss, h);  // first electrode first
    float deepest;
    const float shallowest = rminmax(run.iss, h, deepest);
    if (percolumnwater(run)) {
      run.watercolumn = std::fabs(deepest - shallowest) + kWaterKeep;
      run.watershallow = shallowest;
      run.waterkeep = kWaterKeep;
    } else {
      run.watercolumn = deepest;
    }
    run.set.usefem = 1;
  }
  setuptrace(run, "kalvrn7 1.1c wkflag %d\n", run.wkflag);
  run.mesh.nwater = run.wkflag != 0 ? waternodes(run.watercolumn, run.mesh.waterdepth, run.wkflag == 3) : 0;
  setuptrace(run, "kalvrn7 1.1d nwater %d\n", run.mesh.nwater);
}

// ---- 2. rows ------------------------------------------------------------------------------------
// Row spacings from the layer depths, the water rows on top of them, and with
// the finite-element method the depth of every node, the same in every column.
void meshrows(DriverRun& run, int rows) {
  FwdMesh& m = run.mesh;
  const int nw = m.nwater;
  setmeshrows(run.set.meshtype, m.layerrow.data(), run.call.model->zd.data(), m.rowsp.data() + nw, run.nlayers,
              rows);
  // The water rows always lie on top: the model-to-mesh map fills the top
  // nwater rows with water whatever lies there.
  putwaterrows(m, run.watercolumn);
  float depth = 0;
  for (int r = 1; r <= m.nodez; ++r) {
    if (r > 1) depth += m.rowsp[r - 2];
    for (int c = 1; c <= m.nodex; ++c) m.nodedepth[static_cast<size_t>(c - 1) * m.nodez + (r - 1)] = depth;
  }
  m.bottomdepth = depth;
}

// ---- 3. topography -------------------------------------------------------------------------------
// Water over topography with the water bottom given per electrode: the nwater
// water rows of every column reach down to the water depth under that column
// (columnwater), so the ground row follows the water bottom. The two top rows
// share the water down to kWaterKeep above the shallowest electrode, the
// same in every column; the rest, at least kWaterKeep thick, is shared evenly
// by the other rows (setlayervals; by all rows alike when the shallowest
// electrode lies within kWaterKeep of the water surface). The ground rows
// follow with the heights of the flat mesh, and the bottom row lies level
// below the deepest column. A dry column (an electrode at or above the water
// surface) counts no water rows; its rows are kWaterKeep thick in all, so that
// no cell closes up, and the model-to-mesh map reads it as dry (m.drycol).
// Trace lines: "1k" for the columns left of the line, "i1 .." (electrode,
// its column, the column's water rows, nwater, columns from electrode 1)
// with "2k" at each electrode column, "3k" between electrodes, "4k" right of
// the line; "kalvrn7 1.2c0" to "1.2c7" mark the steps.
void columnwaterrows(DriverRun& run) {
  FwdMesh& m = run.mesh;
  const int nw = m.nwater, nz = m.nodez, N = m.nodesper;
  const float* h = run.a.waterdepth.data();
  std::vector<float> depth(static_cast<size_t>(m.nodex) + 1);  // by column, entry 0 not used
  auto take = [&](int col) {
    depth[static_cast<size_t>(col)] = columnwater(m, h, run.iss, col);
    m.colwater[static_cast<size_t>(col)] = depth[static_cast<size_t>(col)] > 0.0f ? nw : 0;
  };
  setuptrace(run, "kalvrn7 1.2c0  nwater %d\n", nw);
  const int first = m.eleccol(1), last = m.eleccol(run.iss);
  for (int col = 1; col < first; ++col) {
    take(col);
    setuptrace(run, "1k %d\n", col);
  }
  setuptrace(run, "kalvrn7 1.2c1\n");
  for (int col = first; col <= last; ++col) {
    take(col);
    const int k = col - first;
    if (k % N == 0) {
      setuptrace(run, "i1 %d l %d  n %d  nwater %d  k %d\n", k / N + 1, col, m.colwater[static_cast<size_t>(col)],
                 nw, k);
      setuptrace(run, "2k %d\n", col);
    } else {
      setuptrace(run, "3k %d\n", col);
    }
  }
  setuptrace(run, "kalvrn7 1.2c2\n");
  for (int col = last + 1; col <= m.nodex; ++col) {
    take(col);
    setuptrace(run, "4k %d\n", col);
  }
  setuptrace(run, "kalvrn7 1.2c3\n");

  // The water rows, the last of them ending on the water bottom.
  float rows[kMaxWaterRows];
  const float top = run.watershallow, keep = run.waterkeep;
  for (int col = 1; col <= m.nodex; ++col) {
    const float d = m.colwater[static_cast<size_t>(col)] > 0 ? depth[static_cast<size_t>(col)] : keep;
    setlayervals(nw, rows, d - top + keep, top, -keep);
    float* node = m.nodedepth.data() + static_cast<size_t>(col - 1) * nz;
    node[0] = 0.0f;
    for (int r = 1; r < nw; ++r) node[r] = node[r - 1] + rows[r - 1];
    node[nw] = d;
  }
  setuptrace(run, "kalvrn7 1.2c4\n");
  // The ground rows below them, as in the flat mesh.
  float deepest = 0.0f;
  for (int col = 1; col <= m.nodex; ++col) {
    float* node = m.nodedepth.data() + static_cast<size_t>(col - 1) * nz;
    for (int r = nw + 1; r < nz - 1; ++r) node[r] = node[r - 1] + m.rowsp[static_cast<size_t>(r - 1)];
    deepest = std::max(deepest, node[nz - 2]);
  }
  setuptrace(run, "kalvrn7 1.2c5\n");
  // The bottom row level under every column.
  m.bottomdepth = deepest + m.rowsp[static_cast<size_t>(nz - 2)];
  for (int col = 1; col <= m.nodex; ++col) m.nodedepth[static_cast<size_t>(col) * nz - 1] = m.bottomdepth;
  setuptrace(run, "kalvrn7 1.2c6\n");
  setuptrace(run, "kalvrn7 1.2c7  tcal %d\n", run.set.tcal);
}

// Node depths that follow the ground (tcal 2, 4, 5; tcal 5 through the
// Schwarz-Christoffel shifts), and under water over topography the columns
// without water.
void meshtopography(DriverRun& run) {
  FwdMesh& m = run.mesh;
  const InversionSettings& c = run.set;
  const SurveyData& s = *run.call.data;
  setuptrace(run, "kalvrn7 1.2c  tcal %d\n", c.tcal);
  if (c.tcal == 2 || c.tcal == 4 || c.tcal == 5) {
    float* shift = run.a.meshshift.data();
    if (c.tcal == 5) {
      const ScMap* map = run.call.scmap;
      assert(map && static_cast<int>(map->elec.size()) >= run.iss && "tcal 5 needs the Schwarz-Christoffel map");
      invscelec(map->sfac, run.iss, s.unitspac, map->elec.data(), run.nlayers, run.call.model->zd.data(), shift,
                map->x.data(), map->wx.data(), map->wy.data(), map->ang.data(), map->ax, map->ay, map->ntopo);
    }
    run.meshdamp = setmeshz(c.tcal, run.iss, run.nlayers, m.nodex, m.nodez, m.ne, m.nodesper, s.unitspac,
                              m.nodedepth.data(), m.rowsp.data(), run.call.elecz, run.a.elecwork.data(), shift,
                              run.call.model->zd.data(), c.topodamp);
    m.bottomdepth += run.meshdamp;
  } else if (c.tcal == 3) {
    // A column is dry where the water under it has no thickness.
    const float* h = run.a.waterdepth.data();
    for (int col = 1; col <= m.nodex; ++col) m.drycol[col - 1] = columnwater(m, h, run.iss, col) <= 0.0f ? 1 : 0;
    if (percolumnwater(run) && m.nwater > 0) columnwaterrows(run);
  }
}

// ---- 4. columns -------
// deconsip's spacings beyond the electrodes: the three nearest 1 / nodesper,
// then each factor times its inner neighbour, the same at both ends.
void sipoutercolumns(FwdMesh& m, float factor) {
  float w = 1.0f / static_cast<float>(m.nodesper);
  for (int k = 1; k <= m.ne - 1; ++k) {
    if (k >= 4) w *= factor;
    m.colsp[static_cast<size_t>(m.ne - 1 - k)] = w;
    m.colsp[static_cast<size_t>(m.nodex - 1 - m.ne + k)] = w;
  }
}

// ---- 4a. the columns of a run -----------------------------------------------------------------------------------
// Column widths: within the line from the electrode positions where the
// topography modelling gives them (else 1 / nodesper), widening outwards.
void meshcolumns(DriverRun& run) {
  FwdMesh& m = run.mesh;
  const InversionSettings& c = run.set;
  const SurveyData& s = *run.call.data;
  setuptrace(run, "kalvrn7 1.2d\n");
  for (int i = 0; i < run.iss; ++i) run.a.waterrows[i] = run.wkflag == 3 ? 0 : m.nwater;

  const float* x = nullptr;  // positions in unit spacings, first electrode first; nullptr: uniform
  float* w = run.a.elecwork.data();
  auto fromelecx = [&](float scale) {
    assert(run.call.elecx && "the electrode positions are needed for these column widths");
    for (int i = 0; i < run.iss; ++i) w[i] = run.call.elecx[i] * scale;
    reversef(run.iss, w);
    x = w;
  };
  auto transformed = [&]() {
    assert(run.call.scmap && static_cast<int>(run.call.scmap->elecnorm.size()) >= run.iss &&
           "tcal 1 needs the Schwarz-Christoffel map");
    x = run.call.scmap->elecnorm.data();
  };
  if (run.kind == DriverKind::sip) {
    // deconsip: the transformed positions for tcal 1, the electrode
    // positions for the topography and for the general array.
    if (c.tcal == 1)
      transformed();
    else if ((c.tcal >= 2 && c.tcal <= 5) || (c.tcal == 0 && s.earray == kGeneralArray))
      fromelecx(run.rspac);
  } else if (s.earray == kGeneralArray) {
    setuptrace(run, "kalvrn7 1.2da l %d iss %d nenodes %d\n", m.nodex, run.iss, m.ne);
    if (c.tcal == 0)
      fromelecx(1.0f);
    else if (c.tcal == 1)
      transformed();
    else if (c.tcal >= 2 && c.tcal <= 5)
      fromelecx(run.rspac);
    setuptrace(run, "kalvrn7 1.2db\n");
  } else if (c.tcal == 1) {
    transformed();
  } else if (c.tcal == 2 || c.tcal == 3) {
    fromelecx(run.rspac);
  }
  setuptrace(run, "kalvrn7 1.2e\n");
  if (x && run.kind == DriverKind::sip) {
    // In ascending order, whichever way the line runs.
    std::sort(w, w + run.iss);
    x = w;
  }
  setmeshcols(m.colsp.data(), m.nodex, m.ne, m.nodesper, run.iss, x, s.farflag);
  if (run.kind == DriverKind::sip) sipoutercolumns(m, s.farflag >= 1 ? 1.5f : 1.25f);
  setuptrace(run, "kalvrn7 1.2f\n");
}

}  // namespace

// ---- 5. the step ---------------------------------------------------------------------------------------
int setupmesh(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  const InversionSettings& c = run.set;
  waterlayer(run);
  if (s.earray == kGeneralArray) setforgood(run, &InversionSettings::incrm, 2);

  const int polepole = s.earray == kPolePole || s.earray2 == kPolePole;
  const bool sip = run.kind == DriverKind::sip;
  const int rows = meshnodez(sip ? kMeshSpectral : kMeshInversion, c.meshtype, run.nlayers, polepole);
  int ends = nodeends(s.farflag, s.xfarc2, s.xfarp2, run.iss, c.meshtype);
  if (sip) ends = std::max(ends, kSipMinEnds);
  const int nodex = c.nodesper * (run.iss - 1) + 2 * ends - 1;
  setuptrace(run, "kalvrn7 1.2\n");
  if (allocfwdmesh(run.mesh, nodex, rows + run.mesh.nwater, ends, c.nodesper, run.nlayers, run.nblocks) != kOk)
    return arraysmissing(run);
  if (percolumnwater(run) && run.mesh.nwater > 0 && !run.mesh.colwater.allocate(static_cast<size_t>(nodex) + 1, true))
    return arraysmissing(run);
  countcommitted(run, run.mesh.bytes());
  setuptrace(run, "kalvrn7 1.2a\n");
  meshrows(run, rows);
  setuptrace(run, "kalvrn7 1.2b\n");
  meshtopography(run);
  meshcolumns(run);
  firstelecnode = run.mesh.eleccol(1);
  lastelecnode = run.mesh.eleccol(run.iss);
  return kOk;
}
