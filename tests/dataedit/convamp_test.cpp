// The ABEM SAS .amp importer: the header, measurements kept and left out, each array's line by hand along x and along y, spacing numbers, the borehole form, IP, refusals, odd fields, and converted files read back.
#include <cmath>

#include "importtestutil.h"

namespace {

using namespace importtest;

// Pi to five decimals on purpose: expected values are compared with printed ones, and a finer pi
// would move the fifth decimal, as 10 pi is 31.41590 with this constant and 31.41593 with the
// exact one.
constexpr double kPi = 3.14159;
// Coordinate that marks an electrode as absent; the borehole test counts an electrode as present
// when its x is below this value.
constexpr double kFar = 1e38;

// Builds the file in memory and runs the importer on it, so no test needs a file on disk; the path
// comes back in the progress text. The string f must outlive the call, because the importer gets a
// view of its bytes.
Conversion convert(const AmpHead& h, const std::vector<Amp>& m) {
  const std::string f = ampfile(h, m);
  return convamptext(bytes(f), isize(f), "/d/line.amp");
}

// A measurement with A, B, M, N on the x axis; current 100 mA, so that
// R = V / 0.1.
Amp onx(double a, double b, double m, double n, double v) {
  // Zeroing the whole record leaves y and z at 0, which puts the four electrodes on the x axis at
  // the surface.
  Amp x{};
  x.e[0][0] = a, x.e[1][0] = b, x.e[2][0] = m, x.e[3][0] = n;
  x.i = 100;
  x.v = v;
  return x;
}
// Works on a copy, so the caller's measurement stays as it was. Exchanging x and y keeps each
// distance, so gplane gives the same G for both directions.
Amp swapped(Amp x) {
  for (auto& e : x.e) std::swap(e[0], e[1]);
  return x;
}
// 1/rAM - 1/rAN - 1/rBM + 1/rBN in the (x, y) plane.
double gplane(const Amp& x) {
  // Rows 0 to 3 of e are A, B, M and N. No current electrode may share its place with a potential
  // electrode, or the division below gives infinity. Example: A 1, B 0, M 3, N 4 gives 1/2 - 1/3 -
  // 1/3 + 1/4 = 1/12.
  auto d = [&](int i, int j) { return std::hypot(x.e[i][0] - x.e[j][0], x.e[i][1] - x.e[j][1]); };
  return 1 / d(0, 2) - 1 / d(0, 3) - 1 / d(1, 2) + 1 / d(1, 3);
}

TEST(AmpImport, HeaderValuesAndLinesShown) {
  AmpHead h;
  h.array = 5;
  h.spacing = 2.5;
  h.topography = {{0, 0, 1.5}, {5, 0, 2.25}};
  const Conversion c = convert(h, {onx(1, 0, 3, 4, 0.5), onx(2, 1, 4, 5, 0.25)});
  const std::vector<std::string> l = lines(c.text);
  // Six header lines, two data lines, a four-line topography block from index 8 and five closing
  // lines.
  ASSERT_EQ(l.size(), 17u) << c.text;
  EXPECT_EQ(l[0], "Amp test line");
  EXPECT_EQ(l[1], "2.50");
  EXPECT_EQ(l[2], "3");  // dipole-dipole
  EXPECT_EQ(l[3], "2");
  EXPECT_EQ(l[4], "0");
  EXPECT_EQ(l[5], "0");  // no IP
  EXPECT_EQ(std::vector<std::string>(l.begin() + 8, l.begin() + 12),
            (std::vector<std::string>{"2", "2", "0.00000, 1.50000", "5.00000, 2.25000"}));
  const std::vector<std::string> shown = linetexts(c);
  // The path line, 25 header lines, the line announcing the data, one line for each of the two
  // measurements, and the end line. That puts the announcement at index 26.
  ASSERT_EQ(shown.size(), 1u + 25 + 1 + 2 + 1);
  EXPECT_EQ(shown[0], "Reading ABEM SAA400 file /d/line.amp.");
  EXPECT_EQ(shown[1], "Amp test line");
  EXPECT_EQ(shown[2], "Instrument: SAS4000");
  EXPECT_EQ(shown[10], "Electrode spacing: 2.5 m");
  EXPECT_EQ(shown[11], "Note 12");  // line 11 is not shown
  EXPECT_EQ(shown[26], "Converting 2 data points");
  EXPECT_EQ(shown[28], "Data point number 2/2");
  EXPECT_EQ(shown[29], "End converting data points");
  EXPECT_TRUE(boxes(c).empty());
  // Without topography points: "0".
  h.topography.clear();
  // With one measurement the data take index 6 alone, so the topography entry moves to index 7.
  EXPECT_EQ(lines(convert(h, {onx(1, 0, 3, 4, 0.5)}).text)[7], "0");
}

TEST(AmpImport, MeasurementsWithoutVoltageOrCurrentAreLeftOut) {
  AmpHead h;
  h.array = 5;
  Amp novolts = onx(1, 0, 3, 4, 0), nocurrent = onx(2, 1, 4, 5, 0.5);
  nocurrent.i = 0;
  // The good record stands between the two bad ones, so the scan must go on after a rejected
  // record and must also drop one at the end.
  const Conversion c = convert(h, {novolts, onx(3, 2, 5, 6, 0.5), nocurrent});
  EXPECT_EQ(c.count, 1);
  const std::vector<std::string> l = lines(c.text);
  EXPECT_EQ(l[3], "1");
  // Position 2 is electrode B of the middle record, its leftmost; the rejected records would have
  // given 0 and 1.
  EXPECT_EQ(numbers(l[6])[0], 2);
  // Nothing kept at all: the error box and no text.
  const Conversion none = convert(h, {novolts, nocurrent});
  EXPECT_TRUE(none.text.empty());
  EXPECT_EQ(boxes(none), std::vector<std::string>{"There has been some sort of error in the AMP file."});
}

// Each array's line with coordinates: the x-location, a (or the distance),
// n and the value c pi R / G with G from the geometry.
struct ArrayCase {
  const char* name;
  int number;  // instrument array number
  Amp m;
  std::vector<double> want;  // x, a[, n]; the value is appended
  // Multiplier in the expected value; unused for the equatorial array, which has its own formula
  // in expectline.
  double c;
  // Decimals with which n is written; without effect in rows that have no n.
  int ndecimals;
};
std::vector<ArrayCase> arraycases() {
  // Equatorial layout: A (0, 0), B (0, 2), M (3, 0), N (3, 2). Both dipoles are 2 long and lie
  // across the line, 3 apart. expectline has these sizes written in, so change both together.
  Amp eq{};
  eq.e[1][1] = 2, eq.e[2][0] = 3, eq.e[3][0] = 3, eq.e[3][1] = 2;
  eq.i = 100, eq.v = 0.5;
  // Electrodes at 1000 or -1000 play the remote ones. They are finite, so gplane still includes
  // their small terms in the expected value. A negative n means that the current electrode lies to
  // the right of the potential pair.
  return {
      {"Wenner alpha", 1, onx(0, 3, 1, 2, 0.5), {0, 1}, 2, 5},
      {"Wenner beta", 2, onx(1, 0, 2, 3, 0.5), {2, 1}, 3, 5},
      {"Wenner gamma", 3, onx(0, 2, 1, 3, 0.5), {1, 1}, 6, 5},
      {"pole-pole", 4, onx(2, -1000, 5, 1000, 0.5), {2, 3}, 2, 5},
      {"dipole-dipole", 5, onx(1, 0, 3, 4, 0.5), {0, 1, 2}, 2, 5},
      {"pole-dipole", 6, onx(0, 1000, 2, 3, 0.5), {0, 1, 2}, 2, 5},
      {"pole-dipole reversed", 6, onx(3, 1000, 1, 0, 0.5), {0, 1, -2}, 2, 5},
      {"Wenner-Schlumberger, current pair outside", 10, onx(0, 5, 2, 3, 0.5), {0, 1, 2}, 2, 4},
      {"Wenner-Schlumberger, reversed", 10, onx(2, 3, 0, 5, 0.5), {0, 1, 2}, 2, 5},
      {"equatorial", 8, eq, {0, 3}, 0, 5},
  };
}

// Checks the array code, the columns and the value of the first data line. It returns void because
// the ASSERT macros need that; a failed one leaves this function but not the calling test.
void expectline(const ArrayCase& c, const Conversion& conv) {
  const std::vector<std::string> l = lines(conv.text);
  // The equatorial header has one more line, the dipole length at index 3, which pushes the data
  // down by one.
  const size_t at = c.number == 8 ? 7 : 6;
  ASSERT_GT(l.size(), at) << conv.text;
  // Translates the instrument's array number into the code written to the output, for example 5 to
  // 3 and 10 to 7. The zeros at 0, 7 and 9 are fillers, and a case numbered above 10 needs a
  // longer table.
  EXPECT_EQ(l[2], std::to_string(std::vector<int>{0, 1, 4, 5, 2, 3, 6, 0, 8, 0, 7}[static_cast<size_t>(c.number)]));
  const std::vector<double> v = numbers(l[at]);
  ASSERT_EQ(v.size(), c.want.size() + 1) << l[at];
  for (size_t k = 0; k < c.want.size(); ++k) expectwritten(v[k], c.want[k], k == 2 ? c.ndecimals : 5, l[at]);
  // Comparing numbers cannot tell 2.0000 from 2.00000, so the text is searched too; the commas on
  // both sides fix the exact count of decimals.
  if (c.want.size() == 3) { EXPECT_NE(l[at].find(strf(",%.*f,", c.ndecimals, c.want[2])), std::string::npos) << l[at]; }
  // The current is in mA: 0.5 / (100 x 0.001) gives R = 5.
  const double r = c.m.v / (c.m.i * 0.001);
  double rho;
  if (c.number == 8) {
    EXPECT_EQ(l[3], "2.00000");  // the dipole length
    // b is the distance between the dipoles and cc the diagonal, sqrt(9 + 4) = 3.60555, with 4 as
    // the squared dipole length. With R = 5 the value is about 561.17.
    const double b = 3, cc = std::sqrt(b * b + 4);
    rho = 2 * kPi * b * cc * r / (cc - b);
  } else {
    // Wenner alpha has G = 1 - 1/2 - 1/2 + 1 = 1, so 2 x 3.14159 x 5 gives 31.4159.
    rho = c.c * kPi * r / gplane(c.m);
  }
  expectwritten(v.back(), rho, 5, "value");
}

TEST(AmpImport, EachArraysLineByHand) {
  for (const ArrayCase& c : arraycases()) {
    SCOPED_TRACE(c.name);
    AmpHead h;
    h.array = c.number;
    const Conversion conv = convert(h, {c.m});
    // Stops before expectline looks for a data line that would not be there.
    ASSERT_EQ(conv.count, 1);
    EXPECT_TRUE(boxes(conv).empty());
    expectline(c, conv);
  }
}

TEST(AmpImport, ALineAlongYIsConvertedAlongY) {
  for (const ArrayCase& c : arraycases()) {
    SCOPED_TRACE(c.name);
    AmpHead h;
    h.array = c.number;
    ArrayCase y = c;
    // Only the electrodes change; the wanted columns stay, since positions along y must come out
    // just as those along x did.
    y.m = swapped(c.m);
    const Conversion conv = convert(h, {y.m});
    // The box informs and does not stop the conversion: the line is still written and checked
    // below.
    EXPECT_EQ(boxes(conv), std::vector<std::string>{"This line appears to be orientated in\nthe y-direction. The "
                                                    "following conversion\nwill use the spacings in the y-direction."});
    expectline(y, conv);
  }
}

TEST(AmpImport, SpacingNumbersWithoutCoordinates) {
  AmpHead h;
  h.coordinates = false;
  h.spacing = 2;
  Amp m{};
  m.f[0] = 3, m.f[1] = 4, m.f[2] = 2;
  // The value column must be the instrument's own 123.5, not one worked out from V and I, where R
  // would be 10.
  m.i = 100, m.v = 1, m.rhoi = 123.5;
  h.array = 5;
  EXPECT_EQ(lines(convert(h, {m}).text)[6], "6.00000,4.00000,2.00000,123.50000");
  h.array = 1;
  // Position 3 and spacing number 4 are multiplied by the electrode spacing of 2, giving 6 and 8.
  EXPECT_EQ(lines(convert(h, {m}).text)[6], "6.00000,8.00000,123.50000");
}

TEST(AmpImport, IpBlockFromTheLastLine) {
  AmpHead h;
  h.array = 5;
  h.ip = true;
  Amp a = onx(1, 0, 3, 4, 0.5), b = onx(2, 1, 4, 5, 0.5), last = onx(3, 2, 5, 6, 0);
  a.w2 = 20, a.w3 = 40, a.m = 3.5;
  b.w2 = 30, b.w3 = 60, b.m = 4.25;
  last.w2 = 80, last.w3 = 160;  // left out (V = 0), but its windows count
  const std::vector<std::string> l = lines(convert(h, {a, b, last}).text);
  ASSERT_GT(l.size(), 10u);
  EXPECT_EQ(l[3], "2");
  // The four IP lines take indexes 5 to 8, so the data start at 9 instead of 6. Each data line
  // then ends with the IP value of its own record.
  EXPECT_EQ(std::vector<std::string>(l.begin() + 5, l.begin() + 9),
            (std::vector<std::string>{"1", "Chargeability", "msec", "80.00000,160.00000"}));
  EXPECT_EQ(numbers(l[9]).back(), 3.5);
  EXPECT_EQ(numbers(l[10]).back(), 4.25);
}

TEST(AmpImport, UnsupportedArrayIsSaidAfterTheSaveDialog) {
  AmpHead h;
  h.array = 7;
  const Conversion c = convert(h, {onx(1, 0, 3, 4, 0.5)});
  EXPECT_TRUE(c.text.empty());
  EXPECT_TRUE(boxes(c).empty());
  // The message travels in aftersave instead of among the boxes, so the caller can show it later;
  // the empty text says that there is nothing to write.
  ASSERT_EQ(c.aftersave.size(), 1u);
  EXPECT_EQ(c.aftersave[0].text, std::string("Array number 7 not supported at present!\n") + kImportSupportText);
  EXPECT_EQ(c.aftersave[0].caption, "Error Message");
}

TEST(AmpImport, FieldsWithLettersNeverStopTheScan) {
  // The instrument's value and an IP window written out as text: the line
  // is still read in place and the next ones stay aligned.
  AmpHead h;
  h.array = 5;
  h.ip = true;
  std::string f = ampfile(h, {onx(1, 0, 3, 4, 0.5), onx(2, 1, 4, 5, 0.5), onx(3, 2, 5, 6, 0.5), onx(4, 3, 6, 7, 0.5)});
  const std::string marks[] = {"1.#INF", "N/A", "inf", "NaN"};
  size_t at = f.find(" 99.0000");  // the instrument's value of each line
  for (const std::string& mark : marks) {
    ASSERT_NE(at, std::string::npos);
    // Replaces the seven characters of 99.0000 and keeps the blank before them as separator. The
    // marks differ in length, so the rest of the line shifts and fixed columns would fail.
    f.replace(at + 1, 7, mark);
    at = f.find(" 99.0000", at + 1);
  }
  const Conversion c = convamptext(bytes(f), isize(f), "/d/line.amp");
  ASSERT_EQ(c.count, 4) << c.text;
  // The leftmost electrodes are 0, 1, 2 and 3, so a scan that slipped by one field would show up
  // here.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(numbers(lines(c.text)[9 + static_cast<size_t>(i)])[0], i) << i;
  // Cursor that ampfield moves past each field it reads. Blanks and commas both separate fields;
  // 1.5e2 is a number in spite of its letter, while N/A gives NaN but is still consumed.
  int cur = 0;
  const std::string t = "  1.5e2,N/A -3e1 ";
  EXPECT_EQ(ampfield(bytes(t), cur, isize(t)), 150);
  EXPECT_TRUE(std::isnan(ampfield(bytes(t), cur, isize(t))));
  EXPECT_EQ(ampfield(bytes(t), cur, isize(t)), -30);
  EXPECT_EQ(ampfield(bytes(t), cur, isize(t)), 0);  // nothing left: 0
  EXPECT_EQ(cur, isize(t));
}

// Two boreholes at x 2 and 8 (electrodes at depths 1..6) and surface
// electrodes at 0..10; pole-pole and dipole measurements.
TEST(AmpImport, BoreholeSurveyListsAndValues) {
  auto point = [](double x, double z) { return std::array<double, 3>{x, 0, z}; };
  auto meas = [](std::array<double, 3> a, std::array<double, 3> b, std::array<double, 3> m, std::array<double, 3> n,
                 double v) {
    Amp x{};
    for (int k = 0; k < 3; ++k) x.e[0][k] = a[static_cast<size_t>(k)], x.e[1][k] = b[static_cast<size_t>(k)],
                                x.e[2][k] = m[static_cast<size_t>(k)], x.e[3][k] = n[static_cast<size_t>(k)];
    x.i = 100;
    x.v = v;
    return x;
  };
  const std::array<double, 3> far = {kFar, kFar, kFar};
  std::vector<Amp> m;
  // Ten neighbouring pairs from 0-1 to 9-10, which bring in the 11 surface electrodes.
  for (int j = 0; j < 10; ++j) m.push_back(meas(point(j, 0), far, point(j + 1, 0), far, 0.5 + 0.1 * j));
  // Each depth of one hole against each of the other: 36 records, so both lists must come out with
  // 6 electrodes however often one recurs.
  for (int k = 1; k <= 6; ++k)
    for (int q = 1; q <= 6; ++q) m.push_back(meas(point(2, k), far, point(8, q), far, 0.3 + 0.01 * k * q));
  m.push_back(meas(point(2, 1), point(2, 3), point(8, 2), point(8, 4), 0.05));
  m.push_back(meas(point(2, 2), far, point(8, 1), point(8, 5), 0.07));
  AmpHead h;
  h.array = 12;
  const Conversion c = convert(h, m);
  ASSERT_EQ(c.count, static_cast<int>(m.size()));
  const std::vector<std::string> l = lines(c.text);
  EXPECT_EQ(l[2], "12");
  // First line after the header. The surface block takes 2 + 11 lines and each borehole block 2 +
  // 6, hence the steps of 13 and 16.
  size_t at = 6;
  EXPECT_EQ(l[at], "Surface electrodes");
  EXPECT_EQ(l[at + 1], "11");
  EXPECT_EQ(l[at + 2], "0.00000, 0.0");
  EXPECT_EQ(l[at + 12], "10.00000, 0.0");
  at += 13;
  EXPECT_EQ(l[at], "Borehole 1 electrodes");
  EXPECT_EQ(l[at + 1], "6");
  EXPECT_EQ(l[at + 2], "2.00000, 1.00000");
  EXPECT_EQ(l[at + 7], "2.00000, 6.00000");
  EXPECT_EQ(l[at + 8], "Borehole 2 electrodes");
  EXPECT_EQ(l[at + 9], "6");
  EXPECT_EQ(l[at + 10], "8.00000, 1.00000");
  at += 16;
  EXPECT_EQ(l[at], "Measured data");
  // Each datum: its count, only the electrodes present, 4 pi R / G with the
  // images of the potential electrodes.
  auto term = [](const Amp& x, int c, int p) {
    const double dx = x.e[c][0] - x.e[p][0];
    // Direct distance plus the distance to the electrode mirrored at the surface. At zero depth
    // both are equal and the term is 2 / dx, so 4 pi R / G becomes the usual 2 pi R dx. y is left
    // out because each point here has y = 0.
    return 1 / std::hypot(dx, x.e[c][2] - x.e[p][2]) + 1 / std::hypot(dx, x.e[c][2] + x.e[p][2]);
  };
  for (size_t i = 0; i < m.size(); ++i) {
    SCOPED_TRACE(i);
    const Amp& x = m[i];
    const bool b = x.e[1][0] < kFar, n = x.e[3][0] < kFar;
    double g = term(x, 0, 2);
    if (b) g -= term(x, 1, 2);
    if (n) g -= term(x, 0, 3);
    if (b && n) g += term(x, 1, 3);
    const std::vector<double> v = numbers(l[at + 1 + i]);
    SCOPED_TRACE(l[at + 1 + i]);
    // B comes only together with N in this list, so b alone means four electrodes. A record with B
    // but no N would need another rule.
    const size_t ne = b ? 4 : n ? 3 : 2;
    ASSERT_EQ(v.size(), 2 + 2 * ne) << l[at + 1 + i];
    EXPECT_EQ(v[0], static_cast<double>(ne));
    EXPECT_EQ(v[1], x.e[0][0]);
    EXPECT_EQ(v[2], x.e[0][2]);
    const double value = 4 * kPi * (x.v / 0.1) / g;
    EXPECT_NEAR(v.back(), value, 1e-5 * value);  // worked out in single precision
  }
  EXPECT_EQ(l.size(), at + 1 + m.size() + 6);
  EXPECT_EQ(l.back(), "0");

  // The cross-borehole file reads back with the same electrodes and values.
  readertest::Reader r;
  ASSERT_EQ(r.text(c.text), 1) << r.ui.dump();
  ASSERT_EQ(r.s.mdata, static_cast<int>(m.size()));
  EXPECT_EQ(r.s.nsurfelec, 11);
  EXPECT_EQ(r.s.nbelectot, 12);
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const double value = numbers(l[at + 1 + d]).back();
    EXPECT_NEAR(r.s.ares[d], value, 1e-4 * value) << i;
    EXPECT_EQ(r.s.nelec[d], static_cast<int>(numbers(l[at + 1 + d])[0])) << i;
  }
}

