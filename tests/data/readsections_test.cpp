// The trailing sections of a survey data file: topography, thinprofile, fixed regions ("F" block and trailing list), cylinder, water layer, floating electrodes and sharp boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "data/reader.h"
#include "data/textscan.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

// 24 Wenner points on electrodes 0..29 (unit spacing 1).
std::string wenner24() {
  std::string out;
  int i = 0;
  // Level 1 alone has room for 27 points, so all 24 fall on k = 1 with x from 0 to 23 and values
  // from 100 to 123. The last electrode is at 23 + 3 = 26, which makes 27 electrodes.
  for (int k = 1; i < 24; ++k)
    for (int f = 0; f + 3 * k <= 29 && i < 24; ++f, ++i)
      out += std::to_string(f) + ".0," + std::to_string(k) + ".0," + std::to_string(100 + i) + "\n";
  return out;
}

// A Wenner file whose trailing sections are given.
std::string withtail(const std::string& tail, const std::string& afterip = "") {
  // afterip goes between the IP flag and the data lines, the place of the F region and cylinder
  // blocks; tail follows the last datum and starts with the topography flag.
  return stdhead(1, 24) + afterip + wenner24() + tail;
}

TEST(ReaderSections, TopographyOutOfOrderIsDroppedAndTheRestStillRead) {
  Reader r;
  ASSERT_EQ(r.fixture("topo_xorder.dat"), 1) << r.ui.dump();
  // Two points with the same x are refused too: x must increase from point to point, as the equal
  // values 10.00 in the message show.
  const UiEvent* box = r.ui.findbox(
      "Error in topography data section!\nTopography datum point 2 has x-location of 10.00.\nTopography datum point 3 "
      "has x-location of 10.00.\nThe topography data must be arranged with increasing\nx-locations.\nPlease correct "
      "the topography data section in your file.");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_EQ(box->caption, "Data Error");
  EXPECT_EQ(r.s.tflag, 0);
  EXPECT_EQ(r.s.ntopo, 0);
  // The region after the points is read as a region.
  ASSERT_EQ(r.s.nregions, 1);
  // A region's corners are stored as (x1,z1), (x2,z1), (x2,z2), (x1,z2), so index 2 is the far
  // lower corner at x = 5 and depth 3.
  EXPECT_FLOAT_EQ(r.s.regx[2], 5.0f);
  EXPECT_FLOAT_EQ(r.s.regz[2], 3.0f);
  EXPECT_FLOAT_EQ(r.s.regres[0], 250.0f);
  // Had the reader stopped at the faulty point, the remaining topography lines would have been
  // taken for the region section. The absent box shows that it kept its place.
  EXPECT_EQ(r.ui.findbox("Error in fixed regions data format"), nullptr);
}

TEST(ReaderSections, TopographySlopes) {
  struct Case {
    int type;
    const char* p2;
    int finding;  // 0 none, 1 warning, 2 error
  };
  // Type 1 gives horizontal distances: 1.8 over 1.0 is 60.9 degrees and warns, 1.7 is 59.5 and
  // passes. Type 2 gives distances along the ground: 1.8 of 2.0 is 64.2 degrees and warns, 1.7 of
  // 2.0 is 58.2 and passes, and a rise of 2.0 over 2.0 is an error.
  const Case cases[] = {{1, "1.0,1.8", 1}, {1, "1.0,1.7", 0}, {2, "2.0,2.0", 2}, {2, "2.0,1.8", 1}, {2, "2.0,1.7", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.p2);
    for (int batch : {0, 1}) {
      Reader r(testcapacity(), batch);
      // The third point lies far away at nearly the same height, so the slope under test is the
      // one between the first two points. The 1 after the points is the first electrode's point.
      const std::string topo = std::to_string(c.type) + "\n3\n0.0,0.0\n" + c.p2 + "\n30.0,2.0\n1\n0\n0\n";
      ASSERT_EQ(r.text(withtail(topo)), 1) << r.ui.dump();
      const std::string warning = "There might be an error in topography data point 2.";
      const std::string error = "There is an error in topography data point 2.";
      if (batch) {
        const std::vector<std::string> red = r.ui.redlines();
        // The count is compared with a bool, so the message must appear exactly once when it is
        // expected and not at all otherwise.
        EXPECT_EQ(std::count(red.begin(), red.end(), warning), c.finding == 1);
        EXPECT_EQ(std::count(red.begin(), red.end(), error), c.finding == 2);
        if (c.finding) {
          EXPECT_EQ(r.ui.pausedms(), 5000);
        }
      } else {
        const UiEvent* w = r.ui.findbox(warning + "\nThe slope of the ground is greater than 60 degrees!");
        const UiEvent* e = r.ui.findbox(error + "\nThe vertical distance is greater than the surface");
        EXPECT_EQ(w != nullptr, c.finding == 1) << r.ui.dump();
        EXPECT_EQ(e != nullptr, c.finding == 2);
        if (w) {
          EXPECT_EQ(w->caption, "Data Error?");
        }
      }
      // A slope error drops the topography; a warning keeps it.
      EXPECT_EQ(r.s.ntopo, c.finding == 2 ? 0 : 3);
      EXPECT_EQ(r.s.tflag, c.finding == 2 ? 0 : c.type);
    }
  }
}

