// The line search of the resistivity iteration step: the misfit predicted
// for any step length along the change from the residuals of the start and
// of the step and one pass over the Jacobian, its minimum, and the model of
// the better step length when it helps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/iterstep.h"
#include "lsq/floatio.h"
#include "lsq/linesearch.h"
#include "lsq/misfit.h"
#include "lsq/workfiles.h"

int64_t linesearchrows(int64_t freebytes, int mdata, int64_t above, int64_t cap) {
  int64_t rows = (freebytes / 4) / std::max(mdata, 1) - 1;
  if (rows > above) rows = cap;
  return std::max<int64_t>(rows, 1);
}

namespace {

// t_j += J(i, j) change_i for the rows i0 .. i0 + rows - 1 held in block.
void addrows(const float* block, int64_t rows, int64_t i0, int mdata, const float* change, double* sum) {
  for (int64_t r = 0; r < rows; ++r) {
    const double c = change[i0 + r];
    const float* row = block + r * mdata;
    for (int j = 0; j < mdata; ++j) sum[j] += static_cast<double>(row[j]) * c;
  }
}

int jacobianunreadable(DriverRun& run, const char* format) {
  char text[600];
  std::snprintf(text, sizeof text, format, stepjacfile(run).c_str());
  msgbeep();
  showstatus(text);
  run.road = kRoadError;
  return 1;
}

}  // namespace

int jacobianpass(const JacobianPass& p, const float* change, float* t) {
  const int m = p.mdata, n = p.nblocks;
  std::vector<double> sum(static_cast<size_t>(m), 0.0);
  plat::WorkBuffer<float> buf;
  if (p.lsqmethod <= 2 && buf.allocate(static_cast<size_t>(m) * static_cast<size_t>(n), false)) {
    if (loadjacob(p.jacfile, buf.data(), m, n) != 0) return kPassUnloaded;
    addrows(buf.data(), n, 0, m, change, sum.data());
  } else {
    // In blocks of rows sized from the free memory, fewer when even that
    // much cannot be had; the last block takes what remains.
    int64_t rows = std::max<int64_t>(p.rows, 1);
    while (!buf.allocate(static_cast<size_t>(rows) * static_cast<size_t>(m), false)) {
      if (rows == 1) return kPassNoMemory;
      rows = std::max<int64_t>(rows / 2, 1);
    }
    std::FILE* f = std::fopen(p.jacfile, "rb");
    if (!f) return kPassUnopened;
    for (int64_t i0 = 0; i0 < n; i0 += rows) {
      const int64_t count = std::min<int64_t>(rows, n - i0);
      if (lsqreadfloats(f, buf.data(), count * m) != count * m) {
        std::fclose(f);
        return kPassShort;
      }
      addrows(buf.data(), count, i0, m, change, sum.data());
    }
    std::fclose(f);
  }
  for (int j = 0; j < m; ++j) t[j] = static_cast<float>(sum[static_cast<size_t>(j)]);
  return kOk;
}

int jacobianproduct(DriverRun& run, const float* change, float* t) {
  JacobianPass p;
  p.jacfile = stepjacfile(run).c_str();
  p.lsqmethod = run.lsqmethod;
  p.mdata = run.mdata;
  p.nblocks = run.nblocks;
  p.rows = linesearchrows(drivermemfree(run), run.mdata, run.nblocks / 3, run.nblocks / 3);
  if (run.lsqmethod <= 2) setuptrace(run, "iter %d min rds\n", run.iter);
  switch (jacobianpass(p, change, t)) {
    case kOk:
      return kOk;
    case kPassUnloaded:  // loadjacob reported it
      run.road = kRoadError;
      return 1;
    case kPassNoMemory:
      return arraysmissing(run);
    case kPassUnopened:
      return jacobianunreadable(run, "Error in opening Jacobian matrix file %s.");
    default:
      return jacobianunreadable(run, "Error in reading Jacobian matrix file %s.");
  }
}

float linesearchminimum(int mdata, const float* r0, const float* r1, const float* t, float* step) {
  float x0 = 0.0f, x1 = 1.0f, x2 = 0.0f, f0 = 0.0f, f1 = 0.0f, f2 = 0.0f;
  mnbrak(&x0, &x1, &x2, &f0, &f1, &f2, mdata, r0, r1, t);
  *step = 1.0f;
  return brent(x0, x1, x2, 0.01f, step, mdata, r0, r1, t);
}

float linestepchoice(const LineStepCase& c) {
  const bool used = std::fabs(c.s - 1.0f) > 0.25f || c.rmslog - c.p > 0.01f * c.lsrmschange ||
                    c.rmslog > c.rmspre || c.iter <= 2 || c.linesearch == 2 || (c.jacmodecounts && c.jacmode == 1) ||
                    c.always;
  return used ? std::clamp(c.s, 0.75f, 1.25f) : 0.0f;
}

bool linesearchwanted(const DriverRun& run) {
  const InversionSettings& c = run.set;
  const float change = run.rmspre > 0 ? std::fabs(run.rmspre - run.rmslog) * 100.0f / run.rmspre : 0.0f;
  return change < c.convlimit || c.linesearch == 2 || (c.linesearch == 1 && run.rmslog >= run.rmspre) ||
         run.iter <= 2 || (run.kind == DriverKind::sip ? run.call.data->cylflag != 0 : run.jacmode == 1);
}

