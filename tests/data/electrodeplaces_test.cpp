// The places of the electrodes at the reader's own level: round a cylinder
// the data wrap to its electrodes and are refused only where two electrodes
// meet; one place is closer than a thousandth of the unit spacing; the
// approximate factor stores ratios of 1 whatever its placeholders; a datum is
// named by its number in the file after others were dropped; positions that
// no float holds in unit spacings are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "data/reader.h"
#include "data/textscan.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

// Dipole-dipole resistances (a = 1, n = 1 .. nmax) from every electrode of
// a ring of the given count, as the file numbers them from position 0, with
// the declared number of electrodes.
std::string ring(int electrodes, int nmax, int declared) {
  std::string body;
  int count = 0;
  for (int n = 1; n <= nmax; ++n)
    for (int x = 0; x < electrodes; ++x, ++count) body += std::to_string(x) + ",1," + std::to_string(n) + ",0.5\n";
  return "Core\n1.0\n3\n" + std::to_string(count) + "\n0\n0\nCylinder\n0.05\nNumber of electrodes\n" +
         std::to_string(declared) + "\nType\n1\n" + body + "0\n0\n0\n0\n0\n";
}

// Readings that go round the ring from each of its electrodes read as the
// cylinder modelling wraps them (positions up to 18 on 12 electrodes); on
// 4 electrodes the n = 2 reading from electrode 1 puts P2 (position 5) on
// C2 (position 1), and the set is refused there.
TEST(ReaderElectrodePlaces, CylinderReadingsWrapRoundTheRingUntilTwoElectrodesMeet) {
  Reader round;
  ASSERT_EQ(round.text(ring(12, 4, 12)), 1) << round.ui.dump();
  EXPECT_EQ(round.s.iss, 12);
  EXPECT_EQ(round.s.mdata, 48);

  Reader four;
  EXPECT_EQ(four.text(ring(4, 5, 4)), 0);
  EXPECT_EQ(four.s.mdata, 0);
  EXPECT_NE(four.ui.findbox("Error in datum point 5!\nThe C2 and P2 electrodes are both\nat electrode 1 of the cylinder."),
            nullptr)
      << four.ui.dump();
}

// A pole-pole line (a = 1, x 0 .. 23) with the remote block.
std::string polepole(const std::string& block, float spacing = 1.0f) {
  std::string body;
  for (int i = 0; i < 24; ++i) body += std::to_string(i) + ",1,60\n";
  return stdhead(2, 24, spacing, block) + body;
}

// A remote C2 0.0005 unit spacings from P1 of datum 6 is at its place; one
// 0.002 off is not, and reads with the warning about close electrodes.
TEST(ReaderElectrodePlaces, OnePlaceIsCloserThanAThousandthOfTheSpacing) {
  Reader at;
  EXPECT_EQ(at.text(polepole("Far electrodes\nC2\n6.0005,0,0\nP2\n-300,0,0\nExact\n")), 0);
  EXPECT_NE(at.ui.findbox("Error in datum point 6!\nThe P1 and remote C2 electrodes are both\nlocated at 6.00,0.00."),
            nullptr)
      << at.ui.dump();
  Reader beside;
  EXPECT_EQ(beside.text(polepole("Far electrodes\nC2\n6.002,0,0\nP2\n-300,0,0\nExact\n")), 1) << beside.ui.dump();
  EXPECT_NE(beside.ui.findbox("far electrodes is less than 2.5 times"), nullptr);
  for (int i = 0; i < beside.s.mdata; ++i) EXPECT_TRUE(std::isfinite(beside.s.ares[static_cast<size_t>(i)])) << i;
}

