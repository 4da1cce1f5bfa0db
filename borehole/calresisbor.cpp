// The finite-element modelling of cross-borehole data: wavenumber by
// wavenumber assembly, one factorisation, a solve per used electrode, the
// transform back to space, and the Jacobian through bandsolvebor.
//
// Sections: 1 the small routines, 2 storage, 3 the modelling, 4 the
// Jacobian's finish.
#include "borehole/calresisbor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "borehole/bandsolvebor.h"
#include "data/chunkio.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "forward/assemfem.h"
#include "forward/bandsolve.h"
#include "forward/calresis.h"
#include "forward/wavenumber.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/system.h"
#include "platform/window.h"

// ---- 1. the small routines -----------------------------------------------------------------

void mapblocksbor(const int* blockleft, const int* layertop, int ncol, const float* resist, int nlayers,
                  const int* nblay, float* sigma) {
  int b = 0;
  for (int l = 0; l < nlayers; ++l) {
    const int nx = nblay[l];
    for (int k = 0; k < nx; ++k, ++b) {
      const int c0 = blockleft[b], c1 = k + 1 < nx ? blockleft[b + 1] - 1 : ncol - 1;
      const float s = 1.0f / resist[b];
      for (int r = layertop[l]; r < layertop[l + 1]; ++r)
        for (int c = c0; c <= c1; ++c) sigma[static_cast<size_t>(r - 1) * (ncol - 1) + c - 1] = s;
    }
  }
}

void indexbor(int* flags, int ne, int mdata, const int* c1, const int* c2, const int* p1, const int* p2,
              const int* nelec) {
  for (int e = 0; e < ne; ++e) flags[e] = 0;
  for (int d = 0; d < mdata; ++d) {
    flags[c1[d] - 1] = 1;
    flags[p1[d] - 1] = 1;
    if (nelec[d] > 2) flags[p2[d] - 1] = 1;
    if (nelec[d] > 3) flags[c2[d] - 1] = 1;
  }
}

void calresbor(float scale, int resflag, int ne, int mdata, const float* geofac, const float* q, const int* c1,
               const int* c2, const int* p1, const int* p2, const int* nelec, float* value) {
  auto at = [&](int i, int j) { return q[static_cast<size_t>(j - 1) * ne + (i - 1)]; };
  if (traceflag == 1) {
    tracelogf(1, "Potential values\n");
    for (int i = 1; i < ne; ++i)
      for (int j = i + 1; j <= ne; ++j) tracelogf(1, "%2d %2d %12.6f\n", i, j, static_cast<double>(at(i, j)));
    tracelogf(1, "Resistance values\n");
  }
  for (int d = 0; d < mdata; ++d) {
    const int n = nelec[d];
    const float a = at(c1[d], p1[d]);
    float v = a;
    float b = 0, c = 0, e = 0;
    if (n > 2) v -= (b = at(c1[d], p2[d]));
    if (n > 3) {
      c = at(c2[d], p1[d]);
      e = at(c2[d], p2[d]);
      v = v - c + e;
      tracelogf(traceflag, "%4d %2d %2d %2d %2d %12.6f %12.6f %12.6f %12.6f %12.6f\n", d + 1, c1[d], c2[d], p1[d], p2[d],
                static_cast<double>(a), static_cast<double>(b), static_cast<double>(c), static_cast<double>(e),
                static_cast<double>(v));
    }
    value[d] = resflag != 0 ? v * scale : v / geofac[d];
  }
}

void borwavenumbers(float kmin, float kmax, int nk, float* k, float* dk, float* w) {
  const double l0 = std::log(static_cast<double>(kmin)), l1 = std::log(1.25 * static_cast<double>(kmax));
  std::vector<double> kd(static_cast<size_t>(nk));
  for (int i = 0; i < nk; ++i) kd[static_cast<size_t>(i)] = std::exp(l0 + i * (l1 - l0) / (nk - 1));
  kd[0] = kmin;
  for (int i = 0; i < nk; ++i) k[i] = static_cast<float>(kd[static_cast<size_t>(i)]);
  for (int i = 0; i + 1 < nk; ++i) dk[i] = k[i + 1] - k[i];
  trapezoidweights(kd.data(), nk, w);
}

