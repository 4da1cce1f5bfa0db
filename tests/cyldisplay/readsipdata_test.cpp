// readifilesip, data part: array codes and arrangements, the remote block,
// IP and spectral-IP blocks, time series, the cylinder block and the
// mid-point conversion, each read from a hand-written file text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/survey.h"
#include "cyldisplay/cylreadtestutil.h"

namespace {

using cylreadtest::CylReaderFixture;
using cylreadtest::generalblock;
using cylreadtest::head;
using cylreadtest::pairrow;
using cylreadtest::rows;
namespace hl = plat::headless;

// A general-array row of 4 electrodes laid out as dipole-dipole: C2, C1, P1, P2 at x .. x + 3.
std::string dipolerow(float x, float value) {
  char line[128];
  // C1 is written before C2, so x + 1 comes before x: for x = 0 the positions read 1, 0, 2, 3. The
  // 0 after each position is its z.
  std::snprintf(line, sizeof line, "4 %.3f 0 %.3f 0 %.3f 0 %.3f 0 %.2f\n", x + 1, x, x + 2, x + 3, value);
  return line;
}
// The same 21 rows serve arrangements 3 and 4, because four electrodes at equal steps fit both a
// dipole-dipole with a = 1, n = 1 and a Wenner Beta with a = 1. Only the arrangement number in the
// header differs.
std::string general4(int arrangement) {
  std::string t = head(generalblock(arrangement), 21);
  for (int i = 0; i < 21; ++i) t += dipolerow(static_cast<float>(i), 50.0f + static_cast<float>(i));
  return t;
}

// One file and what the reader must make of it. earray and earray2 are equal for the ordinary
// arrays; for the general array earray stays 11 and earray2 tells the arrangement.
struct ArrayCase {
  const char* name;
  std::string text;
  int earray, earray2;
  std::vector<std::string> shown;  // progress lines that must be drawn
};

// The code in the file is not always the code stored: 5 becomes 3, 2 becomes 4 and 3 becomes 5,
// while 1, 6, 7 and 8 stay. Wenner Beta, code 4, is turned into a dipole-dipole and so also ends
// as 5.
std::vector<ArrayCase> arraycases() {
  const std::string wenner = rows(21, 0, 1, 1);
  const std::string withn = rows(21, 0, 1, 1, 1, true);
  std::string general0 = head(generalblock(0), 21);
  for (int i = 0; i < 21; ++i) general0 += pairrow(static_cast<float>(i), 1 + static_cast<float>(i % 3));
  return {
      {"Wenner", head("1\n", 21) + wenner, 1, 1, {"Wenner array"}},
      {"WennerGamma", head("5\n", 21) + wenner, 3, 3, {"Wenner Gamma array"}},
      {"PolePole", head("2\n", 21) + wenner, 4, 4, {"Pole-pole array"}},
      {"DipoleDipole", head("3\n", 21) + withn, 5, 5, {"Dipole-dipole array"}},
      {"PoleDipole", head("6\n", 21) + withn, 6, 6, {"Pole-dipole array"}},
      {"Schlumberger", head("7\n", 21) + withn, 7, 7, {"Wenner-Schlumberger array"}},
      {"Equatorial", head("8\n2.5\n", 21) + wenner, 8, 8, {"Equatorial dipole-dipole"}},
      {"WennerBeta",
       head("4\n", 21) + wenner,
       5,
       5,
       {"Wenner Beta array", "Wenner Beta array translated into dipole-dipole array"}},
      {"GeneralWennerBeta",
       general4(4),
       11,
       5,
       {"General array", "Wenner Beta array", "Wenner Beta array translated into dipole-dipole array"}},
      {"GeneralDipole", general4(3), 11, 5, {"General array", "Dipole-dipole array arrangement"}},
      {"GeneralNonSpecific", general0, 11, 0, {"General array", "Non specific electrode arrangement"}},
  };
}

class ArrayCodes : public CylReaderFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ArrayCodes, CodeGivesArrayArrangementAndProgressText) {
  const ArrayCase c = arraycases()[static_cast<size_t>(GetParam())];
  // The test parameter is only an index into the table, so the trace has to carry the name of the
  // array that failed.
  SCOPED_TRACE(c.name);
  EXPECT_EQ(readtext(c.text), 0) << hl::transcripttext();
  // A return of 0 is not enough, since some refusals also return 0 and show only in a box.
  EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
  EXPECT_EQ(w.mdata, 21);
  EXPECT_EQ(w.earray, c.earray);
  EXPECT_EQ(w.earray2, c.earray2);
  for (const std::string& l : c.shown) EXPECT_TRUE(hasline(l)) << l << "\n" << hl::transcripttext();
  EXPECT_STREQ(w.filetitle, "Cylinder window test");
  // The title first at y = 8, the next line one line height + 1 below, both at x = 8.
  const auto d = drawn();
  ASSERT_GE(d.size(), 3u);
  EXPECT_EQ(d[0].text, "Cylinder window test");
  EXPECT_EQ(d[0].y, 8);
  EXPECT_EQ(d[1].text, "Minimum electrode spacing is    1.0.");
  EXPECT_EQ(d[1].y, 8 + 15);
  EXPECT_EQ(d[1].x, 8);
  // The closing line green, and the colour black again afterwards.
  const plat::TranscriptEntry done = line("Reading of file has been completed.");
  ASSERT_EQ(done.x, 8);
  EXPECT_EQ(done.colour, plat::rgb(0, 255, 0));
  EXPECT_EQ(plat::gettextcolor(dc), plat::kBlack);
  if (c.earray == 8) { EXPECT_FLOAT_EQ(w.dipolefac, 2.5f); }
}

