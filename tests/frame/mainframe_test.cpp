// Main frame state: the values other folders read before the main window exists.
#include <gtest/gtest.h>

#include "frame/mainframe.h"

namespace {

TEST(MainFrameState, HoldsTheStartValues) {
  MainFrame mf;
  EXPECT_EQ(mf.modeactive, 0);
  EXPECT_EQ(mf.lastcmd, -1);  // the first paint still has its start-up work to do
  EXPECT_TRUE(mf.resultfile.empty());
  EXPECT_TRUE(mf.recentfile.empty());
  EXPECT_EQ(invrunning, 0);
  EXPECT_EQ(abserror, 0);
  EXPECT_EQ(resvalues, 0);
  EXPECT_EQ(topostate.ntopo0, 0);
}

}  // namespace
