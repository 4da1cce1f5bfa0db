// The wavenumber loop of the finite-difference modelling (calresfd).
//
// Sections: 1 messages and work files, 2 the work memory, 3 the wavenumber
// loop, 4 several wavenumbers at once, 5 the Jacobian step of a wavenumber,
// 6 the end: transform, apparent resistivities and the converted Jacobian of
// modes 0 and 1.
#include "forward/calresisfd.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/chunkio.h"
#include "data/electroderoles.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "forward/appres.h"
#include "forward/assemfd.h"
#include "forward/calresissolve.h"
#include "forward/gradfast.h"
#include "forward/pairpotentials.h"
#include "forward/sparsesolve.h"
#include "forward/wavenumber.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/system.h"
#include "platform/window.h"
#include "platform/workers.h"
#include "state/inversionsettings.h"

namespace {

// ---- 1. messages and work files ------------------------------------------------------------
constexpr int kSmallStore = 16;  // fields of the store that spills to the "Y" file

constexpr const char* kYFileText =
    "Insufficient memory or disk space to calculate Jacobian matrix.\n Please remove other active programs from "
    "memory\nor use the quasi-Newton option only.";
constexpr const char* kNoStoreText =
    "Insufficient memory to calculate Jacobian matrix.\n Please remove other active programs from memory\nor use "
    "the quasi-Newton option only.";

void beepstatus(const char* text) {
  plat::messagebeep(0);
  showstatus(text);
}

// A box shown only while the main window is in front.
void foregroundbox(plat::Window mainwnd, const char* text) {
  plat::messagebeep(0);
  if (mainwnd && plat::getforegroundwindow() == mainwnd)
    plat::messagebox(mainwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

// Creates the file empty and deletes it: nothing of an earlier run remains.
void clearfile(const char* path) {
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "wb")) std::fclose(f);
  plat::deletefile(path);
}

// ---- 2. the work memory ---------------------------------------------------------------------
// The factor of one wavenumber (double: the pivots of thin conductive water
// are lost in float) and the buffers of its solves.
struct FactorStore {
  plat::WorkBuffer<double> lnz, diag, temp;
  plat::WorkBuffer<float> rhsb, rhs1, field;
  plat::WorkBuffer<int> link, first;
  plat::WorkBuffer<double> workb, work1;

  bool allocate(int neqns, int maxlnz, int nz, bool asmone) {
    const size_t n1 = static_cast<size_t>(neqns) + 1;
    const size_t nb = n1 * kSolveBatch;
    bool ok = lnz.allocate(static_cast<size_t>(maxlnz) + 1) && diag.allocate(n1) && temp.allocate(n1) &&
              link.allocate(n1) && first.allocate(n1) && rhsb.allocate(nb) && workb.allocate(nb) &&
              field.allocate(static_cast<size_t>(neqns)) && rhs1.allocate(asmone ? n1 : 0) &&
              work1.allocate(asmone ? n1 : 0);
    // A trial block, released at once: the solves must not run the machine dry.
    if (ok) ok = plat::WorkBuffer<char>(24 * static_cast<size_t>(nz) + 400).ok();
    if (!ok) release();
    return ok;
  }
  void release() {
    lnz.reset(); diag.reset(); temp.reset(); rhsb.reset(); rhs1.reset(); field.reset();
    link.reset(); first.reset(); workb.reset(); work1.reset();
  }
};

// A further wavenumber in progress beside the first (section 4): its factor
// and solve buffers, and with the Jacobian the fields of every electrode.
struct Wave {
  FactorStore f;
  plat::WorkBuffer<int> elecat;
  plat::WorkBuffer<float> store;
  int pivot = 0;  // the failing position of its factorisation, 0 when none
  double pivotvalue = 0.0;
};

class FdRun {
 public:
  FdRun(FwdCall& c, FdStorage& st, const FdSymbolic& s) : c_(c), st_(st), s_(s) {}
  int run();

 private:
  int smallarrays();
  void jacobianstorage();
  int factorstorage();
  int wavenumber(int v);
  int keepfield(int j, float* field, float* store, int& stored);
  int flushstore();
  int pivoterror(int p, double value);
  int severalatonce(int waves);
  int morewaves(int waves);
  int wavefields(int v, int k, bool caller);
  int jacobianstep(int v, const float* fields);
  int recommit();
  GradFastArgs gradargs(int v, const float* fields);
  int finish();
  int convertinmemory();

