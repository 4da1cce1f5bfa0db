// Finite-difference Jacobian of one wavenumber by reciprocity (gradfast,
// gradfastmem).
//
// Sections: 1 distances, 2 the storage of the raw Jacobian, 3 the datum
// description, 4 the block sums, 5 the two entries.
#include "forward/gradfast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/chunkio.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "forward/appres.h"
#include "forward/fwdmesh.h"
#include "lsq/engineservices.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/system.h"
#include "settings/settings.h"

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

void errorbox(plat::Window owner, const std::string& text) {
  plat::messagebeep(0);
  plat::messagebox(owner, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

std::string withpath(const char* what, const char* path) { return std::string(what) + (path ? path : ""); }

// ---- 2. the storage of the raw Jacobian ----------------------------------------------------
// Modes 0 and 1 hold all values parameter-major; mode 2 and above hold a chunk
// of `rows` datum rows and stream it through the file.
class RawJacobian {
 public:
  RawJacobian(const GradFastArgs& a, bool filevariant) : a_(a), filevariant_(filevariant) {}

  // Prepares the storage for this wavenumber; 0 or 1 after its message.
  int open() {
    const int64_t nb = a_.nblocks;
    if (!stage_.allocate(static_cast<size_t>(kStageRows) * a_.nblocks)) {
      errorbox(a_.mainwnd, fmt(filevariant_ ? "gradfast error %d %d" : "%d %d", a_.mdata, a_.nblocks));
      return 1;
    }
    if (a_.fdf == 0) {
      base_ = a_.jac;
      return 0;
    }
    if (a_.fdf == 1) {
      const size_t total = static_cast<size_t>(a_.mdata) * a_.nblocks;
      if (!own_.allocate(total, true)) {
        errorbox(a_.mainwnd, fmt("%d %d", a_.mdata, a_.nblocks));
        return 1;
      }
      base_ = own_.data();
      if (a_.kindex < 2) return startfresh();
      return readall(total);
    }
    // Chunk of Z datum rows from the memory allowed.
    const int64_t avail = a_.bufbytes > 0 ? a_.bufbytes : 0;
    int64_t e;
    int64_t cap;
    if (filevariant_) {
      e = avail * 3 / 4 > 32 * nb ? avail * 3 / 4 : 32 * nb + 4;
      cap = a_.mdata / 2;
    } else {
      e = avail > 32 * nb ? avail : 32 * nb + 4;
      cap = a_.mdata / 3;
    }
    int64_t z = e / (4 * nb);
    z = std::min(z, cap);
    z = std::max<int64_t>(1, std::min<int64_t>(z, a_.mdata));
    rows_ = static_cast<int>(z);
    if (!own_.allocate(static_cast<size_t>(rows_) * a_.nblocks, true)) {
      errorbox(a_.mainwnd, fmt(filevariant_ ? "gradfast error %d %d" : "%d %d", a_.mdata, a_.nblocks));
      return 1;
    }
    base_ = own_.data();
    filepos_ = 0;
    if (a_.kindex < 2) return startfresh();
    std::FILE* f = std::fopen(a_.jacpath, "rb");
    if (!f) return fileerror("Error in opening file ");
    const int want = rowsat(0) * a_.nblocks;
    const int got = freadfloats(f, base_, want);
    std::fclose(f);
    if (got != want) return fileerror("Error in reading file ");
    return 0;
  }

  // The contributions of the datum being computed: one float64 product per
  // parameter (0 where a block adds nothing), 0-based by parameter.
  double* contributions(int i) {
    double* row = stage_.data() + static_cast<size_t>((i - 1) % kStageRows) * a_.nblocks;
    std::fill(row, row + a_.nblocks, 0.0);
    return row;
  }

  // After datum i: its contributions are added to the Jacobian (each element
  // the float32 value plus the float64 product, stored as float32); modes 0
  // and 1 add kStageRows data at a time, so that each parameter's row is
  // written in runs. Mode 2: a full (or the last) chunk goes to the file.
  // 0, or 1 after its message.
  int datumdone(int i) {
    const bool last = i == a_.mdata;
    const int nb = a_.nblocks;
    if (a_.fdf <= 1) {
      if (i % kStageRows != 0 && !last) return 0;
      const int i0 = (i - 1) / kStageRows * kStageRows;  // 0-based first datum of the stage
      const int rows = i - i0;
      // In tiles of kTile parameters, so that both the stage rows and the
      // parameter rows are read in runs.
      for (int j0 = 0; j0 < nb; j0 += kTile) {
        const int j1 = std::min(nb, j0 + kTile);
        for (int g = 0; g < rows; ++g) {
          const double* add = stage_.data() + static_cast<size_t>(g) * nb;
          float* el = base_ + i0 + g;
          for (int j = j0; j < j1; ++j) {
            float& e = el[static_cast<size_t>(a_.mdata) * j];
            e = static_cast<float>(static_cast<double>(e) + add[j]);
          }
        }
      }
      return 0;
    }
    float* el = base_ + static_cast<size_t>((i - 1) % rows_) * nb;
    const double* add = stage_.data() + static_cast<size_t>((i - 1) % kStageRows) * nb;
    for (int j = 0; j < nb; ++j) el[j] = static_cast<float>(static_cast<double>(el[j]) + add[j]);
    if (i % rows_ != 0 && !last) return 0;
    const int count = ((i - 1) % rows_ + 1) * a_.nblocks;
    if (a_.kindex < 2) {
      std::FILE* f = std::fopen(a_.jacpath, "ab+");
      if (!f) return fileerror("Error in opening file ");
      const int put = fwritefloats(f, base_, count);
      const bool closed = std::fclose(f) == 0;
      if (put != count || !closed) return fileerror("Error in saving file ");
      std::fill(base_, base_ + static_cast<size_t>(rows_) * a_.nblocks, 0.0f);
      return 0;
    }
    std::FILE* f = std::fopen(a_.jacpath, "rb+");
    if (!f) return fileerror("Error in opening file ");
    bool ok = plat::fseek64(f, filepos_ * 4, SEEK_SET) == 0 && fwritefloats(f, base_, count) == count;
    filepos_ += count;
    if (ok && !last) {
      const int want = rowsat(i) * a_.nblocks;
      ok = plat::fseek64(f, filepos_ * 4, SEEK_SET) == 0 && freadfloats(f, base_, want) == want;
    }
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) return fileerror("Error in saving file ");
    return 0;
  }

  // End of the wavenumber: mode 1 writes all values back.
  int close() {
    if (a_.fdf != 1) return 0;
    const int total = a_.mdata * a_.nblocks;
    std::FILE* f = std::fopen(a_.jacpath, "wb");
    if (!f) return fileerror("Error in opening file ");
    const int put = fwritefloats(f, base_, total);
    const bool closed = std::fclose(f) == 0;
    if (put != total || !closed) return fileerror("Error in saving file ");
    return 0;
  }

 private:
  static std::string fmt(const char* f, int x, int y) {
    char t[96];
    std::snprintf(t, sizeof t, f, x, y);
    return t;
  }

  // Rows of the chunk that starts after datum `done`.
  int rowsat(int done) const { return std::min(rows_, a_.mdata - done); }

  // The first wavenumber: no file of an earlier run may remain.
  int startfresh() {
    std::FILE* f = std::fopen(a_.jacpath, "wb");
    if (!f) return fileerror("Error in opening file ");
    std::fclose(f);
    plat::deletefile(a_.jacpath);
    return 0;
  }

  int readall(size_t total) {
    std::FILE* f = std::fopen(a_.jacpath, "rb");
    if (!f) return fileerror("Error in opening file ");
    const int got = freadfloats(f, base_, static_cast<int>(total));
    std::fclose(f);
    if (got != static_cast<int>(total)) return fileerror("Error in reading file ");
    return 0;
  }

  int fileerror(const char* what) {
    errorbox(a_.mainwnd, withpath(what, a_.jacpath));
    return 1;
  }

  const GradFastArgs& a_;
  bool filevariant_;
  static constexpr int kStageRows = 64;  // data whose contributions are added together
  static constexpr int kTile = 16;       // parameters added together
  plat::WorkBuffer<float> own_;
  plat::WorkBuffer<double> stage_;  // kStageRows rows of nblocks contributions
  float* base_ = nullptr;
  int rows_ = 1;
  int64_t filepos_ = 0;  // values of the file written so far in this wavenumber
};

// ---- 3. the datum description ------------------------------------------------------------------
struct Datums {
  plat::WorkBuffer<int> c1, p1, p2, c2;
  plat::WorkBuffer<float> g;
  int n = 4;  // electrodes per datum (all but the general array)

  bool allocate(int mdata) {
    const size_t m = static_cast<size_t>(mdata);
    return c1.allocate(m, true) && p1.allocate(m, true) && p2.allocate(m, true) && c2.allocate(m, true) &&
           g.allocate(m, true);
  }

  void fill(const GradFastArgs& a) {
    if (a.earray != 11) {
      n = datumelec(a.scale, a.meastype, a.earray, a.mdata, a.firstelec, a.spacing, a.nfac, c1.data(), p1.data(),
                    c2.data(), p2.data(), g.data(), a.lineoffset);
      return;
    }
    for (int i = 0; i < a.mdata; ++i) {
      c1[i] = a.genelec[4 * i];
      c2[i] = a.genelec[4 * i + 1];
      p1[i] = a.genelec[4 * i + 2];
      p2[i] = a.genelec[4 * i + 3];
      const double k = a.meastype == 1 ? a.scale : a.gengeofac[i];
      g[i] = static_cast<float>(-k / 3.14159);
    }
  }
};

// ---- 4. the block sums ------------------------------------------------------------------------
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

// The cells of every parameter, after the side-block reduction, as runs of
// one parameter along the rows of cells: the sums of all parameters are
// formed in one sweep over the rows, and each parameter still sums its cells
// rows outer and columns inner.
struct ParamCells {
  plat::WorkBuffer<int> r0, c0, c1;        // size nblocks, 0-based by parameter: first row, columns (1-based)
  plat::WorkBuffer<int> runstart;          // size nz: runs of cell row r at runstart[r-1] .. runstart[r]-1
  plat::WorkBuffer<int> runj, runc0, runc1;  // per run: parameter (0-based), first and last column

  // Returns false when memory cannot be had.
  bool build(const GradFastArgs& a, int reduce, int sideleft, int sideright, int bottom) {
    const int nb = a.nblocks;
    plat::WorkBuffer<int> r1(static_cast<size_t>(nb));
    if (!r0.allocate(nb) || !c0.allocate(nb) || !c1.allocate(nb) || !r1.ok() ||
        !runstart.allocate(static_cast<size_t>(a.nz), true))
      return false;
    int j = 0;
    for (int k = 1; k <= a.nlayers + a.extraparam && j < nb; ++k) {
      const bool extra = k > a.nlayers;
      const int count = extra ? 1 : a.nblay[k - 1];
      const int top = extra ? 1 : a.layertop[k - 1];
      const int low = std::min(extra ? a.layertop[0] - 1 : a.layertop[k] - 1, bottom);
      for (int b = 0; b < count && j < nb; ++b, ++j) {
        int first = extra ? 1 : a.blockcol[j];
        int last = extra || b == count - 1 ? a.nx - 1 : a.blockcol[j + 1] - 1;
        if (reduce != 0) {
          if (b == 0) first = std::max(first, sideleft);
          if (b == count - 1) last = std::min(last, sideright);
        }
        r0[j] = top;
        r1[j] = first > last ? top - 1 : low;  // an empty block has no rows
        c0[j] = first;
        c1[j] = last;
      }
    }
    for (; j < nb; ++j) {
      r0[j] = 1;
      r1[j] = 0;
      c0[j] = c1[j] = 1;
    }
    // Runs counted per row, then laid out row by row in parameter order.
    for (int q = 0; q < nb; ++q)
      for (int r = std::max(r0[q], 1); r <= std::min(r1[q], a.nz - 1); ++r) ++runstart[r];
    for (int r = 1; r < a.nz; ++r) runstart[r] += runstart[r - 1];
    const int nruns = runstart[a.nz - 1];
    if (!runj.allocate(static_cast<size_t>(nruns) + 1) || !runc0.allocate(static_cast<size_t>(nruns) + 1) ||
        !runc1.allocate(static_cast<size_t>(nruns) + 1))
      return false;
    plat::WorkBuffer<int> fill(static_cast<size_t>(a.nz));
    if (!fill.ok()) return false;
    fill[0] = 0;
    for (int r = 1; r < a.nz; ++r) fill[r] = runstart[r - 1];
    for (int q = 0; q < nb; ++q)
      for (int r = std::max(r0[q], 1); r <= std::min(r1[q], a.nz - 1); ++r) {
        const int at = fill[r]++;
        runj[at] = q;
        runc0[at] = c0[q];
        runc1[at] = c1[q];
      }
    return true;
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

// ---- 5. the two entries ------------------------------------------------------------------------
int gradcore(const GradFastArgs& a, bool filevariant) {
  EnginePriority priority;
  const bool fromfile = filevariant && a.usefile == 1;
  const size_t nn = static_cast<size_t>(a.nnodes);

  Datums d;
  CellWeights weights;
  plat::WorkBuffer<float> cfield(nn), pfield(nn), rec(fromfile ? 4 * nn : 0);
  FieldProducts products;
  const double a0 = 0.0625 * a.k * a.k;
  if (!d.allocate(a.mdata) || !cfield.ok() || !pfield.ok() || !rec.ok() || !products.allocate(nn) ||
      !weights.build(a, a0)) {
    char t[96];
    std::snprintf(t, sizeof t, filevariant ? "gradfast error %d %d" : "%d %d", a.mdata, a.nblocks);
    errorbox(a.mainwnd, t);
    return 1;
  }

  RawJacobian jac(a, filevariant);
  if (jac.open() != 0) return 1;
  d.fill(a);
  const double linefactor = a.earray == 8 ? 1.0 - std::cos(a.k * a.lineoffset) : 1.0;

  std::FILE* pot = nullptr;
  if (fromfile) {
    pot = std::fopen(a.potpath, "rb");
    if (!pot) {
      errorbox(a.mainwnd, withpath("Error in opening file ", a.potpath));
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
  const int reduce = invset.reduceside;
  int sideleft = 1, sideright = a.nx - 1, bottom = a.nz - 1;
  if (reduce == 1) {
    sideleft = firstelecnode - 2;
    sideright = lastelecnode + 1;
    bottom = a.layertop[a.nlayers];
  } else if (reduce != 0) {
    sideleft = firstelecnode;
    sideright = lastelecnode - 1;
    bottom = a.layertop[a.nlayers - 1];
  }

  ParamCells cells;
  plat::WorkBuffer<unsigned char> skip(static_cast<size_t>(a.nblocks));
  if (!cells.build(a, reduce, sideleft, sideright, bottom) || !skip.ok()) {
    char t[96];
    std::snprintf(t, sizeof t, filevariant ? "gradfast error %d %d" : "%d %d", a.mdata, a.nblocks);
    errorbox(a.mainwnd, t);
    return 1;
  }

  const float* X = a.X;
  auto nodex = [&](int e) { return X[a.firstcol + a.colstep * (e - 1) - 1]; };
  // One record of electrode e into dst (from the file) or its place in memory.
  auto record = [&](int e, int slot) -> const float* {
    if (!fromfile) return a.fields + static_cast<size_t>(e - 1) * nn;
    float* dst = rec.data() + static_cast<size_t>(slot) * nn;
    if (plat::fseek64(pot, static_cast<int64_t>(e - 1) * a.nnodes * 4, SEEK_SET) != 0 ||
        freadfloats(pot, dst, a.nnodes) != a.nnodes)
      return nullptr;
    return dst;
  };

  char line[320];
  for (int i = 1; i <= a.mdata; ++i) {
    if ((i - 1) % 32 == 31) {
      std::snprintf(line, sizeof line, filevariant ? "%s %d/%d d" : "%s %d/%d", a.statustext, i, a.mdata);
      showstatus(line);
    }
    const int n = a.earray == 11 ? a.gennelec[i - 1] : d.n;
    const int e1 = d.c1[i - 1], e2 = d.c2[i - 1], q1 = d.p1[i - 1], q2 = d.p2[i - 1];
    const float xc1 = nodex(e1), xp1 = nodex(q1);
    const float xp2 = n > 2 ? nodex(q2) : 0.0f;
    const float xc2 = n > 3 ? nodex(e2) : 0.0f;
    if (!filevariant && traceflag == 1 && a.kindex == 6)
      tracelogf(traceflag, "%4d  %4d,%4d,%4d,%4d %8.2f  %8.2f  %8.2f  %8.2f\nMinimum distance to blocks\n", i, e1, e2,
                q1, q2, xc1, xc2, xp1, xp2);
    float sc = a.weight * d.g[i - 1];
    // With no offset between the lines the datum senses nothing (and its
    // geometric factor is unbounded): no contribution at all.
    if (a.earray == 8) sc = linefactor == 0.0 ? 0.0f : static_cast<float>(sc * linefactor);
    const double scale = sc;

    // The current field c and the potential-electrode field p.
    const float* rc1 = record(e1, 0);
    const float* rp1 = record(q1, 1);
    const float* rp2 = n > 2 ? record(q2, 2) : rp1;
    const float* rc2 = n > 3 ? record(e2, 3) : rc1;
    if (!rc1 || !rp1 || !rp2 || !rc2) {
      errorbox(a.mainwnd, withpath("Error in reading file ", a.potpath));
      return 1;
    }
    float* cf = cfield.data();
    float* pf = pfield.data();
    if (n == 4)
      for (size_t q = 0; q < nn; ++q) cf[q] = rc1[q] - rc2[q];
    else
      std::copy(rc1, rc1 + nn, cf);
    if (n >= 3)
      for (size_t q = 0; q < nn; ++q) pf[q] = rp1[q] - rp2[q];
    else
      std::copy(rp1, rp1 + nn, pf);
    products.build(cf, pf, nn, a.nx);

    // Far-block skip: from the sixth wavenumber on, a block whose upper
    // corners are all at least 12 / k from the datum's electrodes adds nothing.
    for (int q = 0; q < a.nblocks; ++q) {
      skip[q] = 0;
      if (a.kindex > 5) {
        float r;
        const float inv = blockinvdist(n, cells.c0[q], cells.r0[q], cells.c1[q] + 1, X, a.Z, xc1, xc2, xp1, xp2, &r);
        skip[q] = !(static_cast<double>(inv) > a.k);
      }
    }
    double* contrib = jac.contributions(i);
    cellsums(a, weights, products, cells, skip.data(), contrib);
    for (int q = 0; q < a.nblocks; ++q) contrib[q] = skip[q] ? 0.0 : scale * contrib[q];
    if (jac.datumdone(i) != 0) return 1;
  }
  return jac.close();
}

}  // namespace

int gradfast(const GradFastArgs& a) { return gradcore(a, true); }

int gradfastmem(const GradFastArgs& a) { return gradcore(a, false); }