// Placeholders of an approximate factor, both remote electrodes at one
// place far off: the values stay as given and every stored ratio is 1.
// The same place with the exact factor is refused.
TEST(ReaderElectrodePlaces, TheApproximateFactorStoresRatiosOfOne) {
  Reader r;
  ASSERT_EQ(r.text(polepole("Far electrodes\nC2\n-999999,0,0\nP2\n-999999,0,0\nApproximate\n")), 1) << r.ui.dump();
  for (int i = 0; i < r.s.mdata; ++i) {
    EXPECT_EQ(r.s.gfactor[static_cast<size_t>(i)], 1.0f) << i;
    EXPECT_EQ(r.s.ares[static_cast<size_t>(i)], 60.0f) << i;
  }
  Reader exact;
  EXPECT_EQ(exact.text(polepole("Far electrodes\nC2\n-999999,0,0\nP2\n-999999,0,0\nExact\n")), 0);
  EXPECT_NE(exact.ui.findbox("The remote C2 and remote P2 electrodes are both\nlocated at -999999.00,0.00."), nullptr)
      << exact.ui.dump();
}

// Far off in unit spacings of 0.01, the remote electrode has no float place.
TEST(ReaderElectrodePlaces, ARemoteElectrodeBeyondTheFloatRangeIsRefused) {
  Reader batch(testcapacity(), 1);
  EXPECT_EQ(batch.text(polepole("Far electrodes\nC2\n3e38,0,0\nP2\n-300,0,0\nExact\n", 0.01f)), 0);
  EXPECT_EQ(batch.ui.redlines(), std::vector<std::string>{"There is a problem in reading the remote electrode locations!"})
      << batch.ui.dump();
}

// A general-array line whose electrodes stand 3e38 high: the distances
// between them are fine, their heights in unit spacings of 0.1 no float.
TEST(ReaderElectrodePlaces, GeneralArrayHeightsBeyondTheFloatRangeAreRefused) {
  std::string body;
  for (int x = 0; x < 24; ++x)
    body += "4 " + std::to_string(x + 1) + " 3e38 " + std::to_string(x) + " 3e38 " + std::to_string(x + 2) +
            " 3e38 " + std::to_string(x + 3) + " 3e38 100\n";
  Reader r;
  EXPECT_EQ(r.text("General\n0.1\n11\n3\nType of measurement (0=app. resistivity,1=resistance)\n0\n24\n1\n0\n" + body +
                   "0\n0\n0\n0\n0\n"),
            0);
  EXPECT_NE(r.ui.findbox("There is a problem in reading data point 1!"), nullptr) << r.ui.dump();
}

// A cross-borehole datum is named by its line in the file when a datum
// before it was dropped as suspicious (a negative value): the fourth, not
// the third of the data kept.
TEST(ReaderElectrodePlaces, ADatumIsNamedByItsNumberInTheFile) {
  Reader r(testcapacity(), 1);
  std::string t;
  {
    std::FILE* f = std::fopen(KAL_FIXTURES_DIR "/borehole_two.dat", "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    t.assign(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
  }
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"8.0 4.0 61.000", "8.0 4.0 -61.000"},
                                 {"4 2.0 1.0 8.0 4.0 2.0", "4 2.0 1.0 8.0 4.0 2.5"}}) {
    const size_t at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
  }
  EXPECT_EQ(r.text(t), 0);
  const std::vector<std::string> red = r.ui.redlines();
  ASSERT_EQ(red.size(), 2u) << r.ui.dump();
  EXPECT_EQ(red[0], "Error in location of the P1 electrode for datum point 4.");
  EXPECT_EQ(red[1], "There is no surface or borehole electrode at X-loc. 2.50, Z-loc. 2.00.");
}

}  // namespace

// The two lines of an equatorial dipole-dipole survey at one place: C2 on
// C1 and P2 on P1 in every reading.
TEST(ReaderElectrodePlaces, AnEquatorialDipoleLengthOfZeroIsRefused) {
  for (const char* length : {"0", "0.0004"}) {
    SCOPED_TRACE(length);
    std::string body;
    for (int i = 0; i < 24; ++i) body += std::to_string(i) + ",1,60\n";
    Reader batch(testcapacity(), 1);
    EXPECT_EQ(batch.text(stdhead(8, 24, 1.0f, std::string(length) + "\n") + body), 0);
    const std::vector<std::string> red = batch.ui.redlines();
    ASSERT_FALSE(red.empty()) << batch.ui.dump();
    EXPECT_EQ(red.back(), strf("The dipole length is %.4f. The two lines of electrodes of an equatorial dipole-dipole "
                               "survey cannot be at the same place.",
                               std::atof(length)));
  }
}
