// The Display Sections Window opened by 519 through the headless backend: its menu, the welcome box and the first paint's reading, resize warnings, closing from any state with the shared state restored, the output-folder question, the failed creation and the dispatch of 520 and the colour commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/capacities.h"
#include "data/colourtable.h"
#include "display/displaystate.h"
#include "display/displaywindow.h"
#include "draw/draw.h"
#include "frame/displayfixture.h"
#include "platform/menu.h"
#include "state/inversionsettings.h"

namespace frametest {
namespace {

const char* const kWelcome =
    "Welcome to Display Sections Window\nAfter viewing the pseudosections,\nclick Exit to return to the Main Menu.";
const char* const kSpaceWarning = "Hello. I am runing out of space to display the pseudosections.  ";

class DisplayWindowTest : public DisplayWindowFixture {
 protected:
  static std::vector<std::string> textson(plat::Window d) {
    std::vector<std::string> out;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
      if (e.window == d) out.push_back(e.text);
    return out;
  }
  static std::string nodelimiter(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }
  static size_t beeps() { return hl::entries(plat::EventKind::beep).size(); }
  // Resizes d so that its client area is width x height.
  static void clientsize(plat::Window d, int width, int height) {
    plat::Rect wr, cr;
    plat::getwindowrect(d, &wr);
    plat::getclientrect(d, &cr);
    ASSERT_TRUE(plat::movewindow(d, wr.left, wr.top, width + wr.width() - cr.width(),
                                 height + wr.height() - cr.height()));
    hl::dispatchpending();
    plat::getclientrect(d, &cr);
    ASSERT_EQ(cr.width(), width);
    ASSERT_EQ(cr.height(), height);
  }
};

TEST_F(DisplayWindowTest, MenuPopupsItemsAndSeparatorsWithoutTheCylinderCommand) {
  const plat::Window d = open(false);
  plat::MenuObj* m = plat::livemenu(plat::getmenu(d));
  ASSERT_NE(m, nullptr);
  // Popup titles, and every item's id (0 a separator), as the window offers them.
  const std::vector<std::pair<std::string, std::vector<int>>> want = {
      {"&File", {520, 202, 1620, 203, 208, 534}},
      {"&Display sections", {522, 523, 1523, 1524, 0, 1360, 1361, 1362}},
      {"&Change display settings",
       {538, 524, 525, 539, 1010, 0, 526, 527, 528, 531, 529, 530, 532, 1030, 1590, 0, 1035, 1370, 0, 1410}},
      {"&Edit data", {1131}},
      {"&Print", {536, 537, 535}},
      {"E&xit", {534}},
  };
  ASSERT_EQ(m->items.size(), want.size());
  for (size_t p = 0; p < want.size(); ++p) {
    EXPECT_EQ(m->items[p].text, want[p].first);
    std::vector<int> ids;
    for (const plat::MenuItem& it : m->items[p].items)
      ids.push_back((it.flags & plat::kMenuSeparator) ? 0 : it.id);
    EXPECT_EQ(ids, want[p].second) << want[p].first;
  }
  EXPECT_EQ(plat::finditem(m, 1538), nullptr);
  // The shared template keeps it for the cylindrical window.
  const plat::Menu fresh = plat::loadmenu("DISPLAYWINDOW");
  plat::MenuItem* cyl = plat::finditem(plat::livemenu(fresh), 1538);
  ASSERT_NE(cyl, nullptr);
  EXPECT_EQ(cyl->text, "Display &Cylinder model sections");
  plat::destroymenu(fresh);
}

TEST_F(DisplayWindowTest, WelcomeThenTheFirstPaintReadsTheMostRecentFile) {
  readitest::WrittenRun run;
  mainframe.recentfile = writerun(run);
  const plat::Window d = open();
  const auto& t = hl::transcript();
  long welcome = -1, reading = -1;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == plat::EventKind::messagebox && t[i].text == kWelcome && welcome < 0) welcome = static_cast<long>(i);
    if (t[i].kind == plat::EventKind::text && t[i].window == d &&
        t[i].text == "Reading most recent file " + run.path)
      reading = static_cast<long>(i);
  }
  ASSERT_GE(welcome, 0) << hl::transcripttext();
  ASSERT_GE(reading, 0) << hl::transcripttext();
  EXPECT_LT(welcome, reading);
  EXPECT_EQ(plat::windowtext(d), " KALVORIN : Display Sections Window - " + run.path);
  EXPECT_EQ(displaywin.mdata, 24);
  EXPECT_EQ(displaywin.niter, 2);
  EXPECT_EQ(displaywin.curcmd, 0);
  EXPECT_EQ(std::string(displaywin.workdir), mainframe.outputdir);
  EXPECT_EQ(mainframe.modeactive, 1);
  EXPECT_EQ(dispset.colourmode, kColourMode);
  // The window's own class tools replace the shared ones.
  for (int i = 0; i < kToolCount; ++i) EXPECT_NE(dispset.brushes[i], nullptr) << i;
}

