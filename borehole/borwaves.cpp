// The wavenumbers of the cross-borehole modelling: assembly, sparse
// factorisation and the unit sources of one wavenumber, one after the other
// or several side by side on the worker team.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "borehole/borrun.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "forward/assemfem.h"
#include "forward/femrun.h"
#include "forward/sparsesolve.h"
#include "lsq/engineservices.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace {

constexpr int kSingleSolves = 5;  // wavenumbers solved in single precision
constexpr int kFailed = 1;        // a wavenumber's failure, kept in its buffers
constexpr int kSaveFailed = 2;    // the potentials file could not be written (shown already)
constexpr int kPivotCode = 2;     // the result of a pivot that is not positive
constexpr int W = kSolveBatch;

}  // namespace

bool BorWave::allocate(const FemPattern& p) {
  const size_t n1 = static_cast<size_t>(p.neqns) + 1;
  return lnz.allocate(static_cast<size_t>(p.maxlnz) + 1) && diag.allocate(n1) && temp.allocate(n1) &&
         link.allocate(n1) && start.allocate(n1) && batch.allocate(n1 * W) && work.allocate(n1 * W);
}

void BorWave::release() {
  lnz.reset();
  diag.reset();
  temp.reset();
  link.reset();
  start.reset();
  batch.reset();
  work.reset();
}

int64_t borwavebytes(const FemPattern& p) {
  const int64_t n1 = int64_t{p.neqns} + 1;
  // The double factor (lnz, diag) and the factorisation's sums, the two
  // link vectors, and the batch of sources in float and in double.
  return 8 * (int64_t{p.maxlnz} + 1) + (8 + 8 + 4 + 4) * n1 + (4 + 8) * W * n1;
}

int64_t borwavebytes(int64_t nn, int nrow) {
  FemPattern p;
  if (nrow < 2 || nn % nrow != 0 || nn / nrow > INT32_MAX || p.build(static_cast<int>(nn / nrow), nrow) != 0)
    return INT64_MAX / 4;
  return borwavebytes(p);
}

bool BorRun::foreground() const { return plat::getforegroundwindow() == c.mainwnd; }

void BorRun::progress(int i, const char* tail) {
  if (!foreground()) return;
  char line[128];
  std::snprintf(line, sizeof line, "Borehole Finite-Element Modelling - %5.1f%% completed%s", 100.0 * i / nk, tail);
  showstatus(line);
}

// Wavenumber i (0-based) in the buffers b, on any thread; only the calling
// thread (caller) shows progress and reads the user's stop. Results: 0;
// kStopped; kFailed with b.failed or b.runaway set; the team's kGaveUp when
// its round ends early. The pair potentials go to the wavenumber's column of
// the table, and with the Jacobian the node potentials of every source to
// the place's fields (keepat). The sources are solved kSolveBatch at a time
// and handed on in order, each with the values a solve of its own gives.
int BorRun::wave(int i, BorWave& b, bool caller) {
  const int n = pattern.neqns;
  const int* invp = pattern.invp.data();
  const float kf = k[static_cast<size_t>(i)];
  if (caller) progress(i, "");
  assemfemsparse(pattern, xcol.data(), c.nodedepth, c.sigma, static_cast<double>(kf), x0, 0.0f, b.lnz.data(),
                 b.diag.data());
  if (caller) progress(i, " F");
  const int pivot = gsfct(n, pattern.xlnz.data(), b.lnz.data(), pattern.xnzsub.data(), pattern.nzsub.data(),
                          b.diag.data(), b.link.data(), b.start.data(), b.temp.data());
  if (caller && quitflag) return kStopped;
  if (pivot != 0) {
    b.failed = kPivotCode;
    return kFailed;
  }
  if (caller) progress(i, " S");
  const int sources = jacobian ? ne : ne - 1;
  const float fill = std::exp(-kf);
  float* const x = b.batch.data();
  float* column = table.data() + static_cast<size_t>(npairs) * i;
  for (int e0 = 1; e0 <= sources;) {
    if (!caller && team && team->stopping()) return plat::WorkerTeam::kGaveUp;
    // The used electrodes from e0 on, one lane each, up to a full batch.
    std::fill(x, x + (static_cast<size_t>(n) + 1) * W, 0.0f);
    int lanes = 0, last = e0 - 1, from = n;
    for (int e = e0; e <= sources && lanes < W; ++e) {
      last = e;
      if (!used[static_cast<size_t>(e - 1)]) continue;
      const int pos = invp[c.elecnode[e - 1]];
      x[static_cast<size_t>(pos) * W + lanes++] = 1.0f;
      from = std::min(from, pos);
    }
    bool ranaway[W] = {};
    if (lanes > 0) {
      const int* xl = pattern.xlnz.data();
      const int* xs = pattern.xnzsub.data();
      const int* ns = pattern.nzsub.data();
      if (i < kSingleSolves)
        gsslvb(from, 1, n, xl, b.lnz.data(), xs, ns, b.diag.data(), x);
      else
        gsslvdb(from, 1, n, xl, b.lnz.data(), xs, ns, b.diag.data(), x, b.work.data());
      for (size_t q = W; q < (static_cast<size_t>(n) + 1) * W; q += W)
        for (int l = 0; l < lanes; ++l) ranaway[l] |= !(std::fabs(x[q + l]) <= 1e11f);
    }
    int lane = 0;
    for (int e = e0; e <= last; ++e) {
      const int node = c.elecnode[e - 1];
      if (i == 0) tracelogf(traceflag, "iload %2d node no. %d\n", e, node);
      const bool solved = used[static_cast<size_t>(e - 1)] != 0;
      const float* v = solved ? x + lane : nullptr;  // position p at v[p W]
      if (solved && ranaway[lane++]) {
        b.runaway = e;
        return kFailed;
      }
      const int64_t pair = int64_t{e - 1} * ne - int64_t{e - 1} * e / 2;  // pair (e, e + 1)
      for (int j = e + 1; j <= ne; ++j)
        column[pair + (j - e - 1)] = v ? v[static_cast<size_t>(invp[c.elecnode[j - 1]]) * W] : fill;
      if (!jacobian) continue;
      float* to = keepat(e, b);
      if (!to) return kSaveFailed;
      if (v)
        for (int q = 1; q <= n; ++q) to[q - 1] = v[static_cast<size_t>(invp[q]) * W];
      else
        std::fill(to, to + nn, fill);
      if (kept(e) != 0) return kSaveFailed;
    }
    e0 = last + 1;
  }
  if (caller && quitflag) return kStopped;
  return 0;
}