TEST(ReaderSections, TopographyCountOutsideTheTableSkipsTheLaterSections) {
  struct Case {
    int count;
    const char* box;
    const char* red;
  };
  const Case cases[] = {
      {1, "Number of topographical data points is 1.\nYou cannot have less than 2 topography datum points!",
       "You cannot have less than 2 topography datum points!"},
      {151, "Number of topographical data points is 151.\nThe maximum number allowed is 150 which",
       "Number of topographical data points must be less than 150!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // One point line is given whatever the count says. The water line has flag 2, so a wkflag of 2
    // would mean that the reader had gone on past the refused count.
    const std::string tail = "1\n" + std::to_string(c.count) + "\n0,0\n1\n0\n2\n20,0,0,5,0\n";
    Reader r;
    // A topography count that cannot be used costs the trailing sections but not the data: the
    // read still returns 1.
    ASSERT_EQ(r.text(withtail(tail)), 1);
    const UiEvent* box = r.ui.findbox(c.box);
    ASSERT_NE(box, nullptr) << r.ui.dump();
    EXPECT_EQ(box->caption, "Topo Error");
    EXPECT_EQ(r.s.ntopo, 0);
    EXPECT_EQ(r.s.wkflag, 0);  // the water line after it is not read
    Reader batch(testcapacity(), 1);
    ASSERT_EQ(batch.text(withtail(tail)), 1);
    EXPECT_EQ(batch.ui.redlines(), std::vector<std::string>{c.red});
  }
}

TEST(ReaderSections, GlobalCoordinatesAreResampledAtTheElectrodes) {
  // Points every 3 m with two global columns; the electrodes are 1 m apart.
  std::string topo = "1\n11\nGlobal coordinates\n";
  // The columns are x, elevation, global x and global y. Elevation rises 0.1 and global x rises 1
  // per metre, so the values between two points are easy to work out.
  for (int k = 0; k <= 10; ++k) topo += std::to_string(3 * k) + ".0," + std::to_string(0.3 * k) + "," +
                                        std::to_string(1000 + 3 * k) + ",500\n";
  Reader r;
  ASSERT_EQ(r.text(withtail(topo + "1\n0\n0\n")), 1) << r.ui.dump();
  EXPECT_EQ(r.s.gcoord, 1);
  // The table no longer holds the 11 points of the file but one point per electrode. Electrode
  // index 4, between the points at 3 and 6, gets elevation 0.4 and global x 1004.
  EXPECT_EQ(r.s.ntopo, r.s.iss);
  for (int k = 0; k < r.s.iss; ++k) {
    const size_t p = static_cast<size_t>(k);
    EXPECT_FLOAT_EQ(r.s.xtopo[p], static_cast<float>(k));
    EXPECT_NEAR(r.s.ztopo[p], 0.1 * k, 1e-5);
    EXPECT_NEAR(r.s.xglobal[p], 1000 + k, 1e-3);
  }
  const std::string text = "The number of topography data points has been\nchanged from 11 to " +
                           std::to_string(r.s.iss) + " so that each electrode";
  EXPECT_NE(r.ui.findbox(text), nullptr) << r.ui.dump();
}

TEST(ReaderSections, TopographyReduction) {
  // Points 0.5 apart on a straight slope, so that thinning may drop any inner point, followed by
  // the first electrode's point and empty region and water sections.
  auto line = [](int n) {
    std::string t = "1\n" + std::to_string(n) + "\n";
    for (int k = 0; k < n; ++k) t += std::to_string(0.5 * k) + "," + std::to_string(0.25 * k) + "\n";
    return t + "1\n0\n0\n";
  };
  Reader automatic;
  automatic.set.topreduce = 1;
  ASSERT_EQ(automatic.text(withtail(line(40))), 1) << automatic.ui.dump();
  // Collinear points: every second one goes, the last one stays.
  EXPECT_EQ(automatic.s.ntopo, 21);
  EXPECT_TRUE(automatic.ui.hasline("The reduced number of topographical datum points is 21."));

  Capacities cap = testcapacity();
  // The default table of 150 points would refuse a count of 250 before the question could come up.
  cap.maxtopo = 300;
  for (int answer : {plat::kIdYes, plat::kIdNo}) {
    Reader asked(cap);
    asked.ui.answers = {answer};
    ASSERT_EQ(asked.text(withtail(line(250))), 1);
    const UiEvent* box = asked.ui.findbox("The number of topographical datum points\nis 250.");
    ASSERT_NE(box, nullptr) << asked.ui.dump();
    EXPECT_EQ(box->caption, "Reduce Topo Points");
    // Yes keeps the 125 points with an even index and the last one, 126 in all. No leaves the line
    // as it was read.
    EXPECT_EQ(asked.s.ntopo, answer == plat::kIdYes ? 126 : 250);
  }
}

TEST(ReaderSections, ThinprofileKeepsEveryOtherCollinearPoint) {
  float x[5] = {0, 1, 2, 3, 4}, z[5] = {0, 2, 4, 6, 8};
  int ref = 1;
  // The arrays are packed in place and the new count is returned, so entries from that count on no
  // longer belong to the profile. A point next to one just dropped stays, which is why 2 survives
  // between 1 and 3.
  EXPECT_EQ(thinprofile(x, z, 5, 0.01f, ref), 3);
  EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{0, 2, 4}));
  EXPECT_EQ(ref, 1);

  // The reference point is never dropped and its index follows it.
  float x2[5] = {0, 1, 2, 3, 4}, z2[5] = {0, 2, 4, 6, 8};
  // The index counts from 1: point 4 is the one at x = 3. It stays although it is collinear, and
  // once x = 1 has gone it is the third point.
  int ref2 = 4;
  EXPECT_EQ(thinprofile(x2, z2, 5, 0.01f, ref2), 4);
  EXPECT_EQ(std::vector<float>(x2, x2 + 4), (std::vector<float>{0, 2, 3, 4}));
  EXPECT_EQ(ref2, 3);

  // A point off the line through its neighbours stays.
  float x3[5] = {0, 1, 2, 3, 4}, z3[5] = {0, 0, 0, 0, 1};
  int ref3 = 1;
  EXPECT_EQ(thinprofile(x3, z3, 5, 0.01f, ref3), 4);
  EXPECT_EQ(std::vector<float>(x3, x3 + 4), (std::vector<float>{0, 2, 3, 4}));
}

