// femsip: the complex finite-element modelling of the surface model, wavenumber
// by wavenumber, and the transforms of its potentials back to space.
//
// Sections: 1 work arrays and messages, 2 geometry, 3 one wavenumber, 4 the
// modelling.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/progress.h"
#include "forward/appresfem.h"
#include "forward/assemfem.h"
#include "forward/calresisfem.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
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
  plat::WorkBuffer<float> bre, bim;   // n (nz + 1): the band matrix, then its factor
  plat::WorkBuffer<float> xre, xim;   // n: a source, then its potentials
  plat::WorkBuffer<float> pre, pim;   // nk npairs: transformed pair potentials, one run of npairs per wavenumber
  plat::WorkBuffer<float> rre, rim;   // nk nrem: transformed remote values, one run of nrem per wavenumber
  plat::WorkBuffer<float> rho, y;     // nrem: switching and transform distances of the remote entries

  int remnodes[6] = {0};   // [count of C2, its nodes, count of P2, its nodes]
  float remweights[4] = {0};
  int nc2 = 0, np2 = 0;
  float x0 = 0, z0 = 0;    // reference point of the boundary condition

  FemSip(const FwdCall& call, const float* sr, const float* si, int waves)
      : c(call), sigre(sr), sigim(si), nk(waves), nel(call.iss), nx(call.nx), nz(call.nz) {}

  bool allocate();
  void geometry(float kmin, float kmax);
  int wavenumber(int w);
  void linesources(int w);
  void remotesources(int w);
  void solve(int first, int last);
  void transform(float* vre, float* vim, float* rvre, float* rvim);
};

bool FemSip::allocate() {
  n = nx * nz;
  npairs = nel * (nel - 1) / 2;
  remote = c.remote >= 1;
  nrem = remote ? 2 * nel + 1 : 0;
  const size_t nn = static_cast<size_t>(n), band = nn * (static_cast<size_t>(nz) + 1);
  const size_t waves = static_cast<size_t>(nk);
  return x.allocate(static_cast<size_t>(nx)) && kd.allocate(waves) && dk.allocate(waves) && kw.allocate(waves) &&
         k.allocate(waves) && node.allocate(static_cast<size_t>(nel)) && bre.allocate(band) && bim.allocate(band) &&
         xre.allocate(nn) && xim.allocate(nn) && pre.allocate(waves * npairs) && pim.allocate(waves * npairs) &&
         rre.allocate(waves * nrem, true) && rim.allocate(waves * nrem, true) &&
         rho.allocate(static_cast<size_t>(nrem)) && y.allocate(static_cast<size_t>(nrem));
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
void FemSip::solve(int first, int last) {
  solvebndsip(bre.data(), bim.data(), n, xre.data(), xim.data(), nz, first, last);
}

// Wavenumber w (1-based): assembly, factorisation and every source. Returns
// 0 or the row of a failed pivot.
int FemSip::wavenumber(int w) {
  char text[80];
  std::snprintf(text, sizeof text, "Finite-Element Calculations - %5.1f%% completed",
                100.0 * (w - 1) / static_cast<double>(nk));
  showstatus(text);
  std::fill_n(bre.data(), bre.size(), 0.0f);
  std::fill_n(bim.data(), bim.size(), 0.0f);
  // The real modelling's assembly multiplies every term by the cell's
  // conductivity: with sigma' and sigma'' it gives the two parts.
  const float kk = k[w - 1];
  assemfem(nx, nz, x.data(), c.dz, sigre, kk, x0, z0, bre.data(), nullptr, false);
  assemfem(nx, nz, x.data(), c.dz, sigim, kk, x0, z0, bim.data(), nullptr, false);
  const int row = bandsolvesip(n, bre.data(), bim.data(), nz);
  if (row != 0) return row;
  linesources(w);
  if (remote) remotesources(w);
  return 0;
}

// Electrodes 1 .. nel - 1 as sources: the potentials at the electrodes to
// their right, pair after pair.
void FemSip::linesources(int w) {
  float* tre = pre.data() + static_cast<size_t>(npairs) * (w - 1);
  float* tim = pim.data() + static_cast<size_t>(npairs) * (w - 1);
  int p = 0;
  for (int s = 1; s <= nel - 1; ++s) {
    std::fill_n(xre.data(), n, 0.0f);
    std::fill_n(xim.data(), n, 0.0f);
    xre[node[s - 1] - 1] = 1.0f;
    solve(node[s - 1], node[s]);
    for (int j = s + 1; j <= nel; ++j, ++p) {
      tre[p] = xre[node[j - 1] - 1];
      tim[p] = xim[node[j - 1] - 1];
    }
  }
}

// The remote electrodes as sources: their potentials at every electrode,
// and the potential at P2 due to C2.
void FemSip::remotesources(int w) {
  float* tre = rre.data() + static_cast<size_t>(nrem) * (w - 1);
  float* tim = rim.data() + static_cast<size_t>(nrem) * (w - 1);
  auto source = [&](const int* nodes, const float* weights, int count, int at) {
    std::fill_n(xre.data(), n, 0.0f);
    std::fill_n(xim.data(), n, 0.0f);
    int first = nodes[0];
    for (int q = 0; q < count; ++q) {
      xre[nodes[q] - 1] = weights[q];
      first = std::min(first, nodes[q]);
    }
    solve(first, 1);
    for (int e = 0; e < nel; ++e) {
      tre[at + e] = xre[node[e] - 1];
      tim[at + e] = xim[node[e] - 1];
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
        vr += p2weights[q] * xre[p2nodes[q] - 1];
        vi += p2weights[q] * xim[p2nodes[q] - 1];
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
  if (!run.allocate()) {
    femsipnomemory(c.mainwnd);
    return kFemSipNoMemory;
  }
  run.geometry(kmin, kmax);
  for (int w = 1; w <= nk; ++w) {
    const int row = run.wavenumber(w);
    if (row != 0) {
      pivotfailed(c.mainwnd, row);
      return row;
    }
  }
  run.transform(vre, vim, rre, rim);
  return 0;
}