// The messages of a failed wavenumber; its result.
int BorRun::report(const BorWave& b) {
  if (b.failed != 0) {
    msgbeep();  // the factorisation's own beep
    msgbeep();
    showstatus("Error in calculating potential values!");
    delayms(2000);
    return b.failed;
  }
  msgbeep();
  if (foreground()) {
    char text[96];
    std::snprintf(text, sizeof text, "Problem in forward modelling\nfor electrode %d!", b.runaway);
    plat::messagebox(c.mainwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  }
  return 1;
}

// One wavenumber on the calling thread, then its Jacobian step.
int BorRun::wavenumber(int i) {
  first.failed = first.runaway = 0;
  const int rc = wave(i, first, true);
  if (rc == kStopped) return kStopped;
  if (rc == kSaveFailed) return 1;
  if (rc != 0) return report(first);
  return jacobian ? jacstep(i, first) : 0;
}

// How many wavenumbers a round takes, as many as the budget gives buffers
// for (with the Jacobian only in storage mode 0, whose potentials stay in
// memory), and no more than the rounds need; the team for the rounds, and
// with the Jacobian the team of all threads for its steps. Tracing keeps the
// wavenumbers in order. 1 means one after the other.
int BorRun::wavesatonce() {
  const int threads = plat::workerthreads();
  int want = 1;
  const int64_t wave = borwavebytes(pattern);
  if (traceflag == 1) {
    want = 1;
  } else if (!jacobian) {
    want = ::wavesatonce(memlimit, memused, wave, std::min(threads, nk));
  } else if (mode == 0) {
    // Each further place holds its own buffers and node potentials; every
    // place (the first too) the kernels and contributions of its
    // wavenumber's Jacobian step, and every thread the fields of its data.
    const BoreholeJacobianStep s = stepof(0, first);
    const int64_t step = borjaccellbytes(s) + 4 * int64_t{c.mdata} * c.nblocks;
    const int64_t place = wave + 4 * int64_t{ne} * static_cast<int64_t>(nn) + step;
    const int64_t spare = memlimit - memused - planned - step - threads * bordatafieldbytes(s);
    // No more places than threads: each place's buffers are fresh memory of
    // the call, whose first touch costs more than the threads gain.
    if (spare >= place && threads > 1)
      want = static_cast<int>(std::min<int64_t>(std::min(threads, nk), 1 + spare / place));
  }
  // As few places as give the same number of rounds.
  if (want > 1) {
    const int rounds = (nk + want - 1) / want;
    want = (nk + rounds - 1) / rounds;
  }
  // Buffers that cannot be had make fewer places; with the Jacobian, without
  // the first place's step buffers and the threads' fields one wavenumber
  // after the other.
  if (jacobian && want > 1) {
    datafields = std::vector<BorDataFields>(static_cast<size_t>(threads));
    bool ok = roundbuffers(first);
    for (BorDataFields& f : datafields) ok = ok && f.allocate(first.cells.window);
    if (!ok) want = 1;
  }
  waves = std::vector<BorWave>(static_cast<size_t>(want - 1));
  size_t got = 0;
  while (got < waves.size() && waves[got].allocate(pattern) &&
         (!jacobian || (waves[got].fields.allocate(static_cast<size_t>(ne) * nn) && roundbuffers(waves[got]))))
    ++got;
  waves.resize(got);
  if (got == 0) {
    datafields.clear();
    first.cells = BorJacCells();
    first.contrib.reset();
  }
  const int places = static_cast<int>(got) + 1;
  const int size = jacobian && traceflag != 1 ? threads : places;
  if (size > 1) team = std::make_unique<plat::WorkerTeam>(size);
  return places;
}

// With the Jacobian a round's items are its wavenumbers, each followed by
// its kernels, then the groups of data of each wavenumber's Jacobian step,
// which wait for their wavenumber's potentials; the contributions go to the
// place's rows and are added in wavenumber order after the round, so that
// the raw Jacobian sums its wavenumbers as one thread does.
int BorRun::severalatonce() {
  const int atonce = static_cast<int>(waves.size()) + 1;
  auto place = [&](int p) -> BorWave& { return p == 0 ? first : waves[static_cast<size_t>(p) - 1]; };
  const int groups = jacobian ? borjacgroups(stepof(0, first)) : 0;
  std::unique_ptr<std::atomic<int>[]> state(new std::atomic<int>[static_cast<size_t>(atonce)]);
  std::unique_ptr<EnginePriority> priority;
  if (jacobian) priority = std::make_unique<EnginePriority>();
  for (int i0 = 0; i0 < nk; i0 += atonce) {
    const int count = std::min(atonce, nk - i0);
    // The calling thread shows the round's first line before the workers
    // start and reads the user's stop there: on a busy machine the workers
    // may take every wavenumber of a round, and then the calling thread
    // would pump in none of them.
    progress(i0, "");
    if (quitflag) return kStopped;
    std::vector<BoreholeJacobianStep> steps;
    std::vector<float*> rows;
    for (int p = 0; p < count; ++p) {
      BorWave& b = place(p);
      b.failed = b.runaway = 0;
      state[static_cast<size_t>(p)].store(0);
      if (!jacobian) continue;
      steps.push_back(stepof(i0 + p, b));
      rows.push_back(b.contrib.data());
    }
    auto item = [&](int64_t q, int slot) {
      if (q < count) {
        const int p = static_cast<int>(q);
        BorWave& b = place(p);
        const int r = wave(i0 + p, b, slot == 0);
        if (r == 0 && jacobian) b.cells.kernels(steps[static_cast<size_t>(p)]);
        state[static_cast<size_t>(p)].store(r == 0 ? 1 : 2, std::memory_order_release);
        return r;
      }
      const int p = static_cast<int>((q - count) / groups), g = static_cast<int>((q - count) % groups);
      int ready = 0;
      while ((ready = state[static_cast<size_t>(p)].load(std::memory_order_acquire)) == 0) std::this_thread::yield();
      if (ready == 1)
        bandsolveborgroup(steps[static_cast<size_t>(p)], place(p).cells, g, datafields[static_cast<size_t>(slot)],
                          rows[static_cast<size_t>(p)]);
      return 0;
    };
    const int rc = team->run(count + int64_t{count} * groups, item, pumpbetweenitems);
    if (rc == kStopped || (rc == 0 && quitflag)) return kStopped;
    if (rc != 0) {
      // The earliest failed wavenumber, as one thread meets it.
      for (int p = 0; p < count; ++p)
        if (place(p).failed != 0 || place(p).runaway != 0) return report(place(p));
      return rc;
    }
    if (!jacobian) continue;
    progress(i0 + count - 1, " J");
    bandsolveboradd(steps[0], rows.data(), count, *team);
  }
  return 0;
}

// A place's buffers for the Jacobian step of its wavenumber in a round.
bool BorRun::roundbuffers(BorWave& b) {
  return b.cells.allocate(stepof(0, b)) && b.contrib.allocate(static_cast<size_t>(c.mdata) * c.nblocks);
}
