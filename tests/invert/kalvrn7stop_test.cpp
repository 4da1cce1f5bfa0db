// A run of kalvrn7 stopped by Esc in its third iteration: the stop check at
// the end of that iteration ends it, and the results file holds the blocks
// of the iterations before it followed by the trailer.
#include <string>

#include "invert/drivertestutil.h"
#include "invert/resultsscan.h"
#include "invert/stages.h"

namespace {

namespace hl = plat::headless;

class Kalvrn7Stop : public drivertest::DriverTest {};

TEST_F(Kalvrn7Stop, EscInIterationThreeKeepsTheBlocksBeforeItAndWritesTheTrailer) {
  invset.niter = 6;
  invset.jactype = 1;
  invset.incrm = 2;  // the line's own layers: the first Jacobian is modelled
  invset.showsections = 1;
  invset.checkres = 0;
  InversionRun c = call();
  c.batchjobs = 2;
  resultfile = out.file("stopped.inv");
  hl::setforeground(main);
  {
    DriverRun run(DriverKind::resistivity, c);
    driverentry(run);
    ASSERT_EQ(driversetup(run), kOk);
    ASSERT_EQ(startstage(run), kOk) << hl::transcripttext();
    // Esc is pressed while the third iteration's sections are drawn.
    run.drawsections = [&run](bool) {
      if (run.iter == 3) hl::presskey(plat::kKeyEscape);
    };
    iterate(run);
    EXPECT_EQ(run.road, kRoadStop);
    EXPECT_EQ(run.iter, 3);
    finishrun(run);
    EXPECT_EQ(run.road, kRoadStop);
    driverexit(run);
  }
  const std::vector<plat::TranscriptEntry> shown = boxes();
  ASSERT_EQ(shown.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(shown[0].text, "Inversion terminated by user!");
  EXPECT_EQ(resultfile, out.file("stopped.inv"));

  const resultsscan::Scan s = resultsscan::scanfile(resultfile);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_EQ(s.iterations.size(), 2u);
  EXPECT_EQ(s.iterations[1].number, 2);
  const std::string rest = resultstest::filetext(resultfile).substr(s.restat);
  EXPECT_NE(rest.find("INITIAL DAMPING FACTOR"), std::string::npos) << rest.substr(0, 200);
  EXPECT_NE(rest.find("Jacobian matrix is recalculated after each iteration."), std::string::npos);
}

}  // namespace
