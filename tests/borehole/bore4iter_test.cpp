// The iterations of the cross-borehole inversion on a log-linear stand-in
// modelling (ln c = G ln rho, rows of G summing to 1, so that G is also the
// Jacobian): the first and next normal equations at every storage level
// against G^T G formed here, the step's rules as the seam sees them, the
// line search and its Jacobian, failures, and N and Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "borehole/bore4iter.h"
#include "borehole/deconbor.h"
#include "data/membudget.h"
#include "data/resultcodes.h"
#include "bore4itertest.h"
#include "invert/iterstep.h"
#include "lsq/workfiles.h"
#include "platform/memory.h"

namespace {

namespace hl = plat::headless;
using deconbortest::Bore4Run;

using deconbortest::Bore4Iter;
using deconbortest::body;

// ---- the step on modelled data ----------------------------------------------------------------------
// calresisbor's data of a conductive block (10 ohm.m) between the boreholes
// in 100 ohm.m: iteration 1 lowers the misfit and moves the block's cells
// toward 10. Half-space data of 100 ohm.m keep the model of 100 ohm.m:
// every block within 1 %.
TEST_F(Bore4Iter, ModelledDataOfABlockBetweenTheBoreholes) {
  survey(10, 2.0f, 7.0f, 8);
  m = s.mdata, n = boreholemodel.nblocks;
  boremodellinghook = nullptr;
  std::vector<float> truth(static_cast<size_t>(n), 100.0f);
  {
    auto t = prepare();
    Bore4DriverRun& r = t->r;
    for (int b = 0; b < n; ++b) {
      float x = 0, z = 0;
      for (int k = 0; k < 4; ++k) x += 0.25f * r.m.cornerx[4 * static_cast<size_t>(b) + k], z += 0.25f * r.m.cornerz[4 * static_cast<size_t>(b) + k];
      if (x > 3.5f && x < 5.5f && z > 2.5f && z < 5.5f) truth[static_cast<size_t>(b)] = 10.0f;
    }
    ASSERT_GT(std::count(truth.begin(), truth.end(), 10.0f), 0);
    std::vector<float> d(static_cast<size_t>(m));
    ASSERT_EQ(boreforward(r, truth.data(), d.data()), kOk);
    for (int i = 0; i < m; ++i) s.ares[static_cast<size_t>(i)] = d[static_cast<size_t>(i)];
  }
  auto error = [&](const float* model) {
    double sum = 0;
    int count = 0;
    for (int b = 0; b < n; ++b)
      if (truth[static_cast<size_t>(b)] == 10.0f) sum += std::log(model[b] / 10.0), ++count;
    return sum / count;  // mean ln(model / truth) over the block's cells
  };
  auto t = prepare();
  Bore4DriverRun& r = t->r;
  const float start = r.misfit;
  ASSERT_GT(start, 0.01f);
  ASSERT_EQ(bore4firstnormeq(r), kOk);
  const double before = error(r.model.data());
  ASSERT_EQ(bore4step(r), kOk) << hl::transcripttext();
  EXPECT_LT(r.misfit, 0.7f * start);
  // The smoothness constraint spreads the change: its cells go down by
  // 0.1 in ln rho here (2.30 to 2.20 above ln 10).
  EXPECT_LT(error(r.model.data()), before - 0.05);

  for (int i = 0; i < m; ++i) s.ares[static_cast<size_t>(i)] = 100.0f;
  auto h = prepare();
  ASSERT_EQ(bore4firstnormeq(h->r), kOk);
  ASSERT_EQ(bore4step(h->r), kOk);
  for (int b = 0; b < n; ++b) EXPECT_NEAR(h->r.model[static_cast<size_t>(b)], 100.0f, 1.0f) << b;
}

// ---- the normal equations ---------------------------------------------------------------------------
// Levels 2 (matrix in memory and streamed), 3 and 5, chosen by the budget:
// each shows its status text, forms G^T r and G^T G, and the first
// iteration (solve and line search over the Jacobian in memory or in row
// blocks) gives the same model. With incomplete solves only the right-hand
// side is formed.
TEST_F(Bore4Iter, FirstNormalEquationsAtEveryLevel) {
  struct Case {
    int level;
    bool keep;
    int incomplete;
    const char* text;
  };
  const Case cases[] = {
      {2, true, 0, "Calculating normal equations."},
      {2, false, 0, "Calculating normal equations.."},
      {3, false, 0, "Computing normal equations."},
      {5, false, 0, "Normal equations being computed."},
      {3, false, 2, nullptr},
  };
  std::vector<float> reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.keep << " " << c.incomplete);
    hl::cleartranscript();
    invset.incomplete_solve = c.incomplete;
    data(body);
    std::remove(work.file("hessarra.dat").c_str());
    auto t = prepare(c.level, c.keep);
    Bore4DriverRun& r = t->r;
    ASSERT_EQ(bore4firstnormeq(r), kOk) << hl::transcripttext();
    EXPECT_EQ(c.text != nullptr, shown("Calculating normal equations."));
    if (c.text) { EXPECT_TRUE(shown(c.text)); }
    EXPECT_TRUE(shown("Inversion"));
    for (int a = 0; a < n; ++a) ASSERT_NEAR(r.rhs[static_cast<size_t>(a)], gtr(a, r.resid.data(), 1.0f), 1e-6) << a;
    EXPECT_EQ(plat::fileexists(work.file("hessarra.dat").c_str()), c.incomplete < 2);
    if (c.level <= 3 && c.incomplete < 2) {
      ASSERT_TRUE(r.matrixready);
      for (int a = 0, at = 0; a < n; ++a)
        for (int b = a; b < n; ++b, ++at) ASSERT_NEAR(r.normeq[static_cast<size_t>(at)], gtg(a, b, 1.0f), 1e-9);
    }
    ASSERT_EQ(bore4step(r), kOk) << hl::transcripttext();
    ASSERT_EQ(r.iter, 1);
    if (c.incomplete >= 2) continue;  // another method: its model differs
    if (reference.empty()) {
      reference.assign(r.model.data(), r.model.data() + n);
      continue;
    }
    // Lower-form and out-of-core factors round differently: 1e-4 of ln rho.
    for (int b = 0; b < n; ++b)
      EXPECT_NEAR(std::log(r.model[static_cast<size_t>(b)] / reference[static_cast<size_t>(b)]), 0.0, 1e-4) << b;
  }
  invset.incomplete_solve = 0;
}

