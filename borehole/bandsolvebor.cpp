// The raw Jacobian of one wavenumber of the cross-borehole modelling: cell
// kernels computed in double and kept in single precision, reciprocity sums
// per block in single precision, accumulation through the shared raw-Jacobian
// storage. The data go to the threads of a team kDataSide at a time: their
// fields side by side, so that the independent sums of one block and cell
// run together; each datum's sums are those of the datum alone.
#include "borehole/bandsolvebor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "forward/assemfem.h"
#include "forward/gradshared.h"
#include "lsq/engineservices.h"
#include "platform/memory.h"
#include "platform/workers.h"

namespace {

constexpr int kDataSide = kBorDataSide;
constexpr int kDatumStage = 64;  // data staged together (the raw Jacobian's staging rows)
constexpr int kAddTile = 16;     // parameters added together in a round's sum

// Gathers lane l's field at the strip of nodes: columns 1 .. cols, rows r0
// .. r0 + rows - 1 of a mesh of nrow rows; f1 less f2 (when given). Node j
// of the strip (column after column) of lane l lands at j kDataSide + l.
void gather(const float* f1, const float* f2, int nrow, int cols, int r0, int rows, int l, float* to) {
  constexpr int L = kDataSide;
  for (int cc = 0; cc < cols; ++cc) {
    const size_t q = static_cast<size_t>(cc) * nrow + r0 - 1;
    float* out = to + static_cast<size_t>(cc) * rows * L + l;
    if (f2)
      for (int rr = 0; rr < rows; ++rr) out[static_cast<size_t>(rr) * L] = f1[q + rr] - f2[q + rr];
    else
      for (int rr = 0; rr < rows; ++rr) out[static_cast<size_t>(rr) * L] = f1[q + rr];
  }
}

void nomemory(const BoreholeJacobianStep& a) {
  jacerrorbox(a.mainwnd, "Insufficient memory or free disk space " + std::to_string(a.mdata) + " " +
                             std::to_string(a.nblocks));
}

}  // namespace

BoreholeBlockCells borblockcells(const BoreholeJacobianStep& a, int layer, int first, int b) {
  const int nx = a.nblay[layer];
  BoreholeBlockCells c;
  c.r0 = a.layertop[layer];
  c.r1 = a.layertop[layer + 1] - 1;
  c.c0 = a.blockleft[first + b];
  c.c1 = b + 1 < nx ? a.blockleft[first + b + 1] - 1 : a.ncol - 1;
  if (a.reduceside != 0) {
    if (layer + 1 == a.nlayers) c.r1 = c.r0 + 5 < c.r1 ? c.r0 + 5 : c.r1;
    if (b == 0 && nx > 1) c.c0 = c.c1 - 6 > c.c0 ? c.c1 - 6 : c.c0;
    if (b + 1 == nx && nx > 1) c.c1 = c.c0 + 6 < c.c1 ? c.c0 + 6 : c.c1;
  }
  if (c.r1 > a.nrow - 1) c.r1 = a.nrow - 1;
  return c;
}

bool BorJacCells::allocate(const BoreholeJacobianStep& a) {
  if (!span.allocate(4 * static_cast<size_t>(a.nblocks)) || !strip.allocate(static_cast<size_t>(a.nlayers)))
    return false;
  ncells = 0;
  window = 0;
  for (int l = 0, first = 0; l < a.nlayers; first += a.nblay[l], ++l) {
    strip[static_cast<size_t>(l)] = 0;
    for (int b = 0; b < a.nblay[l]; ++b) {
      const BoreholeBlockCells c = borblockcells(a, l, first, b);
      int* s = span.data() + 4 * static_cast<size_t>(first + b);
      s[0] = c.c0, s[1] = c.c1, s[2] = c.r0, s[3] = c.r1;
      if (c.c1 < c.c0 || c.r1 < c.r0) continue;
      ncells += static_cast<size_t>(c.c1 - c.c0 + 1) * (c.r1 - c.r0 + 1);
      strip[static_cast<size_t>(l)] = std::max(strip[static_cast<size_t>(l)], c.r1 + 2 - a.layertop[l]);
    }
    window = std::max(window, static_cast<size_t>(a.ncol) * strip[static_cast<size_t>(l)]);
  }
  return kernel.allocate(9 * ncells);
}

