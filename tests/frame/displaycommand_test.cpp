// The display commands: the window class and title by data set, the rectangle against the first-paint size, the colours kept for the next paint, and the refusal while a window owns the main window.
#include <gtest/gtest.h>

#include <string>

#include "data/survey.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "frame/commandfixture.h"

namespace frametest {
namespace {

class DisplayCommand : public CommandFixture {
 protected:
  void TearDown() override {
    survey.cylflag = 0;
    survey.sipform = 0;
    traceflag = 0;
    CommandFixture::TearDown();
  }
  static plat::Rect windowrect(plat::Window x) {
    plat::Rect r;
    plat::getwindowrect(x, &r);
    return r;
  }
};

TEST_F(DisplayCommand, ClassAndTitleFollowTheDataSetAnd2519AlwaysOpensTheCylinderWindow) {
  struct Case {
    int id, cylflag, sipform;
    const char* cls;
    const char* ending;
  };
  // Spectral-IP results go to the window whose reader reads them.
  const Case cases[] = {
      {519, 0, 0, "DisplayWindow", " - Display Sections Window"},
      {519, 1, 0, "ChildWind2", " - Display Cylindrical Sections Window"},
      {519, 0, 1, "ChildWind2", " - Display Cylindrical Sections Window"},
      {2519, 0, 0, "ChildWind2", " - Display Cylindrical Sections Window"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id * 100 + k.cylflag * 10 + k.sipform);
    survey.cylflag = k.cylflag;
    survey.sipform = k.sipform;
    command(k.id);
    plat::Window d = k.id == 2519 || k.cylflag || k.sipform ? cylinderwindow() : displaywindow();
    ASSERT_TRUE(plat::iswindow(d));
    EXPECT_EQ(plat::classname(d), k.cls);
    EXPECT_EQ(plat::windowtext(d), std::string(kProgramTitle) + k.ending);
    EXPECT_EQ(mainframe.lastcmd, k.id);
    plat::destroywindow(d);
    // The frame keeps no handle of a window that has ended.
    EXPECT_EQ(displaywindow(), nullptr);
    EXPECT_EQ(cylinderwindow(), nullptr);
  }
}

TEST_F(DisplayCommand, AtTheFirstPaintSizeTheWindowIsEightPixelsSmaller) {
  const plat::Rect main = windowrect(w);
  ASSERT_EQ(main.width(), mainframe.windowwidth);
  ASSERT_EQ(main.height(), mainframe.windowheight);
  command(519);
  plat::Rect r = windowrect(displaywindow());
  EXPECT_EQ(r.left, main.left);
  EXPECT_EQ(r.top, main.top);
  EXPECT_EQ(r.width(), main.width() - 8);
  EXPECT_EQ(r.height(), main.height() - 8);
  plat::destroywindow(displaywindow());

  // Resized by the user: the main window's rectangle as it stands.
  ASSERT_TRUE(plat::movewindow(w, 20, 30, 700, 500));
  command(519);
  r = windowrect(displaywindow());
  const plat::Rect moved = windowrect(w);
  EXPECT_EQ(r.left, moved.left);
  EXPECT_EQ(r.top, moved.top);
  EXPECT_EQ(r.width(), moved.width());
  EXPECT_EQ(r.height(), moved.height());
  plat::destroywindow(displaywindow());
}

TEST_F(DisplayCommand, OnlyThePaintAfter519RebuildsTheColours) {
  // A colour the display window might have changed in the table.
  const uint32_t original = dispset.colourtable[3];
  for (int id : {519, 2519}) {
    SCOPED_TRACE(id);
    dispset.colourtable[3] = 0x00123456;
    command(id);
    EXPECT_EQ(dispset.savedcolours[3], 0x00123456u);  // kept before the window opens
    plat::destroywindow(id == 519 ? displaywindow() : cylinderwindow());
    repaint(w);
    // The deferred action of 519 clears lastcmd once it has rebuilt the tools.
    EXPECT_EQ(mainframe.lastcmd, id == 519 ? 0 : 2519);
  }
  dispset.colourtable[3] = original;
}

TEST_F(DisplayCommand, RefusedWhileAModeIsActiveAndTraced2519) {
  dispset.savedcolours[5] = 0x00aaaaaa;
  dispset.colourtable[5] = 0x00bbbbbb;
  mainframe.modeactive = 1;
  mainframe.lastcmd = 201;
  plat::Window before = displaywindow();
  command(519);
  mainframe.modeactive = 0;
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Please press ESC or Q\nto exit the current mode"});
  EXPECT_EQ(dispset.savedcolours[5], 0x00aaaaaau);
  EXPECT_EQ(mainframe.lastcmd, 201);
  EXPECT_EQ(displaywindow(), before);

  traceflag = 1;
  spit(tracefile, "");
  command(2519);
  EXPECT_EQ(slurp(tracefile),
            "Start display sip\nInside display sip-create\nInside display sip-start arrays\n"
            "Inside display sip-end arrays\n");
  plat::destroywindow(cylinderwindow());
}

}  // namespace
}  // namespace frametest
