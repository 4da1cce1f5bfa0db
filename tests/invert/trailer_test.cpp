// The trailer of the results file: whole trailers of three runs against
// golden files written by hand from the formats, the topography of every
// modelling type, regions and water layers against texts written by hand,
// the settings summary's choices and conditions, the error statistics of a
// hand-computed case, the reader's view of the closing sections, and what a
// failed write leaves.
#include "invert/resultstrailer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "invert/resultsscan.h"
#include "invert/trailerscan.h"
#include "invert/trailertestutil.h"
#include "platform/system.h"

namespace {

using resultstest::EmptyFile;
using resultstest::filetext;
using resultstest::golden;
using resultstest::WriteHookGuard;
using trailertest::beforesummary;
using trailertest::crlf;
using trailertest::fromsummary;
using trailertest::TrailerRun;

// Counts overlapping hits, since each search restarts one character past the previous hit: a row
// ending in three asterisks counts once for "***", while four in a row would count twice. A search
// text must not be empty, because an empty string matches at each position and the result would be
// the length of the text plus one.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
// One line of the file (written here with "\n").
size_t lines(const std::string& text, const std::string& line) { return count(text, crlf(line + "\n")); }

// ---- the runs behind the golden files ----------------------------------------------------------

// No topography, regions or water; every setting at its first choice; no
// iteration completed.
void plainrun(TrailerRun& r) {
  r.head("Plain", kWenner, 1.0f, 0.0f);
  r.s.iss = 8;
  // The same two depths and block lists recur in the other runs; with them the reader test below
  // finds three blocks, which is why the sensitivity arrays there hold values for three.
  r.layers({0.5f, 1.25f}, {{2}, {}});
  r.set.roundpos = 0;
  r.set.autoswitch = 0;
  // With no water layer and no other inversion variable, mode 0 is the quasi-Newton choice in
  // kalvrn7; fullrun uses the same 0 and gets another sentence.
  r.call.jacmode = 0;
}

// A dipole-dipole time-lapse run with regions, a water layer and
// sensitivities, every setting at another choice.
void fullrun(TrailerRun& r) {
  r.head("Full", kDipoleDipole, 2.0f, 0.0f);
  r.standard({{1, 1, 1, {100}}, {2, 1, 1, {120.5f}}, {1, 2, 1, {80.25f}}, {3, 1, 2, {95}}});
  r.s.iss = 6;
  r.layers({0.5f, 1.25f}, {{2}, {}});
  SurveyData& s = r.s;
  r.regionswatersens();
  // The flag lives both in the call and in the survey data, so the runs set both to one value. It
  // comes after regionswatersens() so that this run is of type 1 whatever that helper leaves.
  r.call.wkflag = s.wkflag = 1;

  InversionSettings& set = r.set;
  set.normsens = 0;
  set.dampinit = 0.25f;
  // The floor is set in the call while the starting factor above is a setting; the summary prints
  // the call's value, so a floor put into the settings alone would not show in the file.
  r.call.dampfloor = 0.005f;
  set.vhratio = 2;
  r.call.filtertype = 1;
  r.call.jacmode = 0;  // the water layer makes it a recalculation
  set.meshtype = 1;
  set.dampdepth = 1.5f;
  set.optdamp = 1;
  set.dataconstr = 1;
  set.datacutoff = 0.05f;
  set.robustmodel = 1;
  set.modelcutoff = 0.005f;
  // Several series are needed before any of the time settings below has an effect on the text:
  // with ntime at 1 the summary of kalvrn7 holds no time-lapse line.
  r.call.ntime = 3;
  set.timeconstr = 1;
  set.timemethod = 1;
  set.timeref = 1;
  set.timeweight = 5;
  set.blockwidth = 2;
  set.extmod = 1;
  r.call.usefem = 1;
  set.invvariable = 1;
  set.limitres = 1;
  set.reftype = 1;
  set.upperlimit = 20;
  set.lowerlimit = 0.05f;
  set.reduceside = 2;
  r.call.convlimit = 2.5f;
  set.lsrmschange = 0.4f;
  set.blockratio = 2.5f;
  set.depthfactor = 1.5f;
  set.marqoccam = 1;
  set.roundpos = 1;
  set.autoswitch = 1;
  set.jacrestart = 1;
  set.jacrestartiter = 4;
  set.incomplete_solve = 2;
  set.cg_convlim = 0.01f;

  // Each call adds one completed iteration with its time and its RMS error as a fraction, so
  // 0.1234 stands for 12.34 percent. The three calls match the "ITERATION 3" heading used in the
  // failed-write test.
  r.iteration(12.4, 0.1234f);
  r.iteration(10.1, 0.0567f);
  r.iteration(9.9, 0.0345f);
  // Residuals and calculated values are given by hand, one per datum in the order passed to
  // standard(). The trailer takes both as they are, so changing one here does not change the other
  // and the golden file has to follow.
  r.residual = {0.1f, -0.2f, 0.05f, 0.05f};
  r.calc = {90.5f, 146.25f, 76.4f, 90.1f};
}

// A kalvrn8 run with chargeabilities over a topography with global
// coordinates under water.
void iprun(TrailerRun& r) {
  r.head("IP", kWenner, 1.5f, 0.0f);
  r.standard({{1, 1, 1, {100}}, {2, 1, 1, {150}}, {1, 2, 1, {80}}});
  SurveyData& s = r.s;
  s.iss = 3;
  s.ipflag = 1;
  // The assignment sets the survey's and the call's IP type together, as with wkflag; the row
  // formats and the water line depend on IP values being in force.
  s.iptype = r.call.iptype = 1;
  // Chargeabilities are held as plain ratios and written in mV/V, so a stored 0.010 corresponds to
  // 10.
  s.ipdata[0] = 0.010f;
  s.ipdata[1] = 0.020f;
  s.ipdata[2] = 0.030f;
  s.ntopo = 3;
  s.tflag = 1;
  s.xtelec1 = 1;
  s.gcoord = 1;
  r.points({0, 1.5f, 3}, {5, 5.5f, 6});
  // The electrodes are stored here from right to left, and the file lists them from left to right:
  // its first electrode line is 0, 4.5, taken from the last entry of both arrays. The reader test
  // at the end checks this, so elecx and elecz must be kept in the same order.
  r.elecx = {3, 1.5f, 0};
  r.elecz = {5.5f, 5, 4.5f};
  // Modelling type 3 gives the underwater topography section, which the reader reports as "WATE".
  // It is separate from the water layer section that wkflag brings.
  r.call.tcal = 3;
  r.call.wkflag = s.wkflag = 2;
  s.rwater = 30;
  s.ipwater = 0.005f;
  // Water positions and elevation are in unit spacings and are written in metres. With the spacing
  // of 1.5 the values 1, 10 and 0.5 appear in the file as 1.5, 15 and 0.75.
  s.wposa = 1;
  s.wposb = 10;
  s.welev = 0.5f;
  r.layers({0.5f, 1.25f}, {{2}, {}});
  r.call.senscomputed = 1;
  // The first half holds the sensitivities of the three blocks and the second half their
  // uncertainties, so block b has its pair at b and 3 + b. The average set below is that of the
  // first half: (2 + 1 + 0.5) / 3 = 1.1667.
  r.sens = {2, 1, 0.5f, 0.125f, 3.5f, 12.25f};
  r.call.avgsens = 1.1667f;

  InversionSettings& set = r.set;
  set.normsens = 0;  // kalvrn8 has no line for it
  set.dampinit = 0.1f;
  r.call.dampfloor = 0.02f;
  set.vhratio = 0.5f;
  set.meshtype = 2;
  set.robustmodel = 2;
  set.modelcutoff = 0.005f;
  r.call.usefem = 1;
  set.invvariable = 2;
  set.limitres = 1;
  set.reftype = 0;
  set.upperlimit = 10;
  set.lowerlimit = 0.1f;
  set.ipmethod = 1;
  r.call.convlimit = 1;
  set.lsrmschange = 0.5f;
  set.blockratio = 1;
  set.depthfactor = 2;
  set.roundpos = 1;
  set.autoswitch = 0;

  // The third value is the IP error of the iteration, which the runs without chargeabilities leave
  // out.
  r.iteration(30.3, 0.05f, 0.004f);
  r.iteration(20.5, 0.0312f, 0.0025f);
  r.residual = {0.05f, -0.05f, 0.1f};
  r.calc = {95, 160, 82};
  r.calcip = {0.012f, 0.0185f, 0.025f};
}

// One whole-file comparison: the id names the case in a failure message, build fills a fresh run,
// and file is the golden text it must equal.
struct GoldenCase {
  const char* id;
  TrailerVariant variant;
  std::function<void(TrailerRun&)> build;
  const char* file;
};

TEST(Trailer, WholeTrailersMatchTheGoldenFiles) {
  const GoldenCase cases[] = {
      {"plain", TrailerVariant::kalvrn7, plainrun, "trailer_plain7.inv"},
      {"full", TrailerVariant::kalvrn7, fullrun, "trailer_full7.inv"},
      {"ip", TrailerVariant::kalvrn8, iprun, "trailer_ip8.inv"},
  };
  for (const GoldenCase& g : cases) {
    SCOPED_TRACE(g.id);
    TrailerRun r(g.variant);
    g.build(r);
    // The comparison covers the whole trailer, line ends included, so any change of a format, a
    // sentence or the order of sections shows here first.
    EXPECT_EQ(r.trailer(), golden(g.file));
  }
}

TEST(Trailer, SensitivityOnlyRunWritesNothing) {
  TrailerRun r;
  fullrun(r);
  // The flag is set on a run that has regions, water, sensitivities and iterations, so an empty
  // result can come from the flag alone and not from a lack of things to write.
  r.call.sensonly = 1;
  EXPECT_EQ(r.trailer(), "");
}

// ---- topography and its modelling ------------------------------------------------------------------

TEST(Trailer, TopographyOfEveryModellingTypeWithAndWithoutGlobalCoordinates) {
  // In this array and the two electrode arrays below, index 0 is the text without global
  // coordinates and index 1 the text with them; the loop uses its global counter directly as the
  // index.
  const std::string points[2] = {
      "    0.00    10.00\n    2.00    10.50\n    4.00    11.25\n",
      "GLOBAL COORDINATES FOR ELECTRODES PRESENT\n"
      "    0.00    10.00  1000.25  2000.50\n    2.00    10.50  1002.75  2001.00\n"
      "    4.00    11.25  1005.50  2001.50\n"};
  // Origin x, origin z and the angle of the trend, one per line. All the modelling types except 0
  // and 3 write these three lines right after their title.
  const std::string trend = "       1.50000\n      10.25000\n       0.06250\n";
  const std::string electrodes[2] = {
      "COORDINATES FOR ELECTRODES\n"
      "       0.25000        9.75000\n       2.25000       10.25000\n       4.25000       11.00000\n",
      "COORDINATES FOR ELECTRODES\n"
      "       0.25000        9.75000        1000.25        2000.50\n"
      "       2.25000       10.25000        1002.75        2001.00\n"
      "       4.25000       11.00000        1005.50        2001.50\n"};
  // For type 1 a transformed coordinate stands between the local and the global columns, so a line
  // has three or five numbers instead of two or four. The reader relies on that width, since it
  // takes numbers one after another without looking at line ends.
  const std::string scelectrodes[2] = {
      "       0.25000        9.75000     0.00000000\n       2.25000       10.25000     0.50000000\n"
      "       4.25000       11.00000     1.00000000\n",
      "       0.25000        9.75000     0.00000000        1000.25        2000.50\n"
      "       2.25000       10.25000     0.50000000        1002.75        2001.00\n"
      "       4.25000       11.00000     1.00000000        1005.50        2001.50\n"};
  const std::string scmap =
      "TOPOGRAPHY USED FOR TERRAIN CORRECTIONS WITH ANGLES AND TRANSFORMED COORDINATES\n"
      "      -0.50000        0.00000        0.12500        0.00000\n"
      "       1.50000        0.25000       -0.25000        1.00000\n"
      "       3.50000       -0.25000        0.00000        2.50000\n"
      "COMPLEX TRANSFORMATION PARAMETERS\n       2.50000\n      -0.75000\n"
      "SCALING FACTOR\n       1.25000\n"
      "ACTUAL AND TRANSFORMED COORDINATES FOR ELECTRODES\n";
  // The first row carries the depths and the following ones begin with an electrode number. For
  // three electrodes and two layers that makes four rows of four numbers, the iss + 1 by nlayers +
  // 2 block which the reader takes.
  const std::string shifts =
      "Shift matrix\n"
      "  0   0.0000   1.0000   2.5000 \n"
      "  1   1.0000   0.5000   0.2500 \n"
      "  2   0.5000   0.2500   0.1250 \n"
      "  3   0.0000   0.0000   0.0000 \n"
      "Topography damping parameter\n   0.7500\n";
  const char* fe = "FINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING\n";
  const char* damped =
      "DAMPED FINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING WITH DAMPING FACTOR OF 2.50\n";
  const char* scfe =
      "SCHWARTZ-CHRISTOFFEL TRANSFORMATION WITH FINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING\n";
  const char* under = "WATER LAYER WITH UNDERWATER TOPOGRAPHY\n";

  // One modelling type: modelling(g) returns the text that must follow the topography points, for
  // g = 0 without and g = 1 with global coordinates.
  struct Case {
    int tcal;
    const char* key;  // the reader's key after the points ("" none)
    std::function<std::string(int)> modelling;
  };
  // The lambdas capture the texts above by reference and are called only inside this test, while
  // those texts still exist.
  const Case cases[] = {
      {0, "", [&](int) { return std::string(); }},
      {1, "PARA", [&](int g) { return "PARAMETERS FOR TREND REMOVAL\n" + trend + scmap + scelectrodes[g]; }},
      {2, "FINI", [&](int g) { return fe + trend + electrodes[g]; }},
      {4, "DAMP", [&](int g) { return damped + trend + electrodes[g] + shifts; }},
      {5, "SCHW", [&](int g) { return scfe + trend + electrodes[g] + shifts; }},
      {3, "WATE", [&](int g) { return under + electrodes[g]; }},
  };
  for (const Case& k : cases)
    for (int global = 0; global <= 1; ++global) {
      SCOPED_TRACE("tcal " + std::to_string(k.tcal) + (global ? " global" : ""));
      TrailerRun r;
      r.topography(global == 1);
      r.call.tcal = k.tcal;
      const std::string text = r.trailer();
      // The frame is the same for each type: the heading, the topography flag 2 and the point
      // count 3, then the points, then the 1 that the reader stores as xtelec1. The modelling text
      // starts only after that number.
      const std::string expected = "TOPOGRAPHICAL DATA\n2\n3\n" + points[global] + "1\n" + k.modelling(global);
      EXPECT_EQ(beforesummary(text), crlf(expected));

      // What the readers take from it.
      const std::vector<unsigned char> bytes(text.begin(), text.end());
      // The text is a trailer alone, so reading starts at offset 0. The layout is given in the
      // order electrodes, layers, blocks, IP flag, and must agree with what topography() sets up,
      // as the row counts and widths are computed from it.
      const trailerscan::Trailer got = trailerscan::scan(bytes, 0, {3, 2, 3, 0});
      std::vector<std::string> keys = {"TOPO"};
      // An empty key means that no section follows the points, so only "TOPO" is expected for type
      // 0.
      if (*k.key) keys.push_back(k.key);
      EXPECT_EQ(got.sections, keys);
      EXPECT_EQ(got.global, global == 1);
      ASSERT_EQ(got.points.size(), 3u);
      EXPECT_FLOAT_EQ(got.points[2][1], 11.25f);
      if (global) {
        // The last of four columns on the middle row is right only when the reader saw the global
        // heading and took four numbers per point; with a width of two, all later values would be
        // shifted.
        EXPECT_FLOAT_EQ(got.points[1][3], 2001.0f);
      }
      EXPECT_EQ(got.xtelec1, 1);
      // Without modelling no electrode lines are written, so the checks below, which need three of
      // them, do not apply.
      if (k.tcal == 0) continue;
      ASSERT_EQ(got.electrodes.size(), 3u);
      EXPECT_FLOAT_EQ(got.electrodes[0][0], 0.25f);  // the first electrode first
      EXPECT_FLOAT_EQ(got.electrodes[2][1], 11.0f);
      if (k.tcal == 4 || k.tcal == 5) {
        // ASSERT instead of EXPECT, because the next line indexes into the table and must not run
        // on a short one.
        ASSERT_EQ(got.shift.size(), 4u);
        EXPECT_FLOAT_EQ(got.shift[1][1], 1.0f);  // electrode 1 at the surface, in metres
        EXPECT_FLOAT_EQ(got.meshdamp, 0.75f);
      }
    }
}

TEST(Trailer, RegionsAreReadFromTheirOwnSlotsOfFourCorners) {
  // A triangle before a rectangle: the rectangle's corners start at the
  // region's slot, not after the triangle's three corners.
  TrailerRun r;
  plainrun(r);
  SurveyData& s = r.s;
  s.nregions = 2;
  // The 99 fills the unused fourth corner of the triangle's slot. If it turned up in the text, the
  // writer would be stepping through corners without a gap instead of starting region k at entry 4
  // * k.
  const float rx[] = {1, 3, 5, 99, 2, 6, 6, 2}, rz[] = {0, 1, 0.25f, 99, 0.5f, 0.5f, 1.75f, 1.75f};
  for (size_t k = 0; k < 8; ++k) {
    s.regx[k] = rx[k];
    s.regz[k] = rz[k];
  }
  // The number of corners decides the title and the line: three give "Triangular region" with
  // three corner pairs, resistivity and weight, eight numbers in all, while four give the
  // rectangle's line of six.
  s.regnvert[0] = 3;
  s.regres[0] = 20.5f;
  s.regweight[0] = 2;
  s.regnvert[1] = 4;
  s.regres[1] = 150;
  s.regweight[1] = 10;
  const std::string text = r.trailer();
  EXPECT_EQ(beforesummary(text), crlf("MODEL PARAMETERS FIXED\n2\n"
                                      "Triangular region\n1.00,0.00,3.00,1.00,5.00,0.25,20.50,2.00\n"
                                      "Rectangular region\n2.00,0.50,6.00,0.50,150.00,10.00\n"));
  const std::vector<unsigned char> bytes(text.begin(), text.end());
  const trailerscan::Trailer t = trailerscan::scan(bytes, 0, {8, 2, 3, 0});
  EXPECT_EQ(t.sections, std::vector<std::string>{"M"});
  // The reader tells the shapes apart by a capital R at the start of the title and takes six or
  // eight numbers accordingly, so a wrong answer for the first region would also spoil the numbers
  // of the second.
  EXPECT_EQ(t.rect, (std::vector<bool>{false, true}));
  ASSERT_EQ(t.regions.size(), 2u);
  EXPECT_EQ(t.regions[1], (std::vector<float>{2, 0.5f, 6, 0.5f, 150, 10}));
}

TEST(Trailer, WaterLayerOfEveryType) {
  // One water layer: type and variant choose the form of the section, global adds two columns to
  // the lines of type 3, and expected is the section from its title to the start of the summary.
  struct Case {
    const char* id;
    TrailerVariant variant;
    int type;
    bool global;
    bool ip;
    const char* expected;
  };
  // The values set in the loop are the same for all cases. Positions 1.5 and 20 and elevation 0.75
  // come out doubled as 3.00, 40.00 and 1.50, while the resistivity 25.5 is unscaled. The last
  // number of the one-line form is 0 for type 2 and 1 otherwise.
  const Case cases[] = {
      {"kalvrn7 type 1", TrailerVariant::kalvrn7, 1, false, false, "WATER LAYER PRESENT\n1\n25.50,3.00,40.00,1.50,1\n"},
      {"kalvrn7 type 2", TrailerVariant::kalvrn7, 2, false, false, "WATER LAYER PRESENT\n2\n25.50,3.00,40.00,1.50,0\n"},
      {"kalvrn7 type 3", TrailerVariant::kalvrn7, 3, false, false,
       "WATER LAYER PRESENT\n3\nCoordinates of topography points with water depth and resistivity\n"
       "    0.00    10.00  20.00000\n    2.00    10.50  25.50000\n    4.00    11.25  30.00000\n"
       "Coordinates of electrodes and water depth and resistivity\n"
       "       0.25000        9.75000  21.00000\n       2.25000       10.25000  24.00000\n"
       "       4.25000       11.00000  29.50000\n"},
      {"kalvrn7 type 3 global", TrailerVariant::kalvrn7, 3, true, false,
       "WATER LAYER PRESENT\n3\nCoordinates of topography points with water depth and resistivity\n"
       "    0.00    10.00  1000.25  2000.50  20.00000\n    2.00    10.50  1002.75  2001.00  25.50000\n"
       "    4.00    11.25  1005.50  2001.50  30.00000\n"
       "Coordinates of electrodes and water depth and resistivity\n"
       "       0.25000        9.75000        1000.25        2000.50  21.00000\n"
       "       2.25000       10.25000        1002.75        2001.00  24.00000\n"
       "       4.25000       11.00000        1005.50        2001.50  29.50000\n"},
      // kalvrn8: type 1 always, one line whatever the type; the water's IP
      // value (chargeability 0.012 in mV/V) after its resistivity.
      {"kalvrn8 type 3", TrailerVariant::kalvrn8, 3, false, false, "WATER LAYER PRESENT\n1\n25.50,3.00,40.00,1.50,1\n"},
      {"kalvrn8 type 2 IP", TrailerVariant::kalvrn8, 2, false, true,
       "WATER LAYER PRESENT\n1\n25.50,12.00,3.00,40.00,1.50,0\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    TrailerRun r(k.variant);
    r.topography(k.global);
    SurveyData& s = r.s;
    r.call.tcal = 3;
    r.call.wkflag = s.wkflag = k.type;
    s.rwater = 25.5f;
    s.wposa = 1.5f;
    s.wposb = 20;
    s.welev = 0.75f;
    s.ipwater = 0.012f;
    s.wdres[0] = 20;
    s.wdres[1] = 25.5f;
    s.wdres[2] = 30;
    r.waterelec = {21, 24, 29.5f};
    if (k.ip) s.iptype = r.call.iptype = 1;
    const std::string text = beforesummary(r.trailer());
    // The search needs the word PRESENT, since the title of the underwater topography section,
    // written earlier because tcal is 3, also begins with "WATER LAYER". The check below stops the
    // test when nothing is found, as substr() would throw on that position.
    const size_t at = text.find("WATER LAYER PRESENT");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at), crlf(k.expected));

    const std::vector<unsigned char> bytes(text.begin(), text.end());
    // The IP flag makes the reader expect one more number before the closing flag of the water
    // line. Without it the elevation would be taken for that flag.
    const trailerscan::Trailer t = trailerscan::scan(bytes, 0, {3, 2, 3, k.ip ? 1 : 0});
    EXPECT_EQ(t.sections, (std::vector<std::string>{"TOPO", "WATE", "W"}));
    // The branch goes by the type read from the file, not by the type of the case: kalvrn8 given
    // type 3 writes 1 and a single line, so it has no point or electrode table to check.
    if (t.watertype == 3) {
      ASSERT_EQ(t.waterpoints.size(), 3u);
      EXPECT_FLOAT_EQ(t.waterpoints[1].back(), 25.5f);  // every line read whole, the value last
      EXPECT_FLOAT_EQ(t.waterelectrodes[2].back(), 29.5f);
      EXPECT_FLOAT_EQ(t.waterelectrodes[2][0], 4.25f);
    } else {
      EXPECT_FLOAT_EQ(t.waterline[0], 25.5f);
      EXPECT_FLOAT_EQ(t.waterline.back(), k.type == 2 ? 0.0f : 1.0f);
    }
  }
}

