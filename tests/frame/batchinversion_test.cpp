// Batch jobs inverted by the real drivers on the data sets that once ended
// in an error: general-array data (whose largest electrode separation the
// reader finds), a time-lapse set with missing readings in a later series,
// and a cross-borehole set whose job asks for direct smoothing of the model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "forward/calresis.h"
#include "frame/batchfixture.h"
#include "invert/resultsscan.h"
#include "invert/runmodelling.h"

namespace frametest {
namespace {

class BatchInversion : public BatchFixture {
 protected:
  // Runs one job of niter iterations on the data file; the results file's scan.
  resultsscan::Scan runjob(const std::string& data, int niter) {
    results = home.file("job.inv");
    runmenu("1\n" + job("Job", data, results, "No", "", niter));
    return resultsscan::scanfile(results);
  }
  static bool finitepositive(const std::vector<float>& v) {
    for (float x : v)
      if (!std::isfinite(x) || x <= 0) return false;
    return !v.empty();
  }
  // A status line that begins with text.
  static bool shown(const std::string& text) {
    for (const std::string& t : hl::texts(plat::EventKind::status))
      if (t.compare(0, text.size(), text) == 0) return true;
    return false;
  }
  std::string results;
  servicestest::BudgetGuard budget;
};

// General-array records (dipole-dipole and Wenner readings of a model) run
// every iteration of the job with finite, falling misfits.
TEST_F(BatchInversion, GeneralArrayDataRunEveryIteration) {
  for (const char* name : {"model_general.dat", "model_generalwenner.dat"}) {
    SCOPED_TRACE(name);
    const resultsscan::Scan scan = runjob(fixture(name), 2);
    ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
    EXPECT_FALSE(drew("Inversion ended by an error.")) << hl::transcripttext();
    ASSERT_EQ(scan.iterations.size(), 2u) << hl::transcripttext();
    for (const resultsscan::Block& b : scan.iterations) {
      EXPECT_TRUE(finitepositive(b.model[0])) << b.number;
      ASSERT_EQ(b.misfit.size(), 1u);
      EXPECT_TRUE(std::isfinite(b.misfit[0]));
    }
    EXPECT_LT(scan.iterations[1].misfit[0], scan.iterations[0].misfit[0]);
  }
}

// The fixture leaves out two readings of series 2 (value 0). Every series
// runs; series 2's misfit is that of its other readings, which the test
// computes from the observed and calculated values the file holds, and its
// sections say how many readings were left out.
TEST_F(BatchInversion, MissingReadingsOfALaterSeriesAreLeftOut) {
  const resultsscan::Scan scan = runjob(fixture("timelapse_3.dat"), 2);
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  ASSERT_EQ(scan.ntimes, 3);
  ASSERT_EQ(scan.iterations.size(), 2u) << hl::transcripttext();
  const size_t m = static_cast<size_t>(scan.mdata);
  for (const resultsscan::Block& b : scan.iterations) {
    SCOPED_TRACE(b.number);
    ASSERT_EQ(b.model.size(), 3u);
    ASSERT_EQ(b.misfit.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_TRUE(finitepositive(b.model[k])) << k;
      EXPECT_TRUE(finitepositive(b.calc[k])) << k;
      EXPECT_TRUE(std::isfinite(b.misfit[k])) << k;
    }
    double sum = 0;
    int present = 0;
    for (size_t i = 0; i < m; ++i) {
      const double d = scan.obs[m + i];
      if (d == 0) continue;
      sum += std::pow(std::log(d / b.calc[1][i]), 2);
      ++present;
    }
    EXPECT_EQ(present, scan.mdata - 2);
    EXPECT_NEAR(b.misfit[1], 100.0 * std::sqrt(sum / present), 0.02);
  }
  EXPECT_TRUE(drew(scan.title + " - Time lapse data set 2 (2 missing readings left out)")) << hl::transcripttext();
  EXPECT_TRUE(drew(scan.title + " - Time lapse data set 3"));
}

// A borehole job smooths the model itself: the job's filter type reaches
// the driver, whose trailer names it.
TEST_F(BatchInversion, ABoreholeJobSmoothsTheModelAsTheJobAsks) {
  runjob(fixture("borehole_three.dat"), 2);
  const std::string text = slurp(results);
  ASSERT_NE(text.find("ITERATION 2"), std::string::npos) << hl::transcripttext();
  EXPECT_NE(text.find("Flatness filter is directly used on model parameters."), std::string::npos);
  EXPECT_EQ(text.find("Flatness filter is only used on model perturbation vector."), std::string::npos);
}

// A value that is not a finite number, planted in the modelling of the
// second iteration's Jacobian (in a calculated value, or in the Jacobian and
// so in the normal equations), ends the run with the program's message; the
// results file keeps whole blocks of finite numbers.
TEST_F(BatchInversion, ANonFiniteValueEndsTheRunWithWholeBlocks) {
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    const char* name;
    std::function<void(FwdCall&)> plant;
    const char* message;
  };
  auto jacobian = [](float v) {
    return [v](FwdCall& c) {
      if (c.jacreq != 1) return;
      std::FILE* f = std::fopen(c.jacpath, "r+b");
      ASSERT_NE(f, nullptr);
      std::fwrite(&v, sizeof v, 1, f);
      std::fclose(f);
    };
  };
  const Case cases[] = {
      {"NaN response", [&](FwdCall& c) { c.appres[3] = nan; },
       "There has been an error in calculating the apparent resistivity values"},
      {"infinite response", [&](FwdCall& c) { c.appres[0] = -inf; },
       "There has been an error in calculating the apparent resistivity values"},
      {"NaN in the normal equations", jacobian(nan), "There has been an error in the least-squares subroutine."},
      {"infinity in the normal equations", jacobian(inf), "There has been an error in the least-squares subroutine."},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    bool planted = false;
    forwardhook = [&](FwdCall& c) {
      const int rc = calresis(c);
      if (rc == 0 && !planted && c.jacreq == 1 && shown("Iteration 1 : RMS Error")) {
        tc.plant(c);
        planted = true;
      }
      return rc;
    };
    const resultsscan::Scan scan = runjob(fixture("model_wenner.dat"), 4);
    forwardhook = nullptr;
    EXPECT_TRUE(planted);
    EXPECT_TRUE(shown(tc.message)) << hl::transcripttext();
    ASSERT_TRUE(scan.ok) << scan.error;
    ASSERT_GE(scan.iterations.size(), 1u);
    EXPECT_LT(scan.iterations.size(), 4u);
    for (const resultsscan::Block& b : scan.iterations) {
      EXPECT_TRUE(finitepositive(b.model[0])) << b.number;
      EXPECT_TRUE(finitepositive(b.calc[0])) << b.number;
      EXPECT_TRUE(std::isfinite(b.misfit[0])) << b.number;
    }
  }
}

}  // namespace
}  // namespace frametest
