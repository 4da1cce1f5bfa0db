// Reading results into the display window and their layout: levels of the
// latest model or of the measured values, the pole-dipole direction, the
// default vertical factor worked out from its rule, cross-borehole results,
// and command 520.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "display/readintowindow.h"
#include "display/resultsruns.h"
#include "draw/draw.h"
#include "platform/uitest_fixture.h"
#include "settings/displaysettings.h"

namespace {

namespace hl = plat::headless;
using readitest::WrittenRun;

// Each test writes a results file, or makes one by hand, reads it through one of the display
// window's entries and checks the state w that comes out. The fixture commits w before a test and
// releases it after, so several reads within one test go into the same state and also show what an
// earlier file leaves behind. Expected colour levels and scales are worked out beside the code
// under test, from the values written and the layout read. The global dispset takes part as well,
// since reading changes it.
class ReadIntoWindow : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // dispset is global and reads write to it (pdreverse, modeldisplay), so it is put back to its
    // defaults here and again in TearDown; otherwise one test's direction or display mode would
    // carry into the next.
    dispset = DisplaySettings();
    ASSERT_EQ(commitdisplaystate(w, readitest::capacity()), 0);
    // The base SetUp has to come first, because the device context is taken from main.
    w.hdc = plat::getdc(main);
    w.lineh = 14;
    w.charw = 8;
    w.clientw = 1000;
    w.clienth = 700;
    w.ncontour = 16;
  }
  void TearDown() override {
    releasedisplaystate(w);
    dispset = DisplaySettings();
    UiFixture::TearDown();
  }
  // Puts the path into w.resultsname, cut to the size of that buffer, and sets texty back to 8 so
  // that a repeated read does not start its text where the last one stopped. firstpaint chooses
  // the entry: readrecentfile, or readandlayout with false as command 520 is tested.
  void read(const std::string& path, bool firstpaint = true) {
    std::snprintf(w.resultsname, sizeof w.resultsname, "%s", path.c_str());
    w.texty = 8;
    if (firstpaint) readrecentfile(w, main);
    else readandlayout(w, main, false);
  }
  // The default vertical factor of the rule for the layout read.
  float factor(int clienth) const {
    // With lineh 14 the allowance is 14 x 14 + 24 = 220 pixels; more than one time series adds 14
    // + 4, giving 238. What is left of the height is shared by three sections of depth zplot.
    int allowance = 14 * w.lineh + 24;
    if (w.ntimes > 1) allowance += w.lineh + w.lineh / 3;
    float v = (clienth - allowance) / (3.0f * w.zplot * w.xscale);
    v = std::min(v, 10.0f);
    // The limits apply one after the other: for 14 electrodes a factor of 12 becomes 10, then 5,
    // then 3. There is no lower limit, so a client area below the allowance gives a negative
    // result.
    if (v > 5.0f && w.nelec < 200) v = 5.0f;
    if (v > 3.0f && w.nelec < 100) v = 3.0f;
    return v;
  }
  // The count of 16 has to match the ncontour set in SetUp, or the levels compared would differ in
  // number. Callers pass the highest value first, then the lowest.
  std::vector<float> levels(int type, float a, float b) {
    std::vector<float> out(kMaxLevels, 0.0f);
    colorlim(16, out.data(), type, a, b, main);
    return out;
  }

  DisplayWindowState w;
};