// ---- the settings summary ------------------------------------------------------------------------------

TEST(Trailer, SettingsChoicesBeyondTheGoldenRuns) {
  using Set = std::function<void(TrailerRun&)>;
  // One setting changed on top of plainrun, and the single summary line that must result from it.
  struct Case {
    const char* id;
    TrailerVariant variant;
    Set change;
    const char* line;
  };
  const auto k7 = TrailerVariant::kalvrn7, k8 = TrailerVariant::kalvrn8;
  // The lines are compared character by character, so spellings such as "constrains" and "nesh"
  // belong to the expected text and respelling them here breaks the match. Epsilon factors have
  // four decimals: 0.25 is written as 0.2500. The time-lapse cases set ntime to 2 because one
  // series alone gives no such lines.
  const Case cases[] = {
      {"no time constraint", k7, [](TrailerRun& r) { r.call.ntime = 2; r.set.timeconstr = 0; },
       "No cross-model constrains used in time-lapse inversion."},
      {"smoothness time constraint", k7, [](TrailerRun& r) { r.call.ntime = 2; r.set.timeconstr = 2; },
       "Least-squares smoothness constrain used in time-lapse inversion."},
      {"robust time constraint", k7, [](TrailerRun& r) { r.call.ntime = 2; r.set.timeconstr = 3; },
       "Least-squares robust constrain used in time-lapse inversion."},
      {"simultaneous time-lapse", k7, [](TrailerRun& r) { r.call.ntime = 2; r.set.timemethod = 0; },
       "Simultaneous inversion used for time-lapse data sets."},
      {"first set as reference", k7, [](TrailerRun& r) { r.call.ntime = 2; r.set.timeref = 0; },
       "Model for first data set used as inversion reference model."},
      {"focused model constraint", k7, [](TrailerRun& r) { r.set.robustmodel = 2; r.set.modelcutoff = 0.25f; },
       "Focused constrain used on model with epsilon factor 0.2500"},
      {"finest mesh", k7, [](TrailerRun& r) { r.set.meshtype = 2; }, "Finest mesh used."},
      {"resistivity variable", k7, [](TrailerRun& r) { r.set.invvariable = 2; },
       "Apparent resistivity values used as inversion parameter."},
      {"kalvrn8 normal mesh", k8, [](TrailerRun& r) { r.set.meshtype = 0; }, "Normal nesh used."},
      {"kalvrn8 finer mesh", k8, [](TrailerRun& r) { r.set.meshtype = 1; }, "Finer nesh used."},
      {"kalvrn8 robust model", k8, [](TrailerRun& r) { r.set.robustmodel = 1; r.set.modelcutoff = 0.25f; },
       "Robust constrain used on model with epsilon factor 0.2500"},
      {"kalvrn8 least-squares model", k8, [](TrailerRun& r) { r.set.robustmodel = 0; },
       "Normal least-squares constrain used on model"},
      {"kalvrn8 simultaneous IP", k8, [](TrailerRun& r) { r.set.ipmethod = 0; },
       "Simultaneous inversion of IP data"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    TrailerRun r(k.variant);
    plainrun(r);
    k.change(r);
    // Exactly one hit is required, so a sentence written twice fails as well as a missing one. The
    // text searched for ends with the line break but is not tied to the start of a line; a longer
    // line with the same ending would count too.
    EXPECT_EQ(lines(r.trailer(), k.line), 1u);
  }
}

TEST(Trailer, BlockWidthSentenceOnlyForWideBlocksOfExtendedOrGeneralModels) {
  struct Case {
    int blockwidth, extmod, earray2;
    TrailerVariant variant;
    bool shown;
  };
  // Three conditions must hold together: the variant is kalvrn7, the width is above one, and
  // either extmod is set or earray2 is 0. The second case is shown through earray2 alone; the last
  // three each break one condition while the others hold.
  const Case cases[] = {
      {2, 1, kWenner, TrailerVariant::kalvrn7, true},   {3, 0, 0, TrailerVariant::kalvrn7, true},
      {2, 0, kWenner, TrailerVariant::kalvrn7, false},  {1, 1, 0, TrailerVariant::kalvrn7, false},
      {3, 1, 0, TrailerVariant::kalvrn8, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.blockwidth) + " " + std::to_string(k.extmod) + " " + std::to_string(k.earray2));
    TrailerRun r(k.variant);
    plainrun(r);
    r.set.blockwidth = k.blockwidth;
    r.set.extmod = k.extmod;
    r.s.earray2 = k.earray2;
    const std::string line = "Width of blocks is " + std::to_string(k.blockwidth) + " times the unit electrode spacing.";
    EXPECT_EQ(lines(r.trailer(), line), k.shown ? 1u : 0u);
  }
}

