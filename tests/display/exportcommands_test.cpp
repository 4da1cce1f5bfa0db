// The display window's XYZ and SURFER commands: what they gather from a results file read into the window, their refusals, and the SURFER dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/readintowindow.h"
#include "display/resultsruns.h"
#include "display/surferexport.h"
#include "display/xyzcommand.h"
#include "platform/uitest_fixture.h"
#include "settings/dialogs.h"
#include "settings/displaysettings.h"
#include "state/inversionsettings.h"

namespace {

namespace hl = plat::headless;
using readitest::WrittenRun;

std::string slurp(const std::string& path) {
  const std::vector<unsigned char> b = servicestest::filebytes(path);
  return std::string(b.begin(), b.end());
}

class ExportCommands : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    dispset = DisplaySettings();
    setcoltab(dispset.colourtable);
    ASSERT_EQ(commitdisplaystate(w, readitest::capacity()), 0);
    w.hdc = plat::getdc(main);
    w.lineh = 14;
    w.charw = 8;
    w.clientw = 1000;
    w.clienth = 700;
    w.ncontour = 16;
    surferlog = surfermethod = 1;
    invset.doiparams = 0;
  }
  void TearDown() override {
    releasedisplaystate(w);
    dispset = DisplaySettings();
    UiFixture::TearDown();
  }
  void read(const std::string& path) {
    std::snprintf(w.resultsname, sizeof w.resultsname, "%s", path.c_str());
    w.texty = 8;
    readrecentfile(w, main);
    hl::cleartranscript();
  }
  std::vector<plat::TranscriptEntry> boxes() const { return hl::entries(plat::EventKind::messagebox); }
  // A model of one layer of three blocks over four electrodes, iteration 1
  // kept in the stores as a reader leaves it (J = 2, x0 = 10).
  void smallmodel() {
    w.unitspac = 2;
    w.xfirst = 10;
    w.nelec = 4;
    w.earray = 1;
    w.array2 = 1;
    w.mdata = 1;
    w.niter = 1;
    w.geom.nlayers = 1;
    w.geom.nblocks = 3;
    w.geom.nblay[0] = 3;
    for (int b = 0; b < 3; ++b) {
      const size_t i = static_cast<size_t>(b);
      w.xblock[i] = 0.5f + static_cast<float>(b);
      w.zblock[i] = 0.25f;
      w.modeliter[i] = 10.0f * static_cast<float>(b + 1);
    }
    w.ielec1[0] = 1;
    w.ispac[0] = 1;
    w.nfactor[0] = 1;
    w.obsres[0] = w.caliter[0] = 20;
  }

  readertest::TempDir dir;
  DisplayWindowState w;
};

TEST_F(ExportCommands, XyzOfAWennerRunPlacesDataAndBlocksInMetres) {
  WrittenRun run;  // unit spacing 2 m from x = 10 m
  run.read(readitest::wennerline());
  run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
  run.write(2);
  read(run.path);
  ASSERT_EQ(w.niter, 2);
  const std::string path = dir.file("wenner.xyz");
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);  // positive depths
  xyzcommand(w, main);
  const std::string text = slurp(path);
  // Iteration 2 (the one ChooseIterBox offers): its RMS error, in percent.
  const std::string rmsline = "/Percent RMS error for this model is ";
  const size_t rmsat = text.find(rmsline);
  ASSERT_NE(rmsat, std::string::npos) << text;
  EXPECT_NEAR(std::stod(text.substr(rmsat + rmsline.size(), 8)), 100.0 * std::log(WrittenRun::factor(2)), 0.01);
  // The first datum of the file: electrodes 1 .. 4 at 10, 12, 14, 16 m, so
  // the Wenner mid-point is 13 m and the spacing 2 m; its value 100.
  const size_t data = text.find("conductivity\n");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(text.substr(data + 13, 21), "    13.00       2.00 ") << text.substr(data, 200);
  // The first block of the first layer lies between electrodes 1 and 4 (10 and 16 m).
  EXPECT_NE(text.find("\n    1        10.00         0.00        10.00 "), std::string::npos) << text;
  EXPECT_EQ(boxes().back().text, "Data saved in XYZ format.");
}

TEST_F(ExportCommands, XyzRefusesWithoutResultsAndWarnsWithoutTheTopographyShown) {
  xyzcommand(w, main);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            "Hello! In order to save the inversion\n results, you must first read a file with\nthe inversion results.");
  EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 1u);
  EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());

  // Results with topography not yet displayed with it: the warning, then a
  // file without the sections of the blocks with topography.
  hl::cleartranscript();
  smallmodel();
  w.topomethod = 2;
  const std::string path = dir.file("flat.xyz");
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  xyzcommand(w, main);
  ASSERT_GE(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text.rfind("If you wish to save the model values\nwith the topography", 0), 0u);
  const std::string text = slurp(path);
  EXPECT_NE(text.find("/Coordinates of model blocks (no topography).\n"), std::string::npos);
  EXPECT_EQ(text.find("(with topography)"), std::string::npos);
  EXPECT_EQ(text.find("Elevation"), std::string::npos);
}

