// Start-up defaults of the inversion settings where the documents name or
// value a field differently, and the fields no default may touch.
#include <gtest/gtest.h>

#include "state/inversionsettings.h"

namespace {

TEST(InvSettingsDefaults, FreshStartShowsTheDocumentedDefaults) {
  InversionSettings s{};
  setinvdefaults(s);
  EXPECT_FLOAT_EQ(s.dampinit, 0.16f);
  EXPECT_FLOAT_EQ(s.dampmin, 0.015f);
  EXPECT_FLOAT_EQ(s.convlimit, 5.0f);
  EXPECT_EQ(s.niter, 5);
  EXPECT_FLOAT_EQ(s.rmslimit, 1.0f);
  EXPECT_EQ(s.tcal, 0);
}

// Fields that other documents call depthrange, maxblockratio, autoallow,
// refmult, roundelec and ddswitch carry these names and values.
TEST(InvSettingsDefaults, RenamedFieldsHoldTheirDefaults) {
  InversionSettings s{};
  setinvdefaults(s);
  EXPECT_FLOAT_EQ(s.depthfactor, 1.0f);
  EXPECT_FLOAT_EQ(s.blockratio, 10.0f);
  EXPECT_EQ(s.robustallow, 1);
  EXPECT_FLOAT_EQ(s.refmodfactor, 1.0f);
  EXPECT_EQ(s.roundpos, 1);
  EXPECT_EQ(s.autoswitch, 1);
  // The 2.5-D modelling constants live in the same record.
  EXPECT_EQ(s.nwavenum, 10);
  EXPECT_FLOAT_EQ(s.kmin, 0.002f);
  EXPECT_FLOAT_EQ(s.kmax, 8.0f);
}

TEST(InvSettingsDefaults, TopographyModellingTypeIsNotReset) {
  InversionSettings s{};
  s.tcal = 5;
  setinvdefaults(s);
  EXPECT_EQ(s.tcal, 5);
}

}  // namespace