TEST(Trailer, JacobianSentenceFollowsTheModeOfTheFirstIteration) {
  struct Case {
    TrailerVariant variant;
    int jacmode, wkflag, invvariable;
    const char* line;
  };
  const char* qn = "Jacobian matrix is estimated by quasi-Newton method.";
  const char* each = "Jacobian matrix is recalculated after each iteration.";
  const char* first = "Jacobian matrix is recalculated for first 3 iterations only.";
  // Mode 0 gives quasi-Newton and mode 2 the limited recalculation only for kalvrn7 without water
  // and with invvariable at 0. A water layer or another inversion variable turns either into
  // recalculation after each iteration, and kalvrn8 has that sentence even for mode 0.
  const Case cases[] = {
      {TrailerVariant::kalvrn7, 0, 0, 0, qn},   {TrailerVariant::kalvrn7, 2, 0, 0, first},
      {TrailerVariant::kalvrn7, 1, 0, 0, each}, {TrailerVariant::kalvrn7, 0, 2, 0, each},
      {TrailerVariant::kalvrn7, 2, 0, 1, each}, {TrailerVariant::kalvrn7, 0, 0, 2, each},
      {TrailerVariant::kalvrn8, 0, 0, 0, each},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.jacmode) + " " + std::to_string(k.wkflag) + " " + std::to_string(k.invvariable));
    TrailerRun r(k.variant);
    plainrun(r);
    r.set.jactype = 1;  // the setting itself never decides
    // This number is the one printed in the sentence for mode 2, "first 3 iterations only".
    r.set.jaciter = 3;
    r.call.jacmode = k.jacmode;
    r.call.wkflag = r.s.wkflag = k.wkflag;
    r.set.invvariable = k.invvariable;
    EXPECT_EQ(lines(r.trailer(), k.line), 1u);
  }
}

