// The Cylindrical Sections Window opened by 519 and 2519: the first paint and its reading, the results set-up by kind of file, the layout and the resize warnings, closing with the output-folder question, a failed creation, the save of an edited data set and the tools after printing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "cyldisplay/cylwindowstate.h"
#include "data/colourtable.h"
#include "data/reader.h"
#include "data/readertestutil.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "cyldisplay/cylreadtestutil.h"
#include "frame/cylwindowfixture.h"
#include "frame/editedfile.h"
#include "platform/memory.h"
#include "state/mainframe.h"

namespace frametest {
namespace {

// The tests compare message boxes with this text as a whole, so its line breaks count as much as
// its words.
const char* const kWelcome =
    "Welcome to Display Sections Window\nAfter viewing the pseudosections,\nclick Exit to return to the Main Menu.";

class CylWindowTest : public CylWindowFixture {
 protected:
  // Writes a results file with niter iterations and returns its path; the tests then expect
  // cylwin.res.nitfile to be the same number. A second call with the same name writes to the same
  // path.
  std::string wenner(int niter, const std::string& name = "line.inv") {
    const std::string path = home.file(name);
    WennerResults r;
    r.write(path, niter);
    return path;
  }
  // The ring count is part of the file name, so core1.inv and core3.inv can stand side by side
  // within one test.
  std::string cylinder(int rings) {
    const std::string path = home.file("core" + std::to_string(rings) + ".inv");
    writecylinder(path, rings);
    return path;
  }
};

TEST_F(CylWindowTest, FirstPaintWelcomesReadsTheRecentFileAndHoldsTheMainMenu) {
  const std::string path = wenner(2);
  mainframe.recentfile = path;
  // Tracing is on only while the window opens and the file is emptied first, so the comparison
  // below can ask for the whole content of the trace file.
  traceflag = 1;
  spit(tracefile, "");
  const plat::Window d = open();
  traceflag = 0;
  EXPECT_EQ(slurp(tracefile),
            "Inside display sip-create\nInside display sip-start arrays\nInside display sip-end arrays\n");
  EXPECT_EQ(plat::classname(d), "ChildWind2");
  EXPECT_EQ(plat::windowtext(d), std::string(kProgramTitle) + " - Display Cylindrical Sections Window");
  EXPECT_EQ(plat::getparent(d), w);
  const auto& t = hl::transcript();
  // Positions in the transcript, with -1 for not found. Comparing them proves the order: first the
  // welcome box, then the reading message, then at least one more text on the window.
  long welcome = -1, reading = -1, last = -1;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == plat::EventKind::messagebox && t[i].text == kWelcome) welcome = static_cast<long>(i);
    if (t[i].kind == plat::EventKind::text && t[i].window == d) {
      if (t[i].text == "Reading most recent file " + path) reading = static_cast<long>(i);
      last = static_cast<long>(i);
    }
  }
  ASSERT_GE(welcome, 0) << hl::transcripttext();
  ASSERT_GT(reading, welcome) << hl::transcripttext();
  ASSERT_GT(last, reading);
  // The last text drawn on the window is the one that must be green; the colours of the earlier
  // ones are not looked at.
  EXPECT_EQ(t[static_cast<size_t>(last)].colour, plat::rgb(0, 255, 0));
  EXPECT_EQ(cylwin.res.mdata, 24);
  EXPECT_EQ(cylwin.res.nitfile, 2);
  EXPECT_EQ(cylwin.curcmd, 0);
  EXPECT_EQ(std::string(cylwin.startoutdir), mainframe.outputdir);
  // A main-menu command is refused while the window is open.
  ASSERT_EQ(mainframe.modeactive, 1);
  hl::cleartranscript();
  command(201);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Please press ESC or Q\nto exit the current mode"});
  // The first pass closes the window opened above with Escape. That destroys it, so the pass for Q
  // has to open a window of its own.
  for (unsigned k : {unsigned{plat::kKeyEscape}, unsigned{'Q'}}) {
    const plat::Window x = k == 'Q' ? open() : d;
    key(x, k);
    EXPECT_FALSE(plat::iswindow(x)) << k;
    EXPECT_EQ(mainframe.modeactive, 0) << k;
  }
}

