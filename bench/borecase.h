// The cross-borehole case of the benchmarks: two boreholes of 16 electrodes
// 8 apart with 17 surface electrodes, pole-pole data between the boreholes
// of a conductive block (10 ohm.m in 100) between them, and a run set up as
// deconbor4 sets it up, past its first normal equations.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "benchtemp.h"
#include "benchwindow.h"
#include "borebenchset.h"
#include "borehole/bore4iter.h"
#include "borehole/boreholemodel.h"
#include "borehole/deconbor.h"
#include "data/capacities.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/survey.h"
#include "lsq/workfiles.h"
#include "state/inversionsettings.h"
#include "state/mainframe.h"

namespace borecasebench {

inline constexpr int kSurface = 17, kDepth = 16;

struct BoreCase {
  std::unique_ptr<benchwindow::Window> window;
  SurveyData s;
  std::string resultfile;
  InversionRun call;
  std::unique_ptr<Bore4DriverRun> run;
  std::vector<float> model0, calc0, resid0, jacobian, change;
  float misfit0 = 0, cutoff0 = 0;
};

// The case built once per name of its window; with ip the block is also
// chargeable (0.1) and the data carry the apparent chargeabilities
// 1 - rho_dc / rho_ip of two forward modellings.
inline BoreCase& borecase(const char* windowname = "Bore4StepBench", bool ip = false) {
  static std::unique_ptr<BoreCase> slots[2];
  std::unique_ptr<BoreCase>& slot = slots[ip ? 1 : 0];
  if (slot) return *slot;
  slot = std::make_unique<BoreCase>();
  BoreCase& c = *slot;
  setinvdefaults(invset);
  invset.nodesper = 2;
  invset.linesearch = 2;  // the line search in every iteration
  memlimit = int64_t{1} << 34;
  memused = 0;
  c.window = std::make_unique<benchwindow::Window>(windowname, 1000, 700);
  registerprogressclasses();
  createprogresswindows(c.window->win);
  mainframe.mainwnd = c.window->win;

  Capacities cap;
  cap.maxdata = cap.maxdatamem = 4000;
  cap.maxtimes = 1;
  allocsurvey(c.s, cap);
  SurveyData& s = c.s;
  borebench::twoboreholes(s, kSurface, kDepth, 4.0f, 12.0f);
  c.call = borebench::batchcall(s, c.resultfile, "bore.inv", c.window->win, c.window->dc);
  c.call.batchjobs = 2;
  c.run = std::make_unique<Bore4DriverRun>(c.call);
  Bore4DriverRun& r = *c.run;
  borebench::layout(r);
  const int n = r.nblocks, m = r.mdata;
  const std::vector<float> truth = borebench::blockdata(r, s, 6.5f, 9.5f, 5.0f, 10.0f);
  const std::vector<float> data(s.ares.begin(), s.ares.begin() + m);
  if (ip) {
    std::vector<float> effective(static_cast<size_t>(n)), ipvalues(static_cast<size_t>(m));
    for (int b = 0; b < n; ++b)
      effective[static_cast<size_t>(b)] = truth[static_cast<size_t>(b)] < 50.0f ? 10.0f / 0.9f : 100.0f;
    boreforward(r, effective.data(), ipvalues.data());
    s.iptype = 1;
    for (int i = 0; i < m; ++i)
      s.ipdata[static_cast<size_t>(i)] = 1.0f - data[static_cast<size_t>(i)] / ipvalues[static_cast<size_t>(i)];
    boreipstart(r);
    r.ipdatacutoff = 10.0f * r.set.datacutoff;
    r.ipmodelcutoff = 10.0f * r.set.modelcutoff;
  }
  startmodel(r);
  firstmodelling(r, r.jacobian, true);
  storageandfilter(r);
  bore4arrays(r);
  r.resultpath = c.resultfile;
  std::fclose(std::fopen(r.resultpath.c_str(), "w"));
  bore4firstnormeq(r);
  c.model0.assign(r.model.data(), r.model.data() + n);
  c.calc0.assign(r.calc.data(), r.calc.data() + m);
  c.resid0.assign(r.resid.data(), r.resid.data() + m);
  c.misfit0 = r.misfit;
  c.cutoff0 = r.rhscutoff;
  c.jacobian.resize(static_cast<size_t>(n) * static_cast<size_t>(m));
  loadjacob(c.call.jacfile.c_str(), c.jacobian.data(), m, n);
  plat::copyfile(c.call.jacfile.c_str(), benchtemp::file("gradfirst.dat").c_str());
  c.change.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) c.change[static_cast<size_t>(i)] = 0.3f * std::sin(0.37f * static_cast<float>(i));
  return c;
}


}  // namespace borecasebench
