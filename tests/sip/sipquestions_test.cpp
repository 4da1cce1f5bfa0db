// The questions of deconsip's resistivity stage and the failures inside its
// loop, through whole runs scripted headless: the iteration limit, the check
// of unusual model values (surface data only), the convergence rules, the
// rise of the misfit; a solve that fails, in its three presentations, and a
// right-hand side that cannot be formed. The modelling seam forces what the
// cases need (block values, misfits) and shows the damping factor of each
// iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/textscan.h"
#include "forward/calresisfem.h"
#include "invert/iterstep.h"
#include "invert/startmodel.h"
#include "lsq/packed.h"
#include "lsq/workfiles.h"
#include "settings/questions.h"
#include "sip/sipstagetest.h"
#include "data/servicestestutil.h"

namespace {

using namespace sipstagetest;
namespace hl = plat::headless;

class SipQuestions : public SipStage {
 protected:
  void SetUp() override {
    SipStage::SetUp();
    // No convergence rule ends a run unless a case asks for one, and the
    // damping of an iteration is 0.4 times that of the iteration before.
    invset.rmslimit = 0;
    invset.convlimit = 0;
    invset.dampmin = 1e-6f;
  }

  // What a modelling of the stages is handed: the iteration, the model (the
  // run's own array: a value changed here stands for a solve that gave it),
  // the values just modelled and whether the Jacobian was asked for.
  using Touch = std::function<void(int iter, float* model, int nblocks, float* values, int mdata, bool jacobian)>;

  // Every modelling runs the real one, notes the damping factor at the first
  // and the last modelling of each iteration (firstfmarq, lastfmarq by
  // iteration), then calls touch.
  void watch(Touch touch = nullptr) {
    auto after = [this, touch](const float* model, int n, float* values, int m, bool jacobian) {
      if (!live) return;  // the set-up's modelling
      const size_t k = static_cast<size_t>(live->iter);
      if (firstfmarq.size() <= k) {
        firstfmarq.resize(k + 1, 0.0f);
        lastfmarq.resize(k + 1, 0.0f);
        firstfmarq[k] = live->fmarq;
      }
      lastfmarq[k] = live->fmarq;
      if (touch) touch(live->iter, const_cast<float*>(model), n, values, m, jacobian);
    };
    forwardhook = [after](FwdCall& f) {
      const int rc = calresisfem(f);
      after(f.blockres, f.nblocks, f.appres, f.mdata, f.jacreq == 1);
      return rc;
    };
    cylforwardhook = [after](const CylForward& c, const float* resist, float* appres) {
      const int rc = calresfemcyl(c, resist, appres);
      after(resist, c.nblocks, appres, c.mdata, c.jacreq == 1);
      return rc;
    };
  }

  void sectordata() {
    cylinderline();
    measure(cylvalues(sectortruth()), 1.0f);
  }

  // The captions of the boxes ("B:") and dialogs ("D:") shown, in order,
  // but for the message dialog and the box captioned ignored.
  static std::vector<std::string> seen(const std::string& ignored = "") {
    std::vector<std::string> out;
    for (const auto& e : hl::transcript()) {
      if (e.kind == plat::EventKind::dialog && e.caption != kMesspDiaBox) out.push_back("D:" + e.caption);
      if (e.kind == plat::EventKind::messagebox && e.caption != ignored) out.push_back("B:" + e.caption);
    }
    return out;
  }
  static void answermore(const char* typed) {
    plat::DialogAnswer a;
    a.texts = {{kIterNumber, typed}};
    hl::answerdialog(kIterDiaBox, a);
  }

  void newcase() {
    hl::cleartranscript();
    end = EndState{};
    firstfmarq.clear();
    lastfmarq.clear();
    quitflag = 0;
  }

