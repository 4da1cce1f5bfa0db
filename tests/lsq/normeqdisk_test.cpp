// Normal equations out of core: the three routines against calnormeq on
// Jacobians forced out of core by the budget, the sizing of panels and
// blocks, progress and stops, and every failure through the hooks.
#include "lsq/normeqdisk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "data/chunkio.h"
#include "data/escatpump.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "lsq/normeq.h"
#include "lsq/outofcore.h"
#include "lsq/packed.h"
#include "lsq/workfiles.h"
#include "lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/workerthreads.h"

namespace {

using lsqtest::filebytes;

// The three routines under one signature; buf works on a copy of the Jacobian.
enum class Routine { buf, disk, diskw };
const char* nameof(Routine r) { return r == Routine::buf ? "calnormeqbuf" : r == Routine::disk ? "calnormeqdisk" : "calnormeqdiskw"; }

class LsqNormalEquationsOutOfCore : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    std::filesystem::remove(rjscratchpath());
  }
  void TearDown() override {
    plat::failallocsafter(-1);
    chunkfailafter(-1);
  }

  // A Jacobian of values of very different sizes (a sum rounded on the way
  // would differ) and positive datum weights; written to the JacobianFile.
  void makejacobian(int n, int mdata, unsigned seed) {
    n_ = n;
    mdata_ = mdata;
    jac_ = lsqtest::randomfloats(static_cast<size_t>(n) * mdata, seed);
    for (size_t v = 0; v < jac_.size(); v += 3) jac_[v] *= 1e4f;
    w_ = lsqtest::randomfloats(mdata, seed + 1, 0.1f, 3.0f);
    ASSERT_EQ(savejacob(jacpath_.c_str(), jac_.data(), mdata, n), 0);
  }
  // calnormeq's matrix (upper form) for the Jacobian.
  std::vector<double> reference(int weighted) {
    std::vector<double> m(packedsize(n_));
    EXPECT_EQ(calnormeq(w_.data(), weighted, m.data(), n_, jac_.data(), mdata_, refpath_.c_str()), 0);
    return m;
  }
  // The free budget of calnormeqdiskw (memlimit for calnormeqdisk).
  void setbudget(int64_t limit, int64_t used) {
    memlimit = limit;
    memused = used;
  }
  int run(Routine r, int weighted, const char* hess = nullptr, const char* jacpath = nullptr) {
    if (!hess) hess = hesspath_.c_str();
    if (!jacpath) jacpath = jacpath_.c_str();
    switch (r) {
      case Routine::buf:
        copy_ = jac_;
        return calnormeqbuf(jacpath, w_.data(), weighted, n_, copy_.data(), mdata_, hess);
      case Routine::disk:
        return calnormeqdisk(w_.data(), weighted, n_, mdata_, hess, jacpath);
      case Routine::diskw:
        return calnormeqdiskw(w_.data(), weighted, n_, mdata_, hess, jacpath);
    }
    return -1;
  }
  std::vector<double> hessvalues() const {
    const std::vector<unsigned char> bytes = filebytes(hesspath_);
    std::vector<double> v(bytes.size() / 8);
    std::memcpy(v.data(), bytes.data(), v.size() * 8);
    return v;
  }
  // Compares the lower-form HessianFile with calnormeq's upper-form matrix:
  // bit for bit in the plain form. Weighted, element (i, k) of a later block is
  // the unweighted row i times the weighted row k, calnormeq's the mirror; each
  // differs from the exact sum by the float32 rounding of its weighted
  // products, so the two differ by at most 2^-23 of the sum of |terms| (the
  // factor 1.001 covers the float64 rounding of both). Returns the number of
  // elements that differ and the worst ratio in *worst.
  int64_t comparelower(const std::vector<double>& ref, int weighted, double* worst) {
    const std::vector<double> lower = hessvalues();
    EXPECT_EQ(lower.size(), ref.size());
    int64_t differing = 0;
    *worst = 0.0;
    if (lower.size() != ref.size()) return -1;
    for (int i = 1; i <= n_; ++i)
      for (int k = 1; k <= i; ++k) {
        const double got = lower[packedlower(i, k)], want = ref[packedupper(k, i, n_)];
        differing += got != want;
        if (!weighted) {
          EXPECT_EQ(got, want) << "element " << i << ", " << k;
          continue;
        }
        long double scale = 0;
        for (int j = 0; j < mdata_; ++j)
          scale += std::fabs(static_cast<long double>(jac_[(i - 1) * mdata_ + j]) * w_[j] * jac_[(k - 1) * mdata_ + j]);
        *worst = std::max(*worst, std::fabs(got - want) / static_cast<double>(scale));
      }
    EXPECT_LE(*worst, 1.001 * std::ldexp(1.0, -23));
    return differing;
  }
  static bool rjexists() { return std::filesystem::exists(rjscratchpath()); }
  static std::vector<std::string> statuslines() { return plat::headless::texts(plat::EventKind::status); }

  lsqtest::SettingsGuard settings_;
  servicestest::BudgetGuard budget_;
  lsqtest::TempFolder dir_;
  std::string jacpath_ = dir_.file("gradarra.dat"), hesspath_ = dir_.file("hessarra.dat");
  std::string refpath_ = dir_.file("reference.dat");
  int n_ = 0, mdata_ = 0;
  std::vector<float> jac_, w_, copy_;
};

