// The cross-borehole storage plan against budgets just above and below the
// sizes it weighs, worked out here from m data and n blocks: everything in
// memory A, the Jacobian J, the normal equations N and the floor 68 m + 4 P.
// The shapes are large enough that 4 m n passes 32 bits.
#include "borehole/borestorage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Sizes {
  int64_t P, A, J, N, floor, extra;
};
Sizes sizesof(int64_t m, int64_t n) {
  Sizes z{};
  z.P = n * (n + 1) / 2 + 1;
  z.A = 8 * z.P + 64 * m + 4 * m * n + 4 * m;
  z.J = 64 * m + 4 * m * n + 4 * m;
  z.N = 8 * z.P + 68 * m;
  z.floor = 68 * m + 4 * z.P;
  z.extra = 4 * m * n;
  return z;
}

// Commits that succeed unless told otherwise, counting what they hold.
struct Commits {
  bool jacobianfails = false;
  int normeq = 0, jacobian = 0;
  StorageCommits get() {
    StorageCommits c;
    c.normeq = [this] { return ++normeq, true; };
    c.jacobian = [this] {
      if (jacobianfails) return false;
      return ++jacobian, true;
    };
    c.dropnormeq = [this] { --normeq; };
    return c;
  }
};

constexpr int64_t kReserve = 524288;

struct Case {
  const char* what;
  int64_t m, n;
  char size;    // the size the budget is placed around: A, J, N, F (floor), X (A + 4 m n)
  int64_t off;  // bytes above (+) or below (-) it, after the reserve
  int jacflag, dataconstr, incomplete;
  int level;
  bool keepmatrix;
  int normeqheld, jacobianheld;
};

TEST(BoreStoragePlan, LevelsAroundTheSizes) {
  // m > n: floor < N < J < A. m < n: J < floor < N < A.
  const int64_t m = 200000, n = 6000, m2 = 6000, n2 = 200000;
  const Case cases[] = {
      {"all fits, no Jacobian from the modelling", m, n, 'A', 1, 0, 0, 0, 1, false, 1, 1},
      {"all fits, but the modelling gave a Jacobian", m, n, 'A', 1, 1, 0, 0, 2, true, 0, 1},
      {"just short of A", m, n, 'A', -1, 0, 0, 0, 2, false, 0, 1},
      {"level 1 of an incomplete solve holds no matrix", m, n, 'A', 1, 0, 0, 2, 1, false, 0, 1},
      {"robust data need A + 4mn", m, n, 'A', 1, 0, 1, 0, 2, false, 0, 1},
      {"robust data with A + 4mn", m, n, 'X', 1, 0, 1, 0, 1, false, 1, 1},
      {"the Jacobian fits", m, n, 'J', 1, 1, 0, 0, 2, false, 0, 1},
      {"just short of J", m, n, 'J', -1, 1, 0, 0, 3, false, 0, 0},
      {"just short of N", m, n, 'N', -1, 1, 0, 0, 5, false, 0, 0},
      {"an incomplete solve stays at 3", m, n, 'N', -1, 1, 0, 2, 3, false, 0, 0},
      {"at the floor", m, n, 'F', 0, 1, 0, 0, 5, false, 0, 0},
      {"below the floor", m, n, 'F', -1, 1, 0, 0, 0, false, 0, 0},
      {"more blocks than data: J fits, N not", m2, n2, 'N', -1, 1, 0, 0, 2, false, 0, 1},
      {"more blocks than data: below the floor", m2, n2, 'F', -1, 1, 0, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Sizes z = sizesof(c.m, c.n);
    ASSERT_GT(z.extra, int64_t{1} << 32);
    const int64_t at = c.size == 'A' ? z.A : c.size == 'J' ? z.J : c.size == 'N' ? z.N : c.size == 'X' ? z.A + z.extra
                                                                                                          : z.floor;
    Commits k;
    const BoreStoragePlan p =
        borestorageplan(at + kReserve + c.off, c.m, c.n, c.jacflag, c.dataconstr, c.incomplete, k.get());
    EXPECT_EQ(p.level, c.level);
    EXPECT_EQ(p.keepmatrix, c.keepmatrix);
    EXPECT_EQ(k.normeq, c.normeqheld);
    EXPECT_EQ(k.jacobian, c.jacobianheld);
  }
}

// Level 1 whose Jacobian cannot be had gives the matrix back and, without
// the Jacobian at the second try either, falls to the level of the disk.
TEST(BoreStoragePlan, JacobianThatCannotBeHad) {
  const int64_t m = 2000, n = 300;
  const Sizes z = sizesof(m, n);
  Commits k;
  k.jacobianfails = true;
  BoreStoragePlan p = borestorageplan(z.A + kReserve + 1, m, n, 0, 0, 0, k.get());
  EXPECT_EQ(p.level, 3);
  EXPECT_EQ(k.normeq, 0);
  p = borestorageplan(z.J + kReserve + 1, m, n, 1, 0, 0, k.get());
  EXPECT_EQ(p.level, 3);
}

}  // namespace
