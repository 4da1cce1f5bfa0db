// Quasi-Newton update: the worked 1 x 1 case, the secant condition and the
// vectors on a random case, an exact prediction, a zero model change, and the
// failures of loading and saving the Jacobian.
#include "lsq/qnupdate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/chunkio.h"
#include "data/progress.h"
#include "lsq/messages.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "lsqtestutil.h"
#include "platform/headless/headless.h"

namespace {

// One update: the Jacobian file, the caller's vectors and the results.
struct Update {
  // The path initializer calls dir.file(), so dir has to stay declared above path: members are
  // initialized in declaration order.
  lsqtest::TempFolder dir;
  std::string path = dir.file("gradarra.dat");
  int n, mdata;
  std::vector<float> jac;                 // the Jacobian before the update
  // Kept untouched, because qnupdate overwrites its arguments: snew comes back scaled and ynew
  // comes back as the prediction error e = y - J s.
  std::vector<double> s, y;               // as given
  std::vector<double> snew, ynew, a, b, rhs;
  std::vector<float> weights, residual, buffer;
  double scale = 0;
  char msg[kLsqMessageSize] = {};
  int code = -1;

  // Parameter i's value for datum d sits at j[i * mdata + d], so j needs nparam * ndata values.
  // savejacob and loadjacob take the data count first, whereas qnupdate and calrhs take the
  // parameter count first.
  Update(int nparam, int ndata, std::vector<float> j, std::vector<double> change, std::vector<double> datachange)
      : n(nparam), mdata(ndata), jac(std::move(j)), s(std::move(change)), y(std::move(datachange)) {
    double ss = 0;
    for (double v : s) ss += v * v;
    // With an all-zero change this divides by zero and gives infinity, which
    // ZeroModelChangeLeavesTheJacobianAndItsFile relies on.
    scale = 1.0 / ss;
    residual = lsqtest::randomfloats(mdata, 77);
    EXPECT_EQ(savejacob(path.c_str(), jac.data(), mdata, n), 0);
  }
  void run(int robust = 1) {
    snew = s;
    ynew = y;
    // The -9 fill marks outputs that were never written; MissingFileChangesNothing checks that it
    // survives in a, b and rhs.
    a.assign(n, -9);
    b.assign(n, -9);
    rhs.assign(n, -9);
    weights.assign(mdata, -9);
    // One float more than the Jacobian holds, so anything comparing the buffer with a Jacobian
    // must leave out the last element.
    buffer.assign(static_cast<size_t>(n) * mdata + 1, -9);
    code = qnupdate(msg, sizeof msg, scale, snew.data(), a.data(), b.data(), ynew.data(), weights.data(), 0.05f,
                    robust, path.c_str(), n, mdata, buffer.data(), residual.data(), rhs.data(), 1 << 20, nullptr);
  }
  std::vector<float> saved() const {
    std::vector<float> j(static_cast<size_t>(n) * mdata);
    EXPECT_EQ(loadjacob(path.c_str(), j.data(), mdata, n), 0);
    return j;
  }
  // calrhs on a Jacobian in memory, with the same residuals.
  void expectrhsof(const std::vector<float>& j) const {
    // The comparison is exact, so cutoff, robust switch and memory budget must equal those in
    // run(). The robust switch is fixed at 1 here, so this check fits only a run() with its
    // default argument.
    std::vector<double> want(n);
    std::vector<float> w(mdata);
    calrhs(w.data(), 0.05f, 1, path.c_str(), n, mdata, j.data(), residual.data(), want.data(), 1 << 20);
    EXPECT_EQ(rhs, want);
    EXPECT_EQ(weights, w);
  }
};

class LsqQnUpdate : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::reset(); }
  void TearDown() override {
    // Repeated here because a failed ASSERT leaves a test early, and the injected failure would
    // otherwise carry over into the next test.
    chunkfailafter(-1);
    plat::headless::reset();
  }
};

