// The series of a time-lapse run: their state, one step of a series, and the
// simultaneous block inside every iteration of the first data set.
#include "invert/timelapse.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/survey.h"
#include "invert/iterstep.h"
#include "invert/resultsfile.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "invert/startmodel.h"
#include "lsq/flatfilter.h"
#include "platform/platform.h"

namespace {

size_t sz(int v) { return static_cast<size_t>(v); }

// ---- the first data set's state during a series step ------------------------------------------
// The parts of the run state that a series step uses as its own. The first
// data set's values are kept here while the step runs and put back after
// it, so that its misfits, model and residuals are not changed by the step.
struct FirstSet {
  std::vector<float> model, calc, resid, modelwork, calcwork, dmodel;
  float rmslog = 0, rmspre = 0, rmspercent = 0, fmarq = 0, fmarqlast = 0, dampfloor = 0, linestep = 1;
  int iter = 0, robustmodel = 0;
};

void keep(const DriverRun& run, FirstSet& f) {
  const DriverArrays& a = run.a;
  const size_t n = sz(run.nblocks), m = sz(run.mdata);
  f.model.assign(a.model.data(), a.model.data() + n);
  f.calc.assign(a.calc.data(), a.calc.data() + m);
  f.resid.assign(a.resid.data(), a.resid.data() + m);
  f.modelwork.assign(a.modelwork.data(), a.modelwork.data() + n);
  f.calcwork.assign(a.calcwork.data(), a.calcwork.data() + m);
  f.dmodel.assign(a.dmodel.data(), a.dmodel.data() + n);
  f.rmslog = run.rmslog, f.rmspre = run.rmspre, f.rmspercent = run.rmspercent;
  f.fmarq = run.fmarq, f.fmarqlast = run.fmarqlast, f.dampfloor = run.dampfloor, f.linestep = run.linestep;
  f.iter = run.iter, f.robustmodel = run.set.robustmodel;
}

void putback(DriverRun& run, const FirstSet& f) {
  DriverArrays& a = run.a;
  std::copy(f.model.begin(), f.model.end(), a.model.data());
  std::copy(f.calc.begin(), f.calc.end(), a.calc.data());
  std::copy(f.resid.begin(), f.resid.end(), a.resid.data());
  std::copy(f.modelwork.begin(), f.modelwork.end(), a.modelwork.data());
  std::copy(f.calcwork.begin(), f.calcwork.end(), a.calcwork.data());
  std::copy(f.dmodel.begin(), f.dmodel.end(), a.dmodel.data());
  run.rmslog = f.rmslog, run.rmspre = f.rmspre, run.rmspercent = f.rmspercent;
  run.fmarq = f.fmarq, run.fmarqlast = f.fmarqlast, run.dampfloor = f.dampfloor, run.linestep = f.linestep;
  run.iter = f.iter, run.set.robustmodel = f.robustmodel;
  run.series = nullptr;
}

// Exchanges the part of series 0 with that of series k in an array with
// parts of len values (a per-series array the run keeps for all series).
template <class T>
void swapparts(plat::WorkBuffer<T>& buf, size_t len, int k) {
  if (k <= 0 || buf.size() < (sz(k) + 1) * len) return;
  std::swap_ranges(buf.data(), buf.data() + len, buf.data() + sz(k) * len);
}

// The run's per-series arrays with parts for every series: the right-hand
// side, the range-limit references and the robust data weights.
void swapseriesparts(DriverRun& run, int k) {
  const size_t n = sz(run.nblocks), M = sz(std::max(run.mdata, run.nblocks));
  swapparts(run.a.rhs, n, k);
  swapparts(run.a.rangelimit, n, k);
  swapparts(run.a.robustweight, M, k);
}

// ---- the start of a series -------------------------------------------------------------------
// Series k's own homogeneous starting model, built as the first data set's
// is: the geometric mean of its apparent resistivities as the data file gave
// them (resistances: the first data set's start scaled by the ratio of the
// two series' geometric means), with the calculated values of that model.
void ownstart(DriverRun& run, int k, float* model, float* calc) {
  const SurveyData& s = *run.call.data;
  const int m = run.mdata;
  const float* obs = s.ares.data() + sz(k) * sz(m);
  // The means are of the readings each series has.
  std::vector<float> values, present, first;
  for (int i = 0; i < m; ++i) {
    if (readingpresent(run, 0, i)) first.push_back(s.ares[sz(i)]);
    if (!readingpresent(run, k, i)) continue;
    values.push_back(obs[i] / fileratio(s, i));
    present.push_back(obs[i]);
  }
  const int count = static_cast<int>(values.size());
  float value = geometricmean(values.data(), count);
  const int inv = run.set.invvariable;
  if (inv == 1)
    value = run.sumrt * geometricmean(present.data(), count) /
            geometricmean(first.data(), static_cast<int>(first.size()));
  for (int i = 0; i < m; ++i) {
    const size_t at = sz(i);
    if (inv == 1)
      calc[i] = value * (run.a.resfactor.size() > at ? run.a.resfactor[at] : 0.0f) / s.unitspac;
    else
      calc[i] = inv == 2 ? value : value * fileratio(s, i);
  }
  std::fill(model, model + run.nblocks, value);
}

// ---- the robust time filter --------------------------------------------------------------------
// The time-constraint filter values rebuilt from d = ln(model_k / model_0)
// with the robust switch on (cutoff 0.001). The builder fills rows of its
// own; their values go to the positions of the same row and column in the
// model's FlatFilter, whose structure the solve reads them with.
int robusttimefilter(DriverRun& run, const float* model0) {
  TimeLapseState& tl = *run.timelapse;
  const InversionSettings& c = run.set;
  ModelGeometry& g = *run.call.model;
  DriverArrays& a = run.a;
  const int n = run.nblocks;
  for (int i = 0; i < n; ++i) tl.timelog[sz(i)] = std::log(a.model[sz(i)] / model0[i]);
  const int regions = a.tlblockweight.size() > 0 ? 1 : 0;
  const float* regweight = regions ? a.tlblockweight.data() : nullptr;
  int cap = static_cast<int>(tl.timeval.size());
  const int rc = run.call.data->earray == kGeneralArray
                     ? flatfilrow(regions, regweight, tl.timelog.data(), 0.001f, 1, run.lsqmethod, g.xblockf.data(),
                                  g.nblay.data(), tl.timeval.data(), tl.timerow.data(), tl.timecol.data(), n,
                                  g.zd.data(), run.nlayers, c.vhratio, run.layerstride, &cap)
                     : flatfil(regions, regweight, tl.timelog.data(), 0.001f, 1, run.lsqmethod, g.xblock.data(),
                               g.nblay.data(), tl.timeval.data(), tl.timerow.data(), tl.timecol.data(), n,
                               g.zd.data(), run.nlayers, c.vhratio, run.layerstride, &cap);
  if (rc != 0) {  // the builder reported it
    run.road = kRoadError;
    return 1;
  }
  // Rows and positions are 1-based in both filters.
  for (int i = 1; i <= n; ++i)
    for (int p = a.filterrow[sz(i - 1)]; p < a.filterrow[sz(i)]; ++p) {
      float v = 0.0f;
      for (int q = tl.timerow[sz(i - 1)]; q < tl.timerow[sz(i)]; ++q)
        if (tl.timecol[sz(q - 1)] == a.filtercol[sz(p - 1)]) v = tl.timeval[sz(q - 1)];
      a.filterval2[sz(p - 1)] = v;
    }
  return kOk;
}

// The arrays of the series, committed when the series first start.
int startseries(DriverRun& run) {
  TimeLapseState& tl = *run.timelapse;
  if (tl.started) return kOk;
  const size_t T = sz(tl.ntime), n = sz(run.nblocks), m = sz(run.mdata);
  const bool ok = commit(run, tl.model, T * n) && commit(run, tl.calc, T * m) && commit(run, tl.resid, T * m) &&
                  commit(run, tl.rmslater, T - 1) && commit(run, tl.timelog, n) &&
                  commit(run, tl.timerow, n + 1) && commit(run, tl.timecol, 6 * n) && commit(run, tl.timeval, 6 * n);
  if (!ok) return arraysmissing(run);
  tl.started = 1;
  return kOk;
}

// Creates path empty; false when it cannot be created.
bool emptyfile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  return f && std::fclose(f) == 0;
}