TEST_F(DisplayWindowTest, WithoutARecentFileTheWindowStaysEmpty) {
  const plat::Window d = open();
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kWelcome});
  EXPECT_TRUE(textson(d).empty());
  EXPECT_EQ(displaywin.mdata, 0);
  EXPECT_EQ(plat::windowtext(d), std::string(kProgramTitle) + " - Display Sections Window");
}

TEST_F(DisplayWindowTest, ResizeWarningsComeAtEverySecondSmallResize) {
  const plat::Window d = open(false);
  // Before the first paint the size message does nothing.
  hl::cleartranscript();
  clientsize(d, 590, 700);
  EXPECT_EQ(beeps(), 0u);
  EXPECT_TRUE(textson(d).empty());
  hl::dispatchpending();
  clientsize(d, 900, 700);
  hl::cleartranscript();
  // Narrower than 600: two beeps and the warning at (8, 8).
  clientsize(d, 590, 700);
  EXPECT_EQ(beeps(), 2u);
  const auto texts = hl::entries(plat::EventKind::text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, kSpaceWarning);
  EXPECT_EQ(texts[0].x, 8);
  EXPECT_EQ(texts[0].y, 8);
  EXPECT_EQ(displaywin.sizeok, 0);
  EXPECT_EQ(hl::texts(plat::EventKind::status), std::vector<std::string>{"csize"});
  // Still small: one beep, no text; a third time the warning again.
  hl::cleartranscript();
  clientsize(d, 595, 380);
  EXPECT_EQ(beeps(), 1u);
  EXPECT_TRUE(textson(d).empty());
  hl::cleartranscript();
  clientsize(d, 590, 700);
  EXPECT_EQ(beeps(), 2u);
  EXPECT_EQ(textson(d), std::vector<std::string>{kSpaceWarning});
  // Large enough: one beep, no warning.
  hl::cleartranscript();
  clientsize(d, 800, 600);
  EXPECT_EQ(beeps(), 1u);
  EXPECT_TRUE(textson(d).empty());
  EXPECT_EQ(displaywin.sizeok, 1);
}

TEST_F(DisplayWindowTest, KeysAnd534CloseFromAnyStateAndRestoreTheSharedState) {
  readitest::WrittenRun run;
  const std::string path = writerun(run);
  struct Way {
    unsigned key, mods;  // key 0: command 534
  };
  const Way ways[] = {{plat::kKeyEscape, 0}, {'Q', 0}, {'Q', plat::kKeyModShift}, {0, 0}};
  for (const Way& way : ways)
    for (const int state : {0, 1, 2}) {  // before the first paint, empty, with a file read
      SCOPED_TRACE(std::to_string(way.key) + "/" + std::to_string(state));
      mainframe.recentfile = state == 2 ? path : "";
      invset.doiparams = 1;
      const plat::Window d = open(state > 0);
      ASSERT_EQ(mainframe.modeactive, 1);
      if (state == 2) {
        ASSERT_EQ(displaywin.niter, 2);
        EXPECT_EQ(invset.doiparams, 0);  // a read model takes the flag
        dispset.modeldisplay = 1;
        dispset.fillprobe = 1;
      }
      hl::cleartranscript();
      plat::setfocus(d);
      if (way.key) hl::presskey(way.key, way.mods);
      else plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(534, 0), 0);
      hl::dispatchpending();
      EXPECT_FALSE(plat::iswindow(d));
      EXPECT_TRUE(boxtexts().empty());  // the folders agree: no question
      EXPECT_EQ(mainframe.modeactive, 0);
      EXPECT_EQ(dispset.modeldisplay, 0);
      EXPECT_EQ(dispset.fillprobe, 0);
      EXPECT_EQ(invset.doiparams, 1);
      EXPECT_FALSE(displaywin.committed);
      for (int i = 0; i < kToolCount; ++i) {
        EXPECT_EQ(dispset.brushes[i], nullptr) << i;
        EXPECT_EQ(dispset.pens[i], nullptr) << i;
        EXPECT_EQ(dispset.fillbrushes[i], nullptr) << i;
      }
      // The main window's next paint rebuilds its own tools.
      repaint(w);
      EXPECT_EQ(mainframe.lastcmd, 0);
      EXPECT_NE(dispset.framepalette, nullptr);
      for (int i = 0; i < kToolCount; ++i) EXPECT_NE(dispset.framebrushes[i], nullptr) << i;
    }
  // The main menu takes commands again.
  hl::cleartranscript();
  command(519);
  EXPECT_TRUE(boxtexts().empty());
  EXPECT_TRUE(plat::iswindow(displaywindow()));
}

