// The out-of-core quasi-Newton update and the correction of the normal
// equations: the secant identity and J'J'^T of the updated Jacobian over
// blocks and chunks of every size down to one row, the same bits as the
// update in memory, the sizes of blocks and chunks, and files that cannot be
// read.
#include "invert/qncorrect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/progress.h"
#include "invert/qntestutil.h"
#include "lsq/messages.h"
#include "lsq/qnupdate.h"
#include "lsq/workfiles.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"

namespace {

using lsqtest::randomfloats;

// A Jacobian with its normal equations in work files, and the changes of one
// iteration: dm (one parameter unchanged) and d.
struct Files {
  lsqtest::TempFolder dir;
  std::string jac = dir.file("gradarra.dat"), hess = dir.file("hessarra.dat");
  int n, mdata;
  std::vector<float> j0;
  std::vector<double> dm, d;

  Files(int nparam, int ndata, bool lower, unsigned seed) : n(nparam), mdata(ndata) {
    j0 = randomfloats(static_cast<size_t>(n) * mdata, seed);
    for (float x : randomfloats(n, seed + 1, -0.5f, 0.5f)) dm.push_back(x);
    dm[n / 2] = 0;
    if (n == 1) dm[0] = 0.25;
    for (float x : randomfloats(mdata, seed + 2, -0.3f, 0.3f)) d.push_back(x);
    EXPECT_EQ(savejacob(jac.c_str(), j0.data(), mdata, n), 0);
    const std::vector<double> h = qntest::normalmatrix(j0, n, mdata, lower);
    EXPECT_EQ(savehess(hess.c_str(), h.data(), n), 0);
  }
  double scale() const {
    long double s = 0;
    for (double x : dm) s += static_cast<long double>(x) * x;
    return static_cast<double>(1.0L / s);
  }
};

// The out-of-core update: p, u, v and e out, the two files updated.
struct OutOfCore {
  std::vector<double> p, u, v, e;
  int jaccode = -1, hesscode = -1;
  OutOfCore(const Files& f, int64_t rows, int64_t values, bool lower)
      : p(f.dm), u(f.n, -9), v(f.n, -9), e(f.d) {
    std::vector<float> block(static_cast<size_t>(rows * f.mdata + 1));
    jaccode = qnupdatefile(f.jac.c_str(), f.n, f.mdata, f.scale(), p.data(), u.data(), v.data(), e.data(),
                           block.data(), rows);
    std::vector<double> chunk(static_cast<size_t>(values));
    if (jaccode == 0)
      hesscode = qncorrecthessfile(f.hess.c_str(), f.n, lower, p.data(), u.data(), v.data(), chunk.data(), values);
  }
};

class QnCorrect : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::reset(); }
  void TearDown() override { plat::headless::reset(); }
};

