// The finite-element mesh of a cross-borehole model: node columns and rows,
// node depths following the boreholes, the topography shift, the block
// corners and the electrode nodes.
//
// Sections: 1 columns, 2 node depths, 3 boreholes of different depths, 4 the
// topography shift, 5 blocks and electrodes, 6 the whole mesh.
#include <cmath>
#include <vector>

#include "borehole/boreholemodel.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/tracelog.h"

namespace {

// ---- 1. columns ---------------------------------------------------------------------

// x of every column (0-based, the leftmost at 0): nodesper equal spacings per
// surface electrode interval, and eleven spacings on either side, the two
// nearest equal to the neighbouring interval's and each further one 1.5
// times the previous.
std::vector<float> columnx(const BoreholeElectrodes& e, int nodesper, int ncol, int ifirst) {
  std::vector<float> dx(static_cast<size_t>(ncol - 1), 0.0f);
  const int left = ifirst - 1;  // spacings left of the first electrode
  for (int i = 0; i + 1 < e.isstop; ++i) {
    const float d = (e.surfx[i + 1] - e.surfx[i]) / static_cast<float>(nodesper);
    for (int l = 0; l < nodesper; ++l) dx[static_cast<size_t>(left + i * nodesper + l)] = d;
  }
  const int lastinner = left + nodesper * (e.isstop - 1) - 1;
  dx[static_cast<size_t>(left - 1)] = dx[static_cast<size_t>(left)];
  dx[static_cast<size_t>(left - 2)] = dx[static_cast<size_t>(left)];
  for (int k = left - 3; k >= 0; --k) dx[static_cast<size_t>(k)] = 1.5f * dx[static_cast<size_t>(k) + 1];
  dx[static_cast<size_t>(lastinner + 1)] = dx[static_cast<size_t>(lastinner)];
  dx[static_cast<size_t>(lastinner + 2)] = dx[static_cast<size_t>(lastinner)];
  for (int k = lastinner + 3; k < ncol - 1; ++k) dx[static_cast<size_t>(k)] = 1.5f * dx[static_cast<size_t>(k) - 1];
  std::vector<float> x(static_cast<size_t>(ncol), 0.0f);
  for (int c = 1; c < ncol; ++c) x[static_cast<size_t>(c)] = x[static_cast<size_t>(c) - 1] + dx[static_cast<size_t>(c) - 1];
  return x;
}

int rowcount(const BoreholeElectrodes& e, int nodesper, int boremodel, BoreholeMeshKind kind, int nlayers) {
  int nrow = nodesper * nlayers + 9;
  if (boremodel == 1) {
    nrow = nodesper * nlayers / 2 + (kind == BoreholeMeshKind::general ? 12 : 10);
    if (e.borez[0] > 3.0f) ++nrow;
  }
  if (nodesper == 2) nrow += 2;
  return nrow;
}

// ---- 2. node depths -------------------------------------------------------------------

// Rows 1 .. the last electrode's row of a column (0-based entries of col)
// from the electrode depths d (nel): the four rows down to the first
// electrode, then each electrode followed by nodesper - 1 equal steps to the
// next one.
void electroderows(float* col, const float* d, int nel, int nodesper) {
  col[0] = 0.0f;
  col[1] = 0.25f * d[0];
  col[2] = 0.5f * d[0];
  col[3] = 0.75f * d[0];
  for (int k = 0; k < nel; ++k) {
    const int row = 4 + k * nodesper;
    col[row] = d[k];
    if (k + 1 == nel) break;
    const float step = (d[k + 1] - d[k]) / static_cast<float>(nodesper);
    for (int s = 1; s < nodesper; ++s) col[row + s] = col[row + s - 1] + step;
  }
}

// The first column from the first borehole: the electrode rows, then rows one
// growing step apart below the last electrode.
void firstcolumn(const BoreholeElectrodes& e, const BoreholeModel& m, int boremodel, BoreholeMeshKind kind,
                 float* col) {
  const int nel = e.issbor1(), np = m.nodesper, nrow = m.nrow;
  electroderows(col, e.borez, nel, np);
  const int last = 5 + (nel - 1) * np;  // 1-based row of the last electrode
  // A borehole of one electrode has no last interval: the rows above it set the step.
  float step = nel > 1 ? (e.borez[nel - 1] - e.borez[nel - 2]) / static_cast<float>(np) : 0.25f * e.borez[0];
  for (int r = last + 1; r <= nrow; ++r) {
    col[r - 1] = col[r - 2] + step;
    if (boremodel == 1) {
      if (r - last > 3) step *= 1.5f;
      if (kind == BoreholeMeshKind::general && r >= nrow - 2) step *= 1.3f;
    } else if (r - last > 1) {
      step *= 1.5f;
    }
  }
  if (boremodel != 1 && kind == BoreholeMeshKind::general) {
    // The deepest node reaches below the deepest borehole.
    float lower = 0.0f;
    int first = 0;
    for (int b = 0; b < e.nbore; ++b) {
      const int n = e.nborelec[b];
      const float diff = e.borez[first + n - 1] - e.borez[nel - 1];
      if (b > 0 && diff > lower) lower = diff;
      first += n;
    }
    col[nrow - 1] += lower;
  }
}

// ---- 3. boreholes of different depths ------------------------------------------------------

bool samedepths(const BoreholeElectrodes& e) {
  const int nel = e.issbor1();
  int first = nel;
  for (int b = 1; b < e.nbore; ++b) {
    for (int k = 0; k < nel && k < e.nborelec[b]; ++k)
      if (e.borez[first + k] != e.borez[k]) return false;
    first += e.nborelec[b];
  }
  return true;
}

// Column col (1-based) from the electrode depths d: the electrode rows, then
// the first column's rows below the last electrode moved by the difference
// of the last depths, and the first column's deepest node.
void followcolumn(BoreholeModel& m, const float* first, const float* d, int nel, float firstlast, int col) {
  float* out = &m.nodedepth[static_cast<size_t>(col - 1) * m.nrow];
  electroderows(out, d, nel, m.nodesper);
  const int last = 5 + (nel - 1) * m.nodesper;
  const float shift = d[nel - 1] - firstlast;
  for (int r = last + 1; r < m.nrow; ++r) out[r - 1] = first[r - 1] + shift;
  out[m.nrow - 1] = first[m.nrow - 1];
}

void followboreholes(const BoreholeElectrodes& e, BoreholeModel& m, bool trace) {
  const int nel = e.issbor1(), np = m.nodesper;
  const int sw = trace ? traceflag : 0;
  const std::vector<float> first(m.nodedepth.begin(), m.nodedepth.begin() + m.nrow);
  const float firstlast = e.borez[nel - 1];
  std::vector<float> d(static_cast<size_t>(nel));
  auto columnof = [&](int i) { return m.ifirst + i * np; };  // 1-based column of surface electrode i
  int start = 0;  // first electrode of borehole k in borez
  for (int k = 0; k + 1 < e.nbore; ++k) {
    const int next = start + e.nborelec[k];
    const int xa = m.xlocbor[static_cast<size_t>(k)], xb = m.xlocbor[static_cast<size_t>(k) + 1];
    tracelogf(sw, "kbore %d xlocbor1 %d xlocbor2 %d\n", k + 1, xa, xb);
    const float xcol = m.x(columnof(xa), 1);
    const float width = std::fabs(e.surfx[xb] - e.surfx[xa]);
    for (int n = 0; n < nel; ++n) tracelogf(sw, "z1 %8.2f z2 %8.2f\n", e.borez[start + n], e.borez[next + n]);
    for (int c = columnof(xa); c < columnof(xb); ++c) {
      const float t = (m.x(c, 1) - xcol) / width;
      for (int n = 0; n < nel; ++n)
        d[static_cast<size_t>(n)] = e.borez[start + n] + (e.borez[next + n] - e.borez[start + n]) * t;
      tracelogf(sw, "znode %8.2f\n", d[0]);
      tracelogf(sw, "znodek %8.2f\n", d[static_cast<size_t>(nel) - 1]);
      followcolumn(m, first.data(), d.data(), nel, firstlast, c);
    }
    start = next;
  }
  // The last borehole's own column, copied to every column right of it.
  tracelogf(sw, "Last borehole\n");
  const int lastcol = columnof(m.xlocbor[static_cast<size_t>(e.nbore) - 1]);
  followcolumn(m, first.data(), e.borez + start, nel, firstlast, lastcol);
  for (int c = lastcol + 1; c <= m.ncol; ++c)
    for (int r = 0; r < m.nrow; ++r)
      m.nodedepth[static_cast<size_t>(c - 1) * m.nrow + r] = m.nodedepth[static_cast<size_t>(lastcol - 1) * m.nrow + r];
  if (sw != 1) return;
  tracelogf(1, "Node depths for multiple boreholes, issbor1 %d ifirst %d nenodes %d isstop %d l %d n %d\n", nel,
            m.ifirst, m.ncol * m.nrow, e.isstop, m.nrow, m.ncol);
  for (int c = 1; c <= m.ncol; ++c)
    for (int r = 1; r <= m.nrow; ++r) tracelogf(1, "%4d %4d %8.3f\n", r, c, m.z(c, r));
}

}  // namespace

