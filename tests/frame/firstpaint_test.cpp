// The first paint of the main window: its fonts, palette, pens and brushes on the surface, the progress windows, the start notices with this machine's figures, and their release at shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/capacities.h"
#include "data/progress.h"
#include "frame/paintfixture.h"
#include "platform/core.h"
#include "platform/modalui.h"
#include "data/servicestestutil.h"

namespace frametest {
namespace {

using FirstPaint = PaintFixture;

// Height of an Arial font of the given size as the layer measures it.
int arialheight(plat::Dc dc, int size) {
  plat::Font f = plat::createfont("Arial", size, 500);
  plat::Font old = plat::selectobject(dc, f);
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  plat::selectobject(dc, old);
  plat::deleteobject(f);
  return tm.height;
}

TEST_F(FirstPaint, MakesFontsByTheClientHeightAndTheColoursOfTheTable) {
  for (int height : {520, 521}) {
    SCOPED_TRACE(height);
    ASSERT_EQ(registerframeclasses(), 0);
    plat::Window w = createmain();
    ASSERT_NE(w, nullptr);
    // A window whose client area is exactly this high, painted for the first time.
    plat::Rect frame;
    plat::getwindowrect(w, &frame);
    const int extra = frame.height() - clientrect(w).height();
    plat::showwindow(w, plat::kShowNormal);
    plat::movewindow(w, 0, 0, 800, height + extra);
    plat::updatewindow(w);
    ASSERT_EQ(mainframe.lastcmd, 0);
    ASSERT_EQ(clientrect(w).height(), height);
    EXPECT_EQ(mainframe.clientheight, height);

    plat::Dc dc = plat::getdc(w);
    ASSERT_NE(arialheight(dc, 14), arialheight(dc, 16));
    EXPECT_EQ(dispset.charheight, arialheight(dc, height > 520 ? 16 : 14));

    // Every brush and pen fills and outlines in its entry of the colour table.
    for (int i = 0; i < kToolCount; ++i) {
      SCOPED_TRACE(i);
      const int x = 10 + 12 * i, y = 10;
      plat::selectobject(dc, dispset.framebrushes[i]);
      plat::selectobject(dc, dispset.framepens[i]);
      plat::rectangle(dc, x, y, x + 10, y + 10);
      EXPECT_EQ(hl::pixel(w, x, y), dispset.colourtable[i]);          // outline
      EXPECT_EQ(hl::pixel(w, x + 5, y + 5), dispset.colourtable[i]);  // inside
    }
    // The dashed pen: dashes in colour 24, gaps left white.
    plat::selectobject(dc, dispset.dashpen);
    plat::moveto(dc, 10, 40);
    plat::lineto(dc, 210, 40);
    int dash = 0, gap = 0;
    for (int x = 10; x < 210; ++x) {
      const plat::Colour c = hl::pixel(w, x, 40);
      if (c == dispset.colourtable[kBlackPenIndex]) ++dash;
      else if (c == plat::kWhite) ++gap;
    }
    EXPECT_GT(dash, 50);
    EXPECT_GT(gap, 20);
    EXPECT_EQ(dash + gap, 200);
    plat::destroywindow(w);
  }
}

TEST_F(FirstPaint, PutsTheProgressWindowsOnTheBottomEdge) {
  plat::Window w = showmain();
  const plat::Rect client = clientrect(w);
  plat::Point origin = plat::clienttoscreen(w, {0, 0});
  auto place = [&](const ProgressWindow& p) {
    plat::Rect r;
    EXPECT_TRUE(plat::getwindowrect(p.wnd, &r));
    return plat::Rect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
  };
  ASSERT_NE(statuswnd.wnd, nullptr);
  ASSERT_NE(quitwnd.wnd, nullptr);
  ASSERT_NE(nextwnd.wnd, nullptr);
  const plat::Rect status = place(statuswnd), quit = place(quitwnd), next = place(nextwnd);
  for (const plat::Rect& r : {status, quit, next}) {
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(r.height(), mainframe.lineheight + 3);
  }
  EXPECT_EQ(status.left, 0);
  EXPECT_EQ(quit.right, client.right);
  EXPECT_EQ(next.right, quit.left - 1);
  EXPECT_LT(status.right, next.left);
  EXPECT_EQ(plat::getparent(statuswnd.wnd), w);
  EXPECT_FALSE(plat::iswindowvisible(statuswnd.wnd));  // until a computation shows them
  EXPECT_STREQ(currentstatustext(), "Inversion status window");
  // The fixed-width font they are measured with stays selected.
  plat::TextMetrics tm;
  plat::gettextmetrics(plat::getdc(w), &tm);
  EXPECT_EQ(mainframe.lineheight, tm.height + tm.externalleading);
}

// The start notices with the figures of the replaced memory, disk and screen.
TEST_F(FirstPaint, StartNoticesCarryThisMachinesFigures) {
  struct Case {
    const char* id;
    int screenwidth;
    double diskmb;
    bool supportfile;
    std::vector<std::string> captions;
  } const cases[] = {
      {"roomy, support files there", 1024, 100.0, true, {"System Resources"}},
      {"support file missing", 1024, 100.0, false, {"System Resources", "Warning"}},
      // 64 MB of memory leave 62 MB of budget, more than the disk then.
      {"15.9 MB of disk", 1024, 15.9, true, {"System Resources", "Disk space warning", "Memory Warning"}},
      {"16.0 MB of disk", 1024, 16.0, true, {"System Resources", "Memory Warning"}},
      {"disk as large as the budget", 1024, 62.0, true, {"System Resources"}},
      {"disk just below the budget", 1024, 61.9, true, {"System Resources", "Memory Warning"}},
      {"699 pixels wide", 699, 100.0, true, {"System Resources"}},
      {"700 pixels wide", 700, 100.0, true, {"System Resources"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    mainframe = MainFrame{};
    hl::cleartranscript();
    hl::setscreensize(c.screenwidth, 768);
    hl::setdiskfree(static_cast<int64_t>(c.diskmb * kMB));
    const std::string support = home.path() + "/gradpdi.10";
    if (c.supportfile) spit(support, "support");
    else plat::deletefile(support.c_str());

    plat::Window w = showmain();
    EXPECT_EQ(boxcaptions(), c.captions) << hl::transcripttext();
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_FALSE(boxes.empty());

    // The start message, figure by figure (64 MB of memory less 2 MB).
    const plat::Rect client = clientrect(w);
    ASSERT_EQ(client.width(), c.screenwidth);
    char disk[32];
    std::snprintf(disk, sizeof disk, "%.1f", c.diskmb);
    const std::string want =
        "Total Physical Memory 64.0 Megabytes\nFree Physical Memory 62.0 Megabytes\nFree Disk Space " +
        std::string(disk) + " Megabytes\nin drive " + mainframe.bufferdir + ".\nScreen view area " +
        std::to_string(client.width()) + " by " + std::to_string(client.height()) + "\n" +
        (c.screenwidth < 700 ? "!!Change to the 800x600 graphics mode!!\n" : "") +
        "The maximum number of data points\nyou can process at a single time is " +
        std::to_string(capacities.maxdatamem) + ".\nMaximum number of electrodes is " +
        std::to_string(capacities.maxelec) + ".\n" + mainframe.winversion + "\n\n";
    EXPECT_EQ(boxes[0].text, want);
    EXPECT_EQ(boxes[0].flags, plat::kMbOk | plat::kMbIconInformation);
    for (size_t i = 1; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].flags, plat::kMbOk | plat::kMbIconWarning);

    for (const plat::TranscriptEntry& b : boxes) {
      if (b.caption == "Disk space warning") {
        EXPECT_EQ(b.text,
                  "The amount of free hard disk space is\nonly 15.9 megabytes. This is not sufficient!\n"
                  "Please quit and clear some hard disk space.");
      } else if (b.caption == "Warning") {
        // The data folder is KALVORIN_HOME.
        EXPECT_EQ(b.text, "Hello, I cannot find the file\n" + support +
                              "!\nPlease run vorandel from the File menu\nto generate the support files in the\n"
                              "data folder " + home.path() + "/");
      }
    }
    // The settings file was read after the notices; nothing waited.
    EXPECT_EQ(mainframe.iniread, 1);
    EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
    plat::destroywindow(w);
  }
}

// The display this platform reports has 2^24 colours; the warning for few
// colours is checked on the notices themselves.
TEST(StartNotices, FewColoursWarnOnlyWithoutACommandLine) {
  struct Case {
    int colours;
    bool commandline;
    bool warned;
  } const cases[] = {
      {16, false, true}, {254, false, true}, {255, false, false}, {256, false, false}, {16, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colours) + (c.commandline ? " with a command line" : ""));
    StartFigures f;
    f.diskmb = 100;
    f.limitmb = 10;
    f.numcolours = c.colours;
    f.commandline = c.commandline;
    const std::vector<StartNotice> notices = startnotices(f);
    ASSERT_EQ(notices.size(), c.warned ? 2u : 1u);
    if (c.warned) {
      EXPECT_EQ(notices[1].caption, "Graphics Mode Warning");
      EXPECT_EQ(notices[1].text,
                "If you are using Windows in the 16 colour\nstandard VGA graphics mode, please change\n"
                "to the 256 colour SVGA graphics mode.\nOtherwise, the colours used in drawing the\n"
                "sections might look a bit odd!");
    }
  }
}

// With a batch file on the command line nothing may wait for an answer:
// each notice is the self-closing message dialog, which pauses on the
// replaced clock.
TEST_F(FirstPaint, WithACommandLineTheNoticesCloseThemselves) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  const std::string batch = home.file("jobs.bth");
  spit(batch, "1\n");
  takecommandline({batch}, "/", mainframe);
  hl::setdiskfree(static_cast<int64_t>(15.9 * kMB));
  const uint32_t before = plat::tickcount();
  showmain();

  EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty()) << hl::transcripttext();
  const std::vector<plat::TranscriptEntry> dialogs = hl::entries(plat::EventKind::dialog);
  ASSERT_EQ(dialogs.size(), 4u) << hl::transcripttext();
  for (const plat::TranscriptEntry& d : dialogs) EXPECT_EQ(d.caption, kMesspDiaBox);
  EXPECT_EQ(plat::tickcount() - before, 4u * kMessageDelayMs);
  const std::vector<std::string> drawn = hl::texts(plat::EventKind::text);
  for (const std::string& line :
       {std::string("Free physical memory is 62.0 MB."), std::string("Maximum number of data points you"),
        "can process at a single time is " + std::to_string(capacities.maxdatamem) + ".",
        std::string("Free disk space is only 15.9 MB!"), std::string("Free disk space is less than memory."),
        std::string("You might run out of disk space."), std::string("Please clear some disk space."),
        std::string("Cannot find the file gradpdi.10 in"), home.path() + "/",
        std::string("Please run vorandel to create the support files.")})
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), line), drawn.end()) << line;
  // Then the batch run starts.
  EXPECT_EQ(batchrecord().batchline, std::vector<int>{1});
}

TEST_F(FirstPaint, ShutDownReleasesWhatTheFirstPaintMade) {
  plat::Window w = showmain();
  std::vector<const void*> made = {dispset.framepalette, dispset.dashpen, dispset.textfont, dispset.symbolfont};
  for (int i = 0; i < kToolCount; ++i) {
    made.push_back(dispset.framebrushes[i]);
    made.push_back(dispset.framepens[i]);
  }
  for (const void* p : made) ASSERT_TRUE(plat::liveobject(p));
  plat::destroywindow(w);
  for (const void* p : made) EXPECT_FALSE(plat::liveobject(p));
}