// Budgets of the main case, n = 70 and mdata = 250: panels of 6 rows (11 full
// panels and 4 remainder rows) and blocks with c = 8 (later blocks of 7 rows).
constexpr int kN = 70, kM = 250;
constexpr int64_t kPanelBudget = 256 + 4 * 2 * (kN + kM) * 6;
constexpr int64_t kUsed = 1000, kBlockFree = 34134;

TEST_F(LsqNormalEquationsOutOfCore, BudgetForcesPanelsAndBlocks) {
  EXPECT_EQ(normeqpanelrows(kPanelBudget, kN, kM), 6);
  EXPECT_EQ(normeqblockrows(kBlockFree, kN, kM), 8);
  struct Case {
    const char* id;
    bool panel;
    int64_t budget;
    int n, mdata;
    int64_t rows;
  };
  const Case cases[] = {
      {"panel: large budget gives n div 2", true, int64_t{1} << 30, 10, 40, 5},
      {"panel: n = 1 still one row", true, int64_t{1} << 30, 1, 40, 1},
      {"panel: budget below 256", true, 100, 50, 40, 1},
      {"panel: 64-bit budget", true, int64_t{8} << 30, 100000, 100000, 5368},
      {"block: large budget gives n div 2 - 1", false, int64_t{1} << 30, 40, 40, 19},
      {"block: n = 5 takes blocks of one row", false, int64_t{1} << 30, 5, 40, 2},
      {"block: nothing free", false, 0, 50, 40, 2},
      {"block: negative free budget", false, -5000, 50, 40, 2},
      {"block: 64-bit budget", false, int64_t{16} << 30, 100000, 100000, 8051},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.panel ? normeqpanelrows(c.budget, c.n, c.mdata) : normeqblockrows(c.budget, c.n, c.mdata), c.rows);
  }
}

TEST_F(LsqNormalEquationsOutOfCore, AllThreeWriteCalnormeqsMatrix) {
  makejacobian(kN, kM, 21);
  for (int weighted : {0, 1}) {
    SCOPED_TRACE(weighted ? "weighted" : "plain");
    const std::vector<double> ref = reference(weighted);
    const std::vector<unsigned char> refbytes = filebytes(refpath_);

    // Level 2: three pieces of at most 32 rows, the file byte for byte.
    const long calls = chunkcallcount();
    ASSERT_EQ(run(Routine::buf, weighted), 0);
    EXPECT_EQ(chunkcallcount() - calls, weighted ? 6 : 3) << "three writes (and three reads of 32, 32, 6 rows)";
    EXPECT_EQ(filebytes(hesspath_), refbytes);
    if (weighted) {  // the caller's Jacobian holds W J
      bool scaled = true;
      for (int k = 0; k < kN; ++k)
        for (int j = 0; j < kM; ++j) scaled = scaled && copy_[k * kM + j] == w_[j] * jac_[k * kM + j];
      EXPECT_TRUE(scaled);
    } else {
      EXPECT_EQ(copy_, jac_);
    }

    // Levels 3 and 4: 11 panels of 6 rows and 4 rows after them.
    setbudget(kPanelBudget, kUsed);
    plat::headless::cleartranscript();
    ASSERT_EQ(run(Routine::disk, weighted), 0);
    EXPECT_EQ(filebytes(hesspath_), refbytes);
    EXPECT_FALSE(rjexists());
    int panellines = 0;
    for (const std::string& s : statuslines())
      if (s.rfind("Calculating normal equations. - % completed", 0) == 0 && s.find('/') == std::string::npos) ++panellines;
    EXPECT_EQ(panellines, 11 + 1) << "one line per panel and one before the rows after them";

    // Level 5: the same values in the lower form, several blocks.
    setbudget(kUsed + kBlockFree, kUsed);
    plat::headless::cleartranscript();
    ASSERT_EQ(run(Routine::diskw, weighted), 0);
    EXPECT_FALSE(rjexists());
    int blocks = 0;
    for (const std::string& s : statuslines())
      if (s.size() > 5 && s.compare(s.size() - 5, 5, " 0/7N") == 0) ++blocks;
    EXPECT_EQ(blocks, weighted ? 9 : 8);
    double worst = 0.0;
    const int64_t differing = comparelower(ref, weighted, &worst);
    if (weighted) {
      std::printf("weighted level-5 matrix: %lld of %lld elements differ, worst |difference| / sum |terms| = %.3g\n",
                  static_cast<long long>(differing), static_cast<long long>(ref.size()), worst);
      EXPECT_GT(differing, 0) << "the later blocks take the mirrored product";
    }
  }
}

