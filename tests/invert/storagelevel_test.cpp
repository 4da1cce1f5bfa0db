// The storage level of the least-squares solution: the rules of both drivers
// over a table of free-memory budgets around the deciding sizes, and the
// run's own choice from the memory budget.
#include <string>

#include "invert/drivertestutil.h"
#include "invert/startmodel.h"

namespace {

// m 100 data, n 50 blocks, a support table of 200 floats, by hand:
// P = (50 + 2500) / 2 + 1 = 1276, J = 4 x 100 x 50 = 20000, S = 6400, G = 800,
// A = 8 x 1276 + 6400 + 20000 + 800 = 37408, B = 17408, C = 27200,
// and kalvrn8's level-5 limit 4 P + S + G = 12304.
constexpr int64_t kA = 37408, kB = 17408, kC = 27200, kJ = 20000, kLow8 = 12304;

TEST(StorageSizes, AreTheHandComputedBytesAndStay64Bit) {
  const StorageSizes s = storagesizes(100, 50, 200);
  EXPECT_EQ(s.P, 1276);
  EXPECT_EQ(s.J, kJ);
  EXPECT_EQ(s.A, kA);
  EXPECT_EQ(s.B, kB);
  EXPECT_EQ(s.C, kC);
  // 40,000 data by 30,000 blocks: J = 4.8e9 bytes, beyond 32 bits.
  EXPECT_EQ(storagesizes(40000, 30000, 0).J, int64_t{4800000000});
}

struct Case {
  const char* what;
  DriverKind kind;
  int64_t F;
  int jacmode, dataconstr, incomplete;
  bool normeqok, jacok;
  int level, flag;
  const char* commits;  // n: normal equations, j: Jacobian, d: normal equations released
};

const DriverKind k7 = DriverKind::resistivity, k8 = DriverKind::ip;

const Case kCases[] = {
    {"all in memory", k7, kA + 1, 0, 0, 0, true, true, 1, 0, "nj"},
    {"recalculated Jacobian never level 1", k7, kA + 1, 1, 0, 0, true, true, 2, 1, "j"},
    {"robust constraint wants J + A", k7, kA + 1, 0, 1, 0, true, true, 2, 0, "j"},
    {"robust constraint with J + A", k7, kJ + kA + 1, 0, 1, 0, true, true, 1, 0, "nj"},
    {"normal equations refused", k7, kA + 1, 0, 0, 0, false, true, 2, 0, "ndj"},
    {"Jacobian refused at level 1", k7, kA + 1, 0, 0, 0, true, false, 3, 1, "njdjj"},
    {"F not above S + J + G", k7, kC, 1, 0, 0, true, true, 3, 0, ""},
    {"just above C", k7, kC + 1, 1, 0, 0, true, true, 2, 0, "j"},
    {"below B", k7, kB - 1, 1, 0, 0, true, true, 5, 0, ""},
    {"no memory", k7, 0, 0, 0, 0, true, true, 5, 0, ""},
    {"conjugate gradients, level 1 keeps no normal equations", k7, kA + 1, 0, 0, 2, true, true, 1, 0, "j"},
    {"conjugate gradients below C", k7, kC, 1, 0, 2, true, true, 3, 0, ""},
    {"conjugate gradients just above C, Jacobian refused", k7, kC + 1, 1, 0, 2, true, false, 2, 0, "j"},
    {"kalvrn8 ignores the robust constraint", k8, kA + 1, 0, 1, 0, true, true, 1, 0, "nj"},
    {"kalvrn8 stays at 2 after a refused Jacobian", k8, kA + 1, 0, 0, 0, true, false, 2, 1, "njdj"},
    {"kalvrn8 level 2 whatever the commit", k8, kC + 1, 1, 0, 0, true, false, 2, 0, "j"},
    {"kalvrn8 between B and C", k8, kC, 1, 0, 0, true, true, 3, 0, ""},
    {"kalvrn8 below B", k8, kB - 1, 1, 0, 0, true, true, 4, 0, ""},
    {"kalvrn8 below 4P + S + G", k8, kLow8 - 1, 1, 0, 0, true, true, 5, 0, ""},
};

TEST(StorageLevel, FollowsTheRulesOfEachDriver) {
  const StorageSizes s = storagesizes(100, 50, 200);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string log;
    StorageCommits commits;
    commits.normeq = [&] { log += 'n'; return c.normeqok; };
    commits.jacobian = [&] { log += 'j'; return c.jacok; };
    commits.dropnormeq = [&] { log += 'd'; };
    const StorageChoice got = choosestorage(c.kind, c.F, s, c.jacmode, c.dataconstr, c.incomplete, commits);
    EXPECT_EQ(got.level, c.level);
    EXPECT_EQ(got.jacinmemory, c.flag);
    EXPECT_EQ(log, c.commits);
  }
}

class LsqMethodTest : public drivertest::DriverTest {};

TEST_F(LsqMethodTest, DefaultJacobianRecalculationNeverKeepsAllInMemory) {
  // Ample memory: the default jactype 2 gives level 2 with the Jacobian
  // alone; quasi-Newton from the start (jactype 0) keeps both.
  for (int jactype : {2, 0}) {
    invset.jactype = jactype;
    DriverRun run(DriverKind::resistivity, call());
    adjustcopies(run);
    ASSERT_EQ(lsqmethod(run, 0), kOk);
    const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
    EXPECT_EQ(run.lsqmethod, jactype == 0 ? 1 : 2);
    EXPECT_EQ(run.a.jacobian.size(), m * n + 1);
    EXPECT_EQ(run.a.normeq.size(), jactype == 0 ? n * (n + 1) / 2 + 1 : 0u);
    driverexit(run);
  }
}

TEST_F(LsqMethodTest, CountedUseAboveTheLimitMeansNoMemory) {
  // A 32-bit difference would wrap to a huge free amount and keep all in
  // memory; the budget has nothing free, so the run goes out of core.
  memused = memlimit + (int64_t{1} << 30);
  DriverRun run(DriverKind::resistivity, call());
  ASSERT_EQ(lsqmethod(run, 0), kOk);
  EXPECT_EQ(run.lsqmethod, 5);
  EXPECT_EQ(run.a.jacobian.size(), 0u);
  EXPECT_EQ(run.a.normeq.size(), 0u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(LsqMethodTest, TimeLapseOutOfCoreEndsWithTheMemoryMessage) {
  line.s.ntime = 2;
  memused = memlimit;
  DriverRun run(DriverKind::resistivity, call());
  ASSERT_EQ(run.ntimes, 2);
  EXPECT_EQ(lsqmethod(run, 0), 1);
  EXPECT_EQ(run.road, kRoadError);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // The message of the time-lapse memory shortage, with its advice after it.
  EXPECT_EQ(shown[0].text.rfind("Sorry, you do not have sufficient memory\nto carry out the time-lapse inversion.\n", 0),
            0u);
  EXPECT_GT(shown[0].text.size(), 80u);
  EXPECT_EQ(shown[0].caption, "Error Message");
}

}  // namespace
