// The IP step of kalvrn8: with the resistivity model held fixed, one damped
// least-squares step on the IP parameters from the IP Jacobian, with the
// damping trial; the simultaneous method follows it with the golden step and
// the line search.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "invert/ipjacobian.h"
#include "invert/ipparam.h"
#include "invert/ipstep.h"
#include "invert/iterstep.h"
#include "invert/stages.h"
#include "lsq/choldisk.h"
#include "lsq/flatfilter.h"
#include "lsq/floatio.h"
#include "lsq/linesearch.h"
#include "lsq/lsqsolve.h"
#include "lsq/normeq.h"
#include "lsq/normeqdisk.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

// Carries out one damped update of the IP parameters and decides which of several step lengths or
// dampings to keep. ipstepcore measures the start model, has the Jacobian and normal equations
// written to files, solves from those files and models the result; ipstep may then shorten the
// step or search along it. The model in force is in run.ip, while an IpStepRecord carries the
// start model, the step, the weights and the right-hand side between the stages. The order
// matters, because each modelled step overwrites the residuals and apparent chargeabilities of the
// one before. A return of 1 tells the caller to stop iterating.
void ipmemorymessage(int batchjobs, plat::Window owner) {
  msgbeep();
  if (batchjobs == 0) {
    plat::messagebox(owner,
                     "Insufficient free memory for\nIP calculations. If you have other\n"
                     "active programs in memory, please\nexit from them.",
                     "Error Message", plat::kMbOk | plat::kMbIconWarning);
  } else {
    // The dialog call takes only the owner window, so its text has to be in these shared lines
    // beforehand.
    msgline1 = kProgramTitle;
    msgline2 = "Insufficient free memory";
    msgline3 = "for IP calculations.";
    showmessagedialog(owner);
  }
}

