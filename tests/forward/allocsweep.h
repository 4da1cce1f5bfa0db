// Every work allocation of a modelling call with the Jacobian failing in
// turn, for the tests of the finite-difference modelling.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/progress.h"
#include "fdsurvey.h"
#include "forward/calresis.h"
#include "lsq/lsqtestutil.h"
#include "platform/memory.h"

namespace fdsurvey {

// Makes allocation n of the call fail, for n = 0, 1, ... until all of the
// call's allocations fit: each call either ends with a non-zero code and a
// status text, or falls back (another storage mode, no Jacobian) and gives
// refres and, when it kept the Jacobian, refjac. check(n) may look further
// after each call. Result: the number of calls that failed.
inline int sweepallocations(Line& l, const std::vector<float>& refres, const std::vector<unsigned char>& refjac,
                            long limit, const std::function<void(long)>& check = nullptr) {
  int failures = 0;
  for (long n = 0;; ++n) {
    const long before = plat::workalloccount();
    plat::failallocsafter(n);
    FwdCall& c = l.prepare(1);
    const int rc = calresis(c);
    plat::failallocsafter(-1);
    const bool allfit = plat::workalloccount() - before <= n;
    if (rc != 0) {
      ++failures;
      EXPECT_NE(std::string(currentstatustext()), "") << n;
    } else {
      EXPECT_EQ(l.appres, refres) << n;
      if (c.jacreq == 1) {
        EXPECT_TRUE(lsqtest::filebytes(l.jacpath) == refjac) << n;
      }
    }
    if (check) check(n);
    if (allfit) break;
    if (n >= limit) {
      ADD_FAILURE() << "no end to the allocations";
      break;
    }
  }
  return failures;
}

}  // namespace fdsurvey
