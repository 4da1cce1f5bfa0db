// The display window's contour-value, screen-image and print commands: the levels held or none, the images read back
// by the file formats' own decoders (also across file systems), cancelled and failed saves, and the image handed to
// the paint program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/colourtable.h"
#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/servicestestutil.h"
#include "dataedit/editwindow.h"
#include "display/readifileitestutil.h"
#include "display/screencommands.h"
#include "draw/draw.h"
#include "draw/imagedecode.h"
#include "platform/uitest_fixture.h"
#include "settings/displaysettings.h"
#include "state/mainframe.h"

namespace {

namespace hl = plat::headless;

// Key-down messages the window under test received.
std::vector<unsigned>& keysdown() {
  // A window procedure is a plain function and cannot reach the fixture, so the keys are kept in a
  // static here. It outlives a test, which is why SetUp empties it.
  static std::vector<unsigned> keys;
  return keys;
}
plat::LResult keyproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::kMsgKeyDown) keysdown().push_back(static_cast<unsigned>(wp));
  // Key messages are recorded and still passed on, so the window keeps its default handling of
  // every message.
  return plat::defwindowproc(w, msg, wp, lp);
}

// What the paint program was handed.
std::vector<std::string>& printed() {
  static std::vector<std::string> images;
  return images;
}
// Stands in for the paint program through the screenprinter hook: it notes the path it is given
// and starts nothing.
void recordprint(plat::Window, const std::string& image) { printed().push_back(image); }

const plat::Colour kRed = plat::rgb(255, 0, 0);
const plat::Colour kWhite = plat::rgb(255, 255, 255);

// A 240 by 160 window on a white background, with the global mainframe and dispset pointed at
// scratch folders for the length of a test. The buffer folder takes the working image, the work
// folder is the display's working folder, and the data folder serves as KALVORIN_HOME. Commands
// run directly on w and win; the tests then look at the transcript, the recorded keys, the pixels
// and the files left behind.
class ScreenCommands : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    plat::WindowClass wc;
    wc.name = "ScreenTestWindow";
    wc.proc = &keyproc;
    wc.background = plat::stockbrush(plat::StockBrush::white);
    ASSERT_TRUE(plat::registerclass(wc));
    win = plat::createwindow("ScreenTestWindow", "display", plat::kStyleVisible, 0, 0, 240, 160);
    ASSERT_NE(win, nullptr);
    // Messages queued by the creation are delivered first, so that the lists cleared next hold
    // what the test itself causes.
    hl::dispatchpending();
    keysdown().clear();
    printed().clear();
    // The copy must be taken before the two paths below are overwritten, since TearDown puts it
    // back for later tests.
    saved = mainframe;
    mainframe.bufferdir = buffer.path() + "/";
    mainframe.workfiles.pcxfile = buffer.file("temp.pcx");
    home.emplace("KALVORIN_HOME", data.path().c_str());
    // dispset is global too: a colour mode set by an earlier test would otherwise change the file
    // name offered for contour values.
    dispset = DisplaySettings();
    ASSERT_EQ(commitdisplaystate(w, readitest::capacity()), 0);
    std::snprintf(w.workdir, sizeof w.workdir, "%s", work.path().c_str());
    hl::cleartranscript();
  }
  void TearDown() override {
    releasedisplaystate(w);
    // The hook is global, so it is cleared here even though a single test sets it.
    screenprinter = nullptr;
    mainframe = saved;
    home.reset();
    UiFixture::TearDown();
  }
  // Fills x 50 to 89 and y 40 to 69. The checks rely on these bounds: (60, 50) lies inside, (95,
  // 50) just past the right edge and (10, 10) well outside.
  void paintred() {
    plat::Dc dc = plat::getdc(win);
    for (int y = 40; y < 70; ++y)
      for (int x = 50; x < 90; ++x) plat::setpixel(dc, x, y, kRed);
    plat::releasedc(win, dc);
  }
  static std::vector<std::string> boxtexts() { return hl::texts(plat::EventKind::messagebox); }
  static size_t beeps() { return hl::entries(plat::EventKind::beep).size(); }
  // Names of what is left in the buffer folder; an empty list means that the working image was
  // moved away or deleted.
  std::vector<std::string> bufferfiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(buffer.path())) names.push_back(e.path().filename().string());
    return names;
  }
  // The red patch and white around it, in an image decoded from its file.
  static void showsthepatch(const imagedecode::Image& im) {
    ASSERT_EQ(im.w, 240);
    // The height must take in the patch, whose last row is 69. A failed ASSERT leaves this helper,
    // not the calling test.
    ASSERT_GT(im.h, 70);
    EXPECT_EQ(im.at(60, 50), kRed);
    EXPECT_EQ(im.at(10, 10), kWhite);
    EXPECT_EQ(im.at(95, 50), kWhite);
  }

  plat::Window win = nullptr;
  DisplayWindowState w;
  MainFrame saved;
  servicestest::ScratchFolder buffer, work, data;
  std::optional<servicestest::EnvGuard> home;
};

