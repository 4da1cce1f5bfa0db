// The SURFER export: which sections and parts are written under which names, the values and levels they carry, the post file, and the dialog.
#include "display/surferexport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "data/colourtable.h"
#include "data/readertestutil.h"
#include "data/servicestestutil.h"
#include "display/readifileitestutil.h"
#include "display/readtexts.h"
#include "platform/uitest_fixture.h"
#include "settings/dialogs.h"
#include "settings/displaysettings.h"

namespace {

namespace hl = plat::headless;

// Returns the bytes unchanged, so comparisons also cover the line ends that were written.
std::string slurp(const std::string& path) {
  const std::vector<unsigned char> b = servicestest::filebytes(path);
  return std::string(b.begin(), b.end());
}
// Gives one entry per newline; text after the last newline is dropped. A file ending in a newline
// thus yields no empty last line, and the size is the number of lines.
std::vector<std::string> linesof(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    out.push_back(text.substr(at, nl - at));
  return out;
}

// type_identity_t keeps the list out of the deduction, so T comes from the vector alone and a list
// mixing 1 and 1.5f is accepted. The values overwrite the front of the vector without growing it,
// so it must already be long enough.
template <class T>
void put(std::vector<T>& to, std::initializer_list<std::type_identity_t<T>> values) {
  std::copy(values.begin(), values.end(), to.begin());
}

// A small surface line held in the window: 4 electrodes (J = 2, x0 = 10),
// two layers of 3 and 2 blocks, and pole-dipole data in both directions
// (levels of 2 and 2 data forward, 1 and 1 reverse).
class SurferExport : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    dispset = DisplaySettings();
    setcoltab(dispset.colourtable);
    // Allocates the arrays of w. This has to come before the put() calls, which write into
    // existing elements.
    ASSERT_EQ(commitdisplaystate(w, readitest::capacity()), 0);
    // The export options are globals and some tests or the export itself change them, so they are
    // set afresh for each test.
    surferlog = 1;
    surfermethod = 1;
    std::fill(surfersel, surfersel + kSurferSections, 0);
    // The export derives the folder and the beginning of its file names from this path: line1.inv
    // gives line1_appreslog.dat and so on.
    std::snprintf(w.resultsname, sizeof w.resultsname, "%s", dir.file("line1.inv").c_str());
    // With a spacing of 2 and a first electrode at 10, the four electrodes stand at 10, 12, 14 and
    // 16.
    w.unitspac = 2;
    w.xfirst = 10;
    w.nelec = 4;
    w.earray = 6;
    w.array2 = 6;
    w.geom.nlayers = 2;
    w.geom.nblocks = 5;
    put(w.geom.nblay, {3, 2});
    put(w.xblock, {0.5f, 1.5f, 2.5f, 1, 2});
    put(w.zblock, {0.25f, 0.25f, 0.25f, 0.75f, 0.75f});
    put(w.modelres, {10.0f, 20.0f, 40.0f, 80.0f, 160.0f});
    // The counts must agree with each other: levels of 2 + 2 + 1 + 1 make 6 data. The first two
    // levels are forward, and the last 2 data are reverse, starting at index 4.
    w.mdata = 6;
    w.nlev = 4;
    w.nlevfwd = 2;
    w.ndatarev = 2;
    put(w.nperlev, {2, 2, 1, 1});
    put(w.xdatum, {1, 2, 1.5f, 2.5f, 1, 1.5f});
    put(w.zdatum, {0.5f, 0.5f, 1, 1, 0.5f, 1});
    put(w.obsres, {10.0f, 100.0f, 20.0f, 1000.0f, 40.0f, 50.0f});
    put(w.calcres, {11.0f, 99.0f, 21.0f, 29.0f, 41.0f, 49.0f});
    w.ncontour = 10;
    for (int i = 0; i < 10; ++i) w.levels[i] = 10.0f * static_cast<float>(i + 1);
  }
  void TearDown() override {
    releasedisplaystate(w);
    dispset = DisplaySettings();
    UiFixture::TearDown();
  }
  std::vector<std::string> boxes() const { return hl::texts(plat::EventKind::messagebox); }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before tests compare them
    // with a list.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string at(const std::string& name) const { return dir.file(name); }

  readertest::TempDir dir;
  // A state of its own, not the program's; surferprint gets it as an argument. TearDown has to
  // release its arrays.
  DisplayWindowState w;
};