// The next normal equations after a new Jacobian (G x 2 here) at levels 1,
// 2, 3 and 5 (lower form, read from the HessianFile), with the right-hand
// side of the present residuals; level 1 without room for its matrix goes
// on at level 2.
TEST_F(Bore4Iter, NextNormalEquationsAreThoseOfTheNewJacobian) {
  struct Case {
    int level;
    bool failmatrix;
  };
  for (const Case& c : {Case{1, false}, Case{1, true}, Case{2, false}, Case{3, false}, Case{5, false}}) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.failmatrix);
    hl::cleartranscript();
    data(body);
    auto t = prepare(c.level == 1 ? 2 : c.level);
    Bore4DriverRun& r = t->r;
    if (c.level == 1) {
      r.storage.level = 1;
      ASSERT_TRUE(r.normeq.allocate(static_cast<size_t>(n) * (n + 1) / 2 + 1));
    }
    ASSERT_EQ(bore4firstnormeq(r), kOk);
    ASSERT_EQ(bore4step(r), kOk);
    writejacobian(r.call.jacfile, 2.0f);
    if (c.failmatrix) plat::failonealloc(0);
    ASSERT_EQ(bore4nextnormeq(r), kOk) << hl::transcripttext();
    plat::failonealloc(-1);
    EXPECT_EQ(r.storage.level, c.failmatrix ? 2 : c.level);
    EXPECT_TRUE(shown("Recalculating normal equations."));
    if (c.level == 5) { EXPECT_TRUE(shown("Normal equations being computed.")); }
    if (c.level == 2 || c.level == 3 || c.failmatrix) { EXPECT_TRUE(shown("Loading Hessian matrix")); }
    for (int a = 0; a < n; ++a) ASSERT_NEAR(r.rhs[static_cast<size_t>(a)], gtr(a, r.resid.data(), 2.0f), 1e-6) << a;
    std::vector<double> packed(static_cast<size_t>(n) * (n + 1) / 2);
    if (c.level == 5) {
      ASSERT_EQ(loadhess(r.call.hessfile.c_str(), packed.data(), n), 0);
    } else {
      ASSERT_TRUE(r.matrixready);
      std::copy(r.normeq.data(), r.normeq.data() + packed.size(), packed.begin());
    }
    // Upper form by rows; the lower form holds row a's columns 1 .. a.
    size_t at = 0;
    for (int a = 0; a < n; ++a)
      for (int b = c.level == 5 ? 0 : a; b < (c.level == 5 ? a + 1 : n); ++b, ++at)
        ASSERT_NEAR(packed[at], gtg(a, b, 2.0f), 1e-8) << a << " " << b;
  }
}

