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
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "data/reader.h"
#include "data/readstate.h"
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

// The modelling takes an electrode number onto the ring however many turns
// a reading goes: on 8 electrodes a reading may start at position 9, which
// is electrode 1, or reach position 20, which is electrode 4.
TEST(ReaderElectrodePlaces, CylinderReadingsMayStartOrEndPastTheLastElectrode) {
  // Dipole-dipole readings (a = 1, n = 1 .. nmax) from positions 0 .. lastx,
  // the first of them written at first.
  auto core = [](int nmax, int lastx, int first) {
    std::string body;
    int count = 0;
    for (int n = 1; n <= nmax; ++n)
      for (int x = 0; x <= lastx; ++x, ++count)
        body += std::to_string(count == 0 ? first : x) + ",1," + std::to_string(n) + ",0.5\n";
    return "Core\n1.0\n3\n" + std::to_string(count) + "\n0\n0\nCylinder\n0.05\nNumber of electrodes\n8\nType\n1\n" +
           body + "0\n0\n0\n0\n0\n";
  };
  Reader once;
  ASSERT_EQ(once.text(core(3, 7, 8)), 1) << once.ui.dump();
  EXPECT_EQ(once.s.iss, 8);
  EXPECT_EQ(once.s.mdata, 24);
  Reader past;
  ASSERT_EQ(past.text(core(2, 15, 0)), 1) << past.ui.dump();
  EXPECT_EQ(past.s.iss, 8);
  EXPECT_EQ(past.s.mdata, 32);
}

// A pole-pole line (a = 1, x 0 .. 23) with the remote block.
std::string polepole(const std::string& block, float spacing = 1.0f) {
  std::string body;
  for (int i = 0; i < 24; ++i) body += std::to_string(i) + ",1,60\n";
  return stdhead(2, 24, spacing, block) + body;
}

