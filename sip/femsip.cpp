// femsip: the complex finite-element modelling of the surface model, wavenumber
// by wavenumber, and the transforms of its potentials back to space.
//
// Sections: 1 work arrays and messages, 2 geometry, 3 one wavenumber, 4 the
// modelling (the wavenumbers side by side on the worker threads).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/membudget.h"
#include "data/progress.h"
#include "forward/appresfem.h"
#include "forward/assemfem.h"
#include "forward/calresisfem.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/workers.h"
#include "sip/bandsolvesip.h"
#include "sip/calresissip.h"
#include "sip/potinvksip.h"

// ---- 1. work arrays and messages ---------------------------------------------
void femsipnomemory(plat::Window owner) {
  msgbeep();
  plat::messagebox(owner, "Insufficient memory for finite-element subroutine!.", "Error Message",
                   plat::kMbOk | plat::kMbIconWarning);
}

namespace {

void pivotfailed(plat::Window owner, int row) {
  char first[64];
  std::snprintf(first, sizeof first, "Error at node %d.\n", row);
  std::string text = first;
  text += "There has been an error in calculating\n";
  text += "the potential values for this model.\n";
  text += "Please check your input model to ensure\n";
  text += "that the model resistivities and the grid\n";
  text += "lines depth have reasonable values. If you\n";
  text += "read in a inversion results file, the file\n";
  text += "format might have been accidentally changed.";
  plat::messagebox(owner, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

// The buffers of one wavenumber in progress: the band matrix, then its
// factor, and a source, then its potentials, in double precision
// (sip/bandsolvesip.h).
struct WaveBuffers {
  plat::WorkBuffer<double> bre, bim;  // n (nz + 1)
  plat::WorkBuffer<double> xre, xim;  // n
  bool allocate(size_t n, int nz) {
    const size_t band = n * (static_cast<size_t>(nz) + 1);
    return bre.allocate(band) && bim.allocate(band) && xre.allocate(n) && xim.allocate(n);
  }
};

// Bytes of one wavenumber's buffers.
int64_t wavebytes(int64_t n, int nz) { return 16 * n * (nz + 1) + 16 * n; }

// One call's sizes and work arrays (sizes and index bases with each).
struct FemSip {
  const FwdCall& c;
  const float* sigre;
  const float* sigim;
  int nk, nel, nx, nz;
  int n = 0;           // nodes nx nz
  int npairs = 0;      // nel (nel - 1) / 2
  int nrem = 0;        // entries of a remote vector: 2 nel + 1 with remote electrodes, else 0
  bool remote = false;

  plat::WorkBuffer<float> x;          // nx: x of every node column
  plat::WorkBuffer<double> kd;        // nk: the wavenumbers
  plat::WorkBuffer<float> dk, kw;     // nk: their differences and weights (not used)
  plat::WorkBuffer<float> k;          // nk: the wavenumbers in single precision
  plat::WorkBuffer<int> node;         // nel, 0-based by electrode: node number (1-based)
  plat::WorkBuffer<float> pre, pim;   // nk npairs: transformed pair potentials, one run of npairs per wavenumber
  plat::WorkBuffer<float> rre, rim;   // nk nrem: transformed remote values, one run of nrem per wavenumber
  plat::WorkBuffer<float> rho, y;     // nrem: switching and transform distances of the remote entries
  std::vector<WaveBuffers> slots;     // one per thread: slot 0 the calling thread's

  int remnodes[6] = {0};   // [count of C2, its nodes, count of P2, its nodes]
  float remweights[4] = {0};
  int nc2 = 0, np2 = 0;
  float x0 = 0, z0 = 0;    // reference point of the boundary condition

  FemSip(const FwdCall& call, const float* sr, const float* si, int waves)
      : c(call), sigre(sr), sigim(si), nk(waves), nel(call.iss), nx(call.nx), nz(call.nz) {}

  bool allocate();
  int threads();
  void geometry(float kmin, float kmax);
  int wavenumber(int w, WaveBuffers& b, bool caller);
  void linesources(int w, WaveBuffers& b);
  void remotesources(int w, WaveBuffers& b);
  void transform(float* vre, float* vim, float* rvre, float* rvim);
};

bool FemSip::allocate() {
  n = nx * nz;
  npairs = nel * (nel - 1) / 2;
  remote = c.remote >= 1;
  nrem = remote ? 2 * nel + 1 : 0;
  const size_t waves = static_cast<size_t>(nk);
  slots.resize(1);
  return x.allocate(static_cast<size_t>(nx)) && kd.allocate(waves) && dk.allocate(waves) && kw.allocate(waves) &&
         k.allocate(waves) && node.allocate(static_cast<size_t>(nel)) &&
         slots[0].allocate(static_cast<size_t>(n), nz) && pre.allocate(waves * npairs) &&
         pim.allocate(waves * npairs) && rre.allocate(waves * nrem, true) && rim.allocate(waves * nrem, true) &&
         rho.allocate(static_cast<size_t>(nrem)) && y.allocate(static_cast<size_t>(nrem));
}

// The wavenumbers solved side by side: as many as there are threads and the
// memory budget has room for their buffers (at most nk). The buffers of the
// further ones are allocated here; -1 when they cannot be had.
int FemSip::threads() {
  const int64_t wave = wavebytes(n, nz);
  const int64_t spare = memlimit - memused - wave;  // the first wavenumber's buffers are held
  const int want = std::min(plat::workerthreads(), nk);
  const int64_t room = spare < wave ? 0 : spare / wave;
  const int atonce = static_cast<int>(std::min<int64_t>(want, 1 + room));
  if (atonce <= 1) return 1;
  slots.resize(static_cast<size_t>(atonce));
  for (size_t q = 1; q < slots.size(); ++q)
    if (!slots[q].allocate(static_cast<size_t>(n), nz)) return -1;
  return atonce;
}

// ---- 2. geometry ------------------------------------------------------------------
void FemSip::geometry(float kmin, float kmax) {
  x[0] = 0.0f;
  for (int q = 1; q < nx; ++q) x[q] = x[q - 1] + c.dx[q - 1];
  // The source point of the boundary condition: the column nx / 2, at the
  // depth of the first electrode's row in column 1.
  x0 = x[nx / 2 - 1];
  z0 = c.dz[c.elecrow[0]];
  femwavenumbers(kmin, kmax, nk, 0, kd.data(), dk.data(), kw.data());
  for (int w = 0; w < nk; ++w) k[w] = static_cast<float>(kd[w]);
  for (int e = 1; e <= nel; ++e) node[e - 1] = (c.firstcol + (e - 1) * c.colstep - 1) * nz + 1 + c.elecrow[e - 1];
  if (!remote) return;
  // Both remote electrodes on surface nodes (the pole-pole placement).
  remotenodes(c.colstep, nel, 4, c.firstcol, nz, nx, x.data(), c.remcx, c.rempx, remnodes, remweights, nc2, np2);
  // Distances of the entries: electrode e lies at x = e - 1 on the line.
  for (int e = 0; e < nel; ++e) {
    const float dc = c.remcx - static_cast<float>(e), dp = c.rempx - static_cast<float>(e);
    rho[e] = std::sqrt(c.remcy * c.remcy + dc * dc);
    y[e] = c.remcy;
    rho[nel + e] = std::sqrt(c.rempy * c.rempy + dp * dp);
    y[nel + e] = c.rempy;
  }
  const float dy = c.remcy - c.rempy, dx = c.remcx - c.rempx;
  rho[2 * nel] = std::sqrt(dy * dy + dx * dx);
  y[2 * nel] = std::fabs(dy);
}

// ---- 3. one wavenumber ----------------------------------------------------------------
// Wavenumber w (1-based) in the buffers b, on any thread (caller: the calling
// thread, which shows the progress): assembly, factorisation and every
// source. Returns 0 or the row of a failed pivot. Each wavenumber writes only
// its own runs of the tables, so wavenumbers may run side by side.
int FemSip::wavenumber(int w, WaveBuffers& b, bool caller) {
  if (caller) {
    char text[80];
    std::snprintf(text, sizeof text, "Finite-Element Calculations - %5.1f%% completed",
                  100.0 * (w - 1) / static_cast<double>(nk));
    showstatus(text);
  }
  std::fill_n(b.bre.data(), b.bre.size(), 0.0);
  std::fill_n(b.bim.data(), b.bim.size(), 0.0);
  // The real modelling's assembly multiplies every term by the cell's
  // conductivity: with sigma' and sigma'' it gives the two parts.
  const double kk = kd[w - 1];
  assemfem(nx, nz, x.data(), c.dz, sigre, kk, x0, z0, b.bre.data(), nullptr, false);
  assemfem(nx, nz, x.data(), c.dz, sigim, kk, x0, z0, b.bim.data(), nullptr, false);
  const int row = bandsolvesipquiet(n, b.bre.data(), b.bim.data(), nz);
  if (row != 0) return row;
  linesources(w, b);
  if (remote) remotesources(w, b);
  return 0;
}

// Electrodes 1 .. nel - 1 as sources: the potentials at the electrodes to
// their right, pair after pair.
void FemSip::linesources(int w, WaveBuffers& b) {
  float* tre = pre.data() + static_cast<size_t>(npairs) * (w - 1);
  float* tim = pim.data() + static_cast<size_t>(npairs) * (w - 1);
  double* xr = b.xre.data();
  double* xi = b.xim.data();
  int p = 0;
  for (int s = 1; s <= nel - 1; ++s) {
    std::fill_n(xr, n, 0.0);
    std::fill_n(xi, n, 0.0);
    xr[node[s - 1] - 1] = 1.0;
    solvebndsip(b.bre.data(), b.bim.data(), n, xr, xi, nz, node[s - 1], node[s]);
    for (int j = s + 1; j <= nel; ++j, ++p) {
      tre[p] = static_cast<float>(xr[node[j - 1] - 1]);
      tim[p] = static_cast<float>(xi[node[j - 1] - 1]);
    }
  }
}

// The remote electrodes as sources: their potentials at every electrode,
// and the potential at P2 due to C2.
void FemSip::remotesources(int w, WaveBuffers& b) {
  float* tre = rre.data() + static_cast<size_t>(nrem) * (w - 1);
  float* tim = rim.data() + static_cast<size_t>(nrem) * (w - 1);
  double* xr = b.xre.data();
  double* xi = b.xim.data();
  auto source = [&](const int* nodes, const float* weights, int count, int at) {
    std::fill_n(xr, n, 0.0);
    std::fill_n(xi, n, 0.0);
    int first = nodes[0];
    for (int q = 0; q < count; ++q) {
      xr[nodes[q] - 1] = weights[q];
      first = std::min(first, nodes[q]);
    }
    solvebndsip(b.bre.data(), b.bim.data(), n, xr, xi, nz, first, 1);
    for (int e = 0; e < nel; ++e) {
      tre[at + e] = static_cast<float>(xr[node[e] - 1]);
      tim[at + e] = static_cast<float>(xi[node[e] - 1]);
    }
  };
  const int* c2nodes = remnodes + 1;
  const int* p2nodes = remnodes + 2 + nc2;
  const float* p2weights = remweights + nc2;
  if (nc2 > 0) {
    source(c2nodes, remweights, nc2, 0);
    if (np2 > 0) {
      float vr = 0.0f, vi = 0.0f;
      for (int q = 0; q < np2; ++q) {
        vr += p2weights[q] * static_cast<float>(xr[p2nodes[q] - 1]);
        vi += p2weights[q] * static_cast<float>(xi[p2nodes[q] - 1]);
      }
      tre[2 * nel] = vr;
      tim[2 * nel] = vi;
    }
  }
  if (np2 > 0) source(p2nodes, p2weights, np2, nel);
}

// The potentials in space: the pair matrices and the remote vectors. Rows of
// a remote electrode that has no nodes stay 0 at every wavenumber, and a
// series of zeros transforms to 0.
void FemSip::transform(float* vre, float* vim, float* rvre, float* rvim) {
  showstatus("Calculating Potentials");
  potpairsip(pre.data(), pim.data(), vre, vim, nel, nk, k.data(), npairs);
  if (remote) potinvksip(rho.data(), rre.data(), rim.data(), rvre, rvim, y.data(), nrem, nk, k.data(), nrem);
}

}  // namespace

// ---- 4. the modelling ---------------------------------------------------------------------
int femsip(const FwdCall& c, const float* sigre, const float* sigim, int nk, float kmin, float kmax, float* vre,
           float* vim, float* rre, float* rim) {
  FemSip run(c, sigre, sigim, nk);
  const int atonce = run.allocate() ? run.threads() : -1;
  if (atonce < 0) {
    femsipnomemory(c.mainwnd);
    return kFemSipNoMemory;
  }
  run.geometry(kmin, kmax);
  int row = 0;
  if (atonce == 1) {
    for (int w = 1; w <= nk && row == 0; ++w) row = run.wavenumber(w, run.slots[0], true);
  } else {
    // The wavenumbers side by side; a failed factorisation ends the loop
    // with the row of the earliest failed wavenumber, as one thread meets it.
    plat::WorkerTeam team(atonce);
    row = team.run(
        nk,
        [&](int64_t item, int slot) {
          return run.wavenumber(static_cast<int>(item) + 1, run.slots[static_cast<size_t>(slot)], slot == 0);
        },
        [](int64_t item) {
          if (item < 0) pumpmsg();
          return 0;
        });
  }
  if (row != 0) {
    msgbeep();
    pivotfailed(c.mainwnd, row);
    return row;
  }
  run.transform(vre, vim, rre, rim);
  return 0;
}
