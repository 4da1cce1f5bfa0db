// The read-data command: the settings adapted to the data set, the support file of the layer series, the topography and layout of a read, and the state a cancelled or second read leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/capacities.h"
#include "data/paths.h"
#include "forward/modelgeometry.h"
#include "data/budgetguard.h"
#include "frame/commandfixture.h"
#include "frame/invertcommand.h"
#include "frame/readdata.h"
#include "frame/supportfiles.h"
#include "invert/drivers.h"

namespace frametest {
namespace {

// ---- settings adapted to the data (no window) ---------------------------------------------

// A data set of 20 datum points whose apparent resistivities run from lo to hi.
SurveyData withrange(float lo, float hi) {
  SurveyData s;
  s.mdata = 20;
  s.ares.assign(20, 0.5f * (lo + hi));
  s.ares[3] = lo;
  s.ares[11] = hi;
  return s;
}

TEST(ReadDataSettings, WideValueRangesRaiseTheJacobianIterationsAndTheDamping) {
  struct Case {
    const char* name;
    float lo, hi;
    int invvariable, cylflag;
    bool message;  // the two-value message, filtertype and damping raised
    int jaciter;
  };
  const Case cases[] = {
      {"1 to 500", 1, 500, 0, 0, true, 4},
      {"a negative minimum by magnitude", -1, 500, 0, 0, true, 4},
      {"1 to 150", 1, 150, 0, 0, false, 4},
      {"1 to 100", 1, 100, 0, 0, false, 2},
      {"resistance values", 1, 500, 1, 0, false, 4},
      {"cylinder data", 1, 500, 0, 1, false, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SurveyData s = withrange(k.lo, k.hi);
    s.cylflag = k.cylflag;
    InversionSettings set;
    set.invvariable = k.invvariable;
    set.jaciter = 2;
    set.dampinit = 0.1f;
    set.dampmin = 0.01f;
    DataSetState ds;
    const std::string text = checkvaluerange(s, s.mdata, set, ds);
    EXPECT_EQ(set.jaciter, k.jaciter);
    EXPECT_EQ(!text.empty(), k.message);
    EXPECT_EQ(set.filtertype, k.message ? 1 : 0);
    EXPECT_FLOAT_EQ(set.dampinit, k.message ? 0.3f : 0.1f);
    EXPECT_FLOAT_EQ(set.dampmin, k.message ? 0.03f : 0.01f);
    if (k.message) {
      char head[128];
      std::snprintf(head, sizeof head, "Minimum and maximum apparent resistivity\nvalues are %.3f and 500.000.\n", k.lo);
      EXPECT_EQ(text.substr(0, std::strlen(head)), head);
    }
  }
  // Settings already above the raised values stay.
  SurveyData s = withrange(1, 500);
  InversionSettings set;
  set.jaciter = 6;
  set.dampinit = 0.5f;
  DataSetState ds;
  checkvaluerange(s, s.mdata, set, ds);
  EXPECT_EQ(set.jaciter, 6);
  EXPECT_FLOAT_EQ(set.dampinit, 0.5f);
}

TEST(ReadDataSettings, SmallestPositiveValueIgnoresZeroAndBelowAndNeverPassesTheStart) {
  const float some[] = {0.0f, -0.25f, 3.0f, 2e6f};
  EXPECT_FLOAT_EQ(smallestpositive(some, 4), 0.25f);
  const float none[] = {0.0f, 0.0f};
  EXPECT_FLOAT_EQ(smallestpositive(none, 2), 1000000.0f);
  const float huge[] = {5e6f};
  EXPECT_FLOAT_EQ(smallestpositive(huge, 1), 1000000.0f);
}

// A surface data set of the array code with iss electrodes and some data.
SurveyData surface(int earray, int iss) {
  SurveyData s;
  s.earray = earray;
  s.iss = iss;
  s.mdata = 20;
  s.unitspac = 1.0f;
  return s;
}

TEST(ReadDataSettings, MeshNodesFollowTheElectrodeCountArrayAndHalfSpacing) {
  struct Case {
    const char* name;
    int earray, iss, halfspac;
    int nodesper;
  };
  const Case cases[] = {
      {"75 electrodes", kWenner, 75, 0, 4},
      {"76 electrodes", kWenner, 76, 0, 2},
      {"dipole-dipole, many electrodes", kDipoleDipole, 200, 0, 4},
      {"equatorial dipole, many electrodes", kEquatorialDipole, 200, 0, 4},
      {"dipole-dipole with half spacing", kDipoleDipole, 30, 1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SurveyData s = surface(k.earray, k.iss);
    s.halfspac = k.halfspac;
    InversionSettings set;
    DataSetState ds;
    ModelGeometry g;
    adjustfordata(s, set, ds, g);
    EXPECT_EQ(set.nodesper, k.nodesper);
    EXPECT_EQ(set.dampdepthauto, k.halfspac);
  }
}

TEST(ReadDataSettings, LayerSeriesAndSupportFileFollowTheLargestSpacing) {
  struct Case {
    const char* name;
    int earray;
    float spacemax;
    int ntime;
    int incrm;
    float layerfactor;
    const char* pdfile;
  };
  const Case cases[] = {
      {"4.5 exactly", kWenner, 4.5f, 1, 0, 1.1f, "gradwen.10"},
      {"4.51", kWenner, 4.51f, 1, 1, 1.25f, "gradwen.25"},
      {"time-lapse keeps the 10 % series", kWenner, 8.0f, 3, 0, 1.1f, "gradwen.10"},
      {"pole-dipole", kPoleDipole, 6.0f, 1, 1, 1.25f, "gradpdi.25"},
      {"pole-pole", kPolePole, 2.0f, 1, 0, 1.1f, "gradtwo.10"},
      {"dipole-dipole", kDipoleDipole, 2.0f, 1, 0, 1.1f, "graddip.10"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SurveyData s = surface(k.earray, 30);
    s.ntime = k.ntime;
    InversionSettings set;
    set.incrm = 2;
    DataSetState ds;
    ds.spacemax = k.spacemax;
    ModelGeometry g;
    g.zd.assign(static_cast<size_t>(capacities.nlayersmax + 5), -1.0f);
    adjustfordata(s, set, ds, g);
    EXPECT_EQ(set.incrm, k.incrm);
    EXPECT_FLOAT_EQ(set.layerfactor, k.layerfactor);
    EXPECT_EQ(ds.pdfile, k.pdfile);
    EXPECT_EQ(ds.usesupport, 1);
    EXPECT_EQ(set.niter >= 6, k.ntime >= 2);
    // The first layer is the first depth of the default series: half a
    // spacing for the Wenner arrays (the others are scaled).
    EXPECT_FLOAT_EQ(set.firstlayer, g.zd[1]);
    if (k.earray == kWenner) {
      EXPECT_FLOAT_EQ(set.firstlayer, 0.5f);
    }
  }
}

TEST(ReadDataSettings, IpAndWaterLayerDataSwitchTheirOptions) {
  SurveyData s = surface(kWenner, 40);
  s.ipflag = 1;
  s.wkflag = 1;
  InversionSettings set;
  set.dampmin = 0.1f;
  set.dampdepth = 1.0f;
  DataSetState ds;
  ModelGeometry g;
  adjustfordata(s, set, ds, g);
  EXPECT_EQ(set.jactype, 1);
  EXPECT_EQ(set.samewidth, 1);  // fewer than 50 electrodes
  EXPECT_EQ(set.optdamp, 1);
  EXPECT_EQ(set.allowmore, 1);
  EXPECT_FLOAT_EQ(set.dampmin, 0.03f);
  EXPECT_EQ(set.robustmodel, 1);
  EXPECT_FLOAT_EQ(set.modelcutoff, 0.02f);
  EXPECT_FLOAT_EQ(set.dampdepth, 1.1f);
  EXPECT_EQ(set.dataconstr, 1);
}

// ---- the command ------------------------------------------------------------------------

class ReadDataCommand : public SupportedCommandFixture {
 protected:
  void TearDown() override {
    dataset = DataSetState{};
    SupportedCommandFixture::TearDown();
  }
  // Reads the file through the command (201 unless another id is given).
  void read(const std::string& path, int id = 201) {
    hl::cleartranscript();
    hl::answerfiledialog(path);
    command(id);
  }
  static std::string fixture(const std::string& name) { return std::string(KAL_FIXTURES_DIR) + "/" + name; }
  std::string title() {
    char buf[512] = {};
    plat::getwindowtext(w, buf, sizeof buf);
    return buf;
  }

  servicestest::BudgetGuard budget;
};

TEST_F(ReadDataCommand, AcceptedFileIsLaidOutAndNamedAndCancelForgetsIt) {
  // Work files of an earlier data set, which no later command may re-use.
  spit(mainframe.workfiles.jacfile, "old Jacobian");
  spit(mainframe.workfiles.hessfile, "old Hessian");
  dataset.senscomputed = 1;
  const std::string path = fixture("model_wenner.dat");
  read(path);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  EXPECT_EQ(mainframe.datacount, survey.mdata);
  EXPECT_GT(survey.mdata, 0);
  EXPECT_EQ(mainframe.lastcmd, 201);
  EXPECT_EQ(dataset.layoutstatus, 0) << hl::transcripttext();
  EXPECT_GT(modelgeom.nblocks, 0);
  EXPECT_EQ(dataset.senscomputed, 0);
  EXPECT_FALSE(plat::fileexists(mainframe.workfiles.jacfile.c_str()));
  EXPECT_FALSE(plat::fileexists(mainframe.workfiles.hessfile.c_str()));
  EXPECT_EQ(title(), std::string(kProgramTitle) + " - " + path);
  EXPECT_EQ(mainframe.recentfile, path);
  EXPECT_EQ(mainframe.fileext, "*.dat");
  EXPECT_EQ(mainframe.inputdir, std::string(KAL_FIXTURES_DIR) + "/");
  EXPECT_GT(aresposmin, 0.0f);
  EXPECT_LE(aresposmin, dataset.rangemin);

  // The dialog cancelled: the data set is no longer current.
  hl::cleartranscript();
  command(201);
  EXPECT_EQ(mainframe.dataok, 0);
  EXPECT_EQ(mainframe.datacount, 0);
  EXPECT_EQ(title(), kProgramTitle);
  EXPECT_TRUE(boxtexts().empty());
}

// A data file named in UTF-8 is listed in the drawn open dialog, read, and
// names the window: the title holds the name's bytes and the caption draws
// each of its characters once ("ü", not "Ã¼").
TEST_F(ReadDataCommand, AFileWithAUtf8NameIsListedReadAndTitledByThatName) {
  servicestest::ScratchFolder in;
  const std::string path = in.file("Feld Linie Süd.dat");
  std::filesystem::copy_file(fixture("model_wenner.dat"), path);
  mainframe.inputdir = in.path() + "/";
  hl::cleartranscript();
  // From the name field back to the list, down to its one entry, and open it.
  hl::drawfiledialog();
  script("key shift+Tab\nkey Down\nkey Enter\n");
  command(201);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  EXPECT_EQ(mainframe.datafile, path);
  EXPECT_EQ(title(), std::string(kProgramTitle) + " - " + path);
  const std::vector<std::string> dialogs = hl::texts(plat::EventKind::filedialog);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs[0], path) << hl::transcripttext();

  // The caption's pixels: the same as for the name with "ü" as its one
  // Latin-1 byte, and not those of the two characters "Ã¼".
  plat::Rect r;
  plat::getwindowrect(w, &r);
  auto caption = [&](const std::string& text) {
    plat::setwindowtext(w, text.c_str());
    std::vector<plat::Colour> px;
    for (int y = r.top; y < r.top + 22; ++y)
      for (int x = r.left; x < r.right; ++x) px.push_back(hl::screenpixel(x, y));
    return px;
  };
  const std::string head = std::string(kProgramTitle) + " - Feld Linie S";
  const std::vector<plat::Colour> utf8 = caption(head + "üd.dat");
  EXPECT_EQ(caption(head + "\xFC" + "d.dat"), utf8);
  EXPECT_NE(caption(head + "Ã¼d.dat"), utf8);
}

TEST_F(ReadDataCommand, InstrumentImportRunsTheSameRead) {
  read(fixture("model_wenner.dat"), 712);
  EXPECT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  EXPECT_EQ(mainframe.lastcmd, 201);
  EXPECT_GT(modelgeom.nblocks, 0);
}

TEST_F(ReadDataCommand, UnreadableFileIsReportedAndForgotten) {
  read(fixture("cut_short.dat"));
  EXPECT_EQ(mainframe.dataok, 0);
  EXPECT_EQ(mainframe.datacount, 0);
  const std::vector<std::string> boxes = boxtexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "There was an error in reading this file!");
  EXPECT_EQ(title(), kProgramTitle);
}

// Without the support files in the data folder (KALVORIN_HOME here) the
// layout of a read says which folder it looked in and how to fill it.
TEST_F(ReadDataCommand, AMissingSupportFileNamesTheDataFolderItWasLookedForIn) {
  for (const char* name : kSupportFiles) std::filesystem::remove(home.file(name));
  read(fixture("model_wenner.dat"));
  EXPECT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  EXPECT_EQ(modelgeom.nblocks, 0);
  // The last box, after the question about a sorted copy.
  const std::vector<std::string> boxes = boxtexts();
  ASSERT_FALSE(boxes.empty()) << hl::transcripttext();
  const std::string& box = boxes.back();
  EXPECT_EQ(box.rfind("Disc error in reading partial derivative file\n" + home.path() + "/gradwen.", 0), 0u) << box;
  EXPECT_NE(box.find("data folder " + home.path() + "/:\nrun vorandel from the File menu"), std::string::npos) << box;
}

TEST_F(ReadDataCommand, TopographySetsDampedDistortionOrTheWaterLayerModelling) {
  // The topography list of a line of 24 Wenner data at unit spacing: a
  // point at each of its 27 electrodes, the first electrode on the first.
  std::string text = slurp(fixture("topo_xorder.dat"));
  const std::string refused = "1\n3\n0.0,0.0\n10.0,1.0\n10.0,1.0\n1\n";
  const size_t at = text.find(refused);
  ASSERT_NE(at, std::string::npos);
  std::string points = "1\n27\n";
  for (int i = 0; i < 27; ++i) points += std::to_string(i) + ".0," + std::to_string(0.25 * i) + "\n";
  text.replace(at, refused.size(), points + "1\n");
  const std::string topo = home.file("topo_good.dat");
  spit(topo, text);
  invset.tcal = 0;
  read(topo);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  EXPECT_EQ(invset.tcal, 4);
  EXPECT_EQ(invset.toptrend, 1);
  EXPECT_EQ(dataset.ntopo, topostate.ntopo0);
  EXPECT_GE(topostate.ntopo0, 3);
  ASSERT_EQ(topostate.zelec0.size(), static_cast<size_t>(survey.iss));
  // Every electrode stands on its own point of the list, last electrode first.
  for (int k = 0; k < survey.iss; ++k) {
    EXPECT_FLOAT_EQ(topostate.zelec0[static_cast<size_t>(k)], 0.25f * static_cast<float>(survey.iss - 1 - k)) << k;
    EXPECT_FLOAT_EQ(topostate.xelec0[static_cast<size_t>(k)], static_cast<float>(survey.iss - 1 - k)) << k;
  }

  read(fixture("water_floating.dat"));
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  EXPECT_EQ(invset.tcal, 3);
  EXPECT_EQ(invset.toptrend, 0);
}

TEST_F(ReadDataCommand, TwoInversionsLayTheModelOutOnce) {
  int runs = 0;
  inversiondrivers.kalvrn7 = [&runs](InversionRun run) {
    ++runs;
    EXPECT_GT(run.model->nblocks, 0);
    return 1;
  };
  read(fixture("model_wenner.dat"));
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  // The read laid the model out; forgetting it makes the first inversion lay
  // it out again, from the support file of the data folder.
  modelgeom.nblocks = 0;
  hl::cleartranscript();
  command(501);
  EXPECT_EQ(runs, 1) << hl::transcripttext();
  EXPECT_GT(modelgeom.nblocks, 0);
  // Without the support file a second layout would fail: the second
  // inversion keeps the first layout.
  std::filesystem::remove(home.file("gradwen.10"));
  command(501);
  EXPECT_EQ(runs, 2) << hl::transcripttext();
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  inversiondrivers = InversionDrivers{};
}

// A pole-dipole line of 120 data, half of them with the pole on the right
// (negative n factors), on 30 electrodes at unit spacing.
std::string reversepoledipole() {
  std::string text = "Reverse pole-dipole\n1.0\n6\n120\n0\n0\n";
  for (int n : {1, 2, 3, -1, -2, -3})
    for (int i = 0; i < 20; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%d.0,1.0,%d,%.2f\n", 5 + i, n, 100.0 + 2.0 * i + n);
      text += line;
    }
  return text + "0\n0\n0\n0\n0\n";
}

TEST_F(ReadDataCommand, ReversePoleDipoleDataAreLaidOutFromSortedCopies) {
  const std::string path = home.file("reverse_pd.dat");
  spit(path, reversepoledipole());
  read(path);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  ASSERT_GT(survey.nreverse, 0);
  EXPECT_EQ(modelgeom.nblocks, 0);  // no layout at the read
  const size_t n = static_cast<size_t>(survey.mdata);
  const std::vector<float> depth(survey.psdepth.begin(), survey.psdepth.begin() + static_cast<long>(n));
  const std::vector<float> factors(survey.gfactor.begin(), survey.gfactor.begin() + static_cast<long>(2 * n));
  const std::vector<float> values(survey.ares.begin(), survey.ares.begin() + static_cast<long>(n));
  int runs = 0;
  inversiondrivers.kalvrn7 = [&runs](InversionRun run) {
    ++runs;
    EXPECT_GT(run.model->nblocks, 0);
    return 1;
  };

  // No work arrays: the memory message and neither layout nor inversion.
  hl::cleartranscript();
  plat::failallocsafter(0);
  command(501);
  plat::failallocsafter(-1);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Insufficient memory to use this option."});
  EXPECT_EQ(dataset.layoutstatus, 1);
  EXPECT_EQ(modelgeom.nblocks, 0);

  hl::cleartranscript();
  command(501);
  EXPECT_EQ(runs, 1) << hl::transcripttext();
  EXPECT_EQ(dataset.layoutstatus, 0);
  EXPECT_GT(modelgeom.nblocks, 0);
  // The levels came from sorted copies: the data set keeps its own order, so
  // the pseudodepths and geometric factors still belong to their data.
  EXPECT_EQ(std::vector<float>(survey.psdepth.begin(), survey.psdepth.begin() + static_cast<long>(n)), depth);
  EXPECT_EQ(std::vector<float>(survey.gfactor.begin(), survey.gfactor.begin() + static_cast<long>(2 * n)), factors);
  EXPECT_EQ(std::vector<float>(survey.ares.begin(), survey.ares.begin() + static_cast<long>(n)), values);
  inversiondrivers = InversionDrivers{};
}

TEST_F(ReadDataCommand, CylinderFileIsLaidOutInRings) {
  // 39 Wenner resistances round a cylinder of 24 electrodes.
  std::string text = "Cylinder line\n1.0\n1\n39\n0\n0\nCylinder\n5.0\nNumber of electrodes\n24\nType\n1\n";
  for (int x = 0; x <= 20; ++x) text += std::to_string(x) + ".0,1.0," + std::to_string(1.0 + 0.01 * x) + "\n";
  for (int x = 0; x <= 17; ++x) text += std::to_string(x) + ".0,2.0," + std::to_string(0.5 + 0.01 * x) + "\n";
  text += "0\n0\n0\n0\n0\n";
  servicestest::ScratchFolder folder;
  const std::string path = folder.path() + "/cylinder.dat";
  spit(path, text);
  modelgeom.nlayers = 0;
  read(path);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  ASSERT_EQ(survey.cylflag, 1);
  EXPECT_EQ(invset.firstlayer, 0.5f);
  EXPECT_EQ(invset.layerfactor, 1.025f);
  // 24 electrodes: 13 rings of 48 blocks from radius 1 inwards.
  EXPECT_EQ(modelgeom.nlayers, 13);
  EXPECT_EQ(modelgeom.nblocks, 13 * 48);
  EXPECT_EQ(modelgeom.nblay[12], 48);
  EXPECT_EQ(modelgeom.zd[0], 1.0f);
  EXPECT_NEAR(modelgeom.zd[1], 0.93455, 1e-5);
  EXPECT_GE(modelgeom.stride, 49);
  EXPECT_EQ(modelgeom.xblockf[static_cast<size_t>(modelgeom.stride + 47)], -0.25f + 0.5f * 47);
}

}  // namespace
}  // namespace frametest
