// The finite-element modelling of cross-borehole data: the small routines,
// the storage plan of the Jacobian, the call from preparation to the data,
// and the Jacobian step of each wavenumber and its finish. The wavenumbers
// themselves are in borwaves.cpp.
//
// Sections: 1 the small routines, 2 storage, 3 the modelling, 4 the Jacobian.
#include "borehole/calresisbor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "borehole/bandsolvebor.h"
#include "borehole/borrun.h"
#include "data/chunkio.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "forward/assemfem.h"
#include "forward/bandsolve.h"
#include "forward/datumrowfinish.h"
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

BorStorage borstoragemode(int64_t limit, int ncol, int nrow, int ne, int mdata, int nblocks) {
  const int64_t n = int64_t{ncol} * nrow;
  const int64_t band = 4 * n * (nrow + 1);
  const int64_t pairs = int64_t{ne} * (ne - 1) / 2;
  const int64_t jac = 4 * int64_t{mdata} * nblocks;
  const int64_t base = band + 4 * pairs + 4 * (int64_t{ne} + 2) * n + 96 * int64_t{mdata};
  BorStorage s;
  if (base + jac < limit) return s;
  s.mode = 1;
  if (base + jac - band - 4 * n < limit) return s;
  s.bufbytes = limit - (base - band - 4 * n);
  s.mode = base < limit ? 2 : 3;
  if (s.bufbytes < 64 * int64_t{mdata}) {
    s.bufbytes = 64 * int64_t{mdata};
    s.diskcheck = s.mode == 3;
  }
  return s;
}

namespace {

constexpr int kStoreVectors = 16;      // mode 3: potential vectors between writes to the "Y" file
constexpr int kSmallStoreVectors = 4;  // the same when 16 cannot be had

void beepstatus(const char* text) {
  msgbeep();
  showstatus(text);
}

// A notice of the storage plan: the status line for two seconds, shown only
// when the main window is in front.
void notice(plat::Window w, const char* text) {
  msgbeep();
  if (plat::getforegroundwindow() != w) return;
  showstatus(text);
  delayms(2000);
}

void truncatedelete(const char* path) {
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "wb")) std::fclose(f);
  plat::deletefile(path);
}

}  // namespace

// Where the raw Jacobian lives: the mode from the budget, then the buffers it
// needs, falling back to the next mode when one cannot be had.
void BorRun::plan() {
  const BorStorage st = borstoragemode(getmemlimit(), ncol, nrow, ne, c.mdata, c.nblocks);
  mode = st.mode;
  bufbytes = st.bufbytes;
  auto without = [&](const char* text) {
    jacobian = false;
    c.jacreq = 0;
    jac.reset();
    notice(c.mainwnd, text);
  };
  if (st.diskcheck) {
    const uint64_t need = static_cast<uint64_t>(96 * int64_t{c.mdata} + 4 * int64_t{c.mdata} * c.nblocks +
                                                4 * int64_t{ne} * static_cast<int64_t>(nn));
    if (diskfreebytes() < need) return without("Insufficient memory and disk space for Jacobian matrix calculation.");
  }
  bool obtained = false;
  if (mode == 0) {
    obtained = jac.allocate(static_cast<size_t>(c.mdata) * c.nblocks, true);
    if (!obtained) mode = 1;
  }
  if (mode <= 2 && potentials.allocate(static_cast<size_t>(ne) * nn)) {
    obtained = true;
  } else if (keepstore(kStoreVectors) || keepstore(kSmallStoreVectors)) {
    // The potentials go through the "Y" file.
    mode = 3;
    bufbytes = std::max(bufbytes, 64 * int64_t{c.mdata});
    obtained = true;
  }
  if (obtained) {
    truncatedelete(c.hesspath);
    truncatedelete(c.jacpath);
  }
  if (mode < 3 ? !potentials.ok() : capacity == 0)
    return without("Insufficient memory to calculate Jacobian matrix. Using quasi-Newton method.");
  if (mode == 3) jac.reset();
  char name[1024];
  fdworkname(c.jacpath, 'Z', name, sizeof name);
  zname = name;
  fdworkname(c.jacpath, 'Y', name, sizeof name);
  yname = name;
}

