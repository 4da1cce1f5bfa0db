// The Jacobian side of the finite-element modelling call: the storage plan,
// the preparation of its buffers, the handling of each wavenumber's source
// potentials and the conversion of the raw Jacobian into the JacobianFile.
//
// Sections: 1 the plan, 2 the preparation, 3 each wavenumber, 4 the
// conversion.
//
// Storage modes: 0 raw Jacobian and all source potentials in memory; 1 all
// potentials in memory, raw Jacobian in the "Z" file block after block; 2 as
// 1 with the "Z" file datum after datum, through a chunk; 3 the potentials
// through the "Y" file as well. Mode 3 is not built: a call that needs it
// withdraws the Jacobian request.
#include <algorithm>
#include <cstdio>

#include "data/chunkio.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "forward/femrun.h"
#include "forward/gradfem.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "settings/settings.h"

namespace {

constexpr int64_t kMegabyte = 1048576;
constexpr int64_t kReserveAbove = 32 * kMegabyte;  // the 8 MB reserve applies above this
constexpr int64_t kReserve = 8 * kMegabyte;

void beepstatus(const char* text) {
  msgbeep();
  showstatus(text);
}

// Creates the file empty and deletes it: nothing of an earlier run remains.
void clearfile(const char* path) {
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "wb")) std::fclose(f);
  plat::deletefile(path);
}

// A budget with the reserve taken off, never below 0.
int64_t withreserve(int64_t b) {
  if (b > kReserveAbove) b -= kReserve;
  return b < 0 ? 0 : b;
}

}  // namespace

