// The model-discretisation commands: the checks of hand-edited layer depths, the layouts made again after the layer and block dialogs, and the saved Jacobian each of them drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/survey.h"
#include "data/tracelog.h"
#include "forward/modelgeometry.h"
#include "forward/modeltestsets.h"
#include "frame/commandfixture.h"
#include "frame/invertcommand.h"
#include "frame/readdata.h"
#include "lsq/lsqtestutil.h"
#include "settings/dialogs.h"
#include "settings/layerdialogs.h"

namespace frametest {
namespace {

// A Wenner line of 30 electrodes 5 m apart, spacings 5 to 30 m.
std::string wennerline() {
  std::ostringstream f;
  f << "Wenner line, 5 m\n5.0\n1\n";
  // The rows are gathered before any is written, because the file states their number ahead of
  // them.
  std::vector<std::string> rows;
  // A reading spans 3n electrode intervals, so its last electrode e + 3n must not pass number 29.
  // Spacing 1 gives 27 readings and spacing 6 gives 12, 117 in all. The value 100 + 3n + 0.5e
  // differs from reading to reading along a level.
  for (int n = 1; n <= 6; ++n)
    for (int e = 0; e + 3 * n <= 29; ++e) {
      char row[64];
      std::snprintf(row, sizeof row, "%.1f,%.1f,%.2f\n", 5.0 * e, 5.0 * n, 100.0 + 3.0 * n + 0.5 * e);
      rows.push_back(row);
    }
  f << rows.size() << "\n0\n0\n";
  for (const std::string& r : rows) f << r;
  f << "0\n0\n0\n0\n0\n";
  return f.str();
}

// The line read through the command and laid out with the 10 % series of
// the support files of the data folder.
class DiscretisationCommands : public CommandFixture {
 protected:
  // Brings each test to the same start: a line read through command 201, then a layout whose
  // depths do not depend on what the read chose. The base class goes first because home is used
  // from here on. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    CommandFixture::SetUp();
    const modeltest::SupportFolder support;
    // copy_file without options fails when the target exists, so no support file may share a name
    // with one already in home.
    for (const auto& entry : std::filesystem::directory_iterator(support.dir()))
      std::filesystem::copy_file(entry.path(), home.file(entry.path().filename().string()));
    spit(home.file("line.dat"), wennerline());
    // The answer has to be queued before the command, which opens the file dialog and uses it
    // while it runs.
    hl::answerfiledialog(home.file("line.dat"));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    ASSERT_EQ(dataset.layoutstatus, 0) << hl::transcripttext();
    // The tests type depths in metres but compare them in unit spacings, so their numbers hold
    // only for 5 m: 2.5 m is 0.5 units.
    ASSERT_FLOAT_EQ(survey.unitspac, 5.0f);
    // The 10 % series throughout, whatever the read chose for the line.
    invset.incrm = 0;
    dataset.drawmode = 0;
    ASSERT_EQ(modelsetup(w), 0);
    // With four layers or more, the edited layers 1 to 3 are all distinct from the last one, which
    // has rules of its own.
    ASSERT_GE(modelgeom.nlayers, 4);
    layoutblocks = modelgeom.nblocks;
    // Drops the boxes and dialogs of the read, so that a test finds only what its own command
    // showed.
    hl::cleartranscript();
  }
  // Puts back the globals that the tests change, then lets the base class finish, in the reverse
  // order of SetUp. The data flags are cleared so that the next test does not start with this line
  // as its data.
  void TearDown() override {
    traceflag = 0;
    tracefile = savedtracefile;
    dataset = DataSetState{};
    mainframe.dataok = mainframe.datacount = 0;
    CommandFixture::TearDown();
  }