TEST(ReaderSections, FixedRegions) {
  // No topography, then three regions: each has a type line and a line with the corners, the
  // resistivity and the weight. The type letter may be lower case, and xT is still taken as a
  // triangle.
  const std::string regions =
      "0\n3\nRectangle\n1,-1,4,-2,0.001,0.5\nxT\n0,-1,2,2,4,1,1e6,2e5\nr\n5,1,8,3,120,7\n0\n0\n";
  Reader r;
  ASSERT_EQ(r.text(withtail(regions)), 1) << r.ui.dump();
  ASSERT_EQ(r.s.nregions, 3);
  // Rectangle: z1 below 0 becomes 0, z2 not below it becomes z1 + half a spacing.
  EXPECT_EQ(std::vector<float>(r.s.regx.begin(), r.s.regx.begin() + 4), (std::vector<float>{1, 4, 4, 1}));
  EXPECT_EQ(std::vector<float>(r.s.regz.begin(), r.s.regz.begin() + 4), (std::vector<float>{0, 0, 0.5f, 0.5f}));
  // Values out of range are moved to the nearest limit and not refused: resistivity 0.001 becomes
  // 0.01 and weight 0.5 becomes 1. In the second region 1e6 and 2e5 both come down to 100000.
  EXPECT_FLOAT_EQ(r.s.regres[0], 0.01f);
  EXPECT_FLOAT_EQ(r.s.regweight[0], 1.0f);
  EXPECT_EQ(r.s.regnvert[1], 3);
  // Each region takes four entries, also a triangle with its three corners. The second region
  // therefore starts at index 4, and its first depth of -1 has become 0.
  EXPECT_FLOAT_EQ(r.s.regz[4], 0.0f);
  EXPECT_FLOAT_EQ(r.s.regres[1], 100000.0f);
  EXPECT_FLOAT_EQ(r.s.regweight[1], 100000.0f);
  // Index 10 is 2 * 4 + 2, the third corner of the third region, where x is x2 = 8.
  EXPECT_FLOAT_EQ(r.s.regx[10], 8.0f);

  Reader bad;
  // One unknown type drops the whole list, the valid first region included, while the data stay.
  // The r inside Quadrangle does not make it a rectangle.
  ASSERT_EQ(bad.text(withtail("0\n2\nR\n1,0,4,2,100,2\nQuadrangle\n5,0,4,2,100,2\n0\n0\n")), 1);
  const UiEvent* box = bad.ui.findbox("Quadrangle\nError in fixed regions data format\nin region number 2.");
  ASSERT_NE(box, nullptr) << bad.ui.dump();
  EXPECT_EQ(box->caption, "Fixed regions error Error");
  EXPECT_EQ(bad.s.nregions, 0);

  Reader many;
  // One more than the maxregions of 64 that testcapacity sets; the number in the message follows
  // that setting.
  ASSERT_EQ(many.text(withtail("0\n65\n0\n0\n")), 1);
  EXPECT_NE(many.ui.findbox("Maximum number of fixed regions is 64!\nPlease check your input data."), nullptr);
  EXPECT_EQ(many.s.nregions, 0);
}

