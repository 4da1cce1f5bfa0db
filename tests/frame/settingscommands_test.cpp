// The settings commands of the main menu: refusals by kind of data set, the present-setting lines, the typed values the command takes after OK, and the work on the model layout after a dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "frame/commandfixture.h"
#include "frame/readdata.h"
#include "lsq/lsqtestutil.h"
#include "settings/dialogtable.h"

namespace frametest {
namespace {

class SettingsCommands : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    earray = survey.earray;
    nblocks = modelgeom.nblocks;
    mdata = survey.mdata;
  }
  void TearDown() override {
    survey.earray = earray;
    survey.mdata = mdata;
    survey.cylflag = 0;
    modelgeom.nblocks = nblocks;
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }
  static std::vector<std::string> dialognames() {
    std::vector<std::string> names;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::dialog)) names.push_back(e.caption);
    return names;
  }
  static plat::DialogAnswer pressed(int press, std::vector<int> clicks = {}) {
    plat::DialogAnswer a;
    a.clicks = std::move(clicks);
    a.press = press;
    return a;
  }

  lsqtest::SettingsGuard guard;
  int earray = 0, nblocks = 0, mdata = 0;
};

// ---- the dialogs around each command ----------------------------------------------------------------

constexpr const char* kNotBorehole = "Hello, this option is not relevant\nfor cross-borehole data.";
constexpr const char* kNotBoreholeIP = "At present, this option is not\navailable for borehole data sets";