// ---- 2. storage -------------------------------------------------------------------------------

int borstoragemode(int64_t limit, int ncol, int nrow, int ne, int mdata, int nblocks) {
  const int64_t n = int64_t{ncol} * nrow;
  const int64_t band = 4 * n * (nrow + 1);
  const int64_t pairs = int64_t{ne} * (ne - 1) / 2;
  const int64_t jac = 4 * int64_t{mdata} * nblocks;
  const int64_t base = band + 4 * pairs + 4 * (int64_t{ne} + 2) * n + 96 * int64_t{mdata};
  if (base + jac < limit) return 0;
  if (base + jac - band - 4 * n < limit) return 1;
  return -1;
}

namespace {

constexpr int kSingleSolves = 5;  // wavenumbers solved in single precision

bool foreground(plat::Window w) { return plat::getforegroundwindow() == w; }

void beepstatus(const char* text) {
  msgbeep();
  showstatus(text);
}

// A notice of the modelling: the status line for two seconds, on the main
// window only when it is in front.
void notice(plat::Window w, const char* text, bool beep) {
  if (beep) msgbeep();
  if (!foreground(w)) return;
  showstatus(text);
  delayms(2000);
}

void truncatedelete(const char* path) {
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "wb")) std::fclose(f);
  plat::deletefile(path);
}

// The accumulation file goes on every exit.
struct WorkFileGuard {
  std::string path;
  ~WorkFileGuard() {
    if (!path.empty() && plat::fileexists(path.c_str())) plat::deletefile(path.c_str());
  }
};

}  // namespace

// ---- 3. the modelling --------------------------------------------------------------------------

namespace {

int finishjacobian(BoreholeForward& c, int mode, float* jac, const char* accpath);

}  // namespace

