// The finite-element modelling call: calresisfem, the wavenumbers and the
// wavenumber loop of calresfem2d.
//
// Sections: 1 entry and wavenumbers, 2 preparation and geometry, 3 the
// sources of a wavenumber, 4 several wavenumbers at once, 5 potentials in
// space and apparent resistivities, 6 the end.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/chunkio.h"
#include "data/electroderoles.h"
#include "data/membudget.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "forward/appresfem.h"
#include "forward/assemfem.h"
#include "forward/bandsolve.h"
#include "forward/femrun.h"
#include "forward/pairpotentials.h"
#include "forward/wavenumber.h"
#include "lsq/engineservices.h"
#include "platform/system.h"
#include "state/inversionsettings.h"

namespace {

constexpr const char* kNoMemory = "Insufficient memory!.";

void beepstatus(const char* text) {
  msgbeep();
  showstatus(text);
}

// Writes count floats to a new file; false when it cannot be written whole.
bool writefloatfile(const char* path, const float* v, int64_t count) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const int64_t put = fwritefloats64(f, v, count);
  return std::fclose(f) == 0 && put == count;
}

}  // namespace

// ---- 1. entry and wavenumbers -----------------------------------------------
int calresisfem(FwdCall& c) {
  EnginePriority priority;
  assert(c.nx >= 2 && c.nz >= 2 && c.iss >= 2 && c.mdata >= 1 && "calresisfem: empty mesh or data set");
  plat::WorkBuffer<float> x(static_cast<size_t>(c.nx));
  if (!x.ok()) {
    beepstatus(kNoMemory);
    return 1;
  }
  x[0] = 0.0f;
  for (int q = 1; q < c.nx; ++q) x[q] = x[q - 1] + c.dx[q - 1];
  const std::string coef = workfilepath("tempcoef.xxx");
  return calresfem2d(c, c.sepmax, coef.c_str(), x.data(), invset.nwavenum);
}

void femwavenumbers(float kmin, float kmax, int nw, int sepmax, double* k, float* dk, float* w) {
  assert(nw >= 2 && "femwavenumbers: fewer than two wavenumbers");
  double k1 = kmin;
  if (sepmax > 45) k1 = kmin * 30.0 / sepmax;
  const double kn = kmax;
  const float lk1 = static_cast<float>(std::log(k1));
  const float step = static_cast<float>((std::log(kn) - static_cast<double>(lk1)) / (nw - 1));
  k[0] = k1;
  long double e = lk1;
  for (int i = 1; i < nw - 1; ++i) {
    e += step;
    k[i] = static_cast<double>(std::exp(e));
  }
  k[nw - 1] = kn;
  for (int i = 0; i < nw - 1; ++i) dk[i] = static_cast<float>(k[i + 1] - k[i]);
  dk[nw - 1] = 0.0f;
  trapezoidweights(k, nw, w);
}

int calresfem2d(FwdCall& c, int sepmax, const char* coefpath, const float* xnode, int nwavenum) {
  FemRun run(c, sepmax, coefpath, xnode, nwavenum);
  return run.run();
}

FemRun::FemRun(FwdCall& call, int sep, const char* coef, const float* xnode, int nwave)
    : caller(call),
      c(call),
      sepmax(sep),
      coefpath(coef),
      x(xnode),
      nw(nwave),
      iss(call.iss),
      nx(call.nx),
      nz(call.nz) {}

int FemRun::run() {
  assert(nw >= 2 && "calresfem2d: fewer than two wavenumbers");
  nn = static_cast<int64_t>(nx) * nz;
  jac = c.jacreq == 1;
  int rc = prepare();
  if (rc == 0) rc = geometry();
  const int atonce = rc == 0 ? wavesatonce() : 1;
  if (atonce < 0) rc = 1;
  if (atonce > 1) {
    rc = severalatonce();
  } else {
    for (int j = 1; j <= nw && rc == 0; ++j) rc = wavenumber(j);
  }
  if (rc == 0) {
    rc = potentials();
    if (jac) rc = jacfinish(rc);
  }
  return end(rc);
}