TEST_F(ReadIntoWindow, LevelsOfTheLatestModel) {
  WrittenRun run;
  run.read(readitest::wennerline());
  run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
  run.write(2);
  read(run.path);
  ASSERT_EQ(w.niter, 2);
  EXPECT_EQ(plat::windowtext(main), " KALVORIN : Display Sections Window - " + run.path);
  // Only iteration 2 enters the range, so levels taken from the first iteration or from the
  // measured values would not match. Starting hi at 0 relies on model values being positive.
  float hi = 0, lo = 1e30f;
  for (int b = 0; b < run.g.nblocks; ++b) {
    hi = std::max(hi, WrittenRun::model(2, b));
    lo = std::min(lo, WrittenRun::model(2, b));
    EXPECT_NEAR(w.modelres[b], WrittenRun::model(2, b), 0.005);
  }
  EXPECT_EQ(w.lastcolorlimtype, kLogLevels);
  const std::vector<float> want = levels(kLogLevels, hi, lo);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(w.levels[k], want[k], 1e-3 * want[k]) << k;
  EXPECT_EQ(w.showsec[0] + w.showsec[1] + w.showsec[2], 3);
  EXPECT_EQ(w.layoutok, 1);
  // The horizontal scale: the client width less both margins and a
  // character over the intervals, and the line's length rounded to pixels.
  plat::Rect rc{};
  plat::getclientrect(main, &rc);
  plat::TextMetrics tm;
  ASSERT_TRUE(plat::gettextmetrics(w.hdc, &tm));
  const int intervals = w.nelec - 1;
  const float xspac = static_cast<float>(std::abs(rc.right - rc.left) - w.xleft - w.xright - tm.avecharwidth) /
                      static_cast<float>(intervals);
  EXPECT_FLOAT_EQ(w.xmin, xspac);
  // Rounding the whole line and dividing again keeps its end on a whole pixel: with 13 intervals
  // of 60.3 the length 783.9 becomes 784, and xscale 60.308 rather than 60.3.
  EXPECT_EQ(w.xoff, iround(xspac * static_cast<float>(intervals)));
  EXPECT_FLOAT_EQ(w.xscale, static_cast<float>(w.xoff) / static_cast<float>(intervals));
}

TEST_F(ReadIntoWindow, MeasuredValuesWithoutResults) {
  WrittenRun run;
  run.read(readitest::wennerline());
  run.layers({0.5f}, {{4, 8}, {6}});
  // No iteration is written, so the read finds no layers and only the measured section can be
  // shown.
  run.write(0);
  read(run.path);
  EXPECT_EQ(w.geom.nlayers, 0);
  EXPECT_EQ(w.ndisp, 1);
  EXPECT_EQ(w.showsec[0], 1);
  float hi = 0;
  // rminmax returns the minimum and sets hi through its last argument, so it must run before hi is
  // passed to levels.
  const float lo = rminmax(w.mdata, w.obsres.data(), hi);
  const std::vector<float> want = levels(kLogLevels, hi, lo);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(w.levels[k], want[k], 1e-3 * want[k]) << k;
}

TEST_F(ReadIntoWindow, DefaultVerticalFactorFollowsItsRule) {
  WrittenRun run;
  run.read(readitest::wennerline());
  run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
  run.write(1);
  // For a single time series these heights leave 480 and 2180 pixels after the allowance.
  for (const int clienth : {700, 2400}) {
    w.clienth = clienth;
    read(run.path);
    const float v = factor(clienth);
    ASSERT_GT(v, 0.0f);
    EXPECT_LE(v, 3.0f);  // 14 electrodes
    EXPECT_NEAR(w.vscaleinv, 1.0f / v, 1e-5) << clienth;
    EXPECT_FLOAT_EQ(w.vscaledef, w.vscaleinv);
  }
  // A client area lower than the allowance keeps the factor.
  w.vscaleinv = w.vscaledef = 1.0f;
  // 100 less 220 is negative, so the rule has no usable factor and the 1.0 set just before must
  // survive the read.
  w.clienth = 100;
  read(run.path);
  EXPECT_FLOAT_EQ(w.vscaleinv, 1.0f);
}

