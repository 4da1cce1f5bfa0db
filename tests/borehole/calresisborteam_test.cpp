// Cross-borehole modelling: the wavenumbers on the worker team give the same
// bytes as one thread, with the Jacobian too, their failures and stops; the
// stop after the sources; the process priority; the Jacobian array that
// cannot be had (mode 1 instead); node-potential reciprocity.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "borehole/bandsolvebor.h"
#include "borehole/borrun.h"
#include "borehole/calresisbor.h"
#include "calresisbortest.h"
#include "data/escatpump.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/system.h"
#include "platform/window.h"
#include "platform/workerthreads.h"
#include "state/inversionsettings.h"

namespace {

using bortest::Call;
using bortest::Survey;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BoreholeTeam : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    plat::headless::usefakeclock();
    quitflag = 0;
    traceflag = 0;
    memlimit = int64_t{1} << 32;
    folder_ = ::testing::TempDir() + "borteam_" + std::to_string(getpid()) + "_";
  }
  void TearDown() override {
    quitflag = 0;
    memlimit = savedlimit_;
    invset.priority = savedpriority_;
    invset.priorityclass = savedclass_;
    plat::failonealloc(-1);
  }
  std::vector<float> model(const Survey& s) const {
    std::vector<float> r(static_cast<size_t>(s.m.nblocks));
    for (size_t b = 0; b < r.size(); ++b) r[b] = 30.0f + 20.0f * static_cast<float>(b % 6);
    return r;
  }
  bool workfilesleft() const {
    return plat::fileexists((folder_ + "gradarra.dZt").c_str()) || plat::fileexists((folder_ + "gradarra.dYt").c_str());
  }
  std::string folder_;
  int64_t savedlimit_ = memlimit;
  int savedpriority_ = invset.priority, savedclass_ = invset.priorityclass;
};

TEST_F(BoreholeTeam, SameBytesForAnyThreadCount) {
  const Survey s;
  std::vector<float> ref;
  for (int threads : {1, 2, 5, 12}) {
    servicestest::WorkerThreads use(threads);
    Call c(s, bortest::kinds(), model(s));
    ASSERT_EQ(calresisbor(c.f), 0) << threads;
    if (threads == 1) ref = c.appres;
    EXPECT_EQ(std::memcmp(c.appres.data(), ref.data(), ref.size() * 4), 0) << threads;
  }
  // The budget for two wavenumbers at once: rounds of two.
  const int64_t wave = borwavebytes(int64_t{s.m.ncol} * s.m.nrow, s.m.nrow);
  memlimit = memused + 2 * wave;
  servicestest::WorkerThreads use(8);
  Call c(s, bortest::kinds(), model(s));
  BorRun run(c.f);
  ASSERT_EQ(run.prepare(), 0);
  EXPECT_EQ(run.wavesatonce(), 2);
}

TEST_F(BoreholeTeam, JacobianSameBytesForAnyThreadCount) {
  // Storage mode 0 takes the wavenumbers in rounds, one place per thread;
  // modes 1 and 3 one after the other, with the data of each Jacobian step
  // shared among the threads.
  const Survey s;
  const int64_t n = int64_t{s.m.ncol} * s.m.nrow, ne = s.ne();
  const int64_t mode1 = 8 * n * (s.m.nrow + 1) + 4 * (ne * (ne - 1) / 2) + 4 * (ne + 2) * n +
                        96 * static_cast<int64_t>(bortest::kinds().size()) +
                        4 * static_cast<int64_t>(bortest::kinds().size()) * s.m.nblocks;
  for (int64_t limit : {int64_t{1} << 32, mode1, int64_t{100}}) {
    SCOPED_TRACE(limit);
    memlimit = limit;
    std::string ref;
    std::vector<float> values;
    for (int threads : {1, 3, 8}) {
      servicestest::WorkerThreads use(threads);
      Call c(s, bortest::kinds(), model(s));
      c.withjacobian(folder_);
      plat::deletefile(c.jacpath.c_str());
      ASSERT_EQ(calresisbor(c.f), 0) << threads;
      ASSERT_EQ(c.f.jacreq, 1) << threads;
      if (threads == 1) {
        ref = slurp(c.jacpath);
        values = c.appres;
        ASSERT_EQ(ref.size(), 4 * bortest::kinds().size() * static_cast<size_t>(s.m.nblocks));
      }
      EXPECT_EQ(slurp(c.jacpath), ref) << threads;
      EXPECT_EQ(std::memcmp(c.appres.data(), values.data(), values.size() * 4), 0) << threads;
    }
  }
}