// ---- 2. preparation and geometry ----------------------------------------------------------------
int FemRun::prepare() {
  const size_t ni = static_cast<size_t>(iss);
  if (!elecnode.allocate(ni) || !elecat.allocate(ni) || !elecbatch.allocate(ni) || !used.allocate(ni) ||
      !pairoffset.allocate(ni + 1)) {
    beepstatus(kNoMemory);
    return 1;
  }
  markelec(iss, used.data(), c.genelec, c.mdata, c.firstelec, c.spacing, c.nfac, c.earray, c.gennelec);
  if (sepmax > iss - 1) sepmax = iss - 1;
  npairs = pairoffsets(iss, sepmax, pairoffset.data());
  tracelogf(traceflag, "Fem conductivity values\n");

  jacplan();

  // Remote electrodes on surface nodes, placed on the columns of a mesh laid
  // out in unit electrode spacings.
  if (c.remote >= 1) {
    plat::WorkBuffer<float> xcol(static_cast<size_t>(nx)), gaps(static_cast<size_t>(nx - 1));
    if (!xcol.ok() || !gaps.ok()) {
      beepstatus(kNoMemory);
      return 1;
    }
    // Every gap 1 / colstep, except that the fourth gap outwards from the
    // first electrode and each further one is 1.5 times its inner neighbour;
    // the right end mirrors the left.
    const float inner = 1.0f / static_cast<float>(c.colstep);
    std::fill_n(gaps.data(), nx - 1, inner);
    const int ne = std::min(c.firstcol, nx / 2);
    float g = inner;
    for (int q = ne - 4; q >= 1; --q) {
      g *= 1.5f;
      gaps[q - 1] = g;
    }
    for (int q = 1; q <= ne - 1; ++q) gaps[nx - q - 1] = gaps[q - 1];
    xcol[0] = 0.0f;
    for (int q = 1; q < nx; ++q) xcol[q] = xcol[q - 1] + gaps[q - 1];
    int placetype = c.earray;
    if (c.earray == 11) {
      placetype = 6;
      for (int i = 0; i < c.mdata; ++i)
        if (c.gennelec[i] == 2) placetype = 4;
    }
    remotenodes(c.colstep, iss, placetype, c.firstcol, nz, nx, xcol.data(), c.remcx, c.rempx, remnodes, remweights,
                nc2, np2);
    nrem = (nc2 > 0 ? iss : 0) + (np2 > 0 ? iss : 0) + (nc2 > 0 && np2 > 0 ? 1 : 0);
  }

  const size_t nwz = static_cast<size_t>(nw);
  if (!k.allocate(nwz) || !dk.allocate(nwz) || !w.allocate(nwz) ||
      !table.allocate(static_cast<size_t>(npairs) * nwz, true) ||
      !remtable.allocate(static_cast<size_t>(nrem) * nwz, true)) {
    beepstatus(kNoMemory);
    return 1;
  }
  char name[512];
  fdworkname(c.jacpath, 'Z', name, sizeof name);
  zname = name;
  fdworkname(c.jacpath, 'Y', name, sizeof name);
  yname = name;
  xnodepath = workfilepath("xnodebin.xxx");

  if (jac) {
    const int rc = jacprepare();
    if (rc != 0) return rc;
  }

  if (!solvestorage() || !xall.allocate(static_cast<size_t>(nn))) {
    beepstatus(kNoMemory);
    return 1;
  }
  return 0;
}

// The right-hand side, the band matrix and the batch of sources.
bool FemRun::solvestorage() {
  const size_t n = static_cast<size_t>(nn);
  return rhs.allocate(n) && band.allocate(n * (static_cast<size_t>(nz) + 1)) && batch.allocate(n * kBandBatch);
}

