// Cross-borehole modelling with the Jacobian on disk: too little disk for
// mode 3, the fall-backs of the potential store, and the failures of a
// mode-3 Jacobian step.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <unistd.h>

#include "borehole/calresisbor.h"
#include "calresisbortest.h"
#include "data/chunkio.h"
#include "data/escatpump.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/system.h"
#include "platform/window.h"
#include "data/servicestestutil.h"

namespace {

using bortest::Call;
using bortest::Survey;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

class BoreholeDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    plat::headless::usefakeclock();
    quitflag = 0;
    memlimit = int64_t{1} << 32;
    folder_ = ::testing::TempDir() + "bordisk_" + std::to_string(getpid()) + "_";
    const int64_t n = int64_t{s_.m.ncol} * s_.m.nrow, ne = s_.ne();
    base_ = 4 * n * (s_.m.nrow + 1) + 4 * (ne * (ne - 1) / 2) + 4 * (ne + 2) * n + 96 * 6;
    // Mode 3 with datum rows of the whole Jacobian: the band matrix and the
    // node vector count no more.
    mode3_ = base_ + 4 * 6 * int64_t{s_.m.nblocks} - 4 * n * (s_.m.nrow + 2);
    // The reference: the values and the JacobianFile of mode 0.
    Call c(s_, bortest::kinds(), model());
    c.withjacobian(folder_);
    EXPECT_EQ(calresisbor(c.f), 0);
    values_ = c.appres;
    jacobian_ = slurp(c.jacpath);
  }
  void TearDown() override {
    memlimit = savedlimit_;
    plat::failonealloc(-1);
    plat::headless::setdiskfree(-1);
    chunkfailafter(-1);
  }
  std::vector<float> model() const {
    std::vector<float> r(static_cast<size_t>(s_.m.nblocks));
    for (size_t b = 0; b < r.size(); ++b) r[b] = 25.0f + 12.0f * static_cast<float>(b % 7);
    return r;
  }
  // The JacobianFile and HessianFile of an earlier run.
  static void earlierfiles(const Call& c) {
    for (const std::string& p : {c.jacpath, c.hesspath}) std::ofstream(p, std::ios::binary) << "earlier";
  }
  bool workfilesleft() const {
    return plat::fileexists((folder_ + "gradarra.dZt").c_str()) || plat::fileexists((folder_ + "gradarra.dYt").c_str());
  }
  const Survey s_;
  std::string folder_;
  int64_t base_ = 0, mode3_ = 0;
  std::vector<float> values_;
  std::string jacobian_;
  int64_t savedlimit_ = memlimit;
};

TEST_F(BoreholeDisk, TooLittleDiskForModeThree) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  const std::string text = "Insufficient memory and disk space for Jacobian matrix calculation.";
  // A budget below 64 bytes a datum for the datum rows: the disk must hold
  // the potentials and the Jacobian.
  memlimit = 100;
  const int64_t need = 96 * 6 + 4 * 6 * int64_t{s_.m.nblocks} + 4 * int64_t{s_.ne()} * s_.m.ncol * s_.m.nrow;
  servicestest::EscAtPump other(0);  // a window in front
  for (bool front : {true, false}) {
    SCOPED_TRACE(front);
    plat::headless::setdiskfree(need - 1);
    Call c(s_, bortest::kinds(), model());
    c.withjacobian(folder_);
    earlierfiles(c);
    c.f.mainwnd = front ? plat::getforegroundwindow() : nullptr;
    plat::headless::cleartranscript();
    const uint32_t t0 = plat::tickcount();
    ASSERT_EQ(calresisbor(c.f), 0);
    const uint32_t waited = plat::tickcount() - t0;
    EXPECT_EQ(c.f.jacreq, 0);
    EXPECT_EQ(c.appres, values_);
    EXPECT_FALSE(plat::headless::entries(plat::EventKind::beep).empty());
    EXPECT_EQ(contains(plat::headless::texts(plat::EventKind::status), text), front);
    EXPECT_EQ(waited >= 2000, front) << waited;
    EXPECT_EQ(slurp(c.jacpath), "earlier") << "no buffer taken: the earlier Jacobian stays";
    EXPECT_FALSE(workfilesleft());
    // Room for exactly what is needed: the Jacobian on disk.
    plat::headless::setdiskfree(need);
    Call d(s_, bortest::kinds(), model());
    d.withjacobian(folder_);
    d.f.mainwnd = c.f.mainwnd;
    ASSERT_EQ(calresisbor(d.f), 0);
    EXPECT_EQ(d.f.jacreq, 1);
    EXPECT_EQ(slurp(d.jacpath), jacobian_);
  }
}

