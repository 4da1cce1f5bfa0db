// The quasi-Newton path of a run between iterations: at every storage level
// the Jacobian meets the secant identity, the stored normal equations are
// J'J'^T of the updated Jacobian (in memory where the next solve looks for
// them) and the right-hand side is J'^T r; the roads without room for the
// Jacobian or for a block, an iteration that changed nothing, and the
// failures that end the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/chunkio.h"
#include "invert/drivertestutil.h"
#include "invert/qntestutil.h"
#include "invert/stages.h"
#include "lsq/normeq.h"
#include "lsq/packed.h"
#include "lsq/workfiles.h"

namespace {

using drivertest::DriverTest;
using lsqtest::randomfloats;
namespace hl = plat::headless;

class QnPath : public DriverTest {
 protected:
  // A run at storage level `level` with a Jacobian and its normal equations in
  // the work files, and one iteration's model and calculated values (block 0
  // unchanged).
  std::unique_ptr<DriverRun> preparedrun(int level, bool changed = true) {
    auto run = std::make_unique<DriverRun>(DriverKind::resistivity, call());
    adjustcopies(*run);
    EXPECT_EQ(allocatearrays(*run), kOk);
    run->lsqmethod = level;
    n = run->nblocks;
    m = run->mdata;
    j0 = randomfloats(static_cast<size_t>(n) * m, 7);
    EXPECT_EQ(savejacob(run->call.jacfile.c_str(), j0.data(), m, n), 0);
    h0 = qntest::normalmatrix(j0, n, m, level == kLsqDiskCholeskyLower);
    EXPECT_EQ(savehess(run->call.hessfile.c_str(), h0.data(), n), 0);

    DriverArrays& a = run->a;
    const std::vector<float> m0 = randomfloats(n, 8, 10, 100), step = randomfloats(n, 9, -0.4f, 0.4f);
    const std::vector<float> c0 = randomfloats(m, 10, 20, 80), shift = randomfloats(m, 11, -0.2f, 0.2f);
    resid = randomfloats(m, 12);
    dm.assign(n, 0);
    d.assign(m, 0);
    for (int i = 0; i < n; ++i) {
      a.modelwork[i] = m0[i];
      a.model[i] = changed && i > 0 ? static_cast<float>(m0[i] * std::exp(step[i])) : m0[i];
      dm[i] = std::log(static_cast<double>(a.model[i]) / m0[i]);
    }
    for (int j = 0; j < m; ++j) {
      a.calcwork[j] = c0[j];
      a.calc[j] = static_cast<float>(c0[j] * std::exp(shift[j]));
      d[j] = std::log(static_cast<double>(a.calc[j]) / c0[j]);
      a.resid[j] = resid[j];
    }
    hl::cleartranscript();
    return run;
  }

  // Every trace of the update, checked from the files alone.
  void expectupdated(const DriverRun& run, bool lower) {
    const std::vector<float> jnew = qntest::jacobianof(run.call.jacfile, n, m);
    qntest::expectsecant(jnew, dm, d, n, m);
    for (int j = 0; j < m; ++j) EXPECT_EQ(jnew[j], j0[j]) << "block 0 did not change: its row stays";
    const std::vector<double> h = qntest::matrixof(run.call.hessfile, n);
    qntest::expectnormalequations(h, jnew, n, m, lower);
    expectrhsandmemory(run, jnew, h);
  }
  // The right-hand side of the Jacobian given, the matrix of the file in
  // memory for the solves of levels 1 to 3, no Jacobian left in memory.
  void expectrhsandmemory(const DriverRun& run, const std::vector<float>& jac, const std::vector<double>& h) {
    const std::vector<double> g = qntest::gradient(jac, resid, n, m);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(run.a.rhs[i], g[i], 1e-12 * (1 + std::fabs(g[i]))) << "rhs " << i;
    if (run.lsqmethod <= kLsqDiskMatrixInMemory) {
      ASSERT_EQ(run.a.normeq.size(), h.size() + 1);
      EXPECT_TRUE(std::equal(h.begin(), h.end(), run.a.normeq.data())) << "the matrix of the file is in memory";
    } else {
      EXPECT_EQ(run.a.normeq.size(), 0u);
    }
    EXPECT_EQ(run.a.jacobian.size(), 0u);
  }
  static bool statusshown(const std::string& text) {
    const auto t = hl::texts(plat::EventKind::status);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  static void expectfailurebox() {
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "Error in normal equations calculation!");
    EXPECT_EQ(b[0].caption, "Message");
  }