  bool savedjacobian() const { return plat::fileexists(mainframe.workfiles.jacfile.c_str()); }
  // The text is only a marker. The tests ask whether the file exists, not what it holds.
  void savejacobian() const { spit(mainframe.workfiles.jacfile, "Jacobian of the earlier depths"); }
  // Copies nlayers + 2 entries: the surface at zd[0], one depth for each layer, and the entry
  // below the last layer. A comparison therefore also notices a change in that extra entry.
  static std::vector<float> depths() {
    return {modelgeom.zd.begin(), modelgeom.zd.begin() + modelgeom.nlayers + 2};
  }
  // zd[k] = step x k below the surface, over the whole table.
  static void evendepths(float step) {
    for (size_t k = 0; k < modelgeom.zd.size(); ++k) modelgeom.zd[k] = step * static_cast<float>(k);
  }
  // Builds an answer that clicks the listed controls and then closes the dialog with the button.
  // Without clicks the dialog keeps the choices it opened with.
  static plat::DialogAnswer press(int button, std::vector<int> clicks = {}) {
    plat::DialogAnswer a;
    a.clicks = std::move(clicks);
    a.press = button;
    return a;
  }
  // An empty text leaves the layer's field as the dialog filled it, which is how a plain OK
  // without an edit is tested.
  static plat::DialogAnswer typeddepth(int layer, const std::string& metres, int button = kDlyOk) {
    plat::DialogAnswer a;
    if (!metres.empty()) a.texts = {{dlyeditid(layer), metres}};
    a.press = button;
    return a;
  }
  static std::vector<plat::TranscriptEntry> boxes() { return hl::entries(plat::EventKind::messagebox); }
  static std::vector<std::string> dialogs() {
    std::vector<std::string> names;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::dialog)) names.push_back(e.caption);
    return names;
  }
  // The display's trace lines, which show the block count it found and left.
  std::string traced() const {
    // A file that does not exist reads as an empty string, so "nothing was traced" can be tested
    // by comparing with "".
    std::ifstream in(tracefile);
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
  }
  void starttrace() {
    tracefile = home.file("trace.txt");
    // Removes the lines of the case before, which could otherwise satisfy this case's search.
    // Removing a file that is not there is no error.
    std::filesystem::remove(tracefile);
    traceflag = 1;
  }

  lsqtest::SettingsGuard guard;
  servicestest::BudgetGuard budget;
  // Block count of the layout made in SetUp, the baseline for telling whether a command changed
  // the layout.
  int layoutblocks = 0;
  // Taken when the fixture is constructed, before starttrace can replace the name; TearDown puts
  // it back.
  std::string savedtracefile = tracefile;
};

// ---- 505: the depths typed ------------------------------------------------------------------------------

