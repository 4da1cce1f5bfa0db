// The end of an iteration: the questions whether to go on, the model check,
// the damping of the next iteration, the Next and Esc keys, and the results
// block with the bookkeeping of the iteration.
#include <cmath>
#include <cstdio>
#include <string>

#include "frame/mainframe.h"
#include "invert/iterationtestutil.h"
#include "invert/resultsscan.h"
#include "settings/questions.h"

namespace {

namespace hl = plat::headless;
using drivertest::IterationTest;

// Each test puts a run at a chosen iteration through `prepare`, with the misfit before and after
// it, scripts the user's replies, and calls `enditeration`. The return value says whether to go on
// (kOk) or stop (1), and `run.road` tells the caller which way out to take. The remaining evidence
// comes from the transcript of boxes, dialogs and beeps, from the damping and settings left in the
// run, and from the files on disk. Replies must be scripted before the call that asks for them,
// and the transcript is cleared between cases so that counts start from zero.
class EndIteration : public IterationTest {
 protected:
  static std::vector<std::string> dialogs() { return hl::texts(plat::EventKind::dialog); }
  // Captions come back in the order the boxes were shown, so comparing the whole vector checks the
  // sequence of questions as well as their number.
  static std::vector<std::string> captions() {
    std::vector<std::string> c;
    for (const auto& e : boxes()) c.push_back(e.caption);
    return c;
  }
  static size_t beeps() { return hl::entries(plat::EventKind::beep).size(); }
  // The name decides which control receives the text: the iteration count for IterDiaBox, the new
  // limit for any other dialog. With `typed` null no text is entered and just the button is
  // pressed.
  static void answerdialog(const char* name, const char* typed, int press) {
    plat::DialogAnswer a;
    // Wrapping kIterDiaBox in a std::string compares characters; comparing two `const char*` would
    // compare addresses.
    if (typed) a.texts = {{name == std::string(kIterDiaBox) ? kIterNumber : kRmsNewLimit, typed}};
    a.press = press;
    hl::answerdialog(name, a);
  }
};

// The cases fix the order of the questions: the iteration limit first, then the change of the
// misfit. They also show what each reply does to the limit, to the convergence limit and to the
// damping.
TEST_F(EndIteration, AsksTheQuestionsOfTheLimitAndOfConvergence) {
  struct Case {
    const char* id;
    int iter, niter;
    float rmspre, rmslog;
    int batch;
    std::vector<int> replies;     // message boxes, in order
    const char* more;             // IterDiaBox text (nullptr: not scripted)
    const char* limit;            // RmsDiaBox text
    int result;                   // of enditeration
    std::vector<std::string> seen;  // dialogs and boxes in order ("D:" a dialog, "B:" a box caption)
    int niterafter;
    float convlimitafter;
    // Tells where the run stopped: 0.1 means it ended before the damping was lowered, 0.04 that
    // the lowering was reached. Batch mode at the limit still gives 0.04 although it returns 1,
    // whereas convergence in batch mode leaves 0.1.
    float fmarqafter;
    size_t beeps;
  };
  const float dampend = 0.04f;  // 0.4 x 0.1
  // A request for more iterations is capped at 20, so 30 typed at iteration 5 gives 5 + 20 = 25. A
  // misfit going from 0.10 to 0.097 changed by 3 percent, below the limit of 5, and counts as
  // convergence. After an accepted increase the damping is tripled before it is lowered: 0.1 x 3 x
  // 0.4 = 0.12.
  const Case cases[] = {
      {"limit first, 0 ends after 5", 5, 5, 0.10f, 0.097f, 0, {}, "0", nullptr, 1, {"D:IterDiaBox"}, 5, 5, 0.1f, 0},
      {"30 more gives 25, then convergence", 5, 5, 0.10f, 0.097f, 0, {plat::kIdNo}, "30", nullptr, 1,
       {"D:IterDiaBox", "B:Convergence Warning"}, 25, 5, 0.1f, 0},
      {"convergence: Yes and \"abc\" gives 0.1", 3, 5, 0.10f, 0.097f, 0, {plat::kIdYes}, nullptr, "abc", kOk,
       {"B:Convergence Warning", "D:RmsDiaBox"}, 5, 0.1f, dampend, 0},
      {"convergence in batch mode ends silently", 3, 5, 0.10f, 0.097f, 2, {}, nullptr, nullptr, 1, {}, 5, 5, 0.1f, 0},
      {"RMS increase: Yes triples the damping", 3, 5, 0.10f, 0.12f, 0, {plat::kIdYes}, nullptr, nullptr, kOk,
       {"B:Convergence Warning"}, 5, 5, 0.4f * 0.3f, 1},
      {"RMS increase: No ends", 3, 5, 0.10f, 0.12f, 0, {plat::kIdNo}, nullptr, nullptr, 1, {"B:Convergence Warning"},
       5, 5, 0.1f, 1},
      {"RMS increase in batch mode: a beep only", 3, 5, 0.10f, 0.12f, 2, {}, nullptr, nullptr, kOk, {}, 5, 5, dampend,
       1},
      {"equal misfits ask nothing", 3, 5, 0.10f, 0.10f, 0, {}, nullptr, nullptr, kOk, {}, 5, 5, dampend, 0},
      {"iteration 1 tests nothing", 1, 5, 0.10f, 0.12f, 0, {}, nullptr, nullptr, kOk, {}, 5, 5, dampend, 0},
      {"batch mode at the limit ends without asking", 5, 5, 0.10f, 0.12f, 2, {}, nullptr, nullptr, 1, {}, 5, 5,
       dampend, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hl::cleartranscript();
    resultfile = out.file("job.inv");
    line.s.ntime = 1;
    DriverRun& run = prepare(DriverKind::resistivity, c.iter, c.niter, c.rmspre, c.rmslog);
    run.call.batchjobs = c.batch;
    for (int r : c.replies) hl::answermessagebox(r);
    if (c.more) answerdialog(kIterDiaBox, c.more, plat::kIdOk);
    if (c.limit) answerdialog(kRmsDiaBox, c.limit, plat::kIdOk);
    EXPECT_EQ(enditeration(run), c.result);
    // Ending by a reply or by the limit is an ordinary end, so the road is the same whether the
    // call returned 0 or 1.
    EXPECT_EQ(run.road, kRoadEnd);
    // Dialogs and boxes are merged into one list because their relative order matters: the limit's
    // dialog must come before the convergence box.
    std::vector<std::string> seen;
    for (const auto& e : hl::transcript()) {
      if (e.kind == plat::EventKind::dialog) seen.push_back("D:" + e.caption);
      if (e.kind == plat::EventKind::messagebox) seen.push_back("B:" + e.caption);
    }
    EXPECT_EQ(seen, c.seen) << hl::transcripttext();
    EXPECT_EQ(run.set.niter, c.niterafter);
    EXPECT_FLOAT_EQ(run.set.convlimit, c.convlimitafter);
    EXPECT_FLOAT_EQ(run.fmarq, c.fmarqafter);
    EXPECT_EQ(beeps(), c.beeps);
    // A scripted reply left over would mean that an expected question was not asked, and it could
    // answer a question of the next case.
    EXPECT_EQ(hl::pendinganswers(), 0);
  }
}

// The two questions measure the change differently. An increase is given as a plain difference,
// (0.12 - 0.10) x 100 = 2.000 percent, while convergence is given relative to the previous misfit.
TEST_F(EndIteration, QuestionTextsCarryTheChangeOfTheMisfit) {
  DriverRun& run = prepare(DriverKind::resistivity, 3, 5, 0.10f, 0.12f);
  hl::answermessagebox(plat::kIdYes);
  enditeration(run);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("the last 2 iterations of 2.000 percent."), std::string::npos) << boxes()[0].text;
  EXPECT_EQ(boxes()[0].flags, plat::kMbYesNo | plat::kMbIconQuestion);

  hl::cleartranscript();
  DriverRun& again = prepare(DriverKind::resistivity, 3, 5, 0.10f, 0.097f);
  hl::answermessagebox(plat::kIdNo);
  enditeration(again);
  ASSERT_EQ(boxes().size(), 1u);
  // |0.10 - 0.097| x 100 / 0.10 = 3 percent against the limit of 5.
  EXPECT_NE(boxes()[0].text.find("2 iterations was 3.0 percent."), std::string::npos) << boxes()[0].text;
  EXPECT_NE(boxes()[0].text.find("set at 5.0 percent."), std::string::npos);
}

// Two boxes belong to one warning: whether to go on with the inversion, and whether to keep
// checking in later iterations. The second answer is held in `run.set.checkres`.
TEST_F(EndIteration, ChecksTheModelOncePerIterationUntilTheUserDeclines) {
  DriverRun& run = prepare(DriverKind::resistivity, 2, 6, 0.10f, 0.09f);
  run.set.checkres = 1;
  run.a.model[4] = 0.01f;   // block 1 of layer 2 (layer 1 holds 4 blocks)
  run.a.model[7] = 0.005f;   // a later one; the first warning ends the scan
  hl::answermessagebox(plat::kIdYes);  // go on
  hl::answermessagebox(plat::kIdYes);  // keep checking
  EXPECT_EQ(enditeration(run), kOk);
  ASSERT_EQ(captions(), (std::vector<std::string>{"Resistivity Warning", "Model resistivity check"}));
  EXPECT_NE(boxes()[0].text.find("block number\n1 at level 2 has a value of 0.010."), std::string::npos)
      << boxes()[0].text;
  // Going on after a low value raises the damping by half before the usual lowering: 0.1 x 1.5 x
  // 0.4 = 0.06.
  EXPECT_FLOAT_EQ(run.fmarq, 0.4f * 0.15f);
  EXPECT_EQ(run.set.checkres, 1);

  // The next iteration asks again; No to further checks ends them for the run.
  hl::cleartranscript();
  // The previous call left the new Jacobian under the name of the current one, so another must be
  // made before the next iteration can end.
  newjacobian(run);
  run.iter = 3;
  hl::answermessagebox(plat::kIdYes);
  hl::answermessagebox(plat::kIdNo);
  EXPECT_EQ(enditeration(run), kOk);
  EXPECT_EQ(captions().size(), 2u);
  EXPECT_EQ(run.set.checkres, 0);

  hl::cleartranscript();
  newjacobian(run);
  run.iter = 4;
  // A contrast of 70000 would bring up a warning if checks were still on; with `checkres` at 0 no
  // box may appear.
  run.a.model[0] = 1.0f;
  run.a.model[1] = 70000.0f;
  EXPECT_EQ(enditeration(run), kOk);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(EndIteration, ModelWarningsByValueAndContrast) {
  struct Case {
    const char* id;
    std::vector<std::pair<int, float>> set;  // block (0-based), value
    int reply;
    const char* caption;
    const char* text;  // a piece of the text
    int result;
  };
  // Indices count through the layers, which hold 4, 3, 3, 2, 2 and 2 blocks. Index 12 follows the
  // 4 + 3 + 3 + 2 = 12 blocks of the first four layers, hence block 1 at level 5.
  const Case cases[] = {
      {"high value", {{12, 250000.0f}}, plat::kIdNo, "Resistivity Warning", "block number 1\nat level 5 has a value of 250000.",
       1},
      {"contrast of 70000", {{0, 1.0f}, {1, 70000.0f}}, plat::kIdNo, "Quit inversion?", "more than 60000 times", 1},
      {"contrast, Yes goes on", {{0, 1.0f}, {1, 70000.0f}}, plat::kIdYes, "Quit inversion?", "60000", kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hl::cleartranscript();
    DriverRun& run = prepare(DriverKind::resistivity, 2, 6, 0.10f, 0.09f);
    run.set.checkres = 1;
    for (const auto& [b, v] : c.set) run.a.model[static_cast<size_t>(b)] = v;
    hl::answermessagebox(c.reply);
    EXPECT_EQ(enditeration(run), c.result);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, c.caption);
    EXPECT_NE(boxes()[0].text.find(c.text), std::string::npos) << boxes()[0].text;
  }
  // 60000 times exactly is no warning, and batch mode checks nothing.
  for (int batch : {0, 2}) {
    hl::cleartranscript();
    DriverRun& run = prepare(DriverKind::resistivity, 2, 6, 0.10f, 0.09f);
    run.call.batchjobs = batch;
    run.set.checkres = 1;
    // Interactive mode gets a ratio of exactly 60000, which shows that the test is strictly
    // greater. Batch mode gets 60000 / 0.001, far beyond the limit, and must still stay silent.
    run.a.model[0] = batch ? 0.001f : 1.0f;
    run.a.model[1] = 60000.0f;
    EXPECT_EQ(enditeration(run), kOk);
    EXPECT_TRUE(boxes().empty()) << batch;
  }
}

// The lowered damping is 0.4 times the old one, but not below a floor. For 0.02 that gives 0.008,
// which is raised to 0.015 or kept if the floor is 0.005. kalvrn7 takes the floor from
// `dampfloor`, kalvrn8 from `dampmin`; with the filter on the model, kalvrn8's floor also shrinks
// by 0.975 per iteration, about 0.01356 at iteration 4.
TEST_F(EndIteration, LowersTheDampingToItsFloor) {
  struct Case {
    const char* id;
    DriverKind kind;
    float fmarq, floor, dampmin;
    int filtertype, iter;
    float expected;
  };
  const Case cases[] = {
      {"kalvrn7: 0.4 x 0.1", DriverKind::resistivity, 0.1f, 0.015f, 0.015f, 0, 3, 0.04f},
      {"kalvrn7: 0.02 raised to the floor", DriverKind::resistivity, 0.02f, 0.015f, 0.015f, 0, 3, 0.015f},
      {"kalvrn7: a lowered floor", DriverKind::resistivity, 0.02f, 0.005f, 0.015f, 0, 3, 0.008f},
      {"kalvrn8: raised to dampmin", DriverKind::ip, 0.02f, 0.005f, 0.015f, 0, 4, 0.015f},
      {"kalvrn8 with the filter on the model", DriverKind::ip, 0.02f, 0.015f, 0.015f, 1, 4,
       0.015f * 0.975f * 0.975f * 0.975f * 0.975f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    DriverRun& run = prepare(c.kind, c.iter, 8, 0.10f, 0.099f);
    run.fmarq = c.fmarq;
    run.dampfloor = c.floor;
    run.set.dampmin = c.dampmin;
    run.set.filtertype = run.filtertypesaved = c.filtertype;
    run.set.convlimit = 0.5f;  // 1 percent is no convergence
    // The kalvrn8 cases start with the Jacobian already under the current name and none under the
    // new one.
    if (c.kind == DriverKind::ip) {
      ASSERT_EQ(std::rename(run.call.jacnewfile.c_str(), run.call.jacfile.c_str()), 0);
    }
    EXPECT_EQ(enditeration(run), kOk) << hl::transcripttext();
    EXPECT_NEAR(run.fmarq, c.expected, 1e-7);
  }
}

// The first iteration runs with a filter type of 0 while the user's choice waits in
// `filtertypesaved`; the end of that iteration must restore it, or later iterations would keep
// using 0.
TEST_F(EndIteration, FirstIterationUsesFiltertypeZeroAndPutsTheSettingBack) {
  DriverRun& run = prepare(DriverKind::resistivity, 1, 5, 0.2f, 0.1f);
  run.filtertypesaved = 1;
  run.set.filtertype = 0;  // as the first iteration's step uses it
  run.jacmode = 2;
  run.set.jactype = 2;
  run.set.jaciter = 3;
  EXPECT_EQ(enditeration(run), kOk);
  EXPECT_EQ(run.set.filtertype, 1);
  EXPECT_EQ(run.set.jactype, 2);  // the mode the first iteration used
  EXPECT_EQ(run.jacmode, 2);      // still recalculated up to jaciter
}

// The keys act at different points. N lets the questions and the preparation of the next iteration
// run first and then ends normally; Esc is seen before the misfit questions, so the same increase
// from 0.10 to 0.12 brings up just the termination message.
TEST_F(EndIteration, NextEndsAfterThePreparationAndEscAtTheStopCheck) {
  {
    SCOPED_TRACE("N");
    DriverRun& run = prepare(DriverKind::resistivity, 3, 5, 0.10f, 0.12f);
    nextflag = 1;
    hl::answermessagebox(plat::kIdYes);
    EXPECT_EQ(enditeration(run), 1);
    EXPECT_EQ(run.road, kRoadEnd);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Convergence Warning"}));
    // The Jacobian of the next iteration was prepared and the damping lowered.
    EXPECT_TRUE(std::filesystem::exists(run.call.jacfile));
    EXPECT_FALSE(std::filesystem::exists(run.call.jacnewfile));
    EXPECT_FLOAT_EQ(run.fmarq, 0.4f * 0.3f);
    EXPECT_EQ(nextflag, 1);  // the later stages still see it
    nextflag = 0;
  }
  {
    SCOPED_TRACE("Esc");
    hl::cleartranscript();
    DriverRun& run = prepare(DriverKind::resistivity, 3, 5, 0.10f, 0.12f);
    // The size is taken before the call because the results file already exists; an equal size
    // afterwards shows that nothing was appended.
    const auto before = std::filesystem::file_size(run.resultpath);
    quitflag = 1;
    EXPECT_EQ(enditeration(run), 1);
    EXPECT_EQ(run.road, kRoadStop);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Inversion terminated by user!");
    EXPECT_EQ(boxes()[0].caption, "Message");
    EXPECT_EQ(std::filesystem::file_size(run.resultpath), before);  // no block of the stopped iteration
    quitflag = 0;
  }
}

// The clock counts milliseconds and the stored time is in seconds: 3500 - 1000 gives 2.5. The
// misfit is kept as the fraction 0.08 but written to the file as 8 percent.
TEST_F(EndIteration, WritesTheBlockAndKeepsTheTimeAndMisfitOfTheIteration) {
  hl::usefakeclock(1000);
  DriverRun& run = prepare(DriverKind::resistivity, 2, 5, 0.10f, 0.08f);
  run.iterstart = 1000;
  hl::advanceclock(2500);
  run.fmarq = 0.05f;
  EXPECT_EQ(enditeration(run), kOk);
  EXPECT_DOUBLE_EQ(run.a.itertime[2], 2.5);
  EXPECT_FLOAT_EQ(run.iterrms[2], 0.08f);
  // `fmarqlast` keeps the damping this iteration used, 0.05, not the value lowered for the next.
  EXPECT_FLOAT_EQ(run.fmarqlast, 0.05f);
  const resultsscan::Scan s = resultsscan::scanfile(run.resultpath);
  ASSERT_TRUE(s.results) << s.error;
  ASSERT_EQ(s.iterations.size(), 1u);
  EXPECT_EQ(s.iterations[0].number, 2);
  ASSERT_EQ(s.iterations[0].model.at(0).size(), static_cast<size_t>(run.nblocks));
  for (int b = 0; b < run.nblocks; ++b)
    EXPECT_NEAR(s.iterations[0].model[0][static_cast<size_t>(b)], run.a.model[static_cast<size_t>(b)], 0.01f) << b;
  EXPECT_NEAR(s.iterations[0].misfit.at(0), 8.0f, 0.01f);
  hl::userealclock();
}

TEST_F(EndIteration, AFailedBlockTakesTheErrorRoad) {
  DriverRun& run = prepare(DriverKind::resistivity, 2, 5, 0.10f, 0.08f);
  // The folder does not exist, so the block cannot be written. The failure is reported by the
  // status text and one beep, and the error road tells it apart from an ordinary end, which also
  // returns 1.
  run.resultpath = out.file("missing/run.inv");
  EXPECT_EQ(enditeration(run), 1);
  EXPECT_EQ(run.road, kRoadError);
  EXPECT_EQ(std::string(currentstatustext()), "Disk error during resistivity inversion");
  EXPECT_EQ(beeps(), 1u);
}

TEST_F(EndIteration, BehindAnotherWindowTheMisfitGoesToTheStatusLineAndTheWindowIsClearedLater) {
  invset.showsections = 1;
  DriverRun& run = prepare(DriverKind::resistivity, 2, 5, 0.10f, 0.08f);
  int drawn = 0;
  // The hook replaces the drawing with a counter, so a count of 0 shows that no drawing was
  // attempted while another window is in front.
  run.drawsections = [&drawn](bool) { ++drawn; };
  plat::Window other = plat::createwindow("UiTestMain", "other", plat::kStyleOverlappedWindow | plat::kStyleVisible,
                                          0, 0, 100, 100);
  hl::setforeground(other);
  clearonpaint = 0;
  // Cleared after the preparation and the change of window, so the text and status entries checked
  // below come from `enditeration` alone.
  hl::cleartranscript();
  EXPECT_EQ(enditeration(run), kOk);
  EXPECT_EQ(drawn, 0);
  // The flag postpones the clearing of the main window to its next paint, since the sections could
  // not be refreshed now.
  EXPECT_EQ(clearonpaint, 1);
  for (const auto& t : hl::entries(plat::EventKind::text)) EXPECT_NE(t.window, main) << t.text;
  bool shown = false;
  for (const std::string& t : hl::texts(plat::EventKind::status)) shown = shown || t == "Iteration 2 has RMS error 8.0.";
  EXPECT_TRUE(shown) << hl::transcripttext();
  clearonpaint = 0;
  plat::destroywindow(other);
}

}  // namespace
