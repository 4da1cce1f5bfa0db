// The SCINTREX SGD importer: records written by a small writer from the record table, surveys split by their records, each array's line, the IP headers, and a converted survey read back.
#include <cmath>
#include <cstring>

#include "importtestutil.h"

namespace {

using namespace importtest;

Conversion convert(const SgdFile& f) { return convsgdtext(bytes(f.b), isize(f.b), "/d/s.sgd"); }

std::vector<const ImportEvent*> prompts(const Conversion& c) {
  std::vector<const ImportEvent*> out;
  for (const ImportEvent& e : c.events)
    if (e.kind == ImportEvent::kOutput) out.push_back(&e);
  return out;
}

TEST(SgdImport, RunsOfDataRecordsAreSurveys) {
  SgdFile f;
  f.note().spacing(0, 1).survey("North line").data(10, 0, 1, -3, -4, 120).data(11, 0, 1, -3, -4, 130);
  f.label(17, "LINE2").other(0x1002, 24).other(0x1008, 108).data(20, 0, 1, -1, 2, 90);
  const Conversion c = convert(f);
  const std::vector<const ImportEvent*> p = prompts(c);
  ASSERT_EQ(p.size(), 2u);
  ASSERT_EQ(c.outputs.size(), 2u);
  EXPECT_EQ(p[0]->text,
            "Survey file number 1.\nThe following survey record was detected.\nNorth line - dipole-dipole array\nIt "
            "has 2 data points.\nYou will now need to enter the name of the\nfile to store the data in KALVORIN format.");
  EXPECT_EQ(p[1]->text.rfind("Survey file number 2.\nThe following survey record was detected.\nLINE2 - Wenner array\n", 0),
            0u);
  // xP1 10, dP2 1, dC1 -3, dC2 -4: x 8.5, a 1, n 3.
  const std::vector<std::string> l = lines(c.outputs[0]);
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[0], "North line - dipole-dipole array");
  EXPECT_EQ(l[1], "1.00000");
  EXPECT_EQ(l[2], "3");
  EXPECT_EQ(l[3], "2");
  EXPECT_EQ(l[4], "1");
  EXPECT_EQ(l[5], "0");
  EXPECT_EQ(l[6], strf("%12.3f  %12.3f  %12.3f  %12.3f", 8.5, 1.0, 3.0, 120.0));
  // Wenner: x the mean of the four, a the distance C1 to P1.
  EXPECT_EQ(lines(c.outputs[1])[6], strf("%12.3f  %12.3f  %12.3f", 20.5, 1.0, 90.0));
  // The file ends right after its data: the last survey, then identifier 0.
  const std::vector<std::string> t = linetexts(c);
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[t.size() - 2], "Unknown Record identifier 0");
  EXPECT_EQ(t.back(), "Reading of file completed. Total records read 9");
  EXPECT_EQ(boxes(c), std::vector<std::string>{"Reading of SGD file completed."});
}

TEST(SgdImport, ArrayLinesByHand) {
  struct Case {
    int type;
    float xp1, dp2, dc1, dc2;
    int code;
    std::vector<double> cols;  // standard arrays: x, a[, n]; general: electrode positions
  } const cases[] = {
      {12, 5, 1e7f, -2, 1e7f, 2, {4, 2}},
      {8, 5, 1, -2, 1e7f, 6, {4.5, 1, 2}},
      {8, 5, -1, 2, 1e7f, 6, {5.5, 1, -2}},
      {16, 5, 1, -2, 3, 7, {5.5, 1, 2}},
      {0, 10, 1, -3, -4, 3, {8.5, 1, 3}},
      {17, 10, 1, -1, 2, 1, {10.5, 1}},
      {32, 5, 0, -2, 0, 8, {4, 2}},
      {44, 5, 1e7f, -2, 1e7f, 11, {3, 5}},
      {64, 5, 1, -2, 1e7f, 11, {3, 5, 6}},
      {99, 5, 1, -2, 3, 11, {3, 8, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SgdFile f;
    f.note().spacing(c.type, 2).data(c.xp1, 0, c.dp2, c.dc1, c.dc2, 50);
    const Conversion conv = convert(f);
    ASSERT_EQ(conv.outputs.size(), 1u);
    const std::vector<std::string> l = lines(conv.outputs[0]);
    EXPECT_EQ(l[2], std::to_string(c.code));
    const size_t head = c.code == 8 ? 7 : c.code == 11 ? 9 : 6;
    if (c.code == 8) {
      EXPECT_EQ(l[3], "0.00000");
    }
    if (c.code == 11) {
      EXPECT_EQ(l[4], "Type of measurement (0=app. resistivity,1=resistance)");
    }
    std::string want;
    if (c.code == 11) {
      want = std::to_string(c.cols.size());
      for (double x : c.cols) want += strf("  %12.3f  %12.3f", x, 0.0);
      want += "  ";
    } else {
      for (double x : c.cols) want += strf("%12.3f  ", x);
    }
    ASSERT_GT(l.size(), head);
    EXPECT_EQ(l[head], want + strf("%12.3f", 50.0));
  }
}

TEST(SgdImport, IpHeadersAndValues) {
  struct Case {
    int domain, kind;
    const char* type;
    const char* unit;
    const char* params;
  } const cases[] = {{0, 0, "Chargeability", "msec", "40.00000 80.00000"},
                     {1, 1, "Phase angle", "mrad", "0.08000 0.00000"},
                     {1, 2, "Percent frequency effect", "0.01 FE", "0.08000 0.00000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Two windows: the record carries 2 values, or 4 in the frequency domain;
    // the IP value is the mean of the first two.
    std::vector<float> win = {3, 5};
    if (c.domain) win = {3, 5, 100, 100};
    SgdFile f;
    f.note().spacing(0, 1).ipwindows(c.domain, c.kind, 1, 1, {40, 80, 120, 160}).data(10, 0, 1, -3, -4, 120, win);
    const std::vector<std::string> l = lines(convert(f).outputs[0]);
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[5], "1");
    EXPECT_EQ(l[6], c.type);
    EXPECT_EQ(l[7], c.unit);
    EXPECT_EQ(l[8], c.params);
    EXPECT_EQ(l[9], strf("%12.3f  %12.3f  %12.3f  %12.3f %12.3f", 8.5, 1.0, 3.0, 120.0, 4.0));
  }
}

TEST(SgdImport, ConvertedSurveyReadsBack) {
  // A dipole-dipole survey of 24 datum points, spacing 2.
  SgdFile f;
  f.note().spacing(0, 2).survey("Read back");
  std::vector<StdDatum> expected;
  for (int n = 1; n <= 4; ++n)
    for (int k = 0; k < 6; ++k) {
      const float c2 = 2.0f * k, c1 = c2 + 2, p1 = c1 + 2.0f * n, rho = 50.0f + k + 10 * n;
      f.data(p1, 0, 2, c1 - p1, c2 - p1, rho);
      expected.push_back({c2, 2, double(n), rho});
    }
  const Conversion c = convert(f);
  ASSERT_EQ(c.outputs.size(), 1u);
  readertest::Reader r;
  expectsame(expected, readstandard(c.outputs[0], r));
}

}  // namespace
