// The finite-element modelling of cross-borehole data: the small routines,
// the storage mode from the budget, and the call from preparation to the
// data. The wavenumbers are in borwaves.cpp, the Jacobian side in
// borjacside.cpp.
//
// Sections: 1 the small routines, 2 storage, 3 the modelling.
#include "borehole/calresisbor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "borehole/borrun.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "forward/calresis.h"
#include "forward/wavenumber.h"
#include "platform/memory.h"
#include "platform/system.h"

// ---- 1. the small routines -----------------------------------------------------------------

void mapblocksbor(const int* blockleft, const int* layertop, int ncol, const float* resist, int nlayers,
                  const int* nblay, float* sigma) {
  int b = 0;
  for (int l = 0; l < nlayers; ++l) {
    const int nx = nblay[l];
    for (int k = 0; k < nx; ++k, ++b) {
      // Columns are 1-based with both ends included. With ncol 6 and two blocks starting at 1 and
      // 3, the first covers columns 1 to 2 and the last runs to ncol - 1 = 5. The test on nx keeps
      // a layer's last block from taking its end from the next layer's blockleft.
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
    // The assignment inside the subtraction keeps the term for the trace line below. A
    // four-electrode datum passes through both branches: a 5, b 3, c 2, e 1 gives 5 - 3 = 2, then
    // 2 - 2 + 1 = 1.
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
  // With kmin 0.002, kmax 8 and nk 12 the last wavenumber is 10, and each is about 2.17 times the
  // one before. Both limits must be positive for the logarithm.
  const double l0 = std::log(static_cast<double>(kmin)), l1 = std::log(1.25 * static_cast<double>(kmax));
  std::vector<double> kd(static_cast<size_t>(nk));
  for (int i = 0; i < nk; ++i) kd[static_cast<size_t>(i)] = std::exp(l0 + i * (l1 - l0) / (nk - 1));
  // The exponential of the logarithm may miss kmin by a rounding, so the first value is set
  // exactly.
  kd[0] = kmin;
  for (int i = 0; i < nk; ++i) k[i] = static_cast<float>(kd[static_cast<size_t>(i)]);
  for (int i = 0; i + 1 < nk; ++i) dk[i] = k[i + 1] - k[i];
  trapezoidweights(kd.data(), nk, w);
}

// ---- 2. storage -------------------------------------------------------------------------------

BorStorage borstoragemode(int64_t limit, int ncol, int nrow, int ne, int mdata, int nblocks) {
  const int64_t n = int64_t{ncol} * nrow;
  const int64_t band = 8 * n * (nrow + 1);  // the system matrix in double, counted as its band
  const int64_t pairs = int64_t{ne} * (ne - 1) / 2;
  const int64_t jac = 4 * int64_t{mdata} * nblocks;
  const int64_t base = band + 4 * pairs + 4 * (int64_t{ne} + 2) * n + 96 * int64_t{mdata};
  BorStorage s;
  s.planned = base + jac;
  // For ncol 100, nrow 20, ne 20, mdata 500 and nblocks 200, band is 336000, base 560760 and jac
  // 400000, so mode 0 needs a limit above 960760. A limit equal to a threshold falls through to
  // the next mode.
  if (base + jac < limit) return s;
  s.mode = 1;
  // Without the band and one float per node the same example needs 616760, so a limit of 700000
  // gives mode 1 and bufbytes stays 0.
  if (base + jac - band - 4 * n < limit) return s;
  // The buffer gets what the other parts leave: a limit of 600000 gives 600000 - 216760 = 383240
  // bytes in mode 2, and 500000 gives 283240 in mode 3.
  s.bufbytes = limit - (base - band - 4 * n);
  s.mode = base < limit ? 2 : 3;
  // The remainder can be small or negative: a limit of 200000 leaves -16760, which is raised to 64
  // * 500 = 32000 and, in mode 3, sets diskcheck.
  if (s.bufbytes < 64 * int64_t{mdata}) {
    s.bufbytes = 64 * int64_t{mdata};
    s.diskcheck = s.mode == 3;
  }
  return s;
}

namespace {

void beepstatus(const char* text) {
  msgbeep();
  showstatus(text);
}

}  // namespace

// ---- 3. the modelling --------------------------------------------------------------------------

int calresisbor(BoreholeForward& c) {
  BorRun run(c);
  return run.run();
}

BorRun::BorRun(BoreholeForward& call)
    : c(call),
      ne(call.ne),
      nk(call.nk),
      ncol(call.ncol),
      nrow(call.nrow),
      nn(static_cast<size_t>(call.ncol) * call.nrow),
      npairs(int64_t{call.ne} * (call.ne - 1) / 2) {}

// Each stage runs only while rc is 0, so the first failure is the code returned. The data are
// computed before finish, which runs only when the Jacobian is still wanted.
int BorRun::run() {
  int rc = prepare();
  if (rc == 0) {
    const int atonce = wavesatonce();
    if (atonce > 1) {
      rc = severalatonce();
    } else {
      for (int i = 0; i < nk && rc == 0; ++i) rc = wavenumber(i);
    }
  }
  if (rc == 0) rc = spacepotentials();
  if (rc == 0 && jacobian) {
    // spacepotentials was the reader of the pair table, so it can be released here, with
    // potentials, to free their memory before finish.
    table.reset();
    potentials.reset();
    rc = finish();
  }
  // The work files go on every exit.
  closeyfile();
  for (const std::string* name : {&zname, &yname})
    if (!name->empty() && plat::fileexists(name->c_str())) plat::deletefile(name->c_str());
  return rc;
}

int BorRun::prepare() {
  if (!used.allocate(static_cast<size_t>(ne)) || !k.allocate(static_cast<size_t>(nk)) ||
      !dk.allocate(static_cast<size_t>(nk)) || !wt.allocate(static_cast<size_t>(nk)) ||
      !xcol.allocate(static_cast<size_t>(ncol))) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  indexbor(used.data(), ne, c.mdata, c.c1, c.c2, c.p1, c.p2, c.nelec);
  jacobian = c.jacreq != 0;
  if (jacobian) plan();

  borwavenumbers(c.kmin, c.kmax, nk, k.data(), dk.data(), wt.data());
  // Nodes are stored column by column, so a stride of nrow picks the first node of each column:
  // with nrow 20, col 2 reads index 40.
  for (int col = 0; col < ncol; ++col) xcol[static_cast<size_t>(col)] = c.colx[static_cast<size_t>(col) * nrow];
  // The reference point of the boundary condition: half-way between the
  // smallest and largest x of the first (ncol - 1)(nrow - 1) node entries.
  float xmin = c.colx[0], xmax = c.colx[0];
  for (size_t q = 1; q < static_cast<size_t>(ncol - 1) * (nrow - 1); ++q) {
    xmin = c.colx[q] < xmin ? c.colx[q] : xmin;
    xmax = c.colx[q] > xmax ? c.colx[q] : xmax;
  }
  x0 = 0.5f * (xmin + xmax);

  // The order and symbolic factorisation of the mesh serve every wavenumber.
  if (pattern.build(ncol, nrow) != 0 || !first.allocate(pattern) || !table.allocate(static_cast<size_t>(npairs) * nk)) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  return 0;
}

// The electrode potentials in space from the pair potentials of every
// wavenumber, and the data from them.
int BorRun::spacepotentials() {
  if (foreground()) showstatus("Calculating Potentials");
  plat::WorkBuffer<float> q(static_cast<size_t>(ne) * ne), r(static_cast<size_t>(ne) * ne);
  if (!q.ok() || !r.ok()) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  // The pairs of each left electrode are independent: on the team, one
  // electrode's at a time, each thread with its own work row.
  const int slots = team ? team->size() : 1;
  // Each slot gets nk floats of its own: with nk 12, slot 2 starts at rows[24]. A shared row would
  // let threads overwrite each other's work.
  plat::WorkBuffer<float> rows(static_cast<size_t>(slots) * nk);
  if (!rows.ok()) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  // i0 and i1 are 1-based and inclusive, hence the + 1 on the team's index. They end at ne - 1
  // because the last electrode has no higher one to pair with.
  auto pairs = [&](int i0, int i1, int slot) {
    potinvkborrows(i0, i1, ne - 1, c.earray, ne, c.offset, table.data(), q.data(), r.data(), ne, nk, k.data(), 4,
                   static_cast<int>(npairs), rows.data() + static_cast<size_t>(slot) * nk);
  };
  if (team) {
    team->run(ne - 1, [&](int64_t i, int slot) {
      pairs(static_cast<int>(i) + 1, static_cast<int>(i) + 1, slot);
      return 0;
    });
  } else {
    pairs(1, ne - 1, 0);
  }
  // A datum may name its electrodes in either order, so both halves of q can be read here and all
  // pairs must be finished first.
  calresbor(c.scale, c.invvariable, ne, c.mdata, c.geofac, q.data(), c.c1, c.c2, c.p1, c.p2, c.nelec, c.appres);
  return 0;
}