// The step's trace line: what a series step runs with (damping, the run's
// damping factor it came from, the switches, the series of its reference
// model, -1 without time constraint, and the readings it leaves out).
void steptrace(const DriverRun& run, const SeriesStep& step, int iter, float damping, float fmarq, int reference) {
  setuptrace(run,
             "time series %d iteration %d damping %.6g of %.6g time constraint %d data constraint %d robust %d "
             "reference %d missing %d\n",
             step.k, iter, static_cast<double>(damping), static_cast<double>(fmarq),
             step.timesolve ? step.timetype : 0, step.dataswitch, run.set.robustmodel, reference, step.missing);
}

}  // namespace

// ---- the state --------------------------------------------------------------------------------------
void timelapsebegin(DriverRun& run, TimeLapseState& tl) {
  if (run.ntimes <= 1) return;
  tl.ntime = run.ntimes;
  tl.timemethod = run.set.timemethod;
  tl.timeconstr = run.set.timeconstr;
  tl.timeweight = run.set.timeweight;
  tl.timeref = run.set.timeref;
  tl.backup = run.jacsave;
  run.timelapse = &tl;
}

// ---- a series step ------------------------------------------------------------------------------------
int seedseriesjacobians(DriverRun& run) {
  const std::string first = seriesfiles(run, 1)[0];
  if (modeljacobian(run, run.a.model.data(), first.c_str()) != kOk) return 1;
  for (int k = 2; k < run.ntimes; ++k)
    if (!plat::copyfile(first.c_str(), seriesfiles(run, k)[0].c_str())) {
      msgbeep();
      showstatus("Error in saving information to disk");
      run.road = kRoadError;
      return 1;
    }
  return kOk;
}

