// Printing and screen images of the Cylindrical Sections Window: the paint program started on the buffer folder's image
// (its fall-back kept as the setting, an image that cannot be written starting nothing), and the BMP and PCX images
// read back by the formats' own decoders, replacing a file, failing to move and cancelled.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cyldisplay/cylwindowstate.h"
#include "data/colourtable.h"
#include "data/filedialogs.h"
#include "display/screencommands.h"
#include "draw/draw.h"
#include "draw/imagedecode.h"
#include "frame/cylwindowfixture.h"
#include "frame/mainframe.h"
#include "platform/system.h"
#include "state/mainframe.h"

namespace frametest {
namespace {

using Argv = std::vector<std::string>;

std::vector<Argv>& startedargv() {
  static std::vector<Argv> seen;
  return seen;
}
// A paint program of this name starts; every other name is missing (code 2).
const char* const kPaint = "mypaint";
int recordstart(const Argv& argv) {
  startedargv().push_back(argv);
  return argv[0] == kPaint ? plat::kStarted : 2;
}

class CylScreen : public CylWindowFixture {
 protected:
  void SetUp() override {
    CylWindowFixture::SetUp();
    startedargv().clear();
    framestartprogram = &recordstart;
    d = open();
    ASSERT_TRUE(plat::iswindow(d));
    hl::cleartranscript();
  }
  void windowcommand(int id) {
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(static_cast<unsigned>(id), 0), 0);
    hl::dispatchpending();
  }
  // Patches of eight colours of the window's palette, drawn with its brushes.
  void paintpatches() {
    plat::Dc dc = plat::getdc(d);
    for (int k = 0; k < 8; ++k) {
      plat::selectobject(dc, dispset.brushes[2 * k + 1]);
      plat::selectobject(dc, dispset.pens[2 * k]);
      plat::rectangle(dc, 20 + 30 * k, 40 + 7 * k, 45 + 30 * k, 90 + 7 * k);
    }
    plat::releasedc(d, dc);
  }
  // Every pixel of the decoded image is the window's.
  void equalswindow(const imagedecode::Image& im) const {
    plat::Rect r;
    plat::getclientrect(d, &r);
    ASSERT_EQ(im.w, r.width());
    ASSERT_EQ(im.h, r.height());
    int wrong = 0;
    for (int y = 0; y < im.h; ++y)
      for (int x = 0; x < im.w; ++x)
        if (im.at(x, y) != hl::pixel(d, x, y) && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y;
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(im.at(30, 60), plat::rgb(255, 255, 255)) << "the patches are in the image";
  }
  // The work files in the buffer folder (the run's hidden lock file is none).
  std::vector<std::string> bufferfiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(mainframe.bufferdir))
      if (e.path().filename().string()[0] != '.') names.push_back(e.path().filename());
    return names;
  }
  std::string image() const { return mainframe.bufferdir + "temp.bmp"; }

  plat::Window d = nullptr;
};

// ---- 535 -----------------------------------------------------------------------------------------

TEST_F(CylScreen, PrintHandsTheWindowsImageToThePaintProgram) {
  mainframe.paintprog = kPaint;
  paintpatches();
  windowcommand(kCmdPrintScreen);
  EXPECT_EQ(startedargv(), (std::vector<Argv>{{kPaint, image()}}));
  equalswindow(imagedecode::readbmp(imagedecode::readfile(image())));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_EQ(mainframe.workfiles.pcxfile, image()) << "the image commands write there from now on";
  EXPECT_EQ(cylwin.curcmd, kCmdPrintScreen);
  EXPECT_NE(hl::pixel(d, 30, 60), plat::rgb(255, 255, 255)) << "the display stays";
  EXPECT_EQ(cylwin.repaintpend, 1);
  plat::invalidaterect(d, nullptr, false);
  hl::dispatchpending();
  EXPECT_EQ(cylwin.repaintpend, 0);
}