TEST_F(DiscretisationCommands, EditedDepthsAreCheckedLayerByLayerAndInstalledOnlyWhenAllPass) {
  // Layers 1 to 3 at 2.5, 5.0 and 7.5 m; a tenth of the unit spacing is 0.5 m.
  struct Case {
    const char* name;
    plat::DialogAnswer answer;
    const char* refusal;  // the whole text; nullptr when the depths are taken
    float layer2;         // zd[2] afterwards, unit spacings
  };
  const int n = modelgeom.nlayers;
  char text[128];
  std::snprintf(text, sizeof text,
                "The depth you have entered for layer %d is\nis more than the depth to the layer below it!\n", n);
  // The case table holds bare pointers, so this string must live as long as the table does. It is
  // built at run time because the layer number depends on the layout.
  const std::string beyond = text;
  // The limit itself is allowed: 2.8 m is 0.06 units below layer 1 and is refused, while 3.0 m is
  // exactly 0.1 units below it and is taken. Depths out of order get a different text from depths
  // too close, and a depth equal to the surface counts as out of order.
  const Case cases[] = {
      {"0.3 m below layer 1", typeddepth(2, "2.8"),
       "The depth you have entered for layer 2 is\n too shallow. The depth for this layer is 2.8\nwhile the depth "
       "to the layer above is 2.5.\nThis depth is too close to the base of\nthe overlying layer. Try changing the "
       "depth\nthe overlying layer instead.",
       1.0f},
      {"0.2 m above layer 3", typeddepth(2, "7.3"),
       "The depth you have entered for layer 2 is\n too deep! The depth for this layer is 7.3\nwhile the depth to "
       "the layer below is 7.5.\nThis depth is too close to the top of the\nunderlying layer.Try changing the "
       "depth\nof the next layer instead.",
       1.0f},
      // Layer 1 moved close to layer 2 is the layer reported.
      {"layer 1 0.2 m above layer 2", typeddepth(1, "4.8"),
       "The depth you have entered for layer 1 is\n too deep! The depth for this layer is 4.8\nwhile the depth to "
       "the layer below is 5.0.\nThis depth is too close to the top of the\nunderlying layer.Try changing the "
       "depth\nof the next layer instead.",
       1.0f},
      {"layer 1 0.3 m below the surface", typeddepth(1, "0.3"),
       "The depth you have entered for layer 1 is\n too shallow. The depth for this layer is 0.3\nwhile the depth "
       "to the layer above is 0.0.\nThis depth is too close to the base of\nthe overlying layer. Try changing the "
       "depth\nthe overlying layer instead.",
       1.0f},
      {"below layer 3", typeddepth(2, "9.0"),
       "The depth you have entered for layer 2 is\nis more than the depth to the layer below it!\n", 1.0f},
      {"above layer 1", typeddepth(2, "2.0"),
       "The depth you have entered for layer 2 is\nis less than the depth to the layer above it!\n", 1.0f},
      {"at the surface", typeddepth(1, "0"),
       "The depth you have entered for layer 1 is\nis less than the depth to the layer above it!\n", 1.0f},
      // The last layer may move down, but not beyond the float range.
      {"last layer beyond any depth", typeddepth(n, "1e39"), beyond.c_str(), 1.0f},
      {"0.5 m below layer 1", typeddepth(2, "3.0"), nullptr, 0.6f},
      {"halfway", typeddepth(2, "6.0"), nullptr, 1.2f},
      {"unchanged", typeddepth(2, ""), nullptr, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Every case starts from the same three depths, since an accepted case leaves its own behind.
    modelgeom.zd[1] = 0.5f;
    modelgeom.zd[2] = 1.0f;
    modelgeom.zd[3] = 1.5f;
    const std::vector<float> before = depths();
    // These values and the saved file are the opposite of what an accepted edit leaves (2, 0, 0
    // and no file), so both a refusal and an acceptance can be seen.
    invset.incrm = 0;
    dataset.usesupport = 1;
    dataset.senscomputed = 1;
    savejacobian();
    clearpaint(w);
    hl::cleartranscript();
    hl::answerdialog(kDlyDiaBox, k.answer);
    command(505);
    // No answer left over means that the depth dialog really opened.
    EXPECT_EQ(hl::pendinganswers(), 0);
    EXPECT_EQ(mainframe.lastcmd, 505);
    EXPECT_EQ(modelgeom.nblocks, layoutblocks);
    EXPECT_FLOAT_EQ(modelgeom.zd[2], k.layer2);
    const std::vector<plat::TranscriptEntry> shown = boxes();
    if (k.refusal) {
      ASSERT_EQ(shown.size(), 1u) << hl::transcripttext();
      EXPECT_EQ(shown[0].text, k.refusal);
      EXPECT_EQ(shown[0].caption, "Error Message");
      // A refusal is all or nothing: the typed depth must not reach the table, not even for the
      // layer that was edited.
      EXPECT_EQ(depths(), before);
      EXPECT_EQ(invset.incrm, 0);
      EXPECT_EQ(dataset.usesupport, 1);
      EXPECT_EQ(dataset.senscomputed, 1);
      EXPECT_TRUE(savedjacobian());
      EXPECT_EQ(drawnpixels(), 0);
      continue;
    }
    EXPECT_TRUE(shown.empty()) << hl::transcripttext();
    for (int i : {1, 3}) EXPECT_FLOAT_EQ(modelgeom.zd[static_cast<size_t>(i)], before[static_cast<size_t>(i)]);
    // Pressing OK is enough to switch to user-defined depths and drop the Jacobian; the
    // "unchanged" case expects the same as a real edit.
    EXPECT_EQ(invset.incrm, 2);
    EXPECT_EQ(dataset.usesupport, 0);
    EXPECT_EQ(dataset.senscomputed, 0);
    EXPECT_FALSE(savedjacobian());
    EXPECT_GT(drawnpixels(), 100);  // the blocks drawn with the new depths
  }

  // Cancel keeps everything, whatever was typed.
  savejacobian();
  // The last case left layer 2 at 1.0, so a depth of 6.0 m wrongly taken would show as 1.2. The
  // file had to be saved again because that case removed it.
  hl::answerdialog(kDlyDiaBox, typeddepth(2, "6.0", kDlyCancel));
  command(505);
  EXPECT_FLOAT_EQ(modelgeom.zd[2], 1.0f);
  EXPECT_TRUE(savedjacobian());
}

// The entry below the last layer does not limit it. When the layer comes within a tenth of a unit
// of that entry, or passes it, the entry is moved down instead of the depth being refused.
TEST_F(DiscretisationCommands, TheLastLayerMayMoveDownAndTheEntryBelowFollows) {
  const int n = modelgeom.nlayers;
  const size_t last = static_cast<size_t>(n);
  struct Case {
    const char* name;
    float step;    // layer thickness of the table, unit spacings
    float typed;   // the last layer's new depth, unit spacings
    float below;   // the entry below it afterwards: the new depth plus max(thickness, 1)
  };
  // With layers 0.3 units thick the last layer is at 0.3 n and the entry
  // below at 0.3 (n + 1); 0.1 units past it the layer is 0.7 units thick.
  const float thin = 0.3f * static_cast<float>(n + 1) + 0.1f;
  // With four layers, for example, this is 2 x 5 + 1 = 11. The layer above ends at 6, so the last
  // one is 5 units thick and the entry below moves to 16. The thin layer would end at 1.6 with a
  // thickness of 0.7, and there the minimum of 1 applies, giving 2.6.
  const float thick = 2.0f * static_cast<float>(n + 1) + 1.0f;
  // Still above the entry below, but by 0.04 units only, less than the tenth that would be refused
  // between two layers.
  const float near = 2.0f * static_cast<float>(n + 1) - 0.04f;
  const Case cases[] = {
      {"past the entry below, a thin layer", 0.3f, thin, thin + 1.0f},
      {"past the entry below, a thick layer", 2.0f, thick, thick + (thick - 2.0f * static_cast<float>(n - 1))},
      {"within a tenth of the entry below", 2.0f, near, near + (near - 2.0f * static_cast<float>(n - 1))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    evendepths(k.step);
    hl::cleartranscript();
    char metres[32];
    // Three decimals round the depth by up to 0.0005 m, or 0.0001 units, hence the tolerance of
    // the comparisons below.
    std::snprintf(metres, sizeof metres, "%.3f", static_cast<double>(k.typed * 5.0f));
    hl::answerdialog(kDlyDiaBox, typeddepth(n, metres));
    command(505);
    EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
    EXPECT_NEAR(modelgeom.zd[last], k.typed, 1e-4);
    EXPECT_NEAR(modelgeom.zdnew[last + 1], k.below, 1e-4);
    EXPECT_FLOAT_EQ(modelgeom.zd[last - 1], k.step * static_cast<float>(n - 1));
    EXPECT_EQ(invset.incrm, 2);
  }
}

// ---- 502: the layer series -------------------------------------------------------------------------------

TEST_F(DiscretisationCommands, LayerSeriesLaysTheModelOutAgainAndDropsTheJacobianOfOtherDepths) {
  struct Case {
    const char* name;
    int incrm;  // before the command
    plat::DialogAnswer answer;
    bool data;
    int incrmafter, usesupport;
    bool dropped, senscleared;
    float layer2;  // zd[2] of the new layout
  };
  // The file goes when the depths change or the layers are user defined, even on Cancel in the
  // latter case. Choosing the 10 % series again clears senscomputed but keeps the file, as the
  // depths are the same. Without data the new series is recorded, but nothing is laid out and the
  // file stays.
  const Case cases[] = {
      {"10 % again", 0, press(plat::kIdOk), true, 0, 1, false, true, 1.0f},
      {"10 % to 25 %", 0, press(plat::kIdOk, {kLthQuarter}), true, 1, 1, true, true, 1.05f},
      {"25 % to 10 %", 1, press(plat::kIdOk, {kLthTenPercent}), true, 0, 1, true, true, 1.0f},
      // Layers 0.75 units thick.
      {"user defined", 0, [] {
         // A factor of 1.0 keeps every layer as thick as the first, so layer 2 ends at 0.75 + 0.75
         // = 1.5.
         plat::DialogAnswer a = press(plat::kIdOk, {kLthUserDefined});
         a.texts = {{kLthFirstLayer, "0.75"}, {kLthFactor, "1.0"}};
         return a;
       }(), true, 2, 0, true, true, 1.5f},
      {"Cancel, user defined", 2, press(plat::kIdCancel, {kLthQuarter}), true, 2, 0, true, false, 1.5f},
      {"Cancel, 10 %", 0, press(plat::kIdCancel, {kLthQuarter}), true, 0, 1, false, false, 1.0f},
      {"25 % without data", 0, press(plat::kIdOk, {kLthQuarter}), false, 1, 1, false, true, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    invset.incrm = k.incrm;
    // This table serves the user-defined start, where no layout is made beforehand and Cancel must
    // keep 1.5 for layer 2. For the two series modelsetup replaces it.
    for (size_t i = 0; i < modelgeom.zd.size(); ++i) modelgeom.zd[i] = 0.75f * static_cast<float>(i);
    if (k.incrm != 2) {
      // The layout of the series before the command.
      invset.incrm = k.incrm;
      ASSERT_EQ(modelsetup(w), 0);
    }
    mainframe.dataok = k.data ? 1 : 0;
    // Starting from zero, a positive count afterwards proves that the command itself made a
    // layout.
    modelgeom.nblocks = 0;
    // Starts from the opposite of the expected value, so the command has to set it.
    dataset.usesupport = 1 - k.usesupport;
    dataset.senscomputed = 1;
    savejacobian();
    clearpaint(w);
    hl::cleartranscript();
    hl::answerdialog(kLthDiaBox, k.answer);
    command(502);
    EXPECT_EQ(hl::pendinganswers(), 0);
    EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
    EXPECT_EQ(invset.incrm, k.incrmafter);
    EXPECT_EQ(dataset.usesupport, k.usesupport);
    EXPECT_EQ(savedjacobian(), !k.dropped);
    EXPECT_EQ(dataset.senscomputed, k.senscleared ? 0 : 1);
    if (k.data) {
      EXPECT_GT(modelgeom.nblocks, 0);
      EXPECT_NEAR(modelgeom.zd[2], k.layer2, 1e-5);
      EXPECT_GT(drawnpixels(), 100);
    } else {
      EXPECT_EQ(modelgeom.nblocks, 0);
      EXPECT_EQ(drawnpixels(), 0);
    }
  }
  mainframe.dataok = 1;
}

TEST_F(DiscretisationCommands, BothLayerCommandsOfferTheIncompleteSolverEvenWithoutData) {
  // 4,000 datum points and 3,000 cells are a large problem.
  memlimit = int64_t{1} << 40;
  // 502 and 409 open the layer dialog even without data, and the offer follows although it is
  // cancelled. 505 shows its no-data box first and then makes the same offer.
  for (int id : {502, 409, 505}) {
    SCOPED_TRACE(id);
    mainframe.dataok = 0;
    survey.mdata = 4000;
    modelgeom.nblocks = 3000;
    invset.incomplete_solve = 0;
    hl::cleartranscript();
    if (id != 505) hl::answerdialog(kLthDiaBox, press(plat::kIdCancel));
    // Answers are used in the order they are queued, so the OK for the no-data box must come
    // before the Yes for the offer.
    if (id == 505) hl::answermessagebox(plat::kIdOk);  // no data
    hl::answermessagebox(plat::kIdYes);
    command(id);
    std::vector<std::string> captions;
    for (const plat::TranscriptEntry& e : boxes()) captions.push_back(e.caption);
    if (id == 505) {
      ASSERT_EQ(captions.size(), 2u) << hl::transcripttext();
      EXPECT_EQ(boxes()[0].text, "You must first read in a data file!");
      // With the no-data box taken out, all three commands can be held to the same single caption.
      captions.erase(captions.begin());
    }
    EXPECT_EQ(captions, std::vector<std::string>{"Incomplete Gauss-Newton method"});
    EXPECT_EQ(invset.incomplete_solve, 2);
    // 409 is recorded as 502, while 505 keeps its own number.
    EXPECT_EQ(mainframe.lastcmd, 502 + (id == 505 ? 3 : 0));
  }
}

TEST_F(DiscretisationCommands, LayerCommandsRefuseCrossBoreholeData) {
  // Set after SetUp has laid out the surface line, so there are blocks and a Jacobian that the
  // refused commands must leave alone.
  dataset.boreflag = 1;
  for (int id : {502, 409, 505}) {
    SCOPED_TRACE(id);
    invset.incrm = 0;
    savejacobian();
    hl::cleartranscript();
    command(id);
    std::vector<std::string> texts;
    for (const plat::TranscriptEntry& e : boxes()) texts.push_back(e.text);
    EXPECT_EQ(texts, std::vector<std::string>{"Hello, this option is not relevant\nfor cross-borehole data."});
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(modelgeom.nblocks, layoutblocks);
    EXPECT_TRUE(savedjacobian());
  }
}

// ---- 512, 513, 514: the blocks ------------------------------------------------------------------------------

TEST_F(DiscretisationCommands, BlockLimitAdvisesSmoothingAndShowsAFreshLayout) {
  constexpr const char* kAdvice =
      "If the number of model blocks greatly\nexceed the number of datum points,\nyou might need to enable the "
      "option to\n'Include smoothing of model resistivity'.";
  struct Case {
    const char* name;
    int allowmore, filtertype;
    plat::DialogAnswer answer;
    bool advised;
  };
  // The advice depends on the state after the dialog: more blocks allowed and no smoothing. Cancel
  // discards the click on 1081 but still brings the advice when more blocks were allowed before.
  const Case cases[] = {
      {"more blocks, no smoothing", 0, 0, press(plat::kIdOk, {1081}), true},
      {"Cancel, more blocks kept", 1, 0, press(plat::kIdCancel), true},
      {"more blocks with smoothing", 0, 1, press(plat::kIdOk, {1081}), false},
      {"no more blocks", 1, 0, press(plat::kIdOk, {1080}), false},
      {"Cancel, no more blocks", 0, 0, press(plat::kIdCancel, {1081}), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    invset.allowmore = k.allowmore;
    invset.filtertype = k.filtertype;
    dataset.senscomputed = 1;
    starttrace();
    clearpaint(w);
    hl::cleartranscript();
    hl::answerdialog("MUNDiaBox", k.answer);
    command(512);
    std::vector<std::string> texts;
    for (const plat::TranscriptEntry& e : boxes()) texts.push_back(e.text);
    EXPECT_EQ(texts, k.advised ? std::vector<std::string>{kAdvice} : std::vector<std::string>{});
    // The layout was forgotten whatever the answer, then made and drawn again.
    EXPECT_NE(traced().find("Before Display Setmodel incrm 0 nblocks 0 nlayers"), std::string::npos) << traced();
    EXPECT_GT(modelgeom.nblocks, 0);
    EXPECT_GT(drawnpixels(), 100);
    // Cleared on Cancel too, because the layout is made again in either case.
    EXPECT_EQ(dataset.senscomputed, 0);
    EXPECT_EQ(mainframe.lastcmd, 512);
  }

  // A borehole data set forgets its layout and is not drawn.
  dataset.boreflag = 1;
  clearpaint(w);
  hl::answerdialog("MUNDiaBox", press(plat::kIdCancel));
  command(512);
  EXPECT_EQ(modelgeom.nblocks, 0);
  EXPECT_EQ(drawnpixels(), 0);

  // Without data: the box alone.
  dataset.boreflag = 0;
  // dataok is still 1 here, so the refusal comes from datacount.
  mainframe.datacount = 0;
  hl::cleartranscript();
  command(512);
  EXPECT_TRUE(dialogs().empty());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "You must first read in a data file.");
}

TEST_F(DiscretisationCommands, SideBlocksRedrawOnlyWhenTheWidthChoiceChanged) {
  struct Case {
    const char* name;
    plat::DialogAnswer answer;
    int reduceside, samewidth;  // afterwards
    bool laidout, senscleared;
  };
  // Reducing the side blocks clears senscomputed but leaves the layout as it is. Only the change
  // of the equal-width choice lays the model out again, and that choice also switches allowmore
  // on.
  const Case cases[] = {
      {"Cancel after clicking both", press(plat::kIdCancel, {1351, 1796}), 0, 0, false, false},
      {"side blocks reduced", press(plat::kIdOk, {1351}), 2, 0, false, true},
      {"equal widths", press(plat::kIdOk, {1796}), 0, 1, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // All three settings go back to 0, as the choices of one case would otherwise be the starting
    // state of the next.
    invset.reduceside = 0;
    invset.samewidth = 0;
    invset.allowmore = 0;
    modelgeom.nblocks = layoutblocks;
    dataset.senscomputed = 1;
    starttrace();
    clearpaint(w);
    hl::cleartranscript();
    hl::answerdialog("ReduceSideDiaBox", k.answer);
    command(513);
    EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
    EXPECT_EQ(invset.reduceside, k.reduceside);
    EXPECT_EQ(invset.samewidth, k.samewidth);
    EXPECT_EQ(invset.allowmore, k.samewidth);
    EXPECT_EQ(dataset.senscomputed, k.senscleared ? 0 : 1);
    EXPECT_EQ(mainframe.lastcmd, 513);
    if (!k.laidout) {
      EXPECT_EQ(modelgeom.nblocks, layoutblocks);
      EXPECT_EQ(drawnpixels(), 0);
      // An empty trace shows that the display was not even entered, which the unchanged block
      // count alone would not prove.
      EXPECT_EQ(traced(), "");
      continue;
    }
    EXPECT_NE(traced().find("Before Display Setmodel incrm 0 nblocks 0 nlayers"), std::string::npos) << traced();
    EXPECT_GT(modelgeom.nblocks, 0);
    EXPECT_GT(drawnpixels(), 100);
  }
}

TEST_F(DiscretisationCommands, BlockWidthLaysTheModelOutAgainOnlyForSurfaceData) {
  struct Case {
    const char* name;
    // datacount is a yes or no here; the loop puts in the real count of the line for 1.
    int datacount, boreflag;
    bool laidout;
  };
  const Case cases[] = {{"surface data", 1, 0, true}, {"no data", 0, 0, false}, {"cross-borehole data", 1, 1, false}};
  // Kept because the "no data" case sets the count to zero and the case after it needs the real
  // one.
  const int datacount = mainframe.datacount;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    invset.blockwidth = 1;
    // Returns to the layout with blocks one interval wide. Without this the wider blocks of the
    // first case would remain and the comparison with layoutblocks would mean nothing.
    ASSERT_EQ(modelsetup(w), 0);
    ASSERT_EQ(modelgeom.nblocks, layoutblocks);
    mainframe.datacount = k.datacount ? datacount : 0;
    dataset.boreflag = k.boreflag;
    dataset.drawmode = 0;
    clearpaint(w);
    hl::cleartranscript();
    hl::answerdialog("WidthDiaBox", press(plat::kIdOk, {1553}));
    command(514);
    EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
    // The chosen width is stored in all three cases; only the new layout depends on having surface
    // data.
    EXPECT_EQ(invset.blockwidth, 3);
    // Blocks three electrode intervals wide: fewer of them in the layers
    // where they were one interval wide.
    if (k.laidout)
      EXPECT_LT(modelgeom.nblocks, layoutblocks);
    else
      EXPECT_EQ(modelgeom.nblocks, layoutblocks);
    EXPECT_EQ(drawnpixels(), 0);  // drawmode 0 draws nothing
  }
  mainframe.datacount = datacount;
  dataset.boreflag = 0;
}

}  // namespace
}  // namespace frametest
