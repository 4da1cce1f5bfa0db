// The end of an inversion run from the menus, ended by Esc at the question of the iteration limit: the Status window keeps the run's end line in view with Quit and Next beside it, for a resistivity, an IP and a time-lapse line alike, until the user's next command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/progress.h"
#include "frame/batchfixture.h"
#include "frame/invertcommand.h"
#include "settings/questions.h"

namespace frametest {
namespace {

class RunEndStrip : public BatchFixture {};

// What the composed screen shows inside a window's client area: pixels of
// its colour, black ones (the ink of its label) and all of them.
struct Seen {
  int colour = 0, ink = 0, total = 0;
};

Seen onscreen(plat::Window w, plat::Colour colour) {
  const plat::Point o = plat::clienttoscreen(w, plat::Point{0, 0});
  plat::Rect client;
  plat::getclientrect(w, &client);
  int width = 0, height = 0;
  const uint32_t* screen = plat::composescreen(&width, &height);
  Seen s;
  for (int y = std::max(o.y, 0); y < std::min(o.y + client.bottom, height); ++y)
    for (int x = std::max(o.x, 0); x < std::min(o.x + client.right, width); ++x) {
      const plat::Colour c = screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      s.colour += c == colour;
      s.ink += c == plat::kBlack;
      ++s.total;
    }
  return s;
}

// The last text a window drew on itself.
std::string lastdrawn(plat::Window w) {
  std::string last;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
    if (e.window == w) last = e.text;
  return last;
}

// The middle of a window on the screen, where a user clicks it.
plat::Point middle(plat::Window w) {
  plat::Rect r;
  plat::getwindowrect(w, &r);
  return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(RunEndStrip, EscAtTheIterationLimitLeavesTheEndLineWithNextAndQuitInView) {
  const struct {
    const char* id;
    const char* file;
    DriverChoice driver;
    bool timelapse;
  } runs[] = {
      {"resistivity", "model_wenner.dat", DriverChoice::kalvrn7, false},
      {"IP", "wenner_ip.dat", DriverChoice::kalvrn8, false},
      {"time-lapse", "timelapse_3.dat", DriverChoice::kalvrn7, true},
  };
  const struct {
    const ProgressWindow* p;
    plat::Colour colour;
    const char* label;
  } strip[] = {
      {&statuswnd, plat::rgb(0, 255, 63), nullptr},  // its label is the end line
      {&nextwnd, plat::rgb(255, 255, 0), "    Next"},
      {&quitwnd, plat::rgb(255, 0, 0), "    Quit"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.id);
    readandset(fixture(run.file), 1);
    // The commands after a run (here those that read the next line and set
    // its iterations) start without the strip the run left.
    for (const auto& s : strip) EXPECT_FALSE(plat::iswindowvisible(s.p->wnd));
    ASSERT_EQ(choosedriver(survey, dataset.boreflag, invset), run.driver);
    ASSERT_EQ(survey.ntime >= 2, run.timelapse);

    hl::cleartranscript();
    hl::answerfiledialog(home.file(std::string(run.id) + ".inv"));
    // Esc in a dialog is its command 2, the Cancel button's.
    hl::answerdialog(kIterDiaBox, typed(kIterNumber, "", plat::kIdCancel));
    command(501);
    ASSERT_EQ(hl::pendinganswers(), 0) << "the run asked no question at its iteration limit";
    hl::dispatchpending();

    const std::string end = currentstatustext();
    EXPECT_EQ(end.rfind("Inversion Completed. Time taken was ", 0), 0u) << end;
    EXPECT_EQ(end.substr(end.size() - 3), " s.") << end;
    for (const auto& s : strip) {
      const std::string label = s.label ? s.label : end;
      SCOPED_TRACE(label);
      EXPECT_TRUE(plat::iswindowvisible(s.p->wnd));
      EXPECT_EQ(lastdrawn(s.p->wnd), label);
      // On the screen: the window's colour over most of it, and its label's ink.
      const Seen seen = onscreen(s.p->wnd, s.colour);
      EXPECT_GT(seen.colour, seen.total / 2);
      EXPECT_GT(seen.ink, 20);
    }
    // Nothing runs that a click on Quit could stop or one on Next move on:
    // both leave no flag for a later computation, and their labels stay.
    for (const auto* p : {&quitwnd, &nextwnd}) {
      const plat::Point at = middle(p->wnd);
      hl::clickscreen(at.x, at.y);
    }
    hl::dispatchpending();
    EXPECT_EQ(quitflag, 0);
    EXPECT_EQ(nextflag, 0);
    EXPECT_EQ(lastdrawn(quitwnd.wnd), "    Quit");
    EXPECT_EQ(lastdrawn(nextwnd.wnd), "    Next");
  }
}

}  // namespace
}  // namespace frametest