// A remote C2 0.0005 unit spacings from P1 of datum 6 is at its place; one
// 0.002 off is not, but turns that reading round (the potential at P1 then
// comes from C2). 0.002 beside the first electrode, which is no P1, it
// reads with the warning about close electrodes.
TEST(ReaderElectrodePlaces, OnePlaceIsCloserThanAThousandthOfTheSpacing) {
  Reader at;
  EXPECT_EQ(at.text(polepole("Far electrodes\nC2\n6.0005,0,0\nP2\n-300,0,0\nExact\n")), 0);
  EXPECT_NE(at.ui.findbox("Error in datum point 6!\nThe P1 and remote C2 electrodes are both\nlocated at 6.00,0.00."),
            nullptr)
      << at.ui.dump();
  Reader round;
  EXPECT_EQ(round.text(polepole("Far electrodes\nC2\n6.002,0,0\nP2\n-300,0,0\nExact\n")), 0);
  EXPECT_NE(round.ui.findbox("Error in datum point 6!\nWith the remote electrodes where the file\nputs them, its "
                             "geometric factor is -0.01259."),
            nullptr)
      << round.ui.dump();
  Reader beside;
  EXPECT_EQ(beside.text(polepole("Far electrodes\nC2\n-0.002,0,0\nP2\n-300,0,0\nExact\n")), 1) << beside.ui.dump();
  EXPECT_NE(beside.ui.findbox("far electrodes is less than 2.5 times"), nullptr);
  for (int i = 0; i < beside.s.mdata; ++i) {
    const float v = beside.s.ares[static_cast<size_t>(i)];
    EXPECT_TRUE(std::isfinite(v) && v > 0) << i;
  }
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

// The two-borehole survey of the fixtures (boreholes at x 2 and 8, surface
// electrodes at 0 .. 10, 24 readings between the boreholes).
std::string boreholetwo() {
  std::FILE* f = std::fopen(KAL_FIXTURES_DIR "/borehole_two.dat", "rb");
  if (!f) return "";
  char buf[4096];
  std::string t(buf, std::fread(buf, 1, sizeof buf, f));
  std::fclose(f);
  return t;
}

// The survey with its surface electrode at x 2 written at surface, and two
// more readings that name it at x named on the surface (C1 of reading 25,
// P1 of reading 26).
std::string besideborehole(const std::string& surface, const std::string& named) {
  std::string t = boreholetwo();
  auto put = [&t](const std::string& from, const std::string& to) {
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
  };
  put("\n12\n24\n", "\n12\n26\n");
  put("\n2.00  0.00\n", "\n" + surface + "  0.00\n");
  put("0,0,0,0,0", "4 " + named + " 0.0 8.0 1.0 4.0 0.0 8.0 3.0 70.000\n4 5.0 0.0 8.0 2.0 " + named +
                       " 0.0 8.0 4.0 71.000\n0,0,0,0,0");
  return t;
}

// A surface electrode written within 0.05 unit spacings of a borehole is
// moved onto it, and the readings that name it where the file writes it
// move with it; one written farther off stays where it is, beside a dummy
// electrode at the borehole, and its readings find it there. A reading that
// names a place where neither stands is refused.
TEST(ReaderElectrodePlaces, ReadingsFollowASurfaceElectrodeMovedOntoABorehole) {
  struct Case {
    const char* surface;
    const char* named;
    float at;                      // where the readings' electrode stands after the read
    std::vector<std::string> red;  // empty: the set reads
  };
  const Case cases[] = {
      {"2.02", "2.02", 2.0f, {}},
      {"1.97", "1.965", 2.0f, {}},
      {"2.06", "2.06", 2.06f, {}},
      {"2.02", "2.04", 0,
       {"Error in location of the C1 electrode for datum point 25.",
        "There is no surface or borehole electrode at X-loc. 2.04, Z-loc. 0.00."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.surface) + " " + c.named);
    Reader r(testcapacity(), 1);
    const int read = r.text(besideborehole(c.surface, c.named));
    EXPECT_EQ(r.ui.redlines(), c.red) << r.ui.dump();
    if (!c.red.empty()) {
      EXPECT_EQ(read, 0);
      continue;
    }
    ASSERT_EQ(read, 1);
    ASSERT_EQ(r.s.mdata, 26);
    const float x = (c.at - r.s.xfirst) / r.s.unitspac;
    EXPECT_FLOAT_EQ(r.s.xc1[24], x);
    EXPECT_FLOAT_EQ(r.s.xp1[25], x);
    EXPECT_EQ(r.s.xbore[0], 2.0f - r.s.xfirst);
  }
}

// A general-array tank survey: Wenner readings (a = 1 and 2 steps) on 16
// electrodes 0.05 m apart.
std::string tank() {
  std::string body;
  int count = 0;
  for (int a = 1; a <= 2; ++a)
    for (int k = 0; k + 3 * a < 16; ++k, ++count)
      body += strf("4 %.2f 0 %.2f 0 %.2f 0 %.2f 0 %d\n", 0.05 * k, 0.05 * (k + 3 * a), 0.05 * (k + a),
                   0.05 * (k + 2 * a), 50 + count);
  return "Tank\n0.05\n11\n1\nType of measurement (0=app. resistivity,1=resistance)\n0\n" + std::to_string(count) +
         "\n1\n0\n" + body + "0\n0\n0\n0\n0\n";
}

// Rounded to one decimal (the setting's default), electrodes 0.05 m apart
// meet: the message gives the positions as written, the one they were
// rounded to and the setting that keeps them apart. With the rounding off
// the tank reads with its 16 electrodes.
TEST(ReaderElectrodePlaces, ElectrodesThatTheRoundingPutsAtOnePlaceAreNamedWithTheirWrittenPositions) {
  Reader box;
  ASSERT_EQ(box.set.roundpos, 1);
  EXPECT_EQ(box.text(tank()), 0);
  EXPECT_NE(box.ui.findbox("Error in data point 1!\nThe P1 and P2 electrodes, written at x = 0.05\nand x = 0.10, are "
                           "both located at x = 0.10\nonce the positions are rounded. Choose\n\"Do not shift "
                           "electrodes\" under File, \"Round up\nposition of electrodes\" to keep the "
                           "positions\nas the file writes them."),
            nullptr)
      << box.ui.dump();
  Reader batch(testcapacity(), 1);
  EXPECT_EQ(batch.text(tank()), 0);
  EXPECT_EQ(batch.ui.redlines(),
            (std::vector<std::string>{"Error in data point 1! The P1 and P2 electrodes, written at x = 0.05 and x = "
                                      "0.10, are both located at x = 0.10 once the positions are rounded.",
                                      "Choose \"Do not shift electrodes\" under File, \"Round up position of "
                                      "electrodes\" to keep the positions as the file writes them."}))
      << batch.ui.dump();

  Reader off(testcapacity(), 1);
  off.set.roundpos = 0;
  ASSERT_EQ(off.text(tank()), 1) << off.ui.dump();
  EXPECT_EQ(off.s.iss, 16);
  EXPECT_EQ(off.s.mdata, 23);
}

// A cross-borehole reading 3e38 along the line, its two electrodes 4 m
// apart: the file's numbers are floats, but not the place in unit spacings
// of 0.01 m, and the reading is refused for it.
TEST(ReaderElectrodePlaces, ABoreholeReadingBeyondTheFloatRangeIsRefused) {
  std::string t = boreholetwo();
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"survey\n1.0\n12\n24\n", "survey\n0.01\n12\n25\n"},
                                 {"0,0,0,0,0", "2 3e38 1.0 3e38 5.0 50.000\n0,0,0,0,0"}}) {
    const size_t at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
  }
  Reader r(testcapacity(), 1);
  EXPECT_EQ(r.text(t), 0);
  EXPECT_EQ(r.ui.redlines(), std::vector<std::string>{"There is a problem in reading datum point 25!"}) << r.ui.dump();
}