void BorJacCells::kernels(const BoreholeJacobianStep& a) {
  const double kd = a.k;
  float* kv = kernel.data();
  for (int p = 0; p < a.nblocks; ++p) {
    const int* s = span.data() + 4 * static_cast<size_t>(p);
    for (int c = s[0]; c <= s[1]; ++c)
      for (int r = s[2]; r <= s[3]; ++r, kv += 9) {
        const size_t n1 = static_cast<size_t>(c - 1) * a.nrow + r - 1, n2 = n1 + a.nrow;
        const FemElementOf<double> v =
            femelementof<double>(double{a.colx[n2]} - a.colx[n1], a.nodedepth[n1], a.nodedepth[n2],
                                 a.nodedepth[n1 + 1], a.nodedepth[n2 + 1], kd);
        const double vals[9] = {v.v11, v.v12, v.v13, v.v22, v.v23, v.v24, v.v33, v.v34, v.v44};
        for (int q = 0; q < 9; ++q) kv[q] = static_cast<float>(vals[q]);
      }
  }
}

bool BorDataFields::allocate(size_t window) { return c.allocate(window * kDataSide) && p.allocate(window * kDataSide); }

int64_t bordatafieldbytes(const BoreholeJacobianStep& a) {
  return 2 * 4 * int64_t{kDataSide} * a.ncol * a.nrow;
}

int64_t borjaccellbytes(const BoreholeJacobianStep& a) {
  return 4 * (4 * int64_t{a.nblocks} + a.nlayers) + 4 * 9 * int64_t{a.ncol} * a.nrow;
}

void borjacdata(const BoreholeJacobianStep& a, const BorJacCells& cells, int d0, int count, BorDataFields& w,
                float* const* rows) {
  constexpr int L = kDataSide;
  const size_t nn = static_cast<size_t>(a.ncol) * a.nrow;
  const double linefactor = a.earray == 8 ? 1.0 - std::cos(double{a.k} * a.offset) : 1.0;
  float* cf = w.c.data();
  float* pf = w.p.data();
  float sc[L];
  const float *c1[L], *c2[L], *p1[L], *p2[L];  // lanes without a datum repeat the first
  auto field = [&](int e) { return a.potentials + static_cast<size_t>(e - 1) * nn; };
  for (int l = 0; l < L; ++l) {
    const int d = d0 + (l < count ? l : 0), n = a.nelec[d - 1];
    // The datum factor of the drivers' rule: -scale / 3.14159 for
    // resistances, else -1 / (3.14159 G).
    const double f = a.invvariable != 0 ? -static_cast<double>(a.scale) / 3.14159
                                        : -1.0 / (3.14159 * static_cast<double>(a.geofac[d - 1]));
    sc[l] = static_cast<float>(a.weight * f * linefactor);
    c1[l] = field(a.c1[d - 1]);
    c2[l] = n == 4 ? field(a.c2[d - 1]) : nullptr;
    p1[l] = field(a.p1[d - 1]);
    p2[l] = n >= 3 ? field(a.p2[d - 1]) : nullptr;
  }

  // The sums and the product with the factor in single precision, lane by
  // lane as one datum alone.
  const int* span = cells.span.data();
  const float* kv = cells.kernel.data();
  for (int layer = 0, p = 0; layer < a.nlayers; ++layer) {
    const int r0 = a.layertop[layer], rows_ = cells.strip[static_cast<size_t>(layer)];
    for (int l = 0; l < L && rows_ > 0; ++l) {
      gather(c1[l], c2[l], a.nrow, a.ncol, r0, rows_, l, cf);
      gather(p1[l], p2[l], a.nrow, a.ncol, r0, rows_, l, pf);
    }
    for (int b = 0; b < a.nblay[layer]; ++b, ++p) {
      const int* s = span + 4 * static_cast<size_t>(p);
      float sum[L] = {};
      for (int c = s[0]; c <= s[1]; ++c)
        for (int r = s[2]; r <= s[3]; ++r, kv += 9) {
          // Corners 1 (c, r), 2 (c + 1, r), 3 (c, r + 1), 4 (c + 1, r + 1).
          const size_t q1 = (static_cast<size_t>(c - 1) * rows_ + (r - r0)) * L, q2 = q1 + rows_ * L, q3 = q1 + L,
                       q4 = q2 + L;
          const float *x1 = cf + q1, *x2 = cf + q2, *x3 = cf + q3, *x4 = cf + q4;
          const float *y1 = pf + q1, *y2 = pf + q2, *y3 = pf + q3, *y4 = pf + q4;
          const float k0 = kv[0], k1 = kv[1], k2 = kv[2], k3 = kv[3], k4 = kv[4], k5 = kv[5], k6 = kv[6],
                      k7 = kv[7], k8 = kv[8];
          for (int l = 0; l < L; ++l) {
            const float a1 = x1[l], a2 = x2[l], a3 = x3[l], a4 = x4[l];
            const float b1 = y1[l], b2 = y2[l], b3 = y3[l], b4 = y4[l];
            sum[l] -= b1 * (k0 * a1 + k1 * a2 + k2 * a3) + b2 * (k1 * a1 + k3 * a2 + k4 * a3 + k5 * a4) +
                      b3 * (k2 * a1 + k4 * a2 + k6 * a3 + k7 * a4) + b4 * (k5 * a2 + k7 * a3 + k8 * a4);
          }
        }
      for (int l = 0; l < count; ++l) rows[l][p] = sc[l] * sum[l];
    }
  }
}