TEST_F(CylScreen, AMissingPaintProgramIsReplacedByTheDefaultWhichIsKept) {
  mainframe.paintprog = "nosuchpaint";
  windowcommand(kCmdPrintScreen);
  const std::string fallback = defaultpaintprog();
  ASSERT_NE(fallback, "nosuchpaint");
  EXPECT_EQ(startedargv(), (std::vector<Argv>{{"nosuchpaint", image()}, {fallback, image()}}));
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxes[0].text, "PaintBrush File not found");
  EXPECT_EQ(boxes[0].caption, "Error Message");
  EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, plat::kMbIconWarning);
  EXPECT_EQ(mainframe.paintprog, fallback);
  EXPECT_EQ(cylwin.repaintpend, 1);
  // kalvorin.ini keeps the name that was tried last.
  ASSERT_TRUE(writeprogramsettings(mainframe));
  EXPECT_NE(slurp(mainframe.inifile).find("paint=" + fallback + "\n"), std::string::npos) << slurp(mainframe.inifile);
}

TEST_F(CylScreen, AnImageThatCannotBeWrittenStartsNothing) {
  mainframe.paintprog = kPaint;
  mainframe.bufferdir = home.file("gone/");
  windowcommand(kCmdPrintScreen);
  EXPECT_TRUE(startedargv().empty());
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Error in writing file " + home.file("gone/temp.bmp") + "!"});
  EXPECT_EQ(cylwin.repaintpend, 1);
}

// ---- 536 and 537 ---------------------------------------------------------------------------------

TEST_F(CylScreen, ImagesReplaceAnExistingFileFromTheStartFolder) {
  const std::string out = tmp.file("out");
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  std::snprintf(cylwin.startoutdir, sizeof cylwin.startoutdir, "%s/", out.c_str());
  for (const bool bmp : {true, false}) {
    SCOPED_TRACE(bmp ? "bmp" : "pcx");
    const std::string target = out + (bmp ? "/shot.bmp" : "/shot.pcx");
    spit(target, "an older file");
    paintpatches();
    hl::cleartranscript();
    plat::setcurrentfolder(tmp.path().c_str());
    hl::answerfiledialog(bmp ? "shot.bmp" : "shot.pcx");  // in the folder the dialog opens in
    hl::answermessagebox(plat::kIdYes);                   // replace it
    windowcommand(bmp ? kCmdScreenBmp : kCmdScreenPcx);
    // Compared with the window before the redraw cleared it: draw the patches again.
    paintpatches();
    const imagedecode::Bytes bytes = imagedecode::readfile(target);
    equalswindow(bmp ? imagedecode::readbmp(bytes) : imagedecode::readpcx(bytes));
    EXPECT_EQ(boxtexts(), (std::vector<std::string>{target + " already exists.\nDo you want to replace it?",
                                                    "Screen image save in file\n" + target + "."}));
    EXPECT_EQ(ofnrec.title, bmp ? "Output BMP File" : "Output PCX File");
    ASSERT_FALSE(ofnrec.filters.empty());
    EXPECT_EQ(ofnrec.filters[0].first, bmp ? "BMP Files (*.bmp)" : "PCX Files (*.pcx)");
    EXPECT_EQ(plat::currentfolder(), plat::datafolder()) << "the data folder is current again";
    EXPECT_TRUE(bufferfiles().empty());
    EXPECT_EQ(cylwin.curcmd, 0) << "the image commands leave curcmd alone";
  }
}

TEST_F(CylScreen, AFailedMoveLeavesTheTargetAndCancelDeletesTheImage) {
  // A folder holds the chosen name: the move fails and is told, the folder kept.
  const std::string taken = tmp.file("taken.bmp");
  ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
  spit(taken + "/inside.txt", "kept");
  paintpatches();
  hl::answerfiledialog(taken);
  windowcommand(kCmdScreenBmp);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Error in writing file " + taken + "!"});
  EXPECT_EQ(slurp(taken + "/inside.txt"), "kept");
  EXPECT_TRUE(bufferfiles().empty());
  EXPECT_EQ(hl::pixel(d, 30, 60), plat::rgb(255, 255, 255)) << "cleared, nothing to redraw";

  // Cancel: no file, no word, no image left behind.
  for (const int id : {kCmdScreenBmp, kCmdScreenPcx}) {
    paintpatches();
    hl::cleartranscript();
    hl::cancelfiledialog();
    windowcommand(id);
    EXPECT_EQ(hl::entries(plat::EventKind::filedialog).size(), 1u);
    EXPECT_TRUE(boxtexts().empty());
    EXPECT_TRUE(bufferfiles().empty()) << id;
  }
}

}  // namespace
}  // namespace frametest
