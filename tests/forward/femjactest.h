// The fixture of the finite-element Jacobian tests: a line with a block
// model, its forward values and converted Jacobian, and the memory limit that
// leaves the storage plan a chosen number of bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "data/chunkio.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
#include "femsurvey.h"
#include "forward/calresisfem.h"
#include "forward/pairpotentials.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "state/inversionsettings.h"

namespace femjactest {

using femsurvey::FemLine;

using fdsurvey::readfloats;

// A call with the allocations (kind 0) or the file transfers (kind 1) after
// the first n failing: its result, and whether it made no more than n.
struct FailingCall {
  int rc = 0;
  bool allfit = false;
};
template <class Call>
FailingCall withfailures(int kind, long n, Call call) {
  const long allocs = plat::workalloccount(), transfers = chunkcallcount();
  if (kind == 0) plat::failallocsafter(n);
  else chunkfailafter(n);
  FailingCall r;
  r.rc = call();
  plat::failallocsafter(-1);
  chunkfailafter(-1);
  r.allfit = kind == 0 ? plat::workalloccount() - allocs <= n : chunkcallcount() - transfers <= n;
  return r;
}

class FemJacobian : public fdsurvey::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    plat::headless::usefakeclock(0);
  }
  // A line with a block model: a conductive block in layer 3 (on 16 electrodes).
  FemLine blockline(int earray = 1, int amax = 4, int nmax = 1, int iss = 16) {
    FemLine l = femsurvey::femline(iss, earray, fdsurvey::alllevels(earray, iss, amax, nmax), 6);
    l.blockres.assign(l.blockres.size(), 100.0f);
    l.blockres[35] = 20.0f;
    l.jacpath = tmp_.file("gradarra.dat");
    firstelecnode = fdsurvey::kEnds;
    lastelecnode = l.eleccol(l.iss);
    return l;
  }
  std::vector<float> forward(FemLine& l) {
    l.applyblocks();
    EXPECT_EQ(calresisfem(l.prepare(0)), 0);
    return l.appres;
  }
  // The converted Jacobian: nblocks rows of mdata.
  std::vector<float> jacobian(FemLine& l) {
    l.applyblocks();
    FwdCall& c = l.prepare(1);
    EXPECT_EQ(calresisfem(c), 0);
    EXPECT_EQ(c.jacreq, 1);
    std::vector<float> j = readfloats(l.jacpath);
    EXPECT_EQ(j.size(), static_cast<size_t>(l.mdata()) * l.nblocks());
    return j;
  }
  // The memory limit that leaves avail bytes to the plan (below 32 MB).
  int64_t limitfor(const FemLine& l, int64_t avail) {
    std::vector<int> off(l.iss + 1);
    const int npairs = pairoffsets(l.iss, std::min(l.call.sepmax, l.iss - 1), off.data());
    const int64_t nn = int64_t{l.mesh.nx} * l.mesh.nz;
    return avail + 8 * nn + 4 * int64_t{invset.nwavenum} * npairs;
  }
};

}  // namespace femjactest
