// Cross-borehole results files read back: files written by hand in the
// layout of the cross-borehole results writer (surface electrodes,
// boreholes, datum rows, block corners, iteration blocks without
// boundaries and the short closing part).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "data/textscan.h"
#include "data/readertestutil.h"
#include "display/readifileitestutil.h"
#include "display/resultscuts.h"
#include "display/rmshandover.h"
#include "state/rmsflags.h"

namespace {

using readitest::ReaderFixture;
namespace hl = plat::headless;
using Points = std::vector<std::pair<float, float>>;

// Builds the text of one results file from its fields. A test changes a field or two, hands text()
// to the reader and compares the result with value(), model() and factor(), the same formulas that
// wrote the numbers.
struct BoreFile {
  float unitspac = 1.0f;
  // The array number on the third line of the file; the resistance test sets 13 and finds it again
  // in w.earray.
  int code = 12;
  bool ip = false;
  bool topo = false;
  int xdisttype = 1;      // of the topography block: 1 horizontal x, 2 distances along the ground
  bool countline = true;  // the "Number of boreholes" line
  Points surface;
  std::vector<Points> holes;
  // The line straight after the data rows. Its wording decides whether results are read and
  // whether they count as resistances.
  std::string resultsline = "INVERSION RESULTS";
  int iterations = 2;
  float lastip = 0.02f;   // IP of the last block in every iteration
  float misfitshift = 0;  // added to the RMS written

  // Here i counts from 0, while the file numbers the datum points from 1.
  static float value(int i) { return 100.0f + 3.0f * i; }
  // Iteration k counts from 1 and block b from 0: the last block of iteration 2 is 30 + 15 + 2 =
  // 47.
  static float model(int k, int b) { return 30.0f + 5.0f * b + k; }
  // Calculated values are the measured ones times this factor, the same for every point of an
  // iteration, which makes the misfit easy to work out: 1.05, then 1.10.
  static float factor(int k) { return 1.0f + 0.05f * k; }
  int count = 16;  // datum points: C1 in the first borehole, P1 in the second, then the other way round
  int mdata() const { return count; }

