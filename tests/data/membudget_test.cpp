// Free disk space: measured on the file system of the buffer folder at the
// time of the check, in full 64 bits, 0 when the query fails; and the
// capacities that follow from a replaced memory and disk at start-up.
#include "data/membudget.h"

#include <gtest/gtest.h>

#include <string>

#include "data/capacities.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "budgetguard.h"
#include "servicestestutil.h"

namespace {

constexpr int64_t kMB = 1048576;

std::string g_asked;  // folder the last disk query was about
uint64_t g_answer = 0;
uint64_t recordingdiskfree(const char* folder) {
  g_asked = folder ? folder : "";
  return g_answer;
}

TEST(DiskSpace, MeasuredOnTheBufferFolderIn64Bits) {
  plat::headless::reset();
  g_answer = (uint64_t{6} << 30) + 12345;  // beyond 4 GB
  plat::setdiskfreehook(&recordingdiskfree);
  EXPECT_EQ(diskfree(), g_answer);
  EXPECT_EQ(g_asked, plat::bufferfolder());
  g_asked.clear();
  EXPECT_EQ(diskfreebytes(), g_answer);
  EXPECT_EQ(g_asked, plat::bufferfolder());
  g_answer = 0;  // a failed query
  EXPECT_EQ(diskfreebytes(), 0u);
  plat::setdiskfreehook(nullptr);
  plat::headless::reset();
}

class StartupBudget : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::reset(); }
  servicestest::BudgetGuard guard_;
};

TEST_F(StartupBudget, ReplacedMemoryAndDiskGiveTheCapacities) {
  servicestest::ScratchFolder nosupport;
  struct Row {
    const char* id;
    uint64_t total;
    int64_t disk;
    int maxdatamem, maxtimes, maxregions, nlayersmax;
  } const rows[] = {
      {"64 MB, large disk", 64 * kMB, int64_t{500} << 30, 8000, 12, 256, 28},
      {"64 MB, 100 MB disk", 64 * kMB, 100 * kMB, 2911, 12, 256, 28},
      {"3 GB, large disk", 3072 * kMB, int64_t{500} << 30, 16000, 12, 2048, 40},
      {"32 GB, 1 GB disk", 32768 * kMB, 1024 * kMB, 9445, 12, 2048, 40},
      {"32 GB, nearly full disk (1.5 MB)", 32768 * kMB, 3 * kMB / 2, 16000, 12, 2048, 40},
  };
  for (const Row& r : rows) {
    plat::headless::settotalmemory(r.total);
    plat::headless::setdiskfree(r.disk);
    setcapacities(diskfree(), nosupport.path());
    EXPECT_EQ(memlimit, static_cast<int64_t>(r.total) - 2 * kMB) << r.id;
    EXPECT_EQ(capacities.maxdatamem, r.maxdatamem) << r.id;
    EXPECT_EQ(capacities.maxtimes, r.maxtimes) << r.id;
    EXPECT_EQ(capacities.maxregions, r.maxregions) << r.id;
    EXPECT_EQ(capacities.nlayersmax, r.nlayersmax) << r.id;
    EXPECT_EQ(memused, 48 * int64_t{r.maxdatamem} + 16 * kMB) << r.id;
  }
}

}  // namespace
