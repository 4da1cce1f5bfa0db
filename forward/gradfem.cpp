// Finite-element Jacobian of one wavenumber by reciprocity (gradfemfast,
// gradfem, and gradfemd and gradfemdbuf with the potentials on disk) and the
// operations they share.
#include "forward/gradfem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "data/chunkio.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "forward/gradshared.h"
#include "lsq/engineservices.h"
#include "lsq/outofcore.h"
#include "platform/memory.h"
#include "state/inversionsettings.h"

float pointdist(float x1, float z1, float x2, float z2) {
  const float hx = x2 - x1, hz = z2 - z1;
  const float d2 = hx * hx + hz * hz;
  const float d = d2 > 0.0f ? std::sqrt(d2) : 0.0f;
  return d < 0.0625f ? 0.0625f : d;
}

void elecnodexz(int n, int c1, int c2, int p1, int p2, const int* elecnode, const float* xnode,
                const float* znode, float* elec) {
  auto put = [&](int e, int slot) {
    const size_t q = static_cast<size_t>(elecnode[e - 1] - 1);
    elec[2 * slot] = xnode[q];
    elec[2 * slot + 1] = znode[q];
  };
  put(c1, 0);
  put(p1, 2);
  if (n > 2) put(p2, 3);
  if (n > 3) put(c2, 1);
}

float femblockinvdist(int n, int col, int row, int colend, int nz, const float* xcol, const float* znode,
                      const float* elec) {
  float r = INFINITY;
  const int slots[4] = {0, 2, 3, 1};  // C1, P1, P2, C2
  const int count = n > 3 ? 4 : n > 2 ? 3 : 2;
  for (int cc : {col, colend}) {
    const float x = xcol[cc - 1];
    const float z = znode[static_cast<size_t>(cc - 1) * nz + (row - 1)];
    for (int q = 0; q < count; ++q) r = std::min(r, pointdist(elec[2 * slots[q]], elec[2 * slots[q] + 1], x, z));
  }
  return 12.0f / r;
}

double femblockterm(int nz, int c0, int c1, int r0, int r1, const float* cf, const float* pf, const float* coef) {
  double s = 0.0;
  for (int c = c0; c <= c1; ++c) {
    const size_t col = static_cast<size_t>(c - 1) * nz;
    const float* k = coef + 9 * (static_cast<size_t>(c - 1) * (nz - 1) + (r0 - 1));
    for (int r = r0; r <= r1; ++r, k += 9) {
      const size_t q1 = col + (r - 1), q2 = q1 + nz, q3 = q1 + 1, q4 = q2 + 1;
      const double a1 = cf[q1], a2 = cf[q2], a3 = cf[q3], a4 = cf[q4];
      const double b1 = pf[q1], b2 = pf[q2], b3 = pf[q3], b4 = pf[q4];
      const double v11 = k[0], v12 = k[1], v13 = k[2], v22 = k[3], v23 = k[4], v24 = k[5], v33 = k[6],
                   v34 = k[7], v44 = k[8];
      s -= b1 * (v11 * a1 + v12 * a2 + v13 * a3) + b2 * (v12 * a1 + v22 * a2 + v23 * a3 + v24 * a4) +
           b3 * (v13 * a1 + v23 * a2 + v33 * a3 + v34 * a4) + b4 * (v24 * a2 + v34 * a3 + v44 * a4);
    }
  }
  return s;
}

namespace {

// Reads a whole work file of count floats; false when it cannot be opened or
// holds fewer.
bool readwhole(const char* path, float* v, int64_t count) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  const int64_t got = freadfloats64(f, v, count);
  std::fclose(f);
  return got == count;
}

// The four routines differ in where the potentials come from, the progress
// they show and the chunk they take.
enum class Routine { fast, memory, disk, window };

struct RoutineTexts {
  const char* progress;   // every 32nd datum of more than 128
  const char* worktext;   // box: the work arrays cannot be had
  const char* chunktext;  // box: the chunk cannot be had
};

// By Routine.
constexpr RoutineTexts kTexts[] = {
    {"%s %d/%dM", "gradfemfast %d %d", "Insufficient memory or free disk space %d %d"},
    {"%s %d/%dMD", "gradfem %d %d", "gradfem 2 %d %d"},
    {"%s %d/%dDD", "gradfemd %d %d", "Insufficient memory %d %d"},
    {"%s %d/%dDm", "gradfemd %d %d", "Insufficient memory %d %d"},
};

