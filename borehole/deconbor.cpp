// deconbor: block layout and block sensitivities of two-borehole data sets.
#include "borehole/deconbor.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "borehole/blockcornerfile.h"
#include "borehole/boreholemodel.h"
#include "borehole/elecnobor.h"
#include "borehole/geofacbor.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "invert/driverrun.h"
#include "invert/startmodel.h"
#include "lsq/blocksens.h"
#include "lsq/misfit.h"
#include "platform/platform.h"
#include "state/mainframe.h"

BoreholeModellingFn boremodellinghook;

int runboremodelling(BoreholeForward& f) { return boremodellinghook ? boremodellinghook(f) : calresisbor(f); }

namespace {

constexpr const char* kNoMemory = "Insufficient memory to\nprocess this data set.";

// One call's work: everything is released when it goes out of scope.
struct BorRun {
  InversionRun& call;
  SurveyData& s;
  InversionSettings& set;
  BoreholeElectrodes e;
  BoreholeModel m;
  int mdata = 0, nblocks = 0;
  float misfit = 0;
  int textrow = 8, lineheight = 16;
  std::vector<int> c1, c2, p1, p2;
  std::vector<float> geofac, weight, model, calc, resid, geocorr, sigma, zeros;
  BorRun(InversionRun& c) : call(c), s(*c.data), set(c.settings), e(boreholeelectrodes(*c.data)) {}
};

void screenline(BorRun& r, const std::string& text) {
  plat::textout(r.call.hdc, 8, r.textrow, text.c_str());
  r.textrow += r.lineheight;
}

std::string strfmt(const char* format, int a, int b = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

bool allocate(BorRun& r) {
  try {
    const size_t m = static_cast<size_t>(r.mdata), n = static_cast<size_t>(r.nblocks);
    for (auto* v : {&r.c1, &r.c2, &r.p1, &r.p2}) v->assign(m, 0);
    for (auto* v : {&r.geofac, &r.weight, &r.calc, &r.resid, &r.geocorr}) v->assign(m, 0.0f);
    r.model.assign(n, 0.0f);
    r.zeros.assign(static_cast<size_t>(r.e.isstop), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Step 3: every datum's electrodes among the surface and the two boreholes.
int checkelectrodes(BorRun& r) {
  const int n1 = r.e.nborelec[0], n2 = r.e.nborelec[1];
  char msg[1024];
  ElectrodeCheckReport report;
  report.unitspac = r.s.unitspac, report.xfirst = r.s.xfirst;
  report.ares = r.s.ares.data();
  report.msg = msg, report.msgsize = sizeof msg;
  report.owner = r.call.hwnd;
  return checkelecbor(datumpositions(r.s), r.c1.data(), r.c2.data(), r.p1.data(), r.p2.data(), r.e.isstop, n1, n2,
                      r.e.surfx, r.zeros.data(), r.e.borex, r.e.borez, r.e.borex + n1, r.e.borez + n1, report);
}

// Step 5: 1 / |value|, or 1 / (mean |value| + |value|) when some value is tiny.
void dataweights(BorRun& r) {
  if (r.set.invvariable == 0) return;
  float smallest = std::fabs(r.s.ares[0]);
  double sum = 0;
  for (int i = 0; i < r.mdata; ++i) {
    const float a = std::fabs(r.s.ares[static_cast<size_t>(i)]);
    smallest = std::fmin(smallest, a);
    sum += a;
  }
  const float mean = static_cast<float>(sum / r.mdata);
  for (int i = 0; i < r.mdata; ++i) {
    const float a = std::fabs(r.s.ares[static_cast<size_t>(i)]);
    r.weight[static_cast<size_t>(i)] = smallest > 0.001f ? 1.0f / a : 1.0f / (mean + a);
  }
}

void statuslines(BorRun& r) {
  if (plat::getforegroundwindow() != r.call.hwnd) return;
  clearpaint(r.call.hwnd);
  plat::TextMetrics tm;
  if (plat::gettextmetrics(r.call.hdc, &tm)) r.lineheight = tm.height;
  if (r.call.drawblocks == 1) {
    screenline(r, "Setting model boundaries.");
    return;
  }
  screenline(r, "Calculating sensitivity values for cross-borehole data set.");
  screenline(r, strfmt("Number of datum points and model parameters are %d and %d.", r.mdata, r.nblocks));
  screenline(r, strfmt("The number of surface electrodes is %d.", r.e.isstop));
  screenline(r, strfmt("The number of electrodes in each borehole is %d.", r.e.nborelec[0]));
}

// Step 9: the homogeneous start model and its misfit.
void startmodel(BorRun& r) {
  const float rho0 = r.s.ares[static_cast<size_t>(r.mdata)];
  tracelogf(traceflag, "Starting model resistivity %.2f\n   ares   rm\n", rho0);
  const float rspac = r.s.unitspac != 0.0f ? 1.0f / r.s.unitspac : 1.0f;
  double sum = 0;
  for (int i = 0; i < r.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const float value = r.s.ares[d];
    if (r.set.invvariable == 0) {
      r.calc[d] = rho0;
      r.resid[d] = std::log(value) - std::log(rho0);
      sum += static_cast<double>(r.resid[d]) * r.resid[d];
    } else {
      r.calc[d] = rho0 * r.geofac[d] * rspac;
      const float diff = value - r.calc[d];
      const float half = 0.5f * (std::fabs(value) + std::fabs(r.calc[d]));
      r.resid[d] = half > 0 ? diff / half : 0.0f;
      sum += std::fabs(r.resid[d]);
    }
  }
  r.misfit = static_cast<float>(r.set.invvariable != 0 ? sum / r.mdata : std::sqrt(sum / r.mdata));
  for (float& v : r.model) v = rho0;
}

BoreholeForward modelling(BorRun& r, const float* resist, int jacreq) {
  BoreholeForward f;
  f.reduceside = r.set.reduceside;
  f.scale = r.s.unitspac != 0.0f ? 1.0f / r.s.unitspac : 1.0f;
  f.invvariable = r.set.invvariable;
  f.geofac = r.geofac.data();
  f.c1 = r.c1.data(), f.p1 = r.p1.data(), f.c2 = r.c2.data(), f.p2 = r.p2.data();
  f.nelec = r.s.nelec.data();
  f.blockleft = r.m.blockleft.data(), f.layertop = r.m.layertop.data(), f.nblay = r.m.nblay.data();
  f.nlayers = r.m.nlayers, f.nblocks = r.nblocks;
  f.resist = resist;
  f.appres = r.calc.data();
  f.mdata = r.mdata;
  f.jacpath = r.call.jacfile.c_str();
  f.hesspath = r.call.hessfile.c_str();
  f.jacreq = jacreq;
  f.ne = r.e.isstop + r.e.nborelectot();
  f.earray = r.s.earray;
  f.sigma = r.sigma.data();
  f.nodedepth = r.m.nodedepth.data(), f.colx = r.m.colx.data();
  f.ncol = r.m.ncol, f.nrow = r.m.nrow;
  if (r.set.nwavenum > 0) f.nk = r.set.nwavenum + 2;
  f.elecnode = r.m.elecnode.data();
  f.mainwnd = r.call.hwnd;
  return f;
}

// A stop request or a failed modelling ends the call.
bool stopped(int result) {
  if (quitflag) return true;
  if (pumpmsg() != 0 || quitflag) return true;
  return result != 0;
}

// Step 11. True when the run goes on; jacobian is set when the Jacobian file
// of the start model was written.
bool forward(BorRun& r, bool& jacobian) {
  jacobian = false;
  const bool compute = r.call.drawblocks != 1;
  const size_t n = static_cast<size_t>(r.nblocks);
  if (r.call.blocksens)
    for (size_t k = 0; k < 2 * n; ++k) r.call.blocksens[k] = 1.0f;
  for (float& g : r.geocorr) g = 1.0f;
  r.sigma.assign(static_cast<size_t>(r.m.ncol - 1) * static_cast<size_t>(r.m.nrow - 1), 0.0f);
  const bool regions = r.s.nregions > 0;
  if (regions && r.set.invvariable == 0) {
    std::vector<float> unit(n, 1.0f);
    mapblocksbor(r.m.blockleft.data(), r.m.layertop.data(), r.m.ncol, unit.data(), r.m.nlayers, r.m.nblay.data(),
                 r.sigma.data());
    int result = 0;
    if (compute) {
      BoreholeForward f = modelling(r, unit.data(), 0);
      result = runboremodelling(f);
    }
    if (stopped(result)) return false;
    if (compute)
      for (int i = 0; i < r.mdata; ++i) r.geocorr[static_cast<size_t>(i)] = 1.0f / r.calc[static_cast<size_t>(i)];
  }
  mapblocksbor(r.m.blockleft.data(), r.m.layertop.data(), r.m.ncol, r.model.data(), r.m.nlayers, r.m.nblay.data(),
               r.sigma.data());
  int result = 0;
  BoreholeForward f = modelling(r, r.model.data(), 1);
  if (compute) result = runboremodelling(f);
  if (stopped(result)) return false;
  if (!compute) return true;
  jacobian = f.jacreq != 0;
  if (regions) {
    for (int i = 0; i < r.mdata; ++i) r.calc[static_cast<size_t>(i)] *= r.geocorr[static_cast<size_t>(i)];
    float percent = 0;
    r.misfit = calrms(r.weight.data(), r.set.invvariable, r.set.dataconstr, r.mdata, r.resid.data(),
                      r.s.ares.data(), r.calc.data(), &percent);
  }
  return true;
}

void sensitivities(BorRun& r, bool jacobian) {
  showstatus("Saving sensitivity information");
  if (!jacobian || !r.call.blocksens) return;
  float mean = 0;
  const int result = calblocksens(0.0f, nullptr, nullptr, nullptr, r.set.normsens, 0, r.misfit, &mean,
                                  r.call.jacfile.c_str(), r.call.blocksens, r.mdata, r.nblocks);
  if (r.call.avgsens) *r.call.avgsens = mean;
  if (result == 0 && r.call.senscomputed) *r.call.senscomputed = 1;
}

// Steps 3 to 13; the end (step 14) is the caller's.
void run(BorRun& r, bool& pastcheck) {
  if (r.e.nbore != 2 || r.mdata < 1 || boreholemodel.nblocks < 1) return;
  if (!allocate(r)) {
    plat::messagebox(r.call.hwnd, kNoMemory, "Error Message", plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  if (checkelectrodes(r) != 0) return;
  if (r.s.tflag > 0) return;
  pastcheck = true;
  dataweights(r);
  statuslines(r);

  r.m = boreholemodel;
  setmeshbor(r.e, r.set.nodesper, r.set.boremodel, BoreholeMeshKind::twoborehole, 0, nullptr, r.m);
  if (geofacbor(r.geofac.data(), r.s.xc1.data(), r.s.zc1.data(), r.s.xc2.data(), r.s.zc2.data(), r.s.xp1.data(),
                r.s.zp1.data(), r.s.xp2.data(), r.s.zp2.data(), r.s.nelec.data(), r.mdata, r.set.invvariable) != 0) {
    msgbeep();
    plat::messagebox(r.call.hwnd, "One or more measurements has\nan infinite geometric factor!", "Error Message",
                     plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  startmodel(r);
  if (r.s.nregions > 0) {
    msgbeep();
    tracelogf(traceflag, "fixed regions\n");
    mixfixedregions(r.s, r.nblocks, r.m.cornerx.data(), r.m.cornerz.data(), r.model.data(), nullptr);
    if (r.call.hdc) plat::textout(r.call.hdc, 8, r.textrow, strfmt("%d fixed zones set.", r.s.nregions).c_str());
  }
  bool jacobian = false;
  if (!forward(r, jacobian)) return;
  writeblockcorners(mainframe.workfiles.dumpcorn, r.m);
  if (r.call.drawblocks != 1) sensitivities(r, jacobian);
}

}  // namespace

int deconbor(InversionRun call) {
  tracelogf(traceflag, "deconbor tflag %d\n", call.data->tflag);
  setstatustext("Inversion status window");
  showprogresswindows(true);
  for (const ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd})
    if (p->wnd) plat::updatewindow(p->wnd);
  quitflag = 0;
  nextflag = 0;
  if (call.settings.invvariable > 0) {
    invset.dataconstr = 1;
    call.settings.dataconstr = 1;
  }
  bool pastcheck = false;
  float misfit = 0;
  {
    BorRun r(call);
    r.mdata = r.s.mdata;
    r.nblocks = boreholemodel.nblocks;
    run(r, pastcheck);
    misfit = r.misfit;
  }
  if (call.finalrms) *call.finalrms = misfit;
  dropworkfile(call.jacnewfile);
  if (pastcheck && call.data->iptype != 0) {
    dropworkfile(swaptail(call.jacfile, "pp"));
    dropworkfile(swaptail(call.hessfile, "pp"));
  }
  plat::setcursor(plat::Cursor::arrow);
  hideprogresswindows();
  nextflag = 0;
  quitflag = 0;
  return 0;
}
