// Cross-borehole modelling runs: the two storage modes of the Jacobian give
// the same file, the sources solved with and without the Jacobian, unused
// electrodes, reciprocity, the small routines and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>
#include <vector>

#include "borehole/bandsolvebor.h"
#include "borehole/calresisbor.h"
#include "calresisbortest.h"
#include "data/chunkio.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/system.h"

namespace {

using bortest::Call;
using bortest::Datum;
using bortest::Survey;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BoreholeModellingRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    plat::headless::usefakeclock();
    quitflag = 0;
    traceflag = 0;
    memlimit = int64_t{1} << 32;
    // Files of their own per test process: ctest runs the cases side by side.
    folder_ = ::testing::TempDir() + "borruns_" + std::to_string(getpid()) + "_";
    plat::deletefile(zfile().c_str());
  }
  void TearDown() override {
    quitflag = 0;
    traceflag = 0;
    memlimit = savedlimit_;
    tracefile = savedtrace_;
    chunkfailafter(-1);
  }
  std::string zfile() const { return folder_ + "gradarra.dZt"; }
  std::vector<float> model(const Survey& s) const {
    std::vector<float> r(static_cast<size_t>(s.m.nblocks));
    for (size_t b = 0; b < r.size(); ++b) r[b] = 40.0f + 15.0f * static_cast<float>(b % 5);
    return r;
  }
  // Makes the work allocations of a call with the Jacobian fail in turn from
  // the first on; gtemp tells whether the finish lost its raw Jacobian.
  void sweep(const Survey& s, const Call& ref, const std::string& refjac, bool& gtemp);
  int64_t savedlimit_ = memlimit;
  std::string savedtrace_ = tracefile;
  std::string folder_;
};

TEST_F(BoreholeModellingRuns, EveryStorageModeWritesTheSameJacobianFile) {
  const Survey s;
  const int64_t n = int64_t{s.m.ncol} * s.m.nrow, ne = s.ne(), nb = s.m.nblocks;
  const int64_t band = 8 * n * (s.m.nrow + 1);
  // Enough data for a Jacobian larger than the band matrix and the node
  // vector, so that mode 2 exists.
  std::vector<Datum> data;
  while (4 * static_cast<int64_t>(data.size()) * nb <= band + 4 * n)
    for (const Datum& d : bortest::kinds()) data.push_back(d);
  const int64_t m = static_cast<int64_t>(data.size()), jb = 4 * m * nb;
  // The budget rule: band 8 N (nrow + 1), pairs, electrode fields and data.
  const int64_t base = band + 4 * (ne * (ne - 1) / 2) + 4 * (ne + 2) * n + 96 * m;
  ASSERT_GE(nb, 16);  // the datum rows of modes 2 and 3 above 64 bytes a datum
  ASSERT_GT(jb, base - band - 4 * n);
  struct Case {
    int64_t limit;
    int mode;
    int64_t bufbytes;
    bool diskcheck;
  } cases[] = {
      {base + jb + 1, 0, 0, false},
      {base + jb, 1, 0, false},
      {base + jb - band - 4 * n + 1, 1, 0, false},
      {base + jb - band - 4 * n, 2, jb, false},
      {base + 1, 2, band + 4 * n + 1, false},
      {base, 3, band + 4 * n, false},
      {base - band - 4 * n + 64 * m, 3, 64 * m, false},
      {base - band - 4 * n + 64 * m - 1, 3, 64 * m, true},
      // The finish in two passes: the Jacobian beyond the budget less 64 bytes
      // a datum (above the edge of the disk check: the data the double band
      // asks for make a Jacobian larger than the fields and data buffers).
      {jb + 64 * m, 3, jb + 64 * m - (base - band - 4 * n), false},
      {100, 3, 64 * m, true},
  };
  std::string ref;
  std::vector<float> values;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " mode " << c.mode);
    const BorStorage st = borstoragemode(c.limit, s.m.ncol, s.m.nrow, s.ne(), static_cast<int>(m), s.m.nblocks);
    EXPECT_EQ(st.mode, c.mode);
    EXPECT_EQ(st.bufbytes, c.bufbytes);
    EXPECT_EQ(st.diskcheck, c.diskcheck);
    memlimit = c.limit;
    plat::headless::cleartranscript();
    Call call(s, data, model(s));
    call.withjacobian(folder_);
    call.f.nk = 4;  // enough to update the datum rows in place
    plat::deletefile(call.jacpath.c_str());
    ASSERT_EQ(calresisbor(call.f), 0);
    EXPECT_FALSE(plat::fileexists(zfile().c_str()));
    EXPECT_FALSE(plat::fileexists((folder_ + "gradarra.dYt").c_str()));
    EXPECT_EQ(call.f.jacreq, 1);
    if (ref.empty()) {
      ref = slurp(call.jacpath);
      values = call.appres;
      EXPECT_EQ(ref.size(), static_cast<size_t>(jb));
    }
    EXPECT_EQ(slurp(call.jacpath), ref);
    EXPECT_EQ(call.appres, values);
  }
}

