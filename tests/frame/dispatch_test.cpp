// The main window's command dispatch: ids by their low 16 bits, the rules of the table under an active mode and for lastcmd, one command at a time, and a close that waits for the running command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/progress.h"
#include "frame/commandfixture.h"

namespace frametest {
namespace {

using Dispatch = CommandFixture;

constexpr const char* kModeText = "Please press ESC or Q\nto exit the current mode";

TEST_F(Dispatch, TheLowSixteenBitsChooseAndUnknownIdsDoNothing) {
  recordall();
  mainframe.lastcmd = 77;
  command(501, 0x1234);  // a notification code above the id
  command(4242);         // not a command
  command(403);          // a command that does nothing
  command(0x10000 | 4242);
  EXPECT_EQ(handlerrecord().ids, std::vector<int>{501});
  EXPECT_EQ(mainframe.lastcmd, 501);
  EXPECT_TRUE(hl::transcript().empty()) << hl::transcripttext();
}

TEST_F(Dispatch, UnderAnActiveModeTheTableDecides) {
  struct Case {
    int id;
    bool box;         // the refusal box
    bool runs;        // the handler runs
    int lastcmd;      // lastcmd afterwards (it was 77)
  } const cases[] = {
      {501, true, false, 77},  {201, true, false, 77},  {1420, true, false, 77}, {710, true, false, 77},
      {509, true, false, 509},  // refused, but recorded
      {1460, true, false, 77}, {1461, true, false, 77},
      {205, false, false, 77}, {901, false, false, 77}, {700, false, false, 77}, {551, false, false, 77},
      {552, false, false, 77}, {553, false, false, 77}, {416, false, false, 77}, {417, false, false, 77},
      {544, false, true, 544},
  };
  recordall();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    handlerrecord() = HandlerRecord{};
    hl::cleartranscript();
    mainframe.modeactive = 1;
    mainframe.lastcmd = 77;
    command(c.id);
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1u) << hl::transcripttext();
      EXPECT_EQ(boxes[0].text, kModeText);
      EXPECT_EQ(boxes[0].caption, "Message");
      EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, plat::kMbIconWarning);
    } else {
      EXPECT_TRUE(boxes.empty()) << hl::transcripttext();
    }
    EXPECT_EQ(handlerrecord().ids.size(), c.runs ? 1u : 0u);
    EXPECT_EQ(mainframe.lastcmd, c.lastcmd);
  }
  mainframe.modeactive = 0;
  EXPECT_TRUE(plat::iswindow(w));
}

TEST_F(Dispatch, LastcmdIsStoredBeforeTheWorkAsTheTableSays) {
  struct Case {
    int id;
    int stored;
  } const cases[] = {
      {201, 201}, {712, 201}, {409, 502}, {1350, 509}, {711, 711}, {700, 700}, {551, 551},
      {207, 77},  {718, 77},  {552, 77},  {1040, 77},  {1380, 77}, {407, 77},
  };
  recordall();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    handlerrecord() = HandlerRecord{};
    mainframe.lastcmd = 77;
    command(c.id);
    ASSERT_EQ(handlerrecord().ids, std::vector<int>{c.id});
    // The handler already finds it.
    EXPECT_EQ(handlerrecord().lastcmd[0], c.stored);
    EXPECT_EQ(mainframe.lastcmd, c.stored);
  }
}

TEST_F(Dispatch, CommandsClearTheWindowUnlessTheyKeepItsPicture) {
  struct Case {
    int id;
    bool clears;
  } const cases[] = {{501, true}, {710, true}, {717, true}, {713, false}, {714, false}, {551, false},
                     {552, false}, {553, false}, {1380, false}};
  recordall();
  plat::Dc dc = plat::getdc(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    plat::setpixel(dc, 40, 40, plat::rgb(255, 0, 0));
    command(c.id);
    EXPECT_EQ(hl::pixel(w, 40, 40), c.clears ? plat::rgb(255, 255, 255) : plat::rgb(255, 0, 0));
    EXPECT_FALSE(plat::haspaintpending(w));
  }
}