// Must match the table: 0 to 10 for its eleven entries. A larger end would index past the vector,
// a smaller one would leave arrays untested.
INSTANTIATE_TEST_SUITE_P(Table, ArrayCodes, ::testing::Range(0, 11));

// Only the codes the data reader accepts: any other is refused in its words.
TEST_F(CylReaderFixture, ArrayCodesTheDataReaderRefusesAreRefused) {
  // 0 and 9 are the neighbours on either side of the codes 1 to 8 tested above.
  for (const int code : {9, 99, -1, 0}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(readtext(head(std::to_string(code) + "\n", 21) + rows(21, 0, 1, 1)), 1);
    EXPECT_EQ(w.mdata, 0);
    const std::vector<plat::TranscriptEntry> b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "Sorry, array number " + std::to_string(code) +
                             " is not supported./There might be a mistake in the array number");
  }
}

// ---- remote electrodes --------------------------------------------------------------------

TEST_F(CylReaderFixture, PoleDipoleWithoutRemoteBlockGetsTheAbsentMarkers) {
  EXPECT_EQ(readtext(head("6\n", 21) + rows(21, 0, 1, 1, 1, true)), 0) << hl::transcripttext();
  EXPECT_EQ(w.remoteflag, 0);
  // The markers have opposite signs, C2 far to the left and P2 far to the right. A float holds
  // both numbers exactly, so an exact comparison works.
  EXPECT_EQ(w.c2x, -999999.0f);
  EXPECT_EQ(w.c2y, -999999.0f);
  EXPECT_EQ(w.p2x, 999999.0f);
  EXPECT_EQ(w.p2y, 999999.0f);
  EXPECT_EQ(w.mdata, 21);
  EXPECT_TRUE(hasline("Total number of datum points is 21."));
}

TEST_F(CylReaderFixture, PolePoleRemoteBlockIsReadAndShownAtX10) {
  // Pole-pole has two remote electrodes, so the block carries a C2 and a P2 line before the one on
  // the geometric factor. The block stands directly after the array code.
  const std::string block =
      "2\nRemote electrodes specified\nC2 remote electrode X, Y and Z location\n-100.00,5.00,1.50\n"
      "P2 remote electrode X, Y and Z location\n200.00,-7.00,2.50\nExact geometric factor used\n";
  EXPECT_EQ(readtext(head(block, 21) + rows(21, 0, 1, 1)), 0) << hl::transcripttext();
  EXPECT_EQ(w.remoteflag, 1);
  EXPECT_FLOAT_EQ(w.c2x, -100);
  EXPECT_FLOAT_EQ(w.c2y, 5);
  EXPECT_FLOAT_EQ(w.c2z, 1.5f);
  EXPECT_FLOAT_EQ(w.p2x, 200);
  EXPECT_FLOAT_EQ(w.p2y, -7);
  EXPECT_FLOAT_EQ(w.p2z, 2.5f);
  EXPECT_EQ(line("Remote electrodes located at -100.00,5.00,1.50 and 200.00,-7.00,2.50.").x, 10);
  EXPECT_EQ(line("Exact geometric factor used").x, 10);
  EXPECT_EQ(w.mdata, 21);
}