namespace {

// One triangle with its diagonal, plus one spare element: n = 4 gives 10 + 1 = 11. The casts come
// before the multiplication, because n = 50000 would already overflow a 32-bit int in the product.
size_t packedsize(int n) { return static_cast<size_t>(n) * (static_cast<size_t>(n) + 1) / 2 + 1; }

// ---- 1. the IP Jacobian -----------------------------------------------------------------------
int ipmemorymissing(DriverRun& run) {
  ipmemorymessage(run.call.batchjobs, run.call.hwnd);
  run.road = kRoadError;
  return 1;
}

int ipfileerror(DriverRun& run, const std::string& path) {
  msgbeep();
  showstatus(("Error in reading Jacobian matrix file " + path + ".").c_str());
  run.road = kRoadError;
  return 1;
}

// The IP Jacobian file of the present model, and the sums of the absolute
// resistivity and IP Jacobian values.
int makeipjacobian(DriverRun& run, IpStepRecord& w, double& sumres, double& sumip) {
  const IPState& ip = run.ip;
  const int n = run.nblocks, m = run.mdata;
  std::vector<float> chain(static_cast<size_t>(n)), factor(static_cast<size_t>(m));
  ipchainfactors(ip.iptransform, n, ip.ipchg.data(), ip.ippar.data(), chain.data());
  // An array shorter than the data counts as no weights at all, and a null pointer is passed on.
  const float* weight = run.a.dataweight.size() >= static_cast<size_t>(m) ? run.a.dataweight.data() : nullptr;
  ipdatafactors(run.set.invvariable, m, run.a.calc.data(), w.rhoip.data(), weight, factor.data());
  IpJacobianCall c;
  c.jacfile = run.call.jacfile.c_str();
  c.ipjacfile = run.ipjacfile.c_str();
  c.n = n;
  c.m = m;
  c.chain = chain.data();
  c.factor = factor.data();
  c.whole = run.lsqmethod <= kLsqJacobianInMemory;
  int rc = ipjacobian(c);
  // Without room for the whole matrix the rows go through in blocks.
  if (rc == kIpJacMemory && c.whole) {
    c.whole = false;
    rc = ipjacobian(c);
  }
  if (rc == kIpJacMemory) return ipmemorymissing(run);
  if (rc != kIpJacOk) return ipfileerror(run, run.ipjacfile);
  sumres = c.sumres;
  sumip = c.sumip;
  return kOk;
}

// ---- 2. right-hand side and normal equations ----------------------------------------------------
int normeqfailed(DriverRun& run, const char* text) {
  // A null text leaves the status line as it stands, for failures where there is nothing to add. A
  // given text is held for three seconds before the run goes down the error road.
  if (text) {
    showstatus(text);
    delayms(3000);
  }
  run.road = kRoadError;
  return 1;
}

// Needs the file from makeipjacobian, and ip.resid still holding the residuals of the start model,
// so it runs before any step is tried. The damping does not enter here, which lets the damping
// trial solve a second time from the same right-hand side and normal equations.
int ipnormeq(DriverRun& run, IpStepRecord& w) {
  const InversionSettings& c = run.set;
  const int n = run.nblocks, m = run.mdata;
  const char* ipjac = run.ipjacfile.c_str();
  const char* iphess = run.iphessfile.c_str();
  const int level = run.lsqmethod;
  plat::WorkBuffer<float> jacobian;
  // A failed allocation is no error: the buffer stays empty, jac becomes null, and the routines
  // further down work from the Jacobian file instead.
  if (level <= kLsqJacobianInMemory && jacobian.allocate(static_cast<size_t>(m) * static_cast<size_t>(n) + 1)) {
    if (loadjacob(ipjac, jacobian.data(), m, n) != 0) return normeqfailed(run, nullptr);
  }
  const float* jac = jacobian.size() > 0 ? jacobian.data() : nullptr;
  const int robust = c.dataconstr > 0 ? 1 : 0;
  // The weights start from 1 in every iteration. calrhs is handed them only under the robust data
  // constraint, but ipsolve passes them on in either case, so they must be filled.
  w.weights.assign(static_cast<size_t>(m), 1.0f);
  w.rhs.assign(static_cast<size_t>(n), 0.0);
  if (calrhs(robust ? w.weights.data() : nullptr, run.ipdatacutoff, robust, ipjac, n, m, jac, run.ip.resid.data(),
             w.rhs.data(), drivermemfree(run)) != 0)
    return normeqfailed(run, nullptr);
  // Above 1 the solve does without normal equations: ipsolve then leaves the matrix unset and
  // passes the path of the Jacobian file.
  if (c.incomplete_solve > 1) return kOk;

  float* weights = robust ? w.weights.data() : nullptr;
  int code;
  // The branches differ in how much is held in memory, but each is given the same iphess path. The
  // matrix allocated here is gone at the end of its branch, and ipsolve reads the equations from
  // that file.
  if (jac && (level == kLsqInMemory || run.jacinmemory)) {
    showstatus("Calculating normal equations.");
    plat::WorkBuffer<double> matrix;
    if (!matrix.allocate(packedsize(n))) return ipmemorymissing(run);
    code = calnormeq(weights, robust, matrix.data(), n, jac, m, iphess);
  } else if (jac) {
    showstatus("Normal equations being calculated.");
    code = calnormeqbuf(ipjac, weights, robust, n, jacobian.data(), m, iphess);
  } else if (level == kLsqDiskCholeskyLower) {
    showstatus("Computing normal equations.");
    code = calnormeqdiskw(weights, robust, n, m, iphess, ipjac);
  } else {
    showstatus("Normal equations being computed.");
    code = calnormeqdisk(weights, robust, n, m, iphess, ipjac);
    // A stop is kept out of this test so that it reaches userstop below and is not reported as a
    // failure.
    if (code != 0 && code != kStopped && level <= kLsqDiskCholesky)
      return normeqfailed(run, "Error in calculating normal equations");
  }
  if (code == kStopped) return userstop(run);
  if (code != 0) return normeqfailed(run, nullptr);
  return kOk;
}

// ---- 3. the solve and the update ---------------------------------------------------------------
// The damped solve from the step's start model into dx. kOk, or 1 after a
// stop (stopbox: with its box) or a failure.
int ipsolve(DriverRun& run, IpStepRecord& w, float fmarq, float* dx, bool stopbox) {
  const InversionSettings& c = run.set;
  const IPState& ip = run.ip;
  DriverArrays& a = run.a;
  const int n = run.nblocks;
  showstatus("Solving IP least-squares equation.");
  LsqSystem s;
  s.n = n;
  s.fmarq = fmarq;
  s.rhs = w.rhs.data();
  s.dx = dx;
  s.fval = a.filterval.data();
  s.frow = a.filterrow.data();
  s.fcol = a.filtercol.data();
  // Taken from the copies in w and not from run.ip, because by the time of the damping trial
  // run.ip already holds the model after the first solve.
  s.model = ip.iptransform == kIpLinear ? w.chg0.data() : w.par0.data();
  s.filtertype = c.filtertype;
  s.linear = 1;
  s.marqoccam = c.marqoccam;
  s.weights = a.blockweight.size() >= static_cast<size_t>(n) ? a.blockweight.data() : nullptr;
  LsqIncomplete cg;
  cg.incomplete_solve = c.incomplete_solve;
  cg.robust = c.dataconstr > 0 ? 1 : 0;
  cg.dataweights = w.weights.data();
  cg.lsqmethod = run.lsqmethod;
  cg.jacobianpath = run.ipjacfile.c_str();
  cg.mdata = run.mdata;

  int rc;
  if (c.incomplete_solve > 1 || run.lsqmethod < kLsqDiskCholesky) {
    // Declared outside the inner block because s.matrix points into it until lsqsolve returns. The
    // equations are loaded anew for every solve, so a second one does not depend on what the first
    // did to its copy.
    plat::WorkBuffer<double> matrix;
    if (c.incomplete_solve <= 1) {
      if (!matrix.allocate(packedsize(n))) return ipmemorymissing(run);
      if (loadhess(run.iphessfile.c_str(), matrix.data(), n) != 0) {
        if (run.lsqmethod == kLsqDiskMatrixInMemory) return normeqfailed(run, "Error in loading normal equations");
        return normeqfailed(run, nullptr);
      }
      s.matrix = matrix.data();
    }
    rc = lsqsolve(s, cg);
  } else if (run.lsqmethod == kLsqDiskCholeskyLower) {
    rc = lsqcholdiskw(s, run.iphessfile.c_str(), run.call.hwnd);
  } else {
    rc = lsqcholdisk(s, run.iphessfile.c_str(), run.call.hwnd);
  }
  // The stop is tested before the failure, and a stop requested during a solve that succeeded
  // counts too, so the new dx is then not applied.
  if (stoprequested() || rc == kStopped) {
    if (stopbox) return userstop(run);
    notestop(run);
    run.road = kRoadStop;
    return 1;
  }
  if (rc != 0) return solverfailed(run);
  return kOk;
}

// chg and par become start + dx; calc the calculated apparent chargeabilities
// and resid the residuals of the new model, whose misfit comes back in misfit.
int trymodel(DriverRun& run, IpStepRecord& w, const float* chg0, const float* par0, const float* dx, float* chg,
             float* par, float* ma, float* resid, float& misfit) {
  // Every attempt starts from copies of the start model, so a shortened or differently damped step
  // never builds on an earlier one. The full and golden steps write straight into the arrays of
  // run.ip, whereas the damping trial passes its own, so a rejected trial leaves run.ip alone.
  // w.rhoip is overwritten in either case.
  const int n = run.nblocks;
  std::copy(chg0, chg0 + n, chg);
  std::copy(par0, par0 + n, par);
  ipupdatep(run.ip.iptransform, n, chg, par, dx);
  if (ipforward(run, chg, w.rhoip.data()) != kOk) return 1;
  misfit = ipmeasure(run, w.rhoip.data(), ma, resid);
  return kOk;
}

// The parameters of chargeabilities as the damping trial starts from them:
// square root or logarithm where the chargeability is above 0, else 0.
void trialparameters(int transform, int n, const float* chg, float* par) {
  for (int j = 0; j < n; ++j) {
    // Linear parameters are copied whatever their sign. A chargeability of 0.04 becomes 0.2 as a
    // square root and about -3.22 as a logarithm; zero, negative values and NaN fail the
    // comparison below and become 0.
    if (transform == kIpLinear) par[j] = chg[j];
    else if (!(chg[j] > 0)) par[j] = 0.0f;
    else par[j] = static_cast<float>(transform == kIpLog ? std::log(double{chg[j]}) : std::sqrt(double{chg[j]}));
  }
}

// The damping trial (step 8). kOk, or 1 when the step ends the iterations.
int dampingtrial(DriverRun& run, IpStepRecord& w, bool sequential) {
  IPState& ip = run.ip;
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  // The sequential stage compares with the misfit the previous iteration ended on. In the
  // simultaneous method the resistivity model may have changed since then, so the misfit measured
  // at the start of this step is used.
  const float before = sequential ? ip.rmspreip : w.startmisfit;
  const float fmarq2 = iptrialdamping(w.fmarqip, ip.rmslogip, before);
  if (sequential)
    tracelogf(traceflag, "Typeconv 1 fmarqip %.5f rmslogip %.5f rmspreip %.5f\n", double{w.fmarqip},
              double{ip.rmslogip}, double{ip.rmspreip});
  std::vector<float> dx(n), par0(n), chg(n), par(n), ma(m), resid(m);
  trialparameters(ip.iptransform, run.nblocks, w.chg0.data(), par0.data());
  if (ipsolve(run, w, fmarq2, dx.data(), true) != kOk) return 1;
  float misfit = 0;
  if (trymodel(run, w, w.chg0.data(), par0.data(), dx.data(), chg.data(), par.data(), ma.data(), resid.data(),
               misfit) != kOk)
    return 1;
  if (sequential)
    tracelogf(traceflag, "Typeconv 2 fmarq2 %.5f rmslogip %.5f rmspreip %.5f\n", double{fmarq2}, double{misfit},
              double{ip.rmspreip});
  // ip.rmslogip still holds the misfit of the first solve. The trial must be strictly better;
  // otherwise the model, the step and the stored damping stay as they were.
  if (misfit < ip.rmslogip) {
    std::copy(chg.begin(), chg.end(), ip.ipchg.data());
    std::copy(par.begin(), par.end(), ip.ippar.data());
    std::copy(ma.begin(), ma.end(), ip.calcip.data());
    std::copy(resid.begin(), resid.end(), ip.resid.data());
    // The step has to change along with the model, since the golden step, the line search and the
    // sequential trial steps all scale w.dp.
    w.dp = dx;
    ip.rmslogip = misfit;
    ip.optdamp = fmarq2;
    if (!sequential) {
      // Keeps the damping carried to the next iteration from shrinking without limit. With
      // dampratio 0.5 and dampmin 0.02 the floor is 0.01; under filter type 1 it is multiplied by
      // 0.975 for each iteration, so in iteration 4 a damping of 0.002 is replaced by about
      // 0.00904.
      float floor = ip.dampratio * run.set.dampmin;
      if (ip.optdamp < floor) {
        if (run.set.filtertype == 1) floor *= std::pow(0.975f, static_cast<float>(run.iter));
        ip.optdamp = floor;
      }
    }
  }
  return kOk;
}

// The robust model constraint weights the roughness by the present IP model.
int robustfilter(DriverRun& run) {
  // Works on the filter arrays that ipsolve hands to the solver, so it has to come before the
  // solve. The model is chosen as for the solve: chargeabilities when linear, otherwise the
  // transformed parameters.
  const InversionSettings& c = run.set;
  const IPState& ip = run.ip;
  DriverArrays& a = run.a;
  ModelGeometry& g = *run.call.model;
  const float* model = ip.iptransform == kIpLinear ? ip.ipchg.data() : ip.ippar.data();
  int fcap = static_cast<int>(a.filterval.size());
  const int n = run.nblocks;
  const int rc = run.call.data->earray == kGeneralArray
                     ? flatfilrow(0, nullptr, model, run.ipmodelcutoff, c.robustmodel, run.lsqmethod,
                                  g.xblockf.data(), g.nblay.data(), a.filterval.data(), a.filterrow.data(),
                                  a.filtercol.data(), n, g.zd.data(), run.nlayers, c.vhratio, run.layerstride, &fcap)
                     : flatfil(0, nullptr, model, run.ipmodelcutoff, c.robustmodel, run.lsqmethod, g.xblock.data(),
                               g.nblay.data(), a.filterval.data(), a.filterrow.data(), a.filtercol.data(), n,
                               g.zd.data(), run.nlayers, c.vhratio, run.layerstride, &fcap);
  if (rc != 0) run.road = kRoadError;
  return rc == 0 ? kOk : 1;
}

// ---- 4. the golden step and the line search (simultaneous method) -------------------------------------
// t = sum over parameters j of J_ip(j, i) dp_j, from the IP Jacobian file:
// whole at storage levels 1 and 2, else in blocks of rows sized from the budget.
int iplineproduct(DriverRun& run, const float* dp, float* t) {
  const int64_t m = run.mdata, n = run.nblocks;
  int64_t rows = n;
  if (run.lsqmethod > kLsqJacobianInMemory) {
    // The budget is divided by 4 bytes per float and by the length of a row, less 4 rows: 4000000
    // bytes and 1000 data give 996 rows. If that exceeds n, half of n is used, and the lower bound
    // of 1 catches a budget too small for even one row.
    rows = drivermemfree(run) / 4 / std::max<int64_t>(m, 1) - 4;
    if (rows > n) rows = n / 2;
    rows = std::max<int64_t>(rows, 1);
  }
  plat::WorkBuffer<float> block;
  // Halves the block until it fits, and gives up only when a single row cannot be had.
  while (!block.allocate(static_cast<size_t>(rows * m))) {
    if (rows == 1) return ipmemorymissing(run);
    rows = std::max<int64_t>(rows / 2, 1);
  }
  std::FILE* f = std::fopen(run.ipjacfile.c_str(), "rb");
  if (!f) return ipfileerror(run, run.ipjacfile);
  std::vector<double> sum(static_cast<size_t>(m), 0.0);
  // The file is read straight through, one parameter after another, and the last block may be
  // shorter: 1500 rows in blocks of 996 leave 504. A short read ends the run on the error road.
  for (int64_t j0 = 0; j0 < n; j0 += rows) {
    const int64_t count = std::min(rows, n - j0);
    if (lsqreadfloats(f, block.data(), count * m) != count * m) {
      std::fclose(f);
      return ipfileerror(run, run.ipjacfile);
    }
    for (int64_t r = 0; r < count; ++r)
      for (int64_t i = 0; i < m; ++i)
        sum[static_cast<size_t>(i)] += static_cast<double>(block[static_cast<size_t>(r * m + i)]) * dp[j0 + r];
  }
  std::fclose(f);
  for (int64_t i = 0; i < m; ++i) t[i] = static_cast<float>(sum[static_cast<size_t>(i)]);
  return kOk;
}

// Shortens w.dp in place, so that it remains the step that leads to the model in run.ip, as the
// line search expects. The result replaces the full step without a comparison, even if its misfit
// is still above that of the start.
int goldenstep(DriverRun& run, IpStepRecord& w) {
  IPState& ip = run.ip;
  msgbeep();
  for (float& d : w.dp) d *= kGoldenRatio;
  float misfit = 0;
  if (trymodel(run, w, w.chg0.data(), w.par0.data(), w.dp.data(), ip.ipchg.data(), ip.ippar.data(),
               ip.calcip.data(), ip.resid.data(), misfit) != kOk)
    return 1;
  ip.rmslogip = misfit;
  char text[96];
  std::snprintf(text, sizeof text, "Iteration %d  RMS error %6.2f", run.iter, static_cast<double>(100.0f * misfit));
  showstatus(text);
  return kOk;
}

int iplinesearch(DriverRun& run, IpStepRecord& w) {
  IPState& ip = run.ip;
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  // What is needed to undo the search. The parameters are not saved, because they can be computed
  // again from the chargeabilities.
  const float keptmisfit = ip.rmslogip;
  const std::vector<float> keptchg(ip.ipchg.data(), ip.ipchg.data() + n);
  const std::vector<float> keptma(ip.calcip.data(), ip.calcip.data() + m);
  const std::vector<float> keptresid(ip.resid.data(), ip.resid.data() + m);
  std::vector<float> r0(m), r1(keptresid), t(m);
  const float* obs = run.call.data->ipdata.data();
  // The start residuals are rebuilt from w.ma0, since ip.resid now belongs to the model after the
  // step. With r1 from that model and t from the same w.dp, all three describe one step.
  for (size_t i = 0; i < m; ++i) r0[i] = obs[i] - w.ma0[i];
  if (iplineproduct(run, w.dp.data(), t.data()) != kOk) return 1;
  float xmin = 1.0f;
  const float fmin = linesearchminimum(run.mdata, r0.data(), r1.data(), t.data(), &xmin);

  IpLineCase c;
  c.xmin = xmin;
  c.fmin = fmin;
  c.rmslogip = ip.rmslogip;
  c.startmisfit = w.startmisfit;
  c.iter = run.iter;
  c.linesearch = run.set.linesearch;
  c.lsrmschange = run.set.lsrmschange;
  const float x = iplinestep(c);
  // Zero means that no line step is to be taken, and the present model stands without another
  // forward modelling.
  if (x == 0.0f) return kOk;
  iplinemodel(ip.iptransform, run.nblocks, w.chg0.data(), w.par0.data(), w.dp.data(), x, ip.ipchg.data(),
              ip.ippar.data());
  if (ipforward(run, ip.ipchg.data(), w.rhoip.data()) != kOk) return 1;
  ip.rmslogip = ipmeasure(run, w.rhoip.data(), ip.calcip.data(), ip.resid.data());
  // The minimum was estimated from the linear product t, so the modelled misfit may still rise. In
  // that case everything goes back to the kept state; an equal misfit keeps the new model.
  if (ip.rmslogip > keptmisfit) {
    showstatus("IP line search failed!");
    std::copy(keptchg.begin(), keptchg.end(), ip.ipchg.data());
    ipparam(ip.iptransform, run.nblocks, ip.ipchg.data(), ip.ippar.data());
    std::copy(keptma.begin(), keptma.end(), ip.calcip.data());
    std::copy(keptresid.begin(), keptresid.end(), ip.resid.data());
    ip.rmslogip = keptmisfit;
  }
  return kOk;
}

// ---- 5. the resistivity display of kalvrn8 -------------------------------------------------------------
void showresistivity(DriverRun& run) {
  // The misfit is held as a fraction, so 0.053 is shown as 5.3 percent. Only the status line is
  // used unless the main window is in front.
  char text[96];
  const double percent = static_cast<double>(100.0f * run.rmslog);
  if (!run.call.hwnd || plat::getforegroundwindow() != run.call.hwnd) {
    std::snprintf(text, sizeof text, "Iteration %d has RMS error %.1f.", run.iter, percent);
    showstatus(text);
    return;
  }
  if (run.set.showsections == 1) {
    clearpaint(run.call.hwnd);
    if (run.drawsections) run.drawsections(false);
    return;
  }
  std::snprintf(text, sizeof text, "Iteration %d : Resistivity RMS Error %6.2f", run.iter, percent);
  progressline(run, text);
}

}  // namespace