TEST_F(CylWindowTest, WithoutARecentFileOnlyTheWelcome) {
  const plat::Window d = open();
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kWelcome});
  EXPECT_TRUE(textson(d).empty());
  EXPECT_EQ(cylwin.res.mdata, 0);
}

// True when a message box said that the model's blocks do not fit the electrodes.
bool refusedblocks() {
  // Looks for a part of the text only, so the rest of the box may vary without breaking the tests
  // that ask.
  for (const std::string& b : hl::texts(plat::EventKind::messagebox))
    if (b.find("do not fit its electrodes") != std::string::npos) return true;
  return false;
}

// The largest distance from the centre of the 8 polygon points of block b (1-based).
float outerradius(int b) {
  // Starting from 0 makes a block whose points are all at the origin give exactly 0, which is how
  // the one-ring test sees that no polygons were made.
  float r = 0;
  for (int k = 0; k < 8; ++k) {
    // The points lie block after block, eight to a block: block 1 has the indices 0 to 7, block 25
    // starts at 8 * 24 = 192.
    const size_t at = static_cast<size_t>(8 * (b - 1) + k);
    r = std::max(r, std::hypot(cylwin.cylpolyx[at], cylwin.cylpolyy[at]));
  }
  return r;
}

// Three files go through the one global cylwin. The window is destroyed between them, so that each
// file is read by the first paint of a new window.
TEST_F(CylWindowTest, ResultsSetUpOfCylinderFiles) {
  // One ring: no polygons, the blocks of the file.
  openon(cylinder(1));
  ASSERT_EQ(cylwin.res.cylflag, 1) << hl::transcripttext();
  EXPECT_EQ(cylwin.res.nlayers, 1);
  EXPECT_EQ(cylwin.res.nblocks, 24);
  EXPECT_EQ(outerradius(1), 0.0f);
  EXPECT_EQ(dispset.modeldisplay, 1);
  plat::destroywindow(cylinderwindow());
  // Three rings: two blocks per spacing round the ring, each ring's outer
  // edge at its radius (the first at the cylinder's surface).
  openon(cylinder(3));
  const int iss = cylwin.res.iss;
  ASSERT_EQ(iss, 12);
  // Two blocks per electrode spacing on 12 electrodes make 24 to a ring, and 72 for the three
  // rings.
  EXPECT_EQ(cylwin.res.nblocks, 2 * iss * 3);
  EXPECT_EQ(cylwin.nringblk, 24);
  // Blocks are numbered ring by ring: 1 and 24 are the first and last of the outer ring and must
  // both reach radius 1, while 25 opens the second ring and 49 the third.
  EXPECT_NEAR(outerradius(1), 1.0f, 1e-5);
  EXPECT_NEAR(outerradius(24), 1.0f, 1e-5);
  EXPECT_NEAR(outerradius(25), 0.6f, 1e-4);
  EXPECT_NEAR(outerradius(49), 0.4f, 1e-4);
  plat::destroywindow(cylinderwindow());
  // Rings of 6 blocks are not the ring layout of 12 electrodes: the model is
  // refused rather than read past the blocks the file holds.
  const std::string six = home.file("six.inv");
  writesipfile(six, {3, 0, 1, 6});
  openon(six);
  EXPECT_TRUE(refusedblocks()) << hl::transcripttext();
  // Refusing the model takes away its layers and blocks but leaves the 24 data, so the measured
  // values remain usable.
  EXPECT_EQ(cylwin.res.nlayers, 0);
  EXPECT_EQ(cylwin.res.nblocks, 0);
  EXPECT_EQ(cylwin.res.mdata, 24);
}