TEST_F(SurferExport, MeasuredPseudosectionWritesBothDirectionsWithLogarithms) {
  surfersel[0] = 1;
  surferprint(w, main);
  EXPECT_EQ(files(), (std::vector<std::string>{"line1_appreslog.bln", "line1_appreslog.dat", "line1_appreslog.lvl",
                                               "line1_appreslog_post.dat", "line1_appresneglog.bln",
                                               "line1_appresneglog.dat", "line1_appresneglog.lvl",
                                               "line1_appresneglog_post.dat"}));
  // One message box for each direction, as forward and reverse are written as separate sets of
  // four files.
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0], "Model values saved in SURFER format files\n" + at("line1_appreslog.dat") + ",\n" +
                            at("line1_appreslog.bln") + ",\n" + at("line1_appreslog.lvl") + "\nand " +
                            at("line1_appreslog_post.dat") + ".");
  // The forward part: levels 0 and 1, x = x0 + J xdatum, z = -J zdatum, log10 of the values.
  EXPECT_EQ(slurp(at("line1_appreslog.dat")),
            "\"X-location\",\"Z-location\",\"Log App. Resistivity\"\n"
            "       12.000        -1.000    1.0000000\n"
            "       14.000        -1.000       2.0000\n"
            "       13.000        -2.000       1.3010\n"
            "       15.000        -2.000       3.0000\n");
  // The reverse part starts at datum mdata - ndatarev.
  EXPECT_EQ(slurp(at("line1_appresneglog.dat")),
            "\"X-location\",\"Z-location\",\"Log App. Resistivity\"\n"
            "       12.000        -1.000       1.6021\n"
            "       13.000        -2.000       1.6990\n");
  // Both parts take the range of all the data: the line below the lowest
  // level is 2 x 1 - log10 20 = 0.69897, under the minimum 1.0 of all data.
  const std::vector<std::string> lv = linesof(slurp(at("line1_appresneglog.lvl")));
  // The ten levels stand in lv[3] to lv[12], with three lines before them and one after, which
  // makes 14.
  ASSERT_EQ(lv.size(), 14u);
  EXPECT_EQ(lv[2].substr(0, 12), "   0.6989700");
  // Electrodes at x0 + J k on the ground.
  EXPECT_EQ(slurp(at("line1_appreslog_post.dat")),
            "\"X-location\",\"Z-location\",\"Electrode Position\",\"Symbol set:index\"\n"
            "       10.000,        0.000,       10.000,Default symbols:0\n"
            "       12.000,        0.000,       12.000,Default symbols:0\n"
            "       14.000,        0.000,       14.000,Default symbols:0\n"
            "       16.000,        0.000,       16.000,Default symbols:0\n");
}

TEST_F(SurferExport, ConductivityLevelsAreTheReversedReciprocals) {
  surferlog = 0;
  surfersel[3] = 1;
  surferprint(w, main);
  const std::vector<std::string> lv = linesof(slurp(at("line1_modcon.lvl")));
  ASSERT_EQ(lv.size(), 14u);
  const char* want[10] = {"   0.0100000", "   0.0111111", "   0.0125000", "   0.0142857", "   0.0166667",
                          "   0.0200000", "   0.0250000", "   0.0333333", "   0.0500000", "   0.1000000"};
  // Levels of 10 to 100 become 1/100 = 0.01 up to 1/10 = 0.1. Reversing the order keeps them
  // ascending.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lv[3 + i].substr(0, 12), want[i]) << i;
  // The model kind: the first layer's values raised to the ground, 1/rho.
  const std::vector<std::string> data = linesof(slurp(at("line1_modcon.dat")));
  EXPECT_EQ(data[0], "\"X-location\",\"Z-location\",\"Resistivity\"");
  // The three blocks of the first layer are written once more at the ground, so data[4] starts the
  // next row with the same x and value. x is 10 + 2 x 0.5 = 11, and the value 1/10.
  EXPECT_EQ(data[1], "       11.000         0.000    0.1000000");
  EXPECT_EQ(data[4], "       11.000        -0.250    0.1000000");
}