int FemRun::geometry() {
  femrefpoint(nx, nz, x, c.dz, c.elecrow[0], &x0, &z0);
  femwavenumbers(invset.kmin, invset.kmax, nw, sepmax, k.data(), dk.data(), w.data());
  if (sepmax > 45)
    tracelogf(traceflag, "Wavenumber changed sepmax %d old %.6f new %.6f\n", sepmax,
              static_cast<double>(invset.kmin), k[0]);

  for (int i = 1; i <= iss; ++i) {
    elecnode[i - 1] = nz * (c.firstcol - 1 + (i - 1) * c.colstep) + 1 + c.elecrow[i - 1];
    elecat[i - 1] = elecnode[i - 1] - 1;
    elecbatch[i - 1] = elecat[i - 1] * kBandBatch;
  }
  for (int col = 0; col < nx; ++col) std::fill_n(xall.data() + static_cast<size_t>(col) * nz, nz, x[col]);
  if (!writefloatfile(xnodepath.c_str(), xall.data(), nn) && jac) {
    beepstatus("Save error");
    return 1;
  }
  return 0;
}

// ---- 3. the sources of a wavenumber --------------------------------------------------------------
FemWave FemRun::mine() { return {rhs.data(), band.data(), batch.data(), band.size(), batch.size()}; }

int FemRun::wavenumber(int j) {
  percent = static_cast<float>(100 * (j - 1)) / static_cast<float>(nw);
  char text[160];
  std::snprintf(text, sizeof text, "Finite-Element Modelling - %5.1f%% completed F", static_cast<double>(percent));
  if (quitflag == 1) return kStopped;
  showstatus(text);

  std::fill_n(rhs.data(), nn, 0.0f);
  std::fill_n(band.data(), band.size(), 0.0);
  float* coef = jac ? jaccoefbuffer() : nullptr;
  assemfem(nx, nz, x, c.dz, c.sigma, k[j - 1], x0, z0, band.data(), coef, j == 1);
  if (coef && !writefloatfile(coefpath, coef, 9 * static_cast<int64_t>(nx - 1) * (nz - 1))) {
    beepstatus("Save error");
    return 1;
  }

  showstatus(text);
  const int fr = factoribnd(static_cast<int>(nn), band.data(), nz);
  tracelogf(traceflag, "end factoribnd\n");
  if (quitflag == 1) return kStopped;
  if (invset.priority > 0) plat::setpriorityclass(invset.priorityclass);
  if (fr != 0) {
    beepstatus("Error in calculating potential values!");
    delayms(2000);
    return fr;
  }
  std::snprintf(text, sizeof text, "Finite-Element Modelling - %5.1f%% completed S", static_cast<double>(percent));
  showstatus(text);
  const FemWave b = mine();
  int rc = sources(b, j, true);
  if (rc == 0 && c.remote >= 1) remotesources(b, j);
  const int closed = jacclose();
  if (rc == 0) rc = closed;
  if (rc != 0) return rc;
  if (quitflag == 1) return kStopped;
  return jac ? jacstep(j) : 0;
}

// Solves the right-hand side v (size nn) in place.
void FemRun::solve(const FemWave& b, double* v, int s, int e) { solvebnd(b.band, static_cast<int>(nn), v, nz, s, e); }