TEST_F(CylWindowTest, ResultsSetUpOfSurfaceFiles) {
  using cylreadtest::generalblock;
  using cylreadtest::head;
  using cylreadtest::pairrow;
  // 21 rows whose second argument cycles through 1, 2 and 3 and whose last runs from 100 to 120.
  std::string general;
  for (int i = 0; i < 21; ++i) general += pairrow(static_cast<float>(i), static_cast<float>(1 + i % 3), 0, 100.0f + i);
  // Pole-dipole rows "x,a,n,value" at 21 positions: forward n 1 and 2, reverse n -1.
  const auto poledipole = [](std::vector<int> ns) {
    // The head announces one row per position and n, so {1, 2} gives 21 * 2 = 42 rows, the mdata
    // expected of the forward case.
    std::string t = head("6\n", 21 * static_cast<int>(ns.size()));
    for (int i = 0; i < 21; ++i)
      for (int n : ns) {
        char line[64];
        // The value tells the n of its row: n = -1 gives 100 to 120, n = 1 gives 300 to 320 and n
        // = 2 gives 400 to 420. The first reverse row reads "0.00,1.00,-1.000,100.00".
        std::snprintf(line, sizeof line, "%d.00,1.00,%d.000,%d.00\n", i, n, 100 * (n + 2) + i);
        t += line;
      }
    return t;
  };
  struct Case {
    const char* id;
    std::string path;
    int pdreverse;  // before
    int mdata, nlayers, iss, ndisp, pdafter;
    SectionFlags flags;
    const char* box;  // the set-up's box, or none
  };
  const char* const notice =
      "Hello, this general array data\nset does not have inversion results.\nSo, there is nothing to display.";
  // The two pole-dipole cases start with pdreverse at the opposite of what they must end with, so
  // a set-up that left the flag alone would fail both. The general array clears the section flags,
  // while the unreadable file keeps the measured section although it has no data.
  const Case cases[] = {
      {"wenner", wenner(2), 0, 24, 2, 0, 3, 0, {1, 1, 1}, nullptr},
      {"general", textfile("gen.dat", head(generalblock(0), 21) + general), 0, 0, 0, 0, 0, 0, {0, 0, 0}, notice},
      {"reverse only", textfile("rev.dat", poledipole({-1})), 0, 21, 0, 0, 1, 1, {1, 0, 0}, nullptr},
      {"forward only", textfile("fwd.dat", poledipole({1, 2})), 1, 42, 0, 0, 1, 0, {1, 0, 0}, nullptr},
      {"unreadable", home.file("missing.inv"), 0, 0, 0, 0, 1, 0, {1, 0, 0}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    dispset.pdreverse = k.pdreverse;
    hl::cleartranscript();
    mainframe.recentfile = k.path;
    // The command only creates the window; the recent file is read by the first paint, which waits
    // for dispatchpending. A flag set between the two calls is therefore the one the set-up finds.
    command(519);
    dispset.pdreverse = k.pdreverse;  // the window clears it at creation; as a display command left it
    hl::dispatchpending();
    const CylDisplayState& r = cylwin.res;
    // A 0 in the table is not compared here; the two cases that have it, general and unreadable,
    // are checked by their id below.
    if (k.mdata > 0) { EXPECT_EQ(r.mdata, k.mdata); }
    if (std::string(k.id) == "general") {
      EXPECT_EQ(r.mdata, 0);
      EXPECT_EQ(r.iss, 0);
      EXPECT_EQ(r.nitfile, 0);
    }
    if (std::string(k.id) == "unreadable") { EXPECT_EQ(r.mdata, 0); }
    EXPECT_EQ(r.nlayers, k.nlayers);
    EXPECT_EQ(cylwin.ndisp, k.ndisp);
    EXPECT_EQ(cylwin.secflags.measured, k.flags.measured);
    EXPECT_EQ(cylwin.secflags.calculated, k.flags.calculated);
    EXPECT_EQ(cylwin.secflags.model, k.flags.model);
    EXPECT_EQ(dispset.pdreverse, k.pdafter);
    const std::vector<std::string> boxes = boxtexts();
    // The box is searched for among the others because the welcome is shown as well. When none is
    // expected the null pointer ends the condition before it could be compared with a string.
    const bool shown = k.box && std::find(boxes.begin(), boxes.end(), k.box) != boxes.end();
    EXPECT_EQ(shown, k.box != nullptr) << hl::transcripttext();
    plat::destroywindow(cylinderwindow());
  }
}

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

// Adds nothing to its base class; it gives the tests below a suite name of their own. Tests belong
// to the class they are written for, so those of the base do not run a second time.
class CylWindowLife : public CylWindowTest {};

TEST_F(CylWindowLife, CrossBoreholeFileShowsItsModelSectionAtTheSectionScale) {
  const std::string path = home.file("bore.inv");
  writeborehole(path);
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.boreflag, 1) << hl::transcripttext();
  ASSERT_EQ(cylwin.res.nitfile, 2);
  EXPECT_EQ(cylwin.secflags.measured, 0);
  EXPECT_EQ(cylwin.secflags.calculated, 0);
  EXPECT_EQ(cylwin.secflags.model, 1);
  EXPECT_EQ(cylwin.ndisp, 1);
  EXPECT_EQ(dispset.modeldisplay, 1);
  // The corners written span x 0.5 .. 2.5 and z 1 .. 4 unit spacings; the
  // layout's margins are 8 and 2 character widths.
  EXPECT_FLOAT_EQ(cylwin.maxdepth, 4.0f);
  // The expected scale comes from the same secscale call on the same window, so the test pins down
  // the ranges and margins handed to it and not the formula inside.
  plat::Dc dc = plat::getdc(d);
  SecScale sc;
  const float want = secscale(1.0f, 4.0f, 0.5f, 2.5f, 8 * cylwin.charw + 4, 2 * cylwin.charw, sc, d, dc);
  plat::releasedc(d, dc);
  EXPECT_FLOAT_EQ(cylwin.pxspac, want);
  // Two scales of zero would also be equal, so the value itself has to be checked.
  EXPECT_GT(want, 0.0f);
}