// On success run.ip holds the better of the full step and the damping trial, and w holds what the
// caller needs to step again from the same start. After a return of 1, run.ip may already be
// partly changed.
int ipstepcore(DriverRun& run, IpStepRecord& w, bool sequential) {
  IPState& ip = run.ip;
  const InversionSettings& c = run.set;
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  // The sequential stage sets rmspreip itself before the call.
  if (!sequential) ip.rmspreip = ip.rmslogip;
  w.fmarqip = c.optdamp == 1 ? ip.optdamp : ip.dampratio * run.fmarq;
  w.rhoip.assign(m, 0.0f);
  // The start model is modelled again because ipmeasure compares it with run.a.calc, which changes
  // with the resistivity model.
  if (ipforward(run, ip.ipchg.data(), w.rhoip.data()) != kOk) return 1;
  if (stoprequested()) {
    notestop(run);
    run.road = kRoadStop;
    return 1;
  }
  w.startmisfit = ipmeasure(run, w.rhoip.data(), ip.calcip.data(), ip.resid.data());
  ip.rmslogip = w.startmisfit;

  // Derived again from the chargeabilities, so that the two start copies taken next describe the
  // same model.
  ipparam(ip.iptransform, run.nblocks, ip.ipchg.data(), ip.ippar.data());
  w.chg0.assign(ip.ipchg.data(), ip.ipchg.data() + n);
  w.par0.assign(ip.ippar.data(), ip.ippar.data() + n);

  double sumres = 0, sumip = 0;
  if (makeipjacobian(run, w, sumres, sumip) != kOk) return 1;
  // Scales the damping to the size of the IP Jacobian: sums of 30 for IP and 120 for resistivity
  // give a ratio of 0.25, so run.fmarq of 0.16 becomes 0.04. This overrides the damping chosen
  // above, and the ratio stays in run.ip for later iterations.
  if (c.ipdampauto == 1 && run.iter == 1 && sumres > 0) {
    ip.dampratio = static_cast<float>(sumip / sumres);
    w.fmarqip = ip.dampratio * run.fmarq;
  }
  if (ipnormeq(run, w) != kOk) return 1;
  if (stoprequested()) return userstop(run);
  // Saved here because the step below overwrites ip.calcip.
  w.ma0.assign(ip.calcip.data(), ip.calcip.data() + m);
  if (run.iter >= 2 && c.robustmodel > 0 && robustfilter(run) != kOk) return 1;

  w.dp.assign(n, 0.0f);
  if (ipsolve(run, w, w.fmarqip, w.dp.data(), false) != kOk) return 1;
  float misfit = 0;
  if (trymodel(run, w, w.chg0.data(), w.par0.data(), w.dp.data(), ip.ipchg.data(), ip.ippar.data(),
               ip.calcip.data(), ip.resid.data(), misfit) != kOk)
    return 1;
  ip.rmslogip = misfit;
  if (sequential)
    tracelogf(traceflag, "Initial model rmslogip %.5f rmspreip %.5f\n", double{ip.rmslogip}, double{ip.rmspreip});
  // Comes after the full step, whose misfit and damping it needs for its own choice and for the
  // comparison.
  if (iptrialwanted(c.optdamp, c.robustmodel, run.iter) && dampingtrial(run, w, sequential) != kOk) return 1;
  return kOk;
}

int ipstep(DriverRun& run) {
  IpStepRecord w;
  if (ipstepcore(run, w, false) != kOk) return 1;
  IPState& ip = run.ip;
  // The line search is decided on the full step, before any golden step.
  const float full = ip.rmslogip;
  // A start of 0.050 and a full step of 0.056 bring the golden step. Even if that ends at 0.048,
  // the line search is still decided on 0.056.
  if (full > w.startmisfit && goldenstep(run, w) != kOk) return 1;
  if (iplinesearchwanted(full, w.startmisfit, run.set.optdamp, run.set.linesearch, run.iter) &&
      iplinesearch(run, w) != kOk)
    return 1;
  return kOk;
}

// The IP step comes last because its Jacobian is built from the resistivity Jacobian file and
// run.a.calc. It is taken here only for ipmethod 0; sequentialipstage handles method 1 after the
// resistivity iterations have ended.
int afterresistivitystep(DriverRun& run) {
  if (takenewjacobian(run) != kOk) return 1;
  showresistivity(run);
  if (ipdata(run) && run.set.ipmethod == 0) return ipstep(run);
  return kOk;
}