TEST_F(LsqNormalEquationsOutOfCore, SmallestOrdersUseTheSmallestHeights) {
  // n of 1 to 4 give panels and blocks below the sizing rules' minimum.
  for (int n = 1; n <= 4; ++n)
    for (int weighted : {0, 1}) {
      SCOPED_TRACE("n = " + std::to_string(n) + (weighted ? " weighted" : " plain"));
      makejacobian(n, 9, 40 + n);
      const std::vector<double> ref = reference(weighted);
      setbudget(int64_t{1} << 30, 0);
      ASSERT_EQ(run(Routine::buf, weighted), 0);
      EXPECT_EQ(filebytes(hesspath_), filebytes(refpath_));
      ASSERT_EQ(run(Routine::disk, weighted), 0);
      EXPECT_EQ(filebytes(hesspath_), filebytes(refpath_));
      ASSERT_EQ(run(Routine::diskw, weighted), 0);
      double worst;
      comparelower(ref, weighted, &worst);
    }
}

TEST_F(LsqNormalEquationsOutOfCore, ProgressOfThePartsSmallCases) {
  servicestest::WorkerThreads one(1);  // the lines of other threads' panels depend on timing
  // calnormeqbuf with n = 33: rows 1 to 32, then row 33, and one progress line.
  makejacobian(33, 20, 3);
  reference(0);
  plat::headless::cleartranscript();
  const long calls = chunkcallcount();
  ASSERT_EQ(run(Routine::buf, 0), 0);
  EXPECT_EQ(chunkcallcount() - calls, 2);
  EXPECT_EQ(statuslines(), std::vector<std::string>{"Calculating normal equations 32/33"});
  EXPECT_EQ(filebytes(hesspath_), filebytes(refpath_));

  // calnormeqdisk with n = 10 and a large budget: two panels of 5 rows; the
  // later rows of a panel go in one piece (fewer than eight: one line).
  makejacobian(10, 20, 4);
  reference(0);
  setbudget(int64_t{1} << 30, 0);
  plat::headless::cleartranscript();
  ASSERT_EQ(run(Routine::disk, 0), 0);
  const std::vector<std::string> expect = {
      "Calculating normal equations. - % completed   0.0",
      "Calculating normal equations. - % completed   0.0  5/10",
      "Calculating normal equations. - % completed  50.0",
  };
  EXPECT_EQ(statuslines(), expect);
  EXPECT_EQ(filebytes(hesspath_), filebytes(refpath_));

  // With 40 rows in panels of 20, one thread shows a line after each eight of
  // the later rows: 20, 28, 36.
  makejacobian(40, 20, 5);
  reference(0);
  plat::headless::cleartranscript();
  ASSERT_EQ(run(Routine::disk, 0), 0);
  const std::vector<std::string> eights = {
      "Calculating normal equations. - % completed   0.0",
      "Calculating normal equations. - % completed   0.0  20/40",
      "Calculating normal equations. - % completed   0.0  28/40",
      "Calculating normal equations. - % completed   0.0  36/40",
      "Calculating normal equations. - % completed  50.0",
  };
  EXPECT_EQ(statuslines(), eights);
  EXPECT_EQ(filebytes(hesspath_), filebytes(refpath_));
}

