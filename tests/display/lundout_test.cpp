// The LUND model file: golden tables written by hand from the format's rules (surface and general-array layouts), the
// names and refusals of the writer's dialog, and command 203 on results files written by the results writers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/servicestestutil.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "display/lundout.h"
#include "display/readifileitestutil.h"
#include "display/resultsruns.h"
#include "settings/dialogtable.h"

namespace {

namespace hl = plat::headless;
using readitest::WrittenRun;

// ---- the table ------------------------------------------------------------------------------------

// Eight electrodes from x = 10 m, 2 m apart; layer 1 centred at 0.25 and
// layer 2 at 0.75 unit spacings. Layer 1 has blocks 9.99, 10.0 and 123.4
// with boundaries at electrodes 4 and 6; layer 2 one block of 55.4.
struct SurfaceModel {
  int blkpos[10] = {-29, 4, 6, 99, 0, -29, 99, 0, 0, 0};  // ld 5
  int nblay[2] = {3, 1};
  float zlayer[3] = {0.0f, 0.5f, 1.0f};
  float model[4] = {9.99f, 10.0f, 123.4f, 55.4f};
  LundModel m;
  SurfaceModel() {
    m.earray = 1;
    m.blkpos = blkpos;
    m.ld = 5;
    m.nlayers = 2;
    m.nblay = nblay;
    m.zlayer = zlayer;
    m.model = model;
    m.unitspac = 2.0f;
    m.rms = 3.5f;
    m.xfirst = 10.0f;
    m.nelec = 8;
  }
};

// Rows at 11, 13, ... 23 m. The second boundary of layer 1 sits at
// 10 + 4 x 2 = 18 m in the format's terms: the row 1.5 spacings left of it
// (15 m) holds the first block, the row 2.5 spacings left (13 m) and those
// right of the last boundary (22 m) hold 0. Layer 2's one block is everywhere.
const char* const kSurfaceGolden =
    "2        0.50       1.50\n"
    "     11.0    0.000       55 \n"
    "     13.0    0.000       55 \n"
    "     15.0    9.990       55 \n"
    "     17.0       10       55 \n"
    "     19.0       10       55 \n"
    "     21.0      123       55 \n"
    "     23.0    0.000       55 \n";

TEST(LundTable, SurfaceModelAsWrittenByHand) {
  SurfaceModel s;
  EXPECT_EQ(lundtext(s.m), kSurfaceGolden);
}

// A general array of five electrodes 1 m apart (held in descending order)
// with half-size blocks: layer 1 boundaries at electrode numbers 2.5 and
// 3.5 (the electrodes at 2 and 3 m, so integer positions 3 and 4); layer 2
// has a boundary at 9, beyond the last electrode, which counts as the last
// (position 5). Rows: e(5) - e(1) = 4 of them.
TEST(LundTable, GeneralArrayTakesBoundariesFromTheElectrodePositions) {
  const float xelec[5] = {4, 3, 2, 1, 0};
  const float blkposf[8] = {0, 2.5f, 3.5f, 0, 0, 9.0f, 0, 0};  // ld 4
  const int nblay[2] = {3, 2};
  const float zlayer[3] = {0.0f, 0.3f, 0.7f};
  const float model[5] = {1.5f, 20.0f, 300.0f, 4.25f, 5000.0f};
  LundModel m;
  m.earray = kGeneralArray;
  m.blkposf = blkposf;
  m.xelec = xelec;
  m.ld = 4;
  m.nlayers = 2;
  m.nblay = nblay;
  m.zlayer = zlayer;
  m.model = model;
  m.unitspac = 1.0f;
  m.xfirst = 0.0f;
  m.nelec = 5;
  EXPECT_EQ(lundtext(m),
            "2        0.15       0.50\n"
            "      0.5    0.000    0.000 \n"
            "      1.5    1.500    0.000 \n"
            "      2.5       20    0.000 \n"
            "      3.5      300    4.250 \n");
}

TEST(LundTable, NewExtensionCutsOnlyTheFileName) {
  const char* const cases[][2] = {
      {"LINE1.INV", "LINE1.rho"},
      {"/data/run.v2/line1", "/data/run.v2/line1.rho"},
      {"/data/run.v2/line1.inv", "/data/run.v2/line1.rho"},
      {"a.b.c", "a.b.rho"},
      {"plain", "plain.rho"},
  };
  for (const auto& c : cases) EXPECT_EQ(newext(c[0], ".rho"), c[1]) << c[0];
}

// ---- the writer's dialog --------------------------------------------------------------------------

class LundWriter : public readitest::ReaderFixture {
 protected:
  std::vector<std::string> boxtexts() const { return hl::texts(plat::EventKind::messagebox); }
  static std::string slurp(const std::string& path) {
    const std::vector<unsigned char> b = servicestest::filebytes(path);
    return std::string(b.begin(), b.end());
  }
  servicestest::ScratchFolder folder;
};

TEST_F(LundWriter, ProposesTheResultsNameAndWritesTheRmsBesideTheChosenFile) {
  SurfaceModel s;
  const std::string results = folder.file("LINE1.INV");
  ASSERT_EQ(mkdir(folder.file("out").c_str(), 0700), 0);
  hl::cancelfiledialog();
  EXPECT_EQ(lundout(win, folder.path(), results, s.m), 0);
  EXPECT_EQ(ofnrec.file, folder.file("LINE1.rho"));
  EXPECT_EQ(ofnrec.title, "File Name for LUND format");
  ASSERT_FALSE(ofnrec.filters.empty());
  EXPECT_EQ(ofnrec.filters[0].first, "Lund format file (*.rho)");
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(boxtexts().empty());
  EXPECT_FALSE(plat::fileexists(folder.file("LINE1.rho").c_str()));

  // An older file of the chosen name is replaced.
  const std::string chosen = folder.file("out/chosen.rho");
  std::FILE* f = std::fopen(chosen.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("older table", f);
  std::fclose(f);
  hl::cleartranscript();
  hl::answerfiledialog(chosen);
  hl::answermessagebox(plat::kIdYes);  // replace it
  EXPECT_EQ(lundout(win, folder.path(), results, s.m), 1);
  EXPECT_EQ(slurp(chosen), kSurfaceGolden);
  EXPECT_EQ(slurp(folder.file("out/chosen.rms")), "  0.035\n");
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].text, "Data saved in LUND format.");
  EXPECT_EQ(boxes()[1].caption, "Message");
  EXPECT_EQ(boxes()[1].flags & plat::kMbIconMask, plat::kMbIconInformation);
  EXPECT_FALSE(plat::fileexists(folder.file("LINE1.rms").c_str()));
}