TEST(Trailer, SummaryReportsWhatTheRunLeftInForce) {
  // The lowest damping factor and the convergence limit as the iterations
  // left them, not the settings; no cut-off line; time-lapse lines only for
  // several series in kalvrn7.
  TrailerRun r;
  plainrun(r);
  // Setting and call get different values on purpose: 0.015 against 0.004 here, and 5 against 7.5
  // below. Equal values would let the test pass even if the summary read the wrong one.
  r.set.dampmin = 0.015f;
  r.call.dampfloor = 0.004f;
  r.set.convlimit = 5;
  r.call.convlimit = 7.5f;
  r.call.ntime = 1;
  std::string text = r.trailer();
  EXPECT_EQ(lines(text, "MINIMUM DAMPING FACTOR  0.004"), 1u);
  EXPECT_EQ(lines(text, "Relative change in RMS error for convergence is 7.5000"), 1u);
  EXPECT_EQ(count(text, "Cutoff"), 0u);
  EXPECT_EQ(count(text, "time-lapse"), 0u);

  TrailerRun r8(TrailerVariant::kalvrn8);
  plainrun(r8);
  // Three series would bring time-lapse lines in kalvrn7; kalvrn8 writes none whatever the count.
  r8.call.ntime = 3;
  EXPECT_EQ(count(r8.trailer(), "time-lapse"), 0u);
}