TEST_F(LsqNormalEquationsOutOfCore, OneTwoAndEightThreadsWriteTheSameFiles) {
  makejacobian(kN, kM, 23);
  for (Routine r : {Routine::buf, Routine::disk, Routine::diskw})
    for (int weighted : {0, 1}) {
      SCOPED_TRACE(std::string(nameof(r)) + (weighted ? " weighted" : " plain"));
      reference(weighted);
      if (r == Routine::disk) setbudget(kPanelBudget, kUsed);
      if (r == Routine::diskw) setbudget(kUsed + kBlockFree, kUsed);
      std::vector<unsigned char> first;
      for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        servicestest::WorkerThreads use(threads);
        ASSERT_EQ(run(r, weighted), 0);
        if (threads == 1) first = filebytes(hesspath_);
        EXPECT_EQ(filebytes(hesspath_), first);
      }
      if (r != Routine::diskw) {
        EXPECT_EQ(first, filebytes(refpath_)) << "calnormeq's matrix";
      }
      setbudget(int64_t{1} << 30, 0);
    }
}

TEST_F(LsqNormalEquationsOutOfCore, EscDuringThreadedBuildsStopsAndJoinsTheWorkers) {
  makejacobian(kN, kM, 24);
  const std::set<int> before = servicestest::threadids();
  for (Routine r : {Routine::disk, Routine::diskw})
    for (int weighted : {0, 1}) {
      SCOPED_TRACE(std::string(nameof(r)) + (weighted ? " weighted" : " plain"));
      if (r == Routine::disk) setbudget(kPanelBudget, kUsed);
      else setbudget(kUsed + kBlockFree, kUsed);
      {
        servicestest::WorkerThreads use(8);
        servicestest::EscAtPump esc(3);
        EXPECT_EQ(run(r, weighted), 113);
        EXPECT_EQ(esc.textatesc(), currentstatustext()) << "nothing shown after the stop";
        EXPECT_EQ(esc.textatesc().rfind("Calculating normal equations", 0), 0u) << esc.textatesc();
      }
      quitflag = 0;
      EXPECT_EQ(rjexists(), r == Routine::diskw && weighted != 0) << "only the level-5 weighted copy stays";
      std::filesystem::remove(rjscratchpath());
      EXPECT_EQ(servicestest::threadsleft(before), 0);
    }
}

// A small case for the sweeps over every failure point: several panels and blocks.
class LsqNormalEquationsFailures : public LsqNormalEquationsOutOfCore {
 protected:
  void SetUp() override {
    LsqNormalEquationsOutOfCore::SetUp();
    makejacobian(20, 30, 9);
  }
  // Budgets giving panels of 3 rows and blocks of c = 4.
  void smallbudget(Routine r) {
    if (r == Routine::disk) setbudget(256 + 4 * 2 * 50 * 3, 0);
    else setbudget(int64_t{1} << 20, (int64_t{1} << 20) - 3200);
  }
};

