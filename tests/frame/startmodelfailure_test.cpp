// A modelling that fails in the start of a run (the starting model's own
// modelling, before any iteration) ends the run as a failed modelling in its
// first iteration does, in every driver and on both roads a user takes: the
// same message of the failure, the same end line of a run ended by an error
// ("Inversion ended by an error. Time taken was ... s."), no results file;
// a batch job ends by an error and the command line's run with status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "borehole/calresisbor.h"
#include "borehole/deconbor.h"
#include "forward/calresis.h"
#include "forward/calresisfem.h"
#include "frame/hookedbatchfixture.h"
#include "frame/homogeneouscore.h"
#include "invert/runmodelling.h"
#include "sip/cylfem.h"
#include "sip/cylforward.h"

namespace frametest {
namespace {

struct Case {
  const char* name;
  const char* fixture;  // the data file; nullptr: the homogeneous core of a cylinder
  bool batch;           // a batch job from the command line, else the inversion command from the menus
  bool samebox = true;  // the start's failure has the box of a later one
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// kalvrn7 models the start of a general-array line (no support file holds
// its Jacobian), kalvrn8 that of every IP line; the cross-borehole and the
// spectral-IP driver model their start always.
const Case kCases[] = {
    {"kalvrn7_batch", "model_general.dat", true},   {"kalvrn7_menus", "model_general.dat", false},
    {"kalvrn8_batch", "wenner_ip.dat", true},       {"kalvrn8_menus", "wenner_ip.dat", false},
    {"deconbor4_batch", "borehole_two.dat", true},  {"deconbor4_menus", "borehole_two.dat", false},
    {"deconsip_menus", "sip_ascending.dat", false},
    // A cylinder's first modelling reports any failure as the memory its
    // Jacobian would need ("Insufficient memory to use this option."); the
    // end of the run is that of a later failure.
    {"cylinder_menus", nullptr, false, false},
};

class StartModelFailure : public HookedBatchFixture, public ::testing::WithParamInterface<Case> {
 protected:
  // Every modelling from the failing-th of the run on fails (1: the start's
  // own); those before it model as the run would (fem: by finite elements).
  void failfrom(int failing, bool fem) {
    modellings = 0;
    auto due = [this, failing] { return ++modellings >= failing; };
    forwardhook = [due, fem](FwdCall& c) { return due() ? 1 : fem ? calresisfem(c) : calresis(c); };
    boremodellinghook = [due](BoreholeForward& f) { return due() ? 1 : calresisbor(f); };
    cylforwardhook = [due](const CylForward& c, const float* resist, float* appres) {
      return due() ? 1 : calresfemcyl(c, resist, appres);
    };
  }
  // Runs the case with the modellings failing from the failing-th; returns
  // how the run ended: its boxes, the status lines of the failure and of
  // the end (without the time taken), and the batch job's end line.
  std::vector<std::string> run(const Case& c, int failing) {
    const std::string data = home.file("line.dat"), results = home.file("line.inv");
    spit(data, c.fixture ? slurp(fixture(c.fixture)) : homogeneouscore());
    int status = 0;
    if (c.batch) {
      failfrom(failing, false);
      status = commandline("1\n" + job("Job", data, results, "No", "", 1));
      reopen();
    } else {
      readandset(data, 1);
      failfrom(failing, survey.sipform > 0 || survey.cylflag != 0 || invset.usefem != 0);
      hl::cleartranscript();
      hl::answerfiledialog(results);
      command(501);
    }
    const std::string shown = hl::transcripttext();
    EXPECT_GE(modellings, failing) << shown;
    EXPECT_EQ(shown.find("terminated by user"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Inversion Completed"), std::string::npos) << shown;
    EXPECT_FALSE(std::filesystem::exists(results));
    std::vector<std::string> end = c.samebox ? boxtexts() : std::vector<std::string>{};
    for (const std::string& t : hl::texts(plat::EventKind::status))
      if (t.rfind("There has been an error", 0) == 0 || t.rfind("Inversion ended by an error.", 0) == 0)
        end.push_back(t.substr(0, t.find(" Time taken")));
    if (c.batch) {
      EXPECT_EQ(status, 1);
      if (drew("Batch file job 1 ended by an error.")) end.push_back("Batch file job 1 ended by an error.");
    }
    return end;
  }
  int modellings = 0;
};

TEST_P(StartModelFailure, EndsTheRunAsALaterFailureDoes) {
  const Case& c = GetParam();
  const std::vector<std::string> later = run(c, 2);
  const std::vector<std::string> start = run(c, 1);
  EXPECT_EQ(start, later);
  // Both say that the run ended by an error.
  EXPECT_NE(std::find(start.begin(), start.end(), "Inversion ended by an error."), start.end());
}

INSTANTIATE_TEST_SUITE_P(Drivers, StartModelFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace frametest
