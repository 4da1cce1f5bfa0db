// The wavenumbers of the cross-borehole modelling: assembly, factorisation
// and the unit sources of one wavenumber, one after the other or, without
// the Jacobian, several side by side on the worker team.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "borehole/borrun.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "forward/assemfem.h"
#include "forward/bandsolve.h"
#include "forward/femrun.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace {

constexpr int kSingleSolves = 5;  // wavenumbers solved in single precision
constexpr int kFailed = 1;        // a wavenumber's failure, kept in its buffers
constexpr int kSaveFailed = 2;    // the potentials file could not be written (shown already)

}  // namespace

bool BorWave::allocate(size_t nn, int nrow) {
  return band.allocate(nn * static_cast<size_t>(nrow + 1)) && v.allocate(nn) && work.allocate(nn);
}

void BorWave::release() {
  band.reset();
  v.reset();
  work.reset();
}

int64_t borwavebytes(int64_t nn, int nrow) { return 4 * nn * (nrow + 1) + 4 * nn + 8 * nn; }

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
// the store (keep).
int BorRun::wave(int i, BorWave& b, bool caller) {
  const int n = static_cast<int>(nn);
  const float kf = k[static_cast<size_t>(i)];
  if (caller) progress(i, "");
  std::fill(b.band.data(), b.band.data() + b.band.size(), 0.0f);
  assemfem(ncol, nrow, xcol.data(), c.nodedepth, c.sigma, kf, x0, 0.0f, b.band.data(), nullptr, false);
  if (caller) progress(i, " F");
  const int fact = factoribndquiet(n, b.band.data(), nrow);
  if (caller && quitflag) return kStopped;
  if (fact != 0) {
    b.failed = fact;
    return kFailed;
  }
  if (caller) progress(i, " S");
  const int sources = jacobian ? ne : ne - 1;
  const float fill = std::exp(-kf);
  float* x = b.v.data();
  float* column = table.data() + static_cast<size_t>(npairs) * i;
  for (int e = 1; e <= sources; ++e) {
    if (!caller && team && team->stopping()) return plat::WorkerTeam::kGaveUp;
    const int node = c.elecnode[e - 1];
    if (i == 0) tracelogf(traceflag, "iload %2d node no. %d\n", e, node);
    if (used[static_cast<size_t>(e - 1)]) {
      std::fill(x, x + nn, 0.0f);
      x[node - 1] = 1.0f;
      if (i < kSingleSolves)
        solvebnd(b.band.data(), n, x, nrow, node, 1);
      else
        solvebndd(b.band.data(), n, x, nrow, node, 1, b.work.data());
    } else {
      std::fill(x, x + nn, fill);
    }
    for (size_t q = 0; q < nn; ++q)
      if (!(std::fabs(x[q]) <= 1e11f)) {
        b.runaway = e;
        return kFailed;
      }
    const int64_t pair = int64_t{e - 1} * ne - int64_t{e - 1} * e / 2;  // pair (e, e + 1)
    for (int j = e + 1; j <= ne; ++j) column[pair + (j - e - 1)] = x[c.elecnode[j - 1] - 1];
    if (jacobian && keep(e, x) != 0) return kSaveFailed;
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
  return jacobian ? jacstep(i) : 0;
}

// Without the Jacobian (whose steps follow the wavenumbers in order) and
// without tracing, a wavenumber's assembly, factorisation and solves touch
// only its own buffers and its column of the pair table: the worker team
// takes the wavenumbers of a round side by side, as many as the budget gives
// buffers for. 1 means one after the other.
int BorRun::wavesatonce() {
  if (jacobian || traceflag == 1) return 1;
  const int want = ::wavesatonce(memlimit, memused, borwavebytes(static_cast<int64_t>(nn), nrow),
                                 std::min(plat::workerthreads(), nk));
  if (want <= 1) return 1;
  // Buffers that cannot be had make a smaller team.
  waves = std::vector<BorWave>(static_cast<size_t>(want - 1));
  size_t got = 0;
  while (got < waves.size() && waves[got].allocate(nn, nrow)) ++got;
  waves.resize(got);
  if (got == 0) return 1;
  team = std::make_unique<plat::WorkerTeam>(static_cast<int>(got) + 1);
  return team->size();
}

int BorRun::severalatonce() {
  const int atonce = team->size();
  for (int i0 = 0; i0 < nk; i0 += atonce) {
    const int count = std::min(atonce, nk - i0);
    first.failed = first.runaway = 0;
    for (BorWave& b : waves) b.failed = b.runaway = 0;
    auto place = [&](int p) -> BorWave& { return p == 0 ? first : waves[static_cast<size_t>(p) - 1]; };
    const int rc = team->run(
        count,
        [&](int64_t p, int slot) { return wave(i0 + static_cast<int>(p), place(static_cast<int>(p)), slot == 0); },
        pumpbetweenitems);
    if (rc == kStopped || (rc == 0 && quitflag)) return kStopped;
    if (rc != 0) {
      // The earliest failed wavenumber, as one thread meets it.
      for (int p = 0; p < count; ++p)
        if (place(p).failed != 0 || place(p).runaway != 0) return report(place(p));
      return rc;
    }
  }
  return 0;
}