TEST_F(BoreholeModellingRuns, SourcesSolvedWithAndWithoutTheJacobian) {
  const Survey s;
  tracefile = folder_ + "trace.txt";
  for (bool jacobian : {false, true}) {
    plat::deletefile(tracefile.c_str());
    traceflag = 1;
    Call c(s, bortest::kinds(), model(s));
    if (jacobian) c.withjacobian(folder_);
    const std::string jacpath = folder_ + "gradarra.dat";
    if (!jacobian) plat::deletefile(jacpath.c_str());
    ASSERT_EQ(calresisbor(c.f), 0);
    traceflag = 0;
    const std::string t = slurp(tracefile);
    int loads = 0;
    for (size_t at = t.find("iload"); at != std::string::npos; at = t.find("iload", at + 1)) ++loads;
    EXPECT_EQ(loads, jacobian ? s.ne() : s.ne() - 1);
    EXPECT_NE(t.find("iload  1 node no. " + std::to_string(s.m.elecnode[0]) + "\n"), std::string::npos);
    EXPECT_EQ(plat::fileexists(jacpath.c_str()), jacobian);
  }
}

TEST_F(BoreholeModellingRuns, UnusedElectrodeChangesNoValue) {
  const Survey s;
  std::vector<Datum> more = bortest::kinds();
  more.push_back({"to the last surface electrode", 2, bortest::surf(10), 0, bortest::hole2(6), 0});
  Call a(s, bortest::kinds(), model(s)), b(s, more, model(s));
  ASSERT_EQ(calresisbor(a.f), 0);
  ASSERT_EQ(calresisbor(b.f), 0);
  for (size_t i = 0; i < a.appres.size(); ++i) EXPECT_EQ(a.appres[i], b.appres[i]) << i;
  std::vector<int> flags(static_cast<size_t>(s.ne()), 7);
  indexbor(flags.data(), s.ne(), a.f.mdata, a.f.c1, a.f.c2, a.f.p1, a.f.p2, a.f.nelec);
  EXPECT_EQ(flags[static_cast<size_t>(bortest::surf(10) - 1)], 0);
  EXPECT_EQ(flags[static_cast<size_t>(bortest::hole1(4) - 1)], 1);  // C2 of the in-hole Wenner
  EXPECT_EQ(flags[static_cast<size_t>(bortest::surf(1) - 1)], 0);   // the placeholder C2 of 2-electrode data
}

