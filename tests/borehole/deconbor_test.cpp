// The two-borehole display driver: the block-corner file of the layout mode
// against the mesh's corners, the sensitivity mode on a Jacobian written by
// a stand-in modelling (sums of |J| worked by hand), a stop during the
// modelling, the roads that end early, and the start model with fixed regions.
#include "borehole/deconbor.h"
#include "borehole/deconbor4.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "deconbortest.h"

namespace {

using deconbortest::bytesof;
using deconbortest::Deconbor;
using deconbortest::floatat;
namespace hl = plat::headless;

// 10 surface electrodes, two boreholes of 8: 9 x 8 = 72 blocks, 4 + 2 x 72 x 16 bytes.
TEST_F(Deconbor, BlockLayoutWritesTheCornerFileWithoutModelling) {
  survey(10, 2.0f, 7.0f, 8);
  ASSERT_EQ(boreholemodel.nblocks, 72);
  EXPECT_EQ(deconbor(call(1)), 0);
  const std::vector<unsigned char> b = bytesof(mainframe.workfiles.dumpcorn);
  ASSERT_EQ(b.size(), 2308u);
  EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, 72);
  const BoreholeModel m = mesh();
  for (size_t k = 0; k < 4 * 72; ++k) {
    ASSERT_EQ(floatat(b, 4 + 4 * k), m.cornerx[k]) << k;
    ASSERT_EQ(floatat(b, 4 + 16 * 72 + 4 * k), m.cornerz[k]) << k;
  }
  // The first block's top-left corner is the left edge of the mesh at the surface.
  EXPECT_EQ(floatat(b, 4 + 16 * 72), 0.0f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(senscomputed, 0);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(drawn("Setting model boundaries."));
  EXPECT_TRUE(ended());
}

// Sensitivity of block i: the sum over the 74 data of (i + 1) / 100.
TEST_F(Deconbor, SensitivityModeStoresTheBlockSensitivities) {
  invset.normsens = 0;
  survey(10, 2.0f, 7.0f, 8);
  EXPECT_EQ(deconbor(call(0)), 0);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(jacreqs[0], 1);
  for (float r : resists[0]) ASSERT_EQ(r, 100.0f);
  const int m = s.mdata, n = 72;
  double mean = 0;
  for (int i = 0; i < n; ++i) {
    const float expected = static_cast<float>(m) * static_cast<float>(i + 1) / 100.0f;
    EXPECT_NEAR(sens[static_cast<size_t>(i)], expected, 1e-3f * expected) << i;
    mean += expected / n;
  }
  EXPECT_NEAR(avg, mean, 1e-3 * mean);
  EXPECT_EQ(senscomputed, 1);
  EXPECT_EQ(bytesof(mainframe.workfiles.dumpcorn).size(), 2308u);
  EXPECT_TRUE(drawn("Calculating sensitivity values for cross-borehole data set."));
  EXPECT_TRUE(drawn("Number of datum points and model parameters are 74 and 72."));
  EXPECT_TRUE(drawn("The number of surface electrodes is 10."));
  EXPECT_TRUE(drawn("The number of electrodes in each borehole is 8."));
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(plat::fileexists(work.file("gradnew.dat").c_str()));
  EXPECT_TRUE(ended());
}

TEST_F(Deconbor, StopDuringTheModellingLeavesNoCornerFile) {
  survey(10, 2.0f, 7.0f, 8);
  boremodellinghook = [this](BoreholeForward&) {
    ++calls;
    quitflag = 1;
    return 113;
  };
  EXPECT_EQ(deconbor(call(0)), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(plat::fileexists(mainframe.workfiles.dumpcorn.c_str()));
  EXPECT_EQ(senscomputed, 0);
  EXPECT_TRUE(ended());
}

TEST_F(Deconbor, TopographyEndsAfterTheCheckWithNothingWritten) {
  survey(10, 2.0f, 7.0f, 8);
  s.tflag = 1;
  EXPECT_EQ(deconbor(call(0)), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(plat::fileexists(mainframe.workfiles.dumpcorn.c_str()));
  EXPECT_EQ(sens[0], -1.0f);
  EXPECT_EQ(senscomputed, 0);
  EXPECT_TRUE(ended());
}

// A vanishing factor: P1 and P2 on the perpendicular bisector of C1 C2.
TEST_F(Deconbor, InfiniteGeometricFactorEndsWithItsMessage) {
  survey(10, 2.0f, 7.0f, 8);
  s.nelec[0] = 4;
  s.xc1[0] = 0, s.zc1[0] = 0, s.xc2[0] = 4, s.zc2[0] = 0;
  s.xp1[0] = 2, s.zp1[0] = 0, s.xp2[0] = 2, s.zp2[0] = 1;
  EXPECT_EQ(deconbor(call(0)), 0);
  const auto boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "One or more measurements has\nan infinite geometric factor!");
  EXPECT_EQ(boxes[0].caption, "Error Message");
  EXPECT_FALSE(hl::entries(plat::EventKind::beep).empty());
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(plat::fileexists(mainframe.workfiles.dumpcorn.c_str()));
  EXPECT_TRUE(ended());
}

TEST_F(Deconbor, MisplacedElectrodeEndsWithTheCheckMessage) {
  survey(10, 2.0f, 7.0f, 8);
  s.xc1[3] = 2.5f;
  EXPECT_EQ(deconbor(call(1)), 0);
  EXPECT_EQ(hl::entries(plat::EventKind::messagebox).size(), 1u);
  EXPECT_FALSE(plat::fileexists(mainframe.workfiles.dumpcorn.c_str()));
  EXPECT_TRUE(ended());
}

TEST_F(Deconbor, ResistanceDataSwitchTheRobustMisfitOnForGood) {
  survey(10, 2.0f, 7.0f, 8);
  invset.invvariable = 1;
  invset.dataconstr = 0;
  EXPECT_EQ(deconbor(call(1)), 0);
  EXPECT_EQ(invset.dataconstr, 1);
}

// Boreholes of different depths cost a beep; equal depths none.
TEST_F(Deconbor, DifferentBoreholeDepthsBeep) {
  for (float depth2 : {1.0f, 1.5f}) {
    hl::cleartranscript();
    survey(10, 2.0f, 7.0f, 8, depth2);
    EXPECT_EQ(deconbor(call(1)), 0);
    EXPECT_EQ(hl::entries(plat::EventKind::beep).empty(), depth2 == 1.0f) << depth2;
  }
}

// Region 1 covers block 1 whole, region 2 the left half of block 3 of the
// first layer (corners from the mesh): 50 and sqrt(100 x 400) = 200 ohm.m;
// with log data the unit model is modelled first without Jacobian.
TEST_F(Deconbor, FixedRegionsSetTheStartModel) {
  survey(10, 2.0f, 7.0f, 8);
  const BoreholeModel m = mesh();
  auto corner = [&](int block, int j, float& x, float& z) {
    x = m.cornerx[4 * static_cast<size_t>(block) + j], z = m.cornerz[4 * static_cast<size_t>(block) + j];
  };
  float x0, z0, x1, z1, x2, z2, x3, z3;
  corner(0, 0, x0, z0), corner(0, 2, x2, z2);
  // Block 1 with a margin: a rectangle beyond its corners.
  const float r1[4][2] = {{x0 - 0.5f, z0 - 0.5f}, {x0 - 0.5f, z2 + 0.0f}, {x2, z2}, {x2, z0 - 0.5f}};
  corner(2, 0, x0, z0), corner(2, 1, x1, z1), corner(2, 2, x2, z2), corner(2, 3, x3, z3);
  const float mid = 0.5f * (x0 + x3);
  const float r2[4][2] = {{x0, z0}, {x1, z1}, {mid, z1}, {mid, z0}};
  ASSERT_EQ(x0, x1);  // the block's sides are upright
  s.nregions = 2;
  for (int v = 0; v < 4; ++v) {
    s.regx[v] = r1[v][0], s.regz[v] = r1[v][1];
    s.regx[4 + v] = r2[v][0], s.regz[4 + v] = r2[v][1];
  }
  s.regnvert[0] = s.regnvert[1] = 4;
  s.regres[0] = 50.0f, s.regres[1] = 400.0f;
  s.regweight[0] = s.regweight[1] = 1.0f;
  EXPECT_EQ(deconbor(call(0)), 0);
  ASSERT_EQ(calls, 2);
  EXPECT_EQ(jacreqs[0], 0);
  for (float r : resists[0]) ASSERT_EQ(r, 1.0f);
  EXPECT_EQ(jacreqs[1], 1);
  EXPECT_NEAR(resists[1][0], 50.0f, 1e-3f);
  EXPECT_EQ(resists[1][1], 100.0f);
  EXPECT_NEAR(resists[1][2], 200.0f, 0.5f);
  EXPECT_TRUE(drawn("2 fixed zones set."));
  EXPECT_EQ(senscomputed, 1);
}

// Both drivers on the same overlapping regions: deconbor takes the area
// fractions at once (block 1: 50 x 400^0.5 = 1000), deconbor4 region after
// region (block 1: 50, then sqrt(50 x 400) = 141.4); block 3 half inside one
// region gets sqrt(100 x 400) = 200 from either.
TEST_F(Deconbor, OverlappingRegionsInEachDriversOrder) {
  for (int driver : {2, 4}) {
    SCOPED_TRACE(driver);
    calls = 0;
    resists.clear();
    survey(10, 2.0f, 7.0f, 8);
    overlappingregions();
    EXPECT_EQ(driver == 2 ? deconbor(call(0)) : deconbor4(call(0)), 0);
    ASSERT_EQ(calls, 2);
    EXPECT_NEAR(resists[1][0], driver == 2 ? 1000.0f : 141.42f, driver == 2 ? 1.0f : 0.05f);
    EXPECT_NEAR(resists[1][2], 200.0f, 0.5f);
    EXPECT_EQ(resists[1][1], 100.0f);
    EXPECT_TRUE(drawn("3 fixed zones set."));
  }
}

// Three boreholes of 8 and 10 surface electrodes: 72 blocks.
TEST_F(Deconbor, AnyBoreholeBlockLayoutWritesTheCornersAndModelsNothing) {
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  ASSERT_EQ(boreholemodel.nblocks, 72);
  std::FILE* f = std::fopen(work.file("gradnew.dat").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(deconbor4(call(1)), 0);
  const std::vector<unsigned char> b = bytesof(mainframe.workfiles.dumpcorn);
  ASSERT_EQ(b.size(), 2308u);
  const BoreholeModel m = mesh(BoreholeMeshKind::general);
  for (size_t k = 0; k < 4 * 72; ++k) {
    ASSERT_EQ(floatat(b, 4 + 4 * k), m.cornerx[k]) << k;
    ASSERT_EQ(floatat(b, 4 + 16 * 72 + 4 * k), m.cornerz[k]) << k;
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(senscomputed, 0);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(drawn("Setting model boundaries."));
  EXPECT_TRUE(drawn("The number of electrodes in each borehole is 8."));
  EXPECT_TRUE(plat::fileexists(work.file("gradnew.dat").c_str()));  // kept in this mode only
  EXPECT_TRUE(ended());
}

TEST_F(Deconbor, AnyBoreholeSensitivityMode) {
  invset.normsens = 0;
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  EXPECT_EQ(deconbor4(call(0)), 0);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(jacreqs[0], 1);
  for (int i = 0; i < 72; ++i) {
    const float expected = static_cast<float>(s.mdata) * static_cast<float>(i + 1) / 100.0f;
    EXPECT_NEAR(sens[static_cast<size_t>(i)], expected, 1e-3f * expected) << i;
  }
  EXPECT_NEAR(avg, static_cast<float>(s.mdata) * 36.5f / 100.0f, 1e-2f);
  EXPECT_EQ(senscomputed, 1);
  EXPECT_TRUE(drawn("Calculating sensitivity values for cross-borehole data set."));
  EXPECT_TRUE(drawn("Number of datum points and model parameters are 74 and 72."));
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(plat::fileexists(work.file("gradnew.dat").c_str()));
  EXPECT_TRUE(ended());
}

TEST_F(Deconbor, AnyBoreholeStopLeavesNoCornerFile) {
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  boremodellinghook = [this](BoreholeForward&) {
    ++calls;
    quitflag = 1;
    return 113;
  };
  EXPECT_EQ(deconbor4(call(0)), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(plat::fileexists(mainframe.workfiles.dumpcorn.c_str()));
  EXPECT_EQ(senscomputed, 0);
  EXPECT_TRUE(ended());
}

// Resistances: the robust misfit stays on, the data cutoff comes back.
TEST_F(Deconbor, AnyBoreholeResistanceDataKeepTheRobustMisfit) {
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  invset.invvariable = 1;
  invset.dataconstr = 0;
  invset.datacutoff = 0.05f;
  EXPECT_EQ(deconbor4(call(1)), 0);
  EXPECT_EQ(invset.dataconstr, 1);
  EXPECT_EQ(invset.datacutoff, 0.05f);
}

// The inversion mode asks for the results file: line1.dat offers line1.INV
// in the folder of the last results; Cancel ends before any modelling.
TEST_F(Deconbor, AnyBoreholeInversionOffersTheResultsName) {
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  servicestest::ScratchFolder out;
  mainframe.outputdir = out.path() + "/";
  InversionRun c = call(0);
  c.sensonly = 0;
  c.datafile = work.file("line1.dat");
  hl::cancelfiledialog();
  EXPECT_EQ(deconbor4(c), 0);
  EXPECT_EQ(ofnrec.file, "line1.INV");
  EXPECT_EQ(ofnrec.title, "File Name for Inversion Results");
  EXPECT_EQ(plat::currentfolder(), out.path() + "/");
  EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ended());

  // Chosen: the set-up runs with its four lines. The file is started by the
  // data part, which this run does not reach: nothing stands under the name.
  hl::cleartranscript();
  hl::answerfiledialog("line1.INV");
  EXPECT_EQ(deconbor4(c), 0);
  EXPECT_FALSE(plat::fileexists(out.file("line1.INV").c_str()));
  EXPECT_TRUE(drawn("Inverting cross-borehole data set."));
  EXPECT_TRUE(drawn("Number of datum points and model parameters are 74 and 72."));
  EXPECT_TRUE(drawn("The number of surface electrodes is 10."));
  EXPECT_TRUE(drawn("The number of electrodes in each borehole is 8."));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(senscomputed, 0);
}

TEST_F(Deconbor, AnyBoreholeResultsFileThatCannotBeCreated) {
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  // A batch job's name: its box, no dialog.
  InversionRun c = call(0);
  c.sensonly = 0;
  c.batchjobs = 2;
  results = work.file("missing/job.inv");
  EXPECT_EQ(deconbor4(c), 0);
  auto boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Name Error Message");
  EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ended());

  // Interactively: "Try again", Yes offers the dialog again, No ends.
  hl::cleartranscript();
  c.batchjobs = 0;
  const std::string toolong = work.file(std::string(300, 'r').append(".inv"));
  hl::answerfiledialog(toolong);
  hl::answermessagebox(plat::kIdYes);
  hl::answerfiledialog(toolong);
  hl::answermessagebox(plat::kIdNo);
  EXPECT_EQ(deconbor4(c), 0);
  EXPECT_EQ(hl::pendinganswers(), 0);
  boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& b : boxes) EXPECT_EQ(b.caption, "Try again");
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ended());
}

}  // namespace