  // The parts are joined in the order the reader expects them, so a new part has to go in at its
  // place and not at the end.
  std::string text() const {
    std::string t = strf("Cross-borehole test\n%11.5f\n%d\n%d\n2\n%d\n", unitspac, code, mdata(), ip ? 1 : 0);
    if (ip) t += "Chargeability\nmV/V\n0.120  1.000\n";
    if (topo)
      t += strf("Topography Present\nTopography information mode (0=wrt to surface electrodes)\n0\nType of "
                "x-distances\n%d\n",
                xdisttype);
    t += strf("Surface Electrodes\n%zu\n", surface.size());
    for (const auto& p : surface) t += strf("%9.2f  %9.2f\n", p.first, p.second);
    if (countline) t += strf("Number of boreholes\n%zu\n", holes.size());
    for (size_t b = 0; b < holes.size(); ++b) {
      t += strf("Borehole %zu electrodes\n%zu\n", b + 1, holes[b].size());
      for (const auto& p : holes[b]) t += strf("%9.2f  %9.2f\n", p.first, p.second);
    }
    t += "Measured Data\n";
    // Two-electrode data between the first two boreholes.
    const Points& h1 = holes[0];
    // With a single borehole both electrodes come from it, so the text for that refusal can still
    // be written without reading past the list.
    const Points& h2 = holes[holes.size() > 1 ? 1 : 0];
    for (int i = 0; i < mdata(); ++i) {
      const bool back = i >= 16;
      // From the 17th point on the current electrode is in the second borehole and the potential
      // electrode in the first.
      const size_t q = static_cast<size_t>(i % 16);
      const Points& hc = back ? h2 : h1;
      const Points& hp = back ? h1 : h2;
      const auto& c1 = hc[q % hc.size()];
      // C1 steps with every point and P1 with every fourth. For i = 5, C1 is the second electrode
      // of its borehole and P1 the second of the other; with four electrodes in each, 16 points
      // give every pair once.
      const auto& p1 = hp[(q / 4) % hp.size()];
      t += strf(" 2 %9.2f  %9.2f %9.2f  %9.2f %.5f ", c1.first, c1.second, p1.first, p1.second, value(i));
      if (ip) t += strf("%.5f ", 5.0 + 0.25 * i);
      t += "\n";
    }
    // The row of zeros ends the data rows. What follows is written even when resultsline is not a
    // results header.
    t += "0,0,0,0,0\n" + resultsline + "\nINITIAL RMS ERROR\n";
    // With IP each misfit line carries two numbers, resistivity first, here and after each
    // iteration.
    t += ip ? "  5.00   1.00\n" : "  5.00\n";
    t += "NUMBER OF LAYERS\n2\nNUMBER OF BLOCKS\n4\nCoordinates of blocks\n";
    t += "Block Number       First Corner         Second Corner          Third Corner         Fourth Corner\n";
    // Four blocks of 1 x 1 in two rows, the corners going from top left down, across and up. Block
    // 2 has x0 = 1 and z0 = 0, so its corners are (1,0), (1,1), (2,1) and (2,0).
    for (int b = 0; b < 4; ++b) {
      const float x0 = surface[0].first + 1.0f * (b % 2), z0 = 1.0f * (b / 2);
      t += strf("%10d %10.2f,%10.2f %10.2f,%10.2f %10.2f,%10.2f %10.2f,%10.2f\n", b + 1, x0, z0, x0, z0 + 1, x0 + 1,
                z0 + 1, x0 + 1, z0);
    }
    for (int k = 1; k <= iterations; ++k) {
      t += strf("ITERATION %d\nMODEL RESISTIVITY\n", k);
      // Each layer line holds the layer, its number of blocks and two values: layer 2 takes blocks
      // 2 and 3, counted from 0.
      for (int l = 1; l <= 2; ++l)
        t += strf("%2d %2d  %10.2f %10.2f \n", l, 2, model(k, 2 * l - 2), model(k, 2 * l - 1));
      if (ip) {
        t += "MODEL IP\n";
        // Only the last block of layer 2 can be changed by a test, through lastip.
        t += strf(" 1  2  %10.4f %10.4f \n 2  2  %10.4f %10.4f \n", 0.01, 0.015, 0.03, lastip);
      }
      t += ip ? "CALCULATED APPARENT RESISTIVITY AND IP\n" : "CALCULATED APPARENT RESISTIVITY\n";
      for (int i = 0; i < mdata(); ++i) {
        t += strf("%d %10.5f", i + 1, value(i) * factor(k));
        t += ip ? strf(" %9.5f\n", 5.5 + 0.25 * i) : "\n";
      }
      // All ratios of calculated to measured equal factor(k), so the RMS of their logarithms is
      // simply its logarithm: 100 ln 1.10 = 9.53 for iteration 2.
      const float rms = 100.0f * std::log(factor(k)) + misfitshift;
      t += ip ? strf("%7.2f %7.2f\n", rms, 0.5) : strf("%7.2f\n", rms);
    }
    // Comes after the last iteration and before the sensitivities; the topography test finds the
    // 12.5 of this part in a drawn line.
    if (topo) t += "TOPOGRAPHICAL DATA\nFINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING\nPARAMETERS FOR TREND REMOVAL\n0.0,      12.50000,0.0\n";
    t += "Blocks sensitivity and uncertainity values (with smoothness constrain)\n                     Resistivity\n"
         "Block No.  Sensitivity  % Uncertainity\n";
    // The sensitivities 0.5, 1.5, 2.5 and 3.5 have the mean 2.0 given on the line after them.
    for (int b = 0; b < 4; ++b) t += strf("  %4d     %8.4f        %.4f\n", b + 1, 0.5 + b, 10.0 + b);
    t += "Average Sensitivity 2.0000\nINITIAL DAMPING FACTOR  0.150\n";
    return t;
  }
};

// Six surface electrodes 0 .. 10 m and two boreholes of four electrodes at
// x = 2 and 8.
BoreFile twoholes() {
  // Both tops lie on surface electrodes, the second and the fifth, so reading this file adds no
  // dummy electrode and moves none.
  BoreFile f;
  for (int k = 0; k < 6; ++k) f.surface.push_back({2.0f * k, 0.0f});
  f.holes = {{{2, 1}, {2, 2}, {2, 3}, {2, 4}}, {{8, 1}, {8, 2}, {8, 3}, {8, 4}}};
  return f;
}

class ReadBorehole : public ReaderFixture {
 protected:
  // Turns a block or datum number b and an iteration k, both from 1, into an index of the flat
  // tables. An iteration takes maxdata places however few are filled, so at(4, 2) is maxdata + 3.
  size_t at(int b, int k) const { return static_cast<size_t>((b - 1) + w.maxdata * (k - 1)); }
  std::vector<plat::TranscriptEntry> messages() const { return boxes(); }
};

// The same file is read with and without the count line, and the filled parts of the tables are
// collected from both readings to be compared.
TEST_F(ReadBorehole, TwoBoreholesWithAndWithoutTheCountLine) {
  std::vector<std::vector<float>> tables[2];
  for (const bool countline : {true, false}) {
    BoreFile f = twoholes();
    f.countline = countline;
    ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
    ASSERT_EQ(w.mdata, 16);
    EXPECT_EQ(w.xborehole, 1);
    EXPECT_EQ(w.nbore, 2);
    EXPECT_EQ(w.nbh1, 4);
    EXPECT_EQ(w.nbh2, 4);
    // Six surface electrodes and two times four in the boreholes.
    EXPECT_EQ(w.nelec, 14);
    // These two count from 0: the tops at x = 2 and 8 are at places 1 and 4. bhtop counts from 1.
    EXPECT_EQ(w.top1, 1);
    EXPECT_EQ(w.top2, 4);
    EXPECT_EQ(w.niter, 2);
    EXPECT_EQ(abserror, 0);
    EXPECT_EQ(w.senspresent, 1);
    auto& t = tables[countline ? 0 : 1];
    // Copies only the first n values, so places beyond the filled part do not enter the
    // comparison.
    auto take = [&](const std::vector<float>& v, size_t n) { t.emplace_back(v.begin(), v.begin() + n); };
    take(w.xsurf, 6);
    take(w.xbh, 8);
    take(w.zbh, 8);
    take(w.xbh2, 4);
    take(w.dc1x, 16);
    take(w.dp1z, 16);
    take(w.obsres, 16);
    take(w.xcorn4, 16);
    take(w.zcorn4, 16);
    // One whole iteration and the four blocks of the second; the unused places of the first are
    // compared too.
    take(w.modeliter, w.maxdata + 4);
    take(w.caliter, w.maxdata + 16);
    t.push_back({static_cast<float>(w.bhtop[0]), static_cast<float>(w.bhtop[1])});
  }
  // An exact comparison with no tolerance: both readings have to give the same floats.
  EXPECT_EQ(tables[0], tables[1]);
  // Positions in unit spacings from the first surface electrode.
  EXPECT_FLOAT_EQ(w.xbh2[0], 8.0f);
  EXPECT_FLOAT_EQ(w.zbh[3], 4.0f);
  // Four corners to a block, so index 6 is the third corner of block 2, at x = 1 + 1.
  EXPECT_FLOAT_EQ(w.xcorn4[4 * 1 + 2], 2.0f);
  // The file gives models and misfits to two decimals, so a value read back may be off by half of
  // the last one, 0.005.
  for (int b = 1; b <= 4; ++b) EXPECT_NEAR(w.modeliter[at(b, 2)], BoreFile::model(2, b - 1), 0.005);
  for (int i = 1; i <= 16; ++i) EXPECT_NEAR(w.caliter[at(i, 1)], BoreFile::value(i - 1) * BoreFile::factor(1), 1e-4);
  EXPECT_NEAR(w.rmsiter[1], 100 * std::log(BoreFile::factor(2)), 0.005);
  EXPECT_TRUE(hasline(strf("Iteration  2 : RMS error %6.2f.  ", w.rmsiter[1])));
  const auto text = drawn();
  EXPECT_EQ(text.back().text, "Reading of borehole data file completed");
  EXPECT_EQ(text.back().colour, plat::rgb(0, 255, 0));
  // The closing line is drawn in green, and the text colour has to be black again for whoever
  // draws next.
  EXPECT_EQ(plat::gettextcolor(dc), plat::rgb(0, 0, 0));
}

// Three boreholes whose tops lie off the surface electrodes (unit spacings).
TEST_F(ReadBorehole, BoreholeTopsMovedOrGivenDummyElectrodes) {
  struct Case {
    float unitspac;
    std::vector<float> tops;       // x of the three boreholes, unit spacings
    std::vector<int> bhtop;        // expected, 1-based
    int dummies;
    std::vector<float> surfacex;   // expected surface x after reading, unit spacings
  };
  // Surface electrodes at 0, 1, 2, 3, 4 unit spacings. A top 0.05 unit
  // spacings off an electrode gets a dummy electrode, one 0.03 off moves it,
  // one on it changes nothing, whatever the unit spacing.
  const Case cases[] = {
      {1.0f, {0.05f, 2.0f, 3.03f}, {2, 4, 5}, 1, {0, 0.05f, 1, 2, 3.03f, 4}},
      {2.0f, {0.05f, 2.0f, 3.03f}, {2, 4, 5}, 1, {0, 0.05f, 1, 2, 3.03f, 4}},
      {1.0f, {-0.5f, 1.5f, 4.5f}, {1, 4, 8}, 3, {-0.5f, 0, 1, 1.5f, 2, 3, 4, 4.5f}},
  };
  // bhtop counts the dummies already put in: in the first case the top at 2.0 lies on the third
  // electrode, which is the fourth once 0.05 has been added before it. In the last case three
  // dummies make eight electrodes out of five.
  for (const Case& c : cases) {
    SCOPED_TRACE("unitspac " + std::to_string(c.unitspac) + " first top " + std::to_string(c.tops[0]));
    BoreFile f;
    f.unitspac = c.unitspac;
    for (int k = 0; k < 5; ++k) f.surface.push_back({c.unitspac * k, 0.25f * k});
    for (float top : c.tops) {
      Points h;
      // Tops and depths are scaled by the spacing, so the first two cases must give the same
      // positions in unit spacings.
      for (int e = 1; e <= 3; ++e) h.push_back({c.unitspac * top, c.unitspac * e});
      f.holes.push_back(h);
    }
    hl::cleartranscript();
    ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
    ASSERT_EQ(w.nbore, 3);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(w.bhtop[b], c.bhtop[b]) << b;
    // Each added dummy is told in a box of its own, and a moved electrode is not. Other boxes are
    // passed over by comparing only the start of the text.
    int messagesfound = 0;
    for (const auto& m : boxes())
      if (m.text.rfind("The location of borehole", 0) == 0) ++messagesfound;
    EXPECT_EQ(messagesfound, c.dummies);
    ASSERT_EQ(w.nsurf, static_cast<int>(c.surfacex.size()));
    for (int j = 0; j < w.nsurf; ++j) EXPECT_NEAR(w.xsurf[j], c.surfacex[j], 1e-4) << j;
  }
}

TEST_F(ReadBorehole, DummyElectrodesTakeTheirNeighboursElevation) {
  BoreFile f;
  for (int k = 0; k < 4; ++k) f.surface.push_back({2.0f + k, 1.0f * k});  // z 0, 1, 2, 3
  // Relative to the first electrode at x = 2 the tops are at -1.5, 1.5 and 4: before the line,
  // between its second and third electrodes, and behind its end.
  for (float top : {0.5f, 3.5f, 6.0f}) f.holes.push_back({{top, 1}, {top, 2}});
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  ASSERT_EQ(w.nsurf, 7);
  // Front: the first electrode's z; middle: the mean of its neighbours; end: the last's.
  const float x[] = {-1.5f, 0, 1, 1.5f, 2, 3, 4}, z[] = {0, 0, 1, 1.5f, 2, 3, 3};
  for (int j = 0; j < 7; ++j) {
    EXPECT_NEAR(w.xsurf[j], x[j], 1e-5) << j;
    EXPECT_NEAR(w.zsurf[j], z[j], 1e-5) << j;
  }
  EXPECT_EQ(w.bhtop[0], 1);
  EXPECT_EQ(w.bhtop[1], 4);
  EXPECT_EQ(w.bhtop[2], 7);
}

// The capacities of the reader tests for surface electrodes (and electrodes
// per borehole) and boreholes.
int kSurfaceCap = 0, kBoreCap = 0;

TEST_F(ReadBorehole, LayoutRefusals) {
  // The changes below are plain function pointers, whose lambdas cannot capture the fixture, so
  // the capacities go through these variables. They must be set before the table is built, because
  // its messages contain them.
  kSurfaceCap = cap.maxbelec;
  kBoreCap = cap.maxbore;
  struct Case {
    const char* what;
    void (*change)(BoreFile&);
    bool beep;
    std::string message;
  };
  // Each change breaks the good layout of three boreholes made below. Some break further rules as
  // well: the copies of the third borehole also violate the x order, yet the count is what must be
  // reported.
  const Case cases[] = {
      {"equal depths", [](BoreFile& f) { f.holes[1][2].second = f.holes[1][1].second; }, false,
       "The z-location of borehole 2 electrode\nnumber 3 is the same as that of the\nprevious electrode! The borehole "
       "electrodes\ncannot have the same z-locations."},
      {"falling depths", [](BoreFile& f) { f.holes[1][2].second = 1.0f; }, false,
       "The z-location of borehole 2 electrode\nnumber 3 is less than that of the\nprevious electrode. The borehole "
       "electrodes\nin the data file must be arranged\nin ascending order for the z-locations."},
      {"slanted", [](BoreFile& f) { f.holes[2][1].first += 0.5f; }, true,
       "The x-locations of electrodes 1 and\n2 in borehole 3 are not the same!\nSorry, this program presently "
       "only\nsupports vertical boreholes."},
      {"unequal counts", [](BoreFile& f) { f.holes[2].pop_back(); }, true,
       "The number of electrodes in\nall boreholes must be the same!\nPlease adjust the number of electrodes "
       "in\nborehole 3 so that it\nis the same as the first borehole."},
      {"order", [](BoreFile& f) { std::swap(f.holes[1], f.holes[2]); }, true,
       "The x-locations of borehole 3 must be greater\nthan the x-location for borehole 2."},
      {"above ground", [](BoreFile& f) { f.holes[0][0].second = -1.0f; }, true,
       "Depth of borehole 1 electrode 1 is -1.00.\nThe depth to a borehole electrode cannot\nbe zero or negative!"},
      {"surface electrodes", [](BoreFile& f) { f.surface.resize(kSurfaceCap + 1, {20.0f, 0.0f}); }, true,
       "Maximum number of surface\nelectrodes for borehole measurements\nis " + std::to_string(kSurfaceCap) + "."},
      {"one borehole", [](BoreFile& f) { f.holes.resize(1); }, false,
       "Number of boreholes is 1.There must be at least 2 boreholes."},
      {"too many boreholes", [](BoreFile& f) { f.holes.resize(kBoreCap + 1, f.holes[2]); }, false,
       "Number of boreholes is " + std::to_string(kBoreCap + 1) + ".Maximum number of boreholes is " +
           std::to_string(kBoreCap) + "."},
      {"second borehole of two", [](BoreFile& f) {
         f.holes.resize(2);
         f.countline = false;
         // The electrodes filled in lie at another x and at equal depths, so the expected message
         // also shows that the number is checked before the positions.
         f.holes[1].resize(kSurfaceCap + 1, {8.0f, 9.0f});
       }, true, "Maximum number of electrodes\nin second borehole is " + std::to_string(kSurfaceCap) + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoreFile f;
    for (int k = 0; k < 6; ++k) f.surface.push_back({2.0f * k, 0});
    for (float x : {2.0f, 6.0f, 8.0f}) f.holes.push_back({{x, 1}, {x, 2}, {x, 3}, {x, 4}});
    c.change(f);
    hl::cleartranscript();
    // A refused layout returns 0 just as a good file does, so the box and the emptied counts below
    // are what tells them apart.
    ASSERT_EQ(readtext(f.text()), 0);
    ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
    EXPECT_EQ(boxes()[0].text, c.message);
    EXPECT_EQ(boxes()[0].caption, "Data Error");
    EXPECT_EQ(beeps(), c.beep ? 1 : 0);
    // After a refusal neither data nor blocks may remain for a display to use.
    EXPECT_EQ(w.mdata, 0);
    EXPECT_EQ(w.geom.nblocks, 0);
  }
}

TEST_F(ReadBorehole, ResistanceValuesMakeEveryLineAbsError) {
  BoreFile f = twoholes();
  f.code = 13;
  // This header sets resvalues, and with it every misfit is labelled as an absolute error,
  // although the numbers written are still the RMS.
  f.resultsline = "INVERSION RESULTS:RESISTANCE VALUES USED IN INVERSION";
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  EXPECT_EQ(w.earray, 13);
  EXPECT_EQ(resvalues, 1);
  EXPECT_EQ(abserror, 1);
  EXPECT_TRUE(hasline(strf("Iteration  1 : Abs. error %6.2f.  ", w.rmsiter[0])));
  EXPECT_TRUE(hasline("Resistance values used in inversion."));
  // The plain header leaves it 0.
  ASSERT_EQ(readtext(twoholes().text()), 0);
  EXPECT_EQ(resvalues, 0);
  EXPECT_EQ(abserror, 0);
  // A misfit that is not the RMS of the values.
  BoreFile g = twoholes();
  // Iteration 1 now says 5.38 where its values give an RMS of 4.88. The reader notices the
  // difference and labels the misfit an absolute error without any help from the header.
  g.misfitshift = 0.5f;
  ASSERT_EQ(readtext(g.text()), 0);
  EXPECT_EQ(abserror, 1);
}

TEST_F(ReadBorehole, ModelIpOfZeroAcceptedBelowZeroRefused) {
  BoreFile f = twoholes();
  f.ip = true;
  f.lastip = 0.0f;
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  EXPECT_EQ(w.niter, 2);
  EXPECT_EQ(w.modelipiter[at(4, 2)], 0.0f);
  // The third point has 5.5 + 0.25 x 2 = 6.0.
  EXPECT_NEAR(w.calipiter[at(3, 1)], 6.0f, 1e-5);
  EXPECT_NEAR(w.rmsipiter[0], 0.5f, 1e-5);
  // The negative value stands in every iteration, the first included, so no complete iteration
  // comes before it and the whole file is refused with 1.
  f.lastip = -0.01f;
  hl::cleartranscript();
  ASSERT_EQ(readtext(f.text()), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            "A model block in layer 2 has an I.P. value of -0.01.\nYou cannot have a negative I.P. value.\n"
            "The inversion output file might have been accidently altered.\n");
  EXPECT_EQ(boxes()[0].caption, "File Format Error");
  EXPECT_EQ(w.mdata, 0);
}

// A resistivity of zero or a negative IP value in iteration 2 keeps
// iteration 1 with the values of the file, and one box names iteration 2.
TEST_F(ReadBorehole, AnInvalidModelValueInALaterIterationKeepsTheOnesBefore) {
  BoreFile f = twoholes();
  f.ip = true;
  for (const char* label : {"MODEL RESISTIVITY", "MODEL IP"}) {
    SCOPED_TRACE(label);
    // One value of iteration 2 is replaced in the part under the label: a negative one for IP,
    // where zero would be accepted, and zero for resistivity.
    const std::string text =
        cuttest::plantborehole(f.text(), 2, label, std::string(label) == "MODEL IP" ? "-0.0100" : "0.00");
    hl::cleartranscript();
    ASSERT_EQ(readtext(text), 0) << hl::transcripttext();
    ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
    EXPECT_EQ(boxes()[0].text,
              "Iteration 2 of the file holds a model value that is not valid.\n"
              "The complete iteration before it is shown.");
    EXPECT_EQ(boxes()[0].caption, "Message");
    EXPECT_EQ(w.mdata, 16);
    EXPECT_EQ(w.xborehole, 1);
    // Only the iterations are cut back, from two to one; the 16 datum points stay.
    ASSERT_EQ(w.niter, 1);
    for (int b = 1; b <= 4; ++b) EXPECT_NEAR(w.modeliter[at(b, 1)], BoreFile::model(1, b - 1), 0.005);
    EXPECT_NEAR(w.modelipiter[at(4, 1)], 0.02f, 1e-6);
    // The closing line belongs to a full reading, so it must not appear after a cut one.
    EXPECT_FALSE(hasline("Reading of borehole data file completed"));
  }
}

TEST_F(ReadBorehole, TopographyConvertsTheSurfaceElectrodes) {
  BoreFile f = twoholes();
  f.topo = true;
  // Elevations from 10.0 to 12.5 in steps of 0.5, with a mean of 11.25.
  for (int k = 0; k < 6; ++k) f.surface[k].second = 10.0f + 0.5f * k;
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  EXPECT_EQ(w.tflag, 1);
  EXPECT_EQ(w.topomethod, 2);
  EXPECT_EQ(w.ntopo, 6);
  // This figure is the 12.50000 of the file's trend line, not the mean of the electrodes, which is
  // 11.25.
  EXPECT_TRUE(hasline("Average elevation is 12.50m."));
  // xsurf0, zsurf0 keep the positions read; topoc2 is the mean elevation removed.
  // The mean elevation of the surface electrodes is removed from them.
  EXPECT_NEAR(w.topoc2, 11.25f, 1e-5);
  for (int k = 0; k < 6; ++k) {
    const float x = 2.0f * k, z = 10.0f + 0.5f * k;
    EXPECT_FLOAT_EQ(w.xsurf0[k], x);
    EXPECT_FLOAT_EQ(w.zsurf0[k], z);
    EXPECT_NEAR(w.zsurf[k], z - 11.25f, 1e-5);
  }
}

// The set trimmed in the statistics window, saved from a cross-borehole
// results file whose surface is given by distances along the ground, reads
// back as the data part of that file: the topography block, the surface
// electrodes as given, the boreholes, and every kept datum point with its
// electrodes and value.
TEST_F(ReadBorehole, SavedTrimmedSetReadsBackAsItsDataPart) {
  BoreFile f = twoholes();
  f.count = 24;  // a data file holds at least 20 datum points (20 are kept) and 7 surface electrodes
  f.topo = true;
  f.xdisttype = 2;
  f.surface.clear();
  // The elevations grow with the square of k, so the ground is curved and a distance along it
  // differs from the horizontal one. Mixing up the two kinds of x would therefore change the
  // positions.
  for (int k = 0; k < 8; ++k) f.surface.push_back({2.0f * static_cast<float>(k), 10.0f + 0.1f * static_cast<float>(k * k)});
  const std::string text = f.text();
  ASSERT_EQ(readtext(text), 0) << hl::transcripttext();
  keepflags.assign(static_cast<size_t>(w.mdata), 1);
  // Drops points 0, 6, 12 and 18 of the 24, which leaves the 20 needed.
  for (int i = 0; i < w.mdata; i += 6) keepflags[static_cast<size_t>(i)] = 0;
  readertest::TempDir dir;
  const std::string path = dir.file("trimmed.dat");
  // The answer has to be waiting before the save, which asks for the file name.
  hl::answerfiledialog(path);
  saveeditedset(w, win);

  readertest::Reader source, back;
  // The part before the results header is a data file in itself. These readers return 1 for
  // success, where readtext returns 0.
  ASSERT_EQ(source.text(text.substr(0, text.find("INVERSION RESULTS"))), 1) << source.ui.dump();
  ASSERT_EQ(back.file(path), 1) << back.ui.dump();
  const SurveyData &a = source.s, &b = back.s;
  EXPECT_EQ(b.tflag, 2);
  EXPECT_EQ(b.topomode, a.topomode);
  EXPECT_EQ(b.xdisttype, a.xdisttype);
  EXPECT_NEAR(b.xfirst, a.xfirst, 1e-4f);
  ASSERT_EQ(b.nsurfelec, a.nsurfelec);
  for (int k = 0; k < a.nsurfelec; ++k) {
    EXPECT_NEAR(b.xsurf[k], a.xsurf[k], 1e-4f) << k;
    EXPECT_NEAR(b.zsurf[k], a.zsurf[k], 1e-4f) << k;
  }
  ASSERT_EQ(b.nbore, a.nbore);
  for (int k = 0; k < a.nbelectot; ++k) {
    EXPECT_NEAR(b.xbore[k], a.xbore[k], 1e-4f) << k;
    EXPECT_NEAR(b.zbore[k], a.zbore[k], 1e-4f) << k;
  }
  // i runs through the source and j through the saved set, which must hold the kept points in the
  // same order.
  int j = 0;
  for (int i = 0; i < a.mdata; ++i) {
    if (keepflags[static_cast<size_t>(i)] == 0) continue;
    // Ends the test before a read past the saved set if too few points were written.
    ASSERT_LT(j, b.mdata);
    EXPECT_EQ(b.nelec[j], a.nelec[i]) << i;
    EXPECT_NEAR(b.xc1[j], a.xc1[i], 1e-4f) << i;
    EXPECT_NEAR(b.zc1[j], a.zc1[i], 1e-4f) << i;
    EXPECT_NEAR(b.xp1[j], a.xp1[i], 1e-4f) << i;
    EXPECT_NEAR(b.zp1[j], a.zp1[i], 1e-4f) << i;
    EXPECT_NEAR(b.ares[j], a.ares[i], 1e-3f) << i;
    ++j;
  }
  // Catches points saved beyond those kept, which the loop would not visit.
  EXPECT_EQ(j, b.mdata);
}

TEST_F(ReadBorehole, NoInversionResults) {
  BoreFile f = twoholes();
  f.resultsline = "END OF DATA";
  f.iterations = 0;
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  EXPECT_EQ(w.mdata, 16);
  // The text still has its block count and corners after the unknown line, so 0 shows that the
  // reader stopped at the data and kept only that.
  EXPECT_EQ(w.geom.nblocks, 0);
  EXPECT_TRUE(hasline("No inversion results."));
  EXPECT_EQ(w.xborehole, 1);
}

}  // namespace