TEST_F(CylWindowLife, LayoutFitsThreeSectionsAndEveryResizeRecomputesTheScale) {
  openon(wenner(2));
  ASSERT_EQ(cylwin.res.mdata, 24);
  struct Case {
    int width, height, difftype, ntime;
  };
  // Each case differs from the one before in width or height, so each one really changes the size.
  // The last two add the difference display and a second time set, which need more room for texts.
  const Case cases[] = {{900, 700, 0, 1}, {1000, 600, 0, 1}, {1000, 650, 1, 1}, {950, 700, 0, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) + " " + std::to_string(k.difftype) +
                 std::to_string(k.ntime));
    cylwin.difftype = k.difftype;
    cylwin.res.ntime = k.ntime;
    // A value the layout would not arrive at by itself: if the resize kept the old scale, the
    // comparison at the end of the loop would fail.
    cylwin.vscale = 123.0f;  // as a scale chosen by a command
    clientsize(cylinderwindow(), k.width, k.height);
    const int lh = cylwin.lineh;
    ASSERT_GT(lh, 0);
    EXPECT_EQ(cylwin.clienth, k.height);
    // Pixels kept free for texts. With a line height of 16 this is 192 + 24 + 32 = 248, or 192 +
    // 48 + 64 = 304 with differences; a second time set adds 16 + 5 = 21.
    int reserve = 12 * lh + (k.difftype ? 48 + 4 * lh : 24 + 2 * lh);
    if (k.ntime > 1) reserve += lh + lh / 3;
    // The deepest point: the last datum's pseudodepth or the last block's depth.
    const float deepest = std::max(cylwin.daty[23], cylwin.blkz[static_cast<size_t>(cylwin.res.nblocks - 1)]);
    EXPECT_FLOAT_EQ(cylwin.maxdepth, deepest);
    // A section is deepest * pxspac / vscale pixels high, so this scale makes three of them fill
    // the height left. At a height of 700 with 248 reserved they share 452 pixels.
    EXPECT_NEAR(cylwin.vscale, 3.0f * deepest * cylwin.pxspac / static_cast<float>(k.height - reserve), 1e-5);
  }
  // cylwin outlives the test, so the time sets are put back by hand; difftype is already 0 from
  // the last case.
  cylwin.res.ntime = 1;
}

