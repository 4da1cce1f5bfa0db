// The recalculation between iterations: the new Jacobian moved into place,
// the right-hand side and the normal equations of the next solve at every
// storage level against sums formed here, and the ways the step fails.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "invert/iterationtestutil.h"
#include "lsq/normeq.h"

namespace {

namespace hl = plat::headless;
using drivertest::IterationTest;

// The fixture holds the reference side of the comparisons: sums formed directly from the Jacobian
// that a test gets from newjacobian, set against what the step leaves in memory and in its files.
class JacobianUpdate : public IterationTest {
 protected:
  // J^T r and the packed J^T J of a parameter-major Jacobian, in long double.
  struct Reference {
    std::vector<double> rhs;
    // Both arrays hold the same values, since the matrix is symmetric, but in another order from n
    // = 3 on: upper runs 11, 12, 13, 22, 23, 33 and lower 11, 21, 22, 31, 32, 33.
    std::vector<double> upper;  // rows i..n of each row i
    std::vector<double> lower;  // columns 1..i of each row i
  };
  // Each parameter owns m consecutive values of j, one for each datum, so with m = 4 parameter 2
  // starts at index 8. r must hold m values as well.
  static Reference reference(const std::vector<float>& j, const float* r, int m, int n) {
    Reference ref;
    auto dot = [&](const float* a, const float* b) {
      long double s = 0;
      // The cast comes before the product, so neither the product nor the sum is rounded to float;
      // only the finished sum is rounded to double.
      for (int x = 0; x < m; ++x) s += static_cast<long double>(a[x]) * b[x];
      return static_cast<double>(s);
    };
    for (int i = 0; i < n; ++i) ref.rhs.push_back(dot(&j[static_cast<size_t>(i * m)], r));
    for (int i = 0; i < n; ++i)
      for (int k = i; k < n; ++k) ref.upper.push_back(dot(&j[static_cast<size_t>(i * m)], &j[static_cast<size_t>(k * m)]));
    for (int i = 0; i < n; ++i)
      for (int k = 0; k <= i; ++k) ref.lower.push_back(dot(&j[static_cast<size_t>(i * m)], &j[static_cast<size_t>(k * m)]));
    return ref;
  }
  static std::vector<double> readdoubles(const std::string& path) {
    // The file size gives the number of values, so a file longer than the matrix is read whole. A
    // missing file already throws here, before fopen.
    std::vector<double> v(std::filesystem::file_size(path) / sizeof(double));
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) {
      EXPECT_EQ(std::fread(v.data(), sizeof(double), v.size(), f), v.size());
      std::fclose(f);
    }
    return v;
  }
  static void expectnear(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    // got may be longer than want, and its tail is not compared. The size check stops the helper
    // before the loop could read past the end of got.
    ASSERT_GE(got.size(), want.size()) << what;
    // The tolerance is absolute near zero and relative for large values: 1e-9 for a wanted 0,
    // about 1e-6 for a wanted 1000.
    for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << what << " " << i;
  }
};

