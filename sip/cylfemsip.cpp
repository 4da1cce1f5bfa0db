// The complex cylinder modelling: complex apparent values of complex block
// resistivities at one frequency, the complex-symmetric twin of the real
// modelling on the same mesh, elements and pair transform.
#include <cmath>
#include <cstdio>

#include "data/progress.h"
#include "platform/workers.h"
#include "sip/cylelec.h"
#include "sip/cylfem.h"
#include "sip/cylfemwork.h"
#include "sip/envelope.h"

namespace {

// Solves the cross-section problem with complex conductivities, holding real and imaginary parts
// in separate float arrays. calresfemcylsip inverts the resistivities, femcylsip fills one table
// per part with the pair potentials of the wavenumbers and transforms the tables into vre and vim,
// and calappcylsip turns these into apparent values. Wavenumbers may run on several threads, each
// with its own work buffers, while the mesh is built once beforehand and only read.
constexpr const char* kNoMemory = "Insufficient memory!.";

}  // namespace

int femcylsip(const CylForward& c, const float* sigre, const float* sigim, float* vre, float* vim, int* elecnode) {
  const size_t n = static_cast<size_t>(c.n);
  // Cleared before anything can fail: the transform writes the matrices only after all wavenumbers
  // succeed, so after an error the caller finds zeros.
  for (size_t i = 0; i < n * n; ++i) vre[i] = vim[i] = 0.0f;
  CylMeshSetup mesh;
  const size_t npairs = n * (n - 1) / 2;
  plat::WorkBuffer<float> tablere, tableim;
  CylWaveBuffers buf;
  if (mesh.build(c) != 0 || !tablere.allocate(npairs * kCylWaves, true) ||
      !tableim.allocate(npairs * kCylWaves, true) || !buf.allocate(mesh, true)) {
    cylfemerror(c.mainwnd, kNoMemory);
    return kCylNoMemory;
  }
  for (int e = 0; e < c.n; ++e) elecnode[e] = mesh.elecnode[static_cast<size_t>(e)];
  double k[kCylWaves];
  cylwavenumbers(c.n, k);
  const int nn = mesh.nnodes;
  const int* xenv = mesh.xenv.data();
  // Can run for different i at once without a lock: it changes only its own buffers b and the
  // npairs entries of each table starting at npairs * i. With 16 electrodes that is 120 entries
  // per wavenumber.
  auto wave = [&](int i, CylWaveBuffers& b) {
    cylelemvalues(mesh, k[i] * k[i], b.mats.data());
    // The real and the imaginary parts of the complex-symmetric system.
    float *dre = b.diag.data(), *dim = b.diagim.data(), *ere = b.env.data(), *eim = b.envim.data();
    bool tri = false;
    int outside = cylassemble(mesh, b.mats.data(), sigre, dre, ere, &tri);
    // Skipped after a failure of the real part, because cylassemble resets tri and the message
    // must name the element kind that failed.
    if (outside == 0) outside = cylassemble(mesh, b.mats.data(), sigim, dim, eim, &tri);
    if (outside != 0) {
      b.message = tri ? "Error in envij tri" : "Error in envij quad";
      return outside;
    }
    const int row = envfacsip(nn, xenv, ere, eim, dre, dim);
    if (row != 0) {
      b.message = "Error in envfac sip";
      return row;
    }
    // One factorisation serves all sources. The matrix is symmetric, so the potential at m from
    // src equals that at src from m; pairs with m > src suffice and the last electrode needs no
    // solve.
    for (int src = 1; src < c.n; ++src) {
      float* rr = b.rhs.data();
      float* ri = b.rhsim.data();
      for (int p = 0; p < nn; ++p) rr[p] = ri[p] = 0.0f;
      rr[elecnode[src - 1] - 1] = 1.0f;
      envfwdsip(nn, xenv, ere, eim, dre, dim, rr, ri);
      envbcksip(nn, xenv, ere, eim, dre, dim, rr, ri, 1);
      for (int m = src + 1; m <= c.n; ++m) {
        const size_t at = cylpairat(src, m, c.n) + npairs * static_cast<size_t>(i);
        tablere[at] = rr[elecnode[m - 1] - 1];
        tableim[at] = ri[elecnode[m - 1] - 1];
      }
    }
    return 0;
  };
  auto progress = [](int i) {
    char text[96];
    std::snprintf(text, sizeof text, "Finite-Element SIP Calculations - %5.1f%% completed",
                  static_cast<double>(100.0f * static_cast<float>(i) / kCylWaves));
    showstatus(text);
  };
  const int rc = cylrunwaves(mesh, true, plat::workerthreads(), buf, wave, progress, c.mainwnd);
  if (rc != 0) return rc;
  cylpairtransform(tablere.data(), c.n, k, c.cylradius, vre);
  cylpairtransform(tableim.data(), c.n, k, c.cylradius, vim);
  return 0;
}

void calappcylsip(const float* factor, int n, const float* vre, const float* vim, float* appre, float* appim,
                  int mdata, const int* x, const int* a, const float* nf, int array) {
  calappcyl(factor, n, vre, appre, mdata, x, a, nf, array);
  calappcyl(factor, n, vim, appim, mdata, x, a, nf, array);
}

int calresfemcylsip(const CylForward& c, const float* resre, const float* resim, float* appre, float* appim) {
  const size_t n = static_cast<size_t>(c.n), nb = static_cast<size_t>(c.nblocks);
  plat::WorkBuffer<int> elecnode(n);
  plat::WorkBuffer<float> vre(n * n, true), vim(n * n, true), sigre(nb), sigim(nb);
  if (!elecnode.ok() || !vre.ok() || !vim.ok() || !sigre.ok() || !sigim.ok()) {
    cylfemerror(c.mainwnd, kNoMemory);
    return kCylNoMemory;
  }
  // The conductivity 1 / rho* in double, so that a real resistivity gives
  // the real modelling's 1 / rho.
  for (size_t b = 0; b < nb; ++b) {
    // 1 / (re + i im) = (re - i im) / (re^2 + im^2), so 3 + 4i gives 0.12 - 0.16i. The two parts
    // must not both be 0, as a2 is the divisor.
    const double re = resre[b], im = resim[b], a2 = re * re + im * im;
    sigre[b] = static_cast<float>(re / a2);
    sigim[b] = static_cast<float>(-im / a2);
  }
  const int rc = femcylsip(c, sigre.data(), sigim.data(), vre.data(), vim.data(), elecnode.data());
  calappcylsip(c.factor, c.n, vre.data(), vim.data(), appre, appim, c.mdata, c.x, c.a, c.nf, c.array);
  return rc;
}
