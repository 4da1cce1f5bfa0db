// Finite-difference Jacobian of one wavenumber by reciprocity (gradfast,
// gradfastmem).
//
// Sections: 1 distances, 2 the block sums, 3 the two entries (the storage
// of the raw Jacobian, the datum description and the cells of every
// parameter are forward/gradshared.h).
#include "forward/gradfast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/chunkio.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "forward/appres.h"
#include "forward/gradshared.h"
#include "lsq/engineservices.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/system.h"
#include "platform/workers.h"
#include "state/inversionsettings.h"

// ---- 1. distances ------------------------------------------------------------------------

float surfdist(float x, float xm, float zm) {
  const float hx = xm - x;
  const float d2 = hx * hx + zm * zm;
  const float d = d2 > 0.0f ? std::sqrt(d2) : 0.0f;
  return d < 0.0625f ? 0.0625f : d;
}

float blockinvdist(int n, int col, int row, int colend, const float* X, const float* Z, float xc1, float xc2,
                   float xp1, float xp2, float* rmin) {
  // The smallest distance is the root of the smallest square (the root is
  // monotonic and exactly rounded), so one root serves all corners.
  const float z = Z[row - 1];
  const float z2 = z * z;
  const float xl = X[col - 1], xr = X[colend - 1];
  float d2 = INFINITY;
  auto corner = [&](float x) {
    const float hl = xl - x, hr = xr - x;
    d2 = std::min(d2, std::min(hl * hl + z2, hr * hr + z2));
  };
  corner(xc1);
  corner(xp1);
  if (n > 2) corner(xp2);
  if (n > 3) corner(xc2);
  const float d = d2 > 0.0f ? std::sqrt(d2) : 0.0f;
  const float r = d < 0.0625f ? 0.0625f : d;
  *rmin = r;
  return 12.0f / r;
}

namespace {

// ---- 2. the block sums ------------------------------------------------------------------------
// Per cell (c, r) at (c - 1) + (nx - 1)(r - 1): the weights of the bilinear
// form of the cell, a = (dx/dz + dz/dx) / 2 + 2A, h = A - dz/(2 dx) and
// v = A - dx/(2 dz), A = dx dz A0 with A0 = k^2 / 16. This is the cell's own
// part of the assembled matrix per unit conductivity (couplings dz/(2 dx) and
// dx/(2 dz), mass 8m and 4m with m = dx dz k^2 / 64), so that the sum over the
// cells of a block is the derivative of the modelled potential. Coupling
// terms twice as large (dz/dx, dx/dz) would make the sensitivities two to
// three times too large, and unevenly so where the fields change sign.
struct CellWeights {
  plat::WorkBuffer<double> a, h, v;

  bool build(const GradFastArgs& g, double a0) {
    const size_t nc = static_cast<size_t>(g.nx - 1) * (g.nz - 1);
    if (!a.allocate(nc) || !h.allocate(nc) || !v.allocate(nc)) return false;
    for (int r = 1; r < g.nz; ++r)
      for (int c = 1; c < g.nx; ++c) {
        const size_t q = static_cast<size_t>(c - 1) + static_cast<size_t>(g.nx - 1) * (r - 1);
        const double dzdx = 0.5 * static_cast<double>(g.dz[r - 1]) * g.rdx[c - 1];
        const double dxdz = 0.5 * static_cast<double>(g.dx[c - 1]) * g.rdz[r - 1];
        const double area = static_cast<double>(g.dx[c - 1]) * g.dz[r - 1] * a0;
        a[q] = dxdz + dzdx + 2.0 * area;
        h[q] = area - dzdx;
        v[q] = area - dxdz;
      }
    return true;
  }
};

// The products of the current field c and the potential field p that the
// bilinear form of a cell combines, once per datum for the whole mesh:
//   nodal[q] = c[q] p[q]
//   horiz[q] = c[q] p[q + 1] + c[q + 1] p[q]   (the edge to the right of node q)
//   vert[q]  = c[q] p[q + nx] + c[q + nx] p[q] (the edge below node q)
// so that the form of cell (c, r) with top left node q is
//   a (nodal[q] + nodal[q+1] + nodal[q+nx] + nodal[q+nx+1]) + h (horiz[q] + horiz[q+nx])
//   + v (vert[q] + vert[q+1]).
// Node q is 0-based.

struct FieldProducts {
  plat::WorkBuffer<double> nodal, horiz, vert;