TEST_F(SettingsCommands, RefusalsPresentLinesAndTypedValues) {
  enum Line { none, line1, line2 };
  struct Case {
    const char* name;
    int id;
    int earray;            // kind of data set
    const char* refusal;   // the box instead of the dialog; nullptr: the dialog opens
    const char* dialog;    // template opened
    plat::DialogAnswer answer;
    FieldRef field;        // the setting the command changes (or must not)
    double before, after;
    Line line;             // the message line the present setting is written into
    const char* present;
  };
  InversionSettings& s = invset;
  const Case cases[] = {
      // Refused for the kind of data set, with no dialog and nothing changed.
      {"410 cross-borehole", 410, kCrossBorehole, kNotBorehole, nullptr, {}, &s.nodesper, 2, 2, none, nullptr},
      {"507 cross-borehole", 507, kCrossBorehole, kNotBorehole, nullptr, {}, &s.meshtype, 0, 0, none, nullptr},
      {"1029 cross-borehole", 1029, kCrossBorehole, kNotBorehole, nullptr, {}, &s.showsections, 1, 1, none, nullptr},
      {"414 cross-borehole", 414, kCrossBorehole, kNotBorehole, nullptr, {}, &s.topreduce, 0, 0, none, nullptr},
      {"1330 borehole", 1330, kCrossBorehole, kNotBoreholeIP, nullptr, {}, &s.ipmethod, 0, 0, none, nullptr},
      {"1340 borehole", 1340, kCrossBorehole, kNotBoreholeIP, nullptr, {}, &s.marqlev, 0, 0, none, nullptr},
      {"415 Wenner", 415, kWenner, "This option is not applicable\nto the current data set", nullptr, {},
       &s.boremodel, 0, 0, none, nullptr},
      {"1900 general array", 1900, kGeneralArray, "This feature is not yet available\nfor the general array.",
       nullptr, {}, &s.refmodel, 0, 0, none, nullptr},
      // Present-setting sentences written before the dialog.
      {"407 present line", 407, kWenner, nullptr, "NitDiaBox", pressed(plat::kIdCancel), &s.niter, 10, 10, line1,
       "Number of iterations is 10."},
      {"404 never", 404, kWenner, nullptr, "LinescDiaBox", pressed(plat::kIdCancel), &s.linesearch, 0, 0, line1,
       "Line search is never used."},
      {"404 sometimes", 404, kWenner, nullptr, "LinescDiaBox", pressed(plat::kIdCancel), &s.linesearch, 1, 1, line1,
       "Line search is sometimes used."},
      {"404 always, then never chosen", 404, kWenner, nullptr, "LinescDiaBox", pressed(plat::kIdOk, {761}),
       &s.linesearch, 2, 0, line1, "Line search is always used."},
      {"506 finite elements", 506, kWenner, nullptr, "FemDiaBox", pressed(plat::kIdCancel), &s.usefem, 1, 1, line1,
       "The finite-element method is used."},
      // The text returned in msgline1 is parsed by the command, only after OK.
      {"405 0.3", 405, kWenner, nullptr, "LinespDiaBox", typed(764, "0.3"), &s.lsrmschange, 3, 0.5, line2,
       "Percent change in RMS error for line search is 3.0."},
      {"405 150", 405, kWenner, nullptr, "LinespDiaBox", typed(764, "150"), &s.lsrmschange, 3, 100, none, nullptr},
      {"405 no number", 405, kWenner, nullptr, "LinespDiaBox", typed(764, "abc"), &s.lsrmschange, 3, 0.5, none, nullptr},
      {"405 Cancel", 405, kWenner, nullptr, "LinespDiaBox", typed(764, "0.3", plat::kIdCancel), &s.lsrmschange, 3,
       3, none, nullptr},
      {"406 7.5", 406, kWenner, nullptr, "ClmDiaBox", typed(767, "7.5"), &s.convlimit, 5, 7.5, line2,
       "Convergence limit settting is 5.00 percent."},
      {"406 30", 406, kWenner, nullptr, "ClmDiaBox", typed(767, "30"), &s.convlimit, 5, 20, none, nullptr},
      {"406 0 keeps", 406, kWenner, nullptr, "ClmDiaBox", typed(767, "0"), &s.convlimit, 5, 5, none, nullptr},
      {"406 Cancel", 406, kWenner, nullptr, "ClmDiaBox", typed(767, "30", plat::kIdCancel), &s.convlimit, 5, 5,
       none, nullptr},
      {"408 5", 408, kWenner, nullptr, "VhfDiaBox", typed(773, "5"), &s.vhratio, 1, 4, line2,
       "Ratio of the vertical/horizontal filter weight is 1.00."},
      {"408 -2 keeps", 408, kWenner, nullptr, "VhfDiaBox", typed(773, "-2"), &s.vhratio, 1, 1, none, nullptr},
      {"408 0.1", 408, kWenner, nullptr, "VhfDiaBox", typed(773, "0.1"), &s.vhratio, 1, 0.25, none, nullptr},
      // The dialog makes 0 one iteration; the command lowers more than 25 to 25.
      {"407 30", 407, kWenner, nullptr, "NitDiaBox", typed(770, "30"), &s.niter, 10, 25, none, nullptr},
      {"407 26", 407, kWenner, nullptr, "NitDiaBox", typed(770, "26"), &s.niter, 10, 25, none, nullptr},
      {"407 25", 407, kWenner, nullptr, "NitDiaBox", typed(770, "25"), &s.niter, 10, 25, none, nullptr},
      {"407 0", 407, kWenner, nullptr, "NitDiaBox", typed(770, "0"), &s.niter, 10, 1, none, nullptr},
      // Commands without a menu item reach their dialogs by id.
      {"1441 by id", 1441, kWenner, nullptr, "TimeConstrainDiaBox", typed(1450, "20"), &s.timeweight, 1, 10, none, nullptr},
      {"1053 by id", 1053, kWenner, nullptr, "DampBoreDiaBox", pressed(plat::kIdOk, {1055}), &s.boredamp, 0, 1,
       none, nullptr},
      {"1340 surface data", 1340, kWenner, nullptr, "RRGDiaBox", pressed(plat::kIdOk, {1342}), &s.marqlev, 0, 1,
       none, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    survey.earray = k.earray;
    k.field.set(k.before);
    msgline1 = msgline2 = "";
    mainframe.lastcmd = 201;
    hl::cleartranscript();
    if (k.dialog) hl::answerdialog(k.dialog, k.answer);
    command(k.id);
    EXPECT_EQ(hl::pendinganswers(), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(k.field.get()), static_cast<float>(k.after));
    const std::vector<std::string> boxes = boxtexts();
    if (k.refusal) {
      EXPECT_EQ(boxes, std::vector<std::string>{k.refusal});
      EXPECT_TRUE(dialognames().empty());
      continue;
    }
    EXPECT_TRUE(boxes.empty()) << hl::transcripttext();
    EXPECT_EQ(dialognames(), std::vector<std::string>{k.dialog});
    if (k.line == line1) {
      EXPECT_EQ(msgline1, k.present);
    }
    if (k.line == line2) {
      EXPECT_EQ(msgline2, k.present);
    }
    // 404, 405, 407 and the others leave lastcmd as their rows say.
    const MainMenuCommand* row = findmaincommand(k.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(mainframe.lastcmd, row->store == kStoreNone ? 201 : k.id);
  }
}

// ---- robust inversion and the block layout ------------------------------------------------------------

TEST_F(SettingsCommands, RobustInversionOffersToRearrangeAnExistingLayout) {
  struct Case {
    const char* name;
    int nblocks, mdata, samewidth, robustallow, cylflag;
    int press;   // OK or Cancel of the dialog
    int answer;  // answer to the question, when it comes
    bool asked, forgotten;
  };
  const Case cases[] = {
      {"same widths", 120, 100, 1, 0, 0, plat::kIdOk, plat::kIdYes, true, true},
      {"same widths, No", 120, 100, 1, 0, 0, plat::kIdOk, plat::kIdNo, true, false},
      {"more data than blocks", 80, 100, 0, 1, 0, plat::kIdOk, plat::kIdYes, true, true},
      {"fewer data than blocks", 120, 100, 0, 1, 0, plat::kIdOk, plat::kIdYes, false, false},
      {"as many data as blocks", 100, 100, 0, 1, 0, plat::kIdOk, plat::kIdYes, false, false},
      {"cylinder data", 80, 100, 0, 1, 1, plat::kIdOk, plat::kIdYes, false, false},
      {"neither option", 80, 100, 0, 0, 0, plat::kIdOk, plat::kIdYes, false, false},
      {"no layout", 0, 100, 1, 1, 0, plat::kIdOk, plat::kIdYes, false, false},
      {"Cancel", 120, 100, 1, 1, 0, plat::kIdCancel, plat::kIdYes, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    survey.earray = kWenner;
    survey.mdata = k.mdata;
    survey.cylflag = k.cylflag;
    modelgeom.nblocks = k.nblocks;
    dataset.senscomputed = 1;
    invset.samewidth = k.samewidth;
    invset.robustallow = k.robustallow;
    hl::cleartranscript();
    hl::answerdialog("DataConstrainDiaBox", pressed(k.press));
    if (k.asked) hl::answermessagebox(k.answer);
    command(1430);
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), k.asked ? 1u : 0u) << hl::transcripttext();
    if (k.asked) {
      EXPECT_EQ(boxes[0].caption, "Rearrange model blocks");
      EXPECT_EQ(boxes[0].text.rfind("You have chosen the option to automatically\n", 0), 0u);
    }
    EXPECT_EQ(modelgeom.nblocks, k.forgotten ? 0 : k.nblocks);
    EXPECT_EQ(dataset.senscomputed, k.forgotten ? 0 : 1);
  }
}

TEST_F(SettingsCommands, DepthOfInvestigationPresetsForgetTheLayout) {
  survey.earray = kWenner;
  modelgeom.nblocks = 90;
  // Cancel with the presets off keeps the layout.
  invset.doiparams = 0;
  hl::answerdialog("InvRefModDiaBox", pressed(plat::kIdCancel));
  command(1900);
  EXPECT_EQ(modelgeom.nblocks, 90);
  // "Yes" to the presets, then OK: the layers and blocks change.
  hl::answerdialog("InvRefModDiaBox", pressed(plat::kIdOk, {1904}));
  command(1900);
  EXPECT_EQ(invset.doiparams, 1);
  EXPECT_EQ(invset.incrm, 2);
  EXPECT_EQ(modelgeom.nblocks, 0);
  // Cancel does not undo the presets, so the layout goes then too.
  modelgeom.nblocks = 90;
  hl::answerdialog("InvRefModDiaBox", pressed(plat::kIdCancel));
  command(1900);
  EXPECT_EQ(invset.doiparams, 1);
  EXPECT_EQ(modelgeom.nblocks, 0);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
}

// A general-array data set read through the command (laid out by
// setmodelgen, which needs no support file).
class GeneralArrayModel : public SettingsCommands {
 protected:
  void SetUp() override {
    SettingsCommands::SetUp();
    hl::answerfiledialog(std::string(KAL_FIXTURES_DIR) + "/model_general.dat");
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    ASSERT_EQ(survey.earray, kGeneralArray);
    ASSERT_GT(modelgeom.nblocks, 0);
    hl::cleartranscript();
  }
};

TEST_F(GeneralArrayModel, BoreholeModelChoiceShowsTheArrangementWhateverTheAnswer) {
  const int first = modelgeom.nblocks;
  dataset.senscomputed = 1;
  invset.boremodel = 0;

  // Cancel: the arrangement is shown, the stored sensitivities stay.
  hl::answerdialog("XBoreModelBox", pressed(plat::kIdCancel));
  command(415);
  EXPECT_GT(drawnpixels(), 100);
  EXPECT_EQ(modelgeom.nblocks, first);
  EXPECT_EQ(dataset.senscomputed, 1);
  EXPECT_EQ(mainframe.lastcmd, 201);  // 415 leaves it

  // Without a layout the model is laid out first.
  modelgeom.nblocks = 0;
  clearpaint(w);
  ASSERT_EQ(drawnpixels(), 0);
  hl::answerdialog("XBoreModelBox", pressed(plat::kIdCancel));
  command(415);
  EXPECT_EQ(modelgeom.nblocks, first);
  EXPECT_GT(drawnpixels(), 100);

  // OK with the same choice keeps the layout but forgets the sensitivities.
  hl::answerdialog("XBoreModelBox", pressed(plat::kIdOk));
  command(415);
  EXPECT_EQ(modelgeom.nblocks, first);
  EXPECT_EQ(dataset.senscomputed, 0);

  // Smaller blocks: the layout is made anew, with about two blocks per
  // electrode interval instead of one.
  hl::answerdialog("XBoreModelBox", pressed(plat::kIdOk, {1071}));
  command(415);
  EXPECT_EQ(invset.boremodel, 1);
  EXPECT_GT(modelgeom.nblocks, 3 * first / 2);
  EXPECT_GT(drawnpixels(), 100);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
}

// ---- the Yes/No commands -------------------------------------------------------------------------------

TEST_F(SettingsCommands, YesNoCommandsShowThePresentSettingAndStoreTheAnswer) {
  struct Case {
    int id;
    FieldRef field;
    int before, answer, after;
    const char* caption;
    const char* start;  // the box text begins so
  };
  const Case cases[] = {
      {411, &invset.checkres, 1, plat::kIdNo, 0, "Model resistivity check choice",
       "The present setting is :-\nChecks the model resistivity values.\nYou can set the program to check for\n"},
      {411, &invset.checkres, 0, plat::kIdYes, 1, "Model resistivity check choice",
       "The present setting is :-\nDoes not check the model resistivity values.\n"},
      {414, &invset.topreduce, 0, plat::kIdYes, 1, "Reduce number of topo datum points",
       "The present setting:-\n\nNumber of points is not automatically reduced."},
      {414, &invset.topreduce, 1, plat::kIdNo, 0, "Reduce number of topo datum points",
       "The present setting:-\n\nNumber of points is automatically reduced."},
  };
  survey.earray = kWenner;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.start);
    k.field.set(k.before);
    hl::cleartranscript();
    hl::answermessagebox(k.answer);
    command(k.id);
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, k.caption);
    EXPECT_EQ(boxes[0].text.rfind(k.start, 0), 0u) << boxes[0].text;
    EXPECT_EQ(static_cast<int>(k.field.get()), k.after);
  }
}

}  // namespace
}  // namespace frametest