TEST_F(BoreholeTeam, FailuresOnTheTeamAsOnOneThread) {
  const Survey s;
  servicestest::WorkerThreads use(4);
  {
    Call c(s, bortest::kinds(), model(s));
    std::fill(c.sigma.begin(), c.sigma.end(), 0.0f);
    plat::headless::cleartranscript();
    EXPECT_EQ(calresisbor(c.f), 2);
    EXPECT_EQ(std::string(currentstatustext()), "Error in calculating potential values!");
  }
  {
    Call c(s, bortest::kinds(), model(s));
    std::fill(c.sigma.begin(), c.sigma.end(), 1e-13f);
    plat::headless::cleartranscript();
    EXPECT_EQ(calresisbor(c.f), 1);
    const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Problem in forward modelling\nfor electrode 1!");
  }
}

TEST_F(BoreholeTeam, EscDuringThreadedModellingStopsAndJoinsTheWorkers) {
  // Twelve wavenumbers on four threads: three rounds, each begun by its
  // first line on the calling thread, which reads the stop there. Which
  // thread takes which wavenumber, and so which further pumps come, depends
  // on the machine's load; pump k (k <= 3) comes at the latest with round
  // k's line, so inside the wavenumbers whatever the load.
  const Survey s;
  const std::set<int> before = servicestest::threadids();
  for (int at : {1, 2, 3}) {
    SCOPED_TRACE(at);
    Call c(s, bortest::kinds(), model(s));
    std::fill(c.appres.begin(), c.appres.end(), -1.0f);
    {
      servicestest::WorkerThreads use(4);
      servicestest::EscAtPump esc(at);
      ASSERT_TRUE(esc.ok());
      c.f.mainwnd = plat::getforegroundwindow();
      EXPECT_EQ(calresisbor(c.f), 113);
      if (at == 1) {
        EXPECT_EQ(esc.textatesc(), "Borehole Finite-Element Modelling -   0.0% completed") << "the first round's line";
        EXPECT_EQ(std::string(currentstatustext()), esc.textatesc()) << "no wavenumber begun after the stop";
      }
      EXPECT_EQ(esc.textatesc().rfind("Borehole Finite-Element Modelling - ", 0), 0u) << esc.textatesc();
      EXPECT_NE(std::string(currentstatustext()), "Calculating Potentials");
    }
    quitflag = 0;
    EXPECT_EQ(c.appres, std::vector<float>(c.appres.size(), -1.0f)) << "no values after a stop";
    EXPECT_EQ(servicestest::threadsleft(before), 0) << "every worker joined";
  }
}

TEST_F(BoreholeTeam, EscWhileThePotentialsAreCalculatedIsLeftForTheDriver) {
  // After the wavenumbers the modelling reads no stop: the values are made
  // as without the Esc, and the stop stays set for the driver's next check.
  const Survey s;
  Call plain(s, bortest::kinds(), model(s));
  ASSERT_EQ(calresisbor(plain.f), 0);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    Call c(s, bortest::kinds(), model(s));
    servicestest::WorkerThreads use(threads);
    servicestest::EscAtPump esc(1, "Calculating Potentials");
    ASSERT_TRUE(esc.ok());
    c.f.mainwnd = plat::getforegroundwindow();
    EXPECT_EQ(calresisbor(c.f), 0);
    EXPECT_EQ(esc.pumps(), 1);
    EXPECT_EQ(quitflag, 1);
    EXPECT_EQ(c.appres, plain.appres);
    quitflag = 0;
  }
}

TEST_F(BoreholeTeam, StopAfterTheSources) {
  // One thread pumps three times before a wavenumber's sources are solved:
  // the line, its F and its S. Esc in the third is seen after the sources.
  const Survey s;
  for (bool jacobian : {false, true}) {
    SCOPED_TRACE(jacobian);
    Call c(s, bortest::kinds(), model(s));
    if (jacobian) c.withjacobian(folder_);
    std::fill(c.appres.begin(), c.appres.end(), -1.0f);
    {
      servicestest::WorkerThreads one(1);
      servicestest::EscAtPump esc(3);
      ASSERT_TRUE(esc.ok());
      c.f.mainwnd = plat::getforegroundwindow();
      EXPECT_EQ(calresisbor(c.f), 113);
      EXPECT_EQ(esc.pumps(), 3);
      EXPECT_EQ(esc.textatesc(), "Borehole Finite-Element Modelling -   0.0% completed S");
      EXPECT_EQ(std::string(currentstatustext()), esc.textatesc()) << "no Jacobian step after the stop";
    }
    quitflag = 0;
    EXPECT_EQ(c.appres, std::vector<float>(c.appres.size(), -1.0f));
    EXPECT_FALSE(workfilesleft());
    if (jacobian) { EXPECT_FALSE(plat::fileexists(c.jacpath.c_str())); }
  }
}

