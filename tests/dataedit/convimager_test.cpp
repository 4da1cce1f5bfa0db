// The CAMPUS Imager importer: relay positions of the four models, the data lines of every array against the relay geometry, the checks that drop a datum, and converted files read back.
#include <cmath>
#include <limits>

#include "importtestutil.h"

namespace {

using namespace importtest;


Conversion convert(const std::string& file, int model, float first, float last, int array) {
  ImagerOptions o;
  o.model = model;
  o.first = first;
  o.last = last;
  o.array = array;
  return convimagertext(bytes(file), isize(file), "/data/line1.dat", o);
}

// 2 pi / G for the electrodes present (NaN for an absent one), in double.
double kfactor(double c1, double c2, double p1, double p2) {
  double g = 1 / std::fabs(p1 - c1);
  if (!std::isnan(p2)) g -= 1 / std::fabs(p2 - c1);
  if (!std::isnan(c2)) g += -1 / std::fabs(p1 - c2) + 1 / std::fabs(p2 - c2);
  return kTwoPi / g;
}

TEST(ImagerImport, RelayPositionsOfTheFourModels) {
  struct Case {
    int model;
    float first, last;
    std::vector<std::pair<int, float>> relays;  // relay, position
    float s;
  } const cases[] = {
      {0, 0, 48, {{1, 0}, {2, 2}, {25, 48}}, 2},
      {1, 5, 36, {{1, 5}, {32, 36}, {17, 21}}, 1},
      {2, 0, 49, {{1, 24}, {24, 1}, {25, 0}, {26, 25}, {50, 49}}, 1},
      {3, 10, 73, {{1, 41}, {31, 11}, {32, 10}, {33, 42}, {64, 73}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ImagerOptions o;
    o.model = c.model;
    o.first = c.first;
    o.last = c.last;
    float s = 0;
    const std::vector<float> pos = imagerrelays(o, s);
    EXPECT_FLOAT_EQ(s, c.s);
    for (const auto& [relay, x] : c.relays) EXPECT_FLOAT_EQ(pos[static_cast<size_t>(relay)], x) << relay;
  }
  // Imager 50 from 0 to 49 writes the spacing 1.00; a pole-pole datum from
  // relay 1 to relay 26 lies between 24 and 25.
  std::vector<Meas> m(1, {26, 0, 1, 0, 2.0});
  const Conversion c = convert(imagerfile(m), 2, 0, 49, 2);
  const std::vector<std::string> l = lines(c.text);
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[1], "1.00");
  EXPECT_EQ(l[6], strf("%.3f  %.4f  %.4f", 24.5, 1.0, kTwoPi * 2.0));
}

// Imager 25 from 0 to 48: relay i at 2(i - 1).
double at(int relay) { return relay > 0 ? 2.0 * (relay - 1) : std::nan(""); }

TEST(ImagerImport, DataLinesOfEveryArrayFollowTheRelayGeometry) {
  struct Case {
    const char* name;
    int array;
    Meas good;        // kept
    Meas bad;         // fails the array's condition
    double x, a, n;   // n NaN: no n column
  } const cases[] = {
      {"Wenner", 1, {3, 5, 1, 7, 1.5}, {3, 6, 1, 7, 1.5}, 6, 4, NAN},
      {"pole-pole", 2, {6, 0, 2, 0, 0.8}, {2, 0, 2, 0, 0.8}, 6, 8, NAN},
      {"dipole-dipole", 3, {5, 6, 2, 1, 0.25}, {5, 7, 2, 1, 0.25}, 5, 2, 3},
      {"pole-dipole", 4, {5, 6, 3, 0, 3.0}, {5, 5, 3, 0, 3.0}, 7, 2, 2},
      {"reverse pole-dipole", 4, {8, 7, 10, 0, 3.0}, {8, 10, 10, 0, 3.0}, 15, 2, -2},
      {"Wenner-Schlumberger", 5, {4, 5, 1, 8, 2.0}, {4, 5, 1, 9, 2.0}, 7, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Conversion conv = convert(imagerfile({c.good, c.bad, c.good}), 0, 0, 48, c.array);
    ASSERT_EQ(conv.count, 2);
    const std::vector<std::vector<double>> d = datalines(conv.text, 6, 2);
    const Meas& g = c.good;
    const double k = c.array == 2   ? kTwoPi * std::fabs(at(g.p1) - at(g.c1))
                     : c.array == 4 ? kfactor(at(g.c1), NAN, at(g.p1), at(g.p2))
                                    : kfactor(at(g.c1), at(g.c2), at(g.p1), at(g.p2));
    for (const std::vector<double>& v : d) {
      ASSERT_EQ(v.size(), std::isnan(c.n) ? 3u : 4u);
      expectwritten(v[0], c.x, 3, "x");
      expectwritten(v[1], c.a, 4, "a");
      if (!std::isnan(c.n)) expectwritten(v[2], c.n, 5, "n");
      expectwritten(v.back(), k * g.r, 4, "value");
    }
    EXPECT_TRUE(conv.note.empty());
  }
}

TEST(ImagerImport, WennerSpacingsMustBeEqualInSinglePrecision) {
  // Relay positions with a spacing that single precision cannot hold exactly:
  // find, by the relay rule in float, one Wenner quadruple whose three
  // spacings are equal and one whose outer spacing is one float step off.
  const float first = 0.1f, last = first + 24 * 0.3f;
  const float s = (last - first) / 24;
  auto pos = [&](int i) { return first + static_cast<float>(i - 1) * s; };
  Meas equal{}, off{};
  bool haveequal = false, haveoff = false;
  for (int k = 1; k <= 8; ++k)
    for (int c1 = 1; c1 + 3 * k <= 25; ++c1) {
      const float r1 = std::fabs(pos(c1 + k) - pos(c1)), r4 = std::fabs(pos(c1 + 3 * k) - pos(c1 + 2 * k));
      const float mid = std::fabs(pos(c1 + 2 * k) - pos(c1 + k));
      const Meas m{c1 + k, c1 + 2 * k, c1, c1 + 3 * k, 1.0};
      if (r1 == r4 && mid == r4 && !haveequal) equal = m, haveequal = true;
      const bool onestep = (r1 == r4 && mid != r4 && std::nextafter(mid, r4) == r4) ||
                           (mid == r4 && r1 != r4 && std::nextafter(r1, r4) == r4);
      if (onestep && !haveoff) off = m, haveoff = true;
    }
  ASSERT_TRUE(haveequal && haveoff);
  const Conversion conv = convert(imagerfile({equal, off}), 0, first, last, 1);
  EXPECT_EQ(conv.count, 1);
  const std::vector<std::vector<double>> d = datalines(conv.text, 6, 1);
  ASSERT_EQ(d.size(), 1u);
  expectwritten(d[0][0], (pos(equal.p1) + pos(equal.p2)) / 2.0, 3, "x of the equal one");
}

TEST(ImagerImport, GeneralArrayHeaderSwapAndResistance) {
  // Imager 25 from 0.5 to 6.5: relay i at 0.5 + 0.25 (i - 1). C1 relay 1
  // (0.5), P1 relay 13 (3.5), P2 relay 5 (1.5), C2 relay 17 (4.5): G < 0.
  const double c1 = 0.5, p1 = 3.5, p2 = 1.5, c2 = 4.5;
  const double k = kfactor(c1, c2, p1, p2);
  ASSERT_LT(k, 0);
  const std::vector<Meas> m = {
      {13, 5, 1, 17, -2.0},  // k < 0 and R < 0: kept with P1 and P2 exchanged
      {13, 5, 1, 17, 2.0},   // k R < 0: dropped
      {5, 0, 1, 0, 3.0},     // two electrodes
      {5, 13, 1, 0, 3.0},    // three electrodes
      {5, 0, 1, 17, 3.0},    // C2 without P2: the P2 it needs is absent
      {30, 5, 1, 17, 3.0},   // relay beyond the model
  };
  for (int array : {6, 7}) {
    SCOPED_TRACE(array);
    const Conversion conv = convert(imagerfile(m), 0, 0.5f, 6.5f, array);
    const std::vector<std::string> l = lines(conv.text);
    ASSERT_GE(l.size(), 13u);
    EXPECT_EQ(l[0], "Imager test line");
    EXPECT_EQ(l[1], "0.25");
    EXPECT_EQ(l[2], "11");
    EXPECT_EQ(l[3], "0");
    EXPECT_EQ(l[4], "Type of measurement (0=app. resistivity,1=resistance)");
    EXPECT_EQ(l[5], array == 7 ? "1" : "0");
    EXPECT_EQ(l[6], "3");
    EXPECT_EQ(l[7], "1");
    EXPECT_EQ(l[8], "0");
    // C1, C2, P1, P2 with the potential electrodes exchanged.
    EXPECT_EQ(l[9], strf("4  0.5000  0.0 4.5000  0.0 1.5000  0.0 3.5000  0.0 %.4f", array == 7 ? 2.0 : -k * 2.0));
    const std::vector<double> two = numbers(l[10]);
    ASSERT_EQ(two.size(), 6u);
    expectwritten(two[5], array == 7 ? 3.0 : kfactor(0.5, NAN, 1.5, NAN) * 3.0, 4, "two electrodes");
    const std::vector<double> three = numbers(l[11]);
    ASSERT_EQ(three.size(), 8u);
    expectwritten(three[5], 3.5, 4, "P2 of three");
    expectwritten(three[7], array == 7 ? 3.0 : kfactor(0.5, NAN, 1.5, 3.5) * 3.0, 4, "three electrodes");
    EXPECT_EQ(l[12], "0");
  }
}

TEST(ImagerImport, NegativeValuesAreWrittenPositiveWithTheNote) {
  // Pole-dipole with P2 nearer to C1 than P1: every factor, so every value, is negative.
  const std::vector<Meas> m = {{5, 4, 1, 0, 1.0}, {7, 6, 2, 0, 2.0}};
  const Conversion conv = convert(imagerfile(m), 0, 0, 48, 4);
  ASSERT_EQ(conv.count, 2);
  const std::vector<std::vector<double>> d = datalines(conv.text, 6, 2);
  expectwritten(d[0][3], -kfactor(at(1), NAN, at(5), at(4)) * 1.0, 4, "first");
  expectwritten(d[1][3], -kfactor(at(2), NAN, at(7), at(6)) * 2.0, 4, "second");
  EXPECT_NE(conv.note.find("Some of the apparent resistivity\nvalues were found to be negative."), std::string::npos);
}

TEST(ImagerImport, ProgressLinesCapacityAndNothingKept) {
  const Conversion conv = convert(imagerfile({{3, 5, 1, 7, 1.5}}), 0, 0, 48, 1);
  EXPECT_EQ(linetexts(conv), (std::vector<std::string>{"Imager test line", "Number of datum points is 1."}));
  // Only non-positive resistances: nothing to write, and that is said.
  const Conversion none = convert(imagerfile({{3, 5, 1, 7, -1.5}, {3, 5, 1, 7, 0}}), 0, 0, 48, 1);
  EXPECT_TRUE(none.text.empty());
  EXPECT_EQ(boxes(none), std::vector<std::string>{"None of the 2 measurements in the file\ncould be converted with "
                                                  "the chosen settings."});
  // A file announcing more than 12,001 datum points: the rest is not read.
  const std::vector<Meas> many(12005, {3, 5, 1, 7, 1.5});
  EXPECT_EQ(convert(imagerfile(many), 0, 0, 48, 1).count, 12001);
}

TEST(ImagerImport, ConvertedFilesReadBack) {
  // Imager 64 from 0 to 63 (relays 33 .. 64 at 32 .. 63): a dipole-dipole
  // line of 24 datum points, and the same electrodes as a general array.
  std::vector<Meas> m;
  std::vector<StdDatum> expected;
  for (int a = 1; a <= 2; ++a)
    for (int n = 1; n <= 4; ++n)
      for (int c2 = 33; c2 + a + n * a + a <= 64 && c2 < 36; ++c2) {
        const int c1 = c2 + a, p1 = c1 + n * a, p2 = p1 + a;
        const double r = 0.5 + 0.01 * c2 + 0.1 * n;
        m.push_back({p1, p2, c1, c2, r});
        const double x = c2 - 1;  // position of relay c2
        expected.push_back({x, double(a), double(n), kfactor(c1 - 1, c2 - 1, p1 - 1, p2 - 1) * r});
      }
  ASSERT_GE(m.size(), 20u);
  const Conversion dd = convert(imagerfile(m), 3, 0, 63, 3);
  ASSERT_EQ(dd.count, static_cast<int>(m.size()));
  readertest::Reader r;
  expectsame(expected, readstandard(dd.text, r));

  const Conversion gen = convert(imagerfile(m), 3, 0, 63, 6);
  readertest::Reader rg;
  ASSERT_EQ(rg.text(gen.text), 1) << rg.ui.dump();
  ASSERT_EQ(rg.s.mdata, static_cast<int>(m.size()));
  // Electrode x from the reader's table, value against the factor above.
  std::vector<std::pair<double, double>> want, got;
  for (const StdDatum& e : expected) want.push_back({e.left, e.value});
  for (int i = 0; i < rg.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const double left = rg.s.xfirst + rg.s.unitspac * std::min({rg.s.xc1[d], rg.s.xc2[d], rg.s.xp1[d], rg.s.xp2[d]});
    got.push_back({left, rg.s.ares[d]});
  }
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-4) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-4 * want[i].second) << i;
  }
}

}  // namespace
