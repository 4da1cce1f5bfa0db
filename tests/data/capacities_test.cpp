// Capacities at start-up: memory steps and their strict thresholds, the memory
// and disk limits on the datum capacity, and the electrode capacity from the
// support-file headers.
#include "data/capacities.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "budgetguard.h"
#include "data/membudget.h"
#include "platform/memory.h"
#include "servicestestutil.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace {

constexpr int64_t kMB = 1048576;
constexpr uint64_t kNoDiskLimit = 0;  // a free space that leaves the disk term out

// One memory budget in bytes and the four capacities that depend on it. The remaining capacities
// are checked in the loop, as fixed numbers or as values derived from these.
struct MemoryCase {
  const char* id;
  int64_t limit;
  int maxdatamem, maxtimes, maxregions, nlayersmax;
};

TEST(CapacitiesStartup, MemoryStepsWithStrictThresholds) {
  // A step begins one byte above its threshold: 27262976 bytes (26 MB) still give 3000 and
  // 27262977 give 6500. The last budget, 32766 MB, would be -2 MB if cut to a signed 32-bit
  // number.
  const MemoryCase cases[] = {
      {"26 MB exactly stays on the first step", 26 * kMB, 3000, 3, 256, 28},
      {"one byte above 26 MB", 26 * kMB + 1, 6500, 3, 256, 28},
      {"56 MB exactly", 56 * kMB, 6500, 3, 256, 28},
      {"64 MB machine (62 MB budget)", 62 * kMB, 8000, 12, 256, 28},
      {"90 MB exactly", 90 * kMB, 8000, 12, 256, 28},
      {"above 90 MB", 90 * kMB + 1, 9000, 12, 512, 28},
      {"above 110 MB", 110 * kMB + 1, 10000, 12, 1024, 28},
      {"above 170 MB", 170 * kMB + 1, 13300, 12, 1536, 28},
      {"210 MB exactly", 210 * kMB, 13300, 12, 1536, 28},
      {"above 210 MB", 210 * kMB + 1, 16000, 12, 2048, 28},
      {"480 MB exactly", 480 * kMB, 16000, 12, 2048, 28},
      {"above 480 MB", 480 * kMB + 1, 16000, 12, 2048, 40},
      {"3 GB machine", 3072 * kMB - 2 * kMB, 16000, 12, 2048, 40},
      {"32 GB machine, beyond 32-bit sizes", 32768 * kMB - 2 * kMB, 16000, 12, 2048, 40},
  };
  // With no support files in the folder the electrode capacity is 150 in every row, which the
  // checks of maxelec, maxtopo and xbmax below rely on.
  servicestest::ScratchFolder nosupport;
  for (const MemoryCase& c : cases) {
    const Capacities cap = computecapacities(c.limit, kNoDiskLimit, nosupport.path());
    EXPECT_EQ(cap.maxdatamem, c.maxdatamem) << c.id;
    EXPECT_EQ(cap.maxtimes, c.maxtimes) << c.id;
    EXPECT_EQ(cap.maxregions, c.maxregions) << c.id;
    EXPECT_EQ(cap.nlayersmax, c.nlayersmax) << c.id;
    // Fixed values and those derived from the others.
    EXPECT_EQ(cap.maxdata, 15000) << c.id;
    EXPECT_EQ(cap.maxlev, 150) << c.id;
    EXPECT_EQ(cap.maxnfac, 48) << c.id;
    EXPECT_EQ(cap.maxbelec, 64) << c.id;
    EXPECT_EQ(cap.maxelec, 150) << c.id;
    EXPECT_EQ(cap.maxtopo, 150) << c.id;
    // Two more than the electrode capacity, times the layers: 152 * 28 = 4256, or 152 * 40 = 6080
    // above 480 MB.
    EXPECT_EQ(cap.xbmax, 152 * c.nlayersmax) << c.id;
    EXPECT_EQ(cap.maxblocks, cap.maxdatamem) << c.id;
  }
}

TEST(CapacitiesStartup, SmallBudgetLimitsTheDatumCapacity) {
  // Worked by hand from t = limit - 256000, k1 = round(2 sqrt(t/4)),
  // t2 = t - 64 k1, k2 = round(2 sqrt(t2/4)) less 150 (above 950) or 100.
  struct Row {
    const char* id;
    // This can be negative: start-up takes 2 MB off the total memory, so a total of 0 gives -2 MB.
    // The square roots of the formula have no real value there, and the capacity must be 0.
    int64_t limit;
    // Twice what is left of k2, when that is below the memory step. For 1 MB, t = 792576, k1 =
    // 890, t2 = 735616 and k2 = 858, so the capacity is 2 * (858 - 100) = 1516.
    int maxdatamem;
  } rows[] = {
      {"2 MB: k1 1357, k2 1325 - 150 (1324.50 rounds up)", 2 * kMB, 2350},
      {"1 MB: k1 890, k2 858 - 100", 1 * kMB, 1516},
      {"300000 bytes: k1 210, k2 175 - 100", 300000, 150},
      {"a failed memory query leaves nothing, never a negative count", -2 * kMB, 0},
  };
  servicestest::ScratchFolder nosupport;
  for (const Row& r : rows)
    EXPECT_EQ(computecapacities(r.limit, kNoDiskLimit, nosupport.path()).maxdatamem, r.maxdatamem) << r.id;
}

