// The exact water-survey files of waterdata.h: their values at the limits
// of the two layers, and the program's own modelling of a homogeneous earth
// (water and ground alike) reproducing the values each layout's file holds,
// on both roads where the layout has two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "forward/calresis.h"
#include "forward/calresisfem.h"
#include "frame/hookedbatchfixture.h"
#include "frame/waterdata.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace frametest {
namespace {

using waterdata::Array;
using waterdata::Layout;

struct Limit {
  const char* what;
  Layout layout;
  double rhowater, rhoground, h;  // h in metres, spacing 1 m
  double want;                    // every reading's value
  double tolerance;               // relative
};

TEST(WaterData, ValuesAtTheLimitsOfTheTwoLayers) {
  const double mean = 2.0 / (1.0 / 20 + 1.0 / 300);  // two half-spaces of 20 and 300 ohm.m meeting at the electrodes
  const Limit limits[] = {
      // Water that is no depth leaves the ground under every layout.
      {"floating, no water", Layout::floating, 20, 300, 1e-6, 300, 1e-5},
      {"bottom, surface factor, no water", Layout::bottomsurface, 20, 300, 1e-6, 300, 1e-5},
      {"bottom, exact factor, no water", Layout::bottomexact, 0.2, 5, 1e-6, 5, 1e-5},
      // Water as resistive as the ground: a half-space, on its surface or
      // (exact factor) under it with the factor of electrodes that deep.
      {"floating, equal layers", Layout::floating, 40, 40, 1.0, 40, 1e-12},
      {"bottom, exact factor, equal layers", Layout::bottomexact, 40, 40, 1.0, 40, 1e-12},
      // Water much deeper than the spreads: water alone for floating
      // electrodes, the interface of two half-spaces on the bottom.
      {"floating, deep water", Layout::floating, 20, 300, 1e4, 20, 1e-3},
      {"bottom, exact factor, deep water", Layout::bottomexact, 20, 300, 1e4, mean, 1e-3},
  };
  for (Array array : {Array::wenner, Array::dipoledipole})
    for (const Limit& l : limits) {
      SCOPED_TRACE(std::string(l.what) + (array == Array::wenner ? ", Wenner" : ", dipole-dipole"));
      const auto data = waterdata::readings(l.layout, array, 12, 1.0, 6, l.rhowater, l.rhoground, l.h);
      ASSERT_FALSE(data.empty());
      for (const waterdata::Datum& d : data) EXPECT_NEAR(d.rho / l.want, 1.0, l.tolerance) << d.x << " " << d.a;
    }
  // The surface factor over electrodes 1 m deep in 40 ohm.m: Wenner a = 1
  // reads 40 x 2 pi x S / 4 pi with S = 2 (1 + 1/sqrt 5) - 2 (1/2 + 1/sqrt 8).
  const double s = 2.0 * (1.0 + 1.0 / std::sqrt(5.0)) - 2.0 * (0.5 + 1.0 / std::sqrt(8.0));
  const auto data = waterdata::readings(Layout::bottomsurface, Array::wenner, 12, 1.0, 1, 40, 40, 1.0);
  ASSERT_EQ(data.size(), 9u);
  for (const waterdata::Datum& d : data) EXPECT_NEAR(d.rho, 40.0 * s / 2.0, 1e-10);
}

TEST(WaterData, TheFileHoldsTheReadingsAndTheWaterSection) {
  const std::string t = waterdata::file(Layout::floating, Array::dipoledipole, 10, 2.0, 7, 0.2, 5, 3.0);
  const auto data = waterdata::readings(Layout::floating, Array::dipoledipole, 10, 2.0, 7, 0.2, 5, 3.0);
  // n = 1 .. 6 at a = 1 (7, 6, .., 2 readings), then a = 2, n = 1 (4).
  ASSERT_EQ(data.size(), 7u + 6 + 5 + 4 + 3 + 2 + 4);
  EXPECT_EQ(t.rfind("Floating electrodes, dipole-dipole\n2.0000\n3\n31\n0\n0\n0.0000,2.0000,1,", 0), 0u) << t;
  EXPECT_NE(t.find("\n6.0000,4.0000,1,"), std::string::npos) << "the last reading of a = 2";
  EXPECT_EQ(t.find("\n8.0000,4.0000,1,"), std::string::npos) << "one past the end of the line";
  EXPECT_NE(t.find("\n0\n0\n3\n2\n0.0000,-3,0.2\n18.0000,-3,0.2\n1\n"), std::string::npos) << t;
  const std::string bottom = waterdata::file(Layout::bottomexact, Array::wenner, 10, 1.0, 2, 0.2, 5, 3.0);
  EXPECT_NE(bottom.find("\n0\n0\n1\n0.2,0.0000,9.0000,3,0\n"), std::string::npos) << bottom;
}

// The job's blocks that choose the finite-element road on a flat line and
// keep every other setting at its default.
const char* const kFiniteElements =
    "Increase of damping factor with depth\n1.05\nType of topographic modelling\n0\nRobust data constraint\nno\n0.05\n"
    "Robust model constraint\nno\n0.005\nAllow more blocks\nno\nExtended model\nno\nReduce side blocks\nno\n"
    "Type of mesh\n0\nOptimise damping factor\nno\nThickness of first layer\n0.5\nFactor to increase thickness\n1.1\n"
    "Time-lapse constraint\n2\nTime-lapse method\n0\nUse finite element\n1\nBlock width\n1\nSame width\n0\n"
    "RMS limit\n1\nInversion variable\n0\nIP method\n0\nIP auto\n0\nIP damping\n0.15\nIP damping auto\n0\n"
    "Borehole cutoff\n0.00075\nBorehole model\n0\n";

class WaterDataModelling : public HookedBatchFixture {
 protected:
  // The dipole-dipole layers too, written once beside the other support files.
  static void SetUpTestSuite() {
    HookedBatchFixture::SetUpTestSuite();
    addsupportfiles({"graddip.10"});
  }
  void SetUp() override {
    HookedBatchFixture::SetUp();
    copysupportfiles({"graddip.10"});
  }
  // The first modelling of a one-iteration job on the file (that of the
  // homogeneous starting model) against the data as the inversion fits them.
  void expectreproduced(const std::string& text, bool fem, double tolerance) {
    const std::string data = home.file("water.dat"), results = home.file("water.inv");
    spit(data, text);
    std::vector<float> modelled, fitted, start;
    forwardhook = [&](FwdCall& c) {
      const int rc = fem ? calresisfem(c) : calresis(c);
      if (modelled.empty()) {
        modelled.assign(c.appres, c.appres + c.mdata);
        fitted.assign(survey.ares.begin(), survey.ares.begin() + c.mdata);
        start.assign(c.blockres, c.blockres + c.nblocks);
      }
      return rc;
    };
    EXPECT_EQ(commandline("1\n" + job("Water", data, results, "No", fem ? kFiniteElements : "", 1)), 0)
        << hl::transcripttext();
    EXPECT_EQ(invset.usefem, fem ? 1 : 0) << "the road the job took";
    reopen();
    ASSERT_FALSE(modelled.empty()) << hl::transcripttext();
    for (float v : start) EXPECT_NEAR(v, 40.0f, 0.01f) << "the start is the homogeneous earth";
    double worst = 0;
    for (size_t i = 0; i < modelled.size(); ++i) worst = std::max(worst, std::fabs(modelled[i] / fitted[i] - 1.0));
    EXPECT_LT(worst, tolerance);
  }
};

TEST_F(WaterDataModelling, AHomogeneousEarthReproducesTheValuesOfEveryLayout) {
  // Water 1 m deep, as resistive as the ground: the exact factor of the
  // electrodes on the bottom differs from the surface factor by 40 to 60 %
  // on these lines, the meshes model the values to within 1 to 2.6 %.
  // Each layout with both arrays, the layouts on the water bottom on both roads.
  struct Case {
    const char* what;
    Layout layout;
    Array array;
    bool fem;  // floating electrodes are modelled by finite elements only
  };
  const Case cases[] = {
      {"bottom, surface factor, Wenner, FD", Layout::bottomsurface, Array::wenner, false},
      {"bottom, surface factor, dipole-dipole, FE", Layout::bottomsurface, Array::dipoledipole, true},
      {"bottom, exact factor, dipole-dipole, FD", Layout::bottomexact, Array::dipoledipole, false},
      {"bottom, exact factor, Wenner, FE", Layout::bottomexact, Array::wenner, true},
      {"floating, Wenner, FE", Layout::floating, Array::wenner, true},
      {"floating, dipole-dipole, FE", Layout::floating, Array::dipoledipole, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectreproduced(waterdata::file(c.layout, c.array, 24, 1.0, 8, 40, 40, 1.0), c.fem, 0.04);
  }
}

}  // namespace
}  // namespace frametest