TEST_F(CylWindowLife, TwoSmallResizesWarnOnce) {
  // The first paint is left pending, so that the window can be made small before it has ever been
  // laid out.
  const plat::Window d = open(false);
  hl::cleartranscript();
  // Before the first paint the size message does nothing.
  plat::Rect wr;
  plat::getwindowrect(d, &wr);
  ASSERT_TRUE(plat::movewindow(d, wr.left, wr.top, 590, 700));
  EXPECT_EQ(beeps(), 0u);
  EXPECT_TRUE(hl::texts(plat::EventKind::status).empty());
  // The first paint's layout finds the window small: a beep and the box.
  hl::dispatchpending();
  const std::string box =
      "Hello. I am runing out of space\nto display the pseudosections.\nPlease restore the window to full size.";
  EXPECT_EQ(boxtexts(), (std::vector<std::string>{kWelcome, box}));
  EXPECT_EQ(beeps(), 1u);
  // Large enough, then small twice: one warning, written on the window.
  clientsize(d, 900, 700);
  hl::cleartranscript();
  // Both sizes are too small and no large one comes between them, so only the first may write the
  // warning.
  clientsize(d, 590, 700);
  clientsize(d, 580, 390);
  EXPECT_EQ(textson(d), std::vector<std::string>{"Hello. I am runing out of space to display the pseudosections.  "});
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_EQ(beeps(), 3u);  // every size change beeps, the warning once more
  EXPECT_EQ(hl::texts(plat::EventKind::status), (std::vector<std::string>{"csize", "csize"}));
  // Large again, then small: a new warning.
  clientsize(d, 900, 700);
  // Having enough room again sets roomok, and that is what allows the next small size to warn once
  // more.
  EXPECT_EQ(cylwin.roomok, 1);
  hl::cleartranscript();
  clientsize(d, 590, 700);
  EXPECT_EQ(textson(d).size(), 1u);
}

TEST_F(CylWindowLife, ClosingAsksAboutTheOutputFolderAndOnly519RebuildsTheMainTools) {
  const std::string path = wenner(2);
  servicestest::ScratchFolder other;
  for (const int answer : {plat::kIdYes, plat::kIdNo}) {
    for (const int id : {519, 2519}) {
      SCOPED_TRACE(std::to_string(answer) + " " + std::to_string(id));
      // The folder in force when the window opens becomes its start folder. Changing outputdir
      // afterwards makes the two differ, which is what the question on closing is about.
      mainframe.outputdir = home.path();
      mainframe.recentfile = path;
      const plat::Window d = open(true, id);
      mainframe.outputdir = other.path();
      hl::cleartranscript();
      // The answer has to be queued before the key is pressed, because the box comes up while the
      // key is being handled.
      hl::answermessagebox(answer);
      key(d, plat::kKeyEscape);
      ASSERT_FALSE(plat::iswindow(d));
      EXPECT_EQ(boxtexts(), std::vector<std::string>{"Would you like to change the\ndefault output directory from\n" +
                                                     other.path() + "\nto\n" + home.path() + "  ?"});
      // Yes brings back the folder the window started with; No keeps the one set while it was
      // open.
      EXPECT_EQ(mainframe.outputdir, answer == plat::kIdYes ? home.path() : other.path());
      EXPECT_EQ(mainframe.modeactive, 0);
      EXPECT_EQ(dispset.modeldisplay, 0);
      repaint(w);
      // Repainting the main window after 519 resets lastcmd to 0; after 2519 the command number
      // stays.
      EXPECT_EQ(mainframe.lastcmd, id == 519 ? 0 : 2519);
    }
  }
}

TEST_F(CylWindowLife, FailedAllocationReportsAndLeavesNoWindow) {
  plat::failallocsafter(3);
  command(519);
  // Allocation goes back to normal before anything else runs, or the second opening below would
  // fail as well.
  plat::failallocsafter(-1);
  hl::dispatchpending();
  EXPECT_FALSE(plat::iswindow(cylinderwindow()));
  EXPECT_FALSE(cylwin.committed);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Insufficient memory to use this option."});
  EXPECT_EQ(mainframe.modeactive, 0);
  hl::cleartranscript();
  // Opening again and getting nothing but the welcome shows that the failed attempt left no mode
  // or half-made state that would block a new window.
  open();
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kWelcome});
}

