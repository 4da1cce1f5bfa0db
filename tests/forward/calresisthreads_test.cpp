// The finite-difference modelling on several threads: the same bytes as on
// one thread in every storage mode, a stop that joins the workers and leaves
// no work file, and memory failures of the threads' own buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "allocsweep.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
#include "fdtestmesh.h"
#include "forward/calresis.h"
#include "lsq/lsqtestutil.h"
#include "platform/memory.h"
#include "platform/workerthreads.h"
#include "state/inversionsettings.h"

namespace {

class CalresisThreads : public fdsurvey::ModellingTest {
 protected:
  // A 16-electrode dipole-dipole line, 6 layers, a conductive block.
  fdsurvey::Line smallline() {
    fdsurvey::Line l = fdsurvey::makeline(16, 5, fdsurvey::alllevels(5, 16, 4, 4), 6);
    l.setmodel([](float x, float z) { return x > 5 && x < 9 && z > 0.6f && z < 2.0f ? 10.0f : 100.0f; });
    l.jacpath = tmp_.file("gradarra.dat");
    return l;
  }
  bool noworkfiles(const fdsurvey::Line& l) {
    for (char tag : {'Y', 'Z'}) {
      char name[512];
      fdworkname(l.jacpath.c_str(), tag, name, sizeof name);
      if (std::filesystem::exists(name)) return false;
    }
    return true;
  }
};

TEST(CalresisWavesAtOnce, TheBudgetLimitsTheWavenumbersSideBySide) {
  // Sizes of a small mesh: what the first wavenumber takes in each mode, and
  // what each further one takes (fdwavebytes), decide how many run at once.
  const int nx = 40, nz = 10, iss = 12, sepmax = 8, mdata = 50, nblocks = 30;
  const int64_t nsub = 2000, maxlnz = 9000, nn = int64_t{nx} * nz;
  const int64_t fixed = 4 * nsub + 20 * (nn + 1) + 2 * int64_t{iss} * sepmax;
  const int64_t P = 4 * iss * nn, F = 8 * maxlnz, V = 8 * (nn + 1), J = 4 * int64_t{mdata} * nblocks;
  // A double factor: 8 bytes a value, and per node the double diagonal and
  // update sums (16), the link vectors (8) and the solve buffers (112).
  const int64_t withfields = 8 * (maxlnz + 1) + 136 * (nn + 1) + 4 * iss + 4 * iss * nn;
  const int64_t without = withfields - 4 * iss * nn;
  EXPECT_EQ(fdwavebytes(maxlnz, nx, nz, iss, true), withfields);
  EXPECT_EQ(fdwavebytes(maxlnz, nx, nz, iss, false), without);
  auto waves = [&](int64_t available, int fdf, bool jac, int threads) {
    return fdwavesatonce(available + fixed, 0, nsub, maxlnz, nx, nz, iss, sepmax, mdata, nblocks, fdf, jac, threads);
  };
  const struct {
    const char* id;
    int64_t available;
    int fdf;
    bool jac;
    int threads, expect;
  } cases[] = {
      {"one thread", int64_t{1} << 40, 0, true, 1, 1},
      {"room for all", int64_t{1} << 40, 0, true, 8, 8},
      {"mode 0, two more", P + F + V + J + 2 * withfields, 0, true, 8, 3},
      {"mode 0, just short of two more", P + F + V + J + 2 * withfields - 1, 0, true, 8, 2},
      {"mode 1", P + J + withfields, 1, true, 8, 2},
      {"mode 2", P + F + V + 3 * withfields, 2, true, 8, 4},
      {"mode 3 keeps one", int64_t{1} << 40, 3, true, 8, 1},
      {"no Jacobian", F + V + 5 * without, 0, false, 8, 6},
      {"no room beyond the first", F + V, 0, false, 8, 1},
      {"a spent budget", 0, 0, false, 8, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(waves(c.available, c.fdf, c.jac, c.threads), c.expect) << c.id;
}

TEST_F(CalresisThreads, OneTwoAndEightThreadsGiveTheSameBytesInEveryMode) {
  // One thread goes through the wavenumbers one after the other; more
  // threads take them side by side (rounds of 8, of 3 with a short last
  // round, and the disk-bound modes) and must give the same bytes.
  fdsurvey::Line l = smallline();
  fdtest::Factor f;
  ASSERT_EQ(f.setup(l.mesh.nx, l.mesh.nz, l.iss, fdsurvey::kEnds, fdsurvey::kNodesPer), 0);
  const int64_t nn = int64_t{l.mesh.nx} * l.mesh.nz;
  const int64_t P = 4 * l.iss * nn, J = 4 * int64_t{l.mdata()} * l.nblocks();
  const int64_t fixed = 4 * int64_t{f.nsub} + 20 * (nn + 1) + 2 * int64_t{l.iss} * l.call.sepmax;
  const int64_t more = fdwavebytes(f.maxlnz, l.mesh.nx, l.mesh.nz, l.iss, true);
  const int64_t first0 = P + 8 * int64_t{f.maxlnz} + 8 * (nn + 1) + J;
  const struct {
    const char* id;
    int64_t limit;
    int jacreq;
  } budgets[] = {
      {"plenty", int64_t{1} << 32, 1},
      {"rounds of 3", fixed + first0 + 2 * more + 1, 1},
      {"mode 1", fixed + P + J + 1, 1},
      {"mode 3", fixed + P, 1},
      {"no Jacobian", int64_t{1} << 32, 0},
  };
  for (const auto& b : budgets) {
    SCOPED_TRACE(b.id);
    std::vector<float> refres;
    std::vector<unsigned char> refjac;
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(threads);
      servicestest::WorkerThreads use(threads);
      memlimit = b.limit;
      std::fill(l.appres.begin(), l.appres.end(), 0.0f);
      std::filesystem::remove(l.jacpath);
      FwdCall& c = l.prepare(b.jacreq);
      ASSERT_EQ(calresis(c), 0);
      EXPECT_EQ(c.jacreq, b.jacreq);
      const std::vector<unsigned char> jac = b.jacreq ? lsqtest::filebytes(l.jacpath) : std::vector<unsigned char>{};
      if (threads == 1) {
        refres = l.appres;
        refjac = jac;
        ASSERT_EQ(refjac.size(), b.jacreq ? 4u * l.mdata() * l.nblocks() : 0u);
      }
      EXPECT_EQ(l.appres, refres);
      EXPECT_TRUE(jac == refjac);
      EXPECT_TRUE(noworkfiles(l));
    }
  }
}

TEST_F(CalresisThreads, EscDuringThreadedModellingStopsAndJoinsTheWorkers) {
  fdsurvey::Line l = smallline();
  const std::set<int> before = servicestest::threadids();
  // Which pumps come depends on which thread takes which wavenumber; there
  // are always two without the Jacobian (the lines of both rounds, or a
  // line of the calling thread's wavenumber or of its wait), and with it the
  // steps of the Jacobian pump on the calling thread.
  const struct {
    int jacreq, at;
  } cases[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {1, 6}};
  for (const auto& [jacreq, at] : cases) {
    SCOPED_TRACE(testing::Message() << "jacreq " << jacreq << " Esc in pump " << at);
    std::fill(l.appres.begin(), l.appres.end(), -1.0f);
    {
      servicestest::WorkerThreads use(8);
      fdsurvey::EscAtPump esc(at);
      ASSERT_TRUE(esc.ok());
      EXPECT_EQ(calresis(l.prepare(jacreq)), 113);
      EXPECT_EQ(esc.textatesc().rfind("Finite-difference modelling - ", 0), 0u) << esc.textatesc();
    }
    quitflag = 0;
    EXPECT_EQ(l.appres, std::vector<float>(l.mdata(), -1.0f)) << "no values after a stop";
    EXPECT_TRUE(noworkfiles(l));
    EXPECT_EQ(servicestest::threadsleft(before), 0) << "every worker joined";
  }
}

TEST_F(CalresisThreads, EveryFailedAllocationOnThreeThreadsEndsWithAMessageOrTheSameResults) {
  // The buffers of the further wavenumbers and of the threads' data are taken
  // before the work is shared out: each allocation fails in turn, and the call
  // either ends with a message and a non-zero code or gives the one-thread
  // values (another storage mode, or no Jacobian). Four wavenumbers (rounds of
  // 3 and 1) keep the number of allocations small.
  invset.nwavenum = 4;
  fdsurvey::Line l = smallline();
  std::vector<float> refres;
  std::vector<unsigned char> refjac;
  {
    servicestest::WorkerThreads one(1);
    ASSERT_EQ(calresis(l.prepare(1)), 0);
    refres = l.appres;
    refjac = lsqtest::filebytes(l.jacpath);
  }
  servicestest::WorkerThreads use(3);
  const std::set<int> before = servicestest::threadids();
  const int failures = fdsurvey::sweepallocations(l, refres, refjac, 600, [&](long n) {
    EXPECT_TRUE(noworkfiles(l)) << n;
    EXPECT_EQ(servicestest::threadsleft(before), 0) << n;
  });
  EXPECT_GT(failures, 5);
}

}  // namespace