TEST_F(BoreholeTeam, PriorityBackToNormalOnEveryPath) {
  if (!plat::setpriorityclass(plat::kPriorityHigh)) GTEST_SKIP() << "the system refuses a higher priority";
  // Every run starts at the normal class: one left raised shows.
  plat::setpriorityclass(plat::kPriorityNormal);
  invset.priority = 1;
  invset.priorityclass = plat::kPriorityHigh;
  const Survey s;
  // Allocations failing at points through the run, the Jacobian steps'
  // among them.
  long count = 0;
  {
    Call probe(s, bortest::kinds(), model(s));
    probe.withjacobian(folder_);
    const long before = plat::workalloccount();
    ASSERT_EQ(calresisbor(probe.f), 0);
    count = plat::workalloccount() - before;
    EXPECT_EQ(plat::getpriorityclass(), plat::kPriorityNormal);
  }
  for (long at = 6; at < count; at += count / 7) {
    Call c(s, bortest::kinds(), model(s));
    c.withjacobian(folder_);
    plat::failonealloc(at);
    calresisbor(c.f);
    plat::failonealloc(-1);
    EXPECT_EQ(plat::getpriorityclass(), plat::kPriorityNormal) << at;
  }
  plat::setpriorityclass(plat::kPriorityNormal);
}

TEST_F(BoreholeTeam, NoJacobianArrayGivesModeOne) {
  const Survey s;
  const int64_t n = int64_t{s.m.ncol} * s.m.nrow, ne = s.ne(), m = 6, nb = s.m.nblocks;
  const int64_t band = 8 * n * (s.m.nrow + 1), jb = 4 * m * nb;
  const int64_t base = band + 4 * (ne * (ne - 1) / 2) + 4 * (ne + 2) * n + 96 * m;
  auto runwith = [&](int64_t limit, long failat, long& allocs) {
    memlimit = limit;
    Call c(s, bortest::kinds(), model(s));
    c.withjacobian(folder_);
    plat::deletefile(c.jacpath.c_str());
    const long before = plat::workalloccount();
    plat::failonealloc(failat);
    EXPECT_EQ(calresisbor(c.f), 0);
    plat::failonealloc(-1);
    allocs = plat::workalloccount() - before;
    EXPECT_EQ(c.f.jacreq, 1);
    EXPECT_FALSE(workfilesleft());
    return slurp(c.jacpath);
  };
  long mode0 = 0, mode1 = 0, fallback = 0;
  const std::string a = runwith(base + jb + 1, -1, mode0);
  const std::string b = runwith(base + jb, -1, mode1);
  // The sixth allocation of a call is the Jacobian array: used, k, dk, w
  // and the column x come first.
  const std::string f = runwith(base + jb + 1, 5, fallback);
  ASSERT_EQ(a.size(), static_cast<size_t>(jb));
  EXPECT_EQ(b, a);
  EXPECT_EQ(f, a);
  EXPECT_NE(mode1, mode0);
  EXPECT_EQ(fallback, mode1 + 1) << "the failed array, then the allocations of mode 1";
}

TEST_F(BoreholeTeam, NodePotentialsAreReciprocal) {
  // With the Jacobian every electrode is a source: the potential of source
  // i at electrode j against that of j at i, at a single- and a
  // double-precision wavenumber.
  const Survey s;
  Call c(s, bortest::kinds(), model(s));
  c.withjacobian(folder_);
  BorRun run(c.f);
  ASSERT_EQ(run.prepare(), 0);
  ASSERT_TRUE(run.jacobian);
  const size_t nn = static_cast<size_t>(s.m.ncol) * s.m.nrow;
  for (int i : {2, 8}) {
    ASSERT_EQ(run.wave(i, run.first, true), 0);
    float largest = 0;
    for (size_t q = 0; q < run.potentials.size(); ++q) largest = std::max(largest, std::fabs(run.potentials[q]));
    for (int a = 1; a <= s.ne(); ++a)
      for (int b = a + 1; b <= s.ne(); ++b) {
        if (!run.used[static_cast<size_t>(a - 1)] || !run.used[static_cast<size_t>(b - 1)]) continue;
        const float ab = run.potentials[static_cast<size_t>(a - 1) * nn + s.m.elecnode[static_cast<size_t>(b - 1)] - 1];
        const float ba = run.potentials[static_cast<size_t>(b - 1) * nn + s.m.elecnode[static_cast<size_t>(a - 1)] - 1];
        EXPECT_NEAR(ab, ba, 4e-6f * largest) << "k " << i << " electrodes " << a << " " << b;
      }
  }
  plat::deletefile(c.hesspath.c_str());
}

}  // namespace