// No survey file reaches a general-array factor that is no finite, non-zero
// number: the data lines keep every distance of a datum within 0.001 to
// 1000 unit spacings. The check behind the electrode table is run on a set
// made in place instead: an infinite factor, none, and with the exact
// factor of remote electrodes a ratio to it that no float holds.
TEST(ReaderElectrodePlaces, AGeneralArrayFactorWithoutAValueIsRefused) {
  struct Case {
    float k, remote;
    int exact;
    const char* check;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {inf, inf, 0, "Please check the locations of its electrodes."},
      {0, 0, 0, "Please check the locations of its electrodes."},
      {6.28f, inf, 1, "Please check the locations of its electrodes and the remote electrodes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    Reader rd(testcapacity(), 1);
    SurveyData& s = rd.s;
    s.earray = kGeneralArray;
    s.mdata = 2;
    s.farflag = s.farexact = c.exact;
    ReadState r(rd.ctx, rd.ui);
    ASSERT_TRUE(allocwork(r));
    for (size_t d = 0; d < 2; ++d) {
      s.nelec[d] = 2;
      s.xc1[d] = static_cast<float>(d);
      s.xp1[d] = static_cast<float>(d) + 1;
      s.gfactor[d] = s.gfactor[2 + d] = 6.28f;
    }
    s.gfactor[1] = c.k;
    s.gfactor[3] = c.remote;
    EXPECT_FALSE(generalfactors(r));
    EXPECT_EQ(rd.ui.redlines(),
              (std::vector<std::string>{"The geometric factor of data point 2 cannot be calculated!", c.check}))
        << rd.ui.dump();
  }
}

// A cross-borehole datum is named by its line in the file when a datum
// before it was dropped as suspicious (a negative value): the fourth, not
// the third of the data kept.
TEST(ReaderElectrodePlaces, ADatumIsNamedByItsNumberInTheFile) {
  Reader r(testcapacity(), 1);
  std::string t = boreholetwo();
  ASSERT_FALSE(t.empty());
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

// The shortest equatorial dipole is a thousandth of a reading's spacing: a
// line of spacings 1 to 3 unit spacings (of 1 m, or of 0.5 m) reads with a
// dipole of 0.003 spacings, and is refused at its first reading of spacing
// 3 with a shorter one, the limit in the file's unit.
TEST(ReaderElectrodePlaces, AnEquatorialDipoleIsAtLeastAThousandthOfTheSpacing) {
  struct Case {
    float unit;
    const char* length;
    std::vector<std::string> red;  // empty: the set reads
  };
  const Case cases[] = {
      {1.0f, "0.003", {}},
      {0.5f, "0.0015", {}},
      {1.0f, "-0.003", {}},
      {1.0f, "0.0029",
       {"Error in datum point 46! Its spacing is 3.00 and the dipole length 0.0029.",
        "An equatorial dipole-dipole reading needs a dipole length of at least 0.003, 0.001 times its spacing, to be "
        "modelled."}},
      {0.5f, "0.0014",
       {"Error in datum point 46! Its spacing is 1.50 and the dipole length 0.0014.",
        "An equatorial dipole-dipole reading needs a dipole length of at least 0.0015, 0.001 times its spacing, to be "
        "modelled."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string body;
    int count = 0;
    for (int a = 1; a <= 3; ++a)
      for (int x = 0; x + a < 24; ++x, ++count) body += strf("%g,%g,60\n", x * c.unit, a * c.unit);
    Reader batch(testcapacity(), 1);
    const int read = batch.text(stdhead(8, count, c.unit, std::string(c.length) + "\n") + body);
    EXPECT_EQ(batch.ui.redlines(), c.red) << batch.ui.dump();
    EXPECT_EQ(read, c.red.empty() ? 1 : 0);
  }
}