// The logarithmic form is calrms's, which also covers a calculated value
// that is not positive.
void lineresiduals(const DriverRun& run, const float* calc, float* r) {
  const float* d = stepobserved(run);
  if (run.set.invvariable == 0 || run.kind == DriverKind::ip) {
    float percent;
    calrms(nullptr, 0, 0, run.mdata, r, d, calc, &percent);
  } else {
    const float* w = run.a.dataweight.size() > 0 ? run.a.dataweight.data() : nullptr;
    for (int j = 0; j < run.mdata; ++j) r[j] = (d[j] - calc[j]) * (w ? w[j] : 1.0f);
  }
  // A missing reading of a series does not steer the step.
  for (int j = 0; j < run.mdata; ++j)
    if (!steppresent(run, j)) r[j] = 0.0f;
}

int linesearch(DriverRun& run) {
  const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
  DriverArrays& a = run.a;
  setuptrace(run, "iter %d min\n", run.iter);
  const float rmsbefore = run.rmslog;
  const float percentbefore = run.rmspercent;
  std::vector<float> r0(m), r1(m), t(m), keptcalc(a.calc.data(), a.calc.data() + m);
  lineresiduals(run, a.calcwork.data(), r0.data());
  lineresiduals(run, a.calc.data(), r1.data());
  setuptrace(run, "iter %d min rds\n", run.iter);
  if (jacobianproduct(run, a.dmodel.data(), t.data()) != kOk) return 1;

  // The predicted misfit is over the readings of the step's series that are
  // present: the predicted change of a missing one must not steer the step.
  int count = run.mdata;
  if (missingreadings(run, stepseries(run)) > 0) {
    count = 0;
    for (int j = 0; j < run.mdata; ++j) {
      if (!steppresent(run, j)) continue;
      const size_t at = static_cast<size_t>(count++), from = static_cast<size_t>(j);
      r0[at] = r0[from], r1[at] = r1[from], t[at] = t[from];
    }
  }

  setuptrace(run, "iter %d min mnbrak\n", run.iter);
  setuptrace(run, "iter %d min brent\n", run.iter);
  float s = 1.0f;
  const float p = linesearchminimum(count, r0.data(), r1.data(), t.data(), &s);
  setuptrace(run, "iter %d min end brent\n", run.iter);

  LineStepCase c;
  c.s = s;
  c.p = p;
  c.rmslog = run.rmslog;
  c.rmspre = run.rmspre;
  c.iter = run.iter;
  c.linesearch = run.set.linesearch;
  c.jacmode = run.jacmode;
  c.lsrmschange = run.set.lsrmschange;
  c.jacmodecounts = run.kind == DriverKind::resistivity;
  const float step = linestepchoice(c);
  if (step > 0.0f) {
    std::vector<float> keptmodel(a.model.data(), a.model.data() + n);
    applychange(run.nblocks, a.modelwork.data(), a.dmodel.data(), step, a.model.data());
    const bool modelled = stepforward(run, a.model.data(), a.calc.data()) == kOk;
    if (modelled) {
      run.rmslog = stepmisfit(run, a.calc.data(), a.resid.data(), &run.rmspercent);
      run.linestep = step;
    }
    if (modelled && run.rmslog > rmsbefore) {
      // The refinement did worse than the step itself: back to that step.
      if (run.kind == DriverKind::resistivity) msgbeep();
      showstatus("Line search failed!");
    }
    if (!modelled || run.rmslog > rmsbefore) {
      std::copy(keptmodel.begin(), keptmodel.end(), a.model.data());
      std::copy(keptcalc.begin(), keptcalc.end(), a.calc.data());
      float percent;
      stepmisfit(run, a.calc.data(), a.resid.data(), &percent);
      run.rmslog = rmsbefore;
      run.rmspercent = percentbefore;
      run.linestep = 1.0f;
    }
    if (!modelled) return 1;  // a stop or a failure, with the model of the step kept
  }
  setuptrace(run, "iter %d min free mem\n", run.iter);
  return kOk;
}

bool writeappresdump(const std::string& path, const DriverRun& run, const float* calc) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  const float* start = run.a.calcwork.data();
  const float* observed = stepobserved(run);
  const float* model = run.a.model.data();
  std::fputs("Check app. resis. 1\nCalculated apparent resistivity\n", f);
  for (int j = 0; j < run.mdata; ++j)
    std::fprintf(f, "%5d %12.4f %12.4f %12.4f\n", j + 1, static_cast<double>(calc[j]), static_cast<double>(start[j]),
                 static_cast<double>(observed[j]));
  std::fputs("Model resistivity\n", f);
  for (int i = 0; i < run.nblocks; ++i) {
    std::fprintf(f, "%5d %12.4f\n", i + 1, static_cast<double>(model[i]));
    if (i < run.mdata && calc[i] <= 1e-6f)
      std::fputs("**\n", f);
    else if (i < run.mdata && calc[i] > 1e8f)
      std::fputs("****\n", f);
  }
  std::fputs("\n", f);
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}
