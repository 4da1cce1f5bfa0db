// The PASI importer: the array named in the header, measurement lines and their limits, the lines of each array by hand, and a converted file read back.
#include <cmath>

#include "importtestutil.h"

namespace {

using namespace importtest;


// Runs PASI files written by pasifile through convpasitext, which takes no options: the array and
// the spacing both come from the file's header. The tests then look at the converted text, the
// message boxes and the listed lines. Expected values come from the distances between the
// electrodes, whose numbers start at 1, so electrode 1 lies at position 0.
Conversion convert(const std::string& file) { return convpasitext(bytes(file), isize(file), "/d/p.txt"); }

TEST(PasiImport, TheArrayOfTheHeader) {
  // Leading blanks and letter case do not matter, and the word need not be a full array name: "
  // pOther" is taken as pole-dipole, yet "P-D" is refused.
  struct Case {
    const char* value;
    int code;  // 0: refused
    const char* name;
  } const cases[] = {{"dipole", 3, "Dipole-dipole array"},   {"Pole-dipole", 6, "Pole-dipole array"},
                     {"  pOther", 6, "Pole-dipole array"},    {"wenner", 1, "Wenner array"},
                     {"Schlumberger", 0, nullptr},            {"Pole-pole", 6, "Pole-dipole array"},
                     {"P-D", 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Conversion conv = convert(pasifile(c.value, 1, {{1, 4, 2, 3, 1}}));
    if (c.code == 0) {
      EXPECT_TRUE(conv.text.empty());
      const std::vector<std::string> b = boxes(conv);
      ASSERT_EQ(b.size(), 1u);
      EXPECT_EQ(b[0].rfind("I do not recognise this array.\n", 0), 0u);
      EXPECT_NE(b[0].find("README"), std::string::npos);
      // A refused file has no text, so the line lookups below would index an empty list.
      continue;
    }
    EXPECT_EQ(lines(conv.text)[2], std::to_string(c.code));
    EXPECT_EQ(linetexts(conv)[2], c.name);
  }
  // The header's spacing is listed twice, first as it stands with its unit, then as the number
  // read from it.
  EXPECT_EQ(linetexts(convert(pasifile("Wenner", 2.5, {{1, 4, 2, 3, 1}}))),
            (std::vector<std::string>{"Reading PASI file /d/p.txt.", "Wenner", "Wenner array", "2.5 m",
                                      "Unit electrode spacing is 2.50", "Line 4 north", "Operator: K", "Converting Data",
                                      "1 4 2 3 1.00000", "Number of data points is 1"}));
  char line[] = "no equals sign";
  EXPECT_EQ(eqvalue(line), 0);
  EXPECT_STREQ(line, "no equals sign");
}

TEST(PasiImport, LinesOfEachArrayByHand) {
  const double tp = 2 * 3.14159;
  struct Case {
    const char* array;
    double s;
    Pasi m;
    // Electrode 99 stands for a distant B and does not enter the value: the pole-dipole rows use
    // only 1/2 - 1/4, giving 2 pi * 0.5 * 4 = 12.566. The sign of n tells the side: it is -1 when
    // M and N lie left of A.
    double x, a, n, value;  // n NaN: no n column
  } const cases[] = {
      {"Wenner", 2, {1, 4, 2, 3, 0.5}, 0, 2, NAN, tp * 0.5 / (1 / 2.0 - 1 / 4.0 - 1 / 4.0 + 1 / 2.0)},
      {"Wenner", 2, {2, 3, 1, 4, 0.5}, 0, 2, NAN, tp * 0.5 / (1 / 2.0 - 1 / 4.0 - 1 / 4.0 + 1 / 2.0)},
      {"Dipole", 1, {3, 2, 4, 5, 0.5}, 1, 1, 1, tp * 0.5 / (1 - 0.5 - 0.5 + 1 / 3.0)},
      {"Pole-dipole", 2, {5, 99, 6, 7, 0.5}, 6, 2, 1, tp * 0.5 / (1 / 2.0 - 1 / 4.0)},
      {"Pole-dipole", 2, {7, 99, 6, 5, 0.5}, 6, 2, -1, tp * 0.5 / (1 / 2.0 - 1 / 4.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.array);
    const Conversion conv = convert(pasifile(c.array, c.s, {c.m}));
    const std::vector<std::string> l = lines(conv.text);
    ASSERT_EQ(l.size(), 13u);
    EXPECT_EQ(l[0], "PASI survey Line 4 north");
    EXPECT_EQ(l[1], strf("%.2f", c.s));
    EXPECT_EQ(l[3], "1");
    // This 0 goes with x being the leftmost electrode in the Wenner and dipole rows: the dipole on
    // electrodes 2 to 5 has x = 1.
    EXPECT_EQ(l[4], "0");
    EXPECT_EQ(l[5], "0");
    EXPECT_EQ(l[7], "0");
    const std::vector<double> v = numbers(l[6]);
    ASSERT_EQ(v.size(), std::isnan(c.n) ? 3u : 4u);
    expectwritten(v[0], c.x, 5, "x");
    expectwritten(v[1], c.a, 5, "a");
    if (!std::isnan(c.n)) expectwritten(v[2], c.n, 5, "n");
    expectwritten(v.back(), c.value, 5, "value");
  }
}

TEST(PasiImport, MeasurementLimits) {
  // An electrode number 0 leaves the line out.
  const Conversion zero = convert(pasifile("Dipole", 1, {{0, 2, 3, 4, 1}, {1, 2, 3, 4, 1}}));
  EXPECT_EQ(zero.count, 1);
  EXPECT_EQ(lines(zero.text)[3], "1");
  // Only invalid lines: "No data." and nothing written.
  const Conversion none = convert(pasifile("Dipole", 1, {{0, 2, 3, 4, 1}, {1, -2, 3, 4, 1}}));
  EXPECT_TRUE(none.text.empty());
  EXPECT_EQ(boxes(none), std::vector<std::string>{"No data."});
  // The 10,001st valid measurement and the later ones are not read.
  std::vector<Pasi> many(10003, {1, 2, 3, 4, 1});
  // Index 10000 is the 10,001st line. Its leftmost electrode is 2, at position 1, while the other
  // lines start at 0, so its presence would show in the text.
  many[10000] = {2, 3, 4, 5, 9};
  const Conversion cap = convert(pasifile("Dipole", 1, many));
  EXPECT_EQ(cap.count, 10000);
  EXPECT_EQ(cap.text.find(strf("\n%.5f,", 1.0)), std::string::npos);  // no line starts at position 1
}

TEST(PasiImport, ConvertedFileReadsBack) {
  // A dipole-dipole line of 24 datum points, spacing 5 (pi is 3.14159 here).
  std::vector<Pasi> m;
  std::vector<StdDatum> expected;
  for (int n = 1; n <= 4; ++n)
    for (int b = 1; b <= 6; ++b) {
      // B A M N: the current pair's B leftmost.
      const Pasi x{b + 1, b, b + 1 + n, b + 2 + n, 0.2 + 0.05 * n + 0.01 * b};
      m.push_back(x);
      // For n = 1 and b = 1 the positions are A 5, B 0, M 10 and N 15. Then g is 1/5 - 1/10 - 1/10
      // + 1/15 = 1/15, and R = 0.26 gives 2 pi * 0.26 * 15, about 24.5.
      const double pa = 5.0 * (x.a - 1), pb = 5.0 * (x.b - 1), pm = 5.0 * (x.m - 1), pn = 5.0 * (x.n - 1);
      const double g = 1 / std::fabs(pa - pm) - 1 / std::fabs(pa - pn) - 1 / std::fabs(pb - pm) + 1 / std::fabs(pb - pn);
      expected.push_back({pb, 5, double(n), kTwoPi * x.r / g});
    }
  const Conversion conv = convert(pasifile("Dipole-dipole", 5, m));
  readertest::Reader r;
  expectsame(expected, readstandard(conv.text, r));
}

}  // namespace