// ---- statistics and times --------------------------------------------------------------------------------

// Eight Wenner data whose residuals are given; the hand-computed spread of
// {2.5, -1, 0.5, -0.5, 0.5, 0, 0, 0}: mean 2 / 8, mean absolute 5 / 8, and
// the root mean square sqrt(8 / 8) = 1, so the first datum lies exactly
// 2.5 standard deviations off.
void eightdata(TrailerRun& r, float first) {
  r.head("Statistics", kWenner, 1.0f, 0.0f);
  std::vector<resultstest::StdDatum> data;
  for (int i = 0; i < 8; ++i) data.push_back({i + 1, 1, 1, {100}});
  r.standard(data);
  r.s.iss = 10;
  r.layers({0.5f, 1.25f}, {{2}, {}});
  // All values are sums of powers of two and so exact in float. With first at 2.5 the squares add
  // up to 6.25 + 1 + 3 * 0.25 = 8, which lets the limit case be tested for equality without
  // rounding noise.
  r.residual = {first, -1, 0.5f, -0.5f, 0.5f, 0, 0, 0};
  r.calc.assign(8, 100.0f);
  r.iteration(1.0, 0.1f);
}

TEST(Trailer, StatisticsOfAHandComputedCase) {
  TrailerRun r;
  eightdata(r, 2.5f);
  const std::string text = r.trailer();
  EXPECT_EQ(lines(text, "Mean Error 0.2500"), 1u);
  EXPECT_EQ(lines(text, "Average absolute error 0.6250"), 1u);
  EXPECT_EQ(lines(text, "Standard deviation of error distribution 1.0000"), 1u);
  // An error equal to 2.5 times the spread stays unmarked, so the comparison must be strictly
  // greater. The datum with first electrode 1 is placed at 0.00, as positions count from the first
  // electrode.
  EXPECT_EQ(lines(text, "    0.00,    1.00,   100.00,   100.00,  2.5000"), 1u);  // not marked
  EXPECT_EQ(count(text, "***"), 0u);
  EXPECT_EQ(lines(text, "Iteration  Time for this iteration  Total Time   % RMS Error"), 1u);

  // 2.515625: sum of squares 8.078369140625, standard deviation 1.004886,
  // 2.5 of them 2.512215.
  TrailerRun above;
  eightdata(above, 2.515625f);
  const std::string marked = above.trailer();
  EXPECT_EQ(lines(marked, "Standard deviation of error distribution 1.0049"), 1u);
  EXPECT_EQ(lines(marked, "    0.00,    1.00,   100.00,   100.00,  2.5156   ***"), 1u);
  EXPECT_EQ(count(marked, "***"), 1u);

  // A ninth datum whose reading a time-lapse set left out (residual 0): its
  // row is written, and the spread stays that of the eight readings.
  TrailerRun missing;
  eightdata(missing, 2.5f);
  std::vector<resultstest::StdDatum> nine;
  // Each datum now has two readings, one per series; the ninth lacks only its first, stored as 0
  // beside a second of 100. The row expected below therefore shows 0.00 as the measured value.
  for (int i = 0; i < 9; ++i) nine.push_back({i + 1, 1, 1, {i < 8 ? 100.0f : 0.0f, 100.0f}});
  missing.standard(nine);
  // The residuals and calculated values need a ninth entry too, because the trailer writes a row
  // for each datum of the set, left out or not.
  missing.residual.push_back(0.0f);
  missing.calc.push_back(90.0f);
  // One entry per datum, 0 for the reading left out. The call gets only an address without a
  // length, so the vector must have nine entries and live until trailer() has returned.
  const std::vector<float> present = {1, 1, 1, 1, 1, 1, 1, 1, 0};
  missing.call.present = present.data();
  const std::string left = missing.trailer();
  // Counting the absent datum would divide by nine and give 2 / 9 = 0.2222 here, 0.5556 for the
  // absolute error and 0.9428 for the spread. The whole text is printed on failure.
  EXPECT_EQ(lines(left, "Mean Error 0.2500"), 1u) << left;
  EXPECT_EQ(lines(left, "Average absolute error 0.6250"), 1u);
  EXPECT_EQ(lines(left, "Standard deviation of error distribution 1.0000"), 1u);
  EXPECT_EQ(lines(left, "    8.00,    1.00,     0.00,    90.00,  0.0000"), 1u);
}

