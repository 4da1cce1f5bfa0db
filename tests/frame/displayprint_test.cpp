// Printing from the Display Sections Window opened by 519: the paint program started on the buffer folder's image
// through the main frame's routine, its fall-back kept as the setting, and the tools rebuilt at the next paint.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "data/survey.h"
#include "display/displaystate.h"
#include "draw/draw.h"
#include "draw/imagedecode.h"
#include "frame/displayfixture.h"

namespace frametest {
namespace {

class DisplayPrint : public DisplayWindowFixture {
 protected:
  void SetUp() override {
    DisplayWindowFixture::SetUp();
    d = open();
    ASSERT_TRUE(plat::iswindow(d));
    hl::cleartranscript();
  }
  void print() {
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(535, 0), 0);
    hl::dispatchpending();
  }
  std::string image() const { return mainframe.bufferdir + "temp.bmp"; }

  plat::Window d = nullptr;
};

TEST_F(DisplayPrint, ThePaintProgramGetsTheImageAsItsSecondArgument) {
  const std::string paint = searchpath.file("mypaint");
  spit(paint, "#!/bin/sh\n");
  ASSERT_EQ(chmod(paint.c_str(), 0700), 0);
  mainframe.paintprog = "mypaint";
  plat::Dc dc = plat::getdc(d);
  for (int x = 30; x < 60; ++x) plat::setpixel(dc, x, 200, plat::rgb(0, 0, 255));
  plat::releasedc(d, dc);
  print();
  EXPECT_EQ(started(), (std::vector<std::vector<std::string>>{{"mypaint", image()}}));
  const imagedecode::Image im = imagedecode::readbmp(imagedecode::readfile(image()));
  ASSERT_GT(im.h, 200);
  EXPECT_EQ(im.at(40, 200), plat::rgb(0, 0, 255));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_EQ(mainframe.paintprog, "mypaint");
  // The next paint rebuilds the window's tools.
  EXPECT_EQ(displaywin.rebuildgdi, 1);
  plat::invalidaterect(d, nullptr, false);
  hl::dispatchpending();
  EXPECT_EQ(displaywin.rebuildgdi, 0);
}

// kalvorin.ini of an earlier run names the Windows paint program, and no
// image editor is installed: the desktop's opener gets the image.
TEST_F(DisplayPrint, AWindowsPaintProgramInTheSettingsFileGivesTheImageToTheOpener) {
  installopener();
  spit(ini(), "[programs]\npaint=pbrush.exe\neditor=notepad.exe\n");
  readprogramsettings(mainframe);
  print();
  EXPECT_EQ(started(), (std::vector<std::vector<std::string>>{{"xdg-open", image()}}));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_TRUE(plat::fileexists(image().c_str()));
}

TEST_F(DisplayPrint, AProgramThatCannotStartIsReplacedByTheDefault) {
  mainframe.paintprog = "nosuchpaint";
  print();
  // No image editor on the private search path: the settings file's default, which fails too.
  const std::string fallback = defaultpaintprog();
  EXPECT_EQ(started(), (std::vector<std::vector<std::string>>{{"nosuchpaint", image()}, {fallback, image()}}));
  EXPECT_EQ(mainframe.paintprog, fallback);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"PaintBrush File not found"});
  EXPECT_EQ(displaywin.rebuildgdi, 1);
}

}  // namespace
}  // namespace frametest
