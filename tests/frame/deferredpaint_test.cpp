// Later paints of the main window: the actions of commands 519, 700 and 302, the clearing an inversion behind another window asks for, nothing while a pop-up has taken over, and the size and character messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/colourtable.h"
#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "frame/paintfixture.h"
#include "platform/core.h"

namespace frametest {
namespace {

class DeferredPaint : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    w = showmain();
    ASSERT_EQ(mainframe.lastcmd, 0);
    hl::cleartranscript();
  }

  // The colour brush i of the main window paints, read off the surface.
  plat::Colour brushcolour(int i) {
    plat::Dc dc = plat::getdc(w);
    plat::selectobject(dc, dispset.framepens[i]);
    plat::selectobject(dc, dispset.framebrushes[i]);
    plat::rectangle(dc, 100, 100, 110, 110);
    return hl::pixel(w, 105, 105);
  }

  plat::Window w = nullptr;
};

TEST_F(DeferredPaint, AfterTheDisplayWindowThePaletteIsRebuiltFromTheTable) {
  uint32_t standard[kColourTableSize];
  setcoltab(standard);
  uint32_t grey[kColourTableSize];
  setcoltab(grey);
  setgreytab(grey);
  ASSERT_NE(grey[3], standard[3]);

  struct Case {
    const char* id;
    int colourmode;          // left by the display window
    const uint32_t* table;   // likewise
    const uint32_t* expect;  // the table afterwards
  } const cases[] = {
      // Black and white goes back to colour and the standard colours.
      {"black and white", kBlackWhiteMode, grey, standard},
      // Colours the user chose in the display window are kept, and the
      // main window's palette takes them.
      {"colour mode with changed colours", kColourMode, grey, grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    setcoltab(dispset.colourtable);
    makeframecolours(plat::getdc(w), dispset);
    const plat::Palette oldpalette = dispset.framepalette;
    const plat::Brush oldbrush = dispset.framebrushes[3];
    dispset.colourmode = c.colourmode;
    std::copy(c.table, c.table + kColourTableSize, dispset.colourtable);
    dispset.contourtype2 = 5;
    mainframe.lastcmd = kCmdDisplay;

    repaint(w);
    EXPECT_EQ(mainframe.lastcmd, 0);
    EXPECT_EQ(dispset.colourmode, kColourMode);
    EXPECT_EQ(dispset.contourtype2, 2);
    for (int i = 0; i < kToolCount; ++i) {
      EXPECT_EQ(dispset.colourtable[i], c.expect[i]) << i;
      EXPECT_EQ(dispset.savedcolours[i], c.expect[i]) << i;
      EXPECT_EQ(brushcolour(i), c.expect[i]) << i;
    }
    // The old palette and tools are gone, not left behind.
    EXPECT_FALSE(plat::liveobject(oldpalette));
    EXPECT_FALSE(plat::liveobject(oldbrush));
  }
}

TEST_F(DeferredPaint, WaitsWhileAPopupHasTakenOverTheMainWindow) {
  dispset.colourmode = kBlackWhiteMode;
  mainframe.lastcmd = kCmdDisplay;
  mainframe.modeactive = 1;
  repaint(w);
  EXPECT_EQ(mainframe.lastcmd, kCmdDisplay);
  EXPECT_EQ(dispset.colourmode, kBlackWhiteMode);

  mainframe.modeactive = 0;
  repaint(w);
  EXPECT_EQ(mainframe.lastcmd, 0);
  EXPECT_EQ(dispset.colourmode, kColourMode);
}

TEST_F(DeferredPaint, AnInversionBehindAnotherWindowLeavesTheWindowClearedAtTheNextPaint) {
  // Sections left by an earlier iteration, and a paint of a small part of
  // the window only.
  auto paintcorner = [this] {
    const plat::Rect corner{0, 0, 10, 10};
    plat::invalidaterect(w, &corner, true);
    plat::updatewindow(w);
  };
  auto drawsection = [this] {
    plat::Dc dc = plat::getdc(w);
    plat::selectobject(dc, dispset.framepens[3]);
    plat::selectobject(dc, dispset.framebrushes[3]);
    plat::rectangle(dc, 100, 100, 140, 140);
  };
  drawsection();
  clearonpaint = 0;
  paintcorner();
  EXPECT_EQ(hl::pixel(w, 120, 120), dispset.colourtable[3]);

  // While a pop-up owns the main window the flag waits for a later paint.
  clearonpaint = 1;
  mainframe.modeactive = 1;
  paintcorner();
  EXPECT_EQ(hl::pixel(w, 120, 120), dispset.colourtable[3]);
  EXPECT_EQ(clearonpaint, 1);

  mainframe.modeactive = 0;
  paintcorner();
  EXPECT_EQ(hl::pixel(w, 120, 120), plat::rgb(255, 255, 255));
  EXPECT_EQ(clearonpaint, 0);
  // Once: the next paint leaves new sections alone.
  drawsection();
  paintcorner();
  EXPECT_EQ(hl::pixel(w, 120, 120), dispset.colourtable[3]);
}

TEST_F(DeferredPaint, StartsTheProgramTheUserNamedAsWordsWithoutAShell) {
  struct Case {
    const char* id;
    const char* name;
    std::vector<std::vector<std::string>> started;
  } const cases[] = {
      {"five characters are too few", "gedit", {}},
      {"nothing chosen", "", {}},
      {"six characters", "xterm1", {{"xterm1"}}},
      {"quoted path with blanks is one word", "my-viewer \"/home/u/line 1.bmp\" -n",
       {{"my-viewer", "/home/u/line 1.bmp", "-n"}}},
      {"shell characters are plain text", "ls; rm -rf \"$HOME\" `id`",
       {{"ls;", "rm", "-rf", "$HOME", "`id`"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hl::cleartranscript();
    msgline1 = c.name;
    mainframe.lastcmd = kCmdRunProgram;
    repaint(w);
    std::vector<std::vector<std::string>> started;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::program)) started.push_back(e.argv);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(mainframe.lastcmd, 0);
    // A start that fails (none of these programs is on the path) is not reported.
    EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty());
  }
  // A later paint starts nothing again.
  hl::cleartranscript();
  repaint(w);
  EXPECT_TRUE(hl::entries(plat::EventKind::program).empty());
}

TEST_F(DeferredPaint, AfterASpliceThatKeptItsChangesTheLayoutIsForgotten) {
  struct Case {
    const char* id;
    int kept, earray, ntopo, wkflag;
    // Afterwards:
    int dataok, datacount, mdata, nblocks, incrm, tcal;
  } const cases[] = {
      {"changes dropped", 0, kWenner, 5, 0, 1, 100, 100, 80, 1, 4},
      {"general array: read again", 1, kGeneralArray, 5, 0, 0, 0, 0, 80, 1, 4},
      {"no topography", 1, kWenner, 0, 0, 1, 100, 100, 0, 2, 4},
      {"topography", 1, kDipoleDipole, 5, 0, 1, 100, 100, 0, 2, 2},
      {"topography under water", 1, kPoleDipole, 5, 1, 1, 100, 100, 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    mainframe.splicekept = c.kept;
    mainframe.dataok = 1;
    mainframe.datacount = 100;
    mainframe.incrmread = 2;
    survey.mdata = 100;
    survey.earray = c.earray;
    survey.ntopo = c.ntopo;
    survey.wkflag = c.wkflag;
    modelgeom.nblocks = 80;
    invset.incrm = 1;
    invset.tcal = 4;
    mainframe.lastcmd = kCmdSplice;
    repaint(w);
    EXPECT_EQ(mainframe.lastcmd, 0);
    EXPECT_EQ(mainframe.dataok, c.dataok);
    EXPECT_EQ(mainframe.datacount, c.datacount);
    EXPECT_EQ(survey.mdata, c.mdata);
    EXPECT_EQ(modelgeom.nblocks, c.nblocks);
    EXPECT_EQ(invset.incrm, c.incrm);
    EXPECT_EQ(invset.tcal, c.tcal);
  }
  survey.mdata = survey.ntopo = survey.wkflag = 0;
}

TEST_F(DeferredPaint, OtherCommandsLeaveNothingForThePaint) {
  dispset.colourmode = kBlackWhiteMode;
  msgline1 = "a-program-name";
  for (int cmd : {201, 508, 2519}) {
    mainframe.lastcmd = cmd;
    repaint(w);
    EXPECT_EQ(mainframe.lastcmd, cmd);
  }
  EXPECT_EQ(dispset.colourmode, kBlackWhiteMode);
  EXPECT_TRUE(hl::entries(plat::EventKind::program).empty());
  EXPECT_TRUE(batchrecord().batchline.empty());
}

TEST_F(DeferredPaint, SizeReadsTheScreenAgainAndCharactersDoNothing) {
  hl::setscreensize(800, 600);
  EXPECT_EQ(plat::sendmessage(w, plat::kMsgSize, 0, plat::makelparam(800, 580)), 0);
  EXPECT_EQ(mainframe.screenwidth, 800);
  EXPECT_EQ(mainframe.screenheight, 600);

  // Before the first paint the size message leaves the figures alone.
  mainframe.lastcmd = -1;
  hl::setscreensize(640, 480);
  plat::sendmessage(w, plat::kMsgSize, 0, plat::makelparam(640, 460));
  EXPECT_EQ(mainframe.screenwidth, 800);
  mainframe.lastcmd = 0;

  // Only the old consumer family started its card game on "s"; this
  // platform reports the modern one.
  ASSERT_EQ(mainframe.osclass, plat::kOsModern);
  for (unsigned ch : {'s', 'S', 'x'}) EXPECT_EQ(plat::sendmessage(w, plat::kMsgChar, ch, 0), 0);
  mainframe.osclass = 1;
  for (unsigned ch : {'s', 'x'}) plat::sendmessage(w, plat::kMsgChar, ch, 0);
  const std::vector<plat::TranscriptEntry> started = hl::entries(plat::EventKind::program);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].argv, std::vector<std::string>{"sol.exe"});
}

}  // namespace
}  // namespace frametest