TEST_F(LsqNormalEquationsFailures, EveryFailureIsReportedNeverZero) {
  ASSERT_EQ(normeqpanelrows(256 + 4 * 2 * 50 * 3, 20, 30), 3);
  ASSERT_EQ(normeqblockrows(3200, 20, 30), 4);
  for (Routine r : {Routine::buf, Routine::disk, Routine::diskw})
    for (int weighted : {0, 1}) {
      SCOPED_TRACE(std::string(nameof(r)) + (weighted ? " weighted" : " plain"));
      const std::vector<double> ref = reference(weighted);
      smallbudget(r);
      const std::vector<unsigned char> want = filebytes(refpath_);
      const bool lower = r == Routine::diskw;

      // Each work buffer in turn cannot be had: 1 and the memory message.
      int failures = 0;
      for (long k = 0;; ++k) {
        plat::headless::cleartranscript();
        plat::failallocsafter(k);
        const int result = run(r, weighted);
        plat::failallocsafter(-1);
        if (result == 0) break;
        ASSERT_EQ(result, 1) << "allocation " << k;
        EXPECT_EQ(std::string(currentstatustext()), "Error in memory allocation. Press Q to continue.");
        EXPECT_EQ(plat::headless::texts(plat::EventKind::beep).size(), 1u);
        ++failures;
        if (r == Routine::disk) {
          EXPECT_FALSE(rjexists());
        }
      }
      EXPECT_GE(failures, 1);

      // Each piece transfer in turn moves nothing (short reads and writes).
      long pieces = 0;
      for (long k = 0;; ++k) {
        plat::headless::cleartranscript();
        const long before = chunkcallcount();
        chunkfailafter(k);
        const int result = run(r, weighted);
        chunkfailafter(-1);
        if (result == 0) {
          pieces = chunkcallcount() - before;
          break;
        }
        ASSERT_EQ(result, 1) << "piece " << k;
        if (r == Routine::disk) {
          EXPECT_FALSE(rjexists()) << "piece " << k;
        }
      }
      EXPECT_GE(pieces, 1);
      if (lower) {
        double worst;
        comparelower(ref, weighted, &worst);
      } else {
        EXPECT_EQ(filebytes(hesspath_), want);
      }
      EXPECT_FALSE(rjexists());
      // The last piece is the last write of the HessianFile.
      plat::headless::cleartranscript();
      chunkfailafter(pieces - 1);
      EXPECT_EQ(run(r, weighted), 1);
      chunkfailafter(-1);
      EXPECT_EQ(plat::headless::texts(plat::EventKind::beep).size(), lower ? 1u : 0u) << "level 5 beeps";
      EXPECT_EQ(rjexists(), lower && weighted) << "a weighted level-5 copy stays after a failure";
      std::filesystem::remove(rjscratchpath());
    }
}

TEST_F(LsqNormalEquationsFailures, FilesThatCannotBeOpenedGiveOne) {
  const std::string nofolder = dir_.file("none/hessarra.dat");
  const std::string nojacobian = dir_.file("missing.dat");
  for (Routine r : {Routine::buf, Routine::disk, Routine::diskw})
    for (int weighted : {0, 1}) {
      SCOPED_TRACE(std::string(nameof(r)) + (weighted ? " weighted" : " plain"));
      smallbudget(r);
      EXPECT_EQ(run(r, weighted, nofolder.c_str()), 1);
      // The level-5 copy is made before the HessianFile is opened, and stays.
      EXPECT_EQ(rjexists(), r == Routine::diskw && weighted != 0);
      std::filesystem::remove(rjscratchpath());
      if (r == Routine::buf) {
        EXPECT_EQ(copy_, jac_) << "the Jacobian is not weighted when the call cannot start";
        if (!weighted) continue;  // the plain form does not read the JacobianFile
      }
      EXPECT_EQ(run(r, weighted, nullptr, nojacobian.c_str()), 1);
      if (r == Routine::buf) {
        EXPECT_EQ(copy_, jac_);
      }
      EXPECT_FALSE(rjexists());
    }
}

TEST_F(LsqNormalEquationsFailures, StopEndsAtTheNextProgressPoint) {
  for (Routine r : {Routine::buf, Routine::disk, Routine::diskw})
    for (int weighted : {0, 1}) {
      SCOPED_TRACE(std::string(nameof(r)) + (weighted ? " weighted" : " plain"));
      smallbudget(r);
      if (r == Routine::buf) {  // 20 rows: progress points only in the weighted form
        quitflag = 1;
        EXPECT_EQ(run(r, weighted), weighted ? 113 : 0);
        quitflag = 0;
        continue;
      }
      // Count the pumps of a whole run, then press Esc in the first, a middle
      // and the last one: every stop gives 113 and nothing is shown after it.
      // One thread: the pumps while the caller waits for others come by time.
      servicestest::WorkerThreads one(1);
      int pumps = 0;
      {
        servicestest::EscAtPump count(0);
        ASSERT_EQ(run(r, weighted), 0);
        pumps = count.pumps();
      }
      ASSERT_GT(pumps, 10);
      for (int at : {1, pumps / 2, pumps}) {
        SCOPED_TRACE("Esc in pump " + std::to_string(at));
        servicestest::EscAtPump esc(at);
        EXPECT_EQ(run(r, weighted), 113);
        EXPECT_EQ(esc.textatesc(), currentstatustext());
        quitflag = 0;
        EXPECT_EQ(rjexists(), r == Routine::diskw && weighted != 0);
        std::filesystem::remove(rjscratchpath());
      }
    }
}

}  // namespace
