// The hidden topography test command: its listing in the data folder and its verdict.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frame/commandfixture.h"

namespace frametest {
namespace {

class TopoTestCommand : public CommandFixture {};

TEST_F(TopoTestCommand, WritesTheListingAndReportsSuccess) {
  command(544);
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Topographic modelling okay");
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_EQ(mainframe.lastcmd, 544);

  std::istringstream in(slurp(home.file("ftopot1.txt")));
  std::string line;
  int points = 0, depths = 0, mapped = 0;
  float first = 0, firstmapped = 0;
  std::getline(in, line);
  EXPECT_EQ(line, "*ntopo=67");
  while (std::getline(in, line)) {
    if (line.rfind("wx[", 0) == 0 && points++ == 0) std::sscanf(line.c_str(), "wx[0]=%*f; wy[0]=%f;", &first);
    if (line.rfind("zd[", 0) == 0) ++depths;
    for (size_t at = line.find("zg["); at != std::string::npos; at = line.find("zg[", at + 1))
      if (mapped++ == 0) std::sscanf(line.c_str() + at, "zg[0]=%f;", &firstmapped);
  }
  EXPECT_EQ(points, 67);
  EXPECT_EQ(depths, 11);  // zd[0] .. zd[10]
  EXPECT_EQ(mapped, 67 * 11);
  // The surface boundary under the first point is the point's own elevation.
  EXPECT_NEAR(firstmapped, first, 2e-3f);
}

}  // namespace
}  // namespace frametest
