// The end of a cross-borehole iteration: the model section drawn after it
// (recorded through the drawing seam), and the questions at the iteration
// limit, at slow convergence and at unusual model resistivities, with the
// redraw after an answer that changed a setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bore4itertest.h"
#include "data/colourtable.h"
#include "data/resultcodes.h"
#include "draw/draw.h"
#include "settings/displaysettings.h"
#include "settings/questions.h"

namespace {

namespace hl = plat::headless;
using deconbortest::body;

// What one drawing of the section was handed.
struct Drawn {
  std::string title, caption, unittext;
  int iteration = 0;
  float rms = 0;
  std::vector<float> levels, values;
  int nlayers = 0, nboreholes = 0, surface = 0;
};
std::vector<Drawn> recorded;

int recordsection(const BoreholeSection& b, int*) {
  const QuadSection& q = b.section;
  Drawn d;
  d.title = q.title;
  d.caption = q.caption;
  d.unittext = q.unittext;
  d.iteration = q.iteration;
  d.rms = q.rms;
  d.levels.assign(q.levels, q.levels + q.nlevels);
  d.values.assign(q.values, q.values + q.nblocks);
  d.nlayers = q.nlayers;
  d.nboreholes = b.nboreholes;
  d.surface = q.electrodes[0].n;
  recorded.push_back(d);
  return kSectionDrawn;
}

class Bore4Questions : public deconbortest::Bore4Iter {
 protected:
  void SetUp() override {
    Bore4Iter::SetUp();
    boresectiondrawer = &recordsection;
    recorded.clear();
    std::strcpy(s.title, "Two boreholes");
  }
  void TearDown() override {
    boresectiondrawer = &plotsectionsbor4;
    Bore4Iter::TearDown();
  }
  // An interactive run of the body's data, ready to iterate.
  std::unique_ptr<deconbortest::Bore4Run> interactive() {
    data(body);
    auto t = prepare();
    t->r.call.batchjobs = 0;
    hl::cleartranscript();
    recorded.clear();
    return t;
  }
  static void answermore(const char* typed) {
    plat::DialogAnswer a;
    a.texts = {{kIterNumber, typed}};
    hl::answerdialog(kIterDiaBox, a);
  }
  static void answerlimit(const char* typed, int press = plat::kIdOk) {
    plat::DialogAnswer a;
    if (typed) a.texts = {{kRmsNewLimit, typed}};
    a.press = press;
    hl::answerdialog(kRmsDiaBox, a);
  }
  static std::vector<std::string> seen() {
    std::vector<std::string> out;
    for (const auto& e : hl::transcript()) {
      if (e.kind == plat::EventKind::dialog) out.push_back("D:" + e.caption);
      if (e.kind == plat::EventKind::messagebox) out.push_back("B:" + e.caption);
    }
    return out;
  }
};

// Iteration limits: more iterations asked at the limit run; 30 more stop at
// 25 in all; 0 ends; no run starts a 31st iteration, whatever niter says.
// Convergence is kept out of the way by a limit no change falls below.
TEST_F(Bore4Questions, IterationLimit) {
  struct Case {
    const char* id;
    int niter, batch;
    std::vector<const char*> more;  // IterDiaBox answers in order
    int iterations;
    int niterafter;
    size_t redraws;  // after the answers that added iterations
  };
  const Case cases[] = {
      {"3 and one more", 3, 0, {"1", "0"}, 4, 4, 1},
      {"3 and 0 more", 3, 0, {"0"}, 3, 3, 0},
      {"3 and 30 more: 25 in all", 3, 0, {"30", "30"}, 25, 25, 2},
      {"batch: niter 40 stops at 30", 40, 1, {}, 30, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    invset.niter = c.niter;
    invset.convlimit = -1e30f;
    auto t = interactive();
    Bore4DriverRun& r = t->r;
    r.call.batchjobs = c.batch;
    for (const char* m : c.more) answermore(m);
    bore4iterate(r);
    EXPECT_EQ(r.road, kRoadEnd);
    EXPECT_EQ(r.iter, c.iterations);
    EXPECT_EQ(r.set.niter, c.niterafter);
    EXPECT_EQ(hl::pendinganswers(), 0);
    const std::vector<std::string> dialogs = hl::texts(plat::EventKind::dialog);
    EXPECT_EQ(dialogs.size(), c.more.size());
    EXPECT_EQ(recorded.size(), static_cast<size_t>(c.iterations) + c.redraws);
  }
}

// Convergence (2 <= k < niter, change below convlimit): a batch run ends
// silently; interactively "Convergence Warning", then RmsDiaBox with the
// new limit clamped to 0.1 .. 20 for the rest of the run.
TEST_F(Bore4Questions, Convergence) {
  struct Case {
    const char* id;
    int iter, batch;
    float start, now;
    int reply;             // Convergence Warning (0: no box expected)
    const char* typed;     // RmsDiaBox (nullptr: not opened)
    int press;
    int result;
    float convlimit;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"batch ends silently", 2, 1, 0.10f, 0.099f, 0, nullptr, 0, 1, 5.0f, {}},
      {"No ends", 2, 0, 0.10f, 0.099f, plat::kIdNo, nullptr, 0, 1, 5.0f, {"B:Convergence Warning"}},
      {"Yes and 50 gives 20", 3, 0, 0.10f, 0.099f, plat::kIdYes, "50", plat::kIdOk, kOk, 20.0f,
       {"B:Convergence Warning", "D:RmsDiaBox"}},
      {"Yes and 0.01 gives 0.1", 2, 0, 0.10f, 0.099f, plat::kIdYes, "0.01", plat::kIdOk, kOk, 0.1f,
       {"B:Convergence Warning", "D:RmsDiaBox"}},
      {"Yes and Cancel ends", 2, 0, 0.10f, 0.099f, plat::kIdYes, "2", plat::kIdCancel, 1, 5.0f,
       {"B:Convergence Warning", "D:RmsDiaBox"}},
      {"a fall of 10 % asks nothing", 2, 0, 0.10f, 0.09f, 0, nullptr, 0, kOk, 5.0f, {}},
      {"iteration 1 asks nothing", 1, 0, 0.10f, 0.0999f, 0, nullptr, 0, kOk, 5.0f, {}},
  };
  invset.niter = 5;
  invset.checkres = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto t = interactive();
    Bore4DriverRun& r = t->r;
    r.call.batchjobs = c.batch;
    r.iter = c.iter;
    r.misfitstart = c.start;
    r.misfit = c.now;
    if (c.reply) hl::answermessagebox(c.reply);
    if (c.typed) answerlimit(c.typed, c.press);
    EXPECT_EQ(bore4questions(r), c.result);
    EXPECT_EQ(r.road, kRoadEnd);
    EXPECT_EQ(seen(), c.seen) << hl::transcripttext();
    EXPECT_FLOAT_EQ(r.set.convlimit, c.convlimit);
    EXPECT_EQ(hl::pendinganswers(), 0);
    // Only a new limit changes a setting and redraws.
    EXPECT_EQ(recorded.size(), c.result == kOk && c.typed ? 1u : 0u);
  }
  // The box gives the change of the misfit: (0.10 - 0.099) x 100 / 0.10 = 1 percent.
  auto t = interactive();
  Bore4DriverRun& r = t->r;
  r.iter = 2, r.misfitstart = 0.10f, r.misfit = 0.099f;
  hl::answermessagebox(plat::kIdNo);
  bore4questions(r);
  const auto boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("2 iterations was 1.0 percent."), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("set at 5.0 percent."), std::string::npos) << boxes[0].text;
}

