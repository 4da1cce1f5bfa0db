// The sections an inversion run from the menus draws in the main window keep clear of the Status, Quit and Next windows along its bottom: on screens of several sizes, after a run of a 21-level set, every text of the last drawing (the model section's legend labels and title among them) stands above them and is seen while they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/progress.h"
#include "frame/batchfixture.h"

namespace frametest {
namespace {

// A pole-dipole line of 30 electrodes 1 m apart with 21 data levels (a = 1,
// n = 1 to 21, every other position), smooth values.
std::string twentyonelevels() {
  std::string rows;
  int count = 0;
  for (int n = 1; n <= 21; ++n)
    for (int x = n % 2; x + n + 1 < 30; x += 2, ++count) {
      char line[64];
      std::snprintf(line, sizeof line, "%d.0,1.0,%d,%.2f\n", x, n, 100.0 + 30.0 * std::sin(0.2 * x + 0.3 * n));
      rows += line;
    }
  return "Twenty-one levels\n1.0\n6\n" + std::to_string(count) + "\n0\n0\n" + rows + "0\n0\n0\n0\n0\n";
}

class LegendClear : public BatchFixture {
 protected:
  // The main window maximised on a screen of that size.
  void onscreen(int width, int height) {
    hl::setscreensize(width, height);
    plat::destroywindow(w);
    plat::Msg m;
    while (plat::peekmessage(&m)) {  // its quit message too
    }
    reopen();
  }
};

struct Drawn {
  std::string text;
  plat::Rect r;  // client pixels of the main window
};

// The texts drawn on the main window since the last display title (the
// last drawing of the sections), with their rectangles in the main window's
// text font.
std::vector<Drawn> lastdrawing(plat::Window w, const std::string& title) {
  std::vector<plat::TranscriptEntry> texts;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text)) {
    if (e.window != w) continue;
    if (e.text == title) texts.clear();
    texts.push_back(e);
  }
  plat::Dc dc = plat::getdc(w);
  plat::selectobject(dc, dispset.textfont);
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  std::vector<Drawn> drawn;
  for (const plat::TranscriptEntry& e : texts) {
    const int width = plat::gettextextent(dc, e.text.c_str()).cx;
    drawn.push_back(Drawn{e.text, plat::Rect{e.x, e.y, e.x + width, e.y + tm.height}});
  }
  plat::releasedc(w, dc);
  return drawn;
}

// Black pixels of the screen inside a client rectangle of the main window.
int ink(plat::Window w, const plat::Rect& r) {
  const plat::Point o = plat::clienttoscreen(w, plat::Point{0, 0});
  int width = 0, height = 0;
  const uint32_t* screen = plat::composescreen(&width, &height);
  int n = 0;
  for (int y = std::max(o.y + r.top, 0); y < std::min(o.y + r.bottom, height); ++y)
    for (int x = std::max(o.x + r.left, 0); x < std::min(o.x + r.right, width); ++x)
      n += screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] == plat::kBlack;
  return n;
}

// Drawn at the width's scale, the sections of this deep set end below the
// window's bottom: at 1920 x 1200 the Status window covered the legend's
// boxes, and its labels and title fell outside the window. On every screen
// the legend's labels, its title and the spacing note stand above the row of
// the three windows and show their ink while the windows show.
TEST_F(LegendClear, TheModelLegendIsSeenAboveTheStatusWindowAtEverySize) {
  const std::string data = home.file("levels21.dat");
  spit(data, twentyonelevels());
  const struct {
    int width, height;
  } screens[] = {{1920, 1200}, {1280, 800}, {800, 600}};
  for (const auto& s : screens) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    onscreen(s.width, s.height);
    readandset(data, 1);
    const resultsscan::Scan scan = invertfrommenus(home.file("levels21_" + std::to_string(s.width) + ".inv"));
    ASSERT_TRUE(drew("Inversion Completed. Time taken was 0.0 s.")) << hl::transcripttext();
    EXPECT_TRUE(scan.ok) << scan.error;
    EXPECT_EQ(scan.iterations.size(), 1u);

    plat::Rect client, status;
    plat::getclientrect(w, &client);
    plat::getwindowrect(statuswnd.wnd, &status);
    const int rowtop = plat::screentoclient(w, plat::Point{status.left, status.top}).y;
    ASSERT_EQ(rowtop, client.bottom - status.height());
    showprogresswindows(true);
    hl::dispatchpending();

    // Every text of the last drawing stands above the windows' row and
    // inside the window. The set is too deep for its sections to be drawn at
    // the width's scale on any of these screens: they are made smaller, but
    // no more than they must, so the lowest text ends just above the row.
    const std::vector<Drawn> drawn = lastdrawing(w, "Twenty-one levels");
    int lowest = 0;
    for (const Drawn& d : drawn) {
      EXPECT_TRUE(d.r.bottom <= rowtop && d.r.right <= client.right)
          << d.text << " at " << d.r.left << "," << d.r.top << "-" << d.r.right << "," << d.r.bottom;
      lowest = std::max(lowest, d.r.bottom);
    }
    EXPECT_GE(lowest, rowtop - 8);
    // The model section's legend: its labels (the numbers written just
    // before the spacing note), the note and the unit title, all with their
    // ink on the screen while the windows show.
    size_t note = 0;
    while (note < drawn.size() && drawn[note].text.rfind("Unit electrode spacing", 0) != 0) ++note;
    ASSERT_LT(note + 1, drawn.size());
    EXPECT_EQ(drawn[note + 1].text, "Resistivity in ohm.m");
    size_t first = note;
    while (first > 0 && drawn[first - 1].text.find_first_not_of("0123456789.") == std::string::npos) --first;
    EXPECT_GE(note - first, 8u);
    for (size_t k = first; k <= note + 1; ++k)
      EXPECT_GT(ink(w, drawn[k].r), 4) << drawn[k].text << " at " << drawn[k].r.left << "," << drawn[k].r.top;
    hideprogresswindows();
  }
}

}  // namespace
}  // namespace frametest