TEST_F(LundWriter, ANameThatCannotBeCreatedIsOfferedAgain) {
  SurfaceModel s;
  const std::string results = folder.file("line.inv");
  // Longer than a file name may be: the dialog takes it, the system does not.
  const std::string missing = folder.file(std::string(300, 'x') + ".rho");
  const char* const again =
      "Cannot create this file. Either you have used an invalid\nfile name, or the disk drive is not available.\n"
      "Do you want to try again with a different name?";
  // Yes: the dialog again, with the default name.
  hl::answerfiledialog(missing);
  hl::answermessagebox(plat::kIdYes);
  hl::answerfiledialog(folder.file("second.rho"));
  EXPECT_EQ(lundout(win, folder.path(), results, s.m), 1);
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].text, again);
  EXPECT_EQ(boxes()[0].caption, "Try again");
  EXPECT_EQ(boxes()[0].flags & plat::kMbIconMask, plat::kMbIconQuestion);
  EXPECT_EQ(hl::entries(plat::EventKind::filedialog).size(), 2u);
  EXPECT_EQ(slurp(folder.file("second.rho")), kSurfaceGolden);

  // No: nothing written.
  hl::cleartranscript();
  hl::answerfiledialog(missing);
  hl::answermessagebox(plat::kIdNo);
  EXPECT_EQ(lundout(win, folder.path(), results, s.m), 0);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{again});
  EXPECT_FALSE(plat::fileexists(folder.file("line.rho").c_str()));
}

TEST_F(LundWriter, RefusedNamesAndAnRmsFileThatCannotBeWritten) {
  SurfaceModel s;
  const std::string results = folder.file("line.inv");
  // A name starting with a blank (relative: in the dialog's folder) leaves no file.
  hl::answerfiledialog(" lead.rho");
  EXPECT_EQ(lundout(win, folder.path(), results, s.m), 0);
  EXPECT_FALSE(plat::fileexists(folder.file(" lead.rho").c_str()));
  EXPECT_FALSE(plat::fileexists(folder.file(" lead.rms").c_str()));
  EXPECT_TRUE(boxtexts().empty());
  // An existing file of such a name is left as it was.
  std::FILE* f = std::fopen(folder.file("\xFFkept.rho").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("kept", f);
  std::fclose(f);
  hl::answerfiledialog(folder.file("\xFFkept.rho"));
  hl::answermessagebox(plat::kIdYes);  // replace it
  EXPECT_EQ(lundout(win, folder.path(), results, s.m), 0);
  EXPECT_EQ(slurp(folder.file("\xFFkept.rho")), "kept");
  hl::cleartranscript();

  // A folder holds the ".rms" name: the table is written, the failure told.
  ASSERT_EQ(mkdir(folder.file("taken.rms").c_str(), 0700), 0);
  hl::answerfiledialog(folder.file("taken.rho"));
  EXPECT_EQ(lundout(win, folder.path(), results, s.m), 0);
  EXPECT_EQ(slurp(folder.file("taken.rho")), kSurfaceGolden);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "There was a problem in writing the file\n" + folder.file("taken.rms") + ".");
  EXPECT_EQ(boxes()[0].caption, "Error Message");
}

// ---- command 203 ----------------------------------------------------------------------------------

