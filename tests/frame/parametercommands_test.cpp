// The inversion-parameter file commands and the trace switch: the dialogs offered, what a file read changes for the data set in memory, and the new trace log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/filedialogs.h"
#include "data/tracelog.h"
#include "forward/modelgeometry.h"
#include "frame/commandfixture.h"
#include "frame/readdata.h"
#include "lsq/lsqtestutil.h"
#include "settings/ivpfile.h"

namespace frametest {
namespace {

class ParameterCommands : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    saved = survey.earray;
    saved2 = survey.earray2;
  }
  void TearDown() override {
    survey.earray = saved;
    survey.earray2 = saved2;
    survey.tflag = 0;
    survey.cylflag = 0;
    dataset = DataSetState{};
    traceflag = 0;
    CommandFixture::TearDown();
  }
  // A parameters file of the defaults with the given layer and topography settings.
  std::string ivpfile(int incrm, int tcal, float firstlayer = 0.5f, float layerfactor = 1.2f) {
    InversionSettings s;
    setinvdefaults(s);
    s.incrm = incrm;
    s.tcal = tcal;
    s.firstlayer = firstlayer;
    s.layerfactor = layerfactor;
    const std::string path = home.file("params.ivp");
    EXPECT_EQ(saveivp(path.c_str(), s), 0);
    return path;
  }
  void readparams(const std::string& path) {
    hl::cleartranscript();
    hl::answerfiledialog(path);
    command(417);
  }
  void readdata(const char* fixture) {
    hl::answerfiledialog(std::string(KAL_FIXTURES_DIR) + "/" + fixture);
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    hl::cleartranscript();
  }

  lsqtest::SettingsGuard guard;
  int saved = 0, saved2 = 0;
};

// ---- 416 -------------------------------------------------------------------------------------------

TEST_F(ParameterCommands, SaveOffersTheProgramsFileInTheDataFolderAndReportsAFailedWrite) {
  hl::cancelfiledialog();
  command(416);
  EXPECT_EQ(ofnrec.file, "kalvorin.ivp");
  EXPECT_EQ(ofnrec.title, "Save inversion parameters file");
  ASSERT_FALSE(ofnrec.filters.empty());
  EXPECT_EQ(ofnrec.filters[0].first, "Inversion Parameters Files (*.ivp)");
  EXPECT_TRUE(boxtexts().empty());
  // A bare name lands in the data folder, where the dialog starts, and takes
  // the extension of the file type.
  hl::answerfiledialog("bare");
  command(416);
  EXPECT_TRUE(plat::fileexists((home.path() + "/bare.ivp").c_str())) << hl::transcripttext();

  invset.niter = 17;
  const std::string good = home.file("mine.ivp");
  hl::answerfiledialog(good);
  command(416);
  InversionSettings back;
  ASSERT_EQ(readivp(good.c_str(), back, 0, 16, w, plat::getdc(w)), 0);
  EXPECT_EQ(back.niter, 17);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();

  // A folder holds the name: nothing can be written, and the user is told.
  const std::string taken = home.file("taken.ivp");
  ASSERT_TRUE(plat::createfolder(taken.c_str()));
  hl::cleartranscript();
  hl::answerfiledialog(taken);
  command(416);
  ASSERT_EQ(boxtexts().size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxtexts()[0], "Error in writing file " + taken + "!\nThe inversion parameters were not saved.");
}

// ---- 417 -------------------------------------------------------------------------------------------

TEST_F(ParameterCommands, ReadBeforeAnyDataChangesOnlyTheSettings) {
  const std::vector<float> depths = modelgeom.zd;
  for (int tcal : {0, 4}) {
    SCOPED_TRACE(tcal);
    readparams(ivpfile(2, tcal));
    EXPECT_EQ(ofnrec.filters[0].first, "Inversion Parameters Files (*.ivp)");
    EXPECT_EQ(invset.incrm, 2);
    EXPECT_EQ(invset.tcal, 0);  // no data set, so no topography
    EXPECT_EQ(dataset.usesupport, 0);
    EXPECT_EQ(modelgeom.nblocks, 0);
    EXPECT_EQ(modelgeom.zd, depths);
  }
  readparams(ivpfile(1, 0));
  EXPECT_EQ(dataset.usesupport, 1);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
}

