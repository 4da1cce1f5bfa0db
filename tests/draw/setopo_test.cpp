// Topography set-up: horizontal positions from surface distances, electrodes placed along the placement coordinate, values held beyond the ends, the output orders, and the floating-electrode fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "draw/draw.h"
#include "forward/topoprep.h"

namespace {

using Floats = std::vector<float>;

// One call of setopo on a small list; tables sized to the list and the line.
struct Line {
  Floats x, z, w;
  int wkflag = 0, tflag = 1, xtelec1 = 1, firstelec = 1, iss = 0;
  float unitspac = 1.0f;
  ModelTopo mt;

  int run(float sentinel = -777.0f) {
    mt.allocate(std::max<int>(static_cast<int>(x.size()), iss) + 2);
    for (std::vector<float>* a : {&mt.elecxwork, &mt.elecx, &mt.elecz, &mt.elecxcopy, &mt.eleczcopy, &mt.welecres})
      a->assign(a->size(), sentinel);
    return setopo(wkflag, w.empty() ? nullptr : w.data(), unitspac, xtelec1, firstelec, iss,
                  static_cast<int>(x.size()), tflag, x.data(), z.data(), mt);
  }
  // The first n entries of a table, reversed when it is stored last first.
  static Floats firstn(const Floats& a, int n, bool reversed) {
    Floats out(a.begin(), a.begin() + n);
    if (reversed) std::reverse(out.begin(), out.end());
    return out;
  }
};

void expectnear(const Floats& got, const Floats& want, float tol, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
}

TEST(Setopo, HorizontalPositionsFromSurfaceDistances) {
  struct Case {
    const char* id;
    Floats s, z, x;
  };
  const Case cases[] = {
      {"flat profile keeps the distances", {2, 5, 9, 14}, {7, 7, 7, 7}, {2, 5, 9, 14}},
      {"3-4-5 step", {0, 5, 8}, {0, 3, 3}, {0, 4, 7}},
      {"rise above the distance advances by the distance", {0, 2, 5}, {0, 3, 3}, {0, 2, 5}},
      {"rise equal to the distance", {0, 4, 6}, {10, 6, 6}, {0, 4, 6}},
  };
  for (const Case& c : cases) {
    Line l;
    l.x = c.s;
    l.z = c.z;
    l.tflag = 2;
    const int n = static_cast<int>(c.s.size());
    ASSERT_EQ(l.run(), n) << c.id;
    expectnear(Line::firstn(l.mt.x, n, true), c.x, 1e-5f, std::string(c.id) + ": x");
    expectnear(Line::firstn(l.mt.z, n, true), c.z, 0, std::string(c.id) + ": z");
    expectnear(Line::firstn(l.mt.sdist, n, false), c.s, 0, std::string(c.id) + ": distances as read");
  }
}

// With floating electrodes on a horizontal list the electrodes stand one unit
// spacing apart along the ground: the length of the polyline between
// consecutive electrodes, measured here by walking the polyline, is unitspac.
TEST(Setopo, FloatingElectrodesStandAlongThePolyline) {
  Line l;
  l.x = {0, 3, 9, 10};
  l.z = {0, 4, 12, 12};
  l.w = {10, 20, 30, 40};
  l.wkflag = 3;
  l.iss = 7;
  l.unitspac = 2.5f;
  ASSERT_EQ(l.run(), 4);
  const Floats ex = Line::firstn(l.mt.elecxwork, l.iss, false);
  const Floats ez = Line::firstn(l.mt.elecz, l.iss, true);

  // Length along the polyline from its first point to (px, pz), which must lie on it.
  auto along = [&](float px, float pz) {
    double d = 0;
    for (size_t j = 0; j + 1 < l.x.size(); ++j) {
      if (px <= l.x[j + 1] || j + 2 == l.x.size()) {
        const double t = (px - l.x[j]) / (l.x[j + 1] - l.x[j]);
        EXPECT_NEAR(pz, l.z[j] + t * (l.z[j + 1] - l.z[j]), 1e-4) << "electrode off the ground at x " << px;
        return d + std::hypot(px - l.x[j], pz - l.z[j]);
      }
      d += std::hypot(l.x[j + 1] - l.x[j], l.z[j + 1] - l.z[j]);
    }
    return d;
  };
  for (int k = 1; k < l.iss; ++k) {
    const double seg = along(ex[k], ez[k]) - along(ex[k - 1], ez[k - 1]);
    EXPECT_NEAR(seg, 2.5, 1e-4) << "electrodes " << k << " and " << k + 1;
  }
  // The placement coordinate is the length along the polyline.
  expectnear(Line::firstn(l.mt.sdist, 4, false), {0, 5, 15, 16}, 1e-5f, "distances");
  // Electrode 3 (distance 5) stands on point 2 and takes its water resistivity;
  // electrode 2 (2.5) half-way along the first segment.
  EXPECT_NEAR(l.mt.welecres[2], 20.0f, 1e-5f);
  EXPECT_NEAR(l.mt.welecres[1], 15.0f, 1e-5f);
}

TEST(Setopo, ElectrodesBeyondTheEnds) {
  // Before the first point: x continues the first segment (x against the
  // distance along the ground), elevation and water resistivity held.
  Line a;
  a.x = {10, 14, 20};
  a.z = {5, 8, 2};
  a.w = {30, 40, 60};
  a.wkflag = 3;
  a.firstelec = -1;  // the data set starts two electrodes before point 1
  a.iss = 3;
  ASSERT_EQ(a.run(), 3);
  EXPECT_NEAR(a.mt.elecxwork[0], 10.0f - 2.0f * 4.0f / 5.0f, 1e-5f);
  EXPECT_NEAR(a.mt.elecxwork[1], 10.0f - 4.0f / 5.0f, 1e-5f);
  EXPECT_FLOAT_EQ(a.mt.elecxwork[2], 10.0f);
  EXPECT_FLOAT_EQ(a.mt.elecz[2], 5.0f);  // last first: electrode 1 is entry 2
  EXPECT_FLOAT_EQ(a.mt.elecz[1], 5.0f);
  EXPECT_FLOAT_EQ(a.mt.welecres[0], 30.0f);

  // Exactly on the last point: that point's values; one further on, x
  // continues the last segment.
  Line b;
  b.x = {0, 4, 10};
  b.z = {1, 3, 6};
  b.w = {5, 6, 9};
  b.unitspac = 2.0f;
  b.iss = 7;
  ASSERT_EQ(b.run(), 3);
  EXPECT_FLOAT_EQ(b.mt.elecxwork[5], 10.0f);
  EXPECT_FLOAT_EQ(b.mt.elecz[1], 6.0f);
  EXPECT_FLOAT_EQ(b.mt.welecres[5], 9.0f);
  EXPECT_FLOAT_EQ(b.mt.elecxwork[6], 12.0f);
  EXPECT_FLOAT_EQ(b.mt.elecz[0], 6.0f);
  EXPECT_FLOAT_EQ(b.mt.welecres[6], 9.0f);
  // Inside: electrode 2 at x 2, half-way along the first segment.
  EXPECT_FLOAT_EQ(b.mt.elecz[5], 2.0f);
  EXPECT_FLOAT_EQ(b.mt.welecres[1], 5.5f);
}

TEST(Setopo, OutputOrders) {
  Line l;
  l.x = {0, 5, 10, 15};
  l.z = {0, 1, 2, 3};
  l.w = {1, 2, 3, 4};
  l.xtelec1 = 2;  // electrode 1 on point 2
  l.iss = 3;
  l.unitspac = 5.0f;
  ASSERT_EQ(l.run(), 4);
  // Electrode x first to last; the electrode tables and topography last to first.
  expectnear(Line::firstn(l.mt.elecxwork, 3, false), {5, 10, 15}, 0, "electrode x");
  expectnear(Line::firstn(l.mt.elecx, 3, false), {15, 10, 5}, 0, "reversed electrode x");
  expectnear(Line::firstn(l.mt.elecz, 3, false), {3, 2, 1}, 0, "reversed electrode z");
  expectnear(Line::firstn(l.mt.welecres, 3, false), {2, 3, 4}, 0, "water resistivity");
  expectnear(Line::firstn(l.mt.x, 4, false), {15, 10, 5, 0}, 0, "topography x");
  expectnear(Line::firstn(l.mt.z, 4, false), {3, 2, 1, 0}, 0, "topography z");
  EXPECT_EQ(Line::firstn(l.mt.xcopy, 4, false), Line::firstn(l.mt.x, 4, false));
  EXPECT_EQ(Line::firstn(l.mt.zcopy, 4, false), Line::firstn(l.mt.z, 4, false));
  EXPECT_EQ(Line::firstn(l.mt.elecxcopy, 3, false), Line::firstn(l.mt.elecx, 3, false));
  EXPECT_EQ(Line::firstn(l.mt.eleczcopy, 3, false), Line::firstn(l.mt.elecz, 3, false));
}

TEST(Setopo, NoElectrodesStillReversesTheTopography) {
  Line l;
  l.x = {0, 2, 6};
  l.z = {4, 5, 6};
  l.iss = 0;
  ASSERT_EQ(l.run(-5.0f), 3);
  for (float v : l.mt.elecxwork) EXPECT_EQ(v, -5.0f);
  for (float v : l.mt.elecz) EXPECT_EQ(v, -5.0f);
  for (float v : l.mt.welecres) EXPECT_EQ(v, -5.0f);
  expectnear(Line::firstn(l.mt.x, 3, false), {6, 2, 0}, 0, "x");
  expectnear(Line::firstn(l.mt.zcopy, 3, false), {6, 5, 4}, 0, "z copy");
}

TEST(Setopo, ListThatCannotServe) {
  struct Case {
    const char* id;
    Floats x;
    int xtelec1, iss, cap;
  };
  const Case cases[] = {
      {"one point", {0}, 1, 1, 10},
      {"first electrode past the list", {0, 1, 2}, 4, 1, 10},
      {"tables too small", {0, 1, 2}, 1, 9, 5},
  };
  for (const Case& c : cases) {
    ModelTopo mt;
    mt.allocate(c.cap);
    const Floats z(c.x.size(), 0.0f);
    EXPECT_EQ(setopo(0, nullptr, 1.0f, c.xtelec1, 1, c.iss, static_cast<int>(c.x.size()), 1, c.x.data(), z.data(), mt),
              -1)
        << c.id;
    for (float v : mt.x) EXPECT_EQ(v, 0.0f) << c.id;
  }
}

// The landed fixture of floating electrodes: a straight profile z = -1 - 0.1 x
// with water resistivity 20 + x. Along the ground the electrodes stand
// unitspac apart, so their horizontal steps are unitspac / sqrt(1.01).
TEST(Setopo, FloatingElectrodesOfTheFixture) {
  readertest::Reader r;
  ASSERT_EQ(r.fixture("water_floating.dat"), 1) << r.ui.dump();
  SurveyData& s = r.s;
  ASSERT_EQ(s.wkflag, 3);
  ModelTopo mt;
  mt.allocate(std::max(s.ntopo, s.iss));
  ASSERT_EQ(setopo(s.wkflag, s.wdres.data(), s.unitspac, s.xtelec1, 1, s.iss, s.ntopo, s.tflag, s.xtopo.data(),
                   s.ztopo.data(), mt),
            s.ntopo);
  const float x0 = s.xtopo[s.xtelec1 - 1];
  const float step = s.unitspac / std::sqrt(1.01f);
  int checked = 0;
  for (int k = 0; k < s.iss; ++k) {
    const float x = x0 + static_cast<float>(k) * step;
    if (x > s.xtopo[s.ntopo - 1]) break;  // past the profile the values are held
    ++checked;
    EXPECT_NEAR(mt.elecxwork[k], x, 2e-4f) << k;
    EXPECT_NEAR(mt.elecz[s.iss - 1 - k], -1.0f - 0.1f * x, 2e-4f) << k;
    EXPECT_NEAR(mt.welecres[k], 20.0f + x, 2e-3f) << k;
  }
  EXPECT_GE(checked, 20);
}

}  // namespace