TEST(CapacitiesStartup, DiskLimitsTheDatumCapacityIn64Bits) {
  struct Row {
    const char* id;
    // The type is unsigned, but d = free / 3 - 1 MB can fall below zero: 1.5 MB free gives
    // -524288. Left unsigned, that would turn into a huge positive number.
    uint64_t free;
    int maxdatamem;
  } rows[] = {
      // d = 104857600 / 3 - 1048576 = 33903957; sqrt(d / 4) = 2911.35
      {"100 MB free", 100 * kMB, 2911},
      // d = 357913941 - 1048576 = 356865365; sqrt(d / 4) = 9445.44
      {"1 GB free", 1024 * kMB, 9445},
      {"1.5 MB free: d below zero, no limit", 3 * kMB / 2, 16000},
      {"exactly 3 MB free: d = 0, no limit", 3 * kMB, 16000},
      // Cut to 32 bits this would be 30 MB and limit the capacity to 1536.
      {"4 GB + 30 MB free", (uint64_t{4096} + 30) * kMB, 16000},
      {"a disk beyond every limit", uint64_t{1} << 50, 16000},
  };
  servicestest::ScratchFolder nosupport;
  // The budget of 1024 MB allows 16000 by itself, so any smaller number in the table comes from
  // the disk term.
  for (const Row& r : rows)
    EXPECT_EQ(computecapacities(1024 * kMB, r.free, nosupport.path()).maxdatamem, r.maxdatamem) << r.id;
}

// Writes a support file whose header carries the two counts.
void writeheader(const std::string& path, int layers, int maxelec) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Each count takes two bytes, low byte first: 500 is F4 01. A count of -3 becomes FD FF, which
  // is -3 again when read as a signed 16-bit number.
  const unsigned char h[8] = {static_cast<unsigned char>(layers & 0xFF), static_cast<unsigned char>((layers >> 8) & 0xFF),
                              static_cast<unsigned char>(maxelec & 0xFF), static_cast<unsigned char>((maxelec >> 8) & 0xFF),
                              0, 0, 0, 0};
  ASSERT_EQ(std::fwrite(h, 1, sizeof h, f), sizeof h);
  std::fclose(f);
}

TEST(CapacitiesStartup, ElectrodeCapacityFromTheSupportFiles) {
  struct Row {
    const char* id;
    int wen, pdi;  // maxelec in gradwen.10 and gradpdi.25; 0 = file missing
    // The two files do not count alike. A gradwen.10 count raises the capacity when it is above
    // 150, so 100 there still leaves 150, while a gradpdi.25 count lowers it even below 150, so
    // 100 there gives 100.
    int maxelec;
  } rows[] = {
      {"both 500", 500, 500, 500},
      {"the smaller second", 500, 300, 300},
      {"first not above 150", 100, 500, 150},
      {"second smaller, even below 150", 500, 100, 100},
      {"gradpdi.25 missing", 500, 0, 150},
      {"gradwen.10 missing", 0, 500, 150},
      {"a damaged header with a negative count", 500, -3, 150},
  };
  for (const Row& r : rows) {
    servicestest::ScratchFolder dir;
    // Zero leaves the file out, while -3 is not zero and so gets written, which makes the damaged
    // header a case of its own.
    if (r.wen) writeheader(dir.file("gradwen.10"), 21, r.wen);
    if (r.pdi) writeheader(dir.file("gradpdi.25"), 21, r.pdi);
    EXPECT_EQ(supportmaxelec(dir.path()), r.maxelec) << r.id;
    EXPECT_EQ(supportmaxelec(dir.path() + "/"), r.maxelec) << r.id << " (folder with '/')";
    // At 62 MB the layer capacity is 28, the factor in the xbmax check: 500 electrodes give 502 *
    // 28 = 14056.
    const Capacities cap = computecapacities(62 * kMB, kNoDiskLimit, dir.path());
    EXPECT_EQ(cap.maxelec, r.maxelec) << r.id;
    EXPECT_EQ(cap.maxtopo, r.maxelec) << r.id;
    EXPECT_EQ(cap.xbmax, (r.maxelec + 2) * 28) << r.id;
  }
}