// A general-array datum without a stated arrangement is placed by its own
// electrodes (unit spacing 2 m, positions in unit spacings from the first
// electrode): the leftmost one, and the distance of P1 from P2 (from C1
// with two electrodes). Grid numbers and spacings left in the set's arrays
// (a standard set read before it) play no part; a stated arrangement keeps
// the grid number and spacing the reader gives it.
TEST(Trailer, GeneralArrayRowsPlaceEachDatumByItsOwnElectrodes) {
  TrailerRun r;
  // The 10 appears in none of the rows expected below: the leftmost electrode at 0.5 units is
  // written as 0.5 * 2 = 1.00, not as 11.00.
  r.head("General", kGeneralArray, 2.0f, 10.0f);
  r.s.earray2 = 0;
  // Each entry gives the number of electrodes, then their x and z in pairs, current electrodes
  // before potential ones. The first datum has P1 at 1.0 and P2 at 2.5, hence 1.5 units or 3.00 m;
  // the third has only C1 at 5 and P1 at 2.25, hence 2.75 units or 5.50 m.
  r.general({{4, {3.0f, 0, 0.5f, 0, 1.0f, 0, 2.5f, 0}, {100}},  // left 0.5, P1-P2 1.5
             {3, {4.0f, 0, 2.0f, 0, 1.0f, 0}, {110}},           // left 1, P1-P2 1
             {2, {5.0f, 0, 2.25f, 0}, {120}}});                 // left 2.25, C1-P1 2.75
  // Leftovers that would be noticed if used: grid number 9 and spacing 4 would put all three rows
  // at 16.00 and 8.00.
  for (size_t i = 0; i < 3; ++i) {
    r.s.firstelec[i] = 9;
    r.s.spacunits[i] = 4;
  }
  r.s.iss = 8;
  r.layers({0.5f}, {{3}});
  r.residual = {0.0f, 0.0f, 0.0f};
  r.calc = {100, 110, 120};
  r.iteration(1.0, 0.01f);
  const std::string text = r.trailer();
  EXPECT_EQ(lines(text, "    1.00,    3.00,   100.00,   100.00,  0.0000"), 1u) << text;
  EXPECT_EQ(lines(text, "    2.00,    2.00,   110.00,   110.00,  0.0000"), 1u);
  EXPECT_EQ(lines(text, "    4.50,    5.50,   120.00,   120.00,  0.0000"), 1u);

  // Only the arrangement changes, and the same run is written again. The first datum now comes
  // from the grid values: (9 - 1) * 2 = 16.00 for the position and 4 * 2 = 8.00 for the spacing.
  r.s.earray2 = kWenner;
  EXPECT_EQ(lines(r.trailer(), "   16.00,    8.00,   100.00,   100.00,  0.0000"), 1u);
}

