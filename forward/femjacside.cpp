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
// through the "Y" file as well. In mode 3 the call works on its own copies of
// the data sorted by their smallest electrode, so that the Jacobian routine
// finds neighbouring data in one window of records; the apparent
// resistivities go back into the caller's order, and the conversion reads
// the rows of the "Z" file in the caller's order.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "data/chunkio.h"
#include "data/membudget.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/survey.h"
#include "data/tracelog.h"
#include "forward/datumrowfinish.h"
#include "forward/femrun.h"
#include "forward/gradfem.h"
#include "forward/gradshared.h"
#include "forward/sparsesolve.h"
#include "lsq/outofcore.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "platform/window.h"
#include "state/inversionsettings.h"

namespace {

constexpr int64_t kMegabyte = 1048576;
constexpr int64_t kReserveAbove = 32 * kMegabyte;  // the 8 MB reserve applies above this
constexpr int64_t kReserve = 8 * kMegabyte;
constexpr const char* kNoMemory = "Insufficient memory!.";
constexpr int kStoreVectors = 16;     // mode 3: potential vectors kept between writes to the "Y" file
constexpr int kSmallStoreVectors = 9; // the same when 16 cannot be had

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
  // full: the potentials of all sources, the band matrix of doubles and the right-hand side.
  const int64_t full = 4 * n * iss + 8 * n * (nz + 1) + 4 * n, pot = 4 * n * iss, jacb = 4 * m * c.nblocks;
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
  // Mode 3: the potentials pass through the "Y" file in runs of the store.
  js.diskbound = true;
  js.jacarr.reset();
  if (!keepstore(kStoreVectors) && !keepstore(kSmallStoreVectors)) {
    // Without it the Jacobian is left to the quasi-Newton update.
    beepstatus("Insufficient memory to calculate Jacobian matrix. Using quasi-Newton method.");
    delayms(3000);
    jac = false;
    return 0;
  }
  clearfile(c.scratchpath);
  clearfile(c.jacpath);
  return sortdata();
}

// The store of mode 3 for capacity potential vectors; false when it cannot be had.
bool FemRun::keepstore(int capacity) {
  js.capacity = capacity;
  const size_t coefs = 9 * static_cast<size_t>(nx - 1) * (nz - 1);
  return js.store.allocate(std::max(static_cast<size_t>(capacity) * static_cast<size_t>(nn), coefs));
}

int sortbyelec(int mdata, const int* genelec, const int* gennelec, int* perm) {
  plat::WorkBuffer<int> key(static_cast<size_t>(mdata));
  if (!key.ok()) return 1;
  for (int i = 0; i < mdata; ++i) {
    const int* e = genelec + 4 * static_cast<size_t>(i);  // C1 C2 P1 P2
    int k = std::min(e[0], e[2]);
    if (gennelec[i] > 3 && e[1] > 0) k = std::min(k, e[1]);
    if (gennelec[i] > 2 && e[3] > 0) k = std::min(k, e[3]);
    key[static_cast<size_t>(i)] = k;
  }
  sortiidx(1, key.data(), perm, mdata);
  return 0;
}

namespace {

// dst[p] = src[perm[p] - 1] for rows of width values (perm 1-based, as
// FemSortedData keeps it).
template <class T>
void gather(T* dst, const T* src, const int* perm, int mdata, int width) {
  for (int p = 0; p < mdata; ++p)
    std::copy_n(src + static_cast<size_t>(perm[p + 1] - 1) * width, width, dst + static_cast<size_t>(p) * width);
}

}  // namespace