  std::vector<float> firstfmarq, lastfmarq;
};

// ---- the questions ---------------------------------------------------------------------------------------

// At the limit IterDiaBox asks for more iterations: 0 ends, 100 after five
// iterations gives 25 in all; a batch job asks nothing.
TEST_F(SipQuestions, TheIterationLimitAsksForMoreUpToTwentyFive) {
  struct Case {
    const char* id;
    int niter, batch;
    const char* more;  // IterDiaBox's answer (nullptr: none expected)
    int iterations, niterafter;
  };
  const Case cases[] = {
      {"1 and 0 more ends", 1, 0, "0", 1, 1},
      {"5 and 100 more give 25", 5, 0, "100", 6, 25},
      {"a batch job ends at its limit", 1, 1, nullptr, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    newcase();
    invset.niter = c.niter;
    // The first modelling after the added iterations stops the run there.
    watch([](int iter, float*, int, float*, int, bool) {
      if (iter == 6) quitflag = 1;
    });
    if (c.more) answermore(c.more);
    deconsip(c.batch ? batchcall() : interactivecall());
    EXPECT_EQ(hl::pendinganswers(), 0);
    ASSERT_EQ(end.reached, 1);
    EXPECT_EQ(end.iter, c.iterations);
    EXPECT_EQ(end.niter, c.niterafter);
    EXPECT_EQ(end.road, c.iterations > c.niter ? kRoadStop : kRoadEnd);
    const std::vector<std::string> shown = seen("Convergence Warning");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("D:") + kIterDiaBox), c.more ? 1 : 0);
  }
}

// A block below 0.02 ohm.m (or a contrast above 60000) at the end of an
// iteration is questioned once in it, on surface data only. Yes raises the
// damping by 1.5 and asks whether to go on checking; No to a warning ends
// the stage.
TEST_F(SipQuestions, UnusualModelValuesAreQuestionedOncePerIteration) {
  const int perlayer = line.g.nblay[0];
  ASSERT_GE(line.g.nlayers, 2);
  struct Case {
    const char* id;
    std::vector<std::pair<int, float>> set;  // block, value, in iterations 1 and 2
    std::vector<int> replies;
    std::vector<std::string> boxes;
    int iterations;
    float raised;  // the factor on the damping of iteration 2 from the question of iteration 1
  };
  const int y = plat::kIdYes, n = plat::kIdNo;
  const std::string warn = "B:Resistivity Warning", check = "B:Model resistivity check", quit = "B:Quit inversion?";
  const std::pair<int, float> low3 = {perlayer + 2, 0.01f}, low5 = {perlayer + 4, 0.01f};
  const Case cases[] = {
      {"Yes then No stops the checks", {low3, low5}, {y, n}, {warn, check, "D:IterDiaBox"}, 3, 1.5f},
      {"Yes then Yes asks again in the next iteration", {low3, low5}, {y, y, y, y},
       {warn, check, warn, check, "D:IterDiaBox"}, 3, 1.5f},
      {"No ends the stage", {low3}, {n}, {warn}, 1, 0},
      {"a contrast: No ends", {{0, 1.0f}, {1, 70000.0f}}, {n}, {quit}, 1, 0},
      {"a contrast: Yes goes on", {{0, 1.0f}, {1, 70000.0f}}, {y, y}, {quit, quit, "D:IterDiaBox"}, 3, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    newcase();
    invset.niter = 3;
    invset.checkres = 1;
    watch([&](int iter, float* model, int, float*, int, bool) {
      if (iter <= 2)
        for (const auto& [b, v] : c.set) model[b] = v;
    });
    for (const int r : c.replies) hl::answermessagebox(r);
    deconsip(interactivecall());
    EXPECT_EQ(hl::pendinganswers(), 0);
    // The touched model may make the misfit of iteration 2 rise: that
    // question takes its default answer.
    EXPECT_EQ(seen("Convergence Warning"), c.boxes) << hl::transcripttext();
    ASSERT_EQ(end.reached, 1);
    EXPECT_EQ(end.iter, c.iterations);
    EXPECT_EQ(end.road, kRoadEnd);
    if (c.raised > 0) {
      ASSERT_GE(firstfmarq.size(), 3u);
      EXPECT_NEAR(firstfmarq[2], 0.4f * c.raised * lastfmarq[1], 1e-6f * lastfmarq[1]);
    }
  }
  // The warning names the first low block by its number in its layer.
  newcase();
  invset.niter = 2;
  invset.checkres = 1;
  watch([&](int, float* model, int, float*, int, bool) { model[perlayer + 2] = 0.01f; });
  hl::answermessagebox(n);
  deconsip(interactivecall());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("block number\n3 at level 2 has a value of 0.010."), std::string::npos)
      << boxes()[0].text;
}