  int n = 0, m = 0;
  std::vector<float> j0, resid;
  std::vector<double> h0, dm, d;
};

// Allocations of the path before the Jacobian (or the block buffer): the four
// work vectors.
constexpr long kVectorAllocations = 4;

TEST_F(QnPath, EveryLevelUpdatesTheJacobianAndCorrectsItsNormalEquations) {
  struct Case {
    const char* id;
    int level;
    bool nojacobianroom;
    bool outofcore;
  };
  const Case cases[] = {
      {"level 1, in memory", 1, false, false},
      {"level 2, in memory", 2, false, false},
      {"level 3", 3, false, true},
      {"level 4, matrix stays on disk", 4, false, true},
      {"level 5, lower rows", 5, false, true},
      {"level 1 without room for the Jacobian", 1, true, true},
      {"level 2 without room for the Jacobian", 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto run = preparedrun(c.level);
    if (c.nojacobianroom) plat::failonealloc(kVectorAllocations);
    ASSERT_EQ(quasinewtonupdate(*run), kOk);
    plat::failonealloc(-1);
    EXPECT_TRUE(statusshown("Updating Jacobian matrix."));
    EXPECT_EQ(statusshown("Updating Hessian matrix"), c.outofcore);
    EXPECT_EQ(run->road, kRoadEnd);
    EXPECT_TRUE(boxes().empty());
    expectupdated(*run, c.level == kLsqDiskCholeskyLower);
  }
}

TEST_F(QnPath, WithoutNormalEquationsOnlyTheJacobianAndTheRightHandSideChange) {
  for (int level : {1, 3}) {
    SCOPED_TRACE(level);
    auto run = preparedrun(level);
    run->set.incomplete_solve = 2;
    const auto hess = lsqtest::filebytes(run->call.hessfile);
    ASSERT_EQ(quasinewtonupdate(*run), kOk);
    const std::vector<float> jnew = qntest::jacobianof(run->call.jacfile, n, m);
    qntest::expectsecant(jnew, dm, d, n, m);
    EXPECT_EQ(lsqtest::filebytes(run->call.hessfile), hess);
    const std::vector<double> g = qntest::gradient(jnew, resid, n, m);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(run->a.rhs[i], g[i], 1e-12 * (1 + std::fabs(g[i])));
    EXPECT_EQ(run->a.normeq.size(), 0u);
  }
}

TEST_F(QnPath, NothingToLearnKeepsTheMatricesWithAFreshRightHandSide) {
  // No room for a block buffer, or an iteration that left the model as it was
  // (s = 0: the update is skipped, nothing divides by s).
  struct Case {
    const char* id;
    int level;
    bool changed;
    long failing;
  };
  const Case cases[] = {
      {"no block buffer, level 3", 3, true, kVectorAllocations},
      {"no block buffer, level 5", 5, true, kVectorAllocations},
      {"unchanged model, level 1", 1, false, -1},
      {"unchanged model, level 4", 4, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto run = preparedrun(c.level, c.changed);
    const auto jac = lsqtest::filebytes(run->call.jacfile), hess = lsqtest::filebytes(run->call.hessfile);
    plat::failonealloc(c.failing);
    ASSERT_EQ(quasinewtonupdate(*run), kOk);
    plat::failonealloc(-1);
    EXPECT_EQ(lsqtest::filebytes(run->call.jacfile), jac);
    EXPECT_EQ(lsqtest::filebytes(run->call.hessfile), hess);
    expectrhsandmemory(*run, j0, h0);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(run->a.rhs[i]));
  }
}

TEST_F(QnPath, FailuresEndTheRunThroughTheErrorExit) {
  {
    SCOPED_TRACE("HessianFile missing, in memory");
    auto run = preparedrun(1);
    std::remove(run->call.hessfile.c_str());
    EXPECT_EQ(quasinewtonupdate(*run), 1);
    EXPECT_EQ(run->road, kRoadError);
    expectfailurebox();
  }
  {
    SCOPED_TRACE("JacobianFile missing, in memory");
    auto run = preparedrun(2);
    std::remove(run->call.jacfile.c_str());
    EXPECT_EQ(quasinewtonupdate(*run), 1);
    EXPECT_EQ(run->road, kRoadError);
    expectfailurebox();
  }
  {
    SCOPED_TRACE("JacobianFile missing, out of core");
    auto run = preparedrun(4);
    std::remove(run->call.jacfile.c_str());
    EXPECT_EQ(quasinewtonupdate(*run), 1);
    EXPECT_EQ(run->road, kRoadError);
    expectfailurebox();
  }
  {
    // The streamed right-hand side after the update cannot have its buffer.
    SCOPED_TRACE("calrhs fails, out of core");
    auto run = preparedrun(3);
    plat::failonealloc(kVectorAllocations + 1);
    EXPECT_EQ(quasinewtonupdate(*run), 1);
    plat::failonealloc(-1);
    EXPECT_TRUE(statusshown("Error in memory allocation. Press Q to continue."));
    EXPECT_EQ(run->road, kRoadError);
    expectfailurebox();
  }
  {
    // The corrected matrix cannot be written back: every piece transfer of a
    // whole update goes through but the last one.
    SCOPED_TRACE("savehess fails, in memory");
    auto probe = preparedrun(1);
    const long before = chunkcallcount();
    ASSERT_EQ(quasinewtonupdate(*probe), kOk);
    const long pieces = chunkcallcount() - before;
    auto run = preparedrun(1);
    chunkfailafter(pieces - 1);
    EXPECT_EQ(quasinewtonupdate(*run), 1);
    chunkfailafter(-1);
    EXPECT_EQ(run->road, kRoadError);
    expectfailurebox();
  }
  {
    SCOPED_TRACE("savejacob fails: the box of the update alone");
    // The small Jacobian loads in one piece; the save after it moves nothing.
    auto run = preparedrun(1);
    chunkfailafter(1);
    EXPECT_EQ(quasinewtonupdate(*run), 1);
    chunkfailafter(-1);
    EXPECT_EQ(run->road, kRoadError);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << hl::transcripttext();
    EXPECT_EQ(b[0].text, "Error 1 in saving Jacobian matrix after QN update!") << hl::transcripttext();
  }
}

}  // namespace