TEST(AmpImport, ConvertedFileReadsBack) {
  // Dipole-dipole along y (x 7 for every electrode), spacing 1.5, n 1..4.
  const double s = 1.5;
  std::vector<Amp> m;
  std::vector<StdDatum> expected;
  for (int n = 1; n <= 4; ++n)
    for (int k = 0; k < 6; ++k) {
      const double b = k * s;
      Amp x = onx(b + s, b, b + s + n * s, b + 2 * s + n * s, 0.02 * n + 0.001 * k);
      // The position must be copied to y before x is overwritten with 7.
      for (auto& e : x.e) e[1] = e[0], e[0] = 7;
      m.push_back(x);
      expected.push_back({b, s, double(n), 2 * kPi * (x.v / 0.1) / gplane(swapped(x))});
    }
  AmpHead h;
  h.array = 5;
  h.spacing = s;
  const Conversion c = convert(h, m);
  ASSERT_EQ(c.count, 24);
  readertest::Reader r;
  expectsame(expected, readstandard(c.text, r));
}

TEST(AmpImport, LinesBeyondTheCapacityAreNotRead) {
  // 15,003 lines announced and given: 15,001 are read, the rest not.
  AmpHead h;
  h.array = 1;
  h.coordinates = false;
  std::vector<Amp> m(15003);
  for (size_t k = 0; k < m.size(); ++k) {
    m[k].f[0] = static_cast<double>(k), m[k].f[1] = 1;
    // Voltage and current must not be zero, or the records would be left out for that reason and
    // the count would prove nothing.
    m[k].i = 100, m[k].v = 0.5;
  }
  const Conversion c = convert(h, m);
  EXPECT_EQ(c.count, 15001);
  const std::vector<std::string> l = lines(c.text);
  EXPECT_EQ(l[3], "15001");
  // Records are numbered from 0, so the last one read has position 15000; the 0 on the line after
  // it shows that the data end there.
  EXPECT_EQ(numbers(l[6 + 15000])[0], 15000);
  EXPECT_EQ(l[6 + 15001], "0");
}

}  // namespace