int bandsolvebor(const BoreholeJacobianStep& a) {
  EnginePriority priority;

  JacTarget target;
  target.mdata = a.mdata;
  target.nblocks = a.nblocks;
  target.fdf = a.mode;
  target.kindex = a.kindex;
  target.jac = a.jac;
  target.jacpath = a.accpath;
  target.bufbytes = a.bufbytes;
  target.mainwnd = a.mainwnd;
  // In the modes that stage datum rows through a buffer, every buffer of
  // those rows that cannot be had is reported as the chunk is.
  target.chunktext = "Insufficient memory or free disk space %d %d";
  target.worktext = a.mode >= 2 ? target.chunktext : "%d %d";
  RawJacobian jac(target);
  if (jac.open() != 0) return 1;

  // The threads, each with the fields and the contributions of its data.
  std::unique_ptr<plat::WorkerTeam> own;
  plat::WorkerTeam* team = a.team;
  if (!team) {
    own = std::make_unique<plat::WorkerTeam>(plat::workerthreads());
    team = own.get();
  }
  BorJacCells cells;
  if (!cells.allocate(a)) {
    nomemory(a);
    return 1;
  }
  const size_t slots = static_cast<size_t>(team->size());
  std::vector<BorDataFields> fields(slots);
  std::vector<plat::WorkBuffer<float>> out(slots);
  bool ok = true;
  for (size_t t = 0; t < slots; ++t)
    ok = ok && fields[t].allocate(cells.window) && out[t].allocate(static_cast<size_t>(kDataSide) * a.nblocks);
  if (!ok) {
    nomemory(a);
    return 1;
  }
  cells.kernels(a);

  // A stage of data at a time on the team; the calling thread then adds
  // them to the Jacobian in datum order. The storage adds a float to a
  // float32 entry, which in double is the same single-precision addition.
  for (int d0 = 1; d0 <= a.mdata; d0 += kDatumStage) {
    const int d1 = std::min(a.mdata, d0 + kDatumStage - 1);
    const int groups = (d1 - d0 + kDataSide) / kDataSide;
    team->run(groups, [&](int64_t g, int slot) {
      const int first = d0 + static_cast<int>(g) * kDataSide, count = std::min(kDataSide, d1 - first + 1);
      float* rows[kDataSide];
      float* o = out[static_cast<size_t>(slot)].data();
      for (int l = 0; l < kDataSide; ++l) rows[l] = o + static_cast<size_t>(l) * a.nblocks;
      borjacdata(a, cells, first, count, fields[static_cast<size_t>(slot)], rows);
      for (int l = 0; l < count; ++l) {
        double* to = jac.contributions(first + l);
        for (int p = 0; p < a.nblocks; ++p) to[p] = static_cast<double>(rows[l][p]);
      }
      return 0;
    });
    for (int d = d0; d <= d1; ++d)
      if (jac.datumdone(d) != 0) return 1;
  }
  return jac.close();
}

int borjacgroups(const BoreholeJacobianStep& a) { return (a.mdata + kDataSide - 1) / kDataSide; }

void bandsolveborgroup(const BoreholeJacobianStep& a, const BorJacCells& cells, int g, BorDataFields& w,
                       float* rows) {
  const int first = 1 + g * kDataSide, n = std::min(kDataSide, a.mdata - first + 1);
  float* out[kDataSide] = {};
  for (int l = 0; l < n; ++l) out[l] = rows + static_cast<size_t>(first - 1 + l) * a.nblocks;
  borjacdata(a, cells, first, n, w, out);
}

void bandsolveboradd(const BoreholeJacobianStep& a, float* const* rows, int count, plat::WorkerTeam& team) {
  // Each entry (parameter-major) takes the wavenumbers in order, a stage of
  // data on each thread, in tiles of parameters.
  const int m = a.mdata, nb = a.nblocks;
  float* jac = a.jac;
  const int stages = (m + kDatumStage - 1) / kDatumStage;
  team.run(stages, [&](int64_t t, int) {
    const int i0 = static_cast<int>(t) * kDatumStage, i1 = std::min(m, i0 + kDatumStage);
    for (int j0 = 0; j0 < nb; j0 += kAddTile) {
      const int j1 = std::min(nb, j0 + kAddTile);
      for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j) {
          float& e = jac[static_cast<size_t>(m) * j + i];
          for (int p = 0; p < count; ++p)
            e = static_cast<float>(static_cast<double>(e) +
                                   static_cast<double>(rows[p][static_cast<size_t>(i) * nb + j]));
        }
    }
    return 0;
  });
}
