// deconsip's IP stage: the start (homogeneous chargeability, its effective
// model, modelling and misfit) and the IP iterations (IP Jacobian, normal
// equations, the bounded solve, the update with up to five shortened steps,
// the results block, the display and the stop rules).
#include "sip/sipipstage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "forward/calresis.h"
#include "invert/ipparam.h"
#include "invert/ipstage.h"
#include "invert/ipstep.h"
#include "invert/iterstep.h"
#include "lsq/ipstage.h"
#include "lsq/misfit.h"
#include "lsq/normeq.h"
#include "lsq/rhs.h"
#include "lsq/sipsolve.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"
#include "settings/questions.h"
#include "sip/deconsip.h"
#include "sip/sipipshow.h"

namespace {

// Shortened steps tried after a step that raised the objective.
constexpr int kStepCuts = 5;
// The starting chargeability of data whose IP values average to nothing.
constexpr float kFloorChargeability = 0.0001f;

struct IpStage {
  explicit IpStage(DriverRun& r) : run(r), cylinder(r.call.data->cylflag != 0) {}
  DriverRun& run;
  bool cylinder;
  float fmarq = 0;                    // damping factor of the next solve
  float objtot = 0, objd = 0, objm = 0;  // objective of the current model
  int limit = kSipIpIterations;
};


int errorbox(DriverRun& run, const std::string& text) {
  plat::messagebox(run.call.hwnd, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

// A user stop at one of the stage's checks: the run goes to its final
// sections.
int stopped(DriverRun& run) {
  run.road = kRoadStop;
  return 1;
}

int allocatestage(DriverRun& run) {
  DriverArrays& a = run.a;
  IPState& ip = run.ip;
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  for (plat::WorkBuffer<float>* b : {&ip.ipchg, &ip.ippar, &a.ipmodelsaved, &a.iprootsaved, &a.ipchange, &a.ipeffres,
                                     &a.ipmodelshown})
    if (!commit(run, *b, n)) return arraysmissing(run);
  for (plat::WorkBuffer<float>* b : {&ip.calcip, &ip.resid, &a.ipcalcsaved, &a.ipeffapp, &a.ipobsshown, &a.ipcalcshown})
    if (!commit(run, *b, m)) return arraysmissing(run);
  return kOk;
}

// The apparent chargeabilities, residuals and misfit of the effective
// model's modelled values (L2: the stage fits them by least squares).
void measure(DriverRun& run) {
  IPState& ip = run.ip;
  run.rmslog = calrmsipm3(0, run.mdata, run.a.ipeffapp.data(), ip.calcip.data(), run.a.calc.data(), ip.resid.data(),
                          run.call.data->ipdata.data());
  ip.rmslogip = run.rmslog;
  run.ipmisfit = run.rmslog;
}

// fmarq p^T R p + sum r^2 of the present parameters and residuals.
float objective(IpStage& st, float& objd, float& objm) {
  DriverRun& run = st.run;
  float objtot = 0;
  objbarrier(0, 0.0f, 0.0f, &objtot, &objd, &objm, 1, st.fmarq, run.mdata, run.nblocks, 0, nullptr,
             run.ip.resid.data(), run.ip.ippar.data(), run.a.filterval.data(), run.a.filterrow.data(),
             run.a.filtercol.data());
  return objtot;
}

// The effective resistivities of the present chargeabilities and their
// modelling.
int modeleffective(DriverRun& run) {
  resipeff(run.nblocks, run.a.ipeffres.data(), run.a.model.data(), run.ip.ipchg.data());
  return sipipforward(run, run.a.ipeffres.data(), run.a.ipeffapp.data());
}

void tracemodel(const DriverRun& run, const char* heading) {
  if (traceflag != 1) return;
  tracelogf(traceflag, heading, run.ipiterations);
  for (int j = 0; j < run.nblocks; ++j)
    tracelogf(traceflag, "%3d %12.5f %12.6f\n", j + 1, static_cast<double>(run.a.model[static_cast<size_t>(j)]),
              static_cast<double>(run.ip.ipchg[static_cast<size_t>(j)]));
}

// ---- the start ---------------------------------------------------------------------------------
int beginstage(IpStage& st) {
  DriverRun& run = st.run;
  const SurveyData& s = *run.call.data;
  IPState& ip = run.ip;
  DriverArrays& a = run.a;
  const int n = run.nblocks, m = run.mdata;
  nextflag = 0;
  if (run.call.hdc) plat::textout(run.call.hdc, 8, 12, strf("Inverting data set %s - IP model", s.title).c_str());
  if (run.call.hwnd) clearpaint(run.call.hwnd);
  if (allocatestage(run) != kOk) return 1;

  ip.iptransform = kIpSqrt;
  float start = startingip(s, m, 0.0f);
  if (!(start > 0)) start = kFloorChargeability;
  std::fill(ip.ipchg.data(), ip.ipchg.data() + n, start);
  ip.startpar = std::sqrt(start);
  ipparam(ip.iptransform, n, ip.ipchg.data(), ip.ippar.data());
  // A homogeneous chargeability is every datum's apparent chargeability.
  std::fill(ip.calcip.data(), ip.calcip.data() + m, start);
  if (sipbuildfilter(run, ip.ippar.data(), 0) != 0) {
    run.road = kRoadError;  // the builder reported it
    return 1;
  }
  resipeff(n, a.ipeffres.data(), a.model.data(), ip.ipchg.data());
  tracemodel(run, "IP initial model\n");
  if (traceflag == 1) {
    tracelogf(traceflag, "Initial IP model\n i   ipt   rt  rtip\n");
    for (size_t j = 0; j < static_cast<size_t>(n); ++j)
      tracelogf(traceflag, "%3d %.6f %.6f %.6f\n", static_cast<int>(j), static_cast<double>(ip.ipchg[j]),
                static_cast<double>(a.model[j]), static_cast<double>(a.ipeffres[j]));
  }

  run.sectionopt = s.earray2 != 0 ? std::array<int, 3>{1, 1, 1} : std::array<int, 3>{0, 0, 1};
  if (mainwindowinfront(run) && !st.cylinder) sipipfirstdisplay(run);

  const int rc = sipipforward(run, a.ipeffres.data(), a.ipeffapp.data());
  if (rc == kStopped) return stopped(run);
  if (rc != 0) return errorbox(run, "Error in calculating initial model IP");
  if (stoprequested()) return stopped(run);
  measure(run);
  ip.rmspreip = run.rmslog;
  if (traceflag == 1) {
    tracelogf(traceflag, "Initial IP model response\n i   mip  ipm   rm   rmip\n");
    for (size_t i = 0; i < static_cast<size_t>(m); ++i)
      tracelogf(traceflag, "%3d  %.6f  %.6f    %.6f  %.6f\n", static_cast<int>(i) + 1,
                static_cast<double>(s.ipdata[i]), static_cast<double>(ip.calcip[i]), static_cast<double>(a.calc[i]),
                static_cast<double>(a.ipeffapp[i]));
  }
  st.fmarq = run.set.ipdamp * run.set.dampinit;
  return kOk;
}

// ---- one iteration -----------------------------------------------------------------------------
// Steps 2 to 6: the IP Jacobian, its file, the right-hand side, the first
// objective and the normal equations. kOk; 1 when the stage or the run ends
// (the stage alone: run.road kRoadEnd).
int normalequations(IpStage& st) {
  DriverRun& run = st.run;
  DriverArrays& a = run.a;
  const int n = run.nblocks, m = run.mdata;
  if (!commit(run, a.jacobian, static_cast<size_t>(m) * static_cast<size_t>(n) + 1)) return arraysmissing(run);
  double ratio = 0;
  if (sipipjacobian(run, a.jacobian.data(), ratio) != kOk) {
    release(run, a.jacobian);
    plat::messagebox(run.call.hwnd, "Error loading Jacobian matrix for IP calculations.", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
    return 1;
  }
  tracelogf(traceflag, "gradsav\n");
  if (run.ipiterations == 1) tracelogf(traceflag, "jip/jres ratio %.6f\n", ratio);
  int rc = savejacob(run.ipjacfile.c_str(), a.jacobian.data(), m, n);
  if (rc == 0)
    rc = calrhs(nullptr, run.set.datacutoff, 0, run.ipjacfile.c_str(), n, m, a.jacobian.data(), run.ip.resid.data(),
                a.rhs.data(), drivermemfree(run));
  if (rc == 0 && run.ipiterations == 1) st.objtot = objective(st, st.objd, st.objm);
  if (rc == 0 && !commit(run, a.normeq, static_cast<size_t>(n) * (static_cast<size_t>(n) + 1) / 2 + 1)) {
    release(run, a.jacobian);
    return arraysmissing(run);
  }
  if (rc == 0) rc = calnormeq(nullptr, 0, a.normeq.data(), n, a.jacobian.data(), m, run.iphessfile.c_str());
  release(run, a.jacobian);
  if (rc != 0) release(run, a.normeq);
  if (rc == kStopped) return stopped(run);
  if (rc != 0) {
    run.road = kRoadError;  // the routine that failed reported it
    return 1;
  }
  tracelogf(traceflag, "dataconstr %d\nIP iter %d  objtot %.6f  objd %.6f  objm %.6f  fmarq %.6f  rmslog %.6f\n",
            run.set.dataconstr, run.ipiterations, static_cast<double>(st.objtot), static_cast<double>(st.objd),
            static_cast<double>(st.objm), static_cast<double>(st.fmarq), static_cast<double>(run.rmslog));
  return kOk;
}

// Step 9: the parameter change from the normal equations, into a.ipchange.
int solve(IpStage& st) {
  DriverRun& run = st.run;
  DriverArrays& a = run.a;
  const InversionSettings& c = run.set;
  LsqSystem s;
  s.n = run.nblocks;
  s.fmarq = st.fmarq;
  s.matrix = a.normeq.data();
  s.rhs = a.rhs.data();
  s.dx = a.ipchange.data();
  s.fval = a.filterval.data();
  s.frow = a.filterrow.data();
  s.fcol = a.filtercol.data();
  s.model = run.ip.ippar.data();
  s.filtertype = c.filtertype;
  s.linear = 1;
  // The range limit is one of resistivities: it stays off for the IP
  // parameters.
  s.limitres = 0;
  s.upperlimit = c.upperlimit;
  s.lowerlimit = c.lowerlimit;
  s.marqoccam = st.cylinder && run.ipiterations == 1 ? 2 : c.marqoccam;
  s.weights = a.blockweight.size() >= static_cast<size_t>(run.nblocks) ? a.blockweight.data() : nullptr;
  LsqBarrier bar;
  bar.offset = run.ip.startpar;
  const int rc = st.cylinder && run.ipiterations > 1 ? lsqcholsip(s, bar) : lsqcholbar(s, bar);
  release(run, a.normeq);
  return rc;
}

// The parameters of the start of the iteration plus change.
void applystep(DriverRun& run) {
  const size_t n = static_cast<size_t>(run.nblocks);
  IPState& ip = run.ip;
  std::copy(run.a.ipmodelsaved.data(), run.a.ipmodelsaved.data() + n, ip.ipchg.data());
  std::copy(run.a.iprootsaved.data(), run.a.iprootsaved.data() + n, ip.ippar.data());
  ipupdatep(ip.iptransform, run.nblocks, ip.ipchg.data(), ip.ippar.data(), run.a.ipchange.data());
}

// Step 15: while the objective stands above the current one, the change is
// cut by the golden ratio, at most five times; the last cut stands even when
// it did not help. kOk; 1 when the stage (user stop: run.road kRoadEnd) or
// the run ends.
int shortensteps(IpStage& st, float& newobj) {
  DriverRun& run = st.run;
  for (int cut = 0; cut < kStepCuts && newobj > st.objtot; ++cut) {
    for (int j = 0; j < run.nblocks; ++j) run.a.ipchange[static_cast<size_t>(j)] *= kGoldenRatio;
    tracelogf(traceflag, "typeconv\n");
    applystep(run);
    tracelogf(traceflag, "end typeconv\n");
    const int rc = modeleffective(run);
    if (rc == kStopped) {
      userstop(run);
      run.road = kRoadEnd;  // the stage ends; the run goes on
      return 1;
    }
    if (rc != 0) {
      msgbeep();
      apperrmsg(run.call.batchjobs != 0 ? 1 : 0, run.call.hwnd, statuswnd.wnd);
      run.road = kRoadError;
      return 1;
    }
    measure(run);
    float objd = 0, objm = 0;
    newobj = objective(st, objd, objm);
    tracelogf(traceflag, "Reduced step size objtot %.6f  objd %.6f  objm %.6f  fmarq %.6f rmslog %.6f rmslold %.6f\n",
              static_cast<double>(newobj), static_cast<double>(objd), static_cast<double>(objm),
              static_cast<double>(st.fmarq), static_cast<double>(run.rmslog), static_cast<double>(run.ip.rmspreip));
    if (mainwindowinfront(run))
      showstatus(strf("Iteration %d  RMS error %6.2f", run.ipiterations, static_cast<double>(1000.0f * run.rmslog)).c_str());
  }
  return kOk;
}

// Steps 1 to 15 of one iteration: kOk with the new model and its objective
// in newobj; 1 when the stage (run.road kRoadEnd) or the run ends.
int iterationstep(IpStage& st, float& newobj) {
  DriverRun& run = st.run;
  DriverArrays& a = run.a;
  IPState& ip = run.ip;
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  tracelogf(traceflag, "iterip %d\n", run.ipiterations);
  ipparam(ip.iptransform, run.nblocks, ip.ipchg.data(), ip.ippar.data());
  ip.rmspreip = run.rmslog;
  if (normalequations(st) != kOk) return 1;
  std::copy(ip.ipchg.data(), ip.ipchg.data() + n, a.ipmodelsaved.data());
  std::copy(ip.ippar.data(), ip.ippar.data() + n, a.iprootsaved.data());
  std::copy(ip.calcip.data(), ip.calcip.data() + m, a.ipcalcsaved.data());
  if (run.ipiterations >= 2 && run.set.robustmodel > 0 && sipbuildfilter(run, ip.ippar.data(), 1) != 0) {
    release(run, a.normeq);
    run.road = kRoadError;
    return 1;
  }
  showstatus("Solving IP least-squares equation.");
  int rc = solve(st);
  if (rc == kStopped || stoprequested()) return stopped(run);
  if (rc != 0) return solverfailed(run);

  applystep(run);
  rc = modeleffective(run);
  if (rc == kStopped) return stopped(run);
  if (rc != 0) return errorbox(run, strf("Error in calculating model IP iteration %d", run.ipiterations));
  measure(run);
  float objd = 0, objm = 0;
  newobj = objective(st, objd, objm);
  tracemodel(run, "IP model iteration %d\n");
  tracelogf(traceflag, "Iter %d objtot %.6f  objd %.6f  objm %.6f  fmarq %.6f   rmslog %.6f\n", run.ipiterations,
            static_cast<double>(newobj), static_cast<double>(objd), static_cast<double>(objm),
            static_cast<double>(st.fmarq), static_cast<double>(run.rmslog));
  return shortensteps(st, newobj);
}

// Steps 16 to 19. kOk to go on; 1 when the stage or the run ends.
int enditeration(IpStage& st, float newobj) {
  DriverRun& run = st.run;
  const int iterip = run.ipiterations;
  if (iterip < static_cast<int>(run.ip.iterrms.size())) run.ip.iterrms[static_cast<size_t>(iterip)] = run.rmslog;
  if (run.call.data->sipform <= 0) {
    tracelogf(traceflag, "printresip\n");
    if (sipipresultsblock(run) != 0) return 1;
    tracelogf(traceflag, "end print\n");
  }
  st.fmarq = std::max(0.4f * st.fmarq, run.set.ipdamp * run.set.dampmin);
  if (mainwindowinfront(run)) sipipshowiteration(run);

  if (!(newobj < st.objtot)) {
    showstatus("No decrease in objective function");
    tracelogf(traceflag, "No decrease in objective function\nobjtot %.6f objtotold %.6f\n",
              static_cast<double>(newobj), static_cast<double>(st.objtot));
    return 1;
  }
  st.objtot = newobj;
  if (nextflag != 0) return 1;
  // A stop asked for at the end of an iteration ends the run in its final
  // sections, as the Next key ends the stage.
  if (quitflag != 0) return stopped(run);
  run.questionasked = 0;
  if (run.call.batchjobs != 0 || iterip < st.limit) return kOk;
  run.questionasked = 1;
  return askmoreiterations(run.call.hwnd, st.limit) ? kOk : 1;
}

int runstage(DriverRun& run) {
  IpStage st(run);
  if (beginstage(st) != kOk) return 1;
  while (run.ipiterations < st.limit && run.ipiterations < kMaxIpIterations) {
    ++run.ipiterations;
    float newobj = 0;
    if (iterationstep(st, newobj) != kOk || enditeration(st, newobj) != kOk) break;
  }
  return run.road == kRoadEnd ? kOk : 1;
}

}  // namespace

int sipipstage(DriverRun& run) {
  // The IP and spectral-IP misfits are least squares from here on.
  setforgood(run, &InversionSettings::dataconstr, 0);
  const SurveyData& s = *run.call.data;
  if ((s.iptype <= 0 && s.sipform <= 0) || s.ipdata.size() < static_cast<size_t>(run.mdata)) return kOk;
  tracelogf(traceflag, "IP section\n");
  const int result = runstage(run);
  dropworkfile(run.ipjacfile);
  dropworkfile(run.iphessfile);
  return result;
}