TEST_F(SurferExport, ValuesOfZeroOrBelowSwitchTheLogarithmsOffBeforeNaming) {
  for (const float bad : {-5.0f, 0.0f}) {
    SCOPED_TRACE(bad);
    // Has to be switched on again in each pass, because the export itself sets it to 0.
    surferlog = 1;
    w.modelres[1] = bad;
    surfersel[2] = 1;
    surferprint(w, main);
    EXPECT_EQ(surferlog, 0);
    EXPECT_TRUE(std::filesystem::exists(at("line1_modres.dat")));
    EXPECT_FALSE(std::filesystem::exists(at("line1_modreslog.dat")));
    // Removed so that the next pass cannot find the file left by this one and pass without
    // writing.
    std::filesystem::remove(at("line1_modres.dat"));
  }
  // A level of 0 does the same.
  w.modelres[1] = 20;
  // The model value is positive again, so the level of 0 alone must switch the logarithms off.
  w.levels[0] = 0;
  surferlog = 1;
  surferprint(w, main);
  EXPECT_EQ(surferlog, 0);
}

TEST_F(SurferExport, TopographySectionsNeedTheTopographyDisplayed) {
  surfersel[4] = 1;
  surferprint(w, main);
  // With the section selected but topography not displayed, nothing is written, not even part of
  // the files.
  EXPECT_TRUE(files().empty());
  w.topodisp = 1;
  put(w.xblocktopo, {11.0f, 13.0f, 15.0f, 12.0f, 14.0f});
  put(w.zblocktopo, {99.5f, 99.0f, 98.5f, 98.0f, 97.0f});
  put(w.xelectopo, {10.0f, 12.0f, 14.0f, 16.0f});
  put(w.zelectopo, {100.0f, 99.5f, 99.0f, 98.0f});
  surferprint(w, main);
  EXPECT_EQ(boxes().back(), "Model values saved in SURFER format files\n" + at("line1_topreslog.dat") + ",\n" +
                                at("line1_topreslog.bln") + "\n" + at("line1_topreslog.lvl") + "\nand " +
                                at("line1_topreslog_post.dat") + ".");
  // No edge rows with topography; the electrodes stand on the ground.
  EXPECT_EQ(linesof(slurp(at("line1_topreslog.dat"))).size(), 6u);
  // The second electrode takes its position from xelectopo and zelectopo, so it stands at
  // elevation 99.5 instead of 0.
  EXPECT_EQ(linesof(slurp(at("line1_topreslog_post.dat")))[2], "       12.000,       99.500,       12.000,Default symbols:0");
}

TEST_F(SurferExport, GeneralArrayPostFileTakesTheTopographyPositionsInMetres) {
  w.earray = 11;
  // Uneven on purpose: an even spacing would put the last electrode at 10 + 3 x 2 = 16, while the
  // file must show 18. The values are used as they are, not multiplied by the spacing.
  put(w.xtopo, {10.0f, 13.0f, 17.0f, 18.0f});  // metres, as the results file gives them
  surferlog = 0;
  surfersel[2] = 1;
  surferprint(w, main);
  const std::vector<std::string> post = linesof(slurp(at("line1_modres_post.dat")));
  ASSERT_EQ(post.size(), 5u);
  EXPECT_EQ(post[2], "       13.000,        0.000,       13.000,Default symbols:0");
  EXPECT_EQ(post[4], "       18.000,        0.000,       18.000,Default symbols:0");
}

// A general-array line read from a results file: electrodes every 2 m from
// x = 10 m, so its positions in metres are 10, 12, 14, ...
class SurferGeneralArray : public readitest::ReaderFixture {};

