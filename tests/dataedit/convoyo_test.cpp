// The OYO McOhm importer: the header and its refusals, electrode codes, the suggested array, each array's line and the general form against hand values, and converted files read back.
#include <cmath>

#include "importtestutil.h"

namespace {

using namespace importtest;

// Builds small OYO files in memory with oyofile, passes them through convoyotext and compares the
// returned text, events and count with hand-computed values. OyoOptions carries data both ways:
// the tests set the array and the form in it, and the importer writes back the spacing and a
// suggested array. The last test feeds converted text to the program's own reader, so a layout the
// reader would misread also fails. Expected resistivities use pi cut to five decimals.
constexpr double kPi = 3.14159;

Conversion convert(const std::string& f, OyoOptions& opt) { return convoyotext(bytes(f), isize(f), "/d/oyo.dat", opt); }
// The options are local here, so tests that inspect what the importer writes back call the other
// overload. The field is ten times the spacing: the default 10 means 1.0.
Conversion convert(const std::vector<Oyo>& m, int array, int general = 0, double field = 10) {
  OyoOptions opt{array, general, 0};
  return convert(oyofile(m, field), opt);
}

// Codes of line 1 for electrode indices; remote for -1.
int code(int index) { return index < 0 ? 10001 : 1001 + index; }
// Takes zero-based indices in the order C1, C2, P1, P2, so an electrode's position is its index
// times the spacing.
Oyo meas(int c1, int c2, int p1, int p2, double r) { return {code(c1), code(c2), code(p1), code(p2), r}; }

TEST(OyoImport, HeaderLinesCodesAndSuggestedArray) {
  OyoOptions opt;
  const Conversion c = convert(oyofile({{1001, 1004, 1002, 1003, 0.5}}, 25), opt);
  EXPECT_EQ(linetexts(c), (std::vector<std::string>{"McOhm test line", "Line 1 used for measurements with 48 electrode.",
                                                    "Unit electrode spacing is    2.5.",
                                                    "Total number of data points is 1.",
                                                    "1  1001  1004  1002  1003  0.500"}));
  // Default options only read and list the file: count and spacing are filled in, but no converted
  // text is produced.
  EXPECT_TRUE(c.text.empty());
  EXPECT_EQ(c.count, 1);
  EXPECT_FLOAT_EQ(opt.spacing, 2.5f);

  EXPECT_EQ(oyoindex(2001, 24, 24, 0), 24);
  EXPECT_EQ(oyoindex(1024, 24, 24, 0), 23);
  EXPECT_EQ(oyoindex(-1, 24, 24, 0), -1);
  // The electrodes of the earlier lines come first: 24 + 24 + 10 = 58, and electrode 5 adds 4,
  // giving 62.
  EXPECT_EQ(oyoindex(3005, 24, 24, 10), 62);
  // Codes and line counts of a damaged file are held to a bound instead of overflowing.
  EXPECT_EQ(oyoindex(2147480648, 1000000, 2147483647, 2147483647), 1 << 24);
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int.
  EXPECT_EQ(oyoindex(-2147483647 - 1, 24, 24, 0), -(1 << 24));

  // 10001 marks a remote electrode: with only C2 remote the suggestion is 6 (pole-dipole), with C2
  // and P2 both remote it is 2 (pole-pole).
  const std::pair<Oyo, int> suggested[] = {
      {{1001, 10001, 1002, 1003, 1}, 6}, {{1004, 1001, 1003, 1002, 1}, 7}, {{1001, 1004, 1002, 1003, 1}, 5},
      {{1001, 10001, 1002, 10001, 1}, 2}, {{1002, 1001, 1003, 1004, 1}, 3},
  };
  for (const auto& [m, array] : suggested) {
    OyoOptions o;
    convert(oyofile({m}), o);
    EXPECT_EQ(o.array, array) << m.c1 << " " << m.c2 << " " << m.p1 << " " << m.p2;
  }
}

TEST(OyoImport, RefusalsOfTheHeader) {
  const std::vector<Oyo> one = {{1001, 1004, 1002, 1003, 0.5}};
  struct Case {
    std::string file;
    const char* box;
    int count;  // measurements read after the box
  } const cases[] = {
      {oyofile(one, 10, 0), "Error in number of electrodes.\nNegative or zero number of electrodes!", 0},
      {oyofile(one, 10, 48, 0), "Error in number of measurements\nwhich was found to be 0.", 0},
      {oyofile(one, 10, 48, 7501), "Error in number of measurements\nwhich was found to be 7501.", 0},
      {oyofile(one, 0),
       "Error in unit electrode spacing.\nThe electrode spacing is given as 0.00!\nIt must be a non-zero positive "
       "value.\nThe program will now assume that it is 1.0m.\nIf this value is not correct, please\nchange it in the "
       "following dialog box.",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    OyoOptions opt;
    const Conversion conv = convert(c.file, opt);
    ASSERT_EQ(conv.events.size() > 0, true);
    EXPECT_EQ(boxes(conv), std::vector<std::string>{c.box});
    EXPECT_EQ(conv.count, c.count);
    // Only the zero-spacing case goes on to read its measurement, so only there is the assumed 1.0
    // checked.
    if (c.count) { EXPECT_FLOAT_EQ(opt.spacing, 1.0f); }
  }
  // A spacing of 0 converts on with 1.0.
  const Conversion on = convert(one, 1, 0, 0);
  EXPECT_EQ(lines(on.text)[1], "1.0000");
  // 499 bytes: refused before reading.
  std::string small = oyofile(one, 10, 48, -1, 499);
  OyoOptions opt;
  EXPECT_EQ(boxes(convert(small, opt)), std::vector<std::string>{"Error in reading file\n/d/oyo.dat.\nSize is 499 bytes."});
}

TEST(OyoImport, EachArraysLineByHand) {
  // Unit spacing 2.5 (field 25), R = 0.5; factors from the textbook
  // formulae of each array with a = sep x s.
  const double s = 2.5, r = 0.5;
  struct Case {
    const char* name;
    int array;
    Oyo m;
    // In the reversed row the integer part of -5 / 2 gives n = -2, while the factor keeps the true
    // distances 5s and 7s. The expected x of 3s equals half of (2 + 1) * 2 = 6 units, counted from
    // electrode 0.
    double x, a, n, rho;  // n NaN: no n column
  } const cases[] = {
      {"Wenner", 1, meas(0, 3, 1, 2, r), 1.5 * s, s, NAN, 2 * kPi * s * r},
      {"Wenner beta", 4, meas(1, 0, 2, 3, r), 1.5 * s, s, NAN, 6 * kPi * s * r},
      {"Wenner gamma", 5, meas(0, 2, 1, 3, r), 1.5 * s, s, NAN, 3 * kPi * s * r},
      {"pole-pole", 2, meas(2, -1, 5, -1, r), 2 * s + 1.5 * s, 3 * s, NAN, 2 * kPi * 3 * s * r},
      {"dipole-dipole n 2", 3, meas(1, 0, 3, 4, r), 2 * s, s, 2, kPi * 2 * 3 * 4 * s * r},
      {"pole-dipole n 2", 6, meas(0, -1, 2, 3, r), 1.5 * s, s, 2, 2 * kPi * 2 * 3 * s * r},
      // p1 - c1 = -5, sep 2: n -2; factor 2 pi / (1/5s - 1/7s).
      {"pole-dipole reversed", 6, meas(7, -1, 2, 0, r), 3 * s, 2 * s, -2, 2 * kPi * r / (1 / (5 * s) - 1 / (7 * s))},
      {"Wenner-Schlumberger n 2", 7, meas(0, 5, 2, 3, r), 2.5 * s, s, 2, kPi * 2 * 3 * s * r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Conversion conv = convert({c.m}, c.array, 0, 25);
    const std::vector<std::string> l = lines(conv.text);
    // Six header lines, then the single measurement at index 6, then five closing lines. The 1 at
    // index 4 goes with x being a midpoint: Wenner on electrodes 0 to 3 gives 1.5s.
    ASSERT_EQ(l.size(), 12u) << conv.text;
    EXPECT_EQ(l[0], "McOhm test line");
    EXPECT_EQ(l[1], "2.5000");
    EXPECT_EQ(l[2], std::to_string(c.array));
    EXPECT_EQ(l[3], "1");
    EXPECT_EQ(l[4], "1");
    EXPECT_EQ(l[5], "0");
    const std::vector<double> v = numbers(l[6]);
    ASSERT_EQ(v.size(), std::isnan(c.n) ? 3u : 4u) << l[6];
    expectwritten(v[0], c.x, 5, "x");
    expectwritten(v[1], c.a, 5, "a");
    if (!std::isnan(c.n)) expectwritten(v[2], c.n, 4, "n");
    // The value is taken from the end because an n column moves it from index 2 to index 3.
    expectwritten(v.back(), c.rho, 2, "value");
  }
  // The layout of a line: x and a in 11 places, the value in 9.
  EXPECT_EQ(lines(convert({meas(0, 3, 1, 2, r)}, 1, 0, 25).text)[6], "    3.75000,     2.50000,      7.85");
}

TEST(OyoImport, GeneralFormElectrodesAndValue) {
  const double s = 1.0, r = 0.25;
  struct Case {
    const char* name;
    int array;
    Oyo m;
    std::vector<double> x;  // electrodes written, in order
    // The sum is 1/C1P1 - 1/C1P2 - 1/C2P1 + 1/C2P2, without the terms of dropped electrodes. For
    // the dipole-dipole row it is 1/12, so the value is 2 pi * 0.25 * 12 = 18.85.
    double g;               // geometric factor of those electrodes
    int subtype;
  } const cases[] = {
      {"dipole-dipole", 3, meas(1, 0, 3, 4, r), {1, 0, 3, 4}, 1 / 2.0 - 1 / 3.0 - 1 / 3.0 + 1 / 4.0, 3},
      {"pole-pole choice drops C2 and P2", 2, meas(2, 9, 5, 8, r), {2, 5}, 1 / 3.0, 2},
      {"pole-dipole choice drops C2", 6, meas(0, 9, 2, 3, r), {0, 2, 3}, 1 / 2.0 - 1 / 3.0, 6},
      {"non-specific, all four", 9, meas(0, 5, 2, 3, r), {0, 5, 2, 3}, 1 / 2.0 - 1 / 3.0 - 1 / 3.0 + 1 / 2.0, 0},
      {"non-specific, P2 only", 9, meas(0, -1, 2, 3, r), {0, 2, 3}, 1 / 2.0 - 1 / 3.0, 0},
      {"non-specific, two electrodes", 9, meas(4, -1, 1, -1, r), {4, 1}, 1 / 3.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Array 9 has no standard layout here: it comes out in the general form even with the general
    // option at 0.
    const Conversion conv = convert({c.m}, c.array, c.array == 9 ? 0 : 1, 10 * s);
    const std::vector<std::string> l = lines(conv.text);
    // Three more header lines than the standard form (the subtype, the measurement-type label and
    // its value) move the count to index 6 and the data to index 9.
    ASSERT_EQ(l.size(), 15u) << conv.text;
    EXPECT_EQ(l[2], "11");
    EXPECT_EQ(l[3], std::to_string(c.subtype));
    EXPECT_EQ(l[4], "Type of measurement (0=app. resistivity,1=resistance)");
    EXPECT_EQ(l[5], "0");
    EXPECT_EQ(l[6], "1");
    const std::vector<double> v = numbers(l[9]);
    // A line holds the electrode count, an x and z pair per electrode, and the value: 1 + 8 + 1 =
    // 10 numbers for four electrodes.
    ASSERT_EQ(v.size(), 2 + 2 * c.x.size()) << l[9];
    EXPECT_EQ(v[0], static_cast<double>(c.x.size()));
    for (size_t e = 0; e < c.x.size(); ++e) {
      EXPECT_DOUBLE_EQ(v[1 + 2 * e], c.x[e] * s);
      EXPECT_DOUBLE_EQ(v[2 + 2 * e], 0);
    }
    expectwritten(v.back(), 2 * kPi * r / std::fabs(c.g), 2, "value");
  }
  // Coincident electrodes give no finite value: left out and not counted,
  // in the general and the standard form.
  for (int general : {0, 1}) {
    // The first measurement has C1 and P1 both on electrode 1, a distance of zero; the second is
    // valid and must survive alone.
    const Conversion conv = convert({meas(1, 0, 1, 2, 0.5), meas(1, 0, 2, 3, 0.5)}, 3, general);
    EXPECT_EQ(conv.count, 1);
    EXPECT_EQ(lines(conv.text)[general ? 6 : 3], "1");
    EXPECT_EQ(conv.text.find("inf"), std::string::npos);
  }
}

TEST(OyoImport, ConvertedFilesReadBack) {
  // Dipole-dipole on 24 electrodes of cable line 1 and line 2 (k1 = 12),
  // spacing 2.
  const double s = 2.0;
  std::vector<Oyo> m;
  std::vector<StdDatum> expected;
  auto linecode = [](int index) { return index < 12 ? 1001 + index : 2001 + index - 12; };
  for (int n = 1; n <= 4; ++n)
    for (int c2 = 0; c2 + 3 + n < 24 && c2 < 6; ++c2) {
      const int c1 = c2 + 1, p1 = c1 + n, p2 = p1 + 1;
      // Values of some hundreds: the file holds two decimals.
      const double r = 20 + c2 + 10 * n;
      m.push_back({linecode(c1), linecode(c2), linecode(p1), linecode(p2), r});
      // C2 is the leftmost electrode, and the comparison uses its position rather than the
      // midpoint written in the file. For n = 1 and c2 = 0, R is 30 and the value is pi * 6 * 2 *
      // 30, about 1131.
      expected.push_back({c2 * s, s, double(n), kPi * n * (n + 1) * (n + 2) * s * r});
    }
  ASSERT_GE(m.size(), 20u);
  OyoOptions opt{3, 0, 0};
  const std::string f = oyofile(m, 10 * s, 12);
  const Conversion dd = convert(f, opt);
  ASSERT_EQ(dd.count, static_cast<int>(m.size()));
  readertest::Reader r;
  expectsame(expected, readstandard(dd.text, r));

  // The general form of the same measurements.
  OyoOptions gen{3, 1, 0};
  const Conversion g = convert(f, gen);
  readertest::Reader rg;
  ASSERT_EQ(rg.text(g.text), 1) << rg.ui.dump();
  ASSERT_EQ(rg.s.mdata, static_cast<int>(m.size()));
  std::vector<std::pair<double, double>> want, got;
  for (const StdDatum& e : expected) want.push_back({e.left, e.value});
  for (int i = 0; i < rg.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    // The reader holds electrode positions in units of the spacing, counted from xfirst, so they
    // are scaled back to distances first.
    const double left = rg.s.xfirst + rg.s.unitspac * std::min({rg.s.xc1[d], rg.s.xc2[d], rg.s.xp1[d], rg.s.xp2[d]});
    got.push_back({left, rg.s.ares[d]});
  }
  // Sorting both lists makes the check independent of the reader's order. Measurements sharing a
  // left position differ in value, since R and the factor both grow with n.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-4) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 2e-4 * want[i].second) << i;
  }
}

}  // namespace