TEST_F(ReadIntoWindow, PoleDipoleDirectionFollowsTheData) {
  // Three n values at ten positions give the 30 data stated in the heading; a negative n marks a
  // datum as reverse.
  auto line = [](bool reverse) {
    std::string text = "Pole-dipole one way\n1.0\n6\n30\n0\n0\n";
    for (int n : {1, 2, 3})
      for (int i = 0; i < 10; ++i) text += strf("%d.0,1.0,%d,%.2f\n", 4 + i, reverse ? -n : n, 60.0 + i + n);
    return text + "0\n0\n0\n0\n0\n";
  };
  // The reverse file goes first, so the forward one must also clear the pdreverse flag that the
  // first read set.
  for (const bool reverse : {true, false}) {
    WrittenRun run;
    run.read(line(reverse));
    run.layers({0.5f}, {{4, 8}, {6}});
    run.write(1);
    read(run.path);
    EXPECT_EQ(dispset.pdreverse, reverse ? 1 : 0);
  }
}

TEST_F(ReadIntoWindow, CrossBoreholeModelAlone) {
  std::string t = "Borehole layout\n1.0\n12\n16\n2\n0\nSurface Electrodes\n6\n";
  for (int k = 0; k < 6; ++k) t += strf("%.2f 0.00\n", 2.0 * k);
  t += "Number of boreholes\n2\nBorehole 1 electrodes\n4\n2 1\n2 2\n2 3\n2 4\nBorehole 2 electrodes\n4\n8 1\n8 2\n8 3\n8 4\n";
  t += "Measured Data\n";
  // The 16 data pair each of the four depths in one borehole with each of the four in the other.
  for (int i = 0; i < 16; ++i) t += strf(" 2 2 %d 8 %d %.2f\n", 1 + i % 4, 1 + i / 4, 100.0 + i);
  t += "0,0,0,0,0\nINVERSION RESULTS\nINITIAL RMS ERROR\n5.0\nNUMBER OF LAYERS\n2\nNUMBER OF BLOCKS\n4\n"
       "Coordinates of blocks\nBlock Number\n";
  for (int b = 0; b < 4; ++b) {
    // Blocks 3 units wide and 1.5 high in two rows of two: the last starts at (5, 2.5) and ends at
    // (8, 4), which gives the 8 and 4 checked below.
    const float x0 = 2.0f + 3.0f * (b % 2), z0 = 1.0f + 1.5f * (b / 2);
    t += strf("%d %.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\n", b + 1, x0, z0, x0, z0 + 1.5f, x0 + 3, z0 + 1.5f, x0 + 3, z0);
  }
  t += "ITERATION 1\nMODEL RESISTIVITY\n 1  2  50.0 60.0\n 2  2  70.0 80.0\nCALCULATED APPARENT RESISTIVITY\n";
  // The calculated values repeat the measured ones, which agrees with the misfit of 0.00 that
  // closes the block.
  for (int i = 0; i < 16; ++i) t += strf("%d %.3f\n", i + 1, 100.0 + i);
  t += "   0.00\n";
  readertest::TempDir dir;
  const std::string path = dir.file("bore.inv");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(t.data(), 1, t.size(), f);
  std::fclose(f);
  read(path);
  ASSERT_EQ(w.xborehole, 1) << hl::transcripttext();
  EXPECT_EQ(dispset.modeldisplay, 1);
  EXPECT_EQ(w.showsec[0], 0);
  EXPECT_EQ(w.showsec[2], 1);
  EXPECT_EQ(w.ndisp, 1);
  EXPECT_EQ(w.xleft0, 9 * w.charw + 4);
  // The range of all corners, the deepest corner for zplot.
  EXPECT_FLOAT_EQ(w.bhx0, 2.0f);
  EXPECT_FLOAT_EQ(w.bhx1, 8.0f);
  EXPECT_FLOAT_EQ(w.bhz0, 1.0f);
  EXPECT_FLOAT_EQ(w.zplot, 4.0f);
  EXPECT_GT(w.xscale, 0.0f);

  // Read by the command with tracing on: the electrodes, then the surface
  // electrodes as laid out and as read.
  tracefile = dir.file("trace.txt");
  // The file name is set before the log is started, and the flag is cleared straight after the
  // read, ahead of any assertion that could leave the test with tracing still on.
  traceflag = 1;
  starttracelog();
  read(path, false);
  traceflag = 0;
  std::ifstream in(tracefile);
  std::stringstream trace;
  trace << in.rdbuf();
  ASSERT_EQ(w.nsurf, 6);
  std::string lines;
  // The last two columns come from the positions written into the file, 2.0 apart at depth 0, and
  // the first two from the state after layout.
  for (int j = 0; j < w.nsurf; ++j)
    lines += strf("%3d %8.2f %8.2f   %8.2f %8.2f\n", j + 1, w.xsurf[j], w.zsurf[j], 2.0 * j, 0.0);
  EXPECT_NE(trace.str().find("xelec and yelec after readifilei\n"), std::string::npos);
  EXPECT_NE(trace.str().find(lines), std::string::npos) << trace.str();
}

