// Topography trend plot: the vertical exaggeration chosen against the window height, the common scale of both profiles, the texts and label positions, and a failed allocation.
#include <cstring>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "platform/memory.h"

namespace {

using Floats = std::vector<float>;

class PlotTrend : public drawtest::DrawFixture {
 protected:
  // Every window's device context starts with the same font.
  void SetUp() override {
    DrawFixture::SetUp();
    plat::gettextmetrics(dc, &tm);
    cw = tm.avecharwidth;
    ch = tm.height;
  }
  // Draws into a fresh window of w x h and keeps the text metrics of its font.
  void draw(int w, int h, const Floats& x1, const Floats& z1, const Floats& x2, const Floats& z2, int trend = 0,
            float unitspac = 1.0f) {
    win2 = makewindow(w, h);
    hdc = plat::getdc(win2);
    plat::headless::cleartranscript();
    result = plottrend("Trend test", static_cast<int>(x1.size()), x1.data(), z1.data(), static_cast<int>(x2.size()),
                       x2.data(), z2.data(), unitspac, trend, win2, hdc);
  }
  const plat::TranscriptEntry* text(const std::string& t) const {
    for (const plat::TranscriptEntry& e : entries)
      if (e.text == t) return &e;
    return nullptr;
  }
  std::string exaggeration() {
    entries = plat::headless::entries(plat::EventKind::text);
    for (const plat::TranscriptEntry& e : entries)
      if (e.text.rfind("Vertical exaggeration = ", 0) == 0) return e.text.substr(24);
    return "";
  }
  // Height in pixels of an elevation range r at exaggeration f over a width
  // of PW pixels for an x range xr, as the plot lays it out.
  int height(float r, float f, float xr, int w) const {
    const float sx = static_cast<float>(w - 14 * cw) / xr;
    return static_cast<int>(r * f * sx);
  }

  plat::Window win2 = nullptr;
  plat::Dc hdc = nullptr;
  plat::TextMetrics tm;
  int cw = 0, ch = 0, result = -1;
  std::vector<plat::TranscriptEntry> entries;
};

// A profile 10 times wider than its elevation range: at exaggeration 5 its
// height is half the plot width; a window three times that high takes 5, one
// pixel row less than that takes 2.
TEST_F(PlotTrend, ExaggerationFiveWhenTheProfileFitsAThird) {
  const Floats x = {0, 25, 50, 75, 100}, z = {0, 4, 10, 3, 1};
  const int w = 600;
  const int h5 = height(10, 5, 100, w);
  ASSERT_GT(h5, 100);
  draw(w, 3 * h5 + 2, x, z, x, z);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(exaggeration(), "5");
  draw(w, 3 * h5 - 1, x, z, x, z);
  EXPECT_EQ(exaggeration(), "2");
}

// A steep profile is too high even at 0.25 and is drawn at 0.25, reaching
// past a third of the window: the second profile starts below it.
TEST_F(PlotTrend, SteepProfileKeepsTheSmallestExaggeration) {
  const Floats x = {0, 5, 10}, z = {0, 100, 40};
  draw(600, 400, x, z, x, z);
  EXPECT_EQ(exaggeration(), "0.25");
  const int h = height(100, 0.25f, 10, 600);
  ASSERT_GT(h, 400 / 3);
  const plat::TranscriptEntry* second = text("Topography after trend removal");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->y, 70 + h + 5 * ch - 2 * ch);
}