// Mode 3: the store for capacity potential vectors (4 N + 1 floats for 4).
bool BorRun::keepstore(int vectors) {
  capacity = 0;
  const size_t size = static_cast<size_t>(vectors) * nn + (vectors == kSmallStoreVectors ? 1 : 0);
  if (!store.allocate(size)) return false;
  capacity = vectors;
  return true;
}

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
  for (int col = 0; col < ncol; ++col) xcol[static_cast<size_t>(col)] = c.colx[static_cast<size_t>(col) * nrow];
  // The reference point of the boundary condition: half-way between the
  // smallest and largest x of the first (ncol - 1)(nrow - 1) node entries.
  float xmin = c.colx[0], xmax = c.colx[0];
  for (size_t q = 1; q < static_cast<size_t>(ncol - 1) * (nrow - 1); ++q) {
    xmin = c.colx[q] < xmin ? c.colx[q] : xmin;
    xmax = c.colx[q] > xmax ? c.colx[q] : xmax;
  }
  x0 = 0.5f * (xmin + xmax);

  if (!first.allocate(nn, nrow) || !table.allocate(static_cast<size_t>(npairs) * nk)) {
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
  const int t = potinvkbor(ne - 1, c.earray, ne, c.offset, table.data(), q.data(), r.data(), ne, nk, k.data(), 4,
                           static_cast<int>(npairs));
  if (t != 0) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  calresbor(c.scale, c.invvariable, ne, c.mdata, c.geofac, q.data(), c.c1, c.c2, c.p1, c.p2, c.nelec, c.appres);
  return 0;
}

// ---- 4. the Jacobian -----------------------------------------------------------------------------

// The node potentials of source e: into the potentials, or in mode 3 into
// the store, which goes to the "Y" file when full and after the last source.
int BorRun::keep(int e, const float* x) {
  if (mode < 3) {
    std::copy(x, x + nn, potentials.data() + static_cast<size_t>(e - 1) * nn);
    return 0;
  }
  if (e == 1) {
    stored = 0;
    yfile = std::fopen(yname.c_str(), "wb");
    if (!yfile) {
      beepstatus("Save error");
      return 1;
    }
  }
  std::copy(x, x + nn, store.data() + static_cast<size_t>(stored++) * nn);
  if (stored < capacity && e < ne) return 0;
  const int64_t count = int64_t{stored} * static_cast<int64_t>(nn);
  stored = 0;
  if (fwritefloats64(yfile, store.data(), count) == count && std::fflush(yfile) == 0) return 0;
  beepstatus("Save error");
  return 1;
}

int BorRun::closeyfile() {
  if (!yfile) return 0;
  const bool closed = std::fclose(yfile) == 0;
  yfile = nullptr;
  if (closed) return 0;
  beepstatus("Save error");
  return 1;
}

