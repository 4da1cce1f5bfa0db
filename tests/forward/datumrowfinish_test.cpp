// The finish of a datum-major raw Jacobian: one pass and two passes with any
// group sizes, rows in another order, and the failures of each pass.
#include "forward/datumrowfinish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/chunkio.h"
#include "data/progress.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/system.h"

namespace {

// Runs the two ways of finishing a raw Jacobian, finishonepass and finishinpasses, on a 5 by 3
// file small enough to check by hand. The fixture writes the input with writez, describes the call
// with args, and compares what jacobianfile reads back with expected, which is computed without
// the code under test. A finish that succeeds removes its input, so writez has to come before each
// run that needs one. The failure tests arm a fault in file transfers or allocations, run a finish
// and disarm the fault before checking the result.
constexpr int kData = 5, kBlocks = 3;

// Raw value of datum d, block b; the file value of it.
float raw(int d, int b) { return static_cast<float>(10 * d + b + 1); }
// The result depends on both indices, so a swapped or shifted datum or block shows up: raw(2, 1)
// is 22 and converts to 22 / 2 + 2 = 13.
float converted(float v, int d, int b) { return v / static_cast<float>(b + 1) + static_cast<float>(d); }

class DatumRowFinishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    // The process id keeps test processes that run at the same time off each other's files.
    zpath_ = ::testing::TempDir() + "drf_" + std::to_string(getpid()) + "_z";
    jacpath_ = ::testing::TempDir() + "drf_" + std::to_string(getpid()) + "_jac";
  }
  void TearDown() override {
    chunkfailafter(-1);
    plat::deletefile(zpath_.c_str());
    plat::deletefile(jacpath_.c_str());
  }
  // The "Z" file with datum perm[p + 1] - 1 at row p (identity without perm).
  void writez(const int* perm) {
    // perm is 1-based with slot 0 unused. With perm[1] = 3, row 0 holds datum 2, that is 21, 22,
    // 23.
    std::vector<float> v;
    for (int p = 0; p < kData; ++p)
      for (int b = 0; b < kBlocks; ++b) v.push_back(raw(perm ? perm[p + 1] - 1 : p, b));
    // The stream is a temporary, so the file is flushed and closed before a finish opens it.
    std::ofstream(zpath_, std::ios::binary).write(reinterpret_cast<const char*>(v.data()),
                                                  static_cast<std::streamsize>(v.size() * 4));
  }
  // The paths point into the fixture's strings, which must outlive the call. The two save codes
  // differ so that a failed write can be traced to its pass.
  DatumRowFinish args(const int* perm, const int* inv) {
    DatumRowFinish a;
    a.zpath = zpath_.c_str();
    a.jacpath = jacpath_.c_str();
    a.mdata = kData;
    a.nblocks = kBlocks;
    a.convert = converted;
    a.perm = perm;
    a.inv = inv;
    a.scalesavecode = 7;
    a.resortsavecode = 9;
    a.saveresort = "Save error 2";
    return a;
  }
  std::vector<float> jacobianfile() const {
    std::ifstream in(jacpath_, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file gives an empty vector, which cannot equal the 15 expected values.
    std::vector<float> v(s.size() / 4);
    std::memcpy(v.data(), s.data(), v.size() * 4);
    return v;
  }
  // Blocks form the outer loop, the transpose of the input: the file starts with 1, 12, 23, 34,
  // 45, block 0 of all five data.
  static std::vector<float> expected() {
    std::vector<float> v;
    for (int b = 0; b < kBlocks; ++b)
      for (int d = 0; d < kData; ++d) v.push_back(converted(raw(d, b), d, b));
    return v;
  }
  std::string zpath_, jacpath_;
};