// Sorts the data by their smallest electrode into copies the call owns and
// points the modelling at them. The copies count against the budget of the
// Jacobian routine.
int FemRun::sortdata() {
  showstatus("Sorting data");
  const int m = c.mdata;
  const size_t mz = static_cast<size_t>(m);
  FemSortedData& s = js.sorted;
  int64_t bytes = 4 * (2 * (static_cast<int64_t>(m) + 1) + m);  // perm, inv, appres
  auto copy = [&](auto& buf, const auto* src, size_t count) {
    bytes += 4 * static_cast<int64_t>(src ? count : 0);
    return !src || buf.allocate(count);
  };
  const bool ok = s.perm.allocate(mz + 1) && s.inv.allocate(mz + 1) && s.appres.allocate(mz) &&
                  copy(s.genelec, c.genelec, 4 * mz) && copy(s.gengeofac, c.gengeofac, mz) &&
                  copy(s.nfac, c.nfac, mz) && copy(s.gennelec, c.gennelec, mz) &&
                  copy(s.firstelec, c.firstelec, mz) && copy(s.spacing, c.spacing, mz);

  auto nomemory = [&]() {
    js.sorted = FemSortedData{};
    beepstatus(kNoMemory);
    return 1;
  };

  // The electrodes of every datum, C1 C2 P1 P2, and their number.
  plat::WorkBuffer<int> elec(4 * mz), count(mz);
  Datums d;
  if (!ok || !elec.ok() || !count.ok() || !d.allocate(m)) return nomemory();
  d.fill(c.vfactor, c.meastype, c.earray, m, c.firstelec, c.spacing, c.nfac, c.gengeofac, c.genelec, c.lineoffset);
  for (size_t i = 0; i < mz; ++i) {
    int* e = elec.data() + 4 * i;
    e[0] = d.c1[i];
    e[1] = d.c2[i];
    e[2] = d.p1[i];
    e[3] = d.p2[i];
    count[i] = c.earray == 11 ? c.gennelec[i] : d.n;
  }
  d = Datums{};
  if (sortbyelec(m, elec.data(), count.data(), s.perm.data() + 1) != 0) return nomemory();
  invperm(m, s.perm.data(), s.inv.data());
  tracelogf(traceflag, "Permdata\n");
  for (int p = 1; p <= m; ++p) tracelogf(traceflag, "%4d %4d %4d\n", p, s.perm[p], s.inv[p]);

  // From here on the modelling sees the data in sorted order.
  auto place = [&](auto& buf, auto& field, int width) {
    if (!field) return;
    gather(buf.data(), field, s.perm.data(), m, width);
    field = buf.data();
  };
  place(s.genelec, c.genelec, 4);
  place(s.gengeofac, c.gengeofac, 1);
  place(s.nfac, c.nfac, 1);
  place(s.gennelec, c.gennelec, 1);
  place(s.firstelec, c.firstelec, 1);
  place(s.spacing, c.spacing, 1);
  c.appres = s.appres.data();
  js.reordered = true;
  js.avail = std::max<int64_t>(0, js.avail - bytes);
  js.bufbytes = std::max(js.bufbytes - bytes, 64 * static_cast<int64_t>(m));
  return 0;
}

float* FemRun::jaccoefbuffer() { return js.store.data(); }

// ---- 3. each wavenumber ----------------------------------------------------------------------------
int FemRun::jacbegin(int /*j*/) {
  if (js.mode != 3) return 0;
  js.stored = 0;
  js.yfile = std::fopen(yname.c_str(), "wb");
  if (js.yfile) return 0;
  beepstatus("Save error");
  return 1;
}

int FemRun::jackeep(int i, const float* v) {
  const size_t slot = js.mode == 3 ? static_cast<size_t>(js.stored++) : static_cast<size_t>(i - 1);
  std::copy(v, v + nn, js.store.data() + slot * static_cast<size_t>(nn));
  if (js.mode == 3 && (js.stored == js.capacity || i == iss)) return writestore();
  return 0;
}

// Mode 3: the vectors of the store to the "Y" file.
int FemRun::writestore() {
  const int64_t count = static_cast<int64_t>(js.stored) * nn;
  js.stored = 0;
  if (fwritefloats64(js.yfile, js.store.data(), count) == count) return 0;
  beepstatus("Save error");
  return 1;
}

int FemRun::jacclose() {
  if (!js.yfile) return 0;
  const bool closed = std::fclose(js.yfile) == 0;
  js.yfile = nullptr;
  if (closed) return 0;
  beepstatus("Save error");
  return 1;
}