TEST_F(BoreholeModellingRuns, ReciprocalDataShareTheirJacobian) {
  const Survey s;
  const std::vector<Datum> d = {{"forward", 2, bortest::hole1(2), 0, bortest::hole2(5), 0},
                                {"reversed", 2, bortest::hole2(5), 0, bortest::hole1(2), 0}};
  Call c(s, d, model(s));
  c.withjacobian(folder_);
  ASSERT_EQ(calresisbor(c.f), 0);
  EXPECT_FLOAT_EQ(c.appres[0], c.appres[1]);
  const std::string bytes = slurp(c.jacpath);
  std::vector<float> jac(bytes.size() / 4);
  std::memcpy(jac.data(), bytes.data(), bytes.size());
  ASSERT_EQ(jac.size(), static_cast<size_t>(2 * s.m.nblocks));
  float largest = 0;
  for (float v : jac) largest = std::max(largest, std::fabs(v));
  // The entries are single-precision sums over the block's cells, taken in
  // another order for the reversed datum.
  for (int b = 0; b < s.m.nblocks; ++b)
    EXPECT_NEAR(jac[static_cast<size_t>(2 * b)], jac[static_cast<size_t>(2 * b + 1)], 1e-5 * largest) << b;
}

TEST(BoreholeSmallRoutines, TwoWavenumbersAndTheBlockCells) {
  float k[2], dk[1], w[2];
  borwavenumbers(0.002f, 8.0f, 2, k, dk, w);
  EXPECT_FLOAT_EQ(k[0], 0.002f);
  EXPECT_FLOAT_EQ(k[1], 10.0f);
  EXPECT_FLOAT_EQ(w[0], 0.002f + dk[0] / 2);
  EXPECT_FLOAT_EQ(w[1], dk[0] / 2);

  // Six node columns, five rows; two layers of two blocks, the second layer
  // down to the mesh bottom.
  const int blockleft[4] = {1, 3, 1, 4}, layertop[3] = {1, 3, 5}, nblay[2] = {2, 2};
  const float resist[4] = {1, 2, 4, 5};
  std::vector<float> sigma(5 * 4, -1.0f);
  mapblocksbor(blockleft, layertop, 6, resist, 2, nblay, sigma.data());
  const float want[4][5] = {{1, 1, 0.5f, 0.5f, 0.5f}, {1, 1, 0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.2f, 0.2f},
                            {0.25f, 0.25f, 0.25f, 0.2f, 0.2f}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_FLOAT_EQ(sigma[static_cast<size_t>(r * 5 + c)], want[r][c]) << r << " " << c;
}

TEST_F(BoreholeModellingRuns, StopsAndFailures) {
  const Survey s;
  {
    // A stop asked before the call is seen after the first factorisation.
    Call c(s, bortest::kinds(), model(s));
    c.withjacobian(folder_);
    quitflag = 1;
    EXPECT_EQ(calresisbor(c.f), 113);
    quitflag = 0;
    EXPECT_FALSE(plat::fileexists(zfile().c_str()));
    EXPECT_FALSE(plat::fileexists(c.jacpath.c_str()));
  }
  {
    Call c(s, bortest::kinds(), model(s));
    std::fill(c.sigma.begin(), c.sigma.end(), 0.0f);
    plat::headless::cleartranscript();
    EXPECT_NE(calresisbor(c.f), 0);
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
    EXPECT_EQ(boxes[0].caption, "Error Message");
  }
  {
    // The JacobianFile cut short by a full disk.
    Call c(s, bortest::kinds(), model(s));
    c.withjacobian(folder_);
    chunkfailafter(0);
    EXPECT_EQ(calresisbor(c.f), 1);
    chunkfailafter(-1);
    EXPECT_FALSE(plat::fileexists(zfile().c_str()));
  }
}

TEST_F(BoreholeModellingRuns, EveryAllocationFailingInTurn) {
  // Three wavenumbers keep the runs short.
  const Survey s;
  Call ref(s, bortest::kinds(), model(s));
  ref.withjacobian(folder_);
  ref.f.nk = 3;
  ASSERT_EQ(calresisbor(ref.f), 0);
  const std::string refjac = slurp(ref.jacpath);
  // With the budget of mode 1 the finish needs the whole raw Jacobian again;
  // with that less the band matrix and the node vector the potentials go
  // through the "Y" file (mode 3) and the finish takes one pass, with 100
  // bytes two.
  const int64_t n = int64_t{s.m.ncol} * s.m.nrow, ne = s.ne();
  const int64_t base = 8 * n * (s.m.nrow + 1) + 4 * (ne * (ne - 1) / 2) + 4 * (ne + 2) * n + 96 * 6;
  const int64_t mode1 = base + 4 * 6 * int64_t{s.m.nblocks};
  const int64_t mode3 = mode1 - 8 * n * (s.m.nrow + 1) - 4 * n;
  for (int64_t limit : {memlimit, mode1, mode3, int64_t{100}}) {
    SCOPED_TRACE(limit);
    memlimit = limit;
    bool gtemp = false;
    sweep(s, ref, refjac, gtemp);
    EXPECT_EQ(gtemp, limit == mode1);
  }
}

void BoreholeModellingRuns::sweep(const Survey& s, const Call& ref, const std::string& refjac, bool& gtemp) {
  for (long n = 0;; ++n) {
    Call c(s, bortest::kinds(), model(s));
    c.withjacobian(folder_);
    c.f.nk = ref.f.nk;
    plat::headless::cleartranscript();
    const long before = plat::workalloccount();
    plat::failallocsafter(n);
    const int rc = calresisbor(c.f);
    plat::failallocsafter(-1);
    const bool allfit = plat::workalloccount() - before <= n;
    EXPECT_FALSE(plat::fileexists(zfile().c_str())) << n;
    EXPECT_FALSE(plat::fileexists((folder_ + "gradarra.dYt").c_str())) << n;
    if (rc != 0 || c.f.jacreq == 0) {
      // A failure or the fall-back without the Jacobian says so after a beep.
      EXPECT_FALSE(plat::headless::entries(plat::EventKind::beep).empty()) << n;
    }
    const auto st = plat::headless::texts(plat::EventKind::status);
    if (std::find(st.begin(), st.end(), "gtemp NULL") != st.end()) gtemp = true;
    if (rc == 0) {
      EXPECT_EQ(c.appres, ref.appres) << n;
      if (c.f.jacreq == 1) {
        EXPECT_EQ(slurp(c.jacpath), refjac) << n;
      }
    }
    if (allfit) break;
    if (n > 200) {
      ADD_FAILURE() << "no end to the allocations";
      break;
    }
  }
}

TEST_F(BoreholeModellingRuns, AccumulationWithoutItsArrayIsRefused) {
  const Survey s;
  const int nn = s.m.ncol * s.m.nrow;
  std::vector<float> potentials(static_cast<size_t>(nn) * s.ne(), 0.0f);
  const std::vector<int> one(6, 2), c1(6, 1), p1(6, 2);
  const std::vector<float> g(6, 1.0f);
  BoreholeJacobianStep a;
  a.geofac = g.data();
  a.nelec = one.data(), a.c1 = c1.data(), a.p1 = p1.data(), a.c2 = c1.data(), a.p2 = p1.data();
  a.mode = 1;
  const std::string acc = zfile();
  a.accpath = acc.c_str();
  a.layertop = s.m.layertop.data(), a.nblay = s.m.nblay.data(), a.blockleft = s.m.blockleft.data();
  a.colx = s.m.colx.data(), a.nodedepth = s.m.nodedepth.data(), a.potentials = potentials.data();
  a.ncol = s.m.ncol, a.nrow = s.m.nrow, a.k = 0.1f, a.kindex = 1;
  a.nlayers = s.m.nlayers, a.mdata = 6, a.nblocks = s.m.nblocks;
  plat::headless::failallocsafter(1);  // the staging rows, not the whole raw Jacobian
  EXPECT_EQ(bandsolvebor(a), 1);
  plat::headless::failallocsafter(-1);
  const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "6 " + std::to_string(s.m.nblocks));
  EXPECT_EQ(boxes[0].caption, "Error Message");
  // At a later wavenumber the accumulation file must be there.
  a.kindex = 2;
  EXPECT_EQ(bandsolvebor(a), 1);
}

}  // namespace