  bool allocate(size_t nn) {
    return nodal.allocate(nn + 1, true) && horiz.allocate(nn + 1, true) && vert.allocate(nn + 1, true);
  }

  void build(const float* cf, const float* pf, size_t nn, int nx) {
    double* n = nodal.data();
    double* h = horiz.data();
    double* v = vert.data();
    const size_t snx = static_cast<size_t>(nx);
    // All three products down to the last row, then the last row.
    size_t q = 0;
    for (; q + snx < nn; ++q) {
      const double c = cf[q], p = pf[q];
      n[q] = c * p;
      h[q] = c * pf[q + 1] + static_cast<double>(cf[q + 1]) * p;
      v[q] = c * pf[q + snx] + static_cast<double>(cf[q + snx]) * p;
    }
    for (; q < nn; ++q) {
      const double c = cf[q], p = pf[q];
      n[q] = c * p;
      if (q + 1 < nn) h[q] = c * pf[q + 1] + static_cast<double>(cf[q + 1]) * p;
    }
  }
};

// Adds to sum[j] (0-based parameter) minus the bilinear form of each of its
// cells, skipping the parameters marked in skip.
void cellsums(const GradFastArgs& g, const CellWeights& w, const FieldProducts& fp, const ParamCells& pc,
              const unsigned char* skip, double* sum) {
  const int nx = g.nx;
  for (int r = 1; r < g.nz; ++r) {
    const size_t rowtop = static_cast<size_t>(nx) * (r - 1);
    const size_t rowcell = static_cast<size_t>(nx - 1) * (r - 1);
    for (int u = pc.runstart[r - 1]; u < pc.runstart[r]; ++u) {
      const int j = pc.runj[u];
      if (skip[j]) continue;
      const int c0 = pc.runc0[u];
      const int len = pc.runc1[u] - c0 + 1;
      const size_t top = rowtop + static_cast<size_t>(c0 - 1);
      const size_t cell = rowcell + static_cast<size_t>(c0 - 1);
      const double* nt = fp.nodal.data() + top;
      const double* nb = nt + nx;
      const double* ht = fp.horiz.data() + top;
      const double* hb = ht + nx;
      const double* vl = fp.vert.data() + top;
      const double* wa = w.a.data() + cell;
      const double* wh = w.h.data() + cell;
      const double* wv = w.v.data() + cell;
      double s = sum[j];
      for (int t = 0; t < len; ++t)
        s -= wa[t] * (nt[t] + nt[t + 1] + nb[t] + nb[t + 1]) + wh[t] * (ht[t] + hb[t]) + wv[t] * (vl[t] + vl[t + 1]);
      sum[j] = s;
    }
  }
}

// ---- 3. the two entries ------------------------------------------------------------------------
// The work buffers of one thread: the two fields of a datum, their products,
// the records read from the file, and the far-block marks.
struct DatumWork {
  plat::WorkBuffer<float> cfield, pfield, rec;
  FieldProducts products;
  plat::WorkBuffer<unsigned char> skip;