TEST_F(SurferGeneralArray, PostFileTakesTheElectrodePositionsOfTheFile) {
  std::string pairs;
  // Fifteen rows with x from 10 to 38 in steps of 2, in agreement with the spacing and count given
  // in the header.
  for (int i = 0; i < 15; ++i) pairs += readitest::pairrow(10.0f + 2.0f * static_cast<float>(i), 2.0f);
  ASSERT_EQ(readtext(readitest::head(readitest::generalblock(9), 15, 2.0f, 1) + pairs), 0) << hl::transcripttext();
  ASSERT_EQ(w.earray, 11);
  ASSERT_FLOAT_EQ(w.unitspac, 2);
  ASSERT_FLOAT_EQ(w.xfirst, 10);
  readertest::TempDir dir;
  // Set after the read, so that the export goes to the temporary folder and its files begin with
  // "ga".
  std::snprintf(w.resultsname, sizeof w.resultsname, "%s", dir.file("ga.inv").c_str());
  w.ncontour = 2;
  w.levels[0] = 100;
  w.levels[1] = 110;
  // This fixture does not set the export options, so selections left by earlier tests are cleared
  // here.
  std::fill(surfersel, surfersel + kSurferSections, 0);
  surfersel[0] = 1;
  surferlog = 0;
  surferprint(w, win);
  const std::vector<std::string> post = linesof(slurp(dir.file("ga_appres_post.dat")));
  // One line for each electrode and one for the column titles.
  ASSERT_EQ(static_cast<int>(post.size()), w.nelec + 1);
  EXPECT_EQ(post[1], "       10.000,        0.000,       10.000,Default symbols:0");
  EXPECT_EQ(post[3], "       14.000,        0.000,       14.000,Default symbols:0");
  // Puts the global option back to the value the other fixture starts with.
  surferlog = 1;
}

TEST_F(SurferExport, FileThatCannotBeWrittenSkipsOnlyItsSection) {
  std::snprintf(w.resultsname, sizeof w.resultsname, "%s", dir.file("nofolder/line1.inv").c_str());
  surfersel[0] = surfersel[2] = 1;
  surferprint(w, main);
  // Each part of each section reports its data file once and writes nothing more.
  ASSERT_EQ(boxes().size(), 3u);
  for (const std::string& b : boxes()) EXPECT_EQ(b.rfind("Cannot create the file ", 0), 0u) << b;
}

TEST_F(SurferExport, LevelFileThatCannotBeWrittenEndsItsSectionWithTheSameQuestion) {
  surferlog = 0;
  surfersel[2] = surfersel[3] = 1;
  // A file cannot be created where a folder of the same name stands. This lets the data file
  // succeed and only the level file fail.
  std::filesystem::create_directory(at("line1_modres.lvl"));  // a folder where the level file should go
  surferprint(w, main);
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].rfind("Cannot create the file " + at("line1_modres.lvl") + ".\n", 0), 0u) << boxes()[0];
  // The post file comes after the level file, so it must be absent once the latter has failed.
  EXPECT_FALSE(std::filesystem::exists(at("line1_modres_post.dat")));
  // The next section is written whole.
  EXPECT_EQ(boxes()[1].rfind("Model values saved in SURFER format files\n" + at("line1_modcon.dat"), 0), 0u);
}

TEST_F(SurferExport, BoreholeModelWithTopographyWritesTopresForModelResistivity) {
  w.xborehole = 1;
  w.tflag = 1;
  w.topoc2 = 10;
  put(w.xblocktopo, {0.5f, 1.5f, 2.5f, 1, 2});
  put(w.zblocktopo, {1, 1, 1, 3, 3});
  surfersel[2] = 1;
  surferprintbor(w, main);
  // Only three files: this export writes no post file. The model resistivity chosen as section 2
  // takes the topres name because topography is in use.
  EXPECT_EQ(files(), (std::vector<std::string>{"line1_topreslog.bln", "line1_topreslog.dat", "line1_topreslog.lvl"}));
  EXPECT_EQ(boxes().back(), "Model values saved in SURFER format files\n" + at("line1_topreslog.dat") + ",\n" +
                                at("line1_topreslog.bln") + "\nand " + at("line1_topreslog.lvl") + ".");
  // Elevations J (topoc2 - depth), x0 + J x; no edge rows.
  const std::vector<std::string> data = linesof(slurp(at("line1_topreslog.dat")));
  ASSERT_EQ(data.size(), 6u);
  EXPECT_EQ(data[0], "\"X-location\",\"Elevation\",\"Log Resistivity\"");
  EXPECT_EQ(data[1], "       11.000        18.000    1.0000000");
  // Block 5 worked out: x = 10 + 2 x 2 = 14, elevation 2 x (10 - 3) = 14, and log10 160 = 2.2041.
  EXPECT_EQ(data[5], "       14.000        14.000       2.2041");
}

}  // namespace