TEST_F(ParameterCommands, TopographicModellingFollowsTheDataSet) {
  // The data set's topography flag alone decides (no layout without data).
  survey.earray = kWenner;
  survey.earray2 = kWenner;
  struct Case {
    int tflag, filetcal, tcal;
  };
  for (const Case& k : {Case{1, 0, 2}, Case{1, 4, 4}, Case{0, 4, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(k.tflag * 10 + k.filetcal);
    survey.tflag = k.tflag;
    readparams(ivpfile(0, k.filetcal));
    EXPECT_EQ(invset.tcal, k.tcal);
  }
}

TEST_F(ParameterCommands, LayerDepthsFollowTheSeriesOfTheFile) {
  survey.earray = kWenner;
  survey.earray2 = kWenner;
  // incrm 2: every layer 1.2 times thicker than the one above it.
  readparams(ivpfile(2, 0, 0.5f, 1.2f));
  ASSERT_GT(modelgeom.zd.size(), 5u);
  const float user[] = {0.0f, 0.5f, 1.1f, 1.82f, 2.684f};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(modelgeom.zd[k], user[k], 1e-5f) << k;
  // incrm 0 or 1: the second layer as thick as the first, then the same growth.
  readparams(ivpfile(1, 0, 0.5f, 1.2f));
  const float series[] = {0.0f, 0.5f, 1.0f, 1.6f, 2.32f};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(modelgeom.zd[k], series[k], 1e-5f) << k;
  const int last = modelgeom.nlayersmax;
  EXPECT_NEAR(modelgeom.zd[last] - modelgeom.zd[last - 1],
              (modelgeom.zd[last - 1] - modelgeom.zd[last - 2]) * 1.2f, 1e-3f * modelgeom.zd[last]);

  // A general array without a stated arrangement keeps its depths.
  survey.earray = kGeneralArray;
  survey.earray2 = 0;
  const std::vector<float> before = modelgeom.zd;
  readparams(ivpfile(2, 0, 0.8f, 1.1f));
  EXPECT_EQ(modelgeom.zd, before);
}

TEST_F(ParameterCommands, ReadWithDataLaysTheModelOutAgainAndDropsAStaleJacobian) {
  readdata("model_general.dat");
  const std::string jac = mainframe.workfiles.jacfile;
  struct Case {
    const char* name;
    int incrmbefore, incrm;
    bool deleted;
  };
  const Case cases[] = {
      {"same series", 0, 0, false},
      {"series changed", 0, 1, true},
      {"user defined", 2, 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    invset.incrm = k.incrmbefore;
    spit(jac, "old Jacobian");
    dataset.senscomputed = 1;
    clearpaint(w);
    readparams(ivpfile(k.incrm, 0));
    EXPECT_EQ(plat::fileexists(jac.c_str()), !k.deleted);
    EXPECT_EQ(dataset.layoutstatus, 0);
    EXPECT_GT(modelgeom.nblocks, 0);
    EXPECT_EQ(dataset.senscomputed, 0);
    const std::vector<std::string> drawn = hl::texts(plat::EventKind::text);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Model block"), drawn.end());  // the new arrangement
  }
}

TEST_F(ParameterCommands, NothingHappensForCylinderDataOrAFileThatCannotBeRead) {
  // A cylinder data set: no dialog at all.
  survey.cylflag = 1;
  invset.niter = 9;
  command(417);
  EXPECT_EQ(invset.niter, 9);
  EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  survey.cylflag = 0;

  // A damaged file: its own message, and no step taken as if it had been read.
  survey.earray = kWenner;
  survey.earray2 = kWenner;
  survey.tflag = 1;
  invset.tcal = 0;
  invset.incrm = 0;
  dataset.usesupport = 1;
  const std::vector<float> depths = modelgeom.zd;
  const std::string bad = home.file("bad.ivp");
  spit(bad, "Inversion settings\nshort\n");
  readparams(bad);
  EXPECT_EQ(invset.tcal, 0);
  EXPECT_EQ(dataset.usesupport, 1);
  EXPECT_EQ(modelgeom.zd, depths);
  ASSERT_EQ(boxtexts().size(), 1u) << hl::transcripttext();
}

// ---- 1240 ------------------------------------------------------------------------------------------

TEST_F(ParameterCommands, TracingOnStartsANewLogEvenAfterCancel) {
  struct Case {
    const char* name;
    int before;
    plat::DialogAnswer answer;
    int after;
    bool restarted;
  };
  plat::DialogAnswer yes, no, cancel;
  yes.clicks = {1242};
  yes.press = plat::kIdOk;
  no.clicks = {1241};
  no.press = plat::kIdOk;
  cancel.clicks = {1241};
  cancel.press = plat::kIdCancel;
  const Case cases[] = {
      {"switched on", 0, yes, 1, true},
      {"Cancel while on", 1, cancel, 1, true},
      {"switched off", 1, no, 0, false},
      {"left off", 0, no, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    traceflag = k.before;
    spit(tracefile, "older lines\n");
    hl::answerdialog("TraceDiaBox", k.answer);
    command(1240);
    EXPECT_EQ(traceflag, k.after);
    EXPECT_EQ(slurp(tracefile), k.restarted ? "2D trace\n" : "older lines\n");
  }
}

}  // namespace
}  // namespace frametest