TEST_F(SipQuestions, CylinderModelsAreNotChecked) {
  sectordata();
  invset.niter = 3;
  invset.checkres = 1;
  watch([](int, float* model, int, float*, int, bool) { model[0] = 0.01f; });
  deconsip(interactivecall());
  EXPECT_EQ(seen("Convergence Warning"), std::vector<std::string>{"D:IterDiaBox"}) << hl::transcripttext();
  EXPECT_EQ(end.iter, 3);
}

// The convergence rules of iteration 2 of 3: a run of the line with the
// limits of the case and the answers to its question and dialog.
struct ConvergenceCase {
  const char* id;
  float rmslimit, convlimit;
  int batch;
  int reply;          // the Convergence Warning's answer (0: none)
  const char* typed;  // RmsDiaBox's edit (with reply Yes)
  int press;
  std::vector<std::string> seen;
  int iterations;
  float convlimitafter;
};

class SipConvergence : public SipQuestions {
 protected:
  void check(const ConvergenceCase& c) {
    SCOPED_TRACE(c.id);
    newcase();
    invset.niter = 3;
    invset.rmslimit = c.rmslimit;
    invset.convlimit = c.convlimit;
    watch();
    if (c.reply) hl::answermessagebox(c.reply);
    if (c.reply == plat::kIdYes) {
      plat::DialogAnswer a;
      a.texts = {{kRmsNewLimit, c.typed}};
      a.press = c.press;
      hl::answerdialog(kRmsDiaBox, a);
    }
    presentrms = -1;
    deconsip(c.batch ? batchcall() : interactivecall());
    EXPECT_EQ(hl::pendinganswers(), 0);
    EXPECT_EQ(seen(), c.seen) << hl::transcripttext();
    ASSERT_EQ(end.reached, 1);
    EXPECT_EQ(end.iter, c.iterations);
    EXPECT_FLOAT_EQ(end.convlimit, c.convlimitafter);
    ASSERT_GE(end.iterrms.size(), 2u);
    // The misfit fell in iteration 2; NewRmsDiaBox showed it in percent.
    EXPECT_LT(end.iterrms[1], end.iterrms[0]);
    if (c.rmslimit > 0) { EXPECT_FLOAT_EQ(presentrms, 100.0f * end.iterrms[1]); }
  }
};

// Below the RMS limit NewRmsDiaBox (in batch jobs too) shows the misfit,
// and the stage ends as it stays below.
TEST_F(SipConvergence, BelowTheRmsLimitNewRmsDiaBoxEndsTheStage) {
  const ConvergenceCase cases[] = {
      {"interactive", 30, 0, 0, 0, nullptr, 0, {"D:NewRmsDiaBox"}, 2, 0},
      {"a batch job asks it too", 30, 0, 1, 0, nullptr, 0, {"D:NewRmsDiaBox"}, 2, 0},
  };
  for (const ConvergenceCase& c : cases) check(c);
}

// A change below convlimit asks "Convergence Warning", whose Yes opens
// RmsDiaBox with the new limit clamped to 0.1 .. 20; a batch job ends there
// without a question.
TEST_F(SipConvergence, SlowConvergenceAsksForANewLimit) {
  const int y = plat::kIdYes, n = plat::kIdNo, ok = plat::kIdOk, cancel = plat::kIdCancel;
  const std::string warn = "B:Convergence Warning", rms = "D:RmsDiaBox", more = "D:IterDiaBox";
  const ConvergenceCase cases[] = {
      {"No ends", 0, 100, 0, n, nullptr, 0, {warn}, 2, 100},
      {"Yes and 50 gives 20", 0, 100, 0, y, "50", ok, {warn, rms, more}, 3, 20},
      {"Yes and 0.01 gives 0.1", 0, 100, 0, y, "0.01", ok, {warn, rms, more}, 3, 0.1f},
      {"Yes and Cancel ends", 0, 100, 0, y, "2", cancel, {warn, rms}, 2, 100},
      {"a batch job ends without asking", 0, 100, 1, 0, nullptr, 0, {}, 2, 100},
  };
  for (const ConvergenceCase& c : cases) check(c);
}

