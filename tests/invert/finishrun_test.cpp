// The end of a run after its iterations: the final report, the block
// sensitivities of the final model and the trailer, and nothing of them on
// the error road.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "invert/iterationtestutil.h"
#include "invert/resultsscan.h"
#include "invert/resultstestutil.h"

namespace {

namespace hl = plat::headless;
using drivertest::IterationTest;

class FinishRun : public IterationTest {
 protected:
  // A run after iterations iterations with the JacobianFile of its final
  // model and a roughness filter of one entry per block.
  DriverRun& finished(int iterations) {
    DriverRun& run = prepare(DriverKind::resistivity, iterations, 5, 0.1f, 0.05f);
    const size_t n = static_cast<size_t>(run.nblocks);
    EXPECT_TRUE(commit(run, run.a.filterrow, n + 1));
    EXPECT_TRUE(commit(run, run.a.filterval, 6 * n));
    EXPECT_TRUE(commit(run, run.a.filtercol, 6 * n));
    for (size_t b = 0; b < n; ++b) {
      run.a.filterrow[b] = static_cast<int>(b) + 1;
      run.a.filtercol[b] = static_cast<int>(b) + 1;
      run.a.filterval[b] = 1.0f;
    }
    run.a.filterrow[n] = static_cast<int>(n) + 1;
    EXPECT_EQ(std::rename(run.call.jacnewfile.c_str(), run.call.jacfile.c_str()), 0);
    for (int k = 1; k <= iterations; ++k) {
      run.a.itertime[static_cast<size_t>(k)] = 1.5 * k;
      run.iterrms[static_cast<size_t>(k)] = 0.2f / static_cast<float>(k);
    }
    run.fmarqlast = 0.05f;
    // The iterations wrote their blocks: the file stands at its name, which
    // its data part here stands in for.
    resultstest::keepdatapart(run.resultpath);
    return run;
  }
  static std::string contents(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(FinishRun, ReportsTheFinalModelAndAppendsTheTrailer) {
  DriverRun& run = finished(3);
  float avgsens = -1;
  int senscomputed = -1;
  run.call.avgsens = &avgsens;
  run.call.senscomputed = &senscomputed;
  const auto before = std::filesystem::file_size(run.resultpath);
  finishrun(run);
  EXPECT_EQ(run.road, kRoadEnd);
  const std::vector<std::string> status = hl::texts(plat::EventKind::status);
  EXPECT_NE(std::find(status.begin(), status.end(), "Final Iteration 3 : RMS Error 5.00%"), status.end());
  EXPECT_EQ(senscomputed, 1);
  EXPECT_GT(avgsens, 0.0f);

  const std::string text = contents(run.resultpath);
  const std::string trailer = text.substr(before);
  EXPECT_EQ(trailer.find("Blocks sensitivity"), 0u) << trailer.substr(0, 200);
  EXPECT_NE(trailer.find("INITIAL DAMPING FACTOR"), std::string::npos);
  EXPECT_NE(trailer.find("MINIMUM DAMPING FACTOR  0.015"), std::string::npos);
  EXPECT_NE(trailer.find("Jacobian matrix is recalculated"), std::string::npos);
  // The time table: 1.5, 3.0 and 4.5 s, totals 1.5, 4.5 and 9.0.
  EXPECT_NE(trailer.find("     3               4.50       9.000         6.667"), std::string::npos) << trailer;
  EXPECT_EQ(trailer.find("\n     4          "), std::string::npos);
}

TEST_F(FinishRun, OneIterationHasNoSensitivitiesAndTheErrorRoadNoTrailer) {
  {
    DriverRun& run = finished(1);
    finishrun(run);
    const std::string text = contents(run.resultpath);
    EXPECT_EQ(text.find("Blocks sensitivity"), std::string::npos);
    EXPECT_NE(text.find("INITIAL DAMPING FACTOR"), std::string::npos);
    EXPECT_EQ(run.sensdone, 0);
  }
  {
    hl::cleartranscript();
    DriverRun& run = finished(3);
    run.road = kRoadError;
    const auto before = std::filesystem::file_size(run.resultpath);
    finishrun(run);
    EXPECT_EQ(std::filesystem::file_size(run.resultpath), before);
    EXPECT_TRUE(hl::texts(plat::EventKind::status).empty());
  }
}

}  // namespace
