// The first Jacobian of a run: the support-file tables, the longest array,
// the half-space Jacobian from the support files or the Jacobian of the
// forward modelling, and the first right-hand side.
//
// Sections: 1 the support files, 2 the forward modelling, 3 the step.
#include <cmath>
#include <vector>

#include "data/membudget.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "forward/gradhalf.h"
#include "invert/iterstep.h"
#include "invert/runmodelling.h"
#include "invert/startmodel.h"
#include "lsq/misfit.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

namespace {

// A message box of this stage that ends the run on the error road.
int failwith(DriverRun& run, const char* text) {
  plat::messagebox(run.call.hwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

// The in-memory Jacobian of levels 1 and 2, committed when it is not yet.
bool havejacobian(DriverRun& run) {
  const size_t size = static_cast<size_t>(run.mdata) * static_cast<size_t>(run.nblocks) + 1;
  return run.a.jacobian.size() == size || commit(run, run.a.jacobian, size);
}

// ---- 1. the support files ---------------------------------------------------------------------------
// The half-space call of the run: counting (query 1) or computing.
HalfSpaceCall halfspacecall(DriverRun& run, int query, std::vector<int>& sepflags) {
  SurveyData& s = *run.call.data;
  ModelGeometry& g = *run.call.model;
  sepflags.assign(static_cast<size_t>(std::max(run.sepmax, 1)) + 1, 0);
  HalfSpaceCall c;
  c.weight = run.a.dataweight.size() > 0 ? run.a.dataweight.data() : nullptr;
  c.mode = run.set.invvariable;
  c.rho = run.sumrt;
  c.lsqmethod = run.lsqmethod > 0 ? run.lsqmethod : 3;
  c.jacpath = run.call.jacfile.c_str();
  c.sepflags = sepflags.data();
  c.maxsep = run.sepmax;
  c.query = query;
  c.xblock = g.xblock.data();
  c.nblay = g.nblay.data();
  c.pdpath = run.call.pdfile.c_str();
  c.earray = s.earray;
  c.nlayers = run.nlayers;
  c.ldxblock = g.stride;
  c.mdata = run.mdata;
  c.iss = run.iss;
  c.nlevels = s.nlevels;
  c.perlevel = s.levcount.data();
  c.firstelec = s.firstelec.data();
  c.spacing = s.spacunits.data();
  c.nfac = s.nfac.data();
  c.botfactor = run.call.gradfactor;
  c.zd = g.zd.data();
  c.jac = query == 0 && run.lsqmethod <= 2 ? run.a.jacobian.data() : nullptr;
  c.dipolelen = s.dipolelen / s.unitspac;
  c.mainwnd = run.call.hwnd;
  return c;
}

}  // namespace

int supporttable(DriverRun& run, int64_t& tablesize) {
  const SurveyData& s = *run.call.data;
  tablesize = 2 * static_cast<int64_t>(run.mdata);
  if (run.set.incrm == 2 || s.earray == kGeneralArray) return kOk;
  // The counting call reads the support file's depths into the layer depths:
  // a model whose layers do not follow the file keeps its own.
  std::vector<float>& zd = run.call.model->zd;
  const std::vector<float> saved = zd;
  std::vector<int> sepflags;
  const int rc = gradhalf(halfspacecall(run, 1, sepflags));
  if (run.call.usesupport == 0) zd = saved;
  // kalvrn7 ends on data the files do not fit, deconsip on any failure.
  if ((rc == 2 && run.kind == DriverKind::resistivity) || ((rc == 1 || rc == 2) && run.kind == DriverKind::sip)) {
    run.road = kRoadError;  // gradhalf reported the data error
    return 1;
  }
  if (rc == 1 || rc == 2) {
    run.nosupport = 1;
    return kOk;
  }
  tablesize = rc;
  return kOk;
}

int computemaxlen(const SurveyData& s) {
  if (s.earray == kGeneralArray) return 1;
  if (s.mdata <= 0) return 0;
  const size_t last = static_cast<size_t>(s.mdata - 1);
  int len = iround(static_cast<float>(s.spacunits[last]) * s.nfac[last]);
  for (size_t i = 0; i < static_cast<size_t>(s.mdata); ++i) {
    const float a = static_cast<float>(s.spacunits[i]), n = s.nfac[i];
    float span = a;
    if (s.earray == kDipoleDipole) span = (n + 2.0f) * a;
    if (s.earray == kPoleDipole || s.earray == kWennerSchlumberger) span = (n + 1.0f) * a;
    len = std::max(len, iround(span));
  }
  return len;
}

bool usessupportfiles(const DriverRun& run) {
  const SurveyData& s = *run.call.data;
  const InversionSettings& c = run.set;
  if (run.kind == DriverKind::ip) return false;
  const bool distorted = (run.jacmode != 0 || run.kind == DriverKind::sip) && (c.tcal == 4 || c.tcal == 5);
  return run.nlayers <= 28 && c.invvariable == 0 && s.nreverse == 0 && !distorted && c.incrm != 2 &&
         s.nregions == 0 && run.call.usesupport == 1 && s.earray != kEquatorialDipole && s.earray != kGeneralArray &&
         run.mesh.nwater == 0 && run.maxlen <= 65 && run.nosupport == 0;
}

int misfitform(const DriverRun& run) {
  // deconsip fits surface data as ln of the modelled values, whatever they
  // are; its cylinder data by the form the first Jacobian chose.
  if (run.kind == DriverKind::sip && run.call.data->cylflag == 0) return kMisfitLogResistivity;
  return run.set.invvariable;
}

int firstrobust(const DriverRun& run) { return run.kind == DriverKind::sip ? run.meanabs : run.set.dataconstr; }

int firstrhs(DriverRun& run, const float* observed) {
  const int m = run.mdata;
  float* resid = run.a.resid.data();
  presentmisfit(run, run.a.dataweight.size() > 0 ? run.a.dataweight.data() : nullptr, misfitform(run), run.meanabs,
                observed, run.a.calc.data(), resid, run.a.calcwork.data());
  const bool inmemory = run.lsqmethod <= 2 && run.a.jacobian.size() > 0;
  // deconsip forms it from the support-file Jacobian with its raised cut-off.
  const float cutoff = run.kind == DriverKind::sip && run.rhsraised ? run.raisedcutoff : run.set.datacutoff;
  return calrhs(run.a.robustweight.size() > 0 ? run.a.robustweight.data() : nullptr, cutoff,
                firstrobust(run), run.call.jacfile.c_str(), run.nblocks, m,
                inmemory ? run.a.jacobian.data() : nullptr, resid, run.a.rhs.data(), drivermemfree(run));
}

// ---- 2. the forward modelling ----------------------------------------------------------------------------
namespace {

// The first Jacobian by forward modelling of the starting model. After a
// failed support file (afterfailure) the modelled values are always taken,
// the Jacobian is read back under its own status line, and the right-hand
// side is formed and checked here.
int modelledjacobian(DriverRun& run, bool afterfailure, int& rhsresult) {
  const SurveyData& s = *run.call.data;
  const InversionSettings& c = run.set;
  release(run, run.a.jacobian);
  release(run, run.a.normeq);
  if (!afterfailure && traceflag == 1) {
    tracelogf(traceflag, "nwater %d rwater %.5f\n", run.mesh.nwater, s.rwater);
    tracelogf(traceflag, "isurf\n");
    tracelogf(traceflag, "znode l %d n %d \n", run.mesh.nodex, run.mesh.nodez);
  }
  int jacreq = 1;
  float* modelled = run.a.calcwork.data();
  const int rc = modelblocks(run, run.a.model.data(), jacreq, modelled);
  if (rc != 0) {
    msgbeep();
    if (rc == kStopped) {
      userstop(run);
    } else {
      // The run ends here, before an iteration holds its time: the notice
      // of its end tells the set-up's, as after a failure in an iteration.
      notestop(run);
      apperrmsg(run.call.batchjobs != 0, run.call.hwnd, statuswnd.wnd);
      run.road = kRoadError;
    }
    return 1;
  }
  if (jacreq == 0) {
    msgbeep();
    plat::messagebox(run.call.hwnd, "Insufficient memory to use this option.", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
    run.road = kRoadError;
    return 1;
  }
  // The homogeneous model's values stand where the modelling adds nothing
  // to them (a logarithmic inversion of a flat line without water).
  const bool take = afterfailure || run.kind != DriverKind::resistivity || c.invvariable != 0 || s.earray2 == 0 ||
                    c.tcal != 0 || s.earray == kEquatorialDipole || run.mesh.nwater > 0;
  if (take)
    for (int i = 0; i < run.mdata; ++i) run.a.calc[static_cast<size_t>(i)] = modelled[i];
  run.rmslog = presentmisfit(run, run.a.dataweight.size() > 0 ? run.a.dataweight.data() : nullptr, misfitform(run),
                             run.meanabs, s.ares.data(), run.a.calc.data(), run.a.resid.data(),
                             run.a.calcwork.data());

  if (run.lsqmethod == 1 && c.incomplete_solve < 2) {
    const size_t n = static_cast<size_t>(run.nblocks);
    if (!commit(run, run.a.normeq, (n + n * n) / 2 + 1)) return levelonemissing(run, false);
  }
  if (run.lsqmethod <= 2) {
    if (!havejacobian(run)) return levelonemissing(run, true);
    if (afterfailure) showstatus("Reading Jacobian.");
    if (loadjacob(run.call.jacfile.c_str(), run.a.jacobian.data(), run.mdata, run.nblocks) != 0) {
      run.road = kRoadError;  // loadjacob reported it
      return 1;
    }
  }
  if (afterfailure) {
    if (stopcheck(run) != kOk) return 1;
    if (firstrhs(run, run.call.data->ares.data()) != 0) return failwith(run, "Error in reading Jacobian matrix!");
    rhsresult = 0;
    return kOk;
  }
  rhsresult = firstrhs(run, run.call.data->ares.data());
  return kOk;
}

// The Jacobian of the homogeneous half-space from the support files, and
// its right-hand side.
int halfspacejacobian(DriverRun& run, int& rhsresult) {
  showstatus("Calculating Jacobian matrix");
  run.rhsraised = 1;
  run.sumrt = run.a.model[0];
  if (run.lsqmethod <= 2 && !havejacobian(run)) return levelonemissing(run, true);
  std::vector<int> sepflags;
  const int rc = gradhalf(halfspacecall(run, 0, sepflags));
  if (rc == 2) {
    run.road = kRoadError;
    return 1;
  }
  if (rc == 3) {
    run.rhsraised = 0;
    return modelledjacobian(run, false, rhsresult);
  }
  if (rc == 1) return modelledjacobian(run, true, rhsresult);
  if (stopcheck(run) != kOk) return 1;
  if (run.lsqmethod <= 2) {
    if (firstrhs(run, run.call.data->ares.data()) != 0) return failwith(run, "Error in reading Jacobian matrix!");
    showstatus("Saving Jacobian");
    const int saved = savejacob(run.call.jacfile.c_str(), run.a.jacobian.data(), run.mdata, run.nblocks);
    if (saved != 0) {
      char text[96];
      std::snprintf(text, sizeof text, "Error %d  in saving Jacobian matrix after calrhs!", saved);
      return failwith(run, text);
    }
  } else if (firstrhs(run, run.call.data->ares.data()) != 0) {
    return failwith(run, "Error in reading Jacobian matrix in calrhs!");
  }
  rhsresult = 0;
  return kOk;
}

}  // namespace

// ---- 3. the step ---------------------------------------------------------------------------------------
int firstjacobian(DriverRun& run, int& rhsresult) {
  run.maxlen = computemaxlen(*run.call.data);
  setuptrace(run, "kalvrn7 1.5b\n");
  rhsresult = 0;
  return usessupportfiles(run) ? halfspacejacobian(run, rhsresult) : modelledjacobian(run, false, rhsresult);
}