// ---- 208 -----------------------------------------------------------------------------------------

TEST_F(ScreenCommands, ContourValuesNeedLevelsHeld) {
  // Created, nothing read: ncontour counts the colour classes but no level exists.
  w.ncontour = nclasses(1);
  struct Case {
    int mdata;
    int ncontour;
  } const cases[] = {{0, 16}, {40, 0}};  // nothing read; a cancelled contour choice
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mdata);
    hl::cleartranscript();
    w.mdata = c.mdata;
    w.ncontour = c.ncontour;
    EXPECT_EQ(screencommand(w, win, kCmdSaveContours), 0);
    // The command is recorded as current even when it is refused.
    EXPECT_EQ(w.curcmd, kCmdSaveContours);
    EXPECT_EQ(beeps(), 1u);
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No contour values to save.");
    EXPECT_EQ(boxes[0].caption, "Message");
    // The mask keeps the icon bits, so the button flags of the box do not matter.
    EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, plat::kMbIconWarning);
    EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  }
}

TEST_F(ScreenCommands, ContourValuesSavedFromTheWorkingFolderReadBack) {
  w.mdata = 40;
  w.ncontour = 16;
  // The steps grow from level to level (5.5, 9.25, 14.125 and so on), so levels rebuilt from a
  // first value and a fixed interval would not match.
  for (int i = 0; i < 16; ++i) w.levels[i] = 12.5f * std::pow(1.3f, static_cast<float>(i)) - 7.0f;
  // Black and white: the ".vbw" name under the ".val" filter, in the working folder.
  dispset.colourmode = 2;
  hl::cancelfiledialog();
  screencommand(w, win, kCmdSaveContours);
  // ofnrec keeps the name and filters offered even after a cancel, so they can be checked without
  // writing a file.
  EXPECT_EQ(ofnrec.file, datafilepath("contour.vbw"));
  ASSERT_FALSE(ofnrec.filters.empty());
  EXPECT_EQ(ofnrec.filters[0].first, "Contour Files (*.val)");
  EXPECT_EQ(plat::currentfolder(), work.path() + "/");

  dispset.colourmode = 1;
  const std::string file = work.file("sixteen.val");
  hl::cleartranscript();
  hl::answerfiledialog(file);
  screencommand(w, win, kCmdSaveContours);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Contour values saved in file\n" + file + "."});
  registercontourtemplates();
  plat::DialogAnswer a;
  a.clicks = {165};  // "Read contour values from file"
  a.press = plat::kIdOk;
  // Both answers are queued before the call, because choosecontour opens the choice box and then
  // the file dialog before it returns.
  hl::answerdialog(kContourChoiceBox, a);
  hl::answerfiledialog(file);
  float read[kMaxLevels] = {};
  ASSERT_EQ(choosecontour(1, 100, read, 1, win), 16) << hl::transcripttext();
  // Half a unit in the second decimal, plus a small relative share for float rounding: about
  // 0.0056 for the largest level, near 633.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(read[i], w.levels[i], 0.005 + 1e-6 * std::fabs(w.levels[i])) << i;
}

// ---- 536 and 537 ---------------------------------------------------------------------------------

TEST_F(ScreenCommands, ImagesHoldTheClientAreaAndTheDisplayComesBack) {
  for (const bool bmp : {true, false}) {
    SCOPED_TRACE(bmp ? "bmp" : "pcx");
    const std::string target = work.file(bmp ? "shot.bmp" : "shot.pcx");
    // Painted again on each pass, because the previous image command left the window cleared.
    paintred();
    hl::cleartranscript();
    keysdown().clear();
    hl::answerfiledialog(target);
    screencommand(w, win, bmp ? kCmdScreenBmp : kCmdScreenPcx);
    const imagedecode::Bytes bytes = imagedecode::readfile(target);
    showsthepatch(bmp ? imagedecode::readbmp(bytes) : imagedecode::readpcx(bytes));
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"Screen image save in file\n" + target + "."});
    EXPECT_EQ(ofnrec.title, bmp ? "Output BMP File" : "Output PCX File");
    ASSERT_FALSE(ofnrec.filters.empty());
    EXPECT_EQ(ofnrec.filters[0].first, bmp ? "BMP Files (*.bmp)" : "PCX Files (*.pcx)");
    EXPECT_EQ(plat::currentfolder(), work.path() + "/");
    EXPECT_TRUE(bufferfiles().empty());
    EXPECT_EQ(hl::pixel(win, 60, 50), kWhite);  // cleared, then redrawn through the R key
    // Comparing the whole list shows that R arrived exactly once and no other key with it.
    EXPECT_EQ(keysdown(), std::vector<unsigned>{'R'});
    EXPECT_EQ(w.curcmd, -1) << "the image commands leave curcmd alone";
  }
}