int calresisbor(BoreholeForward& c) {
  const int ne = c.ne, nk = c.nk, nrow = c.nrow, ncol = c.ncol;
  const size_t nn = static_cast<size_t>(ncol) * nrow;
  const int64_t npairs = int64_t{ne} * (ne - 1) / 2;
  plat::Window w = c.mainwnd;

  plat::WorkBuffer<int> used(static_cast<size_t>(ne));
  plat::WorkBuffer<float> k(static_cast<size_t>(nk)), dk(static_cast<size_t>(nk)), wt(static_cast<size_t>(nk));
  plat::WorkBuffer<float> xcol(static_cast<size_t>(ncol));
  if (!used.ok() || !k.ok() || !dk.ok() || !wt.ok() || !xcol.ok()) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  indexbor(used.data(), ne, c.mdata, c.c1, c.c2, c.p1, c.p2, c.nelec);

  // Where the raw Jacobian lives.
  WorkFileGuard acc;
  char accname[1024] = "";
  plat::WorkBuffer<float> jac, potentials;
  bool jacobian = c.jacreq != 0;
  int mode = 0;
  if (jacobian) {
    mode = borstoragemode(getmemlimit(), ncol, nrow, ne, c.mdata, c.nblocks);
    if (mode == 0 && !jac.allocate(static_cast<size_t>(c.mdata) * c.nblocks, true)) mode = 1;
    if (mode >= 0) potentials.allocate(static_cast<size_t>(ne) * nn);
    if (mode < 0 || !potentials.ok()) {
      jacobian = false;
      c.jacreq = 0;
      jac.reset();
      notice(w, "Insufficient memory to calculate Jacobian matrix. Using quasi-Newton method.", true);
    } else {
      truncatedelete(c.hesspath);
      truncatedelete(c.jacpath);
      fdworkname(c.jacpath, 'Z', accname, sizeof accname);
      acc.path = accname;
    }
  }

  borwavenumbers(c.kmin, c.kmax, nk, k.data(), dk.data(), wt.data());
  for (int col = 0; col < ncol; ++col) xcol[static_cast<size_t>(col)] = c.colx[static_cast<size_t>(col) * nrow];
  // The reference point of the boundary condition: half-way between the
  // smallest and largest x of the first (ncol - 1)(nrow - 1) node entries.
  float xmin = c.colx[0], xmax = c.colx[0];
  for (size_t q = 1; q < static_cast<size_t>(ncol - 1) * (nrow - 1); ++q) {
    xmin = c.colx[q] < xmin ? c.colx[q] : xmin;
    xmax = c.colx[q] > xmax ? c.colx[q] : xmax;
  }
  const float x0 = 0.5f * (xmin + xmax);

  const size_t bandsize = nn * static_cast<size_t>(nrow + 1);
  plat::WorkBuffer<float> band(bandsize), v(nn), table(static_cast<size_t>(npairs) * nk);
  plat::WorkBuffer<double> work(nn);
  if (!band.ok() || !v.ok() || !table.ok() || !work.ok()) {
    beepstatus("Insufficient memory!.");
    return 1;
  }

  char line[128];
  auto progress = [&](int i, const char* tail) {
    if (!foreground(w)) return;
    std::snprintf(line, sizeof line, "Borehole Finite-Element Modelling - %5.1f%% completed%s",
                  100.0 * i / nk, tail);
    showstatus(line);
  };
  const int sources = jacobian ? ne : ne - 1;
  for (int i = 0; i < nk; ++i) {
    progress(i, "");
    std::fill(band.data(), band.data() + bandsize, 0.0f);
    assemfem(ncol, nrow, xcol.data(), c.nodedepth, c.sigma, k[static_cast<size_t>(i)], x0, 0.0f, band.data(),
             nullptr, false);
    progress(i, " F");
    const int fact = factoribnd(static_cast<int>(nn), band.data(), nrow);
    if (quitflag) return 113;
    if (fact != 0) {
      // The factorisation has beeped already.
      showstatus("Error in calculating potential values!");
      delayms(2000);
      return fact;
    }
    progress(i, " S");
    const float fill = std::exp(-k[static_cast<size_t>(i)]);
    for (int e = 1; e <= sources; ++e) {
      float* x = v.data();
      const int node = c.elecnode[e - 1];
      if (i == 0) tracelogf(traceflag, "iload %2d node no. %d\n", e, node);
      if (used[static_cast<size_t>(e - 1)]) {
        std::fill(x, x + nn, 0.0f);
        x[node - 1] = 1.0f;
        if (i < kSingleSolves)
          solvebnd(band.data(), static_cast<int>(nn), x, nrow, node, 1);
        else
          solvebndd(band.data(), static_cast<int>(nn), x, nrow, node, 1, work.data());
      } else {
        std::fill(x, x + nn, fill);
      }
      for (size_t q = 0; q < nn; ++q)
        if (!(std::fabs(x[q]) <= 1e11f)) {
          msgbeep();
          if (foreground(w)) {
            char text[96];
            std::snprintf(text, sizeof text, "Problem in forward modelling\nfor electrode %d!", e);
            plat::messagebox(w, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
          }
          return 1;
        }
      const int64_t first = int64_t{e - 1} * ne - int64_t{e - 1} * e / 2;  // pair (e, e + 1)
      for (int j = e + 1; j <= ne; ++j)
        table[static_cast<size_t>(first + (j - e - 1) + npairs * i)] = x[c.elecnode[j - 1] - 1];
      if (jacobian) std::copy(x, x + nn, potentials.data() + static_cast<size_t>(e - 1) * nn);
    }
    if (quitflag) return 113;
    if (!jacobian) continue;

    progress(i, " J");
    // The system's arrays make room for the Jacobian step.
    band.reset();
    v.reset();
    BoreholeJacobianStep s;
    s.reduceside = c.reduceside;
    s.invvariable = c.invvariable;
    s.scale = c.scale;
    s.geofac = c.geofac;
    s.nelec = c.nelec;
    s.c1 = c.c1, s.c2 = c.c2, s.p1 = c.p1, s.p2 = c.p2;
    s.jac = jac.data();
    s.earray = c.earray;
    s.offset = c.offset;
    s.weight = wt[static_cast<size_t>(i)];
    s.mode = mode;
    s.accpath = accname;
    s.layertop = c.layertop, s.nblay = c.nblay, s.blockleft = c.blockleft;
    s.colx = c.colx, s.nodedepth = c.nodedepth, s.potentials = potentials.data();
    s.ncol = ncol, s.nrow = nrow;
    s.k = k[static_cast<size_t>(i)];
    s.kindex = i + 1;
    s.nlayers = c.nlayers, s.mdata = c.mdata, s.nblocks = c.nblocks;
    s.mainwnd = w;
    const int r = bandsolvebor(s);
    if (r != 0) {
      msgbeep();
      showstatus("Error in calculating partial derivatives!");
      delayms(2000);
      return r;
    }
    if (!band.allocate(bandsize) || !v.allocate(nn)) {
      beepstatus("Insufficient memory!.");
      return 1;
    }
  }

  if (foreground(w)) showstatus("Calculating Potentials");
  plat::WorkBuffer<float> q(static_cast<size_t>(ne) * ne), r(static_cast<size_t>(ne) * ne);
  if (!q.ok() || !r.ok()) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  const int t = potinvkbor(ne - 1, c.earray, ne, c.offset, table.data(), q.data(), r.data(), ne, nk, k.data(), 4,
                           static_cast<int>(npairs));
  if (t != 0) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  calresbor(c.scale, c.invvariable, ne, c.mdata, c.geofac, q.data(), c.c1, c.c2, c.p1, c.p2, c.nelec, c.appres);
  if (!jacobian) return 0;
  table.reset();
  potentials.reset();
  return finishjacobian(c, mode, jac.data(), accname);
}

// ---- 4. the Jacobian's finish --------------------------------------------------------------------

namespace {

int finishjacobian(BoreholeForward& c, int mode, float* jac, const char* accpath) {
  if (foreground(c.mainwnd)) showstatus("Calculating Jacobian");
  const int64_t count = int64_t{c.mdata} * c.nblocks;
  plat::WorkBuffer<float> gtemp;
  if (mode == 1) {
    if (!gtemp.allocate(static_cast<size_t>(count))) {
      beepstatus("gtemp NULL");
      return 1;
    }
    std::FILE* f = std::fopen(accpath, "rb");
    if (!f) return 1;
    const int64_t got = freadfloats64(f, gtemp.data(), count);
    std::fclose(f);
    plat::deletefile(accpath);
    if (got != count) {
      msgbeep();
      return 1;
    }
    jac = gtemp.data();
  }
  // Raw entries to derivatives with respect to ln(block resistivity).
  for (int p = 0; p < c.nblocks; ++p) {
    float* row = jac + static_cast<size_t>(p) * c.mdata;
    const float rho = c.resist[p];
    for (int d = 0; d < c.mdata; ++d) row[d] = c.invvariable != 0 ? row[d] / rho : row[d] / (c.appres[d] * rho);
  }
  std::FILE* f = std::fopen(c.jacpath, "wb");
  if (!f) {
    msgbeep();
    return 1;
  }
  const int64_t put = fwritefloats64(f, jac, count);
  const bool closed = std::fclose(f) == 0;
  if (put != count || !closed) {
    msgbeep();
    return 1;
  }
  return 0;
}

}  // namespace