// By hand: scale = 1 / (1 * 1) = 1, e = 3 - 2 * 1 = 1, and the new Jacobian is 2 + 1 * 1 = 3. Then
// a = 2 * 1 = 2 uses the old Jacobian and b = 3 * 1 = 3 the new one.
TEST_F(LsqQnUpdate, OneByOne) {
  Update u(1, 1, {2.0f}, {1.0}, {3.0});
  u.run();
  ASSERT_EQ(u.code, 0);
  EXPECT_EQ(u.ynew[0], 1.0);  // e
  EXPECT_EQ(u.saved(), std::vector<float>{3.0f});
  EXPECT_EQ(u.a[0], 2.0);
  EXPECT_EQ(u.b[0], 3.0);
  EXPECT_EQ(u.snew[0], 1.0);
}

TEST_F(LsqQnUpdate, SecantConditionAndTheVectorsOfARandomCase) {
  const int n = 7, mdata = 13;
  const std::vector<float> j = lsqtest::randomfloats(n * mdata, 5);
  const std::vector<float> sf = lsqtest::randomfloats(n, 6), yf = lsqtest::randomfloats(mdata, 7);
  Update u(n, mdata, j, {sf.begin(), sf.end()}, {yf.begin(), yf.end()});
  u.run();
  ASSERT_EQ(u.code, 0);
  const std::vector<float> jnew = u.saved();
  EXPECT_EQ(std::memcmp(jnew.data(), u.buffer.data(), jnew.size() * 4), 0) << "the buffer holds what was saved";
  for (int d = 0; d < mdata; ++d) {
    double js = 0, e = u.y[d], size = 0;
    for (int i = 0; i < n; ++i) {
      js += jnew[i * mdata + d] * u.s[i];
      e -= j[i * mdata + d] * u.s[i];
      // The sum of magnitudes scales the tolerance: the saved Jacobian is rounded to float, an
      // error of about 6e-8 of each term, which cancellation in js would make large relative to js
      // itself.
      size += std::fabs(jnew[i * mdata + d] * u.s[i]);
    }
    EXPECT_NEAR(js, u.y[d], 2e-7 * size) << "J' s = y, datum " << d;
    // The old Jacobian is known exactly and e is kept in double, so this bound can be far tighter
    // than the one on js.
    EXPECT_NEAR(u.ynew[d], e, 1e-12) << "y holds e, datum " << d;
  }
  for (int i = 0; i < n; ++i) {
    double jte = 0, jnte = 0, size = 0;
    for (int d = 0; d < mdata; ++d) {
      jte += j[i * mdata + d] * u.ynew[d];
      jnte += jnew[i * mdata + d] * u.ynew[d];
      size += std::fabs(jnew[i * mdata + d] * u.ynew[d]);
    }
    EXPECT_NEAR(u.a[i], jte, 1e-12) << "a = J^T e, parameter " << i;
    EXPECT_NEAR(u.b[i], jnte, 2e-7 * size) << "b = J'^T e, parameter " << i;
    EXPECT_DOUBLE_EQ(u.snew[i], u.s[i] * u.scale);
  }
  u.expectrhsof(jnew);
}

TEST_F(LsqQnUpdate, ExactPredictionLeavesTheJacobian) {
  // Multiples of 1/8 and small integers: y = J s exactly, so e = 0.
  const int n = 3, mdata = 4;
  std::vector<float> j(n * mdata);
  // The integers run from -4 to 6, giving -0.5 to 0.75, all exact in float. For datum 0: y = -0.5
  // * 1 + 0.625 * -2 + 0.375 * 3 = -0.625, with no rounding.
  for (int v = 0; v < n * mdata; ++v) j[v] = 0.125f * ((v * 5) % 11 - 4);
  const std::vector<double> s{1, -2, 3};
  std::vector<double> y(mdata, 0);
  for (int d = 0; d < mdata; ++d)
    for (int i = 0; i < n; ++i) y[d] += j[i * mdata + d] * s[i];
  Update u(n, mdata, j, s, y);
  u.run();
  ASSERT_EQ(u.code, 0);
  EXPECT_EQ(u.saved(), j);
  EXPECT_EQ(u.ynew, std::vector<double>(mdata, 0.0));
  EXPECT_EQ(u.a, std::vector<double>(n, 0.0));
  EXPECT_EQ(u.b, std::vector<double>(n, 0.0));
}