TEST(Trailer, IpErrorsBeyondTheirSpreadMarkTheRow) {
  // IP values with a unit scale of 1 are the chargeabilities themselves;
  // the IP errors are the hand case above, the resistivity residuals all 0.
  TrailerRun r(TrailerVariant::kalvrn8);
  eightdata(r, 0.0f);
  // eightdata() fills in nonzero residuals after the first, so they are cleared here; otherwise a
  // mark could not be put down to the IP errors alone.
  r.residual.assign(8, 0.0f);
  r.s.iptype = r.call.iptype = 1;
  r.s.ipscale = 1;
  const float errors[] = {2.515625f, -1, 0.5f, -0.5f, 0.5f, 0, 0, 0};
  for (size_t i = 0; i < 8; ++i) r.s.ipdata[i] = errors[i];
  // With calculated IP values of zero, the measured ones above are themselves the errors.
  r.calcip.assign(8, 0.0f);
  const std::string text = r.trailer();
  // The two numbers are the resistivity and the IP mean: the IP errors add up to 2.015625, and an
  // eighth of that is 0.2520.
  EXPECT_EQ(lines(text, "Mean Error 0.00  0.2520"), 1u);
  EXPECT_EQ(lines(text, "Standard deviation of error distribution 0.00  1.0049"), 1u);
  // After the resistivity error come the measured, calculated and difference values of IP. The
  // resistivity error is 0 against a spread of 0, which is not greater, so the mark comes from
  // 2.515625 exceeding 2.512215.
  EXPECT_EQ(lines(text, "    0.00,    1.00,   100.00,   100.00,   0.0000     2.516,     0.000,     2.516   ***"), 1u);
  EXPECT_EQ(count(text, "***"), 1u);
}