TEST_F(CylReaderFixture, PoleDipoleRemoteBlockSetsP2ToZero) {
  const std::string block =
      "6\nRemote electrode specified\nC2 remote electrode X, Y and Z location\n-50.00,1.00,0.00\n"
      "Approximate geometric factor used\n";
  EXPECT_EQ(readtext(head(block, 21) + rows(21, 0, 1, 1, 2, true)), 0) << hl::transcripttext();
  EXPECT_EQ(w.remoteflag, 1);
  // With the block present, the P2 it does not give becomes 0, not the 999999 set when there is no
  // block at all.
  EXPECT_EQ(w.p2x, 0.0f);
  EXPECT_EQ(w.p2y, 0.0f);
  EXPECT_EQ(line("Remote electrode located at -50.00,1.00,0.00.").x, 10);
  EXPECT_TRUE(hasline("Approximate geometric factor used"));
}

TEST_F(CylReaderFixture, DipoleDipoleWithFarLineIsRefused) {
  const std::string block = "3\nFar electrodes\nC2\n-100,0,0\n";
  // This refusal returns 0. The box, the beep and the zero counts are what show that no data were
  // kept.
  EXPECT_EQ(readtext(head(block, 21) + rows(21, 0, 1, 1, 1, true)), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "This array does not have far electrodes!");
  EXPECT_EQ(boxes()[0].caption, "File Format Error");
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(w.mdata, 0);
  EXPECT_EQ(w.iss, 0);
}

// ---- IP blocks ------------------------------------------------------------------------------

struct IpCase {
  const char* line;
  int iptype;
  const char* shown;
};

class IpTypes : public CylReaderFixture, public ::testing::WithParamInterface<IpCase> {};

TEST_P(IpTypes, TypeLineDecidesTheIpType) {
  const IpCase c = GetParam();
  // The leading 1 marks ordinary IP data. Then come the type, the unit and the two numbers that
  // end in ippar1 and ippar2. Each data row needs an IP value as well, hence the tail ",7.5" given
  // to rows.
  const std::string ip = "1\n" + std::string(c.line) + "\nmsec\n0.12,1.0\n";
  EXPECT_EQ(readtext(head("1\n", 21, 0, ip) + rows(21, 0, 1, 1, 0, false, ",7.5")), 0) << hl::transcripttext();
  EXPECT_EQ(w.ipflag, 1);
  EXPECT_EQ(w.iptype, c.iptype);
  EXPECT_TRUE(hasline(c.shown));
  EXPECT_STREQ(w.ipunit, "msec");
  EXPECT_FLOAT_EQ(w.ippar1, 0.12f);
  EXPECT_FLOAT_EQ(w.ippar2, 1.0f);
  for (int i = 0; i < 21; ++i) EXPECT_FLOAT_EQ(w.measip[static_cast<size_t>(i)], 7.5f);
}

INSTANTIATE_TEST_SUITE_P(Lines, IpTypes,
                         ::testing::Values(IpCase{"Metal factor", 2, "IP values given in terms of metal factor"},
                                           IpCase{"Phase angle", 4, "IP values given in terms of Phase Angle"},
                                           IpCase{"Percent Frequency Effect", 3,
                                                  "IP values given in terms of Percent Frequency Effect"},
                                           IpCase{"Chargeability", 1, "IP values given in terms of chargeability"}));

// A spectral-IP file of three frequencies; datum i has the components
// (6, 8), (8, 0), (0, 9) (amplitudes 10, 8, 9), apparent resistivity 12.
std::string spectral(const std::string& componentsline) {
  // The leading 2 marks spectral data. No type, unit or time line follows, so the reader has to
  // fill iptype, ipunit and the two parameters by itself.
  std::string t = head("1\n", 21, 0,
                       "2\n" + componentsline +
                           "\nNumber of frequencies\n3\nFrequency values\n0.125\n1.0\n16.0\n");
  for (int i = 0; i < 21; ++i) t += std::to_string(i) + ".0,1.0,12.0, 6,8, 8,0, 0,9\n";
  return t;
}

