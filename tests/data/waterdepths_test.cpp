// The water under the electrodes: floating electrodes are judged where the
// modelling's own topography set-up (setopo for a standard line,
// set_float_topo for a general array) puts them on the water-bottom profile,
// not by the profile's points; the thinnest water column is measured in unit
// spacings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "forward/topoprep.h"

using namespace readertest;

namespace {

using Floats = std::vector<float>;

struct Point {
  float x, z;
};

// 24 Wenner points on electrodes 0 .. 26, spacing 1 (the header's unit
// spacing is spacing).
std::string wennerline(const std::string& tail, float spacing = 1.0f) {
  std::string t = stdhead(1, 24, spacing);
  for (int f = 0; f < 24; ++f) t += strf("%d.0,1.0,%d\n", f, 100 + f);
  return t + tail;
}

// A general-array line of 22 Wenner readings on electrodes 0 .. 15 at the surface.
std::string generalline(const std::string& tail) {
  std::string t = "General\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n22\n1\n0\n";
  int i = 0;
  for (int a = 1; a <= 2; ++a)
    for (int x = 0; x + 3 * a <= 15 && i < 22; ++x, ++i)
      t += strf("4 %d 0 %d 0 %d 0 %d 0 %.1f\n", x, x + 3 * a, x + a, x + 2 * a, 100.0 + i);
  return t + tail;
}

// The floating-electrode section of the profile, water of 20 ohm.m, the
// first electrode on point ref.
std::string floating(const std::vector<Point>& p, int ref) {
  std::string t = strf("0\n0\n3\n%zu\n", p.size());
  for (const Point& q : p) t += strf("%g,%g,20\n", q.x, q.z);
  return t + strf("%d\n0\n", ref);
}

// Where the modelling puts the iss electrodes of a standard line (setopo,
// first electrode first) or of a general array (set_float_topo, electrode
// k at x = k): their elevations, and their x in xs.
Floats modelled(const std::vector<Point>& p, int ref, int iss, bool general, Floats& xs) {
  const int n = static_cast<int>(p.size());
  Floats x, z, w(static_cast<size_t>(std::max(n, iss)), 20.0f);
  for (const Point& q : p) {
    x.push_back(q.x);
    z.push_back(q.z);
  }
  if (general) {
    x.resize(w.size());
    z.resize(w.size());
    Floats offset(static_cast<size_t>(iss)), wres(offset.size()), elev(offset.size());
    for (int k = 0; k < iss; ++k) offset[static_cast<size_t>(k)] = static_cast<float>(k);
    int xtelec1 = ref;
    set_float_topo(iss, n, xtelec1, 0.0f, 1.0f, wres.data(), offset.data(), elev.data(), w.data(), x.data(), z.data());
    xs.assign(x.begin(), x.begin() + iss);
    return elev;
  }
  ModelTopo mt;
  mt.allocate(std::max(n, iss));
  EXPECT_EQ(setopo(3, w.data(), 1.0f, ref, 1, iss, n, 1, x.data(), z.data(), mt), n);
  Floats elev(mt.elecz.begin(), mt.elecz.begin() + iss);
  std::reverse(elev.begin(), elev.end());
  xs.assign(mt.elecx.begin(), mt.elecx.begin() + iss);
  std::reverse(xs.begin(), xs.end());
  return elev;
}

struct Profile {
  const char* id;
  std::vector<Point> points;
  int ref;       // the point of the first electrode
  bool general;  // on the general-array line (16 electrodes), else the Wenner line (27)
  int land;      // the electrode (1-based) named as standing on land; 0: the set reads
};

// A shore, a beach or a sand bar between or under the electrodes reads; a
// shore under the spread puts the electrodes beyond it on land. Each outcome
// is checked against the modelling's elevations: a set that reads has water
// under every electrode and none on land; a refusal names the first
// electrode on land with the x and the elevation the modelling gives it.
TEST(WaterDepths, FloatingElectrodesAreJudgedWhereTheModellingPutsThem) {
  const Profile cases[] = {
      {"shore 5 before the first electrode", {{-5, 0}, {0, -1}, {29, -2}}, 2, false, 0},
      {"shore 5 after the last electrode", {{0, -1}, {26, -2}, {31, 0}}, 1, false, 0},
      {"beach at +1, then 0, before the spread", {{-10, 1}, {-5, 0}, {0, -1}, {29, -2}}, 3, false, 0},
      {"sand bar between two electrodes", {{0, -2}, {12.5f, 0}, {29, -2}}, 1, false, 0},
      // 3-4-5 slopes: along the bottom the bar lies 5 from the first electrode.
      {"sand bar under electrode 6", {{0, -3}, {4, 0}, {8, -3}, {29, -3}}, 1, false, 0},
      {"shore under the spread", {{0, -1}, {10, 0}, {29, 1}}, 1, false, 12},
      {"general array, shores beyond both ends", {{-3, 0}, {0, -1}, {15, -1.5f}, {18, 0}}, 2, true, 0},
      {"general array, sand bar under electrode 11", {{0, -1}, {10, 0}, {15, -1}}, 1, true, 0},
      {"general array, shore under the spread", {{0, -1}, {10, 0}, {15, 1}}, 1, true, 12},
  };
  for (const Profile& c : cases) {
    SCOPED_TRACE(c.id);
    const int iss = c.general ? 16 : 27;
    Floats xs;
    const Floats elev = modelled(c.points, c.ref, iss, c.general, xs);
    const std::string tail = floating(c.points, c.ref);
    Reader r(testcapacity(), 1);
    const int read = r.text(c.general ? generalline(tail) : wennerline(tail));
    if (c.land == 0) {
      ASSERT_EQ(read, 1) << r.ui.dump();
      EXPECT_EQ(r.s.iss, iss);
      EXPECT_LE(*std::max_element(elev.begin(), elev.end()), 0.0f);
      EXPECT_LT(*std::min_element(elev.begin(), elev.end()), 0.0f);
    } else {
      EXPECT_EQ(read, 0);
      const float z = elev[static_cast<size_t>(c.land) - 1];
      EXPECT_GT(z, 0.0f);
      for (int k = 0; k + 1 < c.land; ++k) EXPECT_LE(elev[static_cast<size_t>(k)], 0.0f) << k;
      const float x = xs[static_cast<size_t>(c.land) - 1];
      EXPECT_EQ(r.ui.redlines(), std::vector<std::string>{strf("Electrode %d stands on land at x = %.6g! The water "
                                                               "bottom under it lies at elevation %.4g, above the "
                                                               "water surface at elevation 0.",
                                                               c.land, x, z)})
          << r.ui.dump();
    }
  }
}

// The thinnest water column is 0.0001 unit spacings, whatever the file's
// unit and however conductive the water: at a unit spacing of 0.5 a layer
// of sea water 0.00005 deep reads and one 0.000049 deep does not; floating
// electrodes whose deepest water is 0.00005 read, and 0.000049 do not, with
// the deepest electrode named. A water-depth point beyond the line counts
// for nothing: sea water there under a fresh-water line leaves it as it is.
TEST(WaterDepths, TheThinnestWaterIsMeasuredInUnitSpacings) {
  struct Case {
    const char* id;
    std::string tail;
    std::string line;  // the refusal, empty when the set reads
  };
  const Case cases[] = {
      {"a layer of sea water at the limit", "0\n0\n1\n0.2,4,6,0.00005,1\n", ""},
      {"a layer under it", "0\n0\n1\n0.2,4,6,0.000049,1\n",
       "The water layer is too thin to model! It is 4.9e-05 deep, and the modelling needs at least 5e-05 (0.0001 "
       "unit spacings)."},
      {"floating electrodes at the limit", "0\n0\n3\n2\n0,-0.00005,0.2\n26,-0.00005,100\n1\n", ""},
      {"floating electrodes under it", "0\n0\n3\n2\n0,-0.00001,100\n26,-0.000049,100\n1\n",
       "The water is too shallow to model! It is 4.9e-05 deep under electrode 53, the deepest, and the modelling "
       "needs at least 5e-05 (0.0001 unit spacings)."},
      {"a fresh-water line with sea water beyond its end",
       "0\n0\n3\n3\n0,-0.05,60\n26,-0.05,60\n30,-0.05,0.2\n1\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reader r(testcapacity(), 1);
    // Positions and spacings of 1 in a file of unit spacing 0.5: the line
    // counts 53 electrode positions, one every half metre.
    const int read = r.text(wennerline(c.tail, 0.5f));
    EXPECT_FLOAT_EQ(r.s.unitspac, 0.5f);
    if (c.line.empty()) {
      EXPECT_EQ(read, 1) << r.ui.dump();
    } else {
      EXPECT_EQ(read, 0);
      EXPECT_EQ(r.ui.redlines(), std::vector<std::string>{c.line}) << r.ui.dump();
    }
  }
}

}  // namespace