TEST_F(ReadIntoWindow, CommandReadsFromAnotherFolder) {
  // Cancel: the command is recorded and nothing is read.
  std::snprintf(w.resultsname, sizeof w.resultsname, "%s", "earlier.inv");
  // A nonzero count set beforehand gives meaning to the later check that the failed read leaves
  // mdata at 0.
  w.mdata = 20;
  hl::cancelfiledialog();
  EXPECT_EQ(readresultscommand(w, main), 0);
  EXPECT_EQ(w.curcmd, kCmdReadResults);
  EXPECT_STREQ(w.lastfile, "earlier.inv");
  EXPECT_STREQ(w.resultsname, "earlier.inv");
  // A file that cannot be read still makes its folder the working folder.
  readertest::TempDir dir;
  const std::string path = dir.file("short.inv");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("too short\n", f);
  std::fclose(f);
  hl::answerfiledialog(path);
  readresultscommand(w, main);
  EXPECT_EQ(w.mdata, 0);
  // The working folder is kept with a closing slash.
  EXPECT_EQ(std::string(w.workdir), dir.path.string() + "/");
  EXPECT_EQ(w.dispkind, 0);
}

// The caption names the file the window shows, by either entry: a file
// read whole or cut short (its data are shown), and no file after one that
// is refused, missing or too short, also when a shown file came before it.
TEST_F(ReadIntoWindow, TheCaptionNamesOnlyAFileThatIsShown) {
  WrittenRun run;
  run.read(readitest::wennerline());
  run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
  run.write(2);
  std::ifstream in(run.path, std::ios::binary);
  // Read in binary so that line ends stay as written and the cut below falls at the same place in
  // the file.
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  readertest::TempDir dir;
  auto file = [&](const char* name, const std::string& text) {
    const std::string path = dir.file(name);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  };
  // The cut falls 40 characters after the start of the last ITERATION, leaving the measured data
  // ahead of it whole.
  const std::string cut = file("cut.inv", whole.substr(0, whole.rfind("ITERATION") + 40));
  const std::string refused = file("refused.inv", "A title\n2.0\n99\n" + std::string(200, '7') + "\n");
  const std::string small = file("small.inv", "too short\n");
  const std::string nofile = dir.file("missing.inv");
  const std::string bare = " KALVORIN : Display Sections Window";
  struct Case {
    const char* id;
    std::string path;
    bool shown;
  };
  // Each file that is not shown follows one that is, so a caption left over from the earlier file
  // would be noticed.
  const Case cases[] = {{"whole", run.path, true},    {"refused", refused, false}, {"cut short", cut, true},
                        {"too short", small, false},  {"whole again", run.path, true},
                        {"missing", nofile, false}};
  for (const bool firstpaint : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.id) + (firstpaint ? " at the first paint" : " by command 520"));
      read(c.path, firstpaint);
      EXPECT_EQ(w.mdata > 0, c.shown) << hl::transcripttext();
      EXPECT_EQ(plat::windowtext(main), c.shown ? bare + " - " + c.path : bare);
    }
}

}  // namespace
