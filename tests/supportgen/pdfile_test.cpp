// The support file as written: layout, contents, progress, stop and failures.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gausstables_helper.h"
#include "pdreader.h"
#include "platform/memory.h"
#include "platform/workerthreads.h"
#include "pointsens_reference.h"
#include "supportgen/supportgen.h"

namespace fs = std::filesystem;

namespace {

class SupportgenFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "pdfileXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    pdgenfailwritesafter(-1);
    pdgenbeforerecord(nullptr);
    plat::failallocsafter(-1);
    fs::remove_all(dir);
  }

  // Writes one file of the 10 % Wenner series into the test folder.
  int writewenner(const std::string& name, int maxelec, const PdgenProgress& progress = {}) {
    float depths[kPdgenLayers + 1] = {};
    pdgendepths(0, 1, depths);
    return pdgenfile(1, 0, (dir / name).c_str(), depths, tables.nodes.data(), tables.weights.data(),
                     maxelec, kPdgenLayers, progress);
  }

  // Puts a file with known bytes at path (an earlier complete file).
  void putoldfile(const fs::path& path) { std::ofstream(path, std::ios::binary) << "complete older file"; }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // True when the folder holds exactly the named files.
  bool folderholds(std::vector<std::string> names) const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    return found == names;
  }

  fs::path dir;
  pdref::GaussTables tables;
};

}  // namespace

TEST_F(SupportgenFile, WennerFileFor150ElectrodesHasTheStatedLayoutAndValues) {
  ASSERT_EQ(writewenner("gradwen.10", 150), kPdgenOk);
  const pdref::SupportFile f = pdref::readsupportfile((dir / "gradwen.10").string());
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.bytes, 2246508);  // 8 + 4 x 25 + 24 layers x 130 records x 180 floats x 4
  EXPECT_EQ(f.nlayers, 24);
  EXPECT_EQ(f.maxelec, 150);
  EXPECT_EQ(f.reclen, 180);
  EXPECT_EQ(f.nrec, 130);

  // The depth list: the series to d20, zeros after it for the reader to extend.
  float series[kPdgenDepths];
  pdgendepths(0, 1, series);
  for (int i = 0; i <= 24; ++i) EXPECT_EQ(f.depths[i], i < kPdgenDepths ? series[i] : 0.0f) << i;

  // Records at chosen places hold the integral of the point sensitivity over
  // their block, computed directly. Layers 21 and 24 lie between the depths
  // the reader extends the list to, d(i) = d(i-1) + 1.1 (d(i-1) - d(i-2)).
  std::vector<double> z(f.depths.begin(), f.depths.begin() + kPdgenDepths);
  for (int i = kPdgenDepths; i <= 24; ++i) z.push_back(z[i - 1] + 1.1 * (z[i - 1] - z[i - 2]));
  struct Probe {
    int layer, j, k;
  };
  for (const Probe& p : {Probe{1, 1, 5}, Probe{4, 9, 15}, Probe{12, 64, 90}, Probe{21, 7, 40}, Probe{24, 130, 180}}) {
    SCOPED_TRACE(testing::Message() << "layer " << p.layer << " j " << p.j << " k " << p.k);
    const long double reference = pdref::blocksens(p.k - 1, p.k, z[p.layer - 1], z[p.layer], p.j, 4, 1000);
    EXPECT_NEAR(f.value(p.layer, p.j, p.k) / reference, 1.0, 1e-5);
  }
}

TEST_F(SupportgenFile, SizesOfTheFourArrayFamilies) {
  struct SizeCase {
    int arraytype, maxelec;
    long long bytes;
  };
  const SizeCase cases[] = {
      {1, 150, 2246508},   {5, 150, 1244268},   {4, 150, 1123308},   {6, 150, 1330668},
      {1, 2000, 25334508}, {5, 2000, 14031468}, {4, 2000, 12667308}, {6, 2000, 15005868},
  };
  for (const SizeCase& c : cases)
    EXPECT_EQ(pdgenfilesize(c.arraytype, c.maxelec, kPdgenLayers), c.bytes) << c.arraytype << " " << c.maxelec;
  EXPECT_EQ(pdgenrecordsperlayer(4, 150), 65);
  EXPECT_EQ(pdgenrecordsperlayer(2, 150), 32);   // any other type
  EXPECT_EQ(pdgenrecordsperlayer(1, 100), 99);   // capped at E - 1
}