class LundCommand : public LundWriter {
 protected:
  void SetUp() override {
    LundWriter::SetUp();
    registersettingstemplates();
    std::snprintf(w.workdir, sizeof w.workdir, "%s", folder.path().c_str());
  }
  static void answeriteration(const char* iteration, const char* series = nullptr) {
    plat::DialogAnswer a;
    a.texts = {{860, iteration}};
    if (series) a.texts.push_back({862, series});
    a.press = plat::kIdOk;
    hl::answerdialog(series ? "ChooseIterTimeBox" : "ChooseIterBox", a);
  }
  // The Wenner line's 14 electrodes (10 m on, 2 m apart) under three layers:
  // boundaries at electrodes 4 and 8, at 6, and none.
  static void layout(WrittenRun& run) { run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}}); }
  // The block of each layer (0-based model order) at rows 1 .. 13 by the
  // format's rules; -1 where the row holds 0.
  static std::string expectedrows(int k, int t) {
    const int blocks[13][3] = {{-1, -1, 5}, {-1, -1, 5}, {0, -1, 5}, {1, -1, 5}, {1, 3, 5}, {1, 4, 5}, {1, -1, 5},
                               {2, -1, 5},  {-1, -1, 5}, {-1, -1, 5}, {-1, -1, 5}, {-1, -1, 5}, {-1, -1, 5}};
    std::string text;
    for (int i = 1; i <= 13; ++i) {
      text += strf("%9.1f ", 10.0 + 2.0 * (i - 0.5));
      for (const int b : blocks[i - 1])
        text += b < 0 ? "   0.000 " : strf(" %7d ", static_cast<int>(std::lround(WrittenRun::model(k, b, t))));
      text += "\n";
    }
    return text;
  }
};

TEST_F(LundCommand, RefusedForCrossBoreholeResultsAndWithoutResults) {
  w.xborehole = 1;
  w.mdata = 30;
  w.geom.nlayers = 4;
  EXPECT_EQ(lundcommand(w, win), 0);
  EXPECT_EQ(w.curcmd, kCmdLundOutput);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Hello, this option is not relevant\nfor cross-borehole data.");
  EXPECT_EQ(boxes()[0].flags & plat::kMbIconMask, plat::kMbIconWarning);

  hl::cleartranscript();
  w.xborehole = 0;
  w.mdata = 0;
  EXPECT_EQ(lundcommand(w, win), 0);
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Hello! In order to save the inversion\n results, you must first "
                                                 "read a file with\nthe inversion results."});
  EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
}

TEST_F(LundCommand, TheChosenIterationOfAResultsFile) {
  WrittenRun run;
  run.read(readitest::wennerline());
  layout(run);
  run.write(3);
  ASSERT_EQ(readfile(run.path), 0) << hl::transcripttext();
  hl::cleartranscript();
  answeriteration("2");
  hl::cancelfiledialog();
  EXPECT_EQ(lundcommand(w, win), 0);
  EXPECT_EQ(w.iteration, 2);
  EXPECT_EQ(ofnrec.file, run.dir.file("run.rho"));
  EXPECT_EQ(plat::currentfolder(), folder.path() + "/");

  answeriteration("2");
  hl::answerfiledialog(folder.file("line.rho"));
  EXPECT_EQ(lundcommand(w, win), 0);
  const std::string table = slurp(folder.file("line.rho"));
  EXPECT_EQ(table.rfind("3        0.50       1.50", 0), 0u) << table;
  EXPECT_EQ(table.substr(table.find('\n') + 1), expectedrows(2, 0));
  EXPECT_EQ(slurp(folder.file("line.rms")), strf("%7.3f\n", std::fabs(std::log(WrittenRun::factor(2)))));
}

TEST_F(LundCommand, ATimeLapseFileAtItsThirdSeries) {
  // The Wenner line with three time series.
  std::string text = "Time-lapse Wenner\n2.0\n1\n24\n0\n0\nTime sequence data\nNumber of time sections\n3\n"
                     "Time unit\nDays\nSecond time section interval\n2.0\nThird time section interval\n5.0\n";
  int i = 0;
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e <= 14 - 3 * a; ++e, ++i)
      text += strf("%.1f,%.1f,%.2f,%.2f,%.2f\n", 10.0 + 2.0 * (e - 1), 2.0 * a, 100.0 + 2 * i, 110.0 + i, 90.0 + 3 * i);
  WrittenRun lapse;
  lapse.read(text + "0\n0\n0\n0\n0\n");
  ASSERT_EQ(lapse.s().ntime, 3);
  layout(lapse);
  lapse.write(2);
  ASSERT_EQ(readfile(lapse.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.ntimes, 3);
  hl::cleartranscript();
  answeriteration("2", "3");
  hl::answerfiledialog(folder.file("lapse.rho"));
  EXPECT_EQ(lundcommand(w, win), 0);
  EXPECT_EQ(w.tindex, 2);
  const std::string table = slurp(folder.file("lapse.rho"));
  EXPECT_EQ(table.substr(table.find('\n') + 1), expectedrows(2, 2));
  EXPECT_EQ(slurp(folder.file("lapse.rms")), strf("%7.3f\n", std::fabs(std::log(WrittenRun::factor(2, 2)))));
}

}  // namespace