TEST_F(JacobianUpdate, FormsTheNextSolveFromTheNewJacobianAtEveryLevel) {
  struct Case {
    const char* id;
    int level, jacinmemory;
    bool inmemory;  // the solve reads the matrix from memory
  };
  const Case cases[] = {
      {"level 1", 1, 0, true},
      {"level 2 with the Jacobian kept", 2, 1, true},
      {"level 2 streamed", 2, 0, true},
      {"level 3", 3, 0, true},
      {"level 4", 4, 0, false},
      {"level 5", 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    DriverRun& run = prepare(DriverKind::resistivity, 2, 5, 0.1f, 0.09f);
    run.lsqmethod = c.level;
    run.jacinmemory = c.jacinmemory;
    const std::vector<float> j = newjacobian(run, 1.7f);
    // The reference is formed before the step runs, so nothing the step does to the residuals or
    // the files can leak into the expected values.
    const Reference ref = reference(j, run.a.resid.data(), run.mdata, run.nblocks);
    ASSERT_EQ(recalculatenormeq(run), kOk) << hl::transcripttext();
    // The level must not have dropped on the way, or the case would have tested another storage
    // path than the one it names.
    EXPECT_EQ(run.lsqmethod, c.level);
    EXPECT_FALSE(std::filesystem::exists(run.call.jacnewfile));
    std::vector<float> moved(j.size());
    ASSERT_EQ(loadjacob(run.call.jacfile.c_str(), moved.data(), run.mdata, run.nblocks), 0);
    // Exact equality is right here: the file is moved, not computed again, so every float must
    // come back unchanged.
    EXPECT_EQ(moved, j);
    EXPECT_EQ(run.a.jacobian.size(), 0u);  // the in-memory Jacobian is released
    expectnear(std::vector<double>(run.a.rhs.data(), run.a.rhs.data() + run.nblocks), ref.rhs, "rhs");
    // Level 5 stores the rows of the lower triangle, the other levels those of the upper one.
    expectnear(readdoubles(run.call.hessfile), c.level == 5 ? ref.lower : ref.upper, "HessianFile");
    if (c.inmemory)
      expectnear(std::vector<double>(run.a.normeq.data(), run.a.normeq.data() + ref.upper.size()), ref.upper,
                 "matrix in memory");
    EXPECT_TRUE(boxes().empty());
  }
}

TEST_F(JacobianUpdate, AWaterLayerOrOtherDataRecalculateEveryStep) {
  for (int water : {0, 1}) {
    SCOPED_TRACE(water ? "water layer" : "resistance data");
    line.s.wkflag = water;
    // Just one of the two conditions is set in each pass, so each must force the recalculation by
    // itself.
    invset.invvariable = water ? 0 : 1;
    invset.jactype = 0;  // quasi-Newton asked for
    invset.jaciter = 1;
    DriverRun& run = prepare(DriverKind::resistivity, 1, 5, 0.1f, 0.09f);
    adjustcopies(run);
    // The mode is already 1 before the first step, although jactype 0 asks for quasi-Newton.
    ASSERT_EQ(run.jacmode, 1);
    // With jaciter at 1, steps 2 and 3 lie beyond the iterations it covers, so they show that the
    // mode does not fall back.
    for (int iter = 1; iter <= 3; ++iter) {
      run.iter = iter;
      const std::vector<float> j = newjacobian(run, static_cast<float>(iter));
      ASSERT_EQ(updatejacobian(run), kOk);
      EXPECT_FALSE(std::filesystem::exists(run.call.jacnewfile)) << iter;  // taken over
      EXPECT_EQ(run.jacmode, 1) << iter;
    }
  }
  line.s.wkflag = 0;
}

TEST_F(JacobianUpdate, FailuresTakeTheErrorExit) {
  struct Case {
    const char* id;
    int level;
    const char* box;  // nullptr: none; else the start of its text
    const char* caption;
  };
  const Case cases[] = {
      {"the new JacobianFile cannot be moved", 3, nullptr, nullptr},
      {"the normal equations cannot be written", 3, "Error in normal equations calculation!", "Message"},
      {"a short new Jacobian fails the right-hand side", 4, "Error in normal equations calculation!", "Message"},
      {"a stop during the recalculation", 2, "Inversion terminated by user!", "Message"},
      {"the modelling of the new Jacobian fails", 3, "There has been an error in calculating the apparent",
       "Error Message"},
  };
  // The index picks the fault set up below, so the order of the table and the tests on k must
  // change together.
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.id);
    hl::cleartranscript();
    DriverRun& run = prepare(DriverKind::resistivity, 2, 5, 0.1f, 0.09f);
    run.lsqmethod = c.level;
    if (k == 0) {
      // Clearing the flag alone would leave a file that is already there, so that one is removed
      // too.
      writejacobian_ = false;
      std::filesystem::remove(run.call.jacnewfile);
    }
    if (k == 1) run.call.hessfile = out.file("missing/hessarra.dat");
    if (k == 2) shortjacobian_ = true;
    if (k == 3) quitflag = 1;
    if (k == 4) forwardresult_ = 2;
    EXPECT_EQ(recalculatenormeq(run), 1);
    EXPECT_EQ(run.road, kRoadError);
    if (c.box) {
      ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
      // rfind from position 0 can match only at the start, so this is a prefix test; the rest of
      // the text is free.
      EXPECT_EQ(boxes()[0].text.rfind(c.box, 0), 0u) << boxes()[0].text;
      EXPECT_EQ(boxes()[0].caption, c.caption);
    } else {
      EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
    }
    // The switches outlive the pass, so they are put back before the next case sets its own fault.
    quitflag = 0;
    writejacobian_ = true;
    shortjacobian_ = false;
    forwardresult_ = 0;
  }
}

TEST_F(JacobianUpdate, Level1WithoutRoomForTheMatrixGoesOnAtLevel2) {
  DriverRun& run = prepare(DriverKind::resistivity, 2, 5, 0.1f, 0.09f);
  run.lsqmethod = 1;
  // No memory at all in this step: the level drops, the step cannot finish.
  plat::failallocsafter(0);
  // The step reports failure, yet the lower level it chose stays in the run for the next attempt.
  EXPECT_EQ(recalculatenormeq(run), 1);
  // The limit must be lifted before anything else allocates, or the second step would fail as
  // well.
  plat::failallocsafter(-1);
  EXPECT_EQ(run.lsqmethod, 2);
  // The next step runs at level 2 and gives the matrix in memory.
  hl::cleartranscript();
  // The failed step leaves its mark on the road, so it is reset before the run is used again.
  run.road = kRoadEnd;
  const std::vector<float> j = newjacobian(run);
  const Reference ref = reference(j, run.a.resid.data(), run.mdata, run.nblocks);
  ASSERT_EQ(recalculatenormeq(run), kOk) << hl::transcripttext();
  EXPECT_EQ(run.lsqmethod, 2);
  expectnear(std::vector<double>(run.a.normeq.data(), run.a.normeq.data() + ref.upper.size()), ref.upper, "matrix");
}

}  // namespace