// ---- 4. the topography shift ---------------------------------------------------------------

void setnodesbor(int isstop, int nrow, int ifirst, int nodesper, float* nodedepth, const float* elev, int tflag) {
  if (tflag <= 0 || isstop < 1) return;
  const int ncol = nodesper * (isstop - 1) + 23;
  float largest = 0.0f;
  for (int i = 0; i < isstop; ++i) largest = std::fabs(elev[i]) > largest ? std::fabs(elev[i]) : largest;
  const float deepest = nodedepth[nrow - 1] + largest;
  const int lastcol = ifirst + nodesper * (isstop - 1);
  for (int c = 1; c <= ncol; ++c) {
    float shift = elev[isstop - 1];
    if (c < ifirst) {
      shift = elev[0];
    } else if (c < lastcol) {
      const int i = (c - ifirst) / nodesper, l = (c - ifirst) % nodesper;
      shift = elev[i] + static_cast<float>(l) * (elev[i + 1] - elev[i]) / static_cast<float>(nodesper);
    }
    float* col = nodedepth + static_cast<size_t>(c - 1) * nrow;
    for (int r = 0; r + 1 < nrow; ++r) col[r] -= shift;
    col[nrow - 1] = deepest;
  }
}

// ---- 5. blocks and electrodes, 6. the whole mesh ------------------------------------------------