// The model check (k < niter, not in batch mode): a block at 0.01 ohm.m is
// named by its number in its layer and its layer; No ends; Yes raises fmarq
// by 1.5, redraws, and the next question switches the check; a contrast
// above 60000 asks "Quit inversion?".
TEST_F(Bore4Questions, ModelCheck) {
  invset.niter = 5;
  invset.convlimit = -1e30f;
  {
    auto t = interactive();
    Bore4DriverRun& r = t->r;
    const int perlayer = r.m.nblay[0];
    ASSERT_GE(r.m.nlayers, 2);
    r.iter = 2, r.fmarq = 0.2f;
    r.model[static_cast<size_t>(perlayer + 2)] = 0.01f;  // block 3 of layer 2
    hl::answermessagebox(plat::kIdYes);
    hl::answermessagebox(plat::kIdNo);
    EXPECT_EQ(bore4questions(r), kOk);
    EXPECT_EQ(seen(), (std::vector<std::string>{"B:Resistivity Warning", "B:Model resistivity check"}));
    const auto boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].text.find("Low model resistivity warning!"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("block number\n3 at level 2 has a value of 0.010."), std::string::npos)
        << boxes[0].text;
    EXPECT_FLOAT_EQ(r.fmarq, 0.3f);
    EXPECT_EQ(r.set.checkres, 0);
    EXPECT_FALSE(hl::entries(plat::EventKind::beep).empty());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_FLOAT_EQ(recorded[0].values[static_cast<size_t>(perlayer + 2)], 0.01f);

    // The check is off for the rest of the run.
    hl::cleartranscript();
    EXPECT_EQ(bore4questions(r), kOk);
    EXPECT_TRUE(seen().empty());
  }
  struct Case {
    const char* id;
    std::vector<std::pair<int, float>> set;  // block, value
    int reply;
    const char* caption;
    const char* text;
    int result;
    bool redraw;
  };
  const Case cases[] = {
      {"low, No ends", {{1, 0.01f}}, plat::kIdNo, "Resistivity Warning", "block number\n2 at level 1", 1, false},
      {"high, No ends", {{0, 300000.0f}}, plat::kIdNo, "Resistivity Warning", "High model resistivity warning", 1,
       false},
      {"contrast, No ends", {{0, 1.0f}, {1, 70000.0f}}, plat::kIdNo, "Quit inversion?", "more than 60000 times", 1,
       false},
      {"contrast, Yes goes on", {{0, 1.0f}, {1, 70000.0f}}, plat::kIdYes, "Quit inversion?", "60000", kOk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    recorded.clear();
    auto t = interactive();
    Bore4DriverRun& r = t->r;
    r.iter = 2, r.fmarq = 0.2f;
    for (const auto& [b, v] : c.set) r.model[static_cast<size_t>(b)] = v;
    hl::answermessagebox(c.reply);
    EXPECT_EQ(bore4questions(r), c.result);
    EXPECT_EQ(r.road, kRoadEnd);
    const auto boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_NE(boxes[0].text.find(c.text), std::string::npos) << boxes[0].text;
    EXPECT_FLOAT_EQ(r.fmarq, 0.2f);
    EXPECT_EQ(recorded.size(), c.redraw ? 1u : 0u);
  }
  // Not in batch mode, not at the limit, and 60000 times exactly is no warning.
  for (int variant : {0, 1, 2}) {
    SCOPED_TRACE(variant);
    auto t = interactive();
    Bore4DriverRun& r = t->r;
    r.iter = variant == 1 ? 5 : 2;
    r.call.batchjobs = variant == 0 ? 1 : 0;
    if (variant == 1) answermore("0");
    r.model[0] = variant == 2 ? 1.0f : 0.001f;
    r.model[1] = 60000.0f;
    bore4questions(r);
    EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty());
  }
}