int gradfemcore(const GradFemArgs& a, Routine routine) {
  EnginePriority priority;
  const bool fromfile = routine == Routine::disk || routine == Routine::window;
  assert((!fromfile || a.potbuf) && (routine != Routine::window || (a.window >= 1 && a.nrecords >= 1)) &&
         "gradfemd, gradfemdbuf: no record buffer or window");
  const RoutineTexts texts = kTexts[static_cast<int>(routine)];
  const size_t nn = static_cast<size_t>(a.nnodes);
  const size_t ncoef = 9 * static_cast<size_t>(a.nx - 1) * (a.nz - 1);
  auto memoryfailure = [&]() {
    char t[96];
    std::snprintf(t, sizeof t, texts.worktext, a.mdata, a.nblocks);
    jacerrorbox(a.mainwnd, t);
    return 1;
  };
  auto filefailure = [&](const char* what, const char* path) {
    jacerrorbox(a.mainwnd, std::string(what) + (path ? path : ""));
    return 1;
  };

  plat::WorkBuffer<float> coef(ncoef), xnode(nn), cfield(nn), pfield(nn);
  Datums d;
  if (!coef.ok() || !xnode.ok() || !cfield.ok() || !pfield.ok() || !d.allocate(a.mdata)) return memoryfailure();
  for (const auto& [path, buf, count] : {std::tuple{a.coefpath, coef.data(), ncoef}, {a.xnodepath, xnode.data(), nn}})
    if (!readwhole(path, buf, static_cast<int64_t>(count))) return filefailure("Error in reading file ", path);

  JacTarget target;
  target.mdata = a.mdata;
  target.nblocks = a.nblocks;
  target.fdf = a.fdf;
  target.kindex = a.kindex;
  target.jac = a.jac;
  target.jacpath = a.jacpath;
  target.bufbytes = a.bufbytes;
  target.mainwnd = a.mainwnd;
  target.worktext = texts.worktext;
  target.chunktext = texts.chunktext;
  if (fromfile) {
    // Three quarters of the budget, and at most a third of the data (this
    // platform is of the modern family, which keeps the smaller cap).
    target.quarters = 3;
    target.rowcap = a.mdata / 3;
  }
  RawJacobian jac(target);
  if (jac.open() != 0) return 1;
  d.fill(a.scale, a.meastype, a.earray, a.mdata, a.firstelec, a.spacing, a.nfac, a.gengeofac, a.genelec,
         a.lineoffset);
  const double linefactor = a.earray == 8 ? 1.0 - std::cos(static_cast<double>(a.k) * a.lineoffset) : 1.0;

  const JacBlocks blocks{a.nblocks, a.nlayers, a.extraparam, a.blockcol, a.nblay, a.layertop, a.nx, a.nz};
  ParamCells cells;
  if (!cells.build(blocks, sidereduction(invset.reduceside, blocks))) return memoryfailure();

  StreamFile pot;
  if (fromfile && !(pot.f = std::fopen(a.potpath, "rb"))) return filefailure("Error in opening file ", a.potpath);
  PotentialRecords records(pot.f, a.nnodes, a.nrecords, routine == Routine::window ? a.window : 0, a.potbuf);

  if (routine == Routine::fast && a.kindex == 6)
    tracelogf(traceflag, "Coordinates of electrodes for each data point\n");
  // The caller's text as it was: the progress lines replace the status text.
  const std::string status = a.statustext ? a.statustext : "";
  char line[320];
  auto show = [&](const char* format, int i) {
    std::snprintf(line, sizeof line, format, status.c_str(), i, a.mdata);
    showstatus(line);
  };
  for (int i = 1; i <= a.mdata; ++i) {
    if (a.mdata > 128 && i % 32 == 0) show(texts.progress, i);
    const int n = a.earray == 11 ? a.gennelec[i - 1] : d.n;
    const int e1 = d.c1[i - 1], e2 = d.c2[i - 1], q1 = d.p1[i - 1], q2 = d.p2[i - 1];
    float elec[8] = {0};
    elecnodexz(n, e1, e2, q1, q2, a.elecnode, xnode.data(), a.znode, elec);
    float sc = a.weight * d.g[i - 1];
    // With no offset between the lines the datum senses nothing (and its
    // geometric factor is unbounded): no contribution at all.
    if (a.earray == 8) sc = linefactor == 0.0 ? 0.0f : static_cast<float>(sc * linefactor);

    // The records of C1, C2, P1 and P2.
    const float* rec[4];
    if (fromfile) {
      if (!records.fetch(n, e1, e2, q1, q2, rec)) return filefailure("Error in reading file ", a.potpath);
      if (routine == Routine::window) {
        static constexpr const char* kLoadTexts[] = {"%s %d/%dDm", "%s %d/%dDM", "%s %d/%dD1"};  // by Load
        show(kLoadTexts[records.lastload()], i);
      }
    } else {
      auto record = [&](int e) { return a.fields + static_cast<size_t>(e - 1) * nn; };
      rec[0] = record(e1);
      rec[1] = n > 3 ? record(e2) : nullptr;
      rec[2] = record(q1);
      rec[3] = n > 2 ? record(q2) : nullptr;
    }

    // The current field c and the potential-electrode field p.
    float* cf = cfield.data();
    float* pf = pfield.data();
    if (n == 4) {
      for (size_t q = 0; q < nn; ++q) cf[q] = rec[0][q] - rec[1][q];
    } else {
      std::copy(rec[0], rec[0] + nn, cf);
    }
    if (n >= 3) {
      for (size_t q = 0; q < nn; ++q) pf[q] = rec[2][q] - rec[3][q];
    } else {
      std::copy(rec[2], rec[2] + nn, pf);
    }

    double* contrib = jac.contributions(i);
    for (int j = 0; j < a.nblocks; ++j) {
      const int r0 = cells.r0[j], r1 = std::min(cells.r1[j], a.nz - 1);
      if (r1 < r0) continue;
      // Far-block skip: from the sixth wavenumber on, a block whose upper
      // corners are all at least 12 / k from the datum's electrodes adds nothing.
      if (a.kindex > 5 &&
          !(femblockinvdist(n, cells.c0[j], r0, cells.c1[j] + 1, a.nz, a.xcol, a.znode, elec) > a.k))
        continue;
      const double s = femblockterm(a.nz, cells.c0[j], cells.c1[j], r0, r1, cf, pf, coef.data());
      contrib[j] = static_cast<float>(sc * s);
    }
    if (routine == Routine::window && jac.flushes(i)) show("%s %d/%ds", i);
    if (jac.datumdone(i) != 0) return 1;
  }
  return jac.close();
}

}  // namespace

int gradfemfast(const GradFemArgs& a) { return gradfemcore(a, Routine::fast); }

int gradfem(const GradFemArgs& a) { return gradfemcore(a, Routine::memory); }

int gradfemd(const GradFemArgs& a) { return gradfemcore(a, Routine::disk); }

int gradfemdbuf(const GradFemArgs& a) { return gradfemcore(a, Routine::window); }