TEST_F(CylReaderFixture, SpectralIpComponentsLineAndDerivedIpValue) {
  for (const auto& [text, form] : {std::pair{"Amplitude and phase components used", 2},
                                   std::pair{"Inphase and outphase components used", 1}}) {
    SCOPED_TRACE(text);
    // Puts a wrong unit in place before each read, so that the check for mV/V passes only if the
    // reader writes it. Otherwise the second round could pass on the unit left by the first.
    std::snprintf(w.ipunit, sizeof w.ipunit, "%s", "stale");
    EXPECT_EQ(readtext(spectral(text)), 0) << hl::transcripttext();
    EXPECT_EQ(w.ipflag, 2);
    EXPECT_EQ(w.sipform, form);
    EXPECT_EQ(w.iptype, 1);
    EXPECT_STREQ(w.ipunit, "mV/V");
    EXPECT_FLOAT_EQ(w.ippar1, 0.1f);
    EXPECT_FLOAT_EQ(w.ippar2, 1.0f);
    ASSERT_EQ(w.nfreq, 3);
    EXPECT_FLOAT_EQ(w.freqs[0], 0.125f);
    EXPECT_FLOAT_EQ(w.freqs[2], 16.0f);
    EXPECT_TRUE(hasline("Frequency domain spectral IP"));
    EXPECT_TRUE(hasline("Number of frequencies is 3."));
    EXPECT_TRUE(hasline("Frequency values are :-"));
    EXPECT_TRUE(hasline("   0.125 1.000 16.000"));
    // Each frequency fills a run of 21 entries: i + m is datum i at 1.0 and i + 2 m is datum i at
    // 16.0. sipmeas1 takes the first number of a pair and sipmeas2 the second, unchanged in both
    // forms.
    const size_t m = 21;
    for (size_t i = 0; i < m; ++i) {
      // The pair (8, 0) has size 8 whether it is read as amplitude and phase or as two components,
      // so both forms expect the same 0.5.
      EXPECT_FLOAT_EQ(w.measip[i], 0.5f) << i;  // (12 - 8) / 8
      EXPECT_FLOAT_EQ(w.sipmeas1[i], 6);
      EXPECT_FLOAT_EQ(w.sipmeas2[i], 8);
      EXPECT_FLOAT_EQ(w.sipmeas1[i + m], 8);
      EXPECT_FLOAT_EQ(w.sipmeas2[i + 2 * m], 9);
    }
  }
}

// ---- time series and the cylinder block --------------------------------------------------------

TEST_F(CylReaderFixture, ThreeTimeSeriesLandAtSeriesTimesMdata) {
  std::string t = head("1\n", 21) +
                  "Time sequence data\nNumber of time sections\n3\nTime unit\nDays\nSecond time\n2.5\nThird time\n"
                  "7.0\n";
  // Datum i at x = i, values 100 + i, 200 + i, 300 + i.
  for (int i = 0; i < 21; ++i) t += std::to_string(i) + ",1," + std::to_string(100 + i) + "," +
                                    std::to_string(200 + i) + "," + std::to_string(300 + i) + "\n";
  EXPECT_EQ(readtext(t), 0) << hl::transcripttext();
  ASSERT_EQ(w.ntime, 3);
  EXPECT_TRUE(hasline("Data set has 3 time series."));
  EXPECT_STREQ(w.timelabel, "Days");
  // The file gives times only for the second and third series; the first is the origin, 0.
  EXPECT_EQ(w.timevals[0], 0.0f);
  EXPECT_FLOAT_EQ(w.timevals[1], 2.5f);
  EXPECT_FLOAT_EQ(w.timevals[2], 7.0f);
  // One level of spacing 1, in order of position: datum at x = i is entry i.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 21; ++i)
      EXPECT_FLOAT_EQ(w.measval[static_cast<size_t>(i + k * 21)], static_cast<float>(100 * (k + 1) + i));
}

TEST_F(CylReaderFixture, CylinderBlockWithIgnoredElectrodeCount) {
  const std::string block =
      "Cylinder radius\n0.5000\nNumber of electrodes\n200\nType of measurement (Resistance=1,Resistivity=0)\n0\n";
  EXPECT_EQ(readtext(head("3\n", 21) + block + rows(21, 0, 1, 1, 1, true)), 0) << hl::transcripttext();
  EXPECT_EQ(w.cylflag, 1);
  EXPECT_FLOAT_EQ(w.cylradius, 0.5f);
  // The 200 is shown but not kept. A count that is kept would cap iss, so the 24 below comes from
  // the data alone.
  EXPECT_EQ(w.cylelec, 0);
  EXPECT_TRUE(hasline("Radius of cylinder is 0.500"));
  EXPECT_TRUE(hasline("Number of specified electrodes on cylinder is 200"));
  EXPECT_TRUE(hasline("Measurements given as apparent resistivity values."));
  // 21 dipole-dipole data, a = 1, n = 1 from 1 to 21: the last electrode at 21 + 3.
  EXPECT_EQ(w.iss, 24);
}

