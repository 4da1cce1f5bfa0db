// deconsip's resistivity stage and the end of its runs: inversions of
// synthetic data from known models (a cylinder of 12 electrodes with a
// conductive outer sector, measured with either sign; a homogeneous
// cylinder; a line of 16 electrodes against the reference model with a
// resistive block), the step reduction and the line search seen through the
// modelling seam, the failures of a modelling and of the Jacobian's rename,
// a stop, the final redraw and a trailer that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "forward/calresisfem.h"
#include "invert/iterstep.h"
#include "settings/questions.h"
#include "sip/colecolestage.h"
#include "sip/colecoletestutil.h"
#include "sip/colecolework.h"
#include "sip/sipstagetest.h"

namespace {

using namespace sipstagetest;
namespace hl = plat::headless;

// ---- inversions of known models ------------------------------------------------------------

TEST_F(SipStage, ACylinderWithAConductiveSectorIsFoundWithEitherSignOfItsData) {
  cylinderline();
  const std::vector<float> truth = sectortruth();
  const std::vector<float> modelled = cylvalues(truth);
  invset.niter = 4;
  for (const float sign : {-1.0f, 1.0f}) {
    SCOPED_TRACE(sign);
    end = EndState{};
    measure(modelled, sign);
    // Every iteration of cylinder data takes the line-search step: its
    // modelling is the one that asks for the Jacobian.
    int jacobians = 0;
    cylforwardhook = [&](const CylForward& c, const float* resist, float* appres) {
      jacobians += c.jacreq == 1 ? 1 : 0;
      return calresfemcyl(c, resist, appres);
    };
    EXPECT_EQ(deconsip(batchcall()), 1);
    ASSERT_EQ(end.reached, 1);
    EXPECT_GE(end.iter, 3);
    EXPECT_EQ(jacobians, 1 + end.iter);  // the first Jacobian, then one per iteration
    EXPECT_LT(end.rmslog, 0.25f * startrms);
    for (size_t k = 1; k < end.iterrms.size(); ++k) EXPECT_LE(end.iterrms[k], end.iterrms[k - 1] * 1.001f);
    // The outer ring, which the data see best, moves toward the truth.
    const size_t outer = 2 * kElectrodes;
    EXPECT_LT(logdistance(end.model, truth, outer), 0.8 * logdistance(start, truth, outer));
    // The conductive sector is the conductive part of the outer ring.
    double sector = 0, rest = 0;
    for (int b = 0; b < 2 * kElectrodes; ++b) (b < 6 ? sector : rest) += std::log(end.model[static_cast<size_t>(b)]);
    EXPECT_LT(sector / 6, rest / 18 - 0.5);
    // One results block per iteration, then the trailer with the data in ohm.
    const std::string text = results();
    EXPECT_EQ(count(text, "ITERATION "), end.iter);
    EXPECT_EQ(count(text, "Finite-element method was used in forward modelling."), 1);
  }
}

TEST_F(SipStage, AHomogeneousCylinderKeepsAUniformModel) {
  cylinderline();
  const std::vector<float> truth(static_cast<size_t>(line.g.nblocks), 35.0f);
  measure(cylvalues(truth), 1.0f);
  invset.niter = 2;
  EXPECT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(end.reached, 1);
  for (const float v : end.model) EXPECT_NEAR(v, 35.0f, 0.35f);
}

TEST_F(SipStage, ASurfaceLineAgainstTheReferenceModelFindsItsResistiveBlock) {
  sixteenelectrodes();
  // The data of the truth come from a first run's own modelling.
  std::vector<float> truth, synthetic;
  const auto stages = sipstages.stages;
  sipstages.stages = [&](DriverRun& run) {
    const ModelGeometry& g = *run.call.model;
    truth.assign(static_cast<size_t>(run.nblocks), 50.0f);
    int first = 0;
    for (int l = 0; l < 3; ++l) {
      const int across = g.nblay[static_cast<size_t>(l)];
      if (l >= 1) {
        truth[static_cast<size_t>(first + across / 2)] = 500.0f;
        truth[static_cast<size_t>(first + across / 2 - 1)] = 500.0f;
      }
      first += across;
    }
    synthetic.assign(static_cast<size_t>(run.mdata), 0.0f);
    int jacreq = 0;
    ASSERT_EQ(sipmodel(run, truth.data(), jacreq, synthetic.data()), 0);
  };
  invset.refmodel = 1;
  invset.refmodfactor = 1.0f;
  deconsip(batchcall());
  ASSERT_FALSE(synthetic.empty());
  for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = synthetic[static_cast<size_t>(i)];

  sipstages.stages = stages;
  invset.niter = 3;
  EXPECT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(end.reached, 1);
  EXPECT_EQ(end.iter, 3);
  EXPECT_LT(end.rmslog, 0.5f * startrms);
  EXPECT_LT(logdistance(end.model, truth), logdistance(start, truth));
  const std::string text = results();
  EXPECT_EQ(count(text, "REFERENCE MODEL USED"), 2);
  EXPECT_EQ(count(text, "Blocks sensitivity and uncertainity values"), 1);
  EXPECT_EQ(count(text, "\nIteration  Time for this iteration"), 1);
}

// A spectral-IP run, its complex modellings left out after the first two:
// the trailer's time table has one line per resistivity iteration (the
// spectral-IP stage counts its own in the counter), and its minimum damping
// factor is that stage's floor, dampmin x 0.1 r / dampinit with r = 1 the
// misfit the stage starts from: 0.04 x 0.1 / 0.2 = 0.020.
TEST_F(SipStage, ASpectralRunReportsTheResistivityIterationsAndTheStageFloor) {
  for (int i = 0; i < line.s.mdata; ++i)
    line.s.ares[static_cast<size_t>(i)] = 40.0f + 10.0f * std::sin(static_cast<float>(i));
  colecoletest::homogeneous(line.s, colecoletest::kTau, colecoletest::kC);
  invset.showsections = 0;
  invset.niter = 4;
  invset.dampinit = 0.2f;
  invset.dampmin = 0.04f;
  int resiterations = -1, spectraliterations = -1;
  sipstages.spectralstage = [&](DriverRun& r) {
    resiterations = r.iter;
    int calls = 0;
    sipmodelhook = [&calls](int, int) { return ++calls <= 2 ? 0 : kSipModelLeftOut; };
    sipmisfithook = [&r](int, float) { return 1.0f - 0.05f * static_cast<float>(r.iter); };
    const int rc = spectralstage(r);
    sipmodelhook = nullptr;
    sipmisfithook = nullptr;
    spectraliterations = r.iter;
    return rc;
  };
  EXPECT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(end.reached, 1);
  ASSERT_GE(resiterations, 2);
  EXPECT_EQ(spectraliterations, 9);
  const std::string text = results();
  EXPECT_NE(text.find("MINIMUM DAMPING FACTOR  0.020"), std::string::npos);
  EXPECT_EQ(text.find("MINIMUM DAMPING FACTOR  0.040"), std::string::npos);
  // The rows of the time table, up to the blank line after it.
  const size_t table = text.find("Iteration  Time for this iteration");
  ASSERT_NE(table, std::string::npos);
  std::vector<int> rows;
  size_t at = text.find('\n', table) + 1;
  for (size_t next = text.find('\n', at); next != std::string::npos; at = next + 1, next = text.find('\n', at)) {
    std::string row = text.substr(at, next - at);
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.empty()) break;
    rows.push_back(std::stoi(row));
  }
  std::vector<int> expected;
  for (int k = 1; k <= resiterations; ++k) expected.push_back(k);
  EXPECT_EQ(rows, expected);
}