// The main window at 1024 x 768 after its first paint, and each start notice
// drawn over it as the user sees it; the images are kept in the build
// folder's "screens" to be looked at.
TEST_F(FirstPaint, StartScreenAt1024x768) {
  hl::setdiskfree(static_cast<int64_t>(15.9 * kMB));
  plat::Window w = showmain();
  const std::string folder = KAL_BINARY_DIR "/screens/";
  ASSERT_TRUE(plat::createfolder(folder.c_str()));
  EXPECT_TRUE(hl::savebmp(w, (folder + "kalvorin_firstpaint.bmp").c_str()));

  struct Seen {
    plat::Rect box, text;
  };
  static Seen seen;
  static std::string image;
  struct Probe {
    static plat::LResult proc(plat::Window pw, unsigned msg, plat::WParam wp, plat::LParam lp) {
      if (msg == plat::kMsgUser) {
        plat::Window box = plat::findwindow("#dialog");
        plat::getwindowrect(box, &seen.box);
        plat::getwindowrect(plat::getdlgitem(box, 21), &seen.text);
        plat::headless::savescreenbmp(image.c_str());
      }
      return plat::defwindowproc(pw, msg, wp, lp);
    }
  };
  plat::WindowClass wc;
  wc.name = "FramePaintProbe";
  wc.proc = &Probe::proc;
  plat::registerclass(wc);
  plat::Window probe = plat::createwindow("FramePaintProbe", "probe", 0, 0, 0, 10, 10);

  int n = 0;
  for (const plat::TranscriptEntry& b : hl::entries(plat::EventKind::messagebox)) {
    SCOPED_TRACE(b.caption);
    seen = Seen{};
    image = folder + "kalvorin_notice" + std::to_string(++n) + ".bmp";
    plat::postmessage(probe, plat::kMsgUser, 0, 0);
    script("key Enter\n");
    plat::modalmessagebox(w, b.text.c_str(), b.caption.c_str(), b.flags);
    // Nothing of the box or its text lies off the screen or outside the box.
    EXPECT_GE(seen.box.left, 0);
    EXPECT_GE(seen.box.top, 0);
    EXPECT_LE(seen.box.right, 1024);
    EXPECT_LE(seen.box.bottom, 768);
    EXPECT_GE(seen.text.left, seen.box.left);
    EXPECT_LE(seen.text.right, seen.box.right);
    EXPECT_GE(seen.text.top, seen.box.top);
    EXPECT_LE(seen.text.bottom, seen.box.bottom);
    // Every line of the text has room in the text field.
    const std::string body = b.text.substr(0, b.text.find_last_not_of('\n') + 1);
    const int lines = static_cast<int>(std::count(body.begin(), body.end(), '\n')) + 1;
    EXPECT_GE(seen.text.height(), lines * 10);
  }
  EXPECT_EQ(n, 4);  // start message, disk, memory, support file
  plat::destroywindow(probe);
}

}  // namespace
}  // namespace frametest
