// The raw Jacobian of one wavenumber of the cross-borehole modelling: cell
// kernels computed in double and kept in single precision, reciprocity sums
// per block in single precision, accumulation through the shared raw-Jacobian
// storage.
#include "borehole/bandsolvebor.h"

#include <cmath>
#include <vector>

#include "forward/assemfem.h"
#include "forward/gradshared.h"
#include "lsq/engineservices.h"
#include "platform/memory.h"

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

int bandsolvebor(const BoreholeJacobianStep& a) {
  EnginePriority priority;
  const size_t nn = static_cast<size_t>(a.ncol) * a.nrow;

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

  // The visited cells of every block, with their kernels in double.
  plat::WorkBuffer<int> span(4 * static_cast<size_t>(a.nblocks));
  plat::WorkBuffer<float> cfield(nn), pfield(nn);
  if (!span.ok() || !cfield.ok() || !pfield.ok()) {
    jacerrorbox(a.mainwnd, "Insufficient memory or free disk space " + std::to_string(a.mdata) + " " +
                               std::to_string(a.nblocks));
    return 1;
  }
  size_t ncells = 0;
  for (int l = 0, first = 0; l < a.nlayers; first += a.nblay[l], ++l)
    for (int b = 0; b < a.nblay[l]; ++b) {
      const BoreholeBlockCells c = borblockcells(a, l, first, b);
      int* s = span.data() + 4 * static_cast<size_t>(first + b);
      s[0] = c.c0, s[1] = c.c1, s[2] = c.r0, s[3] = c.r1;
      if (c.c1 >= c.c0 && c.r1 >= c.r0) ncells += static_cast<size_t>(c.c1 - c.c0 + 1) * (c.r1 - c.r0 + 1);
    }
  plat::WorkBuffer<float> kernel(9 * ncells);
  if (!kernel.ok()) {
    jacerrorbox(a.mainwnd, "Insufficient memory or free disk space " + std::to_string(a.mdata) + " " +
                               std::to_string(a.nblocks));
    return 1;
  }
  const double kd = a.k;
  {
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

  const double linefactor = a.earray == 8 ? 1.0 - std::cos(kd * a.offset) : 1.0;
  for (int d = 1; d <= a.mdata; ++d) {
    const int n = a.nelec[d - 1];
    // The datum factor of the drivers' rule: -scale / 3.14159 for resistances,
    // else -1 / (3.14159 G).
    const double f = a.invvariable != 0 ? -static_cast<double>(a.scale) / 3.14159
                                        : -1.0 / (3.14159 * static_cast<double>(a.geofac[d - 1]));
    const float sc = static_cast<float>(a.weight * f * linefactor);
    auto field = [&](int e) { return a.potentials + static_cast<size_t>(e - 1) * nn; };
    const float* fc1 = field(a.c1[d - 1]);
    const float* fp1 = field(a.p1[d - 1]);
    float* cf = cfield.data();
    float* pf = pfield.data();
    if (n == 4) {
      const float* fc2 = field(a.c2[d - 1]);
      for (size_t q = 0; q < nn; ++q) cf[q] = fc1[q] - fc2[q];
    } else {
      for (size_t q = 0; q < nn; ++q) cf[q] = fc1[q];
    }
    if (n >= 3) {
      const float* fp2 = field(a.p2[d - 1]);
      for (size_t q = 0; q < nn; ++q) pf[q] = fp1[q] - fp2[q];
    } else {
      for (size_t q = 0; q < nn; ++q) pf[q] = fp1[q];
    }

    // The sums and the product with the factor in single precision; the
    // shared storage adds a float to a float32 entry, which in double is the
    // same single-precision addition.
    double* contrib = jac.contributions(d);
    const float* kv = kernel.data();
    for (int p = 0; p < a.nblocks; ++p) {
      const int* s = span.data() + 4 * static_cast<size_t>(p);
      float sum = 0.0f;
      for (int c = s[0]; c <= s[1]; ++c)
        for (int r = s[2]; r <= s[3]; ++r, kv += 9) {
          // Corners 1 (c, r), 2 (c + 1, r), 3 (c, r + 1), 4 (c + 1, r + 1).
          const size_t q1 = static_cast<size_t>(c - 1) * a.nrow + r - 1, q2 = q1 + a.nrow, q3 = q1 + 1, q4 = q2 + 1;
          const float a1 = cf[q1], a2 = cf[q2], a3 = cf[q3], a4 = cf[q4];
          const float b1 = pf[q1], b2 = pf[q2], b3 = pf[q3], b4 = pf[q4];
          sum -= b1 * (kv[0] * a1 + kv[1] * a2 + kv[2] * a3) +
                 b2 * (kv[1] * a1 + kv[3] * a2 + kv[4] * a3 + kv[5] * a4) +
                 b3 * (kv[2] * a1 + kv[4] * a2 + kv[6] * a3 + kv[7] * a4) + b4 * (kv[5] * a2 + kv[7] * a3 + kv[8] * a4);
        }
      contrib[p] = static_cast<double>(sc * sum);
    }
    if (jac.datumdone(d) != 0) return 1;
  }
  return jac.close();
}