TEST_F(CylWindowLife, FallingBlockBoundariesShowTheDataWithoutTheModel) {
  const std::string path = home.file("falling.inv");
  WennerResults r;
  // The first list of boundaries falls from 6 to 3, which is the fault the set-up has to notice;
  // the second list is empty.
  r.inner = {{6, 3}, {}};
  r.write(path, 2);
  openon(path);
  EXPECT_TRUE(refusedblocks()) << hl::transcripttext();
  EXPECT_EQ(cylwin.res.nlayers, 0);
  EXPECT_EQ(cylwin.res.mdata, 24);
  // Only the measured section is left, where the same kind of file with a usable model shows
  // three.
  EXPECT_EQ(cylwin.ndisp, 1);
}

TEST_F(CylWindowLife, AKeptEditedSetIsSavedByTheNextPaint) {
  const std::string path = wenner(2);
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen);
    const plat::Window d = openon(path);
    ASSERT_EQ(cylwin.res.mdata, 24);
    std::map<std::pair<int, int>, float> kept;
    for (int i = 0; i < 24; ++i) {
      const size_t at = static_cast<size_t>(i);
      // Drops the data 0, 6, 12 and 18 and keeps the other 20 of the 24.
      keepflags[at] = i % 6 == 0 ? 0 : 1;
      if (keepflags[at]) {
        // Keyed by first electrode and spacing, so the order of the rows in the saved file does
        // not matter. The size check after the loop also proves that no two kept data share a key.
        const int e = cylwin.res.datpos[at], a = cylwin.res.datspac[at];
        kept[{e, a}] = WennerResults::measured(e, a);
      }
    }
    ASSERT_EQ(kept.size(), 20u);
    // The flag and the command number are set by hand, and the next paint acts on them. It must
    // clear both, even when the dialog is cancelled, or every later paint would ask again.
    saveedited = 1;
    cylwin.curcmd = 1131;
    const std::string out = home.file("edited.dat");
    // The first pass writes this file, and without removing it the cancelled pass would find it
    // and take it for its own output.
    std::remove(out.c_str());
    if (chosen) hl::answerfiledialog(out);
    else hl::cancelfiledialog();
    EXPECT_EQ(paintfiledialogs(d), std::vector<std::string>{"Output edited data file"});
    EXPECT_EQ(saveedited, 0);
    EXPECT_EQ(cylwin.curcmd, 0);
    if (!chosen) {
      EXPECT_FALSE(plat::fileexists(out.c_str()));
    } else {
      expectkeptfile(out, kept);
    }
    plat::destroywindow(d);
  }
}

TEST_F(CylWindowLife, AfterPrintingTheColoursOfTheModeComeBack) {
  // The class brush of entry 5 probed in a rectangle at (100, 100).
  const auto brushcolour = [](plat::Window d) {
    plat::Dc dc = plat::getdc(d);
    // The white pen colours only the outline; the pixel read back at (110, 110) is in the middle
    // of the square and shows the brush alone.
    plat::selectobject(dc, plat::stockpen(plat::StockPen::white));
    plat::selectobject(dc, dispset.brushes[5]);
    plat::rectangle(dc, 100, 100, 120, 120);
    const plat::Colour c = plat::getpixel(dc, 110, 110);
    plat::releasedc(d, dc);
    return c;
  };
  uint32_t colours[kColourTableSize], greys[kColourTableSize];
  setcoltab(colours);
  setgreytab(greys);
  const std::string path = wenner(2);
  for (const int mode : {kColourMode, kGreyMode, kBlackWhiteMode}) {
    SCOPED_TRACE(mode);
    const plat::Window d = openon(path);
    // Sections on the screen, as a display command leaves them.
    cylwin.dispmode = kCylSectionsDisplay;
    cylwin.itershown = 2;
    hl::cleartranscript();
    dispset.colourmode = mode;
    dispset.colourtable[5] = 0x00123456;  // a customised entry
    // The same flag that printing leaves at 1; the next paint has to restore the tools and clear
    // it.
    cylwin.repaintpend = 1;
    plat::invalidaterect(d, nullptr, false);
    hl::dispatchpending();
    EXPECT_EQ(cylwin.repaintpend, 0);
    // Then the display drawn again through the key R.
    const std::vector<std::string> texts = textson(d);
    // Matches only at the start of a text, and the blank after the number keeps an iteration 20
    // from passing for iteration 2.
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& t) { return t.rfind("Iteration 2 ", 0) == 0; }),
              texts.end())
        << hl::transcripttext();
    if (mode == kBlackWhiteMode) {
      // Black and white leaves the customised entry alone, while the colour and grey modes
      // overwrite it with their own tables.
      EXPECT_EQ(dispset.colourtable[5], 0x00123456u);
      EXPECT_EQ(dispset.npatterns, 11);
      EXPECT_EQ(dispset.fillprobe, 0);  // the solid black pattern fills on this backend
    } else {
      const uint32_t want = (mode == kColourMode ? colours : greys)[5];
      EXPECT_EQ(dispset.colourtable[5], want);
      // The mask removes the top byte of the table entry, which is not part of the colour that a
      // pixel gives back.
      EXPECT_EQ(brushcolour(d), want & 0x00FFFFFF);
    }
    plat::destroywindow(d);
    dispset.colourmode = kColourMode;
  }
}

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

