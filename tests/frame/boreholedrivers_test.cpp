// The installed two-borehole driver behind the block displays: 503 draws the
// blocks from the corner file this call wrote, 509 stores the sensitivities
// of the start model computed by the finite-element modelling; 501 on three
// boreholes reaches deconbor4's inversion mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "borehole/boreholemodel.h"
#include "data/servicestestutil.h"
#include "platform/system.h"
#include "forward/modelgeometry.h"
#include "frame/boreholeblocks.h"
#include "frame/commandfixture.h"
#include "frame/invertcommand.h"
#include "frame/modelblocks.h"
#include "frame/readdata.h"
#include "lsq/lsqtestutil.h"
#include "state/inversionsettings.h"

namespace {

using namespace frametest;

class TwoBoreholeDisplays : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    invset.allowmore = 1;  // 60 blocks for 24 data
    invset.nodesper = 2;
    read("borehole_two.dat", 2);
  }
  void read(const char* name, int nbore) {
    hl::answerfiledialog(std::string(KAL_FIXTURES_DIR "/").append(name));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    ASSERT_EQ(survey.nbore, nbore);
    std::remove(mainframe.workfiles.dumpcorn.c_str());
    hl::cleartranscript();
  }
  void TearDown() override {
    survey = SurveyData{};
    dataset = DataSetState{};
    modelgeom.nblocks = 0;
    CommandFixture::TearDown();
  }
  static bool drew(const std::string& text) {
    for (const std::string& t : hl::texts(plat::EventKind::text))
      if (t == text) return true;
    return false;
  }
  lsqtest::SettingsGuard guard;
};

// Ten intervals of six layers.
TEST_F(TwoBoreholeDisplays, BlockDisplayDrawsTheCornersOfThisCall) {
  command(503);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  BlockCorners c;
  ASSERT_EQ(readblockcorners(mainframe.workfiles.dumpcorn, 60, c), CornersRead::done);
  EXPECT_EQ(c.first, 60);
  BoreholeModel m = boreholemodel;
  setmeshbor(boreholeelectrodes(survey), 2, 0, BoreholeMeshKind::twoborehole, 0, nullptr, m);
  EXPECT_EQ(c.x, m.cornerx);
  EXPECT_EQ(c.z, m.cornerz);
  EXPECT_TRUE(drew(std::string(survey.title) + " - Model blocks distribution"));
  EXPECT_GT(drawnpixels(), 500);
  EXPECT_EQ(dataset.senscomputed, 0);
}

// Three boreholes go to deconbor4, whose mesh is the general one.
TEST_F(TwoBoreholeDisplays, ThreeBoreholesDrawTheCornersOfDeconbor4) {
  read("borehole_three.dat", 3);
  command(503);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  BlockCorners c;
  ASSERT_EQ(readblockcorners(mainframe.workfiles.dumpcorn, 60, c), CornersRead::done);
  BoreholeModel m = boreholemodel;
  setmeshbor(boreholeelectrodes(survey), 2, 0, BoreholeMeshKind::general, 0, nullptr, m);
  EXPECT_EQ(c.x, m.cornerx);
  EXPECT_EQ(c.z, m.cornerz);
  EXPECT_TRUE(drew(std::string(survey.title) + " - Model blocks distribution"));
  EXPECT_GT(drawnpixels(), 500);
  hl::cleartranscript();
  command(509);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_EQ(dataset.senscomputed, 1);
  EXPECT_GT(storedblocksens()[0], 0.0f);
}

TEST_F(TwoBoreholeDisplays, SensitivityDisplayStoresTheModelledSensitivities) {
  command(509);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  ASSERT_EQ(dataset.senscomputed, 1);
  const std::vector<float>& sens = storedblocksens();
  ASSERT_GE(sens.size(), 120u);
  for (size_t k = 0; k < 60; ++k) EXPECT_GT(sens[k], 0.0f) << k;
  EXPECT_TRUE(drew(std::string(survey.title) + " - Sensitivity Distribution"));
}

// The results file named in the dialog is created and the set-up of the
// inversion runs to its end without a box.
TEST_F(TwoBoreholeDisplays, InversionCommandOnThreeBoreholes) {
  read("borehole_three.dat", 3);
  servicestest::ScratchFolder out;
  mainframe.outputdir = out.path() + "/";
  hl::answerfiledialog(out.file("three.INV"));
  command(501);
  EXPECT_EQ(hl::pendinganswers(), 0);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_TRUE(plat::fileexists(out.file("three.INV").c_str()));
  EXPECT_TRUE(drew("Inverting cross-borehole data set."));
}

}  // namespace