// Mode 3: the store gives way to the potentials of every source, read back
// from the "Y" file, which is then deleted.
int BorRun::readback() {
  if (closeyfile() != 0) return 1;
  store.reset();
  if (!potentials.allocate(static_cast<size_t>(ne) * nn)) {
    constexpr const char* text =
        "Insufficient memory to calculate Jacobian matrix.\n Please remove other active programs from memory\nor use "
        "the quasi-Newton option only.";
    msgbeep();
    if (foreground()) plat::messagebox(c.mainwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
    return 1;
  }
  std::FILE* f = std::fopen(yname.c_str(), "rb");
  const int64_t count = int64_t{ne} * static_cast<int64_t>(nn);
  const int64_t got = f ? freadfloats64(f, potentials.data(), count) : 0;
  if (f) std::fclose(f);
  plat::deletefile(yname.c_str());
  if (got == count) return 0;
  beepstatus("Save error");
  return 1;
}

BorRun::~BorRun() {
  if (yfile) std::fclose(yfile);
}

// This wavenumber's contribution, with the solve buffers released meanwhile.
int BorRun::jacstep(int i) {
  progress(i, " J");
  first.release();
  if (mode == 3 && readback() != 0) return 1;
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
  s.bufbytes = bufbytes;
  s.accpath = zname.c_str();
  s.layertop = c.layertop, s.nblay = c.nblay, s.blockleft = c.blockleft;
  s.colx = c.colx, s.nodedepth = c.nodedepth, s.potentials = potentials.data();
  s.ncol = ncol, s.nrow = nrow;
  s.k = k[static_cast<size_t>(i)];
  s.kindex = i + 1;
  s.nlayers = c.nlayers, s.mdata = c.mdata, s.nblocks = c.nblocks;
  s.mainwnd = c.mainwnd;
  const int r = bandsolvebor(s);
  if (r != 0) {
    msgbeep();
    showstatus("Error in calculating partial derivatives!");
    delayms(2000);
    return r;
  }
  if (mode == 3) {
    potentials.reset();
    if (!keepstore(capacity)) {
      beepstatus("Insufficient memory!.");
      return 1;
    }
  }
  if (!first.allocate(nn, nrow)) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  return 0;
}

// The raw entries to derivatives with respect to ln(block resistivity), into
// the JacobianFile: in modes 0 and 1 block-major in memory (mode 1 read back
// from the accumulation file), in modes 2 and 3 datum rows of that file, in
// one pass when the Jacobian fits the budget less 64 bytes a datum, else
// scaled in place and transposed in groups.
int BorRun::finish() {
  if (foreground()) showstatus("Calculating Jacobian");
  const int64_t m = c.mdata, nb = c.nblocks, count = m * nb;
  auto convert = [this](float v, int d, int p) {
    const float rho = c.resist[p];
    return c.invvariable != 0 ? v / rho : v / (c.appres[d] * rho);
  };
  if (mode >= 2) {
    DatumRowFinish a;
    a.zpath = zname.c_str();
    a.jacpath = c.jacpath;
    a.mdata = c.mdata;
    a.nblocks = c.nblocks;
    a.convert = convert;
    a.scalesavecode = 2;  // a short write of either pass
    const int64_t f = getmemlimit() - 64 * m;
    if (4 * count < f) return finishonepass(a);
    int64_t g = f / (4 * (nb + m));
    if (g > nb) g = nb / 2;
    return finishinpasses(a, std::max<int64_t>(8, f / (4 * nb)), std::max<int64_t>(8, g));
  }
  float* raw = jac.data();
  plat::WorkBuffer<float> gtemp;
  if (mode == 1) {
    if (!gtemp.allocate(static_cast<size_t>(count))) {
      beepstatus("gtemp NULL");
      return 1;
    }
    std::FILE* f = std::fopen(zname.c_str(), "rb");
    if (!f) return 1;
    const int64_t got = freadfloats64(f, gtemp.data(), count);
    std::fclose(f);
    plat::deletefile(zname.c_str());
    if (got != count) {
      msgbeep();
      return 1;
    }
    raw = gtemp.data();
  }
  for (int p = 0; p < c.nblocks; ++p) {
    float* row = raw + static_cast<size_t>(p) * c.mdata;
    for (int d = 0; d < c.mdata; ++d) row[d] = convert(row[d], d, p);
  }
  std::FILE* f = std::fopen(c.jacpath, "wb");
  if (!f) {
    msgbeep();
    return 1;
  }
  const int64_t put = fwritefloats64(f, raw, count);
  const bool closed = std::fclose(f) == 0;
  if (put != count || !closed) {
    msgbeep();
    return 1;
  }
  return 0;
}