TEST_F(SipStage, IterationsWithoutANewJacobianKeepThePresentOne) {
  // A surface run whose Jacobian is estimated (jactype 0) models none in its
  // iterations: the first Jacobian serves every solve.
  for (int i = 0; i < line.s.mdata; ++i)
    line.s.ares[static_cast<size_t>(i)] = 40.0f + 10.0f * std::sin(static_cast<float>(i));
  invset.jactype = 0;
  invset.niter = 2;
  std::string first, last;
  const auto stages = sipstages.stages;
  sipstages.stages = [&](DriverRun& run) {
    first = resultstest::filetext(run.call.jacfile);
    stages(run);
  };
  beforefinal = [&](DriverRun& run) { last = resultstest::filetext(run.call.jacfile); };
  int jacobians = 0;
  forwardhook = [&](FwdCall& f) {
    jacobians += f.jacreq == 1 ? 1 : 0;
    return calresisfem(f);
  };
  EXPECT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(end.reached, 1);
  EXPECT_EQ(end.road, kRoadEnd);
  EXPECT_EQ(end.iter, 2);
  EXPECT_EQ(jacobians, 1);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(last, first);
}

// ---- the step through the modelling seam -----------------------------------------------------

TEST(SipStageRules, TheSecondDampingFactorFollowsTheMisfit) {
  struct Case {
    bool fell;
    float percent, expected;
  } cases[] = {{true, 5.0f, 0.381966f * 0.2f}, {false, 5.0f, 0.2f / 0.381966f}, {true, -1.0f, 1.0f},
               {false, 0.0f, 1.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(trialdampingfactor(0.2f, c.fell && c.percent > 0, c.percent), c.expected, 1e-6f);
}

TEST_F(SipStage, ARisingMisfitShortensTheChangeByTheGoldenRatio) {
  cylinderline();
  measure(cylvalues(sectortruth()), 1.0f);
  invset.niter = 1;
  // The two trials of iteration 1 model values far from the data, so that
  // the misfit rises and the step is reduced.
  std::vector<std::vector<float>> models;
  int call = 0;
  cylforwardhook = [&](const CylForward& c, const float* resist, float* appres) {
    const int rc = calresfemcyl(c, resist, appres);
    ++call;
    if (call == 1 || c.jacreq == 1) return rc;
    models.emplace_back(resist, resist + c.nblocks);
    const float off = call == 2 ? 3.0f : call == 3 ? 5.0f : 1.0f;
    for (int i = 0; i < c.mdata; ++i) appres[i] *= off;
    return rc;
  };
  EXPECT_EQ(deconsip(batchcall()), 1);
  ASSERT_GE(models.size(), 3u);
  // The first trial's change scaled by 0.381966: block ratios within the
  // model follow it whatever the model of the start.
  const std::vector<float>& first = models[0];
  const std::vector<float>& reduced = models[2];
  for (size_t b = 1; b < first.size(); ++b)
    EXPECT_NEAR(std::log(reduced[b] / reduced[0]), kGoldenRatio * std::log(first[b] / first[0]), 1e-4);
}

// ---- failures and stops ---------------------------------------------------------------------------

TEST_F(SipStage, AFailedModellingEndsTheRunWithItsMessageAndNoTrailer) {
  cylinderline();
  measure(cylvalues(sectortruth()), 1.0f);
  invset.niter = 2;
  int call = 0;
  cylforwardhook = [&](const CylForward& c, const float* resist, float* appres) {
    return ++call == 2 ? 7 : calresfemcyl(c, resist, appres);
  };
  deconsip(batchcall());
  EXPECT_EQ(end.reached, 0);
  EXPECT_TRUE(hasstatus("There has been an error in calculating the apparent resistivity values"));
  EXPECT_EQ(count(results(), "Finite-element method"), 0);
}

TEST_F(SipStage, AStopAtACheckEndsWithTheTrailer) {
  cylinderline();
  measure(cylvalues(sectortruth()), 1.0f);
  invset.niter = 3;
  int call = 0;
  cylforwardhook = [&](const CylForward& c, const float* resist, float* appres) {
    if (++call == 4) quitflag = 1;  // during iteration 1: its next check stops
    return calresfemcyl(c, resist, appres);
  };
  // The file as the final sections leave it: the data part still waits
  // beside the name for its first block.
  std::string waiting;
  afterfinal = [&](DriverRun& run) { waiting = resultstest::filetext(resultstest::waitingfile(run.resultpath)); };
  deconsip(batchcall());
  const std::string path = out.file("job.inv");
  EXPECT_TRUE(hasbox("Inversion terminated by user!"));
  ASSERT_EQ(end.reached, 1);
  EXPECT_EQ(end.road, kRoadStop);
  EXPECT_EQ(count(waiting, "Finite-element method was used in forward modelling."), 1);
  // Stopped before its first block: the file holds no iteration, never
  // reaches its name, and the results are not handed back.
  EXPECT_EQ(count(waiting, "ITERATION"), 0);
  EXPECT_FALSE(plat::fileexists(path.c_str()));
  EXPECT_EQ(resultstest::waitingfile(path), "");
  EXPECT_EQ(resultfile, "");
}

TEST_F(SipStage, AJacobianThatCannotBeRenamedEndsTheRun) {
  cylinderline();
  measure(cylvalues(sectortruth()), 1.0f);
  invset.niter = 2;
  const std::string jacfile = work.file("gradarra.dat");
  int call = 0;
  cylforwardhook = [&](const CylForward& c, const float* resist, float* appres) {
    const int rc = calresfemcyl(c, resist, appres);
    if (++call > 1 && c.jacreq == 1) {
      // A folder in the Jacobian's place takes no file.
      std::filesystem::remove(jacfile);
      std::filesystem::create_directories(jacfile + "/kept");
    }
    return rc;
  };
  deconsip(batchcall());
  EXPECT_EQ(end.reached, 0);
  EXPECT_TRUE(hasbox("in renaming Jacobian matrix file\n" + work.file("gradnew.dat") + "\n" + jacfile + "!"));
  std::filesystem::remove_all(jacfile);
}

// The Jacobian of iteration 1 cut short in its file: besides loadjacob's own
// message the run names both files of the renewal, and ends without trailer.
TEST_F(SipStage, AJacobianThatCannotBeLoadedEndsTheRun) {
  for (int i = 0; i < line.s.mdata; ++i)
    line.s.ares[static_cast<size_t>(i)] = 40.0f + 10.0f * std::sin(static_cast<float>(i));
  invset.niter = 2;
  int jacobians = 0;
  forwardhook = [&](FwdCall& f) {
    const int rc = calresisfem(f);
    if (f.jacreq == 1 && ++jacobians == 2) std::filesystem::resize_file(f.jacpath, 4);
    return rc;
  };
  deconsip(batchcall());
  EXPECT_EQ(end.reached, 0);
  const std::string jacfile = work.file("gradarra.dat");
  EXPECT_TRUE(hasbox("Error 1 in loading Jacobian matrix file\n" + work.file("gradnew.dat") + "\n" + jacfile + "!"));
  EXPECT_EQ(count(results(), "Finite-element method"), 0);
}

TEST_F(SipStage, ATrailerThatCannotBeWrittenIsReportedAsAnError) {
  cylinderline();
  measure(cylvalues(sectortruth()), 1.0f);
  invset.niter = 1;
  hl::setforeground(main);
  beforefinal = [](DriverRun&) { plat::failwritesafter(0); };
  afterfinal = [](DriverRun&) { plat::failwritesafter(-1); };
  deconsip(batchcall());
  ASSERT_EQ(end.reached, 1);
  EXPECT_TRUE(hasstatus("Inversion ended by an error."));
  EXPECT_FALSE(hasstatus("Inversion Completed"));
  EXPECT_EQ(count(results(), "ITERATION 1"), 1);  // the blocks stay
}

// ---- the final redraw ---------------------------------------------------------------------------

TEST_F(SipStage, TheFinalLineFollowsAQuestionAfterMoreThanOneIteration) {
  cylinderline();
  measure(cylvalues(sectortruth()), 1.0f);
  invset.showsections = 0;
  hl::setforeground(main);
  for (const int niter : {1, 2}) {
    SCOPED_TRACE(niter);
    invset.niter = niter;
    hl::cleartranscript();
    plat::DialogAnswer none;
    none.texts = {{kIterNumber, "0"}};
    none.press = plat::kIdOk;
    hl::answerdialog(kIterDiaBox, none);
    resultfile = out.file("final" + std::to_string(niter) + ".inv");
    hl::answerfiledialog(resultfile);
    deconsip(call());
    int finals = 0;
    for (const auto& t : hl::texts(plat::EventKind::text)) finals += t.rfind("Final Iteration ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(finals, niter > 1 ? 1 : 0);
  }
}

}  // namespace