TEST_F(ExportCommands, GlobalCoordinatesFollowThePositionsTheyWereReadAt) {
  smallmodel();
  w.globalflag = 1;
  w.topodisp = 1;
  // Block centres with topography, metres: 11, 13, 15 at elevations 99, 98, 97.
  for (int b = 0; b < 3; ++b) {
    w.xblocktopo[static_cast<size_t>(b)] = 11.0f + 2.0f * static_cast<float>(b);
    w.zblocktopo[static_cast<size_t>(b)] = 99.0f - static_cast<float>(b);
  }
  struct Case {
    const char* name;
    int topomethod;
    std::vector<float> x;  // where the file gave the coordinates, metres
    const char* block2;    // the line of the block at 13 m
  } const cases[] = {
      // Electrode lines of a damped-topography section: 10, 12, 14, 16 m.
      {"method electrodes", 4, {10, 12, 14, 16}, "      101.50         50.75         98.00        20.00 "},
      // Only topography points (every 3 m from 10 m).
      {"topography points", 0, {10, 13, 16}, "      101.00         50.50         98.00        20.00 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.topomethod = c.topomethod;
    w.ntopo = c.topomethod == 0 ? static_cast<int>(c.x.size()) : 0;
    for (size_t k = 0; k < c.x.size(); ++k) {
      (c.topomethod == 0 ? w.xtopo : w.xelec)[k] = c.x[k];
      w.longitude[k] = 100.0f + static_cast<float>(k);
      w.latitude[k] = 50.0f + 0.5f * static_cast<float>(k);
    }
    const std::string path = dir.file(std::string("global") + std::to_string(c.topomethod) + ".xyz");
    hl::answerfiledialog(path);
    hl::answermessagebox(plat::kIdNo);
    xyzcommand(w, main);
    const std::string text = slurp(path);
    const size_t at = text.find("/    Longitude     Latitude     Elevation    Resistivity   Conductivity\n");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\n") + c.block2, at), std::string::npos) << text.substr(at);
  }
  // Not displayed with topography: the block centres with topography are not
  // valid, and the section is left out.
  w.topodisp = 0;
  const std::string path = dir.file("undisplayed.xyz");
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  xyzcommand(w, main);
  EXPECT_EQ(slurp(path).find("Longitude"), std::string::npos);
}

TEST_F(ExportCommands, GlobalCoordinatesOfAResultsFileAreInterpolatedAtTheElectrodesTheyWereGivenFor) {
  // A Wenner run (x0 = 10 m, J = 2 m) whose finite-element topography lists
  // every electrode at 10 + 2 k m with global coordinates (1000 + k, 2000 + k / 2).
  WrittenRun run;
  run.read(readitest::wennerline());
  run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
  run.write(1);
  SurveyData& sd = run.s();
  sd.ntopo = 4;
  sd.tflag = 1;
  sd.xtelec1 = 1;
  sd.gcoord = 1;
  const float tx[] = {10, 20, 30, 36};
  for (size_t k = 0; k < 4; ++k) {
    sd.xtopo[k] = tx[k];
    sd.ztopo[k] = 5;
  }
  std::vector<float> elecx, elecz;
  for (int k = sd.iss - 1; k >= 0; --k) {  // the run keeps them last electrode first
    elecx.push_back(10.0f + 2.0f * static_cast<float>(k));
    elecz.push_back(5);
  }
  for (int k = 0; k < sd.iss; ++k) {
    sd.xglobal[static_cast<size_t>(k)] = 1000.0f + static_cast<float>(k);
    sd.yglobal[static_cast<size_t>(k)] = 2000.0f + 0.5f * static_cast<float>(k);
  }
  run.trailer.tcal = 2;
  run.trailer.topo.elecx = elecx.data();
  run.trailer.topo.elecz = elecz.data();
  run.appendtrailer();
  read(run.path);
  ASSERT_EQ(w.globalflag, 1);
  ASSERT_EQ(w.topomethod, 2);
  // The section with topography as its display leaves it: the first block at 13 m.
  w.topodisp = 1;
  w.xblocktopo[0] = 13;
  w.zblocktopo[0] = 4;
  const std::string path = dir.file("global.xyz");
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  xyzcommand(w, main);
  const std::string text = slurp(path);
  const std::string header = "/    Longitude     Latitude     Elevation    Resistivity   Conductivity\n";
  const size_t at = text.find(header);
  ASSERT_NE(at, std::string::npos) << text;
  // 13 m lies halfway between electrodes 2 and 3 (12 and 14 m).
  EXPECT_EQ(text.substr(at + header.size(), 40), "     1001.50       2000.75          4.00") << text.substr(at);
}

TEST_F(ExportCommands, BoreholeCentresAreTheMeanOfTheCorners) {
  smallmodel();
  w.xborehole = 1;
  const float xc[12] = {0, 0, 1, 1, 1, 1, 3, 3, 3, 3, 4, 5};
  const float zc[12] = {0, 1, 1, 0, 0, 2, 1, 0, 0, 1, 2, 0};
  for (int i = 0; i < 12; ++i) {
    w.xcorn4[static_cast<size_t>(i)] = xc[i];
    w.zcorn4[static_cast<size_t>(i)] = zc[i];
  }
  const std::string path = dir.file("bore.xyz");
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  xyzcommand(w, main);
  // Block 2: x = 10 + 2 x 2 = 14, depth 2 x 0.75 = 1.5; block 3: x = 10 + 2 x 3.75 = 17.5, depth 1.5.
  const std::string text = slurp(path);
  EXPECT_NE(text.find("\n       14.00         1.50        20.00 "), std::string::npos) << text;
  EXPECT_NE(text.find("\n       17.50         1.50        30.00 "), std::string::npos) << text;
  EXPECT_FLOAT_EQ(w.xblocktopo[2], 3.75f);
  EXPECT_FLOAT_EQ(w.zblocktopo[1], 0.75f);
}

struct IterationCase {
  const char* typed;
  int chosen;
};

TEST_F(ExportCommands, SurferDialogChoosesAvailableSectionsAndAnIterationInRange) {
  w.niter = 3;
  w.array2 = 0;  // a general array without arrangement: no pseudosections
  const IterationCase cases[] = {{"0", 1}, {"x", 1}, {"2", 2}, {"7", 3}};
  for (const IterationCase& c : cases) {
    SCOPED_TRACE(c.typed);
    plat::DialogAnswer a;
    a.texts = {{kSurferIteration, c.typed}};
    // Section 0 is not available, the mark beside it does nothing, section 3 is.
    a.clicks = {kSurferFirstSection, kSurferFirstMark + 3, kSurferFirstSection + 3};
    a.press = plat::kIdOk;
    hl::answerdialog(kSurferDiaBox, a);
    surfercommand(w, main);  // no results: the command ends after the dialog
    EXPECT_EQ(dlgvalue, c.chosen);
    EXPECT_EQ(dlgresult, 1);
    EXPECT_EQ(std::vector<int>(surfersel, surfersel + 10), (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(surferavail, surferavail + 10), (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
  }
  EXPECT_EQ(boxes().back().text,
            "Hello! In order to save the inversion\n results, you must first read a file with\nthe inversion results.");
}

TEST_F(ExportCommands, SurferDialogCancelKeepsLogarithmsAndMethod) {
  w.niter = 2;
  w.ipflag = 1;
  w.topomethod = 1;
  w.array2 = 6;
  plat::DialogAnswer a;
  a.clicks = {kSurferValues, kSurferBlankMethod};
  a.press = plat::kIdCancel;
  hl::answerdialog(kSurferDiaBox, a);
  surfercommand(w, main);
  EXPECT_EQ(surferlog, 1);
  EXPECT_EQ(surfermethod, 1);
  EXPECT_EQ(dlgresult, 2);
  EXPECT_EQ(std::vector<int>(surferavail, surferavail + 10), std::vector<int>(10, 1));
  EXPECT_TRUE(boxes().empty());  // nothing after Cancel

  a.press = plat::kIdOk;
  hl::answerdialog(kSurferDiaBox, a);
  surfercommand(w, main);
  EXPECT_EQ(surferlog, 0);
  EXPECT_EQ(surfermethod, 0);
}

TEST_F(ExportCommands, SurferOfAWennerRunWritesTheChosenIterationsModel) {
  WrittenRun run;
  run.read(readitest::wennerline());
  run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
  run.write(2);
  read(run.path);
  plat::DialogAnswer a;
  a.texts = {{kSurferIteration, "1"}};
  a.press = plat::kIdOk;
  hl::answerdialog(kSurferDiaBox, a);
  surfercommand(w, main);
  const std::string base = run.dir.file("run_modreslog");
  const std::string text = slurp(base + ".dat");
  // The first block of iteration 1 (log10 of its resistivity) at the ground.
  char first[64];
  std::snprintf(first, sizeof first, " %12.4f\n", std::log10(WrittenRun::model(1, 0)));
  EXPECT_NE(text.find(first), std::string::npos) << text;
  EXPECT_EQ(boxes().back().text, "Model values saved in SURFER format files\n" + base + ".dat,\n" + base +
                                      ".bln,\n" + base + ".lvl\nand " + base + "_post.dat.");
}

}  // namespace