class CylWindowCommands : public CylWindowTest {
 protected:
  // Returns once the window has handled the message; paints still pending are not dispatched here.
  static void windowcommand(plat::Window d, int id) {
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(static_cast<unsigned>(id), 0), 0);
  }
};

TEST_F(CylWindowCommands, ReadingASecondFileKeepsTheFirstAndMovesTheStartFolder) {
  const std::string first = wenner(2);
  servicestest::ScratchFolder other;
  const std::string second = other.file("second.inv");
  WennerResults r;
  // Three iterations against two in the first file, so nitfile tells which of them is loaded.
  r.write(second, 3);
  const plat::Window d = openon(first);
  ASSERT_EQ(cylwin.res.nitfile, 2);
  // Set as if sections were on the screen, so that the read has something to reset to
  // kCylNoDisplay.
  cylwin.dispmode = kCylSectionsDisplay;
  hl::cleartranscript();
  hl::answerfiledialog(second);
  windowcommand(d, 520);
  EXPECT_EQ(cylwin.curcmd, 520);
  EXPECT_EQ(cylwin.res.nitfile, 3) << hl::transcripttext();
  EXPECT_EQ(std::string(cylwin.res.resfile), second);
  EXPECT_EQ(std::string(cylwin.recentfile), first);
  EXPECT_EQ(std::string(cylwin.startoutdir), other.path() + "/");
  EXPECT_EQ(cylwin.dispmode, kCylNoDisplay);
  const auto texts = textson(d);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Reading file " + second);
  // Cancelled: the window is cleared and painted again, the file stays.
  plat::Dc dc = plat::getdc(d);
  plat::selectobject(dc, plat::stockbrush(plat::StockBrush::black));
  // A black mark on the window: finding its middle white afterwards proves that cancelling cleared
  // the window.
  plat::rectangle(dc, 300, 300, 320, 320);
  plat::releasedc(d, dc);
  hl::cleartranscript();
  hl::cancelfiledialog();
  windowcommand(d, 520);
  EXPECT_EQ(hl::entries(plat::EventKind::filedialog).size(), 1u);
  EXPECT_EQ(hl::pixel(d, 310, 310), plat::rgb(255, 255, 255));
  EXPECT_EQ(std::string(cylwin.res.resfile), second);
  EXPECT_EQ(cylwin.res.nitfile, 3);
  EXPECT_TRUE(textson(d).empty());
}

TEST_F(CylWindowCommands, ContourValuesGoToTheFileOfTheColourModeWithoutADialog) {
  const plat::Window d = open();
  cylwin.nclass = 0;
  hl::cleartranscript();
  windowcommand(d, 208);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"No contour values to save."});
  struct Case {
    int mode;
    const char* name;
  };
  for (const Case& k : {Case{kColourMode, "contour.val"}, Case{kHalftoneMode, "contour.vbw"}}) {
    SCOPED_TRACE(k.name);
    dispset.colourmode = k.mode;
    cylwin.nclass = 12;
    // The levels run from 2.25 to 183.75 in growing steps, so evenly spaced levels could not pass
    // for them when the file is read back.
    for (int i = 0; i < 12; ++i) cylwin.contsec[i] = 1.5f * static_cast<float>(i * i) + 2.25f;
    hl::cleartranscript();
    windowcommand(d, 208);
    const std::string path = home.file(k.name);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"Contour values saved in file\n" + path + "."});
    EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
    float back[kMaxLevels] = {};
    ASSERT_EQ(readcontourfile(path, back, kMaxLevels, d), 12);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(back[i], 1.5f * static_cast<float>(i * i) + 2.25f, 0.005f) << i;
  }
  dispset.colourmode = kColourMode;
}

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