// After every iteration the section shows the data-set title, the caption
// and unit text of a resistivity model, the iteration and its misfit in
// percent, and levels by the contour setting over the model's own range.
TEST_F(Bore4Questions, SectionAfterEveryIteration) {
  invset.niter = 2;
  invset.contouropt = kLogLevels;
  data(body);
  auto t = prepare();
  Bore4DriverRun& r = t->r;
  bore4iterate(r);
  ASSERT_EQ(r.iter, 2);
  ASSERT_EQ(recorded.size(), 2u);
  const int nlevels = std::min(nclasses(dispset.colourmode), kMaxLevels);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const Drawn& d = recorded[static_cast<size_t>(k - 1)];
    EXPECT_EQ(d.title, "Two boreholes");
    EXPECT_EQ(d.caption, "Model resistivity section");
    EXPECT_EQ(d.unittext, "Resistivity in ohm.m");
    EXPECT_EQ(d.iteration, k);
    EXPECT_FLOAT_EQ(d.rms, 100.0f * r.itermisfit[static_cast<size_t>(k)]);
    EXPECT_EQ(d.nlayers, r.m.nlayers);
    EXPECT_EQ(d.nboreholes, 2);
    EXPECT_EQ(d.surface, 10);
    ASSERT_EQ(d.values.size(), static_cast<size_t>(n));
    const auto [lo, hi] = std::minmax_element(d.values.begin(), d.values.end());
    // The body pulls the model apart: the range is a real one.
    ASSERT_LT(*lo * 1.02f, *hi);
    float want[kMaxLevels] = {};
    colorlim(nlevels, want, kLogLevels, *lo, *hi, nullptr);
    EXPECT_EQ(d.levels, std::vector<float>(want, want + nlevels));
    EXPECT_TRUE(std::is_sorted(d.levels.begin(), d.levels.end()));
    EXPECT_GE(d.levels.front(), *lo);
    EXPECT_LE(d.levels.back(), *hi);
  }
  EXPECT_EQ(recorded[1].values, std::vector<float>(r.model.data(), r.model.data() + n));
  EXPECT_NE(recorded[0].levels, recorded[1].levels);

  // With IP data the title says which model it is.
  recorded.clear();
  r.s.iptype = 1;
  drawboresection(r);
  r.s.iptype = 0;
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].title, "Two boreholes - Resistivity Model");
}