  FwdCall& c_;
  FdStorage& st_;
  const FdSymbolic& s_;

  int nw_ = 0;
  int npairs_ = 0;
  int sepmax_ = 0;
  bool jac_ = false;
  size_t nn_ = 0;  // nodes of the mesh
  std::string zname_, yname_;

  plat::WorkBuffer<double> k_;
  plat::WorkBuffer<float> w_, table_, pairpot_, X_, Z_, hdx_, hdz_, rdx_, rdz_;
  plat::WorkBuffer<int> pairoffset_, used_, firstpos_, elecat_;
  plat::WorkBuffer<float> jacarr_;  // mode 0: the raw Jacobian, parameter-major
  plat::WorkBuffer<float> store_;   // fields: all electrodes, or kSmallStore in mode 3
  int stored_ = 0;                  // fields in the store
  std::FILE* yfile_ = nullptr;      // mode 3: the fields of the running wavenumber
  FactorStore f_;
  double percent_ = 0.0;
  int counter_ = 1;  // next row of the pair table

  // Several wavenumbers at once: the threads, the progress of every
  // wavenumber as one thread reaches it, and the wavenumbers beside the first.
  std::unique_ptr<plat::WorkerTeam> team_;
  std::vector<double> percentat_;  // size nw + 1: percent_ once wavenumber v has begun
  std::vector<Wave> waves_;        // index k - 1 for the wavenumber at place k >= 1 of a round
  Wave pivot0_;                    // the factorisation failure of place 0 (its buffers are f_ and store_)
};

int FdRun::smallarrays() {
  const size_t iss = static_cast<size_t>(c_.iss);
  const size_t nx = static_cast<size_t>(c_.nx), nz = static_cast<size_t>(c_.nz);
  bool ok = k_.allocate(nw_) && w_.allocate(nw_) && pairoffset_.allocate(iss + 1) && used_.allocate(iss) &&
            firstpos_.allocate(iss) && elecat_.allocate(iss) && X_.allocate(nx) && Z_.allocate(nz) &&
            hdx_.allocate(nx - 1) && hdz_.allocate(nz - 1) && rdx_.allocate(nx - 1) && rdz_.allocate(nz - 1);
  if (!ok) return 1;
  npairs_ = pairoffsets(c_.iss, sepmax_, pairoffset_.data());
  ok = table_.allocate(static_cast<size_t>(npairs_) * nw_, true) &&
       pairpot_.allocate(static_cast<size_t>(npairs_) + 1, true);
  if (!ok) return 1;
  markelec(c_.iss, used_.data(), c_.genelec, c_.mdata, c_.firstelec, c_.spacing, c_.nfac, c_.earray, c_.gennelec);
  X_[0] = 0.0f;
  for (size_t q = 1; q < nx; ++q) X_[q] = X_[q - 1] + c_.dx[q - 1];
  Z_[0] = 0.0f;
  for (size_t q = 1; q < nz; ++q) Z_[q] = Z_[q - 1] + c_.dz[q - 1];
  for (size_t q = 0; q + 1 < nx; ++q) {
    hdx_[q] = 0.5f / c_.dx[q];
    rdx_[q] = 1.0f / c_.dx[q];
  }
  for (size_t q = 0; q + 1 < nz; ++q) {
    hdz_[q] = 0.5f / c_.dz[q];
    rdz_[q] = 1.0f / c_.dz[q];
  }
  for (int e = 0; e < c_.iss; ++e) firstpos_[e] = s_.firstpos[e];
  return 0;
}

// The raw Jacobian and the field store, as far as memory allows.
void FdRun::jacobianstorage() {
  if (!jac_) return;
  if (st_.fdf == 0 && !jacarr_.allocate(static_cast<size_t>(c_.mdata) * c_.nblocks, true)) st_.fdf = 1;
  // Every source is solved down to position 1: the Jacobian needs whole fields.
  for (int e = 0; e < c_.iss; ++e) firstpos_[e] = 1;
  bool have = false;
  if (st_.fdf <= 2) have = store_.allocate(static_cast<size_t>(c_.iss) * nn_);
  if (!have) {
    jacarr_.reset();
    st_.fdf = 3;
    have = store_.allocate(kSmallStore * nn_);
  }
  if (have) {
    clearfile(c_.scratchpath);
    clearfile(c_.jacpath);
    return;
  }
  beepstatus("Insufficient memory to calculate Jacobian matrix. Using quasi-Newton method.");
  if (plat::readingpauses()) plat::busywait(2000);
  jac_ = false;
}

int FdRun::factorstorage() {
  if (f_.allocate(s_.neqns, s_.maxlnz, c_.nz, jac_ && invset.useasm != 0)) return 0;
  // Give up the fields and the Jacobian array for the factor and try again.
  store_.reset();
  jacarr_.reset();
  if (jac_) {
    st_.fdf = 3;
    if (!store_.allocate(kSmallStore * nn_)) jac_ = false;
  }
  if (f_.allocate(s_.neqns, s_.maxlnz, c_.nz, jac_ && invset.useasm != 0)) return 0;
  beepstatus("Memory problem in forward modelling.");
  return 1;
}

// ---- 3. the wavenumber loop ---------------------------------------------------------------------
int FdRun::run() {
  nw_ = invset.nwavenum;
  assert(nw_ >= 2 && "calresfd: the settings hold fewer than two wavenumbers");
  sepmax_ = c_.sepmax;
  if (c_.earray == 11) sepmax_ = std::min(sepmax_, c_.iss - 1);
  jac_ = c_.jacreq == 1;
  nn_ = static_cast<size_t>(c_.nx) * c_.nz;
  char name[256];
  fdworkname(c_.jacpath, 'Z', name, sizeof name);
  zname_ = name;
  fdworkname(c_.jacpath, 'Y', name, sizeof name);
  yname_ = name;

  int rc = 0;
  if (smallarrays() != 0) {
    beepstatus("Insufficient memory for forward modelling.");
    rc = 1;
  } else {
    jacobianstorage();
    rc = factorstorage();
  }
  int waves = 1;
  if (rc == 0) {
    team_ = std::make_unique<plat::WorkerTeam>(plat::workerthreads());
    waves = fdwavesatonce(memlimit, memused, s_.nsub, s_.maxlnz, c_.nx, c_.nz, c_.iss, sepmax_, c_.mdata,
                          c_.nblocks, st_.fdf, jac_, std::min(team_->size(), nw_));
    rc = morewaves(waves);
  }
  if (rc == 0) {
    fdwavenumbers(invset.kmin, invset.kmax, nw_, sepmax_, k_.data(), w_.data());
    if (sepmax_ > 45)
      tracelogf(traceflag, "Wavenumber changed sepmax %d old %.6f new %.6f\n", sepmax_,
                static_cast<double>(invset.kmin), k_[0]);
    if (waves > 1) {
      rc = severalatonce(waves);
    } else {
      for (int v = 1; v <= nw_ && rc == 0; ++v) rc = wavenumber(v);
    }
    if (rc == 0) rc = finish();
  }
  if (!jac_) c_.jacreq = 0;
  return rc;
}

int FdRun::wavenumber(int v) {
  char line[160];
  std::snprintf(line, sizeof line, "Finite-difference modelling - %4.1f completed F", percent_);
  showstatus(line);
  if (quitflag == 1) return kStopped;
  percent_ += 100.0 / nw_;

  const int n = s_.neqns;
  assemfd(s_.maxlnz, f_.lnz.data(), f_.diag.data(), s_.xlnz, s_.nzsub, s_.xnzsub, s_.invp, c_.sigma, c_.dz,
          hdz_.data(), c_.dx, hdx_.data(), c_.nx, c_.nz, k_[v - 1], X_.data(), Z_.data());
  const int p = gsfct(n, s_.xlnz, f_.lnz.data(), s_.xnzsub, s_.nzsub, f_.diag.data(), f_.link.data(),
                      f_.first.data(), f_.temp.data());
  if (p != 0) return pivoterror(p, f_.diag[p]);
  std::snprintf(line, sizeof line, "Finite-difference modelling - %4.1f completed S", percent_);
  showstatus(line);
  if (quitflag == 1) return kStopped;

  if (jac_ && st_.fdf == 3) {
    yfile_ = std::fopen(yname_.c_str(), "wb");
    if (!yfile_) {
      foregroundbox(c_.mainwnd, kYFileText);
      return 1;
    }
  }
  stored_ = 0;
  counter_ = 1;

  const FdFactorView fv{n, s_.perm, s_.invp, s_.xlnz, s_.xnzsub, s_.nzsub, f_.lnz.data(), f_.diag.data()};
  FdSourceWork work{f_.rhsb.data(), f_.workb.data(), f_.rhs1.data(), f_.work1.data(), f_.field.data(),
                    elecat_.data()};
  auto sink = [&](int j, float* field, const int* elecat) -> int {
    if (j % 64 == 0) {
      std::snprintf(line, sizeof line, "Finite-difference modelling - %4.1f completed S %d/%d", percent_, j, c_.iss);
      showstatus(line);
    }
    storepairs(sepmax_, 0, c_.iss, npairs_, field, v, j, elecat, table_.data(), counter_);
    return jac_ ? keepfield(j, field, store_.data(), stored_) : 0;
  };
  int rc = fdsolvesources(fv, c_.iss, s_.elecnode, firstpos_.data(), used_.data(), v, nw_, jac_,
                          invset.useasm != 0, work, sink);
  if (yfile_) {
    const bool closed = std::fclose(yfile_) == 0;
    yfile_ = nullptr;
    if (rc == 0 && !closed) {
      foregroundbox(c_.mainwnd, kYFileText);
      rc = 1;
    }
  }
  if (rc != 0) return rc;
  return jac_ ? jacobianstep(v, store_.data()) : 0;
}

int FdRun::pivoterror(int p, double value) {
  char line[160];
  std::snprintf(line, sizeof line, "GS Calculation error at point %5d %5d with value %7.2f.", p, s_.perm[p],
                value);
  beepstatus(line);
  return p;
}

// Keeps the field of source j in place `stored` of the store: negative
// potentials on the left, right and bottom edges become 0; in mode 3 the
// store goes to the "Y" file when full.
int FdRun::keepfield(int j, float* field, float* store, int& stored) {
  const int nx = c_.nx, nz = c_.nz;
  for (int r = 1; r <= nz; ++r) {
    float* row = field + static_cast<size_t>(nx) * (r - 1);
    if (row[0] < 0.0f) row[0] = 0.0f;
    if (row[nx - 1] < 0.0f) row[nx - 1] = 0.0f;
  }
  float* bottom = field + static_cast<size_t>(nx) * (nz - 1);
  for (int q = 0; q < nx; ++q)
    if (bottom[q] < 0.0f) bottom[q] = 0.0f;
  std::copy(field, field + nn_, store + static_cast<size_t>(stored) * nn_);
  ++stored;
  if (st_.fdf == 3 && (stored == kSmallStore || j == c_.iss)) return flushstore();
  return 0;
}

int FdRun::flushstore() {
  const int64_t count = static_cast<int64_t>(stored_) * static_cast<int64_t>(nn_);
  const int64_t put = fwritefloats64(yfile_, store_.data(), count);
  stored_ = 0;
  if (put != count) {
    foregroundbox(c_.mainwnd, kYFileText);
    return 1;
  }
  return 0;
}

// ---- 4. several wavenumbers at once -------------------------------------------------------------
// The assembly, factorisation and solves of one wavenumber touch only its own
// factor, its column of the pair table and its own fields, so the worker
// threads take the wavenumbers of a round side by side; the Jacobian steps
// then follow in the order of the wavenumbers, each shared among the threads
// by data, so that the raw Jacobian sums its wavenumbers in the same order.
// Progress: the line of each round's first wavenumber; the calling thread's
// own wavenumber shows its lines as a single thread does, and the calling
// thread pumps while it waits. Worker threads show nothing.

// The buffers of the wavenumbers beside the first. 0, or 1 after the message.
int FdRun::morewaves(int waves) {
  waves_ = std::vector<Wave>(static_cast<size_t>(waves - 1));
  for (Wave& w : waves_) {
    const bool ok = w.f.allocate(s_.neqns, s_.maxlnz, c_.nz, jac_ && invset.useasm != 0) &&
                    w.elecat.allocate(static_cast<size_t>(c_.iss)) &&
                    w.store.allocate(jac_ ? static_cast<size_t>(c_.iss) * nn_ : 0);
    if (!ok) {
      waves_.clear();
      beepstatus("Memory problem in forward modelling.");
      return 1;
    }
  }
  percentat_.assign(static_cast<size_t>(nw_) + 1, 0.0);
  double percent = 0.0;
  for (int v = 1; v <= nw_; ++v) percentat_[v] = percent += 100.0 / nw_;
  return 0;
}

// Assembly, factorisation and solves of wavenumber v at place k of its round
// (place 0 uses the first wavenumber's buffers), on any thread; the calling
// thread shows the progress lines. Results: 0; kStopped; 1 when the
// factorisation failed (the place keeps the position); the worker team's
// kGaveUp when the round ends early.
int FdRun::wavefields(int v, int k, bool caller) {
  constexpr int kPivotFailed = 1;
  FactorStore& f = k == 0 ? f_ : waves_[static_cast<size_t>(k) - 1].f;
  int* elecat = k == 0 ? elecat_.data() : waves_[static_cast<size_t>(k) - 1].elecat.data();
  float* store = k == 0 ? store_.data() : waves_[static_cast<size_t>(k) - 1].store.data();
  const int n = s_.neqns;
  assemfd(s_.maxlnz, f.lnz.data(), f.diag.data(), s_.xlnz, s_.nzsub, s_.xnzsub, s_.invp, c_.sigma, c_.dz,
          hdz_.data(), c_.dx, hdx_.data(), c_.nx, c_.nz, k_[v - 1], X_.data(), Z_.data());
  const int p = gsfct(n, s_.xlnz, f.lnz.data(), s_.xnzsub, s_.nzsub, f.diag.data(), f.link.data(), f.first.data(),
                      f.temp.data());
  if (p != 0) {
    Wave& w = k == 0 ? pivot0_ : waves_[static_cast<size_t>(k) - 1];
    w.pivot = p;
    w.pivotvalue = f.diag[p];
    return kPivotFailed;
  }
  char line[160];
  if (caller) {
    std::snprintf(line, sizeof line, "Finite-difference modelling - %4.1f completed S", percentat_[v]);
    showstatus(line);
    if (quitflag == 1) return kStopped;
  } else if (team_->stopping()) {
    return plat::WorkerTeam::kGaveUp;
  }

  int counter = 1, stored = 0;
  const FdFactorView fv{n, s_.perm, s_.invp, s_.xlnz, s_.xnzsub, s_.nzsub, f.lnz.data(), f.diag.data()};
  FdSourceWork work{f.rhsb.data(), f.workb.data(), f.rhs1.data(), f.work1.data(), f.field.data(), elecat};
  auto sink = [&](int j, float* field, const int* at) -> int {
    if (caller && j % 64 == 0) {
      std::snprintf(line, sizeof line, "Finite-difference modelling - %4.1f completed S %d/%d", percentat_[v], j,
                    c_.iss);
      showstatus(line);
    }
    if (!caller && team_->stopping()) return plat::WorkerTeam::kGaveUp;
    storepairs(sepmax_, 0, c_.iss, npairs_, field, v, j, at, table_.data(), counter);
    return jac_ ? keepfield(j, field, store, stored) : 0;
  };
  return fdsolvesources(fv, c_.iss, s_.elecnode, firstpos_.data(), used_.data(), v, nw_, jac_,
                        invset.useasm != 0, work, sink);
}

int FdRun::severalatonce(int waves) {
  char line[160];
  for (int v0 = 1; v0 <= nw_; v0 += waves) {
    const int count = std::min(waves, nw_ - v0 + 1);
    std::snprintf(line, sizeof line, "Finite-difference modelling - %4.1f completed F", percentat_[v0 - 1]);
    showstatus(line);
    if (quitflag == 1) return kStopped;
    pivot0_.pivot = 0;
    for (Wave& w : waves_) w.pivot = 0;
    const int rc = team_->run(
        count,
        [&](int64_t k, int slot) { return wavefields(v0 + static_cast<int>(k), static_cast<int>(k), slot == 0); },
        pumpbetweenitems);
    if (rc == kStopped || (rc == 0 && quitflag == 1)) return kStopped;
    if (rc != 0) {
      // The factorisation of the earliest wavenumber that failed, as one thread meets it.
      for (int k = 0; k < count; ++k) {
        const Wave& w = k == 0 ? pivot0_ : waves_[static_cast<size_t>(k) - 1];
        if (w.pivot != 0) return pivoterror(w.pivot, w.pivotvalue);
      }
      return rc;
    }
    for (int k = 0; k < count && jac_; ++k) {
      if (k > 0 && quitflag == 1) return kStopped;
      percent_ = percentat_[v0 + k];
      const float* fields = k == 0 ? store_.data() : waves_[static_cast<size_t>(k) - 1].store.data();
      if (const int step = jacobianstep(v0 + k, fields)) return step;
    }
    percent_ = percentat_[v0 + count - 1];
  }
  return 0;
}

// ---- 5. the Jacobian step of a wavenumber ----------------------------------------------------------
GradFastArgs FdRun::gradargs(int v, const float* fields) {
  GradFastArgs g;
  g.firstcol = c_.firstcol;
  g.colstep = c_.colstep;
  g.X = X_.data();
  g.Z = Z_.data();
  g.scale = c_.vfactor;
  g.meastype = c_.meastype;
  g.gennelec = c_.gennelec;
  g.gengeofac = c_.gengeofac;
  g.genelec = c_.genelec;
  g.statustext = currentstatustext();
  g.extraparam = c_.extraparam;
  g.jac = jacarr_.data();
  g.earray = c_.earray;
  g.firstelec = c_.firstelec;
  g.spacing = c_.spacing;
  g.nfac = c_.nfac;
  g.weight = w_[v - 1];
  g.bufbytes = st_.bufbytes;
  g.fdf = st_.fdf;
  g.jacpath = st_.fdf >= 2 ? zname_.c_str() : c_.jacpath;
  g.blockcol = c_.blockcol;
  g.nblay = c_.nblay;
  g.layertop = c_.layertop;
  g.dx = c_.dx;
  g.dz = c_.dz;
  g.rdx = rdx_.data();
  g.rdz = rdz_.data();
  g.fields = fields;
  g.nx = c_.nx;
  g.nz = c_.nz;
  g.k = k_[v - 1];
  g.kindex = v;
  g.nlayers = c_.nlayers;
  g.nnodes = static_cast<int>(nn_);
  g.mdata = c_.mdata;
  g.nblocks = c_.nblocks;
  g.lineoffset = c_.lineoffset;
  g.mainwnd = c_.mainwnd;
  g.team = team_.get();
  return g;
}

int FdRun::jacobianstep(int v, const float* fields) {
  bool fromfile = false;
  if (st_.fdf == 3) {
    // The factor makes room for the fields of all electrodes, when it can.
    f_.release();
    store_.reset();
    if (!st_.yfileonly && store_.allocate(static_cast<size_t>(c_.iss) * nn_)) {
      std::FILE* y = std::fopen(yname_.c_str(), "rb");
      if (!y) {
        foregroundbox(c_.mainwnd, kYFileText);
        return 1;
      }
      const int64_t want = static_cast<int64_t>(c_.iss) * static_cast<int64_t>(nn_);
      const int64_t got = freadfloats64(y, store_.data(), want);
      std::fclose(y);
      plat::deletefile(yname_.c_str());
      if (got != want) {
        foregroundbox(c_.mainwnd, kYFileText);
        return 1;
      }
    } else {
      // The Jacobian routine reads the records it needs from the "Y" file.
      if (!store_.allocate(kSmallStore * nn_)) {
        foregroundbox(c_.mainwnd, kNoStoreText);
        plat::deletefile(yname_.c_str());
        jac_ = false;
        return 1;
      }
      fromfile = true;
    }
  }
  char line[160];
  std::snprintf(line, sizeof line, "Finite-difference modelling - %4.1f completed J", percent_);
  showstatus(line);
  if (quitflag == 1) return kStopped;

  GradFastArgs g = gradargs(v, st_.fdf == 3 ? store_.data() : fields);
  int rc;
  if (fromfile) {
    g.usefile = 1;
    g.potpath = yname_.c_str();
    rc = gradfast(g);
    plat::deletefile(yname_.c_str());
  } else {
    rc = gradfastmem(g);
  }
  if (rc != 0) {
    beepstatus("Error in Jacobian matrix calculation");
    return 2;
  }
  return st_.fdf == 3 ? recommit() : 0;
}

// Mode 3: the factor storage and the small field store for the next wavenumber.
int FdRun::recommit() {
  store_.reset();
  if (f_.allocate(s_.neqns, s_.maxlnz, c_.nz, invset.useasm != 0) && store_.allocate(kSmallStore * nn_)) return 0;
  beepstatus("Memory problem in forward modelling.");
  return 1;
}

// ---- 5. the end -----------------------------------------------------------------------------------
int FdRun::finish() {
  if (potinvk(c_.lineoffset, pairoffset_.data(), sepmax_, 0, table_.data(), pairpot_.data(), c_.iss, nw_, k_.data(),
              4, npairs_) != 0) {
    beepstatus("Insufficient memory for forward modelling.");
    return 1;
  }
  calappmodfd(c_.vfactor, c_.meastype, pairoffset_.data(), pairpot_.data(), c_.appres, c_.mdata, c_.firstelec,
              c_.spacing, c_.nfac, c_.earray, c_.lineoffset, c_.gengeofac, c_.gennelec, c_.genelec, c_.iss,
              sepmax_);
  if (jac_ && st_.fdf <= 1) return convertinmemory();
  return 0;
}

// Modes 0 and 1: converts the raw Jacobian (from memory, or read back from the
// JacobianFile) and writes it to the JacobianFile.
int FdRun::convertinmemory() {
  char line[512];
  showstatus("Calculating Jacobian with FDF");
  const int64_t total = static_cast<int64_t>(c_.mdata) * c_.nblocks;
  plat::WorkBuffer<float> gtemp;
  float* jac = jacarr_.data();
  if (st_.fdf == 1) {
    std::snprintf(line, sizeof line, "Jacobian mdata %d nblocks %d", c_.mdata, c_.nblocks);
    showstatus(line);
    if (!gtemp.allocate(static_cast<size_t>(total))) {
      beepstatus("gtemp NULL");
      return 1;
    }
    std::FILE* f = std::fopen(c_.jacpath, "rb");
    if (!f) {
      std::snprintf(line, sizeof line, "Error in opening file %s fdf %d", c_.jacpath, st_.fdf);
      beepstatus(line);
      return 1;
    }
    const int64_t got = freadfloats64(f, gtemp.data(), total);
    std::fclose(f);
    if (got != total) {
      std::snprintf(line, sizeof line, "Error in calculating Jacobian 1 fdf %d read %lld/%lld", st_.fdf,
                    static_cast<long long>(got), static_cast<long long>(total));
      beepstatus(line);
      return 1;
    }
    plat::deletefile(c_.jacpath);
    jac = gtemp.data();
  }
  for (int b = 0; b < c_.nblocks; ++b) {
    if ((b + 1) % 64 == 0) {
      std::snprintf(line, sizeof line, "Calculating Jacobian %d/%d", b + 1, c_.nblocks);
      showstatus(line);
    }
    float* row = jac + static_cast<size_t>(b) * c_.mdata;
    for (int d = 0; d < c_.mdata; ++d) row[d] = fdconvertvalue(c_, row[d], d, b);
  }
  std::FILE* f = std::fopen(c_.jacpath, "wb");
  if (!f) {
    std::snprintf(line, sizeof line, "Error in creating file %s fdf %d", c_.jacpath, st_.fdf);
    beepstatus(line);
    return 1;
  }
  const int64_t put = fwritefloats64(f, jac, total);
  const bool closed = std::fclose(f) == 0;
  if (put != total || !closed) {
    std::snprintf(line, sizeof line, "Error in calculating Jacobian 3 fdf %d saved %lld/%lld", st_.fdf,
                  static_cast<long long>(closed ? put : 0), static_cast<long long>(total));
    beepstatus(line);
    return 1;
  }
  return 0;
}

}  // namespace

int calresfd(FwdCall& c, FdStorage& st, const FdSymbolic& s) {
  FdRun run(c, st, s);
  return run.run();
}