// The unit sources of the wavenumber, solved kBandBatch at a time. A batch
// never runs past a progress point (every 32nd source, or every source when
// there are fewer than 32), so the user's stop comes before the same source
// as it would one source at a time; the pairs and the kept vectors follow in
// source order. Off the calling thread (caller false) nothing is shown: the
// progress points only look whether the round is ending.
int FemRun::sources(const FemWave& b, int j, bool caller) {
  const int ns = jac ? iss : iss - 1;
  tracelogf(traceflag, "starting solution ivk %d sepmax %d iload2 %d\n", npairs, sepmax, ns);
  int rc = jac ? jacbegin(j) : 0;
  if (rc != 0) return rc;
  const float filler = static_cast<float>(0.001 * (nw - j + 1));
  const size_t n = static_cast<size_t>(nn);
  const float done = static_cast<float>(100 * (j - 1)) / static_cast<float>(nw);
  float* const rhs = b.rhs;
  double* const batch = b.batch;
  int counter = 1;
  char text[160];
  for (int first = 1; first <= ns;) {
    if ((first % 32 == 0 || ns < 32) && caller) {
      std::snprintf(text, sizeof text, "Finite-Element Modelling - %5.1f%% completed S %d/%d",
                    static_cast<double>(done), first, ns);
      showstatus(text);
      if (quitflag == 1) return kStopped;
    } else if (!caller && team->stopping()) {
      return plat::WorkerTeam::kGaveUp;
    }
    int last = ns < 32 ? first : std::min({ns, first + kBandBatch - 1, (first / 32 + 1) * 32 - 1});

    // The used electrodes of the batch, one lane each. The substitutions
    // read no row before the first source's unless they run back past it
    // (with the Jacobian), so only the rows from there on are cleared.
    int lanes = 0, start = 0, stop = 0;
    for (int i = first; i <= last; ++i) {
      if (used[i - 1] != 1) continue;
      if (lanes == 0) {
        start = elecnode[i - 1];
        stop = jac ? 1 : elecnode[i];
      }
      ++lanes;
    }
    if (lanes > 0) {
      const size_t from = static_cast<size_t>(std::min(start, stop) - 1) * kBandBatch;
      std::fill(batch + from, batch + b.batchsize, 0.0);
      int put = 0;
      for (int i = first; i <= last; ++i)
        if (used[i - 1] == 1) batch[static_cast<size_t>(elecat[i - 1]) * kBandBatch + put++] = 1.0;
      solvebndbatch(b.band, static_cast<int>(nn), batch, nz, start, stop);
    }

    int lane = 0;
    for (int i = first; i <= last; ++i) {
      // The potentials of source i in rhs, rounded to single precision: its
      // lane (without the Jacobian only at the electrodes of its pairs, the
      // rows the substitution stopped at), or the filler of an unused electrode.
      if (used[i - 1] == 1) {
        const double* field = batch + lane;
        ++lane;
        if (jac) {
          for (size_t q = 0; q < n; ++q) rhs[q] = static_cast<float>(field[q * kBandBatch]);
        } else {
          for (int e = i + 1; e <= std::min(iss, i + sepmax); ++e)
            rhs[elecat[e - 1]] = static_cast<float>(field[elecbatch[e - 1]]);
        }
      } else {
        std::fill_n(rhs, n, filler);
      }
      if (i < iss) storepairs(sepmax, 1, iss, npairs, rhs, j, i, elecat.data(), table.data(), counter);
      if (jac) {
        rc = jackeep(i, rhs);
        if (rc != 0) return rc;
        if (j == 7 && i == 1 && traceflag == 1) {
          tracelogf(traceflag, "  i   potential\n");
          for (size_t q = 0; q < n; ++q) tracelogf(traceflag, "%5d %12.4e\n", static_cast<int>(q + 1), rhs[q]);
        }
      }
    }
    first = last + 1;
  }
  return 0;
}

// The remote current and potential electrodes as sources: their potentials
// at every electrode, and the potential between the two. The sources are
// solved in the first nn values of the batch, free once the line's sources
// are done.
void FemRun::remotesources(const FemWave& b, int j) {
  float* row = remtable.data() + static_cast<size_t>(nrem) * (j - 1);
  double* const v = b.batch;
  int pos = 0;
  auto place = [&](const int* nodes, const float* weights, int count) {
    std::fill_n(v, nn, 0.0);
    int start = nodes[0];
    for (int q = 0; q < count; ++q) {
      v[static_cast<size_t>(nodes[q] - 1)] = weights[q];
      start = std::min(start, nodes[q]);
    }
    solve(b, v, start, 1);
    for (int e = 0; e < iss; ++e) row[pos++] = static_cast<float>(v[static_cast<size_t>(elecat[e])]);
  };
  const int* c2nodes = remnodes + 1;
  const int* p2nodes = remnodes + 2 + nc2;
  if (nc2 > 0) place(c2nodes, remweights, nc2);
  if (np2 > 0) {
    place(p2nodes, remweights + nc2, np2);
    if (nc2 > 0) {
      float between = 0.0f;
      for (int q = 0; q < nc2; ++q)
        between += remweights[q] * static_cast<float>(v[static_cast<size_t>(c2nodes[q] - 1)]);
      row[pos++] = between;
    }
  }
}