// The user's own levels are asked for at the first section only: later
// iterations draw with the same levels and open no dialog.
TEST_F(Bore4Questions, UserLevelsAreAskedForOnce) {
  invset.niter = 3;
  invset.contouropt = kUserLinearLevels;
  data(body);
  auto t = prepare();
  Bore4DriverRun& r = t->r;
  hl::cleartranscript();
  plat::DialogAnswer a;
  a.texts = {{kLinearFirstEdit, "10"}, {kLinearStepEdit, "5"}};
  hl::answerdialog(kContourLinearBox, a);
  bore4iterate(r);
  ASSERT_EQ(r.iter, 3);
  ASSERT_EQ(recorded.size(), 3u);
  const std::vector<std::string> d = seen();
  EXPECT_EQ(std::count(d.begin(), d.end(), std::string("D:") + kContourLinearBox), 1);
  ASSERT_GE(recorded[0].levels.size(), 2u);
  EXPECT_FLOAT_EQ(recorded[0].levels[0], 10.0f);
  EXPECT_FLOAT_EQ(recorded[0].levels[1], 15.0f);
  EXPECT_EQ(recorded[1].levels, recorded[0].levels);
  EXPECT_EQ(recorded[2].levels, recorded[0].levels);
}

// The real drawing after an iteration puts the texts into the main window.
TEST_F(Bore4Questions, SectionIsDrawnIntoTheMainWindow) {
  boresectiondrawer = &plotsectionsbor4;
  invset.niter = 1;
  data(body);
  auto t = prepare();
  Bore4DriverRun& r = t->r;
  hl::cleartranscript();
  bore4iterate(r);
  ASSERT_EQ(r.iter, 1);
  EXPECT_GT(r.sectionscale, 0.0f);
  const std::vector<std::string> texts = hl::texts(plat::EventKind::text);
  for (const char* want : {"Two boreholes", "Model resistivity section", "Iteration 1 RMS error"}) {
    const bool found = std::any_of(texts.begin(), texts.end(),
                                   [&](const std::string& x) { return x.find(want) != std::string::npos; });
    EXPECT_TRUE(found) << want;
  }
}

}  // namespace
