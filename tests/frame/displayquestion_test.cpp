// The closing question of the Display Sections Window shown to a user, as the desktop window shows it (the main menu bar in sight above the display window): while it is up no click, key or menu reaches the main window or the display window, and once answered every command of the main menu works again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/displaystate.h"
#include "frame/displayfixture.h"
#include "platform/headless/backend.h"
#include "platform/steppedbackend.h"

namespace frametest {
namespace {

const char* const kQuestion = "Default output directory";
const char* const kModeText = "Please press ESC or Q\nto exit the current mode";

class DisplayQuestion : public DisplayWindowFixture {
 protected:
  // The fixture's set-up with the main window opened on this display (a
  // window's display is chosen when it is created).
  void SetUp() override {
    PaintFixture::SetUp();
    display = new SteppedBackend;
    display->usercaption = kQuestion;
    plat::installbackend(display);
    w = showmain();
    hl::dispatchpending();
    hl::cleartranscript();
    survey.cylflag = 0;
    mainframe.progdir = mainframe.outputdir = home.path();
    mainframe.recentfile.clear();
  }
  // The screen point in the middle of the main menu bar's title index.
  plat::Point bartitle(int index) const {
    plat::Rect r;
    EXPECT_TRUE(plat::getmenubaritemrect(w, index, &r));
    return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  SteppedBackend* display = nullptr;
};

// A results file read from another folder, then Esc: the question, asked
// while the window goes (it is no longer shown, so the main window and its
// menu bar are in sight behind the box). Before it, a main menu command is
// refused while the window is open, and Esc still reaches the window. While
// the question is up the main menu bar and the main window are clicked and
// Esc, q, Q, Alt+F, F10 and R are pressed: no menu opens, no command runs,
// no other box or dialog comes, and the question stays. Answered No, the
// window and its mode are gone, the default folder is kept, and File > Read
// data file opens its dialog again, chosen by the keyboard and by the mouse.
TEST_F(DisplayQuestion, TheQuestionHoldsTheInputAndAnsweredLeavesEveryCommandWorking) {
  readitest::WrittenRun run;
  writerun(run);
  const plat::Window d = open();
  hl::answerfiledialog(run.path);
  windowcommand(d, 520);
  ASSERT_EQ(displaywin.niter, 2) << hl::transcripttext();
  ASSERT_NE(std::string(displaywin.workdir), mainframe.outputdir);
  const plat::Point file = bartitle(0);
  // A command of the main menu is refused while the window is open, and
  // after the refusal Esc still reaches the window (below).
  hl::cleartranscript();
  command(201);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kModeText});

  bool menuopened = false, questionup = false, displayup = false;
  std::vector<std::string> boxesbefore;
  std::vector<plat::TranscriptEntry> filedialogs;
  display->steps.push_back([&] {
    hl::clickscreen(file.x, file.y);
    hl::click(w, 40, 200);
    hl::presskey(plat::kKeyEscape);
    hl::presskey('Q');
    hl::presskey('Q', plat::kKeyModShift);
    hl::presskey('F', plat::kKeyModAlt);
    hl::presskey(plat::kKeyF1 + 9);
    hl::presskey('R');
  });
  display->steps.push_back([&] {
    menuopened = plat::findwindow("#menupopup") != nullptr;
    const plat::Window box = plat::findwindow("#dialog");
    questionup = plat::iswindowvisible(box) && plat::windowtext(box) == kQuestion;
    displayup = plat::iswindow(d) && mainframe.modeactive == 1;
    boxesbefore = boxtexts();
    filedialogs = hl::entries(plat::EventKind::filedialog);
    hl::click(plat::getdlgitem(box, plat::kIdNo), 10, 10);
  });
  hl::cleartranscript();
  hl::presskey(plat::kKeyEscape);
  hl::dispatchpending();
  EXPECT_FALSE(menuopened);
  EXPECT_TRUE(questionup);
  EXPECT_TRUE(displayup);
  EXPECT_EQ(boxesbefore, std::vector<std::string>{});
  EXPECT_EQ(filedialogs.size(), 0u);
  EXPECT_TRUE(display->steps.empty());

  // Answered: the window and its mode are gone, the default folder is kept.
  EXPECT_FALSE(plat::iswindow(d));
  EXPECT_EQ(mainframe.modeactive, 0);
  EXPECT_EQ(mainframe.outputdir, home.path());
  const auto boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxes[0].caption, kQuestion);
  EXPECT_EQ(boxes[0].answer, plat::kIdNo);

  // File > Read data file runs again, by the keyboard and by the mouse.
  hl::cleartranscript();
  hl::presskey('F', plat::kKeyModAlt);
  hl::presskey('R');
  hl::dispatchpending();
  display->steps.push_back([] { hl::presskey('R'); });
  hl::clickscreen(file.x, file.y);
  hl::dispatchpending();
  EXPECT_EQ(boxtexts(), std::vector<std::string>{});
  EXPECT_EQ(hl::entries(plat::EventKind::filedialog).size(), 2u) << hl::transcripttext();
  EXPECT_EQ(mainframe.lastcmd, 201);
}

}  // namespace
}  // namespace frametest