TEST_F(ScreenCommands, ImagesOnAnotherFileSystem) {
  struct stat a, b;
  // A plain rename cannot cross file systems, so the case has meaning where /dev/shm is a
  // different device from the work folder.
  if (stat("/dev/shm", &b) != 0 || stat(work.path().c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char shm[] = "/dev/shm/kaldisplayXXXXXX";
  ASSERT_NE(mkdtemp(shm), nullptr);
  const std::string target = std::string(shm) + "/shot.bmp";
  paintred();
  hl::answerfiledialog(target);
  screencommand(w, win, kCmdScreenBmp);
  showsthepatch(imagedecode::readbmp(imagedecode::readfile(target)));
  EXPECT_TRUE(bufferfiles().empty());
  // This folder is not one of the fixture's scratch folders and has to be removed by hand.
  std::filesystem::remove_all(shm);
}

TEST_F(ScreenCommands, CancelledFailedOrUnwrittenImagesLeaveNoWorkFile) {
  // Cancel.
  paintred();
  // The image is written to the buffer folder before the dialog opens, so a cancel has a file to
  // delete.
  hl::cancelfiledialog();
  screencommand(w, win, kCmdScreenPcx);
  EXPECT_TRUE(bufferfiles().empty());
  EXPECT_TRUE(boxtexts().empty());
  EXPECT_EQ(keysdown(), std::vector<unsigned>{'R'});

  // A folder holds the chosen name: the move fails and is told, the folder kept.
  const std::string taken = work.file("taken.bmp");
  ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
  // A file inside makes the folder non-empty, so neither a rename over it nor a simple remove can
  // take its place.
  std::FILE* f = std::fopen((taken + "/inside.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  paintred();
  hl::cleartranscript();
  keysdown().clear();
  hl::answerfiledialog(taken);
  screencommand(w, win, kCmdScreenBmp);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Error in writing file " + taken + "!"});
  EXPECT_TRUE(plat::fileexists((taken + "/inside.txt").c_str()));
  EXPECT_TRUE(bufferfiles().empty());
  EXPECT_EQ(keysdown(), std::vector<unsigned>{'R'});

  // The image cannot be written: no dialog, no word, only the redraw.
  mainframe.workfiles.pcxfile = buffer.file("gone/temp.pcx");
  hl::cleartranscript();
  keysdown().clear();
  // The folder "gone" was never created, so the working image cannot be opened for writing.
  screencommand(w, win, kCmdScreenPcx);
  EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  EXPECT_TRUE(boxtexts().empty());
  EXPECT_EQ(keysdown(), std::vector<unsigned>{'R'});
}

// ---- 535 -----------------------------------------------------------------------------------------

TEST_F(ScreenCommands, PrintHandsTheBufferImageToThePaintProgram) {
  screenprinter = &recordprint;
  paintred();
  screencommand(w, win, kCmdPrintScreen);
  // The print command picks its own name in the buffer folder and stores it in pcxfile, replacing
  // the temp.pcx set up by the fixture.
  const std::string image = joinpath(mainframe.bufferdir, "temp.bmp");
  EXPECT_EQ(printed(), std::vector<std::string>{image});
  EXPECT_EQ(mainframe.workfiles.pcxfile, image);
  // Unlike the save commands, printing leaves the image in the buffer folder, where the paint
  // program has to find it.
  showsthepatch(imagedecode::readbmp(imagedecode::readfile(image)));
  EXPECT_EQ(hl::pixel(win, 60, 50), kRed) << "the display stays";
  EXPECT_EQ(w.curcmd, kCmdPrintScreen);
  EXPECT_EQ(w.rebuildgdi, 1);
  EXPECT_TRUE(boxtexts().empty());

  // No image written: told, nothing started, the tools rebuilt all the same.
  printed().clear();
  // Reset after the successful print, so the last check shows that the failing path sets the flag
  // itself.
  w.rebuildgdi = 0;
  mainframe.bufferdir = buffer.file("gone/");
  screencommand(w, win, kCmdPrintScreen);
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Error in writing file " + buffer.file("gone/temp.bmp") + "!"});
  EXPECT_EQ(w.rebuildgdi, 1);
}

}  // namespace