// ---- the step on the seam ---------------------------------------------------------------------------
// The right-hand side's cutoff starts at 10 x datacutoff and becomes
// max(0.75 x cutoff, datacutoff) in every iteration.
TEST_F(Bore4Iter, DataCutoffOfEachIteration) {
  auto t = started();
  Bore4DriverRun& r = t->r;
  float want = 10.0f * r.set.datacutoff;
  for (int k = 1; k <= 10; ++k) {
    ASSERT_EQ(bore4step(r), kOk);
    want = std::max(0.75f * want, r.set.datacutoff);
    EXPECT_FLOAT_EQ(r.rhscutoff, want) << k;
    ASSERT_EQ(bore4nextnormeq(r), kOk);
  }
  EXPECT_FLOAT_EQ(r.rhscutoff, r.set.datacutoff);
}

// Data of a model 1000 times the start ask for changes of ln 1000 = 6.9:
// the first modelled model is the start times 75 in every block.
TEST_F(Bore4Iter, ChangesBeyondLn75AreAppliedAsLn75) {
  invset.dampinit = 0.01f;
  data([](int) { return 100000.0f; });
  auto t = prepare();
  Bore4DriverRun& r = t->r;
  ASSERT_EQ(bore4firstnormeq(r), kOk);
  const size_t first = resists.size();
  ASSERT_EQ(bore4step(r), kOk);
  ASSERT_GT(resists.size(), first);
  for (float v : resists[first]) EXPECT_NEAR(v, 7500.0f, 0.01f);
}

// The damping trial (optdamp 1) of an iteration without line search: the
// second damping is fmarq x 0.381966 after a misfit that fell, fmarq /
// 0.381966 after one that rose, and it is taken exactly when its misfit is
// lower.
TEST_F(Bore4Iter, DampingTrialAndWhenItIsTaken) {
  invset.optdamp = 1;
  invset.convlimit = 0.0f;
  for (bool rose : {false, true}) {
    SCOPED_TRACE(rose);
    auto t = started();
    Bore4DriverRun& r = t->r;
    // Made worse than the start: the values of the first step.
    if (rose)
      tweak = [&](BoreholeForward& f, int) {
        if (resists.size() == 2)
          for (int i = 0; i < f.mdata; ++i) f.appres[i] *= 3.0f;
        return 0;
      };
    const float fmarq = r.fmarq, start = r.misfit;
    r.iter = 2;  // iteration 3: no line search
    ASSERT_EQ(bore4step(r), kOk);
    tweak = nullptr;
    ASSERT_GE(resists.size(), 3u);
    std::vector<float> c1 = modelled(resists[1].data());
    double sum = 0;
    for (int i = 0; i < m; ++i) {
      const double d = std::log(s.ares[static_cast<size_t>(i)] / ((rose ? 3.0f : 1.0f) * c1[static_cast<size_t>(i)]));
      sum += d * d;
    }
    const double misfit1 = std::sqrt(sum / m), misfit2 = misfitof(resists[2].data());
    ASSERT_EQ(misfit1 > start, rose);
    const bool taken = misfit2 < misfit1;
    EXPECT_FLOAT_EQ(r.fmarq, !taken ? fmarq : rose ? fmarq / 0.381966f : fmarq * 0.381966f);
    if (rose) { EXPECT_TRUE(taken); }
    if (taken && resists.size() == 3) { EXPECT_NEAR(r.misfit, misfit2, 1e-5); }
  }
}