TEST_F(QnCorrect, UpdatedJacobianMeetsTheSecantIdentityAndItsNormalEquations) {
  struct Case {
    const char* id;
    int n, mdata;
    int64_t rows, values;
    bool lower;
  };
  const Case cases[] = {
      {"blocks of 2 rows and a rest, chunks of rows", 7, 13, 2, 12, false},
      {"level 5: lower rows 1, 2, .., n", 7, 13, 3, 12, true},
      {"the whole file in one block and one chunk", 6, 9, 6, 21, false},
      {"two parameters: one row per block, one per chunk", 2, 5, qnblockrows(1 << 20, 5, 2), 2, false},
      {"one parameter, lower form", 1, 4, qnblockrows(1 << 20, 4, 1), qnchunkvalues(1 << 20, 1), true},
      {"almost no memory", 9, 6, qnblockrows(16, 6, 9), qnchunkvalues(16, 9), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Files f(c.n, c.mdata, c.lower, 11 + c.n);
    const OutOfCore q(f, c.rows, c.values, c.lower);
    ASSERT_EQ(q.jaccode, 0);
    ASSERT_EQ(q.hesscode, 0);
    const std::vector<float> jnew = qntest::jacobianof(f.jac, f.n, f.mdata);
    qntest::expectsecant(jnew, f.dm, f.d, f.n, f.mdata);
    qntest::expectnormalequations(qntest::matrixof(f.hess, f.n), jnew, f.n, f.mdata, c.lower);
    if (f.n > 1) {
      const int still = f.n / 2;  // dm = 0 there: its row stays as it was
      for (int j = 0; j < f.mdata; ++j) EXPECT_EQ(jnew[still * f.mdata + j], f.j0[still * f.mdata + j]);
    }
    // u = J^T e with the Jacobian before the update, e = d - J dm.
    for (int i = 0; i < f.n; ++i) {
      long double ui = 0;
      for (int j = 0; j < f.mdata; ++j) {
        long double ej = f.d[j];
        for (int k = 0; k < f.n; ++k) ej -= static_cast<long double>(f.j0[k * f.mdata + j]) * f.dm[k];
        if (i == 0) {
          EXPECT_NEAR(q.e[j], static_cast<double>(ej), 1e-12);
        }
        ui += f.j0[i * f.mdata + j] * ej;
      }
      EXPECT_NEAR(q.u[i], static_cast<double>(ui), 1e-12);
    }
  }
}

TEST_F(QnCorrect, InMemoryAndOutOfCoreGiveTheSameBits) {
  const int n = 11, mdata = 17;
  Files disk(n, mdata, false, 40), memory(n, mdata, false, 40);
  const OutOfCore q(disk, 3, 20, false);
  ASSERT_EQ(q.hesscode, 0);

  std::vector<double> p = memory.dm, e = memory.d, a(n), b(n), rhs(n);
  std::vector<float> weights(mdata), buffer(static_cast<size_t>(n) * mdata + 1);
  const std::vector<float> residual = randomfloats(mdata, 41);
  char msg[kLsqMessageSize] = {};
  ASSERT_EQ(qnupdate(msg, sizeof msg, memory.scale(), p.data(), a.data(), b.data(), e.data(), weights.data(), 0, 0,
                     memory.jac.c_str(), n, mdata, buffer.data(), residual.data(), rhs.data(), 1 << 20, nullptr),
            0);
  std::vector<double> h = qntest::matrixof(memory.hess, n);
  qncorrectpacked(h.data(), n, p.data(), a.data(), b.data());

  EXPECT_EQ(lsqtest::filebytes(disk.jac), lsqtest::filebytes(memory.jac));
  EXPECT_EQ(q.p, p);
  EXPECT_EQ(q.e, e);
  EXPECT_EQ(q.u, a);
  EXPECT_EQ(q.v, b);
  EXPECT_EQ(qntest::matrixof(disk.hess, n), h);
}

TEST_F(QnCorrect, BlocksAndChunksHoldAtLeastOneRowAndCountIn64Bits) {
  struct Rows {
    int64_t freebytes;
    int mdata, n;
    int64_t want;
  };
  const Rows rows[] = {
      {1 << 20, 100, 90, 30},             // a third of the rows
      {4000, 100, 90, 6},                 // 3 x 1000 / 4 / 100 - 1
      {1 << 20, 100, 2, 1},               // fewer than three parameters
      {0, 100, 90, 1},                    // no memory at all
      {int64_t{1} << 42, 1, 2000000000, 666666666},  // the 32-bit product would overflow
  };
  for (const Rows& r : rows) EXPECT_EQ(qnblockrows(r.freebytes, r.mdata, r.n), r.want) << r.freebytes << " " << r.n;
  struct Chunk {
    int64_t freebytes;
    int n;
    int64_t want;
  };
  const Chunk chunks[] = {
      {1 << 30, 50, 638},   // half the packed matrix, n(n + 1)/4 + 1
      {800, 50, 75},        // 3 x 100 / 4
      {16, 50, 50},         // never below one row
      {int64_t{1} << 40, 100000, 2500025001},
  };
  for (const Chunk& c : chunks) EXPECT_EQ(qnchunkvalues(c.freebytes, c.n), c.want) << c.freebytes << " " << c.n;
}

TEST_F(QnCorrect, FilesThatCannotBeReadEndTheUpdate) {
  const int n = 5, mdata = 4;
  {
    Files f(n, mdata, false, 3);
    std::remove(f.jac.c_str());
    EXPECT_EQ(OutOfCore(f, 2, 10, false).jaccode, 1);
    EXPECT_EQ(std::string(currentstatustext()), "Error in opening Jacobian matrix file " + f.jac + ".");
  }
  {
    // One value short: pass 1 finds it before anything is written.
    Files f(n, mdata, false, 3);
    std::filesystem::resize_file(f.jac, (n * mdata - 1) * 4);
    const auto before = lsqtest::filebytes(f.jac);
    EXPECT_EQ(OutOfCore(f, 2, 10, false).jaccode, 1);
    EXPECT_EQ(lsqtest::filebytes(f.jac), before);
    EXPECT_EQ(std::string(currentstatustext()), "Error in reading Jacobian matrix file " + f.jac + ". 3/4");
  }
  {
    Files f(n, mdata, false, 3);
    std::remove(f.hess.c_str());
    EXPECT_EQ(OutOfCore(f, 2, 10, false).hesscode, 1);
    EXPECT_EQ(std::string(currentstatustext()), "Error in opening Hessian matrix file " + f.hess + ".");
  }
  {
    Files f(n, mdata, true, 3);
    std::filesystem::resize_file(f.hess, 14 * 8);
    EXPECT_EQ(OutOfCore(f, 2, 10, true).hesscode, 1);
    EXPECT_EQ(std::string(currentstatustext()), "Error in reading Hessian matrix file " + f.hess + ". 14/15");
  }
}

}  // namespace