TEST_F(CylReaderFixture, CylinderBlockWithoutMeasurementLineMeansResistances) {
  // Data rows start right after the radius. The 21 data counted below show that looking for the
  // optional lines has not used up a row.
  EXPECT_EQ(readtext(head("3\n", 21) + "Cylinder\n1.25\n" + rows(21, 0, 1, 1, 1, true)), 0) << hl::transcripttext();
  EXPECT_EQ(w.cylflag, 1);
  EXPECT_TRUE(hasline("Measurements given as resistance values."));
  EXPECT_EQ(w.mdata, 21);
}

// ---- mid-point positions ---------------------------------------------------------------------

struct MidCase {
  // x is the mid-point written to the file. n is written only for codes 3, 6 and 7, and is 0 in
  // the other cases.
  int code;
  float x, a, n;
  float first;  // first electrode, worked by hand
};

class MidPoints : public CylReaderFixture, public ::testing::WithParamInterface<MidCase> {};

// The case datum is the leftmost of the file; its first electrode is xfirst.
TEST_P(MidPoints, MidPointBecomesFirstElectrode) {
  const MidCase c = GetParam();
  const bool withn = c.code == 3 || c.code == 6 || c.code == 7;
  std::string t = head(std::to_string(c.code) + "\n" + (c.code == 8 ? "1.0\n" : ""), 21, 1);
  char row[96];
  std::snprintf(row, sizeof row, withn ? "%.2f,%.2f,%.2f,50\n" : "%.2f,%.2f,50\n", c.x, c.a, c.n);
  if (!withn) std::snprintf(row, sizeof row, "%.2f,%.2f,50\n", c.x, c.a);
  t += row;
  // The other 20 data start at mid-point 20 with a = 1 and n = 1, which puts their first
  // electrodes at 18.5 or further right. The case datum, at 9 or less, therefore decides xfirst.
  t += rows(20, 20, 1, 1, 1, withn);
  EXPECT_EQ(readtext(t), 0) << hl::transcripttext();
  EXPECT_FLOAT_EQ(w.xfirst, c.first);
  EXPECT_TRUE(hasline("Position of mid-point of array is given."));
}

// Each first electrode is the mid-point less half the length of the array: 3a for Wenner, a for
// pole-pole and equatorial, (|n| + 1) a for pole-dipole, (2n + 1) a for Schlumberger and (n + 2) a
// for dipole-dipole. With a = 2 and n = 3 the last is 10, and 10 - 5 = 5.
INSTANTIATE_TEST_SUITE_P(Arrays, MidPoints,
                         ::testing::Values(MidCase{7, 10, 2, 3, 3},       // 10 - 7 x 1
                                           MidCase{1, 10, 2, 0, 7},       // 10 - 1.5 x 2
                                           MidCase{4, 10, 2, 0, 7},       // Wenner Beta as Wenner
                                           MidCase{5, 10, 2, 0, 7},       // Wenner Gamma as Wenner
                                           MidCase{2, 10, 2, 0, 9},       // pole-pole: 10 - 1
                                           MidCase{8, 10, 2, 0, 9},       // equatorial: 10 - 1
                                           MidCase{6, 10, 2, 3, 6},       // pole-dipole: 10 - 4 x 1
                                           MidCase{6, 10, 2, -3, 6},      // reverse pole-dipole: |n|
                                           MidCase{3, 10, 2, 3, 5}));     // dipole-dipole: 10 - 1 x 5

TEST_F(CylReaderFixture, ReverseNAcceptedForPoleDipoleOnly) {
  // One reverse datum at x = 0, then 20 forward ones from x = 1. The same rows go under both array
  // codes, so only the code decides whether n = -2 is accepted.
  const std::string data = "0,1,-2,80\n" + rows(20, 1, 1, 1, 1, true);
  EXPECT_EQ(readtext(head("6\n", 21) + data), 0) << hl::transcripttext();
  EXPECT_EQ(w.mdata, 21);
  EXPECT_EQ(w.ndatrev, 1);
  // One refused n drops the whole data set, so mdata goes from 21 to 0.
  EXPECT_EQ(readtext(head("3\n", 21) + data), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            "Datum point 1 has an n factor of -2.0!\nYou cannot have zero or negative apparent\nresistivity value.");
  EXPECT_EQ(w.mdata, 0);
}

}  // namespace