// Mode 3: the records of the Jacobian routine in place of the store. Without
// a sort (or for data not sorted by their leftmost electrode) the four records
// of one datum; otherwise a window of 4 m records with the multiplicity m
// from the budget, four fifths of what it allows and at most 5 sepmax.
int FemRun::routinestore() {
  js.store.reset();
  const int64_t n = nn, m = c.mdata, nb = c.nblocks;
  int64_t floats = 4 * n;
  if (survey.c1sorted == 0 || !js.reordered) {
    js.multiplicity = 1;
    js.jacbudget = js.bufbytes + 8 * n * (nz + 1);  // the band matrix just released
  } else {
    int64_t mul = (js.avail - 148 * m - 36 * static_cast<int64_t>(nx - 1) * (nz - 1)) / (16 * n);
    tracelogf(traceflag, "original mul %d\n", static_cast<int>(std::clamp<int64_t>(mul, INT_MIN, INT_MAX)));
    mul = mul > 0 ? std::min<int64_t>(mul * 4 / 5, 5 * static_cast<int64_t>(sepmax)) : 1;
    // Four fifths of a raw 1 is 0: that is one record at a time.
    mul = std::max<int64_t>(mul, 1);
    tracelogf(traceflag, "mul %d\n", static_cast<int>(mul));
    js.multiplicity = static_cast<int>(mul);
    js.jacbudget = js.avail - 16 * mul * n;
    if (4 * m * nb < js.jacbudget) js.jacbudget = 2 * m * nb;
    floats = 4 * mul * n + 1;
  }
  if (js.store.allocate(static_cast<size_t>(floats))) return 0;
  constexpr const char* text =
      "Insufficient memory to calculate Jacobian matrix.\n Please remove other active programs from memory\nor use "
      "the quasi-Newton option only.";
  beepstatus(text);
  if (c.mainwnd && plat::getforegroundwindow() == c.mainwnd)
    plat::messagebox(c.mainwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  jac = false;
  return 1;
}

int FemRun::jacstep(int j) {
  char text[160];
  std::snprintf(text, sizeof text, "Finite-Element Modelling - %5.1f%% completed J", static_cast<double>(percent));
  showstatus(text);
  // The solver's memory makes room for the Jacobian routine.
  rhs.reset();
  band.reset();
  batch.reset();
  if (js.mode == 3) {
    const int rc = routinestore();
    if (rc != 0) return rc;
  }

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
  int rc;
  if (js.mode <= 2) {
    g.fields = js.store.data();
    rc = js.mode <= 1 ? gradfemfast(g) : gradfem(g);
  } else {
    g.bufbytes = js.jacbudget;
    g.potpath = yname.c_str();
    g.potbuf = js.store.data();
    g.window = js.multiplicity;
    g.nrecords = iss;
    rc = js.multiplicity == 1 ? gradfemd(g) : gradfemdbuf(g);
  }
  if (rc != 0) {
    beepstatus("Error in calculating partial derivatives!");
    delayms(2000);
    return 2;
  }
  if (js.mode == 3) {
    js.store.reset();
    if (!keepstore(js.capacity)) {
      beepstatus(kNoMemory);
      return 1;
    }
  }
  return recommit();
}

// The solver's memory for the next wavenumber.
int FemRun::recommit() {
  if (solvestorage()) return 0;
  beepstatus(kNoMemory);
  return 1;
}

// After the apparent resistivities of a sorted call: they go back into the
// caller's order, and the modelling's view returns to the caller's arrays.
// The sorted copies are released; the permutation stays for the conversion.
void FemRun::restoreorder() {
  if (!js.reordered) return;
  showstatus("Starting Permuting Jacobian");
  FemSortedData& s = js.sorted;
  const int m = c.mdata;
  if (traceflag == 1) {
    tracelogf(traceflag, " i  invp     potf\n");
    for (int d = 1; d <= m; ++d)
      tracelogf(traceflag, "%4d %4d %9.4f\n", d, s.inv[d], static_cast<double>(s.appres[d - 1]));
    tracelogf(traceflag, " i   j   rm\n");
  }
  for (int d = 1; d <= m; ++d) {
    caller.appres[d - 1] = s.appres[s.inv[d] - 1];
    tracelogf(traceflag, "%4d %4d %9.4f\n", d, s.inv[d], static_cast<double>(caller.appres[d - 1]));
  }
  c = caller;
  for (auto* b : {&s.gennelec, &s.genelec, &s.firstelec, &s.spacing}) b->reset();
  for (auto* b : {&s.gengeofac, &s.nfac, &s.appres}) b->reset();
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
  if (traceflag == 1) {
    tracelogf(traceflag, " i   rm\n");
    for (int d = 0; d < c.mdata; ++d) tracelogf(traceflag, "%4d %8.3f\n", d + 1, static_cast<double>(c.appres[d]));
  }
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

// Modes 2 and 3: the datum-major raw Jacobian of the "Z" file (rows in the
// sorted order after a sort), transposed and converted in memory when it fits
// the budget, otherwise in place and in passes.
int FemRun::convertdatums() {
  const int64_t m = c.mdata, nb = c.nblocks, total = m * nb;
  const int64_t budget = withreserve(memlimit - (memused + 16 * m));
  DatumRowFinish a;
  a.zpath = zname.c_str();
  a.jacpath = c.jacpath;
  a.mdata = c.mdata;
  a.nblocks = c.nblocks;
  a.convert = [this](float v, int d, int b) { return convertvalue(v, d, b); };
  if (js.reordered) {
    a.perm = js.sorted.perm.data();
    a.inv = js.sorted.inv.data();
  }
  a.onepasstext = "Calculating Jacobian values";
  a.onepassline = "Calculating Jacobian values %d/%d";
  a.scaletext = "Calculating Jacobian elements with fem";
  a.scaleline = "Calculating Jacobian %d/%d";
  a.resorttext = "Resorting Jacobian with fem";
  a.resortline = "Resorting Jacobian %d/%d";
  a.buffer1 = "Memory buffer error fem 1";
  a.buffer2 = "Memory buffer error fem 2";
  a.saveresort = "Save error fem";
  if (4 * total < budget) return finishonepass(a);
  // Runs of rows for the scaling, blocks (and rows) per pass of the transposition.
  const int64_t runrows = std::min<int64_t>(std::max<int64_t>(8, std::min<int64_t>(budget / (4 * nb), m / 3)), m);
  const int64_t cols = std::min<int64_t>(std::max<int64_t>(8, std::min<int64_t>(budget / (4 * m + 4 * nb), nb / 4)), nb);
  return finishinpasses(a, runrows, cols);
}