TEST_F(LsqQnUpdate, ZeroModelChangeLeavesTheJacobianAndItsFile) {
  const int n = 4, mdata = 6;
  const std::vector<float> j = lsqtest::randomfloats(n * mdata, 8);
  const std::vector<float> yf = lsqtest::randomfloats(mdata, 9);
  Update u(n, mdata, j, std::vector<double>(n, 0.0), {yf.begin(), yf.end()});
  // Scaling a zero change by infinity gives NaN, so the update has to be skipped rather than
  // computed; the checks below show that s also stays unscaled.
  EXPECT_EQ(u.scale, std::numeric_limits<double>::infinity());
  const std::vector<unsigned char> before = lsqtest::filebytes(u.path);
  u.run();
  ASSERT_EQ(u.code, 0);
  EXPECT_EQ(lsqtest::filebytes(u.path), before);
  EXPECT_EQ(std::memcmp(u.buffer.data(), j.data(), j.size() * 4), 0) << "no NaN in the Jacobian";
  EXPECT_EQ(u.snew, u.s);
  EXPECT_EQ(u.ynew, u.y) << "e = y - J 0";
  for (int i = 0; i < n; ++i) {
    double jte = 0;
    for (int d = 0; d < mdata; ++d) jte += j[i * mdata + d] * u.y[d];
    EXPECT_NEAR(u.a[i], jte, 1e-12);
    // Exact equality, since with the Jacobian unchanged both vectors are the same product J^T e.
    EXPECT_EQ(u.b[i], u.a[i]);
  }
  u.expectrhsof(j);
}

TEST_F(LsqQnUpdate, MissingFileChangesNothing) {
  Update u(2, 3, {1, 2, 3, 4, 5, 6}, {1, 1}, {1, 2, 3});
  // The constructor has already saved the file, so it is removed here to make the load inside
  // qnupdate fail.
  std::remove(u.path.c_str());
  u.run();
  EXPECT_EQ(u.code, 2);
  EXPECT_EQ(std::string(currentstatustext()), "Error in opening Jacobian matrix file " + u.path + ".");
  EXPECT_EQ(u.snew, u.s);
  EXPECT_EQ(u.ynew, u.y);
  for (const auto* v : {&u.a, &u.b, &u.rhs}) EXPECT_EQ(*v, std::vector<double>(2, -9));
}

TEST_F(LsqQnUpdate, FailedSaveShowsItsBoxAndReturnsTheCode) {
  Update u(2, 3, {1, 2, 3, 4, 5, 6}, {1, 1}, {1, 2, 3});
  // The pieces a load takes go through; the save after it moves nothing.
  std::vector<float> probe(6);
  // Counting the pieces of a trial load avoids fixing the piece size in the test. The same number
  // is then allowed through in run(), so its load succeeds and the first piece of its save fails.
  const long before = chunkcallcount();
  ASSERT_EQ(loadjacob(u.path.c_str(), probe.data(), 3, 2), 0);
  chunkfailafter(chunkcallcount() - before);
  u.run();
  chunkfailafter(-1);
  EXPECT_EQ(u.code, 1);
  const std::string text = "Error 1 in saving Jacobian matrix after QN update!";
  EXPECT_EQ(std::string(u.msg), text);
  const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
  // An ASSERT, because boxes[0] below must exist.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].caption, "Error Message");
  // The right-hand side was formed from the updated Jacobian in memory.
  u.expectrhsof(std::vector<float>(u.buffer.begin(), u.buffer.end() - 1));
}

}  // namespace