TEST_F(BoreholeDisk, PotentialStoreFallBacks) {
  // Allocations of a call: used, k, dk, w, the column x (0..4), then the
  // Jacobian array (mode 0 only), the potentials of every source, the store
  // of 16 vectors and the store of 4.
  const std::string quasi = "Insufficient memory to calculate Jacobian matrix. Using quasi-Newton method.";
  struct Case {
    int64_t limit;
    long first, count;
    bool jacobian, deleted;
  } cases[] = {
      {int64_t{1} << 32, 6, 1, true, true},   // 16 vectors through the "Y" file
      {int64_t{1} << 32, 6, 2, true, true},   // 4 vectors
      {int64_t{1} << 32, 6, 3, false, true},  // the Jacobian array was had: the old files are gone
      {base_ + 4 * 6 * int64_t{s_.m.nblocks}, 5, 1, true, true},  // mode 1 without its potentials
      {base_ + 4 * 6 * int64_t{s_.m.nblocks}, 5, 3, false, false},
      {mode3_, 5, 1, true, true},              // mode 3 from the budget, 4 vectors
      {mode3_, 5, 2, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.limit << " fail " << k.first << " x" << k.count);
    memlimit = k.limit;
    Call c(s_, bortest::kinds(), model());
    c.withjacobian(folder_);
    earlierfiles(c);
    plat::headless::cleartranscript();
    plat::failallocrun(k.first, k.count);
    ASSERT_EQ(calresisbor(c.f), 0);
    plat::failonealloc(-1);
    EXPECT_EQ(c.appres, values_);
    EXPECT_EQ(c.f.jacreq, k.jacobian ? 1 : 0);
    EXPECT_EQ(contains(plat::headless::texts(plat::EventKind::status), quasi), !k.jacobian);
    if (k.jacobian) { EXPECT_EQ(slurp(c.jacpath), jacobian_); }
    if (!k.jacobian) {
      EXPECT_EQ(plat::fileexists(c.jacpath.c_str()), !k.deleted);
      EXPECT_EQ(plat::fileexists(c.hesspath.c_str()), !k.deleted);
    }
    EXPECT_FALSE(workfilesleft());
  }
}

TEST_F(BoreholeDisk, ModeThreeJacobianStepFailures) {
  // Two wavenumbers; every allocation of the call failing alone.
  memlimit = mode3_;
  long count = 0;
  {
    Call c(s_, bortest::kinds(), model());
    c.withjacobian(folder_);
    c.f.nk = 2;
    const long before = plat::workalloccount();
    ASSERT_EQ(calresisbor(c.f), 0);
    count = plat::workalloccount() - before;
  }
  const std::string potentials =
      "Insufficient memory to calculate Jacobian matrix.\n Please remove other active programs from memory\nor use "
      "the quasi-Newton option only.";
  const std::string rows = "Insufficient memory or free disk space 6 " + std::to_string(s_.m.nblocks);
  const std::string bare = "6 " + std::to_string(s_.m.nblocks);  // the text of the in-memory modes
  bool sawpotentials = false, sawrows = false;
  for (long n = 0; n < count; ++n) {
    SCOPED_TRACE(n);
    Call c(s_, bortest::kinds(), model());
    c.withjacobian(folder_);
    c.f.nk = 2;
    plat::headless::cleartranscript();
    plat::failonealloc(n);
    const int rc = calresisbor(c.f);
    plat::failonealloc(-1);
    EXPECT_FALSE(workfilesleft());
    const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
    if (boxes.size() != 1) continue;
    EXPECT_EQ(boxes[0].caption, "Error Message");
    EXPECT_NE(boxes[0].text, bare);
    if (boxes[0].text == potentials) {
      sawpotentials = true;
      EXPECT_EQ(rc, 1);
    }
    if (boxes[0].text == rows) {
      sawrows = true;
      EXPECT_EQ(rc, 1);
      EXPECT_TRUE(contains(plat::headless::texts(plat::EventKind::status), "Error in calculating partial derivatives!"));
    }
  }
  EXPECT_TRUE(sawpotentials);
  EXPECT_TRUE(sawrows);
}

TEST_F(BoreholeDisk, FinishFailures) {
  // The finish's transfers come last: failing them reaches the read of the
  // accumulation file (a beep, 1) and the writes of each pass ("Save error":
  // 1 in one pass, 2 in either of two). One pass reads once and writes a
  // block at a time; two passes (a budget of 100 bytes) scale the rows in one
  // group and transpose 8 blocks a pass.
  const int nb = s_.m.nblocks;
  for (int64_t limit : {mode3_, int64_t{100}}) {
    SCOPED_TRACE(limit);
    memlimit = limit;
    long total = 0;
    {
      Call c(s_, bortest::kinds(), model());
      c.withjacobian(folder_);
      c.f.nk = 2;
      const long before = chunkcallcount();
      ASSERT_EQ(calresisbor(c.f), 0);
      total = chunkcallcount() - before;
    }
    const long transfers = limit == mode3_ ? 1 + nb : 2 + 2 * ((nb + 7) / 8);
    std::set<std::pair<int, bool>> seen;  // result, "Save error" shown
    for (long n = total - transfers; n < total; ++n) {
      if (limit == mode3_ && n > total - nb) n = total - 1;  // the first and the last block
      Call c(s_, bortest::kinds(), model());
      c.withjacobian(folder_);
      c.f.nk = 2;
      plat::headless::cleartranscript();
      chunkfailafter(n);
      const int rc = calresisbor(c.f);
      chunkfailafter(-1);
      EXPECT_NE(rc, 0) << n;
      EXPECT_FALSE(plat::headless::entries(plat::EventKind::beep).empty()) << n;
      EXPECT_FALSE(workfilesleft()) << n;
      seen.insert({rc, contains(plat::headless::texts(plat::EventKind::status), "Save error")});
    }
    const std::set<std::pair<int, bool>> want =
        limit == mode3_ ? std::set<std::pair<int, bool>>{{1, false}, {1, true}}
                        : std::set<std::pair<int, bool>>{{1, false}, {2, true}};
    EXPECT_EQ(seen, want);
  }
}

}  // namespace