// ---- 4. several wavenumbers at once -------------------------------------------------------------
// Without the Jacobian the assembly, factorisation and solves of one
// wavenumber touch only its own buffers, its column of the pair table and its
// row of the remote table, so the worker threads take the wavenumbers of a
// round side by side. The round shows the line of its first wavenumber; the
// calling thread's own wavenumber shows its source lines as one thread does,
// and the calling thread pumps while it waits. With the Jacobian (its work
// files follow the wavenumbers in order) or with tracing the wavenumbers run
// one after the other.
int64_t femwavebytes(int64_t nn, int nz) { return 8 * nn * (nz + 1) + 4 * nn + 8 * nn * kBandBatch; }

int wavesatonce(int64_t limit, int64_t used, int64_t wave, int threads) {
  const int64_t spare = limit - used - wave;  // the first wavenumber's buffers are already held
  if (threads <= 1 || spare < wave) return 1;
  return static_cast<int>(std::min<int64_t>(threads, 1 + spare / wave));
}

int femwavesatonce(int64_t limit, int64_t used, int64_t nn, int nz, int threads) {
  return wavesatonce(limit, used, femwavebytes(nn, nz), threads);
}

bool FemWaveStore::allocate(int64_t nn, int nz) {
  const size_t n = static_cast<size_t>(nn);
  return rhs.allocate(n) && band.allocate(n * (static_cast<size_t>(nz) + 1)) && batch.allocate(n * kBandBatch);
}

// The wavenumbers solved at once: 1, or the size of the team whose buffers
// are ready; -1 after the message when those buffers cannot be had.
int FemRun::wavesatonce() {
  if (jac || traceflag == 1) return 1;
  const int atonce = femwavesatonce(memlimit, memused, nn, nz, std::min(plat::workerthreads(), nw));
  if (atonce <= 1) return 1;
  team = std::make_unique<plat::WorkerTeam>(atonce);
  waves = std::vector<FemWaveStore>(static_cast<size_t>(team->size() - 1));
  for (FemWaveStore& w : waves)
    if (!w.allocate(nn, nz)) {
      waves.clear();
      beepstatus(kNoMemory);
      return -1;
    }
  return team->size();
}

// Wavenumber j at place `place` of its round (place 0 in the first
// wavenumber's buffers), on any thread. Results: 0; kStopped; 1 when the
// factorisation failed (the place keeps its result); the team's kGaveUp
// when the round ends early.
int FemRun::wavefields(int j, int place, bool caller) {
  constexpr int kFactorFailed = 1;
  FemWaveStore* own = place == 0 ? nullptr : &waves[static_cast<size_t>(place) - 1];
  const FemWave b = own ? own->view() : mine();
  std::fill_n(b.rhs, nn, 0.0f);
  std::fill_n(b.band, b.bandsize, 0.0);
  assemfem(nx, nz, x, c.dz, c.sigma, k[j - 1], x0, z0, b.band, nullptr, j == 1);
  const int fr = factoribndquiet(static_cast<int>(nn), b.band, nz);
  if (caller) {
    if (quitflag == 1) return kStopped;
    if (invset.priority > 0) plat::setpriorityclass(invset.priorityclass);
  }
  if (fr != 0) {
    (own ? own->failed : firstfailed) = fr;
    return kFactorFailed;
  }
  if (caller) {
    char text[160];
    std::snprintf(text, sizeof text, "Finite-Element Modelling - %5.1f%% completed S",
                  static_cast<double>(static_cast<float>(100 * (j - 1)) / static_cast<float>(nw)));
    showstatus(text);
  }
  const int rc = sources(b, j, caller);
  if (rc != 0) return rc;
  if (c.remote >= 1) remotesources(b, j);
  return caller && quitflag == 1 ? kStopped : 0;
}

