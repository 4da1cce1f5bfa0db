// The BGS importer: each array's line against hand values, records passed over, the line direction, the topography list, and a converted file read back.
#include <cmath>

#include "importtestutil.h"

namespace {

using namespace importtest;

// The array type is passed in by the caller, unlike the .amp tests, which set it in the file
// header.
Conversion convert(const std::vector<Bgs>& m, int array) {
  const std::string f = bgsfile(m);
  return convbgstext(bytes(f), isize(f), "/d/bgs.dat", array);
}

// Electrodes on the x axis at z = 0.
Bgs onx(double r, double e1, double e2, double e3, double e4) {
  return {r, {{e1, 0, 0}, {e2, 0, 0}, {e3, 0, 0}, {e4, 0, 0}}};
}
// Factor for a potential pair E1, E2 and a current pair E3, E4. Electrodes at 1, 0, 2, 3 give 1 -
// 1/2 - 1/2 + 1/3 = 1/3, which is the factor 3 in the dipole-dipole row below.
double gfactor(const Bgs& b) {
  auto d = [&](int i, int j) { return std::hypot(b.e[i][0] - b.e[j][0], b.e[i][1] - b.e[j][1]); };
  return 1 / d(2, 0) - 1 / d(2, 1) - 1 / d(3, 0) + 1 / d(3, 1);
}

TEST(BgsImport, EachArraysLineByHand) {
  const double tp = 2 * 3.14159;
  const Bgs eq{0.5, {{3, 0, 0}, {3, 2, 0}, {0, 0, 0}, {0, 2, 0}}};
  struct Case {
    const char* name;
    int array;
    Bgs b;
    // For the pole arrays the value leaves out the remote electrode at 1000 or -1000: pole-pole is
    // 2 pi R x 4, without the small terms that gfactor would add.
    double x, a, n, value;  // n NaN: no n column
    int ndecimals;
  } const cases[] = {
      {"Wenner", 1, onx(0.5, 0, 6, 2, 4), 0, 2, NAN, tp * 0.5 / 0.5, 5},
      {"pole-pole", 2, onx(0.5, 0, 1000, 4, -1000), 0, 4, NAN, tp * 0.5 * 4, 5},
      {"dipole-dipole", 3, onx(0.5, 1, 0, 2, 3), 0, 1, 1, tp * 0.5 * 3, 5},
      {"pole-dipole", 6, onx(0.5, 2, 3, 0, -1000), 0, 1, 2, tp * 0.5 / (1 / 2.0 - 1 / 3.0), 5},
      {"reverse pole-dipole", 6, onx(0.5, 8, 7, 10, 1000), 7, 1, -2, tp * 0.5 / (1 / 2.0 - 1 / 3.0), 5},
      {"Wenner-Schlumberger, current pair outside", 7, onx(0.5, 2, 3, 0, 5), 0, 1, 2,
       tp * 0.5 / gfactor(onx(0.5, 2, 3, 0, 5)), 4},
      {"Wenner-Schlumberger, potential pair outside", 7, onx(0.5, 0, 5, 2, 3), 0, 1, 2,
       tp * 0.5 / gfactor(onx(0.5, 0, 5, 2, 3)), 5},
      {"equatorial", 8, eq, 0, 3, NAN, tp * 0.5 / gfactor(eq), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Conversion conv = convert({c.b}, c.array);
    ASSERT_EQ(conv.count, 1);
    const std::vector<std::string> l = lines(conv.text);
    const int head = c.array == 8 ? 7 : 6;
    // One data line and six closing lines follow the header, which is a line longer for the
    // equatorial array because of its dipole length.
    ASSERT_EQ(l.size(), static_cast<size_t>(head + 7));
    EXPECT_EQ(l[0], "BGS test line");
    EXPECT_EQ(l[2], std::to_string(c.array));
    if (c.array == 8) {
      EXPECT_EQ(l[3], "2.00000");
    }
    const std::vector<double> v = numbers(l[static_cast<size_t>(head)]);
    ASSERT_EQ(v.size(), std::isnan(c.n) ? 3u : 4u);
    expectwritten(v[0], c.x, 5, "x");
    expectwritten(v[1], c.a, 5, "a");
    if (!std::isnan(c.n)) {
      expectwritten(v[2], c.n, c.ndecimals, "n");
      // Looks at the text, since the parsed number would hide a wrong count of decimals.
      EXPECT_EQ(l[static_cast<size_t>(head)].find(strf(",%.*f,", c.ndecimals, c.n)) != std::string::npos, true);
    }
    expectwritten(v.back(), c.value, 5, "value");
    EXPECT_EQ(l[static_cast<size_t>(head + 1)], "0");  // all at z = 0: no topography
  }
  // The electrodes at 0, 2, 4 and 6 are 2 apart, and that distance becomes the spacing in the
  // header.
  EXPECT_EQ(lines(convert({onx(0.5, 0, 6, 2, 4)}, 1).text)[1], "2.00");
}

TEST(BgsImport, SkippedRecordsDirectionAndNothingKept) {
  // A record with R = 0 is passed over whole; the next is read aligned.
  const Conversion skip = convert({onx(0, 9, 9, 9, 9), onx(0.5, 1, 0, 2, 3)}, 3);
  EXPECT_EQ(skip.count, 1);
  expectwritten(numbers(lines(skip.text)[6])[3], 2 * 3.14159 * 0.5 * 3, 5, "value");
  // A line along y: y values are the positions.
  const Bgs ony{0.5, {{7, 1, 0}, {7, 0, 0}, {7, 2, 0}, {7, 3, 0}}};
  const std::vector<double> v = numbers(lines(convert({ony}, 3).text)[6]);
  expectwritten(v[0], 0, 5, "x");
  expectwritten(v[2], 1, 5, "n");
  // Coincident electrodes only: the format error.
  const Conversion none = convert({onx(0.5, 1, 1, 1, 1)}, 0);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(boxes(none), std::vector<std::string>{"Error in format of file\n/d/bgs.dat."});
  EXPECT_EQ(linetexts(convert({onx(0.5, 1, 0, 2, 3)}, 3)),
            (std::vector<std::string>{"Converting file /d/bgs.dat.", "BGS test line", "Dipole-dipole array",
                                      "Number of datum points is 1."}));
}

TEST(BgsImport, TopographyListsEachElectrodeOnce) {
  // Two dipole-dipole records with heights; E3 of the second lies 0.005
  // (within 0.01 x dmin = 0.01) from E4 of the first and counts as one.
  Bgs a = onx(0.5, 1, 0, 2, 3), b = onx(0.6, 2, 1, 3.005, 4);
  a.e[0][2] = 1;
  a.e[1][2] = 0.5;
  a.e[2][2] = 2;
  a.e[3][2] = 3;
  // Where two records give one electrode a height, the first stays: the list below has 3.0 at
  // position 3, not 3.5.
  b.e[0][2] = 2;
  b.e[1][2] = 1;
  b.e[2][2] = 3.5;
  b.e[3][2] = 4;
  const std::vector<std::string> l = lines(convert({a, b}, 3).text);
  ASSERT_GE(l.size(), 16u);
  EXPECT_EQ(l[8], "2");
  EXPECT_EQ(l[9], "5");
  const std::vector<std::string> want = {"0.00000, 0.50000", "1.00000, 1.00000", "2.00000, 2.00000",
                                         "3.00000, 3.00000", "4.00000, 4.00000"};
  // The list is sorted by position, although the first record names 1 before 0.
  EXPECT_EQ(std::vector<std::string>(l.begin() + 10, l.begin() + 15), want);
  std::vector<float> p, z;
  // With dmin 1 the limit is 0.01: 2.009 merges with 2.0, while 2.011 is new. The stored position
  // must stay 2.0, since 2.011 lies within the limit of 2.009. The returned count goes into the
  // next call.
  int n = addelec(1, 2.0f, 0, p, z, 0);
  n = addelec(1, 2.009f, 1, p, z, n);
  n = addelec(1, 2.011f, 1, p, z, n);
  EXPECT_EQ(n, 2);
}

TEST(BgsImport, ConvertedFileReadsBack) {
  std::vector<Bgs> m;
  std::vector<StdDatum> expected;
  for (int n = 1; n <= 4; ++n)
    for (int k = 0; k < 6; ++k) {
      const double s = 2.5, bx = s * k;
      // E2 is leftmost and E1 one spacing to its right; n spacings separate E1 from E3. For n = 1
      // and k = 0 the electrodes are at 2.5, 0, 5 and 7.5.
      const Bgs b = onx(0.1 * n + 0.01 * k, bx + s, bx, bx + s + n * s, bx + 2 * s + n * s);
      m.push_back(b);
      expected.push_back({bx, s, double(n), 2 * 3.14159 * b.r / gfactor(b)});
    }
  const Conversion conv = convert(m, 3);
  readertest::Reader r;
  expectsame(expected, readstandard(conv.text, r));
}

}  // namespace