void setmeshbor(const BoreholeElectrodes& e, int nodesper, int boremodel, BoreholeMeshKind kind, int tflag,
                const float* elev, BoreholeModel& m) {
  const bool general = kind == BoreholeMeshKind::general;
  const int np = nodesper;
  m.nodesper = np;
  m.ifirst = 12;
  m.ncol = np * (e.isstop - 1) + 23;
  m.nrow = rowcount(e, np, boremodel, kind, m.nlayers);
  const size_t nodes = static_cast<size_t>(m.ncol) * m.nrow;

  const std::vector<float> x = columnx(e, np, m.ncol, m.ifirst);
  m.colx.resize(nodes);
  for (int c = 0; c < m.ncol; ++c)
    for (int r = 0; r < m.nrow; ++r) m.colx[static_cast<size_t>(c) * m.nrow + r] = x[static_cast<size_t>(c)];

  m.nodedepth.assign(nodes, 0.0f);
  firstcolumn(e, m, boremodel, kind, m.nodedepth.data());
  for (int c = 1; c < m.ncol; ++c)
    for (int r = 0; r < m.nrow; ++r) m.nodedepth[static_cast<size_t>(c) * m.nrow + r] = m.nodedepth[static_cast<size_t>(r)];
  if (!samedepths(e)) {
    msgbeep();
    followboreholes(e, m, general);
  }
  if (general) setnodesbor(e.isstop, m.nrow, m.ifirst, np, m.nodedepth.data(), elev, tflag);

  // First rows of the layers: the surface and the rows down to the first
  // electrode, then one layer per electrode interval (two in the half-size model).
  m.layertop.assign(static_cast<size_t>(m.nlayers) + 1, 0);
  for (int j = 0; j < m.nlayers; ++j) {
    int top = 1;
    if (boremodel == 1) {
      top = j == 0 ? 1 : j == 1 ? 3 : 5 + (j - 2) * (np / 2);
    } else if (j > 0) {
      top = 5 + (j - 1) * np;
    }
    m.layertop[static_cast<size_t>(j)] = top;
  }
  m.layertop[static_cast<size_t>(m.nlayers)] = m.nrow;

  const int nx = m.nlayers > 0 ? m.nblay[0] : 0;
  const int lastcol = m.ifirst + np * (e.isstop - 1);
  m.blockleft.assign(static_cast<size_t>(m.nblocks), 1);
  m.cornerx.assign(4 * static_cast<size_t>(m.nblocks), 0.0f);
  m.cornerz.assign(4 * static_cast<size_t>(m.nblocks), 0.0f);
  m.xfirstcol = m.x(m.ifirst, 1);
  m.xlastcol = m.x(lastcol, 1);
  m.zmaxcorner = 0.0f;
  for (int j = 0; j < m.nlayers; ++j) {
    const size_t base = static_cast<size_t>(j) * nx;
    for (int k = 1; k < nx; ++k) m.blockleft[base + k] = m.ifirst + iround(static_cast<float>(np) * m.blockpos[base + k - 1]);
    const int top = m.layertop[static_cast<size_t>(j)];
    const int bottom = j + 1 == m.nlayers ? top + np : m.layertop[static_cast<size_t>(j) + 1];
    for (int k = 0; k < nx; ++k) {
      const int left = k == 0 ? m.ifirst : m.blockleft[base + k];
      const int right = k + 1 == nx ? lastcol : m.blockleft[base + k + 1];
      const int cols[4] = {left, left, right, right}, rows[4] = {top, bottom, bottom, top};
      for (int q = 0; q < 4; ++q) {
        const size_t at = 4 * (base + k) + q;
        m.cornerx[at] = m.x(cols[q], rows[q]) - m.xfirstcol;
        m.cornerz[at] = m.z(cols[q], rows[q]);
        if (m.cornerz[at] > m.zmaxcorner) m.zmaxcorner = m.cornerz[at];
      }
    }
  }

  // Electrode nodes: the surface electrodes on row 1 of their columns, each
  // borehole's electrodes down the column of its nearest surface electrode.
  const int sw = general ? traceflag : 0;
  m.elecnode.assign(static_cast<size_t>(e.isstop + e.nborelectot()), 0);
  tracelogf(sw, "Node number of electrodes\nSurface electrodes\n");
  for (int i = 0; i < e.isstop; ++i) {
    m.elecnode[static_cast<size_t>(i)] = m.nrow * (m.ifirst + i * np - 1) + 1;
    tracelogf(sw, "%2d %d\n", i + 1, m.elecnode[static_cast<size_t>(i)]);
  }
  int at = e.isstop;
  for (int b = 0; b < e.nbore; ++b) {
    const int col = m.ifirst + m.xlocbor[static_cast<size_t>(b)] * np;
    tracelogf(sw, "Borehole %d electrodes xlocbor1 %d j %d issbor %d", b + 1, m.xlocbor[static_cast<size_t>(b)], col,
              e.nborelec[b]);
    for (int k = 0; k < e.nborelec[b]; ++k, ++at) {
      m.elecnode[static_cast<size_t>(at)] = m.nrow * (col - 1) + 5 + k * np;
      tracelogf(sw, "%2d %d\n", at + 1, m.elecnode[static_cast<size_t>(at)]);
    }
  }
}