// A misfit that rose in iteration 2 (every modelling of it off by a factor
// 3) asks with the rise in percent; Yes triples the damping, No ends the
// stage, a batch job goes on unasked.
TEST_F(SipQuestions, ARiseAsksWithItsSizeAndYesTriplesTheDamping) {
  struct Case {
    int batch, reply;
    std::vector<std::string> seen;
    int iterations;
  };
  const Case cases[] = {
      {0, plat::kIdYes, {"B:Convergence Warning", "D:IterDiaBox"}, 3},
      {0, plat::kIdNo, {"B:Convergence Warning"}, 2},
      {1, 0, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    newcase();
    invset.niter = 3;
    watch([](int iter, float*, int, float* values, int m, bool) {
      if (iter == 2)
        for (int i = 0; i < m; ++i) values[i] *= 3.0f;
    });
    if (c.reply) hl::answermessagebox(c.reply);
    deconsip(c.batch ? batchcall() : interactivecall());
    EXPECT_EQ(hl::pendinganswers(), 0);
    EXPECT_EQ(seen(), c.seen) << hl::transcripttext();
    ASSERT_EQ(end.reached, 1);
    EXPECT_EQ(end.iter, c.iterations);
    ASSERT_GE(end.iterrms.size(), 2u);
    const float rise = end.iterrms[1] - end.iterrms[0];
    ASSERT_GT(rise, 0.0f);
    if (!c.batch) {
      const auto b = boxes();
      ASSERT_EQ(b.size(), 1u);
      char want[160];
      std::snprintf(want, sizeof want,
                    "There was an increase in the RMS error in\nthe last 2 iterations of %.3f percent.\n"
                    "Do you want to continue with the inversion?\n",
                    static_cast<double>(100.0f * rise));
      EXPECT_EQ(b[0].text, want);
    }
    if (c.iterations == 3) {
      ASSERT_GE(firstfmarq.size(), 4u);
      const float factor = c.reply == plat::kIdYes ? 3.0f : 1.0f;
      EXPECT_NEAR(firstfmarq[3], 0.4f * factor * lastfmarq[2], 1e-6f * lastfmarq[2]);
    }
  }
}

// ---- the damping trials through the modelling seam -------------------------------------------------------

// Iteration 1 on the surface line, its modellings in order: the first
// trial, the second, the step reduction when it runs, and the line search
// (the one with the Jacobian). The damping factor the iteration ends with
// follows the misfit of the first trial: one that fell (to 0.99 of the
// start) gives 0.381966 of it to the second trial, one that rose (values
// off by 3) 1 / 0.381966, and the second trial wins with exact values; a
// value of 0 after the step reduction multiplies it by 2.1 when the second
// trial lost (values off by 5).
TEST_F(SipQuestions, TheDampingFollowsTheMisfitOfTheTrials) {
  struct Case {
    const char* id;
    float first, second;  // factor on the values of the trial; 0: fell to 0.99 of the start
    bool zero;            // a value of 0 from the step reduction
    float factor;
  };
  const Case cases[] = {
      {"a fall", 0, 1, false, kGoldenRatio},
      {"a rise", 3, 1, false, 1 / kGoldenRatio},
      {"a value of 0", 3, 5, true, 2.1f},
  };
  invset.niter = 1;
  invset.jactype = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    newcase();
    int call = 0;
    watch([&](int, float*, int, float* values, int m, bool jacobian) {
      if (jacobian) return;
      const float* obs = sipobserved(*live);
      const float* atstart = live->a.calcwork.data();
      ++call;
      for (int i = 0; i < m; ++i) {
        if (call == 1)
          values[i] = c.first > 0 ? c.first * values[i] : obs[i] * std::pow(atstart[i] / obs[i], 0.99f);
        if (call == 2) values[i] *= c.second;
        if (call == 3 && c.zero && i == 0) values[i] = 0;
      }
    });
    deconsip(batchcall());
    ASSERT_EQ(end.reached, 1);
    EXPECT_EQ(call, c.zero ? 3 : 2);
    ASSERT_EQ(firstfmarq.size(), 2u);
    EXPECT_NEAR(lastfmarq[1], c.factor * firstfmarq[1], 1e-5f * lastfmarq[1]);
  }
}

// Iterations 1 and 2 always take the line-search step, whose modelling
// gives the Jacobian, even with the line search switched off.
TEST_F(SipQuestions, TheFirstTwoIterationsTakeTheLineSearchStep) {
  invset.niter = 2;
  invset.jactype = 1;
  invset.linesearch = 0;
  std::vector<int> jacobians;
  watch([&](int iter, float*, int, float*, int, bool jacobian) {
    if (jacobian) jacobians.push_back(iter);
  });
  deconsip(batchcall());
  ASSERT_EQ(end.reached, 1);
  EXPECT_EQ(jacobians, (std::vector<int>{1, 2}));
}