class CylWindowColours : public CylWindowTest {
 protected:
  // The class brush i filled into a rectangle at (100, 100), read back.
  static plat::Colour brushcolour(plat::Window d, int i) {
    plat::Dc dc = plat::getdc(d);
    plat::selectobject(dc, plat::stockpen(plat::StockPen::white));
    plat::selectobject(dc, dispset.brushes[i]);
    plat::rectangle(dc, 100, 100, 120, 120);
    const plat::Colour c = plat::getpixel(dc, 110, 110);
    plat::releasedc(d, dc);
    return c;
  }
  static void colourfile(const std::string& path, std::vector<uint32_t> words) {
    std::string bytes;
    // Writes each word low byte first, whatever the machine's own order: a count of 10 becomes the
    // bytes 0A 00 00 00.
    for (uint32_t v : words)
      for (int b = 0; b < 4; ++b) bytes += static_cast<char>((v >> (8 * b)) & 0xFF);
    spit(path, bytes);
  }
};

TEST_F(CylWindowColours, DefaultAndReadSchemesWithWhiteShownAsNearWhite) {
  const plat::Window d = open();
  uint32_t defaults[kColourTableSize];
  setcoltab(defaults);
  // A 48-byte file of n = 10: entries 0 to 10, entry 4 pure white.
  std::vector<uint32_t> words = {10};
  // Entry i is word i + 1, because the count comes first. The multiples stay distinct and no byte
  // overflows: entry 10 is 0x000B1621. The 12 words make the 48 bytes.
  for (uint32_t i = 0; i <= 10; ++i) words.push_back(i == 4 ? 0x00FFFFFFu : 0x00010203u * (i + 1));
  const std::string scheme = home.file("mine.col");
  colourfile(scheme, words);
  // This entry lies beyond the eleven in the file, so reading the scheme must not touch it.
  dispset.colourtable[20] = 0x00445566;
  hl::cleartranscript();
  hl::answerfiledialog(scheme);
  plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(539, 0), 0);
  EXPECT_EQ(cylwin.curcmd, 539);
  EXPECT_EQ(boxtexts(),
            std::vector<std::string>{"The colour scheme in the\n" + scheme + "\nfile has been restored."});
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(dispset.colourtable[i], words[static_cast<size_t>(i) + 1]) << i;
  EXPECT_EQ(dispset.colourtable[20], 0x00445566u);
  // Only the brush is made slightly darker than white; the table itself keeps the pure white of
  // the file, as the loop above has checked.
  EXPECT_EQ(brushcolour(d, 4), plat::rgb(250, 250, 250));
  EXPECT_EQ(brushcolour(d, 5), words[6]);
  // Not a colour scheme file (a count of 40): the table stays as it was.
  words[0] = 40;
  // Only the count has changed and the file is as long as before, so the refusal rests on the
  // count alone.
  colourfile(scheme, words);
  hl::cleartranscript();
  hl::answerfiledialog(scheme);
  plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(539, 0), 0);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"The file\n" + scheme +
                                                 "\nis not a colour scheme file.\nThe colour scheme has not been "
                                                 "changed."});
  EXPECT_EQ(dispset.colourtable[5], words[6]);
  // 538: the defaults again.
  hl::cleartranscript();
  plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(538, 0), 0);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"The default colour scheme has been restored."});
  // Only the first kToolCount entries are compared with the defaults; the test says nothing of
  // those after them.
  for (int i = 0; i < kToolCount; ++i) EXPECT_EQ(dispset.colourtable[i], defaults[i]) << i;
  EXPECT_EQ(brushcolour(d, 5), defaults[5] & 0x00FFFFFF);
}

}  // namespace
}  // namespace frametest
