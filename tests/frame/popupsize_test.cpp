// The display windows and the error statistics window at a size change: the sections drawn stay where they fit (the pop-ups follow the main window's size), and the statistics window draws its chart again.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cyldisplay/cylwindowstate.h"
#include "dataedit/statrmswindow.h"
#include "display/sectiondisplay.h"
#include "frame/cylwindowfixture.h"
#include "frame/displayfixture.h"
#include "frame/windowpicture.h"
#include "state/rmsflags.h"

namespace frametest {
namespace {

// The main window smaller, then back at the size of its first paint: the
// pop-up that took it over follows at once (fitpopupwindows), and after each
// change the pop-up's picture is the one before where it fits, white
// elsewhere. The smaller size still leaves the pop-up 600 x 400 or more, so
// its small-window warning draws nothing.
void resizeandcompare(plat::Window main, plat::Window popup) {
  const Picture drawn(popup);
  ASSERT_GT(drawn.drawn(), 3000) << hl::transcripttext();
  const std::pair<int, int> sizes[] = {{900, 640}, {1024, 768}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.first) + " x " + std::to_string(s.second));
    const Picture before(popup);
    ASSERT_TRUE(plat::movewindow(main, 0, 0, s.first, s.second));
    hl::dispatchpending();
    const Picture after(popup);
    EXPECT_NE(after.width, before.width);
    EXPECT_GT(expectkept(before, after), 3000);
  }
}

class DisplaySize : public DisplayWindowFixture {};

TEST_F(DisplaySize, TheSectionsOfAResultsFileStayThroughSizeChanges) {
  readitest::WrittenRun run;
  mainframe.recentfile = writerun(run);
  const plat::Window d = open();
  windowcommand(d, kCmdShowSections);  // the dialogs take their defaults
  resizeandcompare(w, d);
}

class CylinderSize : public CylWindowFixture {};

TEST_F(CylinderSize, TheSectionsOfAResultsFileStayThroughSizeChangesAndTheLayoutFollows) {
  const std::string path = home.file("line.inv");
  WennerResults r;
  r.write(path, 2);
  const plat::Window d = openon(path);
  plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(kCmdShowSections, 0), 0);
  hl::dispatchpending();
  resizeandcompare(w, d);
  // The next paint laid the window out for its size again.
  plat::Rect c;
  plat::getclientrect(d, &c);
  EXPECT_EQ(cylwin.relayout, 0);
  EXPECT_EQ(cylwin.clientw, c.width());
  EXPECT_EQ(cylwin.clienth, c.height());
}

// The error statistics window draws its whole chart again at a size change,
// at the place of its first drawing: smaller, the chart is the first one
// cut to the new size; back at its size, it is the first one whole.
class StatRmsSize : public CommandFixture {
 protected:
  void TearDown() override {
    statmisfit = nullptr;
    statcount = 0;
    keepflags.clear();
    CommandFixture::TearDown();
  }
};

TEST_F(StatRmsSize, TheChartIsDrawnAgainAtASizeChange) {
  std::vector<float> misfit;
  for (int i = 0; i < 60; ++i) misfit.push_back(0.004f * static_cast<float>(i % 23));
  statmisfit = misfit.data();
  statcount = static_cast<int>(misfit.size());
  stattitle = "Resize test misfits";
  keepflags.assign(misfit.size(), 1);
  const plat::Window s = openstatrmswindow(w);
  hl::dispatchpending();
  ASSERT_TRUE(plat::iswindow(s));
  const Picture first(s);
  ASSERT_GT(first.drawn(), 3000);
  plat::Rect r;
  plat::getwindowrect(s, &r);
  for (const int shrink : {100, 0}) {
    SCOPED_TRACE(shrink);
    ASSERT_TRUE(plat::movewindow(s, r.left, r.top, r.width() - shrink, r.height() - shrink));
    hl::dispatchpending();
    const Picture after(s);
    EXPECT_EQ(after.width, first.width - shrink);
    EXPECT_GT(expectkept(first, after), 3000);
  }
  plat::destroywindow(s);
}

}  // namespace
}  // namespace frametest