TEST(Trailer, Kalvrn8TimeTableWithoutIpValues) {
  TrailerRun r(TrailerVariant::kalvrn8);
  eightdata(r, 0.0f);
  // Slot 0 stands for the state before the first iteration, so the row numbered 1 takes its values
  // from slot 1. Both arrays are replaced together to keep their lengths equal, and the 0.1234 is
  // printed as 12.34 percent.
  r.times = {0.0, 12.4};
  r.rms = {0.0f, 0.1234f};
  const std::string text = r.trailer();
  EXPECT_EQ(lines(text, "     1              12.4        12.4         12.34"), 1u);
  // With the first residual at 0 the rest add up to -0.5, and an eighth of that is -0.0625.
  EXPECT_EQ(lines(text, "Mean Error -0.0625"), 1u);  // without IP values the lines of kalvrn7
}

// ---- the reader's view of a whole file ---------------------------------------------------------------------

TEST(Trailer, ReaderFindsEverySectionAfterTheBlocksInOrder) {
  // A complete results file, head and iterations followed by the trailer, with the keys the reader
  // must find after the last iteration.
  struct Case {
    const char* id;
    TrailerVariant variant;
    std::function<void(TrailerRun&)> build;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"full", TrailerVariant::kalvrn7, fullrun, {"M", "W", "B"}},
      {"ip", TrailerVariant::kalvrn8, iprun, {"TOPO", "WATE", "W", "B"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    TrailerRun r(k.variant);
    k.build(r);
    EmptyFile f;
    const std::vector<float> model = {100, 200, 300}, modelip = {0.01f, 0.02f, 0.03f};
    // The file has to be built in order: iteration 0, then iteration 1 with its model, then the
    // trailer. Each call continues the same path, and ASSERT stops at the first failure so that no
    // later part is added to an incomplete file.
    if (k.variant == TrailerVariant::kalvrn7) {
      PrintResCall c = r.res(f.path, 0);
      c.rms = 0.2f;
      ASSERT_EQ(printres(c), 0);
      c = r.res(f.path, 1);
      c.model = model.data();
      c.calc = r.calc.data();
      ASSERT_EQ(printres(c), 0);
    } else {
      for (int it = 0; it <= 1; ++it) {
        PrintResIpCall c = r.resip(f.path, it);
        c.iptype = 1;
        c.calc = r.calc.data();
        c.calcip = r.calcip.data();
        c.model = model.data();
        c.modelip = modelip.data();
        ASSERT_EQ(printresip(c), 0);
      }
    }
    ASSERT_EQ(printtrailer(r.point(f.path)), 0);

    const std::vector<unsigned char> bytes = resultstest::filebytes(f.path);
    const resultsscan::Scan head = resultsscan::scan(bytes);
    ASSERT_TRUE(head.ok) << head.error;
    ASSERT_EQ(head.iterations.size(), 1u);
    // Reading begins where the scan of the head and iterations stopped. Layers, blocks and the IP
    // flag are taken from the file itself; only the electrode count has to come from the run.
    const trailerscan::Trailer t =
        trailerscan::scan(bytes, head.restat, {r.s.iss, head.nlayers, head.nblocks, head.ipflag});
    EXPECT_EQ(t.sections, k.keys);
    ASSERT_EQ(t.sens.size(), 3u);
    for (size_t b = 0; b < 3; ++b) {
      EXPECT_FLOAT_EQ(t.sens[b][0], static_cast<float>(b + 1));
      // The written sensitivity must read back as the same float, while the uncertainty from the
      // second half of the array is allowed a difference of 0.005.
      EXPECT_FLOAT_EQ(t.sens[b][1], r.sens[b]);
      EXPECT_NEAR(t.sens[b][2], r.sens[3 + b], 0.005f);
    }
    if (k.variant == TrailerVariant::kalvrn7) {
      ASSERT_EQ(t.regions.size(), 2u);
      EXPECT_EQ(t.regions[1], (std::vector<float>{1, 0, 3, 1, 5, 0.25f, 20.5f, 2}));
      EXPECT_EQ(t.waterline, (std::vector<float>{25.5f, 3, 40, 1.5f, 1}));
    } else {
      EXPECT_TRUE(t.global);
      ASSERT_EQ(t.electrodes.size(), 3u);
      EXPECT_EQ(t.electrodes[0], (std::vector<float>{0, 4.5f, 1000.25f, 2000.5f}));
      // Resistivity 30, chargeability 0.005 as 5 mV/V, the positions and elevation of iprun
      // multiplied by its spacing of 1.5, and the flag 0 of water type 2.
      EXPECT_EQ(t.waterline, (std::vector<float>{30, 5, 1.5f, 15, 0.75f, 0}));
    }
  }
}

// ---- failures ------------------------------------------------------------------------------------------------

TEST(Trailer, FailedWriteKeepsWhatReachedTheFileAndReportsIt) {
  TrailerRun r;
  fullrun(r);
  const std::string full = golden("trailer_full7.inv");
  std::vector<size_t> cuts;
  // The loop stops short of the full length, so each limit really cuts the trailer, beginning with
  // 0 where none of it gets through. Steps of 11 bytes let the cuts fall at varying places within
  // the lines and sections.
  for (size_t n = 0; n < full.size(); n += 11) cuts.push_back(n);
  resultstest::expectcutwrites("ITERATION 3\r\n", full, cuts,
                               [&](const std::string& path) { return printtrailer(r.point(path)); });
  WriteHookGuard guard;
  EmptyFile f;
  // The boundary case: a limit of exactly the trailer's length still lets all of it through, so
  // the call must report success and the file must hold the full text. The limit is lifted with -1
  // before the file is read back.
  plat::failwritesafter(static_cast<int64_t>(full.size()));
  EXPECT_EQ(printtrailer(r.point(f.path)), 0);
  plat::failwritesafter(-1);
  EXPECT_EQ(filetext(f.path), full);

  // A file that cannot be opened.
  EmptyFile g;
  // The folders in this path are not created, so opening fails before anything is written, and the
  // call must return 1 instead of 0.
  const std::string missing = g.dir.file("no/such/folder.inv");
  EXPECT_EQ(printtrailer(r.point(missing)), 1);
}

}  // namespace
