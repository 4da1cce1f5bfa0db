// A whole cross-borehole inversion with the finite-element modelling gives
// the same bytes on one thread as on eight: the results file and the
// JacobianFile it leaves (the last line search's, which renews it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bore4itertest.h"
#include "borehole/bore4iter.h"
#include "borehole/deconbor4.h"
#include "platform/system.h"
#include "platform/workerthreads.h"

namespace {

class Bore4Threads : public deconbortest::Bore4Iter {
 protected:
  void SetUp() override {
    Bore4Iter::SetUp();
    plat::headless::usefakeclock(1000);
    invset.niter = 3;
    invset.linesearch = 2;  // a line search, with its Jacobian, in every iteration
    invset.convlimit = -1000.0f;
  }
  // Observed data of a 10 ohm.m block between the boreholes in 100 ohm.m,
  // modelled by the finite elements.
  void blockdata() {
    survey(8, 2.0f, 7.0f, 6);
    m = s.mdata, n = boreholemodel.nblocks;
    boremodellinghook = nullptr;
    auto t = prepare();
    Bore4DriverRun& r = t->r;
    std::vector<float> truth(static_cast<size_t>(n), 100.0f);
    for (int b = 0; b < n; ++b) {
      float x = 0, z = 0;
      for (int k = 0; k < 4; ++k)
        x += 0.25f * r.m.cornerx[4 * static_cast<size_t>(b) + k], z += 0.25f * r.m.cornerz[4 * static_cast<size_t>(b) + k];
      if (x > 3.5f && x < 5.5f && z > 2.0f && z < 4.5f) truth[static_cast<size_t>(b)] = 10.0f;
    }
    std::vector<float> d(static_cast<size_t>(m));
    ASSERT_EQ(boreforward(r, truth.data(), d.data()), 0);
    for (int i = 0; i < m; ++i) s.ares[static_cast<size_t>(i)] = d[static_cast<size_t>(i)];
    s.ares[static_cast<size_t>(m)] = 100.0f;
  }
};

TEST_F(Bore4Threads, OneAndEightThreadsWriteTheSameFiles) {
  blockdata();
  const std::vector<std::string> names = {"job.inv", "gradarra.dat"};
  std::vector<std::vector<unsigned char>> first;
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    servicestest::WorkerThreads use(threads);
    for (const std::string& f : names) plat::deletefile(work.file(f).c_str());
    ASSERT_EQ(deconbor4(inversion()), 0);
    ASSERT_EQ(results, work.file("job.inv"));
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      const std::vector<unsigned char> bytes = deconbortest::bytesof(work.file(names[i]));
      if (threads == 1) {
        EXPECT_GT(bytes.size(), 1000u);
        first.push_back(bytes);
      } else {
        EXPECT_TRUE(bytes == first[i]);
      }
    }
  }
}

}  // namespace