// ---- 1. the plan -------------------------------------------------------------------------------
void FemRun::jacplan() {
  const int64_t n = nn, m = c.mdata;
  js.avail = withreserve(memavailable() - 8 * n - 4 * static_cast<int64_t>(nw) * npairs);
  const int64_t avail = js.avail;
  const int64_t full = 4 * n * (iss + nz + 2), pot = 4 * n * iss, jacb = 4 * m * c.nblocks;
  if (full + jacb < avail) {
    js.mode = 0;
  } else if (pot + jacb < avail) {
    js.mode = 1;
  } else {
    js.mode = avail > full ? 2 : 3;
    js.bufbytes = std::max(avail - pot, 64 * m);
  }
  if (js.mode != 3 || avail - pot >= 64 * m) return;

  // The potentials and the raw Jacobian must go to disk: is there room?
  const uint64_t need = 4 * static_cast<uint64_t>(m * c.nblocks + iss * n + 24 * m);
  const uint64_t free = diskfreebytes();
  js.diskbound = true;
  if (free >= need) return;
  msgbeep();
  const double availmb = static_cast<double>(free) / kMegabyte, needmb = static_cast<double>(need) / kMegabyte;
  char text[256];
  if (c.batch) {
    std::snprintf(text, sizeof text, "Insuff. disk space for Jacobian.  %.3f %.3f", availmb, needmb);
    showstatus(text);
    delayms(2000);
  } else {
    std::snprintf(text, sizeof text,
                  "Insufficient memory and disk space\nfor Jacobian matrix calculation.\nDisk space available is "
                  "%.3f.\nDisk space needed is %.3f",
                  availmb, needmb);
    plat::messagebox(c.mainwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  }
  jac = false;
}

// ---- 2. the preparation --------------------------------------------------------------------------
int FemRun::jacprepare() {
  if (js.mode == 0 && !js.jacarr.allocate(static_cast<size_t>(c.mdata) * c.nblocks, true)) js.mode = 1;
  // The store also holds the element coefficients of a wavenumber.
  const size_t coefs = 9 * static_cast<size_t>(nx - 1) * (nz - 1);
  const size_t all = std::max(static_cast<size_t>(iss) * static_cast<size_t>(nn), coefs);
  if (js.mode <= 2 && !js.store.allocate(all)) {
    js.jacarr.reset();
    js.mode = 3;
  }
  if (js.mode <= 2) {
    js.diskbound = false;
    clearfile(c.scratchpath);
    clearfile(c.jacpath);
    return 0;
  }
  // Mode 3 would keep the potentials on disk; without it the Jacobian is
  // left to the quasi-Newton update.
  js.diskbound = true;
  js.store.reset();
  beepstatus("Insufficient memory to calculate Jacobian matrix. Using quasi-Newton method.");
  delayms(3000);
  jac = false;
  return 0;
}

float* FemRun::jaccoefbuffer() { return js.store.data(); }

// ---- 3. each wavenumber ----------------------------------------------------------------------------
int FemRun::jacbegin(int /*j*/) { return 0; }

int FemRun::jackeep(int i, const float* v) {
  std::copy(v, v + nn, js.store.data() + static_cast<size_t>(i - 1) * static_cast<size_t>(nn));
  return 0;
}

void FemRun::jacclose() {}

int FemRun::jacstep(int j) {
  char text[160];
  std::snprintf(text, sizeof text, "Finite-Element Modelling - %5.1f%% completed J", static_cast<double>(percent));
  showstatus(text);
  // The solver's memory makes room for the Jacobian routine.
  rhs.reset();
  band.reset();
  batch.reset();
  dwork.reset();

  GradFemArgs g;
  g.elecnode = elecnode.data();
  g.coefpath = coefpath;
  g.xnodepath = xnodepath.c_str();
  g.scale = c.vfactor;
  g.meastype = c.meastype;
  g.gennelec = c.gennelec;
  g.gengeofac = c.gengeofac;
  g.genelec = c.genelec;
  g.statustext = currentstatustext();
  g.extraparam = 0;
  g.jac = js.jacarr.data();
  g.earray = c.earray;
  g.firstelec = c.firstelec;
  g.spacing = c.spacing;
  g.nfac = c.nfac;
  g.weight = w[j - 1];
  g.bufbytes = js.bufbytes;
  g.fdf = js.mode;
  g.jacpath = zname.c_str();
  g.blockcol = c.blockcol;
  g.nblay = c.nblay;
  g.layertop = c.layertop;
  g.xcol = x;
  g.znode = c.dz;
  g.fields = js.store.data();
  g.nx = nx;
  g.nz = nz;
  g.k = static_cast<float>(k[j - 1]);
  g.kindex = j;
  g.nlayers = c.nlayers;
  g.nnodes = static_cast<int>(nn);
  g.mdata = c.mdata;
  g.nblocks = c.nblocks;
  g.lineoffset = c.lineoffset;
  g.mainwnd = c.mainwnd;
  const int rc = js.mode <= 1 ? gradfemfast(g) : gradfem(g);
  if (rc != 0) {
    beepstatus("Error in calculating partial derivatives!");
    delayms(2000);
    return 2;
  }
  return recommit();
}

// The solver's memory for the next wavenumber.
int FemRun::recommit() {
  if (solvestorage()) return 0;
  beepstatus("Insufficient memory!.");
  return 1;
}

// ---- 4. the conversion ---------------------------------------------------------------------------------
// Raw value v of datum d and block b (0-based) in the JacobianFile: scaled by
// the datum's factor for measurement types other than 0, else divided by the
// datum's apparent resistivity; divided by the block's resistivity.
float FemRun::convertvalue(float v, int d, int b) const {
  if (c.meastype != 0) return v * c.jacfactor[d] / c.blockres[b];
  return v / (c.blockres[b] * c.appres[d]);
}

int FemRun::jacfinish(int code) {
  if (!jac || code != 0) return code;
  if (invset.priority > 0) plat::setpriorityclass(invset.priorityclass);
  showstatus("Calculating Jacobian with fem");
  return js.mode <= 1 ? convertblocks() : convertdatums();
}

// Modes 0 and 1: the block-major raw Jacobian (the array, or read back from
// the "Z" file), converted in place and written whole.
int FemRun::convertblocks() {
  const int64_t total = static_cast<int64_t>(c.mdata) * c.nblocks;
  char text[600];
  float* raw = js.jacarr.data();
  plat::WorkBuffer<float> gtemp;
  if (js.mode == 1) {
    if (!gtemp.allocate(static_cast<size_t>(total))) {
      beepstatus("gtemp NULL fem");
      return 1;
    }
    std::FILE* f = std::fopen(zname.c_str(), "rb");
    if (!f) {
      std::snprintf(text, sizeof text, "Error in opening file %s fem %d", zname.c_str(), js.mode);
      beepstatus(text);
      return 1;
    }
    const int64_t got = freadfloats64(f, gtemp.data(), total);
    std::fclose(f);
    plat::deletefile(zname.c_str());
    if (got != total) {
      std::snprintf(text, sizeof text, "Error in calculating Jacobian 1 fem %d read %lld/%lld", js.mode,
                    static_cast<long long>(got), static_cast<long long>(total));
      beepstatus(text);
      return 1;
    }
    raw = gtemp.data();
  }
  for (int b = 0; b < c.nblocks; ++b) {
    if (b % 64 == 0) {
      std::snprintf(text, sizeof text, "Calculating Jacobian values %d/%d", b, c.nblocks);
      showstatus(text);
    }
    float* row = raw + static_cast<size_t>(b) * c.mdata;
    for (int d = 0; d < c.mdata; ++d) row[d] = convertvalue(row[d], d, b);
  }
  // Truncated first, then written after a short pause.
  if (std::FILE* f = std::fopen(c.jacpath, "wb")) std::fclose(f);
  delayms(100);
  std::FILE* f = std::fopen(c.jacpath, "wb");
  if (!f) {
    std::snprintf(text, sizeof text, "Error in creating file %s fem %d", c.jacpath, js.mode);
    beepstatus(text);
    return 1;
  }
  const int64_t put = fwritefloats64(f, raw, total);
  const bool closed = std::fclose(f) == 0;
  if (put != total || !closed) {
    std::snprintf(text, sizeof text, "Error in calculating Jacobian 3 fem %d saved %lld/%lld", js.mode,
                  static_cast<long long>(closed ? put : 0), static_cast<long long>(total));
    beepstatus(text);
    return 1;
  }
  return 0;
}

// Mode 2: the datum-major raw Jacobian of the "Z" file, transposed and
// converted in memory when it fits the budget.
int FemRun::convertdatums() {
  const int64_t m = c.mdata, nb = c.nblocks, total = m * nb;
  if (!(4 * total < withreserve(memlimit - (memused + 16 * m)))) {
    beepstatus("Memory buffer error fem 1");
    return 1;
  }
  showstatus("Calculating Jacobian values");
  plat::WorkBuffer<float> raw(static_cast<size_t>(total));
  if (!raw.ok()) {
    beepstatus("Memory error 1");
    return 1;
  }
  plat::WorkBuffer<float> row(static_cast<size_t>(m) + 1);
  if (!row.ok()) {
    beepstatus("Memory error 2");
    return 1;
  }
  std::FILE* z = std::fopen(zname.c_str(), "rb");
  if (!z) {
    msgbeep();
    return 1;
  }
  const int64_t got = freadfloats64(z, raw.data(), total);
  std::fclose(z);
  plat::deletefile(zname.c_str());
  if (got != total) {
    msgbeep();
    return 1;
  }
  std::FILE* f = std::fopen(c.jacpath, "wb");
  if (!f) {
    beepstatus("Save error");
    return 1;
  }
  char text[96];
  for (int b = 0; b < c.nblocks; ++b) {
    if (b % 64 == 0) {
      std::snprintf(text, sizeof text, "Calculating Jacobian values %d/%d", b, c.nblocks);
      showstatus(text);
    }
    for (int d = 0; d < c.mdata; ++d) row[d] = convertvalue(raw[static_cast<size_t>(d) * nb + b], d, b);
    if (fwritefloats(f, row.data(), c.mdata) != c.mdata) {
      std::fclose(f);
      beepstatus("Save error");
      return 1;
    }
  }
  if (std::fclose(f) != 0) {
    beepstatus("Save error");
    return 1;
  }
  return 0;
}
