// calresis: the finite-difference modelling call, its wavenumbers and storage
// modes, and the message after a failed modelling.
#include "forward/calresis.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "forward/calresisfd.h"
#include "forward/sparsesolve.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/system.h"

// Prepares a finite-difference modelling run, hands it on and clears up after it. calresis builds
// the symbolic structure first, because the subscript and factor counts it yields feed
// fdstoragemode, and then passes mode and structure to calresfd. That routine calls back into the
// wavenumber, file name and fdwavesatonce functions here. The storage mode and the number of
// simultaneous wavenumbers both start from fdavailable, so they work from the same budget formula.
// The FdStorage record travels by reference and can come back with a higher mode, which decides
// whether a re-sort follows.
void fdwavenumbers(float kmin, float kmax, int nw, int sepmax, double* k, float* w) {
  assert(nw >= 2 && "fdwavenumbers: fewer than two wavenumbers");
  double k1 = kmin;
  // With kmin 0.01 and sepmax 60 the first wavenumber becomes 0.005. Both limits must be positive
  // because their logarithms are taken next.
  if (sepmax > 45) k1 = kmin * 30.0 / sepmax;
  const double kn = kmax;
  const double d = (std::log(kn) - std::log(k1)) / (nw - 1);
  // Both ends are assigned directly, so rounding in exp(log()) cannot shift them.
  k[0] = k1;
  for (int i = 1; i < nw - 1; ++i) k[i] = std::exp(std::log(k1) + i * d);
  k[nw - 1] = kn;
  trapezoidweights(k, nw, w);
}

void trapezoidweights(const double* k, int nw, float* w) {
  // For k = 1, 2, 4 the weights are 1.5, 1.5 and 1; their sum is 4, the last wavenumber.
  w[0] = static_cast<float>(k[0] + (k[1] - k[0]) / 2.0);
  for (int i = 1; i < nw - 1; ++i) w[i] = static_cast<float>((k[i + 1] - k[i - 1]) / 2.0);
  w[nw - 1] = static_cast<float>((k[nw - 1] - k[nw - 2]) / 2.0);
}

namespace {

// Memory the budget leaves for the fields, the factor, the solve vectors and
// the raw Jacobian, never below 0.
int64_t fdavailable(int64_t limit, int64_t used, int64_t nsub, int64_t nn, int iss, int sepmax) {
  const int64_t available = limit - (4 * nsub + used + 20 * (nn + 1) + 2 * static_cast<int64_t>(iss) * sepmax);
  return available < 0 ? 0 : available;
}

}  // namespace

FdStorage fdstoragemode(int64_t limit, int64_t used, int64_t nsub, int64_t maxlnz, int nx, int nz, int iss,
                        int sepmax, int mdata, int nblocks) {
  const int64_t nn = static_cast<int64_t>(nx) * nz;
  // P is one float field per electrode, F the factor values, V the solve vectors and J the raw
  // Jacobian in floats. The casts widen before multiplying, so large meshes do not overflow int.
  const int64_t P = 4 * static_cast<int64_t>(iss) * nn;
  const int64_t F = kFactorBytes * maxlnz;
  const int64_t V = 8 * (nn + 1);
  const int64_t J = 4 * static_cast<int64_t>(mdata) * nblocks;
  const int64_t available = fdavailable(limit, used, nsub, nn, iss, sepmax);
  const int64_t m64 = 64 * static_cast<int64_t>(mdata);
  FdStorage st;
  // With P = 100, F + V = 50 and J = 80, 240 available gives mode 0, 200 mode 1, 170 mode 2 and
  // 150 mode 3. Mode 2 is reached only when J is larger than F + V.
  if (available > P + F + V + J) {
    st.fdf = 0;
  } else if (available > P + J) {
    st.fdf = 1;
  } else if (available > P + F + V) {
    st.fdf = 2;
    st.bufbytes = available - P > m64 ? available - P : m64;
  } else {
    st.fdf = 3;
    st.bufbytes = available - P;
    // The fields would leave at most 64 bytes per datum, so the difference just stored may even be
    // negative. The chunk is sized afresh without P: a third of J or what 80 bytes per node leave,
    // whichever is smaller, but at least 64 bytes per datum.
    if (P + m64 >= available) {
      const int64_t room = available - 80 * nn;
      const int64_t third = J / 3;
      const int64_t b = room < third ? room : third;
      st.bufbytes = b > m64 ? b : m64;
      st.yfileonly = true;
    }
  }
  return st;
}

int64_t fdwavebytes(int64_t maxlnz, int nx, int nz, int iss, bool jacobian) {
  const int64_t nn = static_cast<int64_t>(nx) * nz;
  // Without the Jacobian a further wavenumber allocates no field store, so nothing is counted for
  // it.
  const int64_t fields = jacobian ? 4 * static_cast<int64_t>(iss) * nn : 0;
  // The factor values; per node the diagonal and the update sums (8 bytes
  // each), the two link vectors (4 each) and the solve buffers of
  // FactorStore (112).
  return kFactorBytes * (maxlnz + 1) + 136 * (nn + 1) + 4 * static_cast<int64_t>(iss) + fields;
}