// A long command that lets the window live: what arrives meanwhile is
// handled by the pump, as showstatus does.
std::vector<int> g_seenwhilebusy;
void longcommand(plat::Window w) {
  plat::postmessage(w, plat::kMsgCommand, plat::makewparam(201, 0), 0);
  plat::postmessage(w, plat::kMsgCommand, plat::makewparam(1420, 0), 0);
  pumpmsg();
  g_seenwhilebusy = handlerrecord().ids;
}

TEST_F(Dispatch, AMenuCommandWhileACommandRunsIsRefusedNotDeferred) {
  recordall();
  setcommandhandler(501, &longcommand);
  command(501);
  // Neither ran inside, nor afterwards; each was refused with a beep.
  EXPECT_TRUE(g_seenwhilebusy.empty());
  hl::dispatchpending();
  EXPECT_TRUE(handlerrecord().ids.empty());
  EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 2u);
  EXPECT_FALSE(commandrunning());
  // Once it has ended, commands run again.
  command(201);
  EXPECT_EQ(handlerrecord().ids, std::vector<int>{201});
}

bool g_alivewhileclosing = false;
int g_quitflagseen = 0;
void commandclosed(plat::Window w) {
  quitflag = 0;
  plat::postmessage(w, plat::kMsgClose, 0, 0);
  pumpmsg();
  // The procedure's state is still the window's.
  g_alivewhileclosing = plat::iswindow(w) && mainframe.mainwnd == w && closedeferred();
  g_quitflagseen = quitflag;
}

TEST_F(Dispatch, ACloseWhileACommandRunsWaitsForItsEnd) {
  for (int id : {501, static_cast<int>(kCmdExit)}) {
    SCOPED_TRACE(id);
    if (id != 501) {
      SetUp();
      setcommandhandler(501, [](plat::Window ww) {
        // The exit command chosen from the menu while the work pumps.
        plat::postmessage(ww, plat::kMsgCommand, plat::makewparam(kCmdExit, 0), 0);
        pumpmsg();
        g_alivewhileclosing = plat::iswindow(ww) && closedeferred();
        g_quitflagseen = quitflag;
      });
    } else {
      setcommandhandler(501, &commandclosed);
    }
    g_alivewhileclosing = false;
    command(501);
    EXPECT_TRUE(g_alivewhileclosing);
    EXPECT_EQ(g_quitflagseen, 1);  // the work is asked to stop
    // The close then comes at once, and shuts the program down.
    EXPECT_TRUE(plat::iswindow(w));
    hl::dispatchpending();
    EXPECT_FALSE(plat::iswindow(w));
    EXPECT_EQ(mainframe.mainwnd, nullptr);
    quitflag = 0;
  }
}

TEST_F(Dispatch, ExitWithNothingRunningClosesAtOnce) {
  for (int id : {static_cast<int>(kCmdExit), static_cast<int>(kCmdQuit)}) {
    SCOPED_TRACE(id);
    SetUp();
    mainframe.modeactive = 1;
    command(id);
    EXPECT_TRUE(plat::iswindow(w));
    mainframe.modeactive = 0;
    command(id);
    EXPECT_FALSE(plat::iswindow(w));
    EXPECT_EQ(quitflag, 0);
  }
}

// The batch run that the first paint starts: a close arriving meanwhile
// (the end of the input, the window's close button) leaves the window to
// the run and closes the program when the run is over.
bool g_batchsawwindow = false;
void closingbatch(plat::Window w) {
  plat::postmessage(w, plat::kMsgClose, 0, 0);
  pumpmsg();
  g_batchsawwindow = plat::iswindow(w) && mainframe.mainwnd == w;
}

TEST_F(Dispatch, ACloseDuringTheCommandLineBatchRunWaitsForIt) {
  servicestest::ScratchFolder start;
  spit(start.file("jobs.bth"), "1\n");
  mainframe = MainFrame{};
  takecommandline({"jobs.bth"}, start.path() + "/", mainframe);
  batchcommand = &closingbatch;
  g_batchsawwindow = false;
  plat::Window main = showmain();
  EXPECT_TRUE(g_batchsawwindow);
  hl::dispatchpending();
  EXPECT_FALSE(plat::iswindow(main));
  quitflag = 0;
}

}  // namespace
}  // namespace frametest
