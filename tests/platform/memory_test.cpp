// Work-buffer allocation: failure hook and scoped buffers.
#include "platform/memory.h"

#include <gtest/gtest.h>

// Checks that a work buffer reports a failed allocation through ok() and a size of zero, and that
// the live and peak byte counts follow what the buffers hold. The failure and total-memory hooks
// are global, so each test puts them back.
TEST(WorkBuffer, FailureHookMakesTheNthAllocationFail) {
  plat::failallocsafter(1);
  plat::WorkBuffer<float> first(100);
  plat::WorkBuffer<double> second(100);
  plat::failallocsafter(-1);
  EXPECT_TRUE(first.ok());
  EXPECT_EQ(first.size(), 100u);
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(second.size(), 0u);
  plat::WorkBuffer<double> third(10, true);
  ASSERT_TRUE(third.ok());
  for (size_t i = 0; i < third.size(); ++i) EXPECT_EQ(third[i], 0.0);
}

TEST(WorkBuffer, OverflowingElementCountFailsInsteadOfWrapping) {
  plat::WorkBuffer<double> huge;
  // With 8-byte doubles the byte count is 2^65 - 8 for a 64-bit size_t, which would wrap if simply
  // multiplied.
  EXPECT_FALSE(huge.allocate(SIZE_MAX / 4));
  EXPECT_FALSE(huge.ok());
}

TEST(WorkBuffer, TotalMemoryHookReplacesTheMachineValue) {
  plat::settotalmemory(64ull << 20);
  EXPECT_EQ(plat::totalmemory(), 64ull << 20);
  plat::settotalmemory(0);
  EXPECT_GT(plat::totalmemory(), 0u);
}

TEST(WorkBuffer, LiveAndPeakBytesFollowTheBuffersHeld) {
  const uint64_t base = plat::workbyteslive();
  plat::resetworkpeak();
  {
    plat::WorkBuffer<double> a(1000);
    {
      plat::WorkBuffer<float> b(500, true);
      EXPECT_EQ(plat::workbyteslive(), base + 8000 + 2000);
    }
    EXPECT_EQ(plat::workbyteslive(), base + 8000);
    plat::WorkBuffer<float> c(100);
    c.allocate(50);  // the old block goes before the new one comes
    EXPECT_EQ(plat::workbyteslive(), base + 8000 + 200);
  }
  EXPECT_EQ(plat::workbyteslive(), base);
  // The peak is a with b, 8000 + 2000; a with c reaches only 8400.
  EXPECT_EQ(plat::workbytespeak(), base + 10000);
  plat::resetworkpeak();
  EXPECT_EQ(plat::workbytespeak(), base);
}