int seriesstep(DriverRun& run, int k, int iter, bool sequential) {
  TimeLapseState& tl = *run.timelapse;
  if (startseries(run) != kOk) return 1;
  const size_t n = sz(run.nblocks), m = sz(run.mdata);
  const InversionSettings& c = run.set;
  DriverArrays& a = run.a;
  float* model = tl.model.data() + sz(k) * n;
  float* calc = tl.calc.data() + sz(k) * m;
  float* resid = tl.resid.data() + sz(k) * m;

  // The damping factor: the stage's own in the sequential stage; in the
  // simultaneous block the first data set's, halved from iteration 2 under
  // the robust time constraint, and with no time constraint the value of the
  // start of the iteration (before the first data set's trial).
  float damping = run.fmarq;
  if (!sequential && tl.timeconstr == 3 && iter >= 2) damping *= 0.5f;
  if (!sequential && tl.timeconstr == 0) damping = run.fmarqlast;

  // The start of the series in its first iteration.
  const bool first = iter == 1;
  if (first && !sequential && tl.timeconstr == 0) {
    ownstart(run, k, model, calc);
  } else if (first) {
    std::copy(a.model.data(), a.model.data() + n, model);
    std::copy(a.calc.data(), a.calc.data() + m, calc);
  }

  const std::array<std::string, 2> files = seriesfiles(run, k);
  SeriesStep step;
  step.k = k;
  step.observed = run.call.data->ares.data() + sz(k) * m;
  step.missing = missingreadings(run, k);
  step.jacfile = files[0];
  step.hessfile = files[1];
  step.dataswitch = sequential ? (tl.timeconstr == 0 && iter == 1 ? run.meanabs : c.dataconstr)
                               : (iter == 1 ? 0 : c.dataconstr);
  const int robust = sequential || iter >= 2 ? c.robustmodel : 0;
  step.timetype = !sequential && tl.timeconstr == 3 && iter == 1 ? 2 : tl.timeconstr;
  step.timesolve = tl.timeconstr != 0;
  step.timeweight = tl.timeweight;
  step.timefilter = a.filterval2.data();

  FirstSet kept;
  keep(run, kept);
  // The reference model: the first data set's current model, or the model
  // series k - 1 has after its step of this iteration.
  step.reference = tl.timeref == 1 && k >= 2 ? tl.model.data() + sz(k - 1) * n : kept.model.data();

  // The series' state goes into the run's arrays for the step.
  std::copy(model, model + n, a.model.data());
  std::copy(calc, calc + m, a.calc.data());
  swapseriesparts(run, k);
  run.series = &step;
  run.iter = iter;
  run.set.robustmodel = robust;
  run.fmarq = run.fmarqlast = damping;
  if (first) {
    float percent = 0;
    a.seriesrms[sz(k)] = stepmisfit(run, a.calc.data(), a.resid.data(), &percent);
  } else {
    std::copy(resid, resid + m, a.resid.data());
  }
  run.rmslog = run.rmspre = a.seriesrms[sz(k)];
  const int refseries = !step.timesolve                      ? -1
                        : step.reference == kept.model.data() ? 0
                                                              : static_cast<int>((step.reference - tl.model.data()) / n);
  steptrace(run, step, iter, damping, kept.fmarq, refseries);

  int code = seriesnormeq(run);
  if (code == kOk) {
    std::copy(a.model.data(), a.model.data() + n, a.modelwork.data());
    std::copy(a.calc.data(), a.calc.data() + m, a.calcwork.data());
    run.linestep = 1.0f;
    code = stepreferences(run, robust > 0);
  }
  if (code == kOk && step.timesolve && step.timetype == 3) code = robusttimefilter(run, kept.model.data());
  if (code == kOk) code = stepfromstart(run);

  // What the step left is the series' own; the first data set's state comes back.
  std::copy(a.model.data(), a.model.data() + n, model);
  std::copy(a.calc.data(), a.calc.data() + m, calc);
  std::copy(a.resid.data(), a.resid.data() + m, resid);
  a.seriesrms[sz(k)] = run.rmslog;
  tl.rmslater[sz(k - 1)] = run.rmslog;
  tl.damping = run.fmarq;
  swapseriesparts(run, k);
  putback(run, kept);
  if (code != kOk) return 1;

  // The Jacobian of the series' new model replaces the series' file; it is
  // modelled into the new-Jacobian work file, which then goes.
  const char* work = run.call.jacnewfile.c_str();
  if (modeljacobian(run, model, work) != kOk) return 1;
  const bool copied = plat::copyfile(work, step.jacfile.c_str());
  plat::deletefile(work);
  if (!copied) {
    msgbeep();
    showstatus("Error in saving information to disk");
    run.road = kRoadError;
    return 1;
  }
  drawseriessections(run, k);
  return kOk;
}