// ---- failures inside the loop ---------------------------------------------------------------------------

// The second solve of iteration 2 reads normal equations that are not
// positive definite from the HessianFile: a box interactively, in a batch
// job the status line for 3 s in front and the message dialog behind; the
// run ends without the final sections, its first iteration kept, and its
// notice says it ended by an error.
TEST_F(SipQuestions, AFailedSolveIsReportedThreeWaysAndEndsWithoutTrailer) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  enum Where { interactive, batchfront, batchbehind };
  for (const Where w : {interactive, batchfront, batchbehind}) {
    SCOPED_TRACE(w);
    newcase();
    invset.niter = 3;
    hl::setforeground(w == batchbehind ? nullptr : main);
    uint32_t failedat = 0;
    watch([&](int iter, float*, int nblocks, float*, int, bool) {
      if (iter != 2 || failedat != 0) return;
      // The message dialog of iteration 1 gave the main window back the front.
      if (w == batchbehind) hl::setforeground(nullptr);
      std::vector<double> h(static_cast<size_t>(packedsize(nblocks)), 0.0);
      for (int i = 1; i <= nblocks; ++i) h[static_cast<size_t>(packeddiag(i, nblocks))] = -1e10;
      ASSERT_EQ(savehess(live->call.hessfile.c_str(), h.data(), nblocks), 0);
      failedat = plat::tickcount();
    });
    deconsip(w == interactive ? interactivecall() : batchcall());
    ASSERT_NE(failedat, 0u);
    EXPECT_EQ(end.reached, 0);
    const std::string text = results();
    EXPECT_EQ(count(text, "ITERATION 1"), 1);
    EXPECT_EQ(count(text, "ITERATION 2"), 0);
    EXPECT_EQ(count(text, "Finite-element method"), 0);
    const auto b = boxes();
    ASSERT_EQ(b.size(), w == interactive ? 1u : 0u);
    if (w == interactive) {
      EXPECT_EQ(b[0].caption, "Error Message");
      EXPECT_EQ(b[0].text.rfind("There has been an error in the\n", 0), 0u) << b[0].text;
    }
    EXPECT_EQ(hasstatus("There has been an error in the least-squares subroutine."), w == batchfront);
    if (w == batchfront) { EXPECT_GE(plat::tickcount() - failedat, 3000u); }
    const auto texts = hl::texts(plat::EventKind::text);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Error in least-squares subroutine."), w == batchbehind ? 1 : 0);
    // The notice at the end says so, in the status line or the message dialog.
    EXPECT_TRUE(hasstatus("Inversion ended by an error.") ||
                std::count(texts.begin(), texts.end(), "Inversion of data set ended by an error.") == 1);
    EXPECT_FALSE(hasstatus("Inversion Completed"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Inversion of data set completed."), 0);
  }
  hl::setforeground(main);
}

// Out of core (storage level 3) the right-hand side streams the new
// Jacobian from its file: a file cut short by the modelling takes the road
// of the normal equations' failure.
TEST_F(SipQuestions, ARightHandSideThatCannotBeFormedEndsTheRun) {
  invset.niter = 2;
  invset.jactype = 1;
  int level = 0;
  watch([&](int iter, float*, int, float*, int, bool jacobian) {
    level = live->lsqmethod;
    if (iter == 1 && jacobian) {
      const std::string& path = live->call.jacnewfile;
      std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    }
  });
  // deconsip's own steps, with the free memory of exactly the normal
  // equations and the data vectors once the set-up is done.
  const int m = line.s.mdata, nb = line.g.nblocks;
  DriverRun run(DriverKind::sip, batchcall());
  driverentry(run);
  ASSERT_EQ(sipsetup(run), kOk);
  memlimit = memused + 4 * (2 * m + 2 * nb) + storagesizes(m, nb, 2 * m).B;
  ASSERT_EQ(sipstart(run), kOk);
  sipstages.stages(run);
  driverexit(run);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(end.reached, 0);
  const auto b = boxes();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back().text, "Error in normal equations calculation!");
  EXPECT_EQ(b.back().caption, "Message");
  EXPECT_EQ(count(results(), "Finite-element method"), 0);
}

}  // namespace
