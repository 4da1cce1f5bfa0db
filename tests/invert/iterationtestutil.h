// Fixture of the tests of the iteration stages: a run on the driver test line
// as the stages before the end of an iteration leave it (model, calculated
// values, residuals and the right-hand side committed, the results file
// with its data part and header, a new JacobianFile from the last forward
// modelling), without running those stages.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "invert/drivertestutil.h"
#include "invert/resultsfile.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "lsq/workfiles.h"

namespace drivertest {

class IterationTest : public DriverTest {
 protected:
  // A run in iteration iter of niter whose misfit went from rmspre to rmslog.
  DriverRun& prepare(DriverKind kind, int iter, int niter, float rmspre, float rmslog) {
    InversionRun c = call();
    run_ = std::make_unique<DriverRun>(kind, c);
    DriverRun& run = *run_;
    EXPECT_EQ(allocatearrays(run), kOk);
    EXPECT_EQ(setupmesh(run), kOk);
    const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
    for (size_t b = 0; b < n; ++b) run.a.model[b] = 20.0f + 3.0f * static_cast<float>(b);
    for (size_t i = 0; i < m; ++i) {
      run.a.calc[i] = line.s.ares[i] * 1.01f;
      run.a.resid[i] = std::log(line.s.ares[i] / run.a.calc[i]) + 0.01f * static_cast<float>(i % 5);
    }
    run.resultpath = out.file("run.inv");
    PrintResCall head;
    head.path = run.resultpath.c_str();
    head.s = &line.s;
    head.g = &line.g;
    head.rms = 0.2f;
    head.calc = run.a.calc.data();
    EXPECT_EQ(printres(head), 0);
    run.iter = iter;
    run.set.niter = niter;
    run.set.convlimit = 5.0f;
    run.set.checkres = 0;
    run.rmspre = rmspre;
    run.rmslog = rmslog;
    run.fmarq = 0.1f;
    run.dampfloor = 0.015f;
    run.jacmode = 1;
    run.lsqmethod = 3;
    newjacobian(run);
    // The forward modelling gives the present calculated values and, when
    // asked, writes the Jacobian chosen by newjacobian.
    forwardhook = [this](FwdCall& f) {
      if (forwardresult_ != 0) return forwardresult_;
      for (int i = 0; i < f.mdata; ++i) f.appres[i] = run_->a.calc[static_cast<size_t>(i)];
      if (f.jacreq == 1 && writejacobian_) {
        EXPECT_EQ(savejacob(f.jacpath, nextjacobian_.data(), f.mdata, shortjacobian_ ? 1 : f.nblocks), 0);
      }
      return 0;
    };
    return run;
  }
  void TearDown() override {
    forwardhook = nullptr;
    DriverTest::TearDown();
  }

  // The Jacobian the next forward modelling gives: n rows of m values
  // (parameter-major), a fixed pattern; also written to the new
  // JacobianFile as the iteration's modelling leaves it.
  std::vector<float> newjacobian(const DriverRun& run, float scale = 1.0f) {
    const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
    std::vector<float> j(m * n);
    for (size_t b = 0; b < n; ++b)
      for (size_t i = 0; i < m; ++i)
        j[b * m + i] = scale * (0.05f + 0.3f * std::sin(0.7f * static_cast<float>(b + 1) + 0.31f * static_cast<float>(i)));
    EXPECT_EQ(savejacob(run.call.jacnewfile.c_str(), j.data(), run.mdata, run.nblocks), 0);
    nextjacobian_ = j;
    return j;
  }

  std::vector<float> nextjacobian_;
  int forwardresult_ = 0;       // result of the next forward modelling
  bool writejacobian_ = true;   // false: the modelling leaves no JacobianFile
  bool shortjacobian_ = false;  // true: it writes only the first row
  std::unique_ptr<DriverRun> run_;
};

}  // namespace drivertest