  bool allocate(size_t nn, bool fromfile, int nblocks) {
    return cfield.allocate(nn) && pfield.allocate(nn) && rec.allocate(fromfile ? 4 * nn : 0) &&
           products.allocate(nn) && skip.allocate(static_cast<size_t>(nblocks));
  }
};

// Data go to the threads in stages of the raw Jacobian's staging rows; the
// calling thread then adds them to the Jacobian in datum order.
constexpr int kDatumStage = 64;

int gradcore(const GradFastArgs& a, bool filevariant) {
  EnginePriority priority;
  const bool fromfile = filevariant && a.usefile == 1;
  const size_t nn = static_cast<size_t>(a.nnodes);
  // The records of the file are read through one stream: one thread then.
  std::unique_ptr<plat::WorkerTeam> own;
  plat::WorkerTeam* team = fromfile ? nullptr : a.team;
  if (!team) {
    own = std::make_unique<plat::WorkerTeam>(fromfile ? 1 : plat::workerthreads());
    team = own.get();
  }
  const char* worktext = filevariant ? "gradfast error %d %d" : "%d %d";
  auto workerror = [&] {
    char t[96];
    std::snprintf(t, sizeof t, worktext, a.mdata, a.nblocks);
    jacerrorbox(a.mainwnd, t);
    return 1;
  };

  Datums d;
  CellWeights weights;
  std::vector<DatumWork> work(static_cast<size_t>(team->size()));
  const double a0 = 0.0625 * a.k * a.k;
  bool ok = d.allocate(a.mdata);
  for (DatumWork& w : work) ok = ok && w.allocate(nn, fromfile, a.nblocks);
  if (!ok || !weights.build(a, a0)) return workerror();

  JacTarget target;
  target.mdata = a.mdata;
  target.nblocks = a.nblocks;
  target.fdf = a.fdf;
  target.kindex = a.kindex;
  target.jac = a.jac;
  target.jacpath = a.jacpath;
  target.bufbytes = a.bufbytes;
  target.mainwnd = a.mainwnd;
  target.worktext = worktext;
  target.chunktext = target.worktext;
  target.quarters = filevariant ? 3 : 4;
  target.rowcap = filevariant ? a.mdata / 2 : a.mdata / 3;
  RawJacobian jac(target);
  if (jac.open() != 0) return 1;
  d.fill(a.scale, a.meastype, a.earray, a.mdata, a.firstelec, a.spacing, a.nfac, a.gengeofac, a.genelec,
         a.lineoffset);
  const double linefactor = a.earray == 8 ? 1.0 - std::cos(a.k * a.lineoffset) : 1.0;

  std::FILE* pot = nullptr;
  if (fromfile) {
    pot = std::fopen(a.potpath, "rb");
    if (!pot) {
      jacerrorbox(a.mainwnd, std::string("Error in opening file ") + (a.potpath ? a.potpath : ""));
      return 1;
    }
  }
  struct Closer {
    std::FILE*& f;
    ~Closer() {
      if (f) std::fclose(f);
    }
  } closer{pot};

  // Side-block reduction: the columns of the first and last block of every
  // layer and the deepest row of cells.
  const JacBlocks blocks{a.nblocks, a.nlayers, a.extraparam, a.blockcol, a.nblay, a.layertop, a.nx, a.nz};
  const SideReduction side = sidereduction(invset.reduceside, blocks);
  ParamCells cells;
  if (!cells.build(blocks, side)) return workerror();

  const float* X = a.X;
  auto nodex = [&](int e) { return X[a.firstcol + a.colstep * (e - 1) - 1]; };
  // Electrodes, x positions and electrode count of datum i (1-based).
  struct DatumPlace {
    int n, e1, e2, q1, q2;
    float xc1, xc2, xp1, xp2;
  };
  auto place = [&](int i) {
    DatumPlace p;
    p.n = a.earray == 11 ? a.gennelec[i - 1] : d.n;
    p.e1 = d.c1[i - 1];
    p.e2 = d.c2[i - 1];
    p.q1 = d.p1[i - 1];
    p.q2 = d.p2[i - 1];
    p.xc1 = nodex(p.e1);
    p.xp1 = nodex(p.q1);
    p.xp2 = p.n > 2 ? nodex(p.q2) : 0.0f;
    p.xc2 = p.n > 3 ? nodex(p.e2) : 0.0f;
    return p;
  };

  // The contributions of datum i from one thread's buffers; 1 when a record
  // cannot be read from the file.
  auto datum = [&](int i, DatumWork& w) -> int {
    const DatumPlace p = place(i);
    // One record of electrode e into the buffer (from the file) or its place in memory.
    auto record = [&](int e, int slot) -> const float* {
      if (!fromfile) return a.fields + static_cast<size_t>(e - 1) * nn;
      float* dst = w.rec.data() + static_cast<size_t>(slot) * nn;
      if (plat::fseek64(pot, static_cast<int64_t>(e - 1) * a.nnodes * 4, SEEK_SET) != 0 ||
          freadfloats(pot, dst, a.nnodes) != a.nnodes)
        return nullptr;
      return dst;
    };
    float sc = a.weight * d.g[i - 1];
    // With no offset between the lines the datum senses nothing (and its
    // geometric factor is unbounded): no contribution at all.
    if (a.earray == 8) sc = linefactor == 0.0 ? 0.0f : static_cast<float>(sc * linefactor);
    const double scale = sc;

    // The current field c and the potential-electrode field p.
    const float* rc1 = record(p.e1, 0);
    const float* rp1 = record(p.q1, 1);
    const float* rp2 = p.n > 2 ? record(p.q2, 2) : rp1;
    const float* rc2 = p.n > 3 ? record(p.e2, 3) : rc1;
    if (!rc1 || !rp1 || !rp2 || !rc2) return 1;
    float* cf = w.cfield.data();
    float* pf = w.pfield.data();
    if (p.n == 4)
      for (size_t q = 0; q < nn; ++q) cf[q] = rc1[q] - rc2[q];
    else
      std::copy(rc1, rc1 + nn, cf);
    if (p.n >= 3)
      for (size_t q = 0; q < nn; ++q) pf[q] = rp1[q] - rp2[q];
    else
      std::copy(rp1, rp1 + nn, pf);
    w.products.build(cf, pf, nn, a.nx);

    // Far-block skip: from the sixth wavenumber on, a block whose upper
    // corners are all at least 12 / k from the datum's electrodes adds nothing.
    unsigned char* skip = w.skip.data();
    for (int q = 0; q < a.nblocks; ++q) {
      skip[q] = 0;
      if (a.kindex > 5) {
        float r;
        const float inv =
            blockinvdist(p.n, cells.c0[q], cells.r0[q], cells.c1[q] + 1, X, a.Z, p.xc1, p.xc2, p.xp1, p.xp2, &r);
        skip[q] = !(static_cast<double>(inv) > a.k);
      }
    }
    double* contrib = jac.contributions(i);
    cellsums(a, weights, w.products, cells, skip, contrib);
    for (int q = 0; q < a.nblocks; ++q) contrib[q] = skip[q] ? 0.0 : scale * contrib[q];
    return 0;
  };

  char line[320];
  for (int i0 = 1; i0 <= a.mdata; i0 += kDatumStage) {
    const int i1 = std::min(a.mdata, i0 + kDatumStage - 1);
    const int rc = team->run(i1 - i0 + 1, [&](int64_t k, int slot) {
      return datum(i0 + static_cast<int>(k), work[static_cast<size_t>(slot)]);
    });
    if (rc != 0) {
      jacerrorbox(a.mainwnd, std::string("Error in reading file ") + (a.potpath ? a.potpath : ""));
      return 1;
    }
    for (int i = i0; i <= i1; ++i) {
      if ((i - 1) % 32 == 31) {
        std::snprintf(line, sizeof line, filevariant ? "%s %d/%d d" : "%s %d/%d", a.statustext, i, a.mdata);
        showstatus(line);
      }
      if (!filevariant && traceflag == 1 && a.kindex == 6) {
        const DatumPlace p = place(i);
        tracelogf(traceflag, "%4d  %4d,%4d,%4d,%4d %8.2f  %8.2f  %8.2f  %8.2f\nMinimum distance to blocks\n", i, p.e1,
                  p.e2, p.q1, p.q2, p.xc1, p.xc2, p.xp1, p.xp2);
      }
      if (jac.datumdone(i) != 0) return 1;
    }
  }
  return jac.close();
}

}  // namespace

int gradfast(const GradFastArgs& a) { return gradcore(a, true); }

int gradfastmem(const GradFastArgs& a) { return gradcore(a, false); }
