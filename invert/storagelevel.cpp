// The storage level of the least-squares solution: what of the Jacobian and
// the normal equations the run keeps in memory, chosen from the free memory.
#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "invert/startmodel.h"
#include "lsq/messages.h"
#include "platform/platform.h"

StorageSizes storagesizes(int64_t m, int64_t n, int64_t tablesize) {
  StorageSizes s{};
  s.P = (n + n * n) / 2 + 1;
  s.J = 4 * m * n;
  s.S = 64 * m;
  s.G = 4 * tablesize;
  s.A = 8 * s.P + s.S + s.J + s.G;
  s.B = 8 * s.P + s.S + s.G;
  s.C = s.S + s.J + s.G;
  return s;
}

bool commitallinmemory(int incompletesolve, const StorageCommits& c, StorageChoice& out) {
  const bool wantnormeq = incompletesolve < 2;
  if (wantnormeq && !c.normeq()) {
    // Without the normal equations in memory this is level 2 at best.
  } else if (c.jacobian()) {
    out.level = 1;
    return true;
  }
  if (wantnormeq) c.dropnormeq();
  if (c.jacobian()) {
    out.level = 2;
    return true;
  }
  return false;
}

namespace {

StorageChoice choosekalvrn7(int64_t F, const StorageSizes& s, int jacmode, int dataconstr, int incompletesolve,
                            const StorageCommits& c) {
  StorageChoice out;
  const bool robustshort = dataconstr > 0 && F < s.J + s.A;
  if (F > s.A && jacmode == 0 && !robustshort && commitallinmemory(incompletesolve, c, out)) return out;
  out.jacinmemory = F > s.A && !robustshort ? 1 : 0;
  if (F > s.C && F > s.B && c.jacobian()) {
    out.level = 2;
    return out;
  }
  out.level = 3;
  if (F < s.B) {
    out.level = 5;
    out.jacinmemory = 0;
  }
  return out;
}

StorageChoice choosekalvrn8(int64_t F, const StorageSizes& s, int jacmode, int incompletesolve,
                            const StorageCommits& c) {
  StorageChoice out;
  if (F > s.A && jacmode == 0) {
    if (commitallinmemory(incompletesolve, c, out)) return out;
    out.level = 2;  // a failed Jacobian commit leaves kalvrn8 at level 2 all the same
    out.jacinmemory = 1;
    return out;
  }
  if (F > s.C && F > s.B) {
    out.level = 2;
    out.jacinmemory = F > s.A ? 1 : 0;
    c.jacobian();  // level 2 stands whatever this gives
    return out;
  }
  out.level = 3;
  if (F < s.B) out.level = 4;
  if (F < 4 * s.P + s.S + s.G) out.level = 5;
  return out;
}

}  // namespace

StorageChoice choosestorage(DriverKind kind, int64_t F, const StorageSizes& s, int jacmode, int dataconstr,
                            int incompletesolve, const StorageCommits& c) {
  // deconsip keeps kalvrn7's rules; it has no incomplete solve.
  if (kind == DriverKind::sip) incompletesolve = 0;
  StorageChoice out = kind != DriverKind::ip ? choosekalvrn7(F, s, jacmode, dataconstr, incompletesolve, c)
                                             : choosekalvrn8(F, s, jacmode, incompletesolve, c);
  // Conjugate gradients form no normal equations: only the Jacobian counts.
  // (Level 1 needs more than C, so it stays.)
  if (incompletesolve >= 2 && out.level != 1) out.level = s.C >= F ? 3 : 2;
  return out;
}

int lsqmethod(DriverRun& run, int64_t tablesize) {
  const StorageSizes s = storagesizes(run.mdata, run.nblocks, tablesize);
  const int64_t F = drivermemfree(run);
  StorageCommits c;
  c.normeq = [&] { return commit(run, run.a.normeq, static_cast<size_t>(s.P)); };
  c.jacobian = [&] { return commit(run, run.a.jacobian, static_cast<size_t>(s.J / 4 + 1)); };
  c.dropnormeq = [&] { release(run, run.a.normeq); };
  const StorageChoice choice =
      choosestorage(run.kind, F, s, run.jacmode, run.set.dataconstr, run.set.incomplete_solve, c);
  run.lsqmethod = choice.level;
  run.jacinmemory = choice.jacinmemory;
  if (run.kind == DriverKind::resistivity && run.set.incomplete_solve < 2 && run.lsqmethod >= 4 && run.ntimes > 1) {
    char text[kLsqMessageSize];
    msgmemtl(text, sizeof text);  // beeps
    plat::messagebox(run.call.hwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
    run.road = kRoadError;
    return 1;
  }
  if (plat::getforegroundwindow() == run.call.hwnd) plat::setcursor(plat::Cursor::wait);
  setuptrace(run, "kalvrn7 1.3\n");
  return kOk;
}
