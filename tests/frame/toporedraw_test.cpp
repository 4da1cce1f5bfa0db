// The model section with topography redrawn by the paging keys, in the Display Sections Window and in the Cylindrical Sections Window: every redraw keeps the window's horizontal scale and draws the same section, information lines and pixels as the command did, without a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cyldisplay/cylwindowstate.h"
#include "display/displaystate.h"
#include "frame/cylwindowfixture.h"
#include "frame/displayfixture.h"

namespace frametest {
namespace {

// The client area of d, every second row.
std::vector<plat::Colour> pixels(plat::Window d) {
  plat::Rect r;
  plat::getclientrect(d, &r);
  std::vector<plat::Colour> out;
  for (int y = 0; y < r.height(); y += 2)
    for (int x = 0; x < r.width(); ++x) out.push_back(hl::pixel(d, x, y));
  return out;
}

// The lines under the section: its scales and the electrodes it spans.
std::vector<std::string> informationlines(plat::Window d) {
  std::vector<std::string> out;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
    for (const char* head : {"Unit Electrode", "Horizontal scale", "Vertical exaggeration", "First electrode",
                             "Last electrode"})
      if (e.window == d && e.text.rfind(head, 0) == 0) out.push_back(e.text);
  return out;
}

// The last iteration of a line whose run modelled its topography (the
// electrodes' elevations 50 + k^2 / 50 make its ground longer than its
// horizontal extent, so the section refits the scale it is given) is shown
// with command 523 on d; then Page Down, which redraws that last iteration,
// is pressed ten times. scale is the window's horizontal scale.
void pagetentimes(plat::Window d, const float& scale) {
  plat::DialogAnswer a;
  a.texts = {{860, "3"}};
  a.press = plat::kIdOk;
  hl::answerdialog("ChooseIterBox", a);
  hl::cleartranscript();
  plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(523, 0), 0);
  hl::dispatchpending();
  const std::vector<std::string> lines = informationlines(d);
  ASSERT_EQ(lines.size(), 5u) << hl::transcripttext();
  const std::vector<plat::Colour> first = pixels(d);
  const float kept = scale;
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    hl::cleartranscript();
    plat::setfocus(d);
    hl::presskey(plat::kKeyPageDown);
    hl::dispatchpending();
    EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty()) << hl::transcripttext();
    EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
    EXPECT_EQ(scale, kept);
    EXPECT_EQ(informationlines(d), lines);
    ASSERT_TRUE(pixels(d) == first);
  }
}

std::string topographyfile(const std::string& path) {
  WennerResults line;
  line.write(path, 3);
  line.topography(path, 2, 0.02f);
  return path;
}

class DisplayTopographyRedraw : public DisplayWindowFixture {};

TEST_F(DisplayTopographyRedraw, PagingKeepsTheScaleAndDrawsTheSameSection) {
  mainframe.recentfile = topographyfile(home.file("topo.inv"));
  const plat::Window d = open();
  ASSERT_EQ(displaywin.topomethod, 2) << hl::transcripttext();
  ASSERT_EQ(displaywin.niter, 3);
  pagetentimes(d, displaywin.xscale);
}

class CylinderTopographyRedraw : public CylWindowFixture {};

TEST_F(CylinderTopographyRedraw, PagingKeepsTheScaleAndDrawsTheSameSection) {
  const plat::Window d = openon(topographyfile(home.file("topo.inv")));
  ASSERT_EQ(cylwin.res.topomethod, 2) << hl::transcripttext();
  ASSERT_EQ(cylwin.res.nitfile, 3);
  pagetentimes(d, cylwin.pxspac);
}

}  // namespace
}  // namespace frametest
