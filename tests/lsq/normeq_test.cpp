// Normal equations in memory: against a naive extended-precision J^T W J, the
// kernel against the plain loops, the same bytes with any number of threads,
// progress and stop cadence, a stop during a threaded build, and failures.
#include "lsq/normeq.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/escatpump.h"
#include "data/progress.h"
#include "lsq/dotteam.h"
#include "lsq/kernels.h"
#include "lsq/workfiles.h"
#include "lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/workerthreads.h"
#include "state/inversionsettings.h"

namespace {

using lsqtest::TempFolder;

// calnormeq builds the packed upper triangle in memory and saves it to a file, and the tests
// compare both with naivenormal, a slow reference that forms one element at a time. Comparisons
// are mostly of bytes, because the plain loops, the kernel and different thread counts must agree
// to the last bit. Stops are caused through the shared quitflag or an Esc at a message pump, and
// failures through an allocation hook or a folder that does not exist. The fixture gives each test
// its own folder and puts the settings and the flag back afterwards.
class LsqNormalEquations : public ::testing::Test {
 protected:
  // Its destructor also runs when an ASSERT leaves the test early, so tests may change useasm or
  // leave quitflag set without cleaning up.
  lsqtest::SettingsGuard settings_;
  TempFolder dir_;
};

// The packed upper triangle of J^T W J, each element the one-lane
// double-double sum in order (itself checked against exact sums in
// kernels_test.cpp).
std::vector<double> naivenormal(const std::vector<float>& jac, const float* w, int n, int mdata) {
  std::vector<double> packed;
  std::vector<float> right(mdata);
  // Row i starts at its diagonal and k runs upwards, which is the order of the packed upper form,
  // so push_back needs no index calculation.
  for (int i = 0; i < n; ++i)
    for (int k = i; k < n; ++k) {
      // The weight is applied to the row k factor and rounded to float32 before the sum. That
      // rounding is part of the expected bytes: weighting row i instead, or multiplying in double,
      // could change the last bits.
      for (int j = 0; j < mdata; ++j) right[j] = w ? w[j] * jac[k * mdata + j] : jac[k * mdata + j];
      packed.push_back(dotfloatsdd(jac.data() + i * mdata, right.data(), mdata));
    }
  return packed;
}

TEST_F(LsqNormalEquations, EqualsNaiveExtendedSumsBitForBit) {
  struct Case {
    const char* id;
    int n, mdata, weighted, useasm;
  };
  const Case cases[] = {
      {"one parameter", 1, 9, 0, 0},       {"plain", 13, 40, 0, 0},
      {"kernel, 13 rows", 13, 40, 0, 1},   {"kernel, 7 rows", 7, 33, 0, 1},
      {"kernel, 12 rows", 12, 5, 0, 1},    {"weighted", 11, 25, 1, 0},
      {"weighted kernel", 11, 25, 1, 1},
  };
  const std::string path = dir_.file("hessarra.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    invset.useasm = c.useasm;
    // Values of very different sizes, so that a sum rounded on the way differs.
    std::vector<float> jac = lsqtest::randomfloats(static_cast<size_t>(c.n) * c.mdata, c.n * 7 + c.mdata);
    // Every third value is enlarged, so the terms of a sum differ by orders of magnitude and lost
    // low bits show up.
    for (size_t v = 0; v < jac.size(); v += 3) jac[v] *= 1e4f;
    const std::vector<float> w = lsqtest::randomfloats(c.mdata, 11, 0.1f, 3.0f);
    // The filler -1 reveals elements that were never written.
    std::vector<double> matrix(packedsize(c.n), -1.0);
    // The weights are passed in the unweighted cases too, where calnormeq has to ignore them.
    ASSERT_EQ(calnormeq(w.data(), c.weighted, matrix.data(), c.n, jac.data(), c.mdata, path.c_str()), 0);
    const std::vector<double> expect = naivenormal(jac, c.weighted ? w.data() : nullptr, c.n, c.mdata);
    ASSERT_EQ(matrix.size(), expect.size());
    // Comparing bytes is stricter than ==, which treats 0 and -0 as equal.
    EXPECT_EQ(std::memcmp(matrix.data(), expect.data(), expect.size() * 8), 0);
    // The same matrix went to the HessianFile.
    const std::vector<unsigned char> bytes = lsqtest::filebytes(path);
    // The file is the bare matrix, 8 bytes per element with no header.
    ASSERT_EQ(bytes.size(), expect.size() * 8);
    EXPECT_EQ(std::memcmp(bytes.data(), expect.data(), bytes.size()), 0);
    EXPECT_EQ(std::string(currentstatustext()), "Saving normal equations.");
  }
}

TEST_F(LsqNormalEquations, UnitWeightsGiveThePlainMatrix) {
  const int n = 9, mdata = 17;
  const std::vector<float> jac = lsqtest::randomfloats(n * mdata, 5);
  const std::vector<float> ones(mdata, 1.0f);
  std::vector<double> plain(packedsize(n)), weighted(packedsize(n));
  const std::string path = dir_.file("hessarra.dat");
  ASSERT_EQ(calnormeq(ones.data(), 0, plain.data(), n, jac.data(), mdata, path.c_str()), 0);
  ASSERT_EQ(calnormeq(ones.data(), 1, weighted.data(), n, jac.data(), mdata, path.c_str()), 0);
  // Multiplying by 1 is exact, so the weighted path must give equal values and not just close
  // ones.
  EXPECT_EQ(plain, weighted);
}

TEST_F(LsqNormalEquations, KernelHandlesMoreThanSixteenBitsOfRows) {
  // 70001 exceeds 65536; a row counter cut to 16 bits would come out as 4465.
  const int64_t count = 70001;
  const std::vector<float> rows = lsqtest::randomfloats(count, 3);
  const float row = 1.5f;
  std::vector<double> out(count, 0.0);
  // One left row of a single value against 70001 right rows of a single value: each result is just
  // one product, so the row count is the only thing under strain.
  DotBlock b;
  b.m = 1;
  b.left = &row;
  b.nleft = 1;
  b.right = rows.data();
  b.nright = count;
  DotTeam team;
  ASSERT_TRUE(team.start(1, true));
  team.run(b, [&](int64_t, int64_t t, double v) { out[t] = v; });
  // The samples are rows 0, 9999 and so on to 69993; the last row, 70000, is checked separately. A
  // float32 times 1.5 is exact in double, so equality is justified.
  for (int64_t t = 0; t < count; t += 9999) EXPECT_EQ(out[t], 1.5 * rows[t]) << "row " << t;
  EXPECT_EQ(out[count - 1], 1.5 * rows[count - 1]);
}

TEST_F(LsqNormalEquations, OneTwoAndEightThreadsGiveTheSameBytes) {
  // 150 rows: three blocks of rows and panels of every fill.
  const int n = 150, mdata = 90;
  std::vector<float> jac = lsqtest::randomfloats(static_cast<size_t>(n) * mdata, 17);
  for (size_t v = 0; v < jac.size(); v += 5) jac[v] *= 1e5f;
  const std::vector<float> w = lsqtest::randomfloats(mdata, 18, 0.1f, 3.0f);
  const std::string path = dir_.file("hessarra.dat");
  for (int weighted : {0, 1})
    for (int useasm : {0, 1}) {
      SCOPED_TRACE(std::string(weighted ? "weighted" : "plain") + (useasm ? " kernel" : " loops"));
      invset.useasm = useasm;
      // The reference is computed once per form and does not depend on the thread count.
      const std::vector<double> expect = naivenormal(jac, weighted ? w.data() : nullptr, n, mdata);
      for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        servicestest::WorkerThreads use(threads);
        // A fresh matrix for each thread count, so values left from the previous run cannot pass
        // for new ones.
        std::vector<double> matrix(packedsize(n), -1.0);
        ASSERT_EQ(calnormeq(w.data(), weighted, matrix.data(), n, jac.data(), mdata, path.c_str()), 0);
        EXPECT_EQ(std::memcmp(matrix.data(), expect.data(), expect.size() * 8), 0);
      }
    }
}

