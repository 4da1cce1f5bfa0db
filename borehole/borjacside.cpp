// The Jacobian side of the cross-borehole modelling: the storage plan and its
// fall-backs, the node potentials of each wavenumber (through the "Y" file in
// mode 3), the Jacobian step and the finish into the JacobianFile.
//
// Sections: 1 the plan, 2 each wavenumber, 3 the finish.
#include <algorithm>
#include <cstdio>
#include <string>

#include "borehole/bandsolvebor.h"
#include "borehole/borrun.h"
#include "data/chunkio.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "forward/calresis.h"
#include "forward/datumrowfinish.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/system.h"
#include "platform/window.h"

// ---- 1. the plan --------------------------------------------------------------------------------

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
  planned = st.planned;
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

// ---- 2. each wavenumber ---------------------------------------------------------------------------

// The node potentials of every source of place b: the run's for the first
// place, the place's own for the others.
float* BorRun::fieldsof(BorWave& b) { return &b == &first ? potentials.data() : b.fields.data(); }

// Where the node potentials of source e go: the place's fields, or in mode 3
// the store, the "Y" file being created at the first source. nullptr after
// "Save error".
float* BorRun::keepat(int e, BorWave& b) {
  if (mode < 3) return fieldsof(b) + static_cast<size_t>(e - 1) * nn;
  if (e == 1) {
    stored = 0;
    yfile = std::fopen(yname.c_str(), "wb");
    if (!yfile) {
      beepstatus("Save error");
      return nullptr;
    }
  }
  return store.data() + static_cast<size_t>(stored) * nn;
}

// After the potentials of source e are in place: in mode 3 the store goes to
// the "Y" file when full and after the last source. 0, or 1 after "Save
// error".
int BorRun::kept(int e) {
  if (mode < 3) return 0;
  if (++stored < capacity && e < ne) return 0;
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

// The Jacobian step of wavenumber i (0-based) from the node potentials of
// place b.
BoreholeJacobianStep BorRun::stepof(int i, BorWave& b) {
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
  s.colx = c.colx, s.nodedepth = c.nodedepth, s.potentials = fieldsof(b);
  s.ncol = ncol, s.nrow = nrow;
  s.k = k[static_cast<size_t>(i)];
  s.kindex = i + 1;
  s.nlayers = c.nlayers, s.mdata = c.mdata, s.nblocks = c.nblocks;
  s.mainwnd = c.mainwnd;
  s.team = team.get();
  return s;
}

// This wavenumber's contribution from the node potentials of place b. One
// wavenumber at a time releases its solve buffers meanwhile.
int BorRun::jacstep(int i, BorWave& b) {
  progress(i, " J");
  const bool alone = &b == &first && waves.empty();
  if (alone) first.release();
  if (mode == 3 && readback() != 0) return 1;
  const BoreholeJacobianStep s = stepof(i, b);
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
  if (alone && !first.allocate(pattern)) {
    beepstatus("Insufficient memory!.");
    return 1;
  }
  return 0;
}

// ---- 3. the finish ---------------------------------------------------------------------------------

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