TEST_F(SupportgenFile, EachOfTheEightFilesGetsItsNameSeriesAndScaling) {
  // Small E keeps this quick; the header and depths show which series and
  // array type each file was written for.
  const int maxelec = 12;
  for (const PdgenFileSpec& spec : pdgenfiles) {
    SCOPED_TRACE(spec.name);
    ASSERT_EQ(pdgenonefile(spec, dir.string(), maxelec, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
    const pdref::SupportFile f = pdref::readsupportfile((dir / spec.name).string());
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.bytes, pdgenfilesize(spec.arraytype, maxelec, kPdgenLayers));
    float series[kPdgenDepths];
    pdgendepths(spec.series, spec.arraytype, series);
    for (int i = 0; i < kPdgenDepths; ++i) EXPECT_EQ(f.depths[i], series[i]);
  }
  EXPECT_TRUE(folderholds({"gradwen.10", "gradwen.25", "graddip.10", "graddip.25", "gradtwo.10",
                           "gradtwo.25", "gradpdi.10", "gradpdi.25"}));
}

TEST_F(SupportgenFile, ProgressIsReportedPerLayerAndPerRecord) {
  std::vector<double> percents;
  int records = 0;
  PdgenProgress progress;
  progress.layerstart = [&](double p) { percents.push_back(p); return false; };
  progress.afterrecord = [&] { ++records; return false; };
  ASSERT_EQ(writewenner("gradwen.10", 12, progress), kPdgenOk);
  ASSERT_EQ(percents.size(), 24u);
  for (int i = 0; i < 24; ++i) EXPECT_DOUBLE_EQ(percents[i], 100.0 * i / 24);
  EXPECT_EQ(records, 24 * 11);

  EXPECT_EQ(pdgenstatustext("WEN10 - ", 37.5), "WEN10 -  Percent completed  37.5% ");
  EXPECT_EQ(pdgenbarlength(50.0, 5), 3);  // 2.5 rounds away from zero
  EXPECT_EQ(pdgenbarlength(25.0, 6), 2);  // 1.5
  EXPECT_EQ(pdgenbarlength(100.0, 233), 233);
}

TEST_F(SupportgenFile, StopLeavesNoPartialFileAndKeepsTheOlderOne) {
  struct StopCase {
    const char* id;
    int stoplayer;   // layer at whose start the stop comes, or 0
    int stoprecord;  // record after which it comes, or 0
  };
  for (const StopCase& c : {StopCase{"at the start of layer 3", 3, 0}, StopCase{"after record 40", 0, 40},
                            StopCase{"before the first layer", 1, 0}}) {
    SCOPED_TRACE(c.id);
    putoldfile(dir / "gradwen.10");
    int layer = 0, record = 0;
    PdgenProgress progress;
    progress.layerstart = [&](double) { return ++layer == c.stoplayer; };
    progress.afterrecord = [&] { return ++record == c.stoprecord; };
    EXPECT_EQ(writewenner("gradwen.10", 12, progress), kPdgenStopped);
    EXPECT_EQ(contents(dir / "gradwen.10"), "complete older file");
    EXPECT_TRUE(folderholds({"gradwen.10"}));
  }
  // Continuing after a stop means writing the file again from its start.
  ASSERT_EQ(writewenner("gradwen.10", 12), kPdgenOk);
  EXPECT_EQ(pdref::readsupportfile((dir / "gradwen.10").string()).bytes, pdgenfilesize(1, 12, 24));
}

TEST_F(SupportgenFile, FailuresReturnTheirCodesAndLeaveNothingBehind) {
  // A write that fails like a full disk: the header (write 1) or a record.
  for (long okwrites : {0L, 1L, 100L}) {
    SCOPED_TRACE(okwrites);
    putoldfile(dir / "gradwen.10");
    pdgenfailwritesafter(okwrites);
    EXPECT_EQ(writewenner("gradwen.10", 12), kPdgenShortWrite);
    pdgenfailwritesafter(-1);
    EXPECT_EQ(contents(dir / "gradwen.10"), "complete older file");
    EXPECT_TRUE(folderholds({"gradwen.10"}));
  }

  // A folder that does not exist: nothing can be created.
  EXPECT_EQ(writewenner("missing/gradwen.10", 12), kPdgenCannotCreate);
  EXPECT_TRUE(folderholds({"gradwen.10"}));

  // The complete file cannot be put in place (a folder sits at its name).
  fs::create_directory(dir / "graddip.10");
  std::ofstream(dir / "graddip.10" / "keep") << "x";
  EXPECT_EQ(writewenner("graddip.10", 12), kPdgenCannotCreate);
  EXPECT_TRUE(fs::is_directory(dir / "graddip.10"));
  EXPECT_TRUE(folderholds({"gradwen.10", "graddip.10"}));

  // No memory for the work buffers.
  plat::failallocsafter(0);
  EXPECT_EQ(writewenner("gradwen.10", 12), kPdgenNoMemory);
  plat::failallocsafter(-1);
  EXPECT_EQ(contents(dir / "gradwen.10"), "complete older file");
}

TEST(SupportgenWrite, WriterRefusesAMissingFile) {
  const float depths[2] = {0, 1};
  EXPECT_EQ(pdgenwrite(1, 0, depths, 1, 31, 1, nullptr, nullptr), 1);
}

TEST_F(SupportgenFile, OneTwoAndEightThreadsWriteTheSameBytes) {
  // Every file of the eight, with records that are not a multiple of any
  // thread count (E - 1 = 20 for Wenner and pole-pole).
  const int maxelec = 21;
  for (const PdgenFileSpec& spec : pdgenfiles) {
    SCOPED_TRACE(spec.name);
    std::string first;
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(threads);
      servicestest::WorkerThreads use(threads);
      ASSERT_EQ(pdgenonefile(spec, dir.string(), maxelec, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
      const std::string bytes = contents(dir / spec.name);
      if (threads == 1) first = bytes;
      EXPECT_EQ(bytes.size(), static_cast<size_t>(pdgenfilesize(spec.arraytype, maxelec, kPdgenLayers)));
      EXPECT_TRUE(bytes == first);
    }
  }
}

// A stop asked while workers are inside records of a layer, the first or a
// later one: the workers are held in their first record of that layer until
// the calling thread has asked, and it asks (after a record of its own, or
// while it waits for them) once one of them is held. So the stop comes there
// whatever the machine's load. The run joins the workers, writes no record
// of that layer, and leaves the older file as it was.
TEST_F(SupportgenFile, StopWhileEightThreadsComputeALayerJoinsThemAndKeepsTheOlderFile) {
  const std::set<int> before = servicestest::threadids();
  // A bound on every wait, so that a fault fails the test rather than hang it.
  const auto waitfor = [](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  for (int stoplayer : {1, 3}) {
    SCOPED_TRACE(stoplayer);
    putoldfile(dir / "gradwen.10");
    {
      servicestest::WorkerThreads use(8);
      std::atomic<int> held{0};
      std::atomic<bool> asked{false};
      pdgenbeforerecord([&](int layer, int slot) {
        if (layer != stoplayer || slot == 0) return;
        ++held;
        waitfor([&] { return asked.load(); });
      });
      int layer = 0, written = 0;
      PdgenProgress progress;
      progress.layerstart = [&](double) {
        ++layer;
        return false;
      };
      progress.afterrecord = [&] {
        ++written;
        return false;
      };
      progress.computing = [&] {
        if (layer != stoplayer) return false;
        waitfor([&] { return held.load() > 0; });
        asked = true;
        return true;
      };
      EXPECT_EQ(writewenner("gradwen.10", 40, progress), kPdgenStopped);
      pdgenbeforerecord(nullptr);
      EXPECT_GT(held.load(), 0);
      EXPECT_EQ(written, 39 * (stoplayer - 1)) << "only the whole layers before the stop are written";
    }
    EXPECT_TRUE(contents(dir / "gradwen.10") == "complete older file");
    EXPECT_TRUE(folderholds({"gradwen.10"}));
    EXPECT_EQ(servicestest::threadsleft(before), 0);
  }
}