TEST(ReaderSections, FRegionBlock) {
  // The block stands before the data lines. Its regions have no weight, so the corners are
  // followed by one number, the value.
  const std::string block = "F regions\nFactor\n2.5\nNumber of regions\n2\nR\n0,-1,5,-2,0.1\nT\n1,1,2,2,3,-3,500000\n";
  Reader r;
  ASSERT_EQ(r.text(withtail("0\n0\n0\n", block)), 1) << r.ui.dump();
  EXPECT_FLOAT_EQ(r.s.fregfactor, 2.5f);
  ASSERT_EQ(r.s.nfregions, 2);
  EXPECT_FLOAT_EQ(r.s.fregz[0], 0.0f);
  EXPECT_FLOAT_EQ(r.s.fregz[2], 0.5f);
  // The lower limit here is 0.2, not the 0.01 of the trailing regions; the upper limit of 100000
  // is the same. Depths are corrected as for those: -1 and -2 become 0 and 0.5.
  EXPECT_FLOAT_EQ(r.s.fregvalue[0], 0.2f);
  EXPECT_EQ(r.s.fregnvert[1], 3);
  EXPECT_FLOAT_EQ(r.s.fregz[4 + 2], 0.0f);
  EXPECT_FLOAT_EQ(r.s.fregvalue[1], 100000.0f);

  Reader many;
  // F regions have a limit of their own, 10, which lies below the 64 trailing regions of this
  // capacity. The block is dropped and the data are still read.
  ASSERT_EQ(many.text(withtail("0\n0\n0\n", "F regions\nFactor\n1\nNumber\n11\n")), 1);
  const UiEvent* box = many.ui.findbox("Maximum number of fixed regions is 10!\nPlease check your input data.");
  ASSERT_NE(box, nullptr) << many.ui.dump();
  EXPECT_EQ(box->caption, "Topo Error");
  EXPECT_EQ(many.s.nfregions, 0);
}

TEST(ReaderSections, CylinderBlock) {
  Reader r;
  ASSERT_EQ(r.text(withtail("1\n3\n0,0\n1,1\n2,2\n1\n", "Cylinder\n5.0\nNumber of electrodes\n24\nType\n1\n")), 1)
      << r.ui.dump();
  EXPECT_EQ(r.s.cylflag, 1);
  EXPECT_FLOAT_EQ(r.s.cylradius, 5.0f);
  EXPECT_EQ(r.s.ncylelec, 24);
  // The 24 points use 27 electrodes, at 0 to 26, and the cylinder block says 24.
  EXPECT_EQ(r.s.iss, 24);  // capped by the electrodes on the cylinder
  EXPECT_EQ(r.s.ntopo, 0);  // a cylinder set has no trailing sections
  struct Case {
    const char* block;
    const char* message;
  };
  // Unlike a faulty trailing section, a faulty cylinder block refuses the whole set: a radius of
  // 0, or type 0, which stands for apparent resistivity values.
  const Case cases[] = {
      {"Cylinder\n0\n", "There appears to be an error in the\nradius of the cylinder!\nIts value is give as 0.000."},
      {"Cylinder\n5\nType\n0\n", "Support for apparent resistivity\nvalues for cylindrical data is not\navailable"},
  };
  for (const Case& c : cases) {
    Reader bad;
    EXPECT_EQ(bad.text(withtail("0\n", c.block)), 0);
    EXPECT_NE(bad.ui.findbox(c.message), nullptr) << bad.ui.dump();
  }
}