// A non-positive value after the step: beep, fmarq x 2.1, the trial with x 5
// (at least 1.0) taken, the change shortened by 0.381966 twice; values still
// not positive: negres3.txt, the give-up box and the end of the inversion
// by the check's road.
TEST_F(Bore4Iter, NonPositiveValuesShortenTheStepThenGiveUp) {
  for (bool stillnegative : {false, true}) {
    SCOPED_TRACE(stillnegative);
    auto t = started();
    Bore4DriverRun& r = t->r;
    const size_t before = resists.size();
    // 1 the step (a negative value), 2 the trial (a misfit above the
    // start), 3 the reduction.
    tweak = [&](BoreholeForward& f, int) {
      const size_t k = resists.size() - before;
      if (k == 2)
        for (int i = 0; i < f.mdata; ++i) f.appres[i] *= 3.0f;
      if (k == 1 || (stillnegative && k == 3)) f.appres[3] = -1.0f;
      return 0;
    };
    const float fmarq = r.fmarq;
    const int result = bore4step(r);
    tweak = nullptr;
    ASSERT_GE(resists.size() - before, 3u);
    EXPECT_FLOAT_EQ(r.fmarq, std::max(5.0f * 2.1f * fmarq, 1.0f));
    // The reduction's model: the start moved by the trial's change x 0.381966^2.
    const std::vector<float>& trial = resists[before + 1];
    const std::vector<float>& reduced = resists[before + 2];
    for (int b = 0; b < n; ++b) {
      const double dx = std::log(static_cast<double>(trial[static_cast<size_t>(b)]) / 100.0);
      EXPECT_NEAR(reduced[static_cast<size_t>(b)], 100.0 * std::exp(dx * 0.381966 * 0.381966), 1e-3) << b;
    }
    EXPECT_FALSE(hl::entries(plat::EventKind::beep).empty());
    EXPECT_TRUE(shown("Optimising parameter change vector."));
    const std::string listing = work.file("negres3.txt");
    EXPECT_EQ(plat::fileexists(listing.c_str()), stillnegative);
    if (stillnegative) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(r.road, kRoadCheck);
      const std::vector<std::string> b = boxes();
      ASSERT_EQ(b.size(), 2u);  // the listing's box, then the give-up box
      EXPECT_NE(b[0].find(listing), std::string::npos);
      EXPECT_EQ(b[1],
                "The program will now give up and\nexit from the inversion subroutine.\nPlease remove the bad datum "
                "points\nfrom your data set and try again.");
    } else {
      EXPECT_EQ(result, kOk);
      EXPECT_TRUE(boxes().empty());
    }
    std::remove(listing.c_str());
  }
}

