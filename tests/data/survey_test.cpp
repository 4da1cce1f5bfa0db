// Array-type mapping both ways and the sizing of the survey data set.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "data/survey.h"

namespace {

struct CodeCase {
  int filecode;
  int earray;
  int writtenback;
  const char* name;
};

TEST(SurveyArrayTypes, EveryFileCodeMapsAndWritesBack) {
  const CodeCase cases[] = {
      {1, 1, 1, "Wenner array"},
      {4, 2, 4, "Wenner Beta array"},
      {5, 3, 5, "Wenner Gamma array"},
      {2, 4, 2, "Pole-pole array"},
      {3, 5, 3, "Dipole-dipole array"},
      {6, 6, 6, "Pole-dipole array"},
      {7, 7, 7, "Wenner-Schlumberger array"},
      {8, 8, 8, "Equatorial dipole-dipole array with dipole length %.1f"},
      {11, 11, 11, "General array"},
      {12, 12, 12, "Borehole tomography survey"},
      {13, 12, 12, "Borehole tomography survey"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.filecode);
    EXPECT_EQ(arrayfromfile(c.filecode), c.earray);
    EXPECT_EQ(arraytofile(c.earray), c.writtenback);
    ASSERT_NE(findarraytype(c.filecode), nullptr);
    EXPECT_STREQ(findarraytype(c.filecode)->name, c.name);
  }
  EXPECT_EQ(narraytypes, 11);
}

TEST(SurveyArrayTypes, RefusedCodesGiveNoArray) {
  for (int code : {0, -1, 9, 10, 14, 100}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(findarraytype(code), nullptr);
    EXPECT_EQ(arrayfromfile(code), 0);
  }
}

// Wenner Beta data are stored as dipole-dipole after the level sort, so a set
// read with file code 4 goes back out as code 3.
TEST(SurveyArrayTypes, WennerBetaStoredAsDipoleDipoleWritesCode3) {
  EXPECT_EQ(arrayfromfile(4), kWennerBeta);
  EXPECT_EQ(arraytofile(kDipoleDipole), 3);
}

TEST(SurveyArrayTypes, GeneralArrayArrangements) {
  const int expected[] = {0, 1, 4, 5, 2, 3, 6, 7};  // file codes 0..7
  for (int code = 0; code <= 7; ++code) EXPECT_EQ(arrangefromfile(code), expected[code]) << code;
  EXPECT_EQ(arrangefromfile(8), -1);  // equatorial dipole-dipole is refused
  EXPECT_EQ(arrangefromfile(9), 0);
  EXPECT_EQ(arrangefromfile(-3), 0);
  EXPECT_STREQ(findarraytype(2)->arrangename, "Pole-pole array arrangement");
  EXPECT_STREQ(findarraytype(4)->arrangename, "Wenner Beta array arrangement");
}

TEST(SurveyArrayTypes, NFactorArrays) {
  for (int e = 0; e <= 12; ++e) {
    EXPECT_EQ(arrayhasnfac(e), e == 5 || e == 6 || e == 7) << e;
    EXPECT_EQ(arrayallowsreverse(e), e == 6) << e;
  }
}

TEST(SurveyAllocation, ArraysHoldEveryIndexTheCapacitiesAllow) {
  SurveyData s;
  Capacities c;
  c.maxdata = 500;
  c.maxdatamem = 3000;  // the larger of the two sizes the per-datum arrays
  c.maxtimes = 12;
  c.maxelec = 200;
  ASSERT_EQ(allocsurvey(s, c), 0);
  EXPECT_EQ(s.cap.maxtimes, 12);
  // A full time-lapse set plus the value stored after the last datum.
  EXPECT_GE(s.ares.size(), size_t{12} * 3001);
  EXPECT_GE(s.elecidx.size(), size_t{4} * 3001);
  EXPECT_GE(s.gfactor.size(), size_t{2} * 3001);
  EXPECT_GE(s.xelec.size(), size_t{500});  // up to maxdata positions before trimming
  EXPECT_GE(s.levcount.size(), size_t{151});
  EXPECT_GE(s.sipre.size(), size_t{8} * 3001);
  EXPECT_GE(s.xbore.size(), size_t{4} * 65);
  for (float v : s.ares) ASSERT_EQ(v, 0.0f);
}

TEST(SurveyAllocation, ImpossibleCapacitiesAreReportedAndLeaveNothing) {
  SurveyData s;
  ASSERT_EQ(allocsurvey(s, Capacities{}), 0);
  Capacities neg;
  neg.maxelec = -1;
  EXPECT_EQ(allocsurvey(s, neg), 1);
  EXPECT_TRUE(s.ares.empty());
  EXPECT_TRUE(s.xelec.empty());

  Capacities huge;  // far beyond any address space
  huge.maxdata = INT_MAX;
  huge.maxtimes = INT_MAX;
  EXPECT_EQ(allocsurvey(s, huge), 1);
  EXPECT_TRUE(s.ares.empty());
  EXPECT_TRUE(s.nfac.empty());
}

TEST(SurveyAllocation, DefaultsOfAnEmptySet) {
  SurveyData s;
  EXPECT_EQ(s.mdata, 0);
  EXPECT_EQ(s.ntime, 1);
  EXPECT_STREQ(s.ipunit, "mV/V");
  EXPECT_FLOAT_EQ(s.ipparam2, 1.0f);
  EXPECT_EQ(s.nbounds, 1);
}

}  // namespace