TEST_F(DatumRowFinishTest, EveryWayWritesTheSameBlockRows) {
  // The arrays are inverses of each other: perm[1] = 3 and inv[3] = 1.
  const int perm[kData + 1] = {0, 3, 1, 5, 2, 4}, inv[kData + 1] = {0, 2, 4, 1, 5, 3};
  for (bool sorted : {false, true}) {
    const int* p = sorted ? perm : nullptr;
    const int* q = sorted ? inv : nullptr;
    writez(p);
    ASSERT_EQ(finishonepass(args(p, q)), 0);
    EXPECT_EQ(jacobianfile(), expected());
    EXPECT_FALSE(plat::fileexists(zpath_.c_str()));
    // The sizes cover single items, a short last group (five rows by 2 leave one), an exact fit
    // and groups larger than the data.
    for (int64_t rows : {1, 2, 5, 40})
      for (int64_t cols : {1, 2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << sorted << " rows " << rows << " cols " << cols);
        writez(p);
        // Without this, the comparison could pass on the output of the previous run.
        plat::deletefile(jacpath_.c_str());
        ASSERT_EQ(finishinpasses(args(p, q), rows, cols), 0);
        EXPECT_EQ(jacobianfile(), expected());
        EXPECT_FALSE(plat::fileexists(zpath_.c_str()));
      }
  }
}

TEST_F(DatumRowFinishTest, MissingShortAndFullDisk) {
  // Missing file: a beep and 1 either way.
  for (bool passes : {false, true}) {
    plat::headless::cleartranscript();
    EXPECT_EQ(passes ? finishinpasses(args(nullptr, nullptr), 2, 2) : finishonepass(args(nullptr, nullptr)), 1);
    EXPECT_FALSE(plat::headless::entries(plat::EventKind::beep).empty());
  }
  // Every transfer failing in turn: one pass reads once and writes a block
  // at a time; two passes read and write back groups of two rows, then read
  // groups of two rows and write two blocks per pass.
  struct Outcome {
    int rc;
    std::string text;
    bool operator<(const Outcome& o) const { return rc != o.rc ? rc < o.rc : text < o.text; }
  };
  for (bool passes : {false, true}) {
    std::set<Outcome> seen;
    // n is the number of transfers let through before one fails. It grows until a run needs no
    // more than n, which must then succeed and ends the loop.
    for (long n = 0;; ++n) {
      writez(nullptr);
      plat::headless::cleartranscript();
      const long before = chunkcallcount();
      chunkfailafter(n);
      const int rc = passes ? finishinpasses(args(nullptr, nullptr), 2, 2) : finishonepass(args(nullptr, nullptr));
      chunkfailafter(-1);
      if (chunkcallcount() - before <= n) {
        EXPECT_EQ(rc, 0);
        break;
      }
      EXPECT_NE(rc, 0) << n;
      EXPECT_FALSE(plat::headless::entries(plat::EventKind::beep).empty()) << n;
      const auto st = plat::headless::texts(plat::EventKind::status);
      seen.insert({rc, st.empty() ? "" : st.back()});
    }
    // Repeated outcomes collapse in the set. In two passes, a failed read gives 1 without a text,
    // and the write of each pass gives its own code and message.
    const std::set<Outcome> want =
        passes ? std::set<Outcome>{{1, ""}, {7, "Save error"}, {9, "Save error 2"}} : std::set<Outcome>{{1, ""}, {1, "Save error"}};
    EXPECT_EQ(seen.size(), want.size());
    for (const Outcome& o : want) EXPECT_EQ(seen.count(o), 1u) << o.rc << " " << o.text;
  }
}

TEST_F(DatumRowFinishTest, BuffersThatCannotBeHad) {
  // fail is the zero-based index of the allocation refused. One pass names each of its two
  // buffers, while the three of the other way share a message.
  struct Case {
    bool passes;
    long fail;
    const char* text;
  } cases[] = {{false, 0, "Memory error 1"}, {false, 1, "Memory error 2"}, {true, 0, "Memory buffer error 1"},
               {true, 1, "Memory buffer error 1"}, {true, 2, "Memory buffer error 1"}};
  for (const Case& c : cases) {
    writez(nullptr);
    plat::deletefile(jacpath_.c_str());
    plat::headless::cleartranscript();
    plat::failonealloc(c.fail);
    const int rc = c.passes ? finishinpasses(args(nullptr, nullptr), 2, 2) : finishonepass(args(nullptr, nullptr));
    plat::failonealloc(-1);
    EXPECT_EQ(rc, 1) << c.text;
    EXPECT_EQ(std::string(currentstatustext()), c.text);
    EXPECT_FALSE(plat::fileexists(jacpath_.c_str())) << "no JacobianFile from a finish that failed";
  }
}

}  // namespace