// ---- the line search --------------------------------------------------------------------------------
// With linesearch 0 it runs (a modelling with a Jacobian into gradnew.dat)
// in iterations 1 and 2, and later only when the misfit changes less than
// convlimit percent; an applied search leaves gradarra.dat with the
// Jacobian of the line-search model and no gradnew.dat.
TEST_F(Bore4Iter, LineSearchRunsInTheFirstTwoIterationsAndRenewsTheJacobian) {
  invset.convlimit = 0.0f;
  auto t = started();
  Bore4DriverRun& r = t->r;
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    jacpaths.clear();
    jacmark = static_cast<float>(k + 1);
    ASSERT_EQ(bore4step(r), kOk);
    EXPECT_EQ(jacpaths.size(), k <= 2 ? 1u : 0u);
    if (k <= 2) {
      ASSERT_EQ(jacpaths.size(), 1u);
      EXPECT_EQ(jacpaths[0], work.file("gradnew.dat"));
      EXPECT_FALSE(plat::fileexists(work.file("gradnew.dat").c_str()));
      std::vector<float> j(static_cast<size_t>(m) * n);
      ASSERT_EQ(loadjacob(work.file("gradarra.dat").c_str(), j.data(), m, n), 0);
      EXPECT_FLOAT_EQ(j[1], static_cast<float>(G[static_cast<size_t>(n)]) * jacmark);
      // The model stands at the step the search chose (no further
      // modelling): the start moved by one step length t of 0.8 .. 1.2
      // along the change in every block.
      EXPECT_EQ(resists.back(), std::vector<float>(r.model.data(), r.model.data() + n));
      float t0 = 0, largest = 0;
      for (int b = 0; b < n; ++b) largest = std::max(largest, std::fabs(r.change[static_cast<size_t>(b)]));
      ASSERT_GT(largest, 1e-3f);
      for (int b = 0; b < n; ++b) {
        const size_t k = static_cast<size_t>(b);
        if (std::fabs(r.change[k]) < 0.2f * largest) continue;
        const float tb = std::log(r.model[k] / r.modelstart[k]) / r.change[k];
        if (t0 == 0) t0 = tb;
        EXPECT_NEAR(tb, t0, 1e-3f) << b;
      }
      EXPECT_GE(t0, 0.8f - 1e-4f);
      EXPECT_LE(t0, 1.2f + 1e-4f);
    }
    ASSERT_EQ(bore4nextnormeq(r), kOk);
  }
}

// A line-search modelling that gives no Jacobian leaves the JacobianFile
// of the iteration in place.
TEST_F(Bore4Iter, LineSearchWithoutJacobianKeepsTheOldOne) {
  auto t = started();
  Bore4DriverRun& r = t->r;
  jacpaths.clear();
  tweak = [&](BoreholeForward& f, int) {
    if (f.jacreq) {
      std::remove(f.jacpath);
      f.jacreq = 0;
    }
    return 0;
  };
  ASSERT_EQ(bore4step(r), kOk);
  tweak = nullptr;
  ASSERT_EQ(jacpaths.size(), 1u);
  std::vector<float> j(static_cast<size_t>(m) * n);
  ASSERT_EQ(loadjacob(work.file("gradarra.dat").c_str(), j.data(), m, n), 0);
  EXPECT_FLOAT_EQ(j[1], static_cast<float>(G[static_cast<size_t>(n)]));
}