int fdwavesatonce(int64_t limit, int64_t used, int64_t nsub, int64_t maxlnz, int nx, int nz, int iss, int sepmax,
                  int mdata, int nblocks, int fdf, bool jacobian, int threads) {
  if (threads <= 1 || (jacobian && fdf >= 3)) return 1;
  const int64_t nn = static_cast<int64_t>(nx) * nz;
  const int64_t P = 4 * static_cast<int64_t>(iss) * nn;
  const int64_t F = kFactorBytes * maxlnz;
  const int64_t V = 8 * (nn + 1);
  const int64_t J = 4 * static_cast<int64_t>(mdata) * nblocks;
  // What the storage mode itself takes for the first wavenumber.
  const int64_t first = !jacobian ? F + V : fdf == 0 ? P + F + V + J : fdf == 1 ? P + J : P + F + V;
  const int64_t spare = fdavailable(limit, used, nsub, nn, iss, sepmax) - first;
  if (spare <= 0) return 1;
  // Division rounds down: spare 250 at 100 per wavenumber gives 2 more, so 3 run at once if there
  // are that many threads.
  const int64_t more = spare / fdwavebytes(maxlnz, nx, nz, iss, jacobian);
  return static_cast<int>(std::min<int64_t>(threads, 1 + more));
}

void fdworkname(const char* jacpath, char tag, char* out, int size) {
  std::snprintf(out, static_cast<size_t>(size), "%s", jacpath ? jacpath : "");
  const size_t len = std::strlen(out);
  // "line1.inv" with tag 'Y' becomes "line1.iYv". A null path gives an empty name, which stays
  // empty.
  if (len >= 2) out[len - 2] = tag;
}

int apperrmsg(int batch, plat::Window mainwnd, plat::Window /*statuswnd*/) {
  if (batch) {
    showstatus("There has been an error in calculating the apparent resistivity values");
    return 0;
  }
  plat::messagebox(mainwnd,
                   "There has been an error in calculating the apparent\n"
                   "resistivity values. This is probably due to a mistake\n"
                   "in the input data file, or insufficient extended memory.\n"
                   "The amount of free memory is displayed when in the\n"
                   "initial display screen when you start up this\n"
                   "program. It should be at least 4 megabytes.",
                   "Error Message", plat::kMbOk | plat::kMbIconWarning);
  return 0;
}

int calresis(FwdCall& c) {
  const int nx = c.nx, nz = c.nz;
  const int64_t nn = static_cast<int64_t>(nx) * nz;
  assert(nx >= 2 && nz >= 2 && c.iss >= 1 && c.mdata >= 1 && "calresis: empty mesh or data set");

  // The symbolic structure of the mesh and the electrode data.
  const size_t n1 = static_cast<size_t>(nn) + 2;
  // Eight subscripts per node, capped so that the count still fits an int.
  const int capacity = nn * 8 > INT32_MAX - 1 ? INT32_MAX - 1 : static_cast<int>(8 * nn);
  plat::WorkBuffer<int> elecnode(c.iss), firstpos(c.iss), perm(n1), invp(n1), xlnz(n1), xnzsub(n1),
      nzsub(static_cast<size_t>(capacity) + 1);
  if (!elecnode.ok() || !firstpos.ok() || !perm.ok() || !invp.ok() || !xlnz.ok() || !xnzsub.ok() || !nzsub.ok()) {
    plat::messagebeep(0);
    showstatus("Error in allocating memory.");
    return 1;
  }
  int maxlnz = 0, nsub = 0;
  int rc = fdsymbolic(nx, nz, c.elecrow, c.firstcol, c.colstep, c.iss, capacity, perm.data(), invp.data(),
                      xlnz.data(), xnzsub.data(), nzsub.data(), &maxlnz, &nsub, elecnode.data(), firstpos.data());
  if (rc != 0) {
    plat::messagebeep(0);
    showstatus("Error in alternate-diagonal subroutine.");
    return rc;
  }

  // Where the fields and the raw Jacobian live.
  FdStorage st = fdstoragemode(memlimit, memused, nsub, maxlnz, nx, nz, c.iss, c.sepmax, c.mdata, c.nblocks);
  // The disk must hold the fields, the raw Jacobian and 96 bytes per datum. For 100 electrodes,
  // 50,000 nodes, 2000 data and 1000 blocks that is 28,192,000 bytes.
  if (c.jacreq == 1 && st.yfileonly) {
    const uint64_t need = 4 * static_cast<uint64_t>(c.iss) * static_cast<uint64_t>(nn) +
                          4 * static_cast<uint64_t>(c.mdata) * static_cast<uint64_t>(c.nblocks) +
                          96 * static_cast<uint64_t>(c.mdata);
    if (diskfreebytes() < need) {
      plat::messagebeep(0);
      showstatus("Insufficient memory and disk space for Jacobian matrix calculation.");
      if (plat::readingpauses()) plat::busywait(2000);
      // Only the Jacobian is dropped; the apparent resistivities are still modelled, and the
      // caller sees the 0.
      c.jacreq = 0;
    }
  }

  // sym only points into the work buffers, so none of them may be reset before calresfd returns.
  const FdSymbolic sym{static_cast<int>(nn), maxlnz, nsub, perm.data(), invp.data(), xlnz.data(), xnzsub.data(),
                       nzsub.data(), elecnode.data(), firstpos.data()};
  rc = calresfd(c, st, sym);

  // Modes 2 and 3: the datum-major raw Jacobian becomes the JacobianFile.
  if (rc == kOk && c.jacreq == 1 && st.fdf >= 2) {
    // The structure is no longer needed, so its memory is given back before the re-sort.
    nzsub.reset();
    perm.reset();
    invp.reset();
    xlnz.reset();
    xnzsub.reset();
    char zname[256];
    fdworkname(c.jacpath, 'Z', zname, sizeof zname);
    rc = fdresortz(c, zname);
  }
  // No work file outlives the call, whatever its result.
  char name[256];
  // Failures of calresfd and fdresortz also pass through here; the earlier returns happen before a
  // work file is created.
  for (char tag : {'Y', 'Z'}) {
    fdworkname(c.jacpath, tag, name, sizeof name);
    if (c.jacpath && plat::fileexists(name)) plat::deletefile(name);
  }
  return rc;
}
