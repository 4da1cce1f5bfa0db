// The RESISTAR importer: tagged measurement lines, the spacing and title lines, the dropped-points warning, each array's line against hand values, and a converted file read back.
#include <cmath>

#include "importtestutil.h"

namespace {

using namespace importtest;


Conversion convert(const std::string& file, int array, float& spacing, const std::string& path = "/d/line.rst") {
  ResistarOptions o;
  o.array = array;
  o.spacing = spacing;
  Conversion c = convrsttext(bytes(file), isize(file), path, o);
  spacing = o.spacing;
  return c;
}

TEST(ResistarImport, SpacingLinesAndWhereTheyApply) {
  struct Case {
    const char* line;
    float spacing;
  } const cases[] = {{"a=2.5m\r\n", 2.5f}, {"a 1,5m\r\n", 15.0f}, {"a=-4m\r\n", 4.0f}, {"a=m\r\n", 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    float s = 3;
    const Conversion conv = convert(rstfile(c.line, {{1, 4, 2, 3, 1.0}}), 2, s);
    EXPECT_FLOAT_EQ(s, c.spacing);
    EXPECT_EQ(lines(conv.text)[1], strf("%.2f", c.spacing));
    // Wenner: a = |A - M| = one spacing.
    expectwritten(datalines(conv.text, 6, 1)[0][1], c.spacing, 4, "a");
  }
  // An "a" line after two measurements: only the later ones use its spacing;
  // a second "a" line is passed over.
  float s = 1;
  std::string t = "RESISTAR 100M\r\n" + pline(1, {1, 4, 2, 3, 1.0}) + pline(2, {2, 5, 3, 4, 1.0}) + "a=2m\r\n" +
                  pline(3, {1, 4, 2, 3, 1.0}) + "a=7m\r\n" + pline(4, {1, 4, 2, 3, 1.0});
  const Conversion conv = convert(padto(t, 500), 2, s);
  EXPECT_FLOAT_EQ(s, 2);
  const std::vector<std::vector<double>> d = datalines(conv.text, 6, 4);
  ASSERT_EQ(d.size(), 4u);
  const double x[] = {1.5, 2.5, 3, 3}, a[] = {1, 1, 2, 2};
  for (int i = 0; i < 4; ++i) {
    expectwritten(d[i][0], x[i], 4, "x");
    expectwritten(d[i][1], a[i], 4, "a");
    expectwritten(d[i][2], kTwoPi * a[i], 4, "value");
  }
}

TEST(ResistarImport, MeasurementTagsTitleAndDroppedPoints) {
  // P12 A1 B4 M2 N3 R10.5 as Wenner with spacing 1: A 0, B 3, M 1, N 2.
  float s = 1;
  std::string t = "RESISTAR\r\nl Profile 7 \r\nx ignored\r\nd2026-03-01\r\nl second title\r\nP12 A1 B4 M2 N3 R10.5\r\n";
  t += pline(13, {1, 4, 2, 3, 0}) + pline(14, {1, 4, 2, 3, -2});
  const Conversion conv = convert(padto(t, 500), 2, s);
  const std::vector<std::string> l = lines(conv.text);
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[0], "Profile 7 2026-03-01");
  EXPECT_EQ(l[2], "1");
  EXPECT_EQ(l[3], "1");
  EXPECT_EQ(l[4], "1");
  const std::vector<double> v = numbers(l[6]);
  ASSERT_EQ(v.size(), 3u);
  expectwritten(v[0], 1.5, 4, "x");
  expectwritten(v[1], 1.0, 4, "a");
  expectwritten(v[2], kTwoPi * 10.5, 4, "value");
  EXPECT_EQ(boxes(conv), std::vector<std::string>{
                             "There were 2 data points with zero or\nnegative resistivity which were dropped\nby this "
                             "conversion subroutine. Only the\nremaining 1 data points will be saved."});
  // Without "l" and "d" lines the title is the file's name.
  const Conversion named = convert(rstfile("", {{1, 4, 2, 3, 1}}), 2, s, "/data/run/survey1.rst");
  EXPECT_EQ(lines(named.text)[0], "survey1");
  EXPECT_TRUE(boxes(named).empty());
  // Nothing kept: nothing written, and that is said.
  const Conversion none = convert(rstfile("", {{1, 4, 2, 3, 0}, {2, 5, 3, 4, -1}}), 2, s);
  EXPECT_TRUE(none.text.empty());
  EXPECT_EQ(boxes(none), std::vector<std::string>{"None of the 2 measurements in the file\ncould be converted with "
                                                  "the chosen settings."});
}

TEST(ResistarImport, EachArraysLineByHand) {
  const double tp = kTwoPi;
  struct Case {
    const char* name;
    int array;
    float spacing;
    Rst m;
    double x, a, n, value;  // n NaN: no n column
  } const cases[] = {
      {"Wenner", 2, 2, {1, 4, 2, 3, 0.5}, 3, 2, NAN, tp * 2 * 0.5},
      {"pole-pole", 3, 1, {3, 99, 7, 8, 0.5}, 4, 4, NAN, tp * 4 * 0.5},
      {"pole-dipole", 5, 2, {1, 40, 3, 4, 0.5}, 3, 2, 2, tp * 0.5 / (1 / 4.0 - 1 / 6.0)},
      {"reverse pole-dipole", 5, 2, {6, 40, 4, 3, 0.5}, 7, 2, -2, tp * 0.5 / (1 / 4.0 - 1 / 6.0)},
      {"Wenner-Schlumberger", 1, 1, {1, 6, 3, 4, 7.5}, 2.5, 1, 2, 7.5},
      {"Wenner-Schlumberger, spacing floor", 1, 1, {1, 5, 3, 3, 7.5}, 2, 1, 2, 7.5},
      {"dipole-dipole", 4, 1, {2, 1, 3, 4, 0.5}, 1.5, 1, 1, tp * 0.5 / (1 - 0.5 - 0.5 + 1 / 3.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float s = c.spacing;
    const Conversion conv = convert(rstfile("", {c.m}), c.array, s);
    ASSERT_EQ(conv.count, 1);
    const std::vector<double> v = datalines(conv.text, 6, 1)[0];
    ASSERT_EQ(v.size(), std::isnan(c.n) ? 3u : 4u);
    expectwritten(v[0], c.x, 4, "x");
    expectwritten(v[1], c.a, 4, "a");
    if (!std::isnan(c.n)) expectwritten(v[2], c.n, 6, "n");
    expectwritten(v.back(), c.value, 4, "value");
  }
}

TEST(ResistarImport, CapacityAndReadBack) {
  // 12,005 measurements: the last four are not read.
  std::vector<Rst> many(12005, {1, 4, 2, 3, 1.0});
  float s = 1;
  EXPECT_EQ(convert(rstfile("", many), 2, s).count, 12001);

  // A dipole-dipole line of 24 datum points (B A M N), read back.
  std::vector<Rst> m;
  std::vector<StdDatum> expected;
  s = 2.5f;
  for (int n = 1; n <= 4; ++n)
    for (int b = 1; b <= 6; ++b) {
      const Rst x{b + 1, b, b + 1 + n, b + 2 + n, 0.1 * n + 0.01 * b};
      m.push_back(x);
      const double ra = 2.5 * (x.a - 1), rb = 2.5 * (x.b - 1), rm = 2.5 * (x.m - 1), rn = 2.5 * (x.n - 1);
      const double g = 1 / std::fabs(ra - rm) - 1 / std::fabs(ra - rn) - 1 / std::fabs(rb - rm) + 1 / std::fabs(rb - rn);
      expected.push_back({rb, 2.5, double(n), kTwoPi * x.r / g});
    }
  const Conversion conv = convert(rstfile("l Line 3\r\n", m), 4, s);
  readertest::Reader r;
  expectsame(expected, readstandard(conv.text, r));
}

}  // namespace