TEST(ReaderSections, WaterLayers) {
  struct Case {
    std::string tail;
    int wkflag;
    const char* line;
  };
  // Flag 1 selects the surface geometric factor and flag 2 the exact one. An unknown flag such as
  // 7 reads as no water and leaves the layer's values at 0.
  const Case cases[] = {
      {"1\n3\n0,1\n10,5\n29,1\n1\n0\n1\n20,4,6,3,1\n", 1,
       "Water layer at elevation 3.0 present. Surface geometric factor used."},
      {"0\n0\n2\n20,4,6,3,0\n", 2, "Water layer at elevation 3.0 present. Exact geometric factor used."},
      {"0\n0\n7\n20,4,6,3,0\n", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    Reader r;
    ASSERT_EQ(r.text(withtail(c.tail)), 1) << r.ui.dump();
    EXPECT_EQ(r.s.wkflag, c.wkflag);
    if (c.line) {
      EXPECT_TRUE(r.ui.hasline(c.line));
      EXPECT_FLOAT_EQ(r.s.rwater, 20.0f);
      EXPECT_FLOAT_EQ(r.s.wposa, 4.0f);
      EXPECT_FLOAT_EQ(r.s.welev, 3.0f);
      // Only the first case has a point (10, 5) above the water.
      EXPECT_EQ(r.s.wabove, c.wkflag == 1 ? 1 : 0);
    } else {
      EXPECT_FLOAT_EQ(r.s.rwater, 0.0f);
      EXPECT_FLOAT_EQ(r.s.welev, 0.0f);
    }
  }
  // With IP the water line carries the water's IP value.
  Reader ip;
  const std::string head = stdhead(1, 24, 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n");
  std::string body;
  int i = 0;
  for (int k = 1; i < 24; ++k)
    for (int f = 0; f + 3 * k <= 29 && i < 24; ++f, ++i) body += std::to_string(f) + "," + std::to_string(k) + ",100,20\n";
  // The water's IP value comes second, after the resistivity, and moves the later numbers by one
  // place. Its 30 mV/V is stored as the fraction 0.03.
  ASSERT_EQ(ip.text(head + body + "0\n0\n1\n20,30,4,6,3,1\n"), 1) << ip.ui.dump();
  EXPECT_FLOAT_EQ(ip.s.ipwater, 0.03f);
  EXPECT_FLOAT_EQ(ip.s.wposa, 4.0f);
  // A subnormal water resistivity, a number that cannot be used: the layer
  // is dropped with its message and the data stay.
  const std::string metal = stdhead(1, 24, 1.0f, "", 0, "1\nMetal factor\nnone\n0,1\n");
  Reader bad;
  ASSERT_EQ(bad.text(metal + body + "0\n0\n1\n1e-45,30,4,6,3,1\n"), 1) << bad.ui.dump();
  EXPECT_EQ(bad.s.wkflag, 0);
  EXPECT_EQ(bad.s.mdata, 24);
  EXPECT_NE(bad.ui.findbox("There is a problem in reading the water layer!"), nullptr) << bad.ui.dump();
  // So is an elevation that no float holds in unit spacings of 0.5.
  Reader far;
  // The elevation is divided by the spacing: 3e38 fits in a float, but 3e38 / 0.5 = 6e38 is above
  // the largest one, about 3.4e38. The check has to catch this before an infinite elevation is
  // stored.
  ASSERT_EQ(far.text(stdhead(1, 24, 0.5f) + wenner24() + "0\n0\n1\n20,4,6,3e38,1\n"), 1) << far.ui.dump();
  EXPECT_EQ(far.s.wkflag, 0);
  EXPECT_TRUE(std::isfinite(far.s.welev));
  EXPECT_NE(far.ui.findbox("There is a problem in reading the water layer!"), nullptr) << far.ui.dump();
}

// Water the modelling cannot use refuses the set, on both roads and in every
// IP form alike: a water layer of resistivity 0 or below, a chargeability of
// the water outside -1 .. 1 (as a datum's), a water surface at the level of
// a flat line (no water rows) or not above the lowest ground of a line with
// topography, a water layer thinner than 0.0001 unit spacings over a flat
// line or over the deepest electrode; floating electrodes over a water-depth
// point of resistivity 0, with no water under any electrode, with one on
// land or over water thinner than 0.0001 unit spacings under the deepest.
TEST(ReaderSections, WaterThatCannotBeModelledIsRefused) {
  const std::string ipforms[] = {"0\n", "1\nChargeability\nmV/V\n0,1\n", "1\nMetal factor\nnone\n0,1\n",
                                 "1\nPFE\npercent\n1,4\n", "1\nPhase angle\nmrad\n0,1\n"};
  const std::string topo = "1\n3\n0,0\n15,-1\n29,0\n1\n0\n";
  struct Case {
    const char* id;
    const char* tail;  // after the data lines; "%s" stands for the IP value of the water layer (none without IP)
    const char* box;
    const char* line;
  };
  // Worked numbers: -0.99993896484375 lies 0.000061035 above the ground at -1, shown as 6.104e-05.
  // Electrode 23 is 22 spacings along the bottom: 20 are flat and 2 go up a slope of 3 across and
  // 4 up, which adds 1.2 and 1.6 to (20, -1) and gives x = 21.2 and elevation 0.6.
  const Case cases[] = {
      {"a water resistivity of 0", "0\n0\n1\n0%s,4,6,3,1\n",
       "The water layer has a resistivity of 0.00!\nThe resistivity of the water must be above 0.",
       "The water layer has a resistivity of 0.00! It must be above 0."},
      {"a negative water resistivity", "0\n0\n2\n-20%s,4,6,3,0\n",
       "The water layer has a resistivity of -20.00!\nThe resistivity of the water must be above 0.",
       "The water layer has a resistivity of -20.00! It must be above 0."},
      {"a water surface at the flat line", "0\n0\n1\n20%s,4,6,0,1\n",
       "The water layer has no depth!\nThe water surface at elevation 0.00 is not above\nthe lowest ground at "
       "elevation 0.00.",
       "The water layer has no depth! The water surface at elevation 0.00 is not above the lowest ground at "
       "elevation 0.00."},
      {"a water surface below the lowest ground", "1\n3\n0,0\n15,-1\n29,0\n1\n0\n1\n20%s,4,6,-1.5,1\n",
       "The water layer has no depth!\nThe water surface at elevation -1.50 is not above\nthe lowest ground at "
       "elevation -1.00.",
       "The water layer has no depth! The water surface at elevation -1.50 is not above the lowest ground at "
       "elevation -1.00."},
      {"a water layer too thin over a flat line", "0\n0\n1\n60%s,4,6,0.000099,1\n",
       "The water layer is too thin to model!\nIt is 9.9e-05 deep,\nand the modelling needs at least 0.0001 (0.0001 "
       "unit spacings).",
       "The water layer is too thin to model! It is 9.9e-05 deep, and the modelling needs at least 0.0001 (0.0001 "
       "unit spacings)."},
      // A surface 2^-14 above the deepest electrode.
      {"a water layer too thin over the deepest electrode",
       "1\n3\n0,0\n15,-1\n29,0\n1\n0\n1\n60%s,4,6,-0.99993896484375,1\n",
       "The water layer is too thin to model!\nIt is 6.104e-05 deep over electrode 16, the deepest,\nand the modelling "
       "needs at least 0.0001 (0.0001 unit spacings).",
       "The water layer is too thin to model! It is 6.104e-05 deep over electrode 16, the deepest, and the modelling "
       "needs at least 0.0001 (0.0001 unit spacings)."},
      {"floating electrodes over water of resistivity 0", "0\n0\n3\n3\n0,-1,20\n15,-2,0\n29,-1,20\n1\n",
       "Water depth point 2 has a water resistivity of 0.00!\nThe resistivity of the water must be above 0.",
       "Water depth point 2 has a water resistivity of 0.00!"},
      {"floating electrodes over a bottom above the surface", "0\n0\n3\n3\n0,1,20\n15,2,20\n29,1,20\n1\n",
       "No electrode has water under it!\nThe water bottom lies at or above the water\nsurface at elevation 0 "
       "under every electrode.",
       "No electrode has water under it! The water bottom lies at or above the water surface at elevation 0 under "
       "every electrode."},
      {"a floating electrode on land", "0\n0\n3\n3\n0,-1,20\n20,-1,20\n23,3,20\n1\n",
       "Electrode 23 stands on land at x = 21.2!\nThe water bottom under it lies at elevation 0.6,\nabove the water "
       "surface at elevation 0.",
       "Electrode 23 stands on land at x = 21.2! The water bottom under it lies at elevation 0.6, above the water "
       "surface at elevation 0."},
      {"floating electrodes over water too shallow", "0\n0\n3\n2\n0,-0.00005,60\n29,-0.00005,60\n1\n",
       "The water is too shallow to model!\nIt is 5e-05 deep under electrode 1, the deepest,\nand the modelling "
       "needs at least 0.0001 (0.0001 unit spacings).",
       "The water is too shallow to model! It is 5e-05 deep under electrode 1, the deepest, and the modelling needs "
       "at least 0.0001 (0.0001 unit spacings)."},
  };
  for (const std::string& ip : ipforms)
    for (const Case& c : cases)
      for (const int batch : {0, 1}) {
        SCOPED_TRACE(ip + c.id + (batch ? " (batch)" : ""));
        const bool chargeable = ip != "0\n";
        std::string tail = c.tail;
        const size_t at = tail.find("%s");
        // Without IP the placeholder goes away and the water line has five numbers; with IP it has
        // six. The floating electrode cases have no placeholder, as their points carry no IP
        // value.
        if (at != std::string::npos) tail.replace(at, 2, chargeable ? ",30" : "");
        std::string body = wenner24();
        // Gives each datum line an IP column by putting the value in front of its line break.
        if (chargeable) body = std::regex_replace(body, std::regex("\n"), ",20\n");
        Reader r(testcapacity(), batch);
        EXPECT_EQ(r.text(stdhead(1, 24, 1.0f, "", 0, ip) + body + tail), 0);
        // A failed ASSERT in the helper returns from the helper alone, so the remaining
        // combinations still run. The trace above names the one that failed.
        expectrefused(r, batch, c.line, c.box);
      }

  // The water's chargeability is checked as a datum's.
  const std::string charge = stdhead(1, 24, 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n");
  const std::string chargebody = std::regex_replace(wenner24(), std::regex("\n"), ",20\n");
  Reader ip;
  // 1500 mV/V is 1.5 as a fraction and lies above 1. The batch case below uses -1000, exactly -1,
  // so the lower limit itself is refused.
  EXPECT_EQ(ip.text(charge + chargebody + "0\n0\n1\n20,1500,4,6,3,1\n"), 0);
  EXPECT_EQ(ip.ui.boxes(), std::vector<std::string>{"There appears to be an error in the\nIP value of the water "
                                                    "layer!\nThe entered IP value is 1500.00 while\nthe equivalent "
                                                    "chargeability is 1.5000."})
      << ip.ui.dump();
  Reader ipbatch(testcapacity(), 1);
  EXPECT_EQ(ipbatch.text(charge + chargebody + "0\n0\n1\n20,-1000,4,6,3,1\n"), 0);
  EXPECT_EQ(ipbatch.ui.redlines(),
            std::vector<std::string>{"There appears to be an error in the IP value of the water layer!"});

  // Water the modelling takes: a flat line under a surface given below it
  // (the rows take the distance), a line with topography partly above the
  // water, floating electrodes whose water ends at a shore beyond the last
  // electrode, and a general-array line whose electrodes stand one unit
  // under a surface at elevation 0.
  Reader below;
  ASSERT_EQ(below.text(withtail("0\n0\n1\n20,4,6,-3,1\n")), 1) << below.ui.dump();
  EXPECT_EQ(below.s.wkflag, 1);
  Reader partly;
  // The ground runs from 0 down to -1 and back. Water at -0.5 fills the middle and leaves both
  // ends dry, hence wabove 1.
  ASSERT_EQ(partly.text(withtail(topo + "1\n20,4,6,-0.5,1\n")), 1) << partly.ui.dump();
  EXPECT_EQ(partly.s.wkflag, 1);
  EXPECT_EQ(partly.s.wabove, 1);
  Reader shore;
  // The bottom reaches the surface at x = 29, but the last electrode is 26 spacings along the line
  // and still has about 0.4 of water under it.
  ASSERT_EQ(shore.text(withtail("0\n0\n3\n3\n0,-1,20\n15,-2,20\n29,0,20\n1\n")), 1) << shore.ui.dump();
  EXPECT_EQ(shore.s.wkflag, 3);
  std::string general = "General\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n22\n1\n0\n";
  // Every electrode lies at z = -1, so the lowest ground is -1 although the file has no
  // topography.
  for (int i = 0; i < 22; ++i) general += strf("2 %d.0 -1.0 %d.0 -1.0 100.0\n", i, i + 1);
  Reader under;
  ASSERT_EQ(under.text(general + "0\n0\n1\n20,4,6,0,1\n0\n"), 1) << under.ui.dump();
  EXPECT_EQ(under.s.wkflag, 1);
  EXPECT_FLOAT_EQ(under.s.zc1[0], -1.0f);
  Reader level;
  // The same line with the surface at the level of the electrodes: equal elevations leave no
  // water, so the set is refused.
  ASSERT_EQ(level.text(general + "0\n0\n1\n20,4,6,-1,1\n0\n"), 0);
  EXPECT_EQ(level.ui.boxes(), std::vector<std::string>{"The water layer has no depth!\nThe water surface at elevation "
                                                       "-1.00 is not above\nthe lowest ground at elevation -1.00."});
}

TEST(ReaderSections, WaterMarkerSkipsTopographyAndRegions) {
  Reader r;
  ASSERT_EQ(r.text(withtail("I\n2\n20,4,6,3,0\n")), 1) << r.ui.dump();
  EXPECT_EQ(r.s.wkflag, 2);
  EXPECT_EQ(r.s.ntopo, 0);
}

TEST(ReaderSections, FloatingElectrodes) {
  Reader r;
  ASSERT_EQ(r.fixture("water_floating.dat"), 1) << r.ui.dump();
  EXPECT_EQ(r.s.wkflag, 3);
  EXPECT_EQ(r.s.tflag, 1);
  // The ten water-depth points are stored as the topography, which is why tflag is set.
  EXPECT_EQ(r.s.ntopo, 10);
  EXPECT_FLOAT_EQ(r.s.rwater, 33.5f);  // mean of 20, 23, ..., 47
  EXPECT_FLOAT_EQ(r.s.wdres[9], 47.0f);
  EXPECT_FLOAT_EQ(r.s.ztopo[3], -1.9f);
  EXPECT_EQ(r.s.xtelec1, 1);
  EXPECT_TRUE(r.ui.hasline("Water survey with floating electrodes."));

  // More water-depth points than the topography holds: the section goes, with its message.
  Reader over;
  // Unlike water that cannot be modelled, a count outside the table does not refuse the set: the
  // read returns 1 without water or topography.
  ASSERT_EQ(over.text(withtail("0\n0\n3\n151\n0,1,2\n")), 1);
  const UiEvent* box = over.ui.findbox("Number of water depth points is 151.\nIt must be from 2 to 150.");
  ASSERT_NE(box, nullptr) << over.ui.dump();
  EXPECT_EQ(over.s.wkflag, 0);
  EXPECT_EQ(over.s.ntopo, 0);
}

TEST(ReaderSections, SharpBoundaries) {
  Reader r;
  ASSERT_EQ(r.fixture("boundaries.dat"), 1) << r.ui.dump();
  ASSERT_EQ(r.s.nbounds, 3);
  EXPECT_FLOAT_EQ(r.s.bndweight[0], 20.0f);
  EXPECT_FLOAT_EQ(r.s.bndweight[1], 0.2f);
  EXPECT_EQ(r.s.bndnpts[0], 3);
  EXPECT_EQ(r.s.bndnpts[1], 2);
  EXPECT_FLOAT_EQ(r.s.bndx[1], 10.0f);
  // The points of the boundaries follow one another in the same arrays: the first has 3, so index
  // 4 is the second point of the second boundary.
  EXPECT_FLOAT_EQ(r.s.bndz[4], 4.0f);
  EXPECT_TRUE(r.ui.hasline("Boundary 1 type is Layer."));
  EXPECT_TRUE(r.ui.hasline("Boundary coords 20.0000  1.0000"));

  struct Case {
    std::string section;
    const char* red;
  };
  // Writes one boundary with its labels and npts points along depth 1. The coordinates agree with
  // the stated count, so a refusal comes from the count itself.
  auto boundary = [](int npts) {
    std::string b = "B\nType\nLayer\nWeight\n1\nPoints\n" + std::to_string(npts) + "\nCoordinates\n";
    for (int k = 0; k < npts; ++k) b += std::to_string(k) + ",1\n";
    return b;
  };
  const Case cases[] = {
      {"Sharp\nNumber\n1\n" + boundary(1), "The boundary must have at least 2 points."},
      {"Sharp\nNumber\n1\n" + boundary(1001), "The boundary cannot have more than 1000 points."},
      {"Sharp\nNumber\n65\n", "Too many sharp boundaries! The maximum number is 64."},
      {"Sharp\nNumber\n2\n" + boundary(40) + boundary(40), "Too many boundary points! The maximum number is 64."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.red);
    Reader bad;
    ASSERT_EQ(bad.text(withtail("0\n0\n0\n" + c.section)), 1);
    // After each of these faults nbounds is 1, also when 65 boundaries are announced and none is
    // given, so the value alone does not show that a boundary was read.
    EXPECT_EQ(bad.s.nbounds, 1);
    const std::vector<std::string> red = bad.ui.redlines();
    // These messages come as red lines even outside batch mode. Other red lines may stand beside
    // them, so the text is looked up and not compared with the whole list.
    EXPECT_NE(std::find(red.begin(), red.end(), c.red), red.end()) << bad.ui.dump();
  }
}

}  // namespace