TEST_F(LsqNormalEquations, StopIsCheckedEverySixtyFourRows) {
  const int mdata = 4;
  const std::string path = dir_.file("hessarra.dat");
  struct Case {
    const char* id;
    int n, useasm, weighted;
    const char* line;  // the progress line shown before the stop
  };
  // The texts differ by path: only the plain loops end the line with a point, and the weighted
  // form says "constrained". With n = 64 the check falls on the very last row.
  const Case cases[] = {
      {"plain", 64, 0, 0, "Calculating normal equations 64/64."},
      {"kernel", 130, 1, 0, "Calculating normal equations 64/130"},
      {"weighted", 100, 0, 1, "Calculating constrained normal equations 64/100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    invset.useasm = c.useasm;
    const std::vector<float> jac = lsqtest::randomfloats(static_cast<size_t>(c.n) * mdata, 2);
    const std::vector<float> w(mdata, 2.0f);
    std::vector<double> matrix(packedsize(c.n), -7.0);
    // The flag is set before the call, yet 63 rows are still built, because it is first looked at
    // when row 64 is reached.
    quitflag = 1;
    EXPECT_EQ(calnormeq(w.data(), c.weighted, matrix.data(), c.n, jac.data(), mdata, path.c_str()), 113);
    quitflag = 0;
    EXPECT_EQ(std::string(currentstatustext()), c.line);
    // Rows 1 to 63 are complete, row 64 and later untouched, nothing saved.
    const std::vector<double> expect = naivenormal(jac, c.weighted ? w.data() : nullptr, c.n, mdata);
    // packedupper counts rows from 1 and gives a position from 0, so this is also the number of
    // values before row 64. For n = 64 it is 2079 of 2080, leaving one untouched element.
    const int64_t row64 = packedupper(64, 64, c.n);
    for (int64_t v = 0; v < row64; ++v) ASSERT_EQ(matrix[v], expect[v]) << "value " << v;
    for (int64_t v = row64; v < packedsize(c.n); ++v) ASSERT_EQ(matrix[v], -7.0) << "value " << v;
    EXPECT_TRUE(lsqtest::filebytes(path).empty());
  }
  // Below 64 rows there is no progress line and no stop check.
  const std::vector<float> jac = lsqtest::randomfloats(63 * mdata, 2);
  std::vector<double> matrix(packedsize(63));
  quitflag = 1;
  // Null weights are allowed in the unweighted form. This case comes last because it saves the
  // file that the cases above expect to be empty.
  EXPECT_EQ(calnormeq(nullptr, 0, matrix.data(), 63, jac.data(), mdata, path.c_str()), 0);
  EXPECT_EQ(lsqtest::filebytes(path).size(), matrix.size() * 8);
}

TEST_F(LsqNormalEquations, EscDuringAThreadedBuildStopsAndJoinsTheWorkers) {
  plat::headless::reset();
  const int n = 200, mdata = 60;
  const std::vector<float> jac = lsqtest::randomfloats(static_cast<size_t>(n) * mdata, 4);
  const std::string path = dir_.file("hessarra.dat");
  invset.useasm = 1;
  // Taken before the workers exist, so that threads still present at the end can be told from
  // those that were already running.
  const std::set<int> before = servicestest::threadids();
  {
    servicestest::WorkerThreads use(8);
    // Esc arrives at the first pump, which comes with the progress line of row 64.
    servicestest::EscAtPump esc(1);
    ASSERT_TRUE(esc.ok());
    std::vector<double> matrix(packedsize(n));
    EXPECT_EQ(calnormeq(nullptr, 0, matrix.data(), n, jac.data(), mdata, path.c_str()), 113);
    EXPECT_EQ(esc.textatesc(), "Calculating normal equations 64/200");
    EXPECT_EQ(esc.textatesc(), currentstatustext()) << "nothing shown after the stop";
  }
  // Checked after the inner block, when the thread setting and the Esc helper have ended.
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing saved";
  EXPECT_EQ(servicestest::threadsleft(before), 0);
}

TEST_F(LsqNormalEquations, FailuresReturnTheirCodes) {
  const int n = 3, mdata = 4;
  const std::vector<float> jac = lsqtest::randomfloats(n * mdata, 1);
  const std::vector<float> w(mdata, 1.0f);
  std::vector<double> matrix(packedsize(n));
  // With 0 the very first allocation fails. The hook is switched off again before the checks, so
  // the result is kept in a variable.
  plat::failallocsafter(0);
  const int nomemory = calnormeq(w.data(), 1, matrix.data(), n, jac.data(), mdata, dir_.file("h").c_str());
  plat::failallocsafter(-1);
  EXPECT_EQ(nomemory, 1);
  EXPECT_EQ(std::string(currentstatustext()), "Error in memory allocation. Press Q to continue.");
  const std::string nofolder = dir_.file("none/hessarra.dat");
  // Saving comes after the build, so an unusable path gives 2 where lack of memory gives 1, and
  // the caller still has the full matrix.
  EXPECT_EQ(calnormeq(w.data(), 0, matrix.data(), n, jac.data(), mdata, nofolder.c_str()), 2);
  EXPECT_EQ(matrix, naivenormal(jac, nullptr, n, mdata));  // complete in memory all the same
}

}  // namespace
