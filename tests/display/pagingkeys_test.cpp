// The keys of the Display Sections Window: paging at the ends of the
// iterations, time-lapse series, keys that must do nothing, Shift+Q, and a
// paged display that hands the drawers what the command's display does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/displaywindow.h"
#include "display/pagingkeys.h"
#include "display/sectiondisplay.h"
#include "display/sectionrecorder.h"

namespace displaytest {
namespace {

using readitest::WrittenRun;

// Keys go to displaykey, or to ChildWndProc for closing; the drawers are replaced by a recorder,
// so most tests compare how many sets were recorded and what the newest one holds.
class PagingKeys : public DisplayFixture {
 protected:
  // The dialog's answer is queued before the command that asks for it. A failed ASSERT here leaves
  // only this helper, so the calling test still runs on.
  void show(int iteration) {
    chooseiteration(iteration);
    showsectionscommand(w, main, kCmdShowSections);
    ASSERT_EQ(w.iteration, iteration) << hl::transcripttext();
  }
  // The reference points into the recorder's list: copy the set if another drawing may follow, and
  // call this only after at least one was recorded.
  const SetRecord& last() const { return records().sets.back(); }
};

TEST_F(PagingKeys, PageUpOnTheFirstAndPageDownOnTheLastRedrawThem) {
  WrittenRun run;
  readwenner(run, 3);
  struct Case {
    int shown;
    unsigned key;
    int want;
  };
  // With three iterations, Page Up at 1 stays at 1 and Page Down at 3 stays at 3, while 2 moves to
  // 3 or 1. 'R' draws 2 again.
  for (const Case c : {Case{1, plat::kKeyPageUp, 1}, Case{3, plat::kKeyPageDown, 3}, Case{2, plat::kKeyPageDown, 3},
                       Case{2, plat::kKeyPageUp, 1}, Case{2, 'R', 2}}) {
    SCOPED_TRACE(c.key);
    show(c.shown);
    // Counted after show(), which records a set of its own, so the difference of one belongs to
    // the key.
    const size_t before = records().sets.size();
    displaykey(w, main, c.key);
    ASSERT_EQ(records().sets.size(), before + 1);
    EXPECT_EQ(last().iteration, c.want);
    EXPECT_EQ(w.iteration, c.want);
    // The model is checked as well as the number, so that a new iteration number over old blocks
    // would fail.
    for (int b = 0; b < run.g.nblocks; ++b) EXPECT_NEAR(last().model[b], WrittenRun::model(c.want, b), 0.01f);
    EXPECT_EQ(w.dispkind, kCmdShowSections);
  }
  // No dialog was opened by the keys: one choice per command.
  EXPECT_EQ(hl::pendinganswers(), 0);
}

TEST_F(PagingKeys, PagedDisplayHandsOverWhatTheCommandDoes) {
  WrittenRun run;
  readwenner(run, 3);
  show(1);
  displaykey(w, main, plat::kKeyPageDown);
  // A copy, because show(2) records another set and may move the earlier ones.
  const SetRecord paged = last();
  show(2);
  const SetRecord& shown = last();
  EXPECT_EQ(paged.iteration, shown.iteration);
  EXPECT_EQ(paged.top, shown.top);
  EXPECT_EQ(paged.ndisp, shown.ndisp);
  EXPECT_EQ(paged.ndata, shown.ndata);
  EXPECT_EQ(paged.title, shown.title);
  EXPECT_FLOAT_EQ(paged.errvalue, shown.errvalue);
  EXPECT_EQ(paged.measured, shown.measured);
  EXPECT_EQ(paged.calculated, shown.calculated);
  EXPECT_EQ(paged.diff, shown.diff);
  EXPECT_EQ(paged.model, shown.model);
}

TEST_F(PagingKeys, KeysDoNothingWithoutADisplayOneIterationOrNoModel) {
  const unsigned keys[] = {plat::kKeyPageUp, plat::kKeyPageDown, plat::kKeyEnd, plat::kKeyHome, 'R'};
  WrittenRun run;
  readwenner(run, 3);
  for (unsigned k : keys) displaykey(w, main, k);  // before any display
  show(2);
  // Each pass spoils one condition for paging and puts the old value back at its end, so the two
  // are tested apart.
  for (const char* what : {"one iteration", "no model"}) {
    SCOPED_TRACE(what);
    const int niter = w.niter, nlayers = w.geom.nlayers;
    if (std::string(what) == "one iteration") w.niter = 1;
    else w.geom.nlayers = 0;
    const size_t before = records().count();
    hl::cleartranscript();
    for (unsigned k : keys) displaykey(w, main, k);
    EXPECT_EQ(records().count(), before);
    EXPECT_TRUE(hl::transcript().empty()) << hl::transcripttext();
    w.niter = niter;
    w.geom.nlayers = nlayers;
  }
  // The single set is from show(2), so the keys sent before any display drew none.
  EXPECT_EQ(records().sets.size(), 1u);
  // Home and End need time series.
  displaykey(w, main, plat::kKeyEnd);
  EXPECT_EQ(records().sets.size(), 1u);
}

TEST_F(PagingKeys, TimeLapseSeriesStopAtTheEndsAndClear) {
  WrittenRun run;
  readwenner(run, 3);
  show(2);
  w.ntimes = 3;  // the keys step the series of a time-lapse file and draw nothing
  const size_t before = records().count();
  struct Case {
    int from;
    unsigned key;
    int want;
  };
  // The index counts from 0, so 2 is the last of three series: End holds it there, and Home holds
  // 0.
  for (const Case c : {Case{2, plat::kKeyEnd, 2}, Case{0, plat::kKeyHome, 0}, Case{1, plat::kKeyEnd, 2},
                       Case{1, plat::kKeyHome, 0}}) {
    w.tindex = c.from;
    plat::Dc dc = plat::getdc(main);
    plat::Rect r{10, 10, 30, 30};
    // The black patch covers the pixel tested below, so white there can only come from the key
    // just sent.
    plat::fillrect(dc, r, plat::stockbrush(plat::StockBrush::black));
    plat::releasedc(main, dc);
    displaykey(w, main, c.key);
    EXPECT_EQ(w.tindex, c.want);
    EXPECT_EQ(hl::pixel(main, 20, 20), plat::rgb(255, 255, 255)) << "the window is cleared";
  }
  EXPECT_EQ(records().count(), before);
}

TEST_F(PagingKeys, ShiftQClosesAsQDoes) {
  for (const unsigned mods : {0u, unsigned{plat::kKeyModShift}}) {
    // A new window for each pass, since the key destroys it.
    plat::Window win = plat::createwindow("UiTestMain", "display", plat::kStyleOverlappedWindow, 0, 0, 300, 200);
    ASSERT_TRUE(plat::iswindow(win));
    w.committed = true;
    ChildWndProc(win, plat::kMsgKeyDown, 'Q', mods);
    EXPECT_FALSE(plat::iswindow(win)) << mods;
  }
}

}  // namespace
}  // namespace displaytest