TEST_F(DisplayWindowTest, OutputFolderQuestionOnlyAfterAReadFromAnotherFolder) {
  readitest::WrittenRun run;
  writerun(run);
  const std::string other = run.dir.path.string();
  for (const int answer : {plat::kIdNo, plat::kIdYes}) {
    SCOPED_TRACE(answer);
    mainframe.outputdir = home.path();
    const plat::Window d = open();
    hl::answerfiledialog(run.path);
    windowcommand(d, 520);
    ASSERT_EQ(displaywin.niter, 2) << hl::transcripttext();
    EXPECT_EQ(nodelimiter(displaywin.workdir), other);
    hl::cleartranscript();
    hl::answermessagebox(answer);
    windowcommand(d, 534);
    ASSERT_FALSE(plat::iswindow(d));
    const auto boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Default output directory");
    EXPECT_EQ(nodelimiter(mainframe.outputdir), nodelimiter(answer == plat::kIdYes ? other : home.path()));
    const std::string text = boxes[0].text;
    const std::string head = "Would you like to change the\ndefault output directory from\n" + home.path() + "\nto\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(nodelimiter(text.substr(head.size(), text.size() - head.size() - 3)), other);
    EXPECT_EQ(text.substr(text.size() - 3), "  ?");
  }
}

TEST_F(DisplayWindowTest, FailedCommitReportsAndLeavesNoWindow) {
  const Capacities saved = capacities;
  capacities.maxbore = 0;  // no borehole tables can be had
  invset.doiparams = 1;
  command(519);
  capacities = saved;
  hl::dispatchpending();
  EXPECT_FALSE(plat::iswindow(displaywindow()));
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Insufficient memory to use this option."});
  EXPECT_EQ(mainframe.modeactive, 0);
  EXPECT_EQ(invset.doiparams, 1);
  EXPECT_FALSE(displaywin.committed);
  // The main menu takes commands again, and the window opens now.
  hl::cleartranscript();
  open();
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kWelcome});
}

TEST_F(DisplayWindowTest, Dispatch520AndTheColourCommands) {
  readitest::WrittenRun run;
  mainframe.recentfile = writerun(run);
  const plat::Window d = open();
  ASSERT_EQ(displaywin.mdata, 24);
  // 520 cancelled: the dialog was asked, the data stay.
  hl::cleartranscript();
  hl::cancelfiledialog();
  windowcommand(d, 520);
  EXPECT_EQ(displaywin.curcmd, 520);
  EXPECT_EQ(hl::entries(plat::EventKind::filedialog).size(), 1u);
  EXPECT_EQ(displaywin.mdata, 24);
  EXPECT_EQ(std::string(displaywin.lastfile), run.path);
  // Reverse in colour mode swaps the class colours 0 and 16; default puts the table back.
  uint32_t table[kColourTableSize];
  setcoltab(table);
  windowcommand(d, 524);
  EXPECT_EQ(displaywin.curcmd, 524);
  EXPECT_EQ(dispset.colourtable[0], table[16]);
  EXPECT_EQ(dispset.colourtable[16], table[0]);
  windowcommand(d, 538);
  EXPECT_EQ(displaywin.curcmd, 538);
  for (int i = 0; i < kColourTableSize; ++i) EXPECT_EQ(dispset.colourtable[i], table[i]) << i;
  // The others reach their dialogs.
  hl::cleartranscript();
  for (const int id : {525, 539, 1010}) {
    windowcommand(d, id);
    EXPECT_EQ(displaywin.curcmd, id);
  }
  const auto dialogs = hl::entries(plat::EventKind::filedialog);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().flags, 0u);  // 539's open dialog (cancelled)
  bool bwchoice = false;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::dialog)) bwchoice |= e.caption == "BWChoiceBox";
  EXPECT_TRUE(bwchoice) << hl::transcripttext();
  // Ids without a handler here change nothing.
  windowcommand(d, 1538);
  EXPECT_EQ(displaywin.curcmd, 1010);
  EXPECT_TRUE(plat::iswindow(d));
}

// Each save dialog of the window, given a name without an extension, writes
// the file under that name with the extension of its file type.
TEST_F(DisplayWindowTest, ABareNameTakesTheExtensionOfTheSaveDialogsFileType) {
  readitest::WrittenRun run;
  mainframe.recentfile = writerun(run);
  const plat::Window d = open();
  ASSERT_EQ(displaywin.mdata, 24) << hl::transcripttext();
  if (displaywin.ncontour < 1) {
    // Levels as a contour choice leaves them.
    displaywin.ncontour = 2;
    displaywin.levels[0] = 10.0f;
    displaywin.levels[1] = 20.0f;
  }
  struct Case {
    int id;
    const char* name;
    const char* ext;
  } const cases[] = {
      {202, "model", ".xyz"}, {203, "lund", ".rho"}, {208, "levels", ".val"},
      {536, "shot", ".bmp"},  {537, "shot", ".pcx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hl::cleartranscript();
    hl::answerfiledialog(home.file(c.name));
    windowcommand(d, c.id);
    EXPECT_EQ(hl::texts(plat::EventKind::filedialog), std::vector<std::string>{home.file(c.name) + c.ext})
        << hl::transcripttext();
    EXPECT_TRUE(plat::fileexists((home.file(c.name) + c.ext).c_str()));
    EXPECT_FALSE(plat::fileexists(home.file(c.name).c_str()));
  }
}

}  // namespace
}  // namespace frametest