int FemRun::severalatonce() {
  const int atonce = team->size();
  char text[160];
  for (int j0 = 1; j0 <= nw; j0 += atonce) {
    const int count = std::min(atonce, nw - j0 + 1);
    percent = static_cast<float>(100 * (j0 - 1)) / static_cast<float>(nw);
    std::snprintf(text, sizeof text, "Finite-Element Modelling - %5.1f%% completed F", static_cast<double>(percent));
    if (quitflag == 1) return kStopped;
    showstatus(text);
    firstfailed = 0;
    for (FemWaveStore& w : waves) w.failed = 0;
    const int rc = team->run(
        count,
        [&](int64_t place, int slot) {
          return wavefields(j0 + static_cast<int>(place), static_cast<int>(place), slot == 0);
        },
        pumpbetweenitems);
    if (rc == kStopped || (rc == 0 && quitflag == 1)) return kStopped;
    if (rc != 0) {
      // The earliest wavenumber whose factorisation failed, as one thread meets it.
      for (int place = 0; place < count; ++place) {
        const int fr = place == 0 ? firstfailed : waves[static_cast<size_t>(place) - 1].failed;
        if (fr == 0) continue;
        msgbeep();  // the factorisation's own beep
        beepstatus("Error in calculating potential values!");
        delayms(2000);
        return fr;
      }
      return rc;
    }
  }
  return 0;
}

// ---- 5. potentials in space and apparent resistivities ----------------------------------------
int FemRun::potentials() {
  showstatus("Calculating potentials");
  plat::WorkBuffer<float> pairpot(static_cast<size_t>(npairs) + 1, true);
  plat::WorkBuffer<float> rv(2 * static_cast<size_t>(iss) + 1, true);
  plat::WorkBuffer<float> dist(static_cast<size_t>(nrem)), offs(static_cast<size_t>(nrem)),
      kf(static_cast<size_t>(nw));
  if (!pairpot.ok() || !rv.ok() || !dist.ok() || !offs.ok() || !kf.ok()) {
    beepstatus(kNoMemory);
    return 1;
  }
  int rc = potinvk(c.lineoffset, pairoffset.data(), sepmax, 1, table.data(), pairpot.data(), iss, nw, k.data(), 4,
                   npairs);

  if (c.remote >= 1 && nrem > 0) {
    // One point pair per electrode and remote electrode, and the pair of the
    // two remote electrodes; electrode l + 1 lies at x = l.
    int p = 0;
    auto pairs = [&](float xr, float yr) {
      for (int l = 0; l < iss; ++l, ++p) {
        const float dx = xr - static_cast<float>(l);
        dist[p] = std::sqrt(yr * yr + dx * dx);
        offs[p] = yr;
      }
    };
    if (nc2 > 0) pairs(c.remcx, c.remcy);
    if (np2 > 0) pairs(c.rempx, c.rempy);
    if (nc2 > 0 && np2 > 0) {
      const float dy = c.remcy - c.rempy, dx = c.remcx - c.rempx;
      dist[p] = std::sqrt(dy * dy + dx * dx);
      offs[p] = std::fabs(dy);
    }
    for (int q = 0; q < nw; ++q) kf[q] = static_cast<float>(k[q]);
    potinvkpt(dist.data(), remtable.data(), offs.data(), nrem, nw, kf.data(), 4, nrem);
    // C2's values first, then P2's, then the pair; 0 where one is missing.
    int from = 0;
    if (nc2 > 0) {
      std::copy_n(offs.data(), iss, rv.data());
      from = iss;
    }
    if (np2 > 0) std::copy_n(offs.data() + from, iss, rv.data() + iss);
    if (nc2 > 0 && np2 > 0) rv[2 * static_cast<size_t>(iss)] = offs[nrem - 1];
  }

  showstatus("Calculating apparent resistivity");
  calappmodfem(c.remote, rv.data(), iss, c.vfactor, c.meastype, pairoffset.data(), pairpot.data(), c.appres, c.mdata,
               c.firstelec, c.spacing, c.nfac, c.earray, c.lineoffset, c.gengeofac, c.gennelec, c.genelec, sepmax);
  showstatus("End calculating apparent resistivity");
  restoreorder();
  if (rc != 0) beepstatus(kNoMemory);
  return rc;
}

// ---- 6. the end -------------------------------------------------------------------------------------
int FemRun::end(int code) {
  jacclose();
  for (const std::string* name : {&zname, &yname})
    if (c.jacpath && !name->empty() && plat::fileexists(name->c_str())) plat::deletefile(name->c_str());
  if (!jac) caller.jacreq = 0;
  if (code != 0) {
    char text[80];
    std::snprintf(text, sizeof text, "Error %d in calresfem2d", code);
    beepstatus(text);
    delayms(8000);
  }
  return code;
}