// A search whose model raises the misfit: "Line search failed!" and the
// model and values of the step back bit for bit; values of the step that
// are not positive then give negres4.txt and the end of the inversion.
TEST_F(Bore4Iter, FailedLineSearchPutsTheStepBack) {
  for (bool negative : {false, true}) {
    SCOPED_TRACE(negative);
    auto t = started();
    Bore4DriverRun& r = t->r;
    ASSERT_EQ(bore4step(r), kOk);
    ASSERT_EQ(bore4nextnormeq(r), kOk);
    // Iteration 2 by hand up to its line search: the model of the step stands.
    ++r.iter;
    r.misfitstart = r.misfit;
    std::copy(r.model.data(), r.model.data() + n, r.modelstart.data());
    std::copy(r.calc.data(), r.calc.data() + m, r.calcstart.data());
    for (int b = 0; b < n; ++b) r.change[static_cast<size_t>(b)] = 0.2f * static_cast<float>(b % 3 - 1);
    applychange(n, r.modelstart.data(), r.change.data(), 1.0f, r.model.data());
    const std::vector<float> stepcalc = modelled(r.model.data());
    std::copy(stepcalc.begin(), stepcalc.end(), r.calc.data());
    if (negative) r.calc[5] = -2.0f;
    r.misfit = boremisfit(r, r.calc.data(), r.resid.data(), &r.percent);
    r.negative = negative;
    const std::vector<float> model(r.model.data(), r.model.data() + n), calc(r.calc.data(), r.calc.data() + m);
    const float misfit = r.misfit;
    tweak = [](BoreholeForward& f, int) {
      for (int i = 0; i < f.mdata; ++i) f.appres[i] *= 50.0f;
      return 0;
    };
    const int result = bore4linesearch(r);
    tweak = nullptr;
    EXPECT_TRUE(shown("Line search failed!"));
    EXPECT_EQ(std::vector<float>(r.model.data(), r.model.data() + n), model);
    EXPECT_EQ(std::vector<float>(r.calc.data(), r.calc.data() + m), calc);
    EXPECT_EQ(r.misfit, misfit);
    EXPECT_EQ(result, negative ? 1 : kOk);
    EXPECT_EQ(plat::fileexists(work.file("negres4.txt").c_str()), negative);
    if (negative) { EXPECT_EQ(r.road, kRoadCheck); }
  }
}

// ---- failures and the loop ---------------------------------------------------------------------------
// A solve that fails (no HessianFile to read the matrix from): the least-
// squares box interactively, the status line for 3 s in batch mode with the
// main window in front; a modelling error: the modelling's message. Both
// end the run without trailer.
TEST_F(Bore4Iter, SolverAndModellingFailuresEndTheRun) {
  hl::usefakeclock();  // the 3 s of the batch status line pass at once
  for (int batch : {0, 1}) {
    SCOPED_TRACE(batch);
    hl::cleartranscript();
    data(body);
    auto t = prepare();
    Bore4DriverRun& r = t->r;
    r.call.batchjobs = batch;
    ASSERT_EQ(bore4firstnormeq(r), kOk);
    r.matrixready = false;
    std::remove(r.call.hessfile.c_str());
    EXPECT_EQ(bore4step(r), 1);
    EXPECT_EQ(r.road, kRoadError);
    if (batch) {
      EXPECT_TRUE(shown("There has been an error in the least-squares subroutine."));
      EXPECT_TRUE(boxes().empty());
    } else {
      ASSERT_EQ(boxes().size(), 1u);
      EXPECT_EQ(boxes()[0].rfind("There has been an error in the\n", 0), 0u);
    }
  }
  hl::cleartranscript();
  data(body);
  auto t = prepare();
  Bore4DriverRun& r = t->r;
  r.call.batchjobs = 0;
  ASSERT_EQ(bore4firstnormeq(r), kOk);
  tweak = [](BoreholeForward&, int) { return 1; };
  EXPECT_EQ(bore4step(r), 1);
  tweak = nullptr;
  EXPECT_EQ(r.road, kRoadError);
  EXPECT_FALSE(hl::entries(plat::EventKind::beep).empty());
  EXPECT_EQ(boxes().size(), 1u);  // the modelling's message
}

