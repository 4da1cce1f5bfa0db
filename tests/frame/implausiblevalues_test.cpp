// Calculated values that a driver's own check refuses (an apparent
// resistivity that is too large or negative, values that stay non-positive
// in the cross-borehole driver) end the run by an error, through the real
// drivers on the roads a user takes: a batch job from the command line and
// the inversion command from the menus. Nobody pressed a key, so no line or
// box says the user stopped the run; the check's own message stays, the
// notice says the inversion ended by an error, and a batch job ends by an
// error with exit status 1. A check in the second iteration keeps what the
// run wrote: the block of the first iteration and the trailer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "borehole/calresisbor.h"
#include "borehole/deconbor.h"
#include "data/budgetguard.h"
#include "forward/calresis.h"
#include "forward/calresisfem.h"
#include "frame/hookedbatchfixture.h"
#include "frame/homogeneouscore.h"
#include "invert/runmodelling.h"
#include "sip/cylfem.h"
#include "sip/cylforward.h"

namespace frametest {
namespace {

namespace fs = std::filesystem;

enum class Bad { large, negative };
// When the values go wrong: from the first modelling after the first solve
// (iteration 1), or from the first once the results file holds block 1
// (iteration 2); every modelling after that gives them too.
enum class From { first, second };

// Iteration blocks in a results file.
int blocksin(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("ITERATION "); at != std::string::npos; at = text.find("ITERATION ", at + 1)) ++n;
  return n;
}

struct Planter {
  std::string results;
  From from;
  Bad bad;
  bool due = false;
  // Makes the values of a modelling (m of them) wrong once due.
  void apply(float* values, int m) {
    if (!due) {
      if (from == From::first) {
        for (const std::string& t : hl::texts(plat::EventKind::status)) due = due || t.rfind("Solving ", 0) == 0;
      } else {
        due = fs::exists(results) && blocksin(slurp(results)) == 1;
      }
    }
    if (!due || m < 2) return;
    // Relative to the modelled values, whose sign the cylinder's run may turn.
    if (bad == Bad::large)
      values[0] *= 1e15f;
    else
      values[1] = -values[1];
  }
};

struct Case {
  const char* name;
  std::function<std::string()> data;  // the data file's text
  bool batch;                         // a batch job, else the inversion command
  From from;
  Bad bad;
  const char* message;  // how the check's message begins
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string fixture(const char* name) { return slurp(std::string(KAL_FIXTURES_DIR) + "/" + name); }
std::string wenner() { return fixture("model_wenner.dat"); }

constexpr const char* kLarge = "Calculated apparent resistivity number 1 too large!\n";
constexpr const char* kNegative = "Calculated apparent resistivity number 2 is negative!\n";
constexpr const char* kGiveUp = "The program will now give up and\nexit from the inversion subroutine.\n";

const Case kCases[] = {
    {"kalvrn7_batch_large", wenner, true, From::first, Bad::large, kLarge},
    {"kalvrn7_batch_negative_second", wenner, true, From::second, Bad::negative, kNegative},
    {"kalvrn7_menus_negative", wenner, false, From::first, Bad::negative, kNegative},
    {"kalvrn7_menus_large_second", wenner, false, From::second, Bad::large, kLarge},
    {"deconbor4_batch_negative_second", [] { return fixture("borehole_three.dat"); }, true, From::second,
     Bad::negative, kGiveUp},
    {"spectral_menus_large", [] { return fixture("sip_ascending.dat"); }, false, From::first, Bad::large, kLarge},
    {"cylinder_menus_negative", homogeneouscore, false, From::first, Bad::negative, kNegative},
};

class ImplausibleValues : public HookedBatchFixture, public ::testing::WithParamInterface<Case> {
 protected:
  // Every modelling models as the run would (fem: by finite elements), then
  // the planter has its say.
  void plant(Planter& p, bool fem) {
    forwardhook = [&p, fem](FwdCall& c) {
      const int rc = fem ? calresisfem(c) : calresis(c);
      p.apply(c.appres, c.mdata);
      return rc;
    };
    boremodellinghook = [&p](BoreholeForward& f) {
      const int rc = calresisbor(f);
      p.apply(f.appres, f.mdata);
      return rc;
    };
    cylforwardhook = [&p](const CylForward& c, const float* resist, float* appres) {
      const int rc = calresfemcyl(c, resist, appres);
      p.apply(appres, c.mdata);
      return rc;
    };
  }
  servicestest::BudgetGuard budget;
};

TEST_P(ImplausibleValues, EndTheRunByAnErrorThatNobodyCallsAStop) {
  const Case& c = GetParam();
  const std::string data = home.file("line.dat"), results = home.file("line.inv");
  spit(data, c.data());
  Planter p{results, c.from, c.bad};
  int status = 0;
  if (c.batch) {
    plant(p, false);
    status = commandline("1\n" + job("Job", data, results, "No", "", 3));
  } else {
    readandset(data, 3);
    mainframe.recentfile = "earlier.inv";
    // The spectral-IP and cylinder driver models by finite elements.
    plant(p, survey.sipform > 0 || survey.cylflag != 0 || invset.usefem != 0);
    hl::cleartranscript();
    hl::answerfiledialog(results);
    command(501);
  }
  ASSERT_TRUE(p.due) << hl::transcripttext();
  const std::string shown = hl::transcripttext();
  EXPECT_EQ(shown.find("terminated by user"), std::string::npos) << shown;

  // The check's own message: a box outside batch jobs (the cross-borehole
  // driver's give-up box in both).
  const std::vector<std::string> boxes = boxtexts();
  const bool boxed = !c.batch || c.message == kGiveUp;
  ASSERT_EQ(boxes.empty(), !boxed) << shown;
  if (boxed) {
    EXPECT_EQ(boxes.back().rfind(c.message, 0), 0u) << boxes.back();
  } else {
    // A batch job's status line tells why it ended.
    std::string line(c.message);
    line.back() = ' ';
    bool told = false;
    for (const std::string& t : hl::texts(plat::EventKind::status)) told = told || t.rfind(line, 0) == 0;
    EXPECT_TRUE(told) << shown;
  }

  // The notice of a run that ended by an error, and nothing that calls it completed.
  bool notice = false;
  for (const std::string& t : hl::texts(plat::EventKind::status)) {
    EXPECT_EQ(t.find("Inversion Completed"), std::string::npos) << t;
    notice = notice || t.rfind("Inversion ended by an error.", 0) == 0;
  }
  EXPECT_TRUE(notice) << shown;

  const std::string written = fs::exists(results) ? slurp(results) : std::string();
  if (c.from == From::second) {
    // What the run wrote stays: block 1 and the trailer after it.
    EXPECT_EQ(blocksin(written), 1) << written.substr(0, 400);
    EXPECT_NE(written.find("INITIAL DAMPING FACTOR"), std::string::npos);
  } else {
    EXPECT_EQ(written, "");
  }
  if (c.batch) {
    EXPECT_TRUE(drew("Batch file job 1 ended by an error.")) << shown;
    EXPECT_FALSE(drew("Batch file job 1 completed."));
    EXPECT_EQ(status, 1);
  } else {
    EXPECT_EQ(mainframe.recentfile, c.from == From::second ? results : "earlier.inv");
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, ImplausibleValues, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace frametest