// The first list is shorter in x and has the larger elevation range; the
// second, longer list is flat. Both are drawn with the second list's x scale
// and the first list's elevation range.
TEST_F(PlotTrend, BothProfilesShareOneScale) {
  const Floats x1 = {0, 25, 50}, z1 = {10, 30, 20};
  Floats x2, z2;
  for (int i = 0; i <= 10; ++i) {
    x2.push_back(10.0f * static_cast<float>(i));
    z2.push_back(5.0f);
  }
  const int w = 600, hwin = 900;
  draw(w, hwin, x1, z1, x2, z2);
  ASSERT_EQ(result, 0);
  const float f = std::stof(exaggeration());
  const int left = 8 * cw;
  const float sx = static_cast<float>(w - 14 * cw) / 100.0f, sz = f * sx;
  // The 4-pixel tick above every point of the first profile.
  for (size_t i = 0; i < x1.size(); ++i) {
    const int px = left + static_cast<int>(sx * x1[i]);
    const int py = 70 - static_cast<int>(sz * (z1[i] - 30.0f));
    EXPECT_EQ(plat::getpixel(hdc, px, py - 3), plat::kBlack) << "first profile point " << i;
    EXPECT_EQ(plat::getpixel(hdc, px + 3, py - 3), plat::kWhite) << "first profile point " << i;
  }
  // The second profile starts below the first one's full height and spans the plot width.
  const int h = static_cast<int>(20.0f * sz);
  const int y1 = 70 + h + 5 * ch;
  const plat::TranscriptEntry* second = text("Topography after trend removal");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->y, y1 - 2 * ch);
  for (size_t i = 0; i < x2.size(); ++i) {
    const int px = left + static_cast<int>(sx * x2[i]);
    EXPECT_EQ(plat::getpixel(hdc, px, y1 - 3), plat::kBlack) << "second profile point " << i;
  }
  // The texts below it.
  const plat::TranscriptEntry* spacing = text("Unit electrode spacing 1.0 m.");
  ASSERT_NE(spacing, nullptr);
  EXPECT_EQ(spacing->y, y1 + h + 4 * ch);
  EXPECT_EQ(spacing->x, cw);
}

TEST_F(PlotTrend, TrendTexts) {
  struct Case {
    int type;
    const char* text;
  };
  const Case cases[] = {
      {0, "Average removed"},
      {1, "Least-squares straight line removed"},
      {2, "End to end straight line removed"},
      {7, "End to end straight line removed"},
      {-1, "End to end straight line removed"},
  };
  const Floats x = {0, 10, 20}, z = {1, 2, 1};
  for (const Case& c : cases) {
    draw(500, 500, x, z, x, z, c.type, 0.5f);
    entries = plat::headless::entries(plat::EventKind::text);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().text, c.text) << c.type;
    EXPECT_NE(text("Unit electrode spacing 0.50 m."), nullptr) << c.type;
  }
}

// A nearly flat profile: the lowest-elevation label would share the line of
// the highest; it goes 10 pixels below it. A profile with height keeps its
// labels at its axis ends.
TEST_F(PlotTrend, LowestLabelBelowTheHighest) {
  const Floats x = {0, 50, 100}, flat = {3.0f, 3.02f, 3.01f}, hill = {0, 60, 20};
  draw(600, 900, x, flat, x, hill);
  entries = plat::headless::entries(plat::EventKind::text);
  // Texts in order: title, label of the first profile, its highest and lowest
  // elevation, label of the second, its highest and lowest.
  ASSERT_GE(entries.size(), 7u);
  EXPECT_EQ(entries[1].text, "Original topography");
  EXPECT_EQ(entries[2].text, "3.0");
  EXPECT_EQ(entries[3].text, "3.0");
  EXPECT_EQ(entries[2].y, 70 - ch / 2);
  EXPECT_EQ(entries[3].y, entries[2].y + 10);
  EXPECT_EQ(entries[5].text, "60.0");
  EXPECT_EQ(entries[6].text, "0.0");
  const float sz = std::stof(exaggeration()) * static_cast<float>(600 - 14 * cw) / 100.0f;
  const int y1 = entries[5].y + ch / 2;
  EXPECT_EQ(entries[6].y, static_cast<int>(60.0f * sz + static_cast<float>(y1)) - ch / 2);
  // The title is centred.
  EXPECT_EQ(entries[0].x, (600 - cw * static_cast<int>(std::strlen("Trend test"))) / 2);
  EXPECT_EQ(entries[0].y, 2);
}

TEST_F(PlotTrend, NoStorageDrawsNothing) {
  const Floats x = {0, 10, 20}, z = {1, 2, 1};
  plat::failallocsafter(0);
  draw(500, 500, x, z, x, z);
  plat::failallocsafter(-1);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(plat::headless::entries(plat::EventKind::text).empty());
  EXPECT_EQ(plat::getpixel(hdc, 8 * cw - 3, 70), plat::kWhite);
}

}  // namespace