// The loop: the next damping max(0.4 fmarq, dampmin); N during iteration 2
// ends after it; Esc during a modelling of iteration 2 ends the inversion
// there. Esc before an iteration: "Inversion terminated by user!".
TEST_F(Bore4Iter, NextDampingNAndEsc) {
  invset.dampinit = 0.3f;
  invset.dampmin = 0.1f;
  for (int key : {0, 1}) {
    SCOPED_TRACE(key);
    hl::cleartranscript();
    data(body);
    auto t = prepare();
    Bore4DriverRun& r = t->r;
    tweak = [&](BoreholeForward&, int) {
      if (r.iter == 2) (key == 0 ? nextflag : quitflag) = 1;
      return 0;
    };
    bore4iterate(r);
    tweak = nullptr;
    if (key == 0) {
      EXPECT_EQ(r.iter, 2);
      EXPECT_EQ(r.road, kRoadEnd);
      EXPECT_FLOAT_EQ(r.fmarq, 0.1f);  // 0.3 -> 0.12 -> 0.1
      EXPECT_TRUE(boxes().empty());
    } else {
      EXPECT_EQ(r.iter, 2);
      EXPECT_EQ(r.road, kRoadStop);
      EXPECT_EQ(resists.back(), std::vector<float>(r.model.data(), r.model.data() + n));
    }
    nextflag = quitflag = 0;
  }
  auto t = started();
  Bore4DriverRun& r = t->r;
  quitflag = 1;
  const size_t before = resists.size();
  EXPECT_EQ(bore4step(r), 1);
  EXPECT_EQ(r.road, kRoadStop);
  EXPECT_EQ(resists.size(), before);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Inversion terminated by user!"});
  quitflag = 0;
}

// A stop noticed at the end of an iteration, after its seconds are taken:
// the notice counts them once, in the iteration's own entry, and nothing
// more for the stop. Each modelling takes a second of a clock standing
// still otherwise.
TEST_F(Bore4Iter, AStopAtTheEndOfAnIterationCountsItsSecondsOnce) {
  auto t = started();
  Bore4DriverRun& r = t->r;
  hl::usefakeclock(0);
  r.clock = plat::tickcount();
  tweak = [](BoreholeForward&, int) {
    hl::advanceclock(1000);
    return 0;
  };
  ASSERT_EQ(bore4step(r), kOk);
  tweak = nullptr;
  quitflag = 1;
  EXPECT_EQ(bore4enditeration(r), 1);
  quitflag = 0;
  EXPECT_EQ(r.road, kRoadStop);
  ASSERT_EQ(r.iter, 1);
  ASSERT_GE(r.itertime[1], 1.0);
  EXPECT_EQ(runseconds(r.itertime.data(), 2, 1, r.stopseconds), r.itertime[1]);
  hl::userealclock();
}

}  // namespace

namespace {

// Every iteration appends its block to the results file after the data
// part, and the Jacobian type after iteration 1 is that of the set-up's
// modelling; a block that cannot be written ends the run without trailer.
TEST_F(Bore4Iter, EachIterationAppendsItsBlock) {
  invset.niter = 2;
  {
    data(body);
    auto t = prepare();
    Bore4DriverRun& r = t->r;
    bore4iterate(r);
    EXPECT_EQ(r.road, kRoadEnd);
    EXPECT_EQ(r.iter, 2);
    EXPECT_EQ(r.jactype, 1);
    std::string text;
    for (unsigned char ch : deconbortest::bytesof(r.resultpath)) text += static_cast<char>(ch);
    const size_t one = text.find("ITERATION 1"), two = text.find("ITERATION 2");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_EQ(text.find("ITERATION 3"), std::string::npos);
    EXPECT_GT(r.itermisfit[1], r.itermisfit[2]);
  }
  data(body);
  auto t = prepare();
  Bore4DriverRun& r = t->r;
  const size_t before = resists.size();
  // The file goes missing after its data part.
  tweak = [&](BoreholeForward&, int) {
    r.resultpath = work.file("missing/job.inv");
    return 0;
  };
  bore4iterate(r);
  tweak = nullptr;
  EXPECT_EQ(r.road, kRoadError);
  EXPECT_EQ(r.iter, 1);
  EXPECT_EQ(resists.size() - before, 2u);  // the step and its line search
}

}  // namespace