TEST(CapacitiesStartup, ShortSupportFileCountsAsUnreadable) {
  servicestest::ScratchFolder dir;
  writeheader(dir.file("gradwen.10"), 21, 500);
  std::FILE* f = std::fopen(dir.file("gradpdi.25").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputc(21, f);  // three bytes: the second count is cut off
  std::fputc(0, f);
  // This is the low byte of 500. A reader that took the missing high byte as 0 would get 244
  // instead of falling back to 150.
  std::fputc(0xF4, f);
  std::fclose(f);
  EXPECT_EQ(supportmaxelec(dir.path()), 150);
}

TEST(CapacitiesStartup, ElectrodeCapacityFromFilesTheGeneratorWrote) {
  // The header the generator writes is {layers, maxelec, ...}: a gradpdi.25
  // for fewer electrodes than gradwen.10 must bring the capacity down to its
  // count (reading the layer count instead would leave 150).
  const pdref::GaussTables tables;
  auto spec = [](const char* name) {
    for (const PdgenFileSpec& s : pdgenfiles)
      if (std::string(s.name) == name) return s;
    // ADD_FAILURE marks the test as failed without leaving the lambda, which must return a value
    // and so cannot use a fatal ASSERT. The first entry is returned just to satisfy that.
    ADD_FAILURE() << name;
    return pdgenfiles[0];
  };
  servicestest::ScratchFolder dir;
  // The 20 electrodes here are not above 150 and change nothing by themselves; the expected 12
  // comes from the gradpdi.25 written next.
  ASSERT_EQ(pdgenonefile(spec("gradwen.10"), dir.path(), 20, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
  ASSERT_EQ(pdgenonefile(spec("gradpdi.25"), dir.path(), 12, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
  EXPECT_EQ(supportmaxelec(dir.path()), 12);
  EXPECT_EQ(computecapacities(62 * kMB, kNoDiskLimit, dir.path()).maxtopo, 12);
}

// Puts back the program-wide values setcapacities changes.
class CapacitiesGlobal : public ::testing::Test {
 protected:
  // As a member of the fixture, the guard saves the values before the test body runs and restores
  // them after it, even when an ASSERT ends the body early.
  servicestest::BudgetGuard guard_;
};

TEST_F(CapacitiesGlobal, StartupSetsBudgetCapacitiesAndHolding) {
  servicestest::ScratchFolder nosupport;
  struct Row {
    const char* id;
    uint64_t total;
    int maxdatamem;
    int64_t holding;
  } rows[] = {
      {"64 MB", 64 * kMB, 8000, 16 * kMB},
      {"30 MB: 6 MB holding", 30 * kMB, 6500, 6 * kMB},
      {"15 MB: 4 MB holding", 15 * kMB, 3000, 4 * kMB},
      {"14 MB: a budget of exactly 12 MB holds nothing", 14 * kMB, 3000, 0},
      {"32 GB", 32768 * uint64_t(kMB), 16000, 16 * kMB},
      {"3 GB", 3072 * uint64_t(kMB), 16000, 16 * kMB},
  };
  for (const Row& r : rows) {
    // The total must be replaced before setcapacities, which derives the budget from it. The
    // guard's reset brings the real total back.
    plat::settotalmemory(r.total);
    setcapacities(kNoDiskLimit, nosupport.path());
    EXPECT_EQ(memlimit, static_cast<int64_t>(r.total) - 2 * kMB) << r.id;
    EXPECT_DOUBLE_EQ(memtotalmb, static_cast<double>(r.total) / kMB) << r.id;
    EXPECT_DOUBLE_EQ(memlimitmb, static_cast<double>(r.total) / kMB - 2.0) << r.id;
    EXPECT_EQ(getmemlimit(), memlimit) << r.id;
    EXPECT_EQ(capacities.maxdatamem, r.maxdatamem) << r.id;
    // Start-up counts 48 bytes per datum of capacity as used, plus the holding. For 64 MB that is
    // 48 * 8000 + 16777216 = 17161216 bytes.
    EXPECT_EQ(memused, 48 * int64_t{r.maxdatamem} + r.holding) << r.id;
    EXPECT_EQ(memavailable(), memlimit - memused) << r.id;
  }
}

TEST_F(CapacitiesGlobal, AvailableMemoryIsNeverNegative) {
  // The two globals are set directly, without setcapacities. Use 2 MB over the limit must give 0
  // and not -2 MB; with 4 MB used, 6 MB are left.
  memlimit = 10 * kMB;
  memused = 12 * kMB;
  EXPECT_EQ(memavailable(), 0);
  memused = 4 * kMB;
  EXPECT_EQ(memavailable(), 6 * kMB);
}

}  // namespace
