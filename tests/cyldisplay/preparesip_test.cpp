// readifilesip, data-set preparation against hand-worked cases: levels and
// their order, reverse pole-dipole data, electrode counts, the general
// array's electrodes, pseudodepths, mid-points and topography, and the
// duplicate-position refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cyldisplay/cylreadtestutil.h"
#include "data/ipconvert.h"
#include "data/pseudodepth.h"

namespace {

using cylreadtest::CylReaderFixture;
using cylreadtest::generalblock;
using cylreadtest::head;
using cylreadtest::pairrow;
using cylreadtest::rows;
namespace hl = plat::headless;

std::string row(float x, float a, float v) {
  char line[64];
  std::snprintf(line, sizeof line, "%.2f,%.2f,%.2f\n", x, a, v);
  return line;
}
std::string rown(float x, float a, float n, float v) {
  char line[64];
  std::snprintf(line, sizeof line, "%.2f,%.2f,%.3f,%.2f\n", x, a, n, v);
  return line;
}

TEST_F(CylReaderFixture, WennerSpacingsTwoOneTwoOneGiveTwoLevelsSmallFirst) {
  // Unit spacing 1; value encodes the datum: 10 x + a. Spacings alternate 2, 1, 2, 1, ...
  // 22 data: x = 0 .. 10 at spacing 2 and at spacing 1, given in an order that is neither.
  std::string t = head("1\n", 22);
  for (int k = 10; k >= 0; --k) {
    t += row(static_cast<float>(k), 2, 10.0f * static_cast<float>(k) + 2);
    t += row(static_cast<float>(10 - k), 1, 10.0f * static_cast<float>(10 - k) + 1);
  }
  ASSERT_EQ(readtext(t), 0) << hl::transcripttext();
  ASSERT_EQ(w.nlevels, 2);
  EXPECT_EQ(w.levcount[0], 11);
  EXPECT_EQ(w.levcount[1], 11);
  EXPECT_EQ(w.nlevfwd, 2);
  EXPECT_EQ(w.ndatrev, 0);
  for (int i = 0; i < 22; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int a = i < 11 ? 1 : 2, x = i % 11;
    EXPECT_EQ(w.datspac[d], a) << i;
    EXPECT_EQ(w.datpos[d], x + 1) << i;
    EXPECT_FLOAT_EQ(w.measval[d], 10.0f * static_cast<float>(x) + static_cast<float>(a)) << i;
  }
  EXPECT_TRUE(hasline("Number of datum levels is 2."));
  EXPECT_TRUE(hasline("Sorting datum points."));
  EXPECT_EQ(w.iss, 11 + 6);  // datum at position 11 with a = 2: 11 + 3 x 2
  EXPECT_TRUE(hasline("Number of electrodes is 17."));
}

TEST_F(CylReaderFixture, PoleDipoleReverseDataComeLastWithTheirDepthsRestored) {
  // Forward n = 1, 2 and reverse n = -1 at a = 1, 7 positions each.
  std::string t = head("6\n", 21);
  for (int i = 0; i < 7; ++i) {
    t += rown(static_cast<float>(i), 1, -1, 300.0f + static_cast<float>(i));
    t += rown(static_cast<float>(i), 1, 2, 200.0f + static_cast<float>(i));
    t += rown(static_cast<float>(i), 1, 1, 100.0f + static_cast<float>(i));
  }
  ASSERT_EQ(readtext(t), 0) << hl::transcripttext();
  EXPECT_EQ(w.ndatrev, 7);
  ASSERT_EQ(w.nlevels, 3);
  EXPECT_EQ(w.nlevfwd, 2);
  float table[kDoiBufferSize];
  doitabpd(table);
  const float depth1 = round3(doifac(table, 1.0f)), depth2 = round3(doifac(table, 2.0f));
  for (int i = 0; i < 21; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int level = i / 7, x = i % 7;
    const float n = level == 0 ? 1.0f : level == 1 ? 2.0f : -1.0f;
    EXPECT_FLOAT_EQ(w.nfac[d], n) << i;
    EXPECT_EQ(w.datpos[d], x + 1) << i;
    EXPECT_FLOAT_EQ(w.measval[d], (level == 0 ? 100.0f : level == 1 ? 200.0f : 300.0f) + static_cast<float>(x));
    EXPECT_FLOAT_EQ(w.psdepth[d], level == 1 ? depth2 : depth1) << i;
  }
  EXPECT_EQ(w.iss, 7 + 3);  // position 7, (2 + 1) x 1
}

TEST_F(CylReaderFixture, LevelOfOneDepthKeepsEachValueWithItsGeometry) {
  // Dipole-dipole: a = 2, n = 1 and a = 1, n = 2.509 share the pseudodepth 0.832.
  float table[kDoiBufferSize];
  doitabdd(table);
  const int a1 = 2, a2 = 1;
  const float n1 = 1.0f, n2 = 2.509f;
  ASSERT_EQ(round3(doifac(table, n1) * a1), round3(doifac(table, n2) * a2));
  // Positions interleave: the a1 data at even x, the a2 data at odd x, given
  // right to left; value 1000 a + 10 n + x.
  std::string t = head("3\n", 22);
  for (int x = 21; x >= 0; --x) {
    const bool first = x % 2 == 0;
    const float a = static_cast<float>(first ? a1 : a2), n = first ? n1 : n2;
    t += rown(static_cast<float>(x), a, n, 1000.0f * a + 10.0f * n + static_cast<float>(x));
  }
  ASSERT_EQ(readtext(t), 0) << hl::transcripttext();
  ASSERT_EQ(w.nlevels, 1);
  for (int i = 0; i < 22; ++i) {
    const size_t d = static_cast<size_t>(i);
    EXPECT_EQ(w.datpos[d], i + 1);
    const float a = static_cast<float>(w.datspac[d]), n = w.nfac[d];
    EXPECT_EQ(w.datspac[d], i % 2 == 0 ? a1 : a2) << i;
    EXPECT_FLOAT_EQ(n, i % 2 == 0 ? n1 : n2) << i;
    EXPECT_NEAR(w.measval[d], 1000.0f * a + 10.0f * n + static_cast<float>(i), 0.01) << i;
  }
}

TEST_F(CylReaderFixture, DuplicatePositionsBothWordings) {
  std::string wenner = head("1\n", 21) + rows(20, 0, 1, 2) + row(3, 2, 55);
  EXPECT_EQ(readtext(wenner), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            "There are two datum points with an electrode spacing\nof 2.0 that have the same horizontal location!\n"
            "Please check this data set with a text editor!\n");
  EXPECT_EQ(boxes()[0].caption, "File Format Error");
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(w.mdata, 0);
  std::string dipole = head("3\n", 21) + rows(20, 0, 1, 2, 3, true) + rown(3, 2, 3, 55);
  EXPECT_EQ(readtext(dipole), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            "There are two datum points with an electrode spacing\nof 2.00 and a dipole 'n' factor of 3.0000 that "
            "have\nthe same horizontal location!\nPlease check this data set with a text editor!\n");
  EXPECT_EQ(w.mdata, 0);
  EXPECT_EQ(w.iss, 0);
}

struct IssCase {
  int code;
  std::string extra;  // after the code
  float x, a, n;      // the one datum at the right end (the others lie left of it)
  int iss;
};

class ElectrodeCount : public CylReaderFixture, public ::testing::WithParamInterface<IssCase> {};

TEST_P(ElectrodeCount, LastElectrodeByTheArraysFormula) {
  const IssCase c = GetParam();
  const bool withn = c.code == 3 || c.code == 6 || c.code == 7;
  // A cylinder block follows the IP block, anything else the array code.
  const bool cylinder = c.extra.rfind("Cylinder", 0) == 0;
  std::string t = head(std::to_string(c.code) + "\n" + (cylinder ? "" : c.extra), 21) + (cylinder ? c.extra : "");
  t += rows(20, 0, 1, 1, 1, withn);
  t += withn ? rown(c.x, c.a, c.n, 77) : row(c.x, c.a, 77);
  ASSERT_EQ(readtext(t), 0) << hl::transcripttext();
  EXPECT_EQ(w.iss, c.iss);
}

INSTANTIATE_TEST_SUITE_P(Arrays, ElectrodeCount,
                         ::testing::Values(IssCase{1, "", 30, 2, 0, 31 + 6},        // Wenner: + 3a
                                           IssCase{5, "", 30, 2, 0, 31 + 6},        // Wenner Gamma
                                           IssCase{4, "", 30, 2, 0, 31 + 6},        // Wenner Beta (now dipole-dipole, n 1)
                                           IssCase{2, "", 30, 2, 0, 31 + 2},        // pole-pole: + a
                                           IssCase{8, "1.0\n", 30, 2, 0, 31 + 2},   // equatorial: + a
                                           IssCase{6, "", 30, 2, -3, 31 + 8},       // pole-dipole: + (|n| + 1) a
                                           IssCase{7, "", 30, 2, 1.5, 31 + 8},      // Schlumberger: + (2n + 1) a
                                           IssCase{3, "", 30, 2, 2.5, 31 + 9},      // dipole-dipole: + (n + 2) a
                                           IssCase{3, "Cylinder\n1.0\nNumber of electrodes\n12\n", 30, 2, 2.5,
                                                   12}));                           // capped by the cylinder

// ---- the general array ---------------------------------------------------------------------------

TEST_F(CylReaderFixture, GeneralElectrodesAtZeroOneOneTwoGiveThree) {
  // Every datum uses electrodes at 0, 1 and 2 (x in metres, unit spacing 2, xfirst 10).
  std::string body;
  for (int i = 0; i < 21; ++i) body += pairrow(10, i % 2 ? 2 : 4, 0, 100 + static_cast<float>(i));
  ASSERT_EQ(readtext(head(generalblock(0), 21, 0, "0\n", 2.0f) + body), 0) << hl::transcripttext();
  EXPECT_EQ(w.iss, 3);
  EXPECT_EQ(w.ntopo, 3);
  EXPECT_FLOAT_EQ(w.xfirst, 10);
  // eleccx from the last electrode to the first, in unit spacings.
  EXPECT_FLOAT_EQ(w.eleccx[0], 2);
  EXPECT_FLOAT_EQ(w.eleccx[1], 1);
  EXPECT_FLOAT_EQ(w.eleccx[2], 0);
  EXPECT_FLOAT_EQ(w.topoptx[0], 10);
  EXPECT_FLOAT_EQ(w.topoptx[2], 14);
  EXPECT_EQ(w.topotype, 0);
  EXPECT_EQ(w.topoextra, 1);
  EXPECT_TRUE(hasline("No topography."));
  EXPECT_TRUE(hasline("Minimum electrode location is   10.0."));
  EXPECT_TRUE(hasline("Minimum electrode spacing is    2.0."));
  ASSERT_EQ(readtext(head(generalblock(0), 21, 0, "0\n", 2.0f) + "Cylinder\n1.0\nNumber of electrodes\n2\n" + body),
            0);
  EXPECT_EQ(w.iss, 2);
}

TEST_F(CylReaderFixture, GeneralTwoElectrodeDepthsMidPointsAndLevels) {
  // Data at C1 = i, P1 = i + d with d = 1, 2, 3 by turn; z 0 except one electrode.
  std::string body;
  for (int i = 0; i < 21; ++i)
    body += pairrow(static_cast<float>(i), static_cast<float>(1 + i % 3), 0, 100 + static_cast<float>(i));
  ASSERT_EQ(readtext(head(generalblock(0), 21) + body), 0) << hl::transcripttext();
  ASSERT_EQ(w.nlevels, 3);
  EXPECT_TRUE(hasline("Number of data leves is 3."));
  EXPECT_EQ(w.levcount[0] + w.levcount[1] + w.levcount[2], 21);
  EXPECT_EQ(w.levcount[0], 7);
  for (int i = 0; i < 21; ++i) {
    const size_t d = static_cast<size_t>(i);
    // Whatever the order, each datum's value gives its place: C1 = value - 100.
    const int k = static_cast<int>(std::lround(w.measval[d])) - 100;
    const float dist = static_cast<float>(1 + k % 3);
    EXPECT_FLOAT_EQ(w.psdepth[d], round3(gendepth(dist, 100000.0f, 200000.0f, 300000.0f, 2))) << i;
    EXPECT_FLOAT_EQ(w.psdepth[21 + d], (static_cast<float>(k) + static_cast<float>(k) + dist) / 2) << i;
    if (i > 0) { EXPECT_LE(w.psdepth[d - 1], w.psdepth[d]) << i; }  // levels by depth
  }
  EXPECT_EQ(w.iss, 23);
}

TEST_F(CylReaderFixture, GeneralTopographyWhenOneElectrodeIsHigher) {
  std::string body = pairrow(0, 1, 0.5f);
  for (int i = 1; i < 21; ++i) body += pairrow(static_cast<float>(i), 1);
  ASSERT_EQ(readtext(head(generalblock(0), 21) + body), 0) << hl::transcripttext();
  EXPECT_EQ(w.topotype, 1);
  EXPECT_TRUE(hasline("Topography present 1."));
  ASSERT_EQ(readtext(head(generalblock(0), 21, 2) + body), 0);
  EXPECT_EQ(w.topotype, 2);
}

TEST_F(CylReaderFixture, GeneralDipoleArrangementGetsPositionsSpacingsAndN) {
  // Dipole-dipole as a general array: C2, C1, P1, P2 at x + 0, 1, 1 + n a, 1 + (n + 1) a
  // with a = 1 and n = 1, 2, 3 by turn.
  std::string t = head(generalblock(3), 21);
  for (int i = 0; i < 21; ++i) {
    const int n = 1 + i % 3;
    const float x = static_cast<float>(i / 3);
    char line[128];
    std::snprintf(line, sizeof line, "4 %.1f 0 %.1f 0 %.1f 0 %.1f 0 %d\n", x + 1, x, x + 1 + n, x + 2 + n,
                  100 + 10 * n + i / 3);
    t += line;
  }
  ASSERT_EQ(readtext(t), 0) << hl::transcripttext();
  ASSERT_EQ(w.nlevels, 3);
  float table[kDoiBufferSize];
  doitabdd(table);
  for (int i = 0; i < 21; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int n = 1 + i / 7, x = i % 7;
    EXPECT_FLOAT_EQ(w.nfac[d], static_cast<float>(n)) << i;
    EXPECT_EQ(w.datspac[d], 1);
    EXPECT_EQ(w.datpos[d], x + 2) << i;  // C1 at x + 1 from xfirst 0
    EXPECT_FLOAT_EQ(w.measval[d], static_cast<float>(100 + 10 * n + x)) << i;
    EXPECT_EQ(w.levcount[static_cast<size_t>(i / 7)], 7);
  }
  EXPECT_EQ(w.nlevfwd, 3);
}

}  // namespace