// ---- the simultaneous block ---------------------------------------------------------------------------
int simultaneousblock(DriverRun& run) {
  TimeLapseState* tl = run.timelapse;
  if (!tl || tl->timemethod != 0) return kOk;
  const char* work = run.call.jacnewfile.c_str();
  // The first data set's new-Jacobian work file waits in the backup while
  // the series use the work file.
  const bool had = plat::fileexists(work);
  if (!(had ? plat::copyfile(work, tl->backup.c_str()) : emptyfile(tl->backup))) {
    msgbeep();
    showstatus("Error in saving information to disk");
    run.road = kRoadError;
    return 1;
  }
  int code = kOk;
  // In iteration 1 the series tied to the first data set start from its
  // model, with the Jacobian of that model.
  if (run.iter == 1 && tl->timeconstr != 0) code = seedseriesjacobians(run);
  for (int k = 1; code == kOk && k < tl->ntime; ++k) code = seriesstep(run, k, run.iter, false);
  if (had) plat::copyfile(tl->backup.c_str(), work);
  plat::deletefile(tl->backup.c_str());
  return code;
}

void timelapseblock(DriverRun& run, PrintResCall& p) {
  TimeLapseState* tl = run.timelapse;
  if (!tl) return;
  p.ntime = tl->ntime;
  p.timeconstr = tl->timeconstr;
  if (tl->timemethod != 0 || !tl->started) {
    p.tsmode = kTimeSequential;
    return;
  }
  const size_t n = sz(run.nblocks), m = sz(run.mdata);
  std::copy(run.a.model.data(), run.a.model.data() + n, tl->model.data());
  std::copy(run.a.calc.data(), run.a.calc.data() + m, tl->calc.data());
  p.tsmode = kTimeSimultaneous;
  p.model = tl->model.data();
  p.calc = tl->calc.data();
  p.rmslater = tl->rmslater.data();
}
