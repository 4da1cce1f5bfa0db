// The model sections of the later series of time-lapse runs on the
// 24-electrode line, as the main window shows them after every series step:
// with the block display each watched block carries the colour class of
// that series' own model value under the run's colour levels, and the
// changed blocks sit in a lower class than in the first data set's section
// of the same iteration; with the contour display each series' model is
// contoured in several classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "invert/timelapsetestutil.h"

namespace timelapsetest {
namespace {

constexpr const char* kLineTitle = "Time-lapse line of 24 electrodes";
constexpr const char* kModelTitle = "Inverse Model Resistivity Section";
// Levels of the colour mode: 16 levels, 17 classes.
constexpr int kLevels = 16;

// What the main window showed of one drawing: the data set (1 the first),
// the iteration its model section names, the colour class at the middle of
// each watched block (block display; -1 where no class colour was found,
// -2 where the class changes across the block's middle)
// and the class pixels of the model section's band.
struct Drawing {
  int series = 0;
  int iteration = 0;
  std::vector<int> classes;
  int bandpixels = 0;
  int bandclasses = 0;
};

// The colour class of a pixel (colour-table entries 0..16), -1 for other colours.
int pixelclass(plat::Colour c) {
  for (int k = 0; k <= kLevels; ++k)
    if (c == dispset.colourtable[k]) return k;
  return -1;
}

// The levels of the logarithmic rule over [lo, hi]: equal ratios, the first
// and last half a ratio inside the range.
std::vector<float> loglevels(float lo, float hi) {
  const double ratio = std::pow(static_cast<double>(hi) / lo, 1.0 / (kLevels + 1));
  std::vector<float> levels;
  double v = lo * std::sqrt(ratio);
  for (int i = 0; i < kLevels; ++i, v *= ratio) levels.push_back(static_cast<float>(v));
  return levels;
}
// The classes a value read back from the results file (two decimals) may
// fall into: the levels strictly below it, allowing for the rounding.
std::pair<int, int> classrange(const std::vector<float>& levels, float v) {
  const auto below = [&levels](float x) {
    return static_cast<int>(std::count_if(levels.begin(), levels.end(), [x](float l) { return l < x; }));
  };
  return {below(v * 0.998f), below(v * 1.002f)};
}

class SeriesSections : public TimeLapseRun {
 protected:
  // Watches the main window: every modelling first looks at the drawing the
  // window holds when it is a new one, so every drawing followed by a
  // modelling is seen (all but the last of a run).
  void watch(const std::vector<int>& blocks) {
    watched = blocks;
    forwardhook = [this](FwdCall& f) {
      look();
      return calresis(f);
    };
  }

  void look() {
    const std::deque<plat::TranscriptEntry>& all = hl::transcript();
    // The newest display title on the main window, and what follows it.
    size_t title = all.size();
    for (size_t i = all.size(); i-- > 0;) {
      const plat::TranscriptEntry& e = all[i];
      if (e.kind == plat::EventKind::text && e.window == w && e.y == 1 && e.text.rfind(kLineTitle, 0) == 0) {
        title = i;
        break;
      }
    }
    if (title == all.size() || title == lastseen) return;
    const plat::TranscriptEntry *iteration = nullptr, *model = nullptr;
    for (size_t i = title + 1; i < all.size(); ++i) {
      const plat::TranscriptEntry& e = all[i];
      if (e.kind != plat::EventKind::text || e.window != w) continue;
      if (e.text.rfind("Iteration ", 0) == 0) iteration = &e;
      if (e.text.rfind(kModelTitle, 0) == 0) model = &e;
    }
    if (!iteration || !model) return;  // the start's display, or not drawn to the end yet
    lastseen = title;

    Drawing d;
    const std::string mark = " - Time lapse data set ";
    const size_t at = all[title].text.find(mark);
    d.series = at == std::string::npos ? 1 : std::atoi(all[title].text.c_str() + at + mark.size());
    float misfit = 0;
    EXPECT_EQ(std::sscanf(iteration->text.c_str(), "Iteration %d RMS error = %f", &d.iteration, &misfit), 2)
        << iteration->text;

    plat::Rect r;
    plat::getclientrect(w, &r);
    const int from = iteration->y + 1, to = model->y;
    for (int y = from; y < to; y += 2)
      for (int x = 0; x < r.width(); x += 2) {
        const int c = pixelclass(hl::pixel(w, x, y));
        if (c < 0) continue;
        ++d.bandpixels;
        d.bandclasses |= 1 << c;
      }
    d.bandclasses = std::popcount(static_cast<unsigned>(d.bandclasses));

    if (dispset.modeldisplay != 0) {
      // The block section: its top edge below the middle of the window, a
      // row inside the top layer, the ends of the line on that row.
      int top = from;
      while (top < to && pixelclass(hl::pixel(w, r.width() / 2, top)) < 0) ++top;
      const int row = top + 3;
      int left = 0, right = r.width() - 1;
      while (left < right && pixelclass(hl::pixel(w, left, row)) < 0) ++left;
      while (right > left && pixelclass(hl::pixel(w, right, row)) < 0) --right;
      // The frame lines lie one pixel outside the coloured blocks.
      const float xspac = static_cast<float>(right - left + 2) / (kElectrodes - 1);
      // A block is one colour across its middle, where contours would
      // change class towards a neighbour of another value.
      const int half = static_cast<int>(0.3f * xspac);
      for (int b : watched) {
        const int x = left - 1 + static_cast<int>(std::lround(places[static_cast<size_t>(b)].x * xspac));
        int cls = pixelclass(hl::pixel(w, x, row));
        for (int dx = -half; dx <= half; ++dx)
          if (pixelclass(hl::pixel(w, x + dx, row)) != cls) cls = -2;
        d.classes.push_back(cls);
      }
    }
    drawings.push_back(d);
  }

  // The levels the run colours an iteration with: over the first data
  // set's model of that iteration and its observed values.
  std::vector<float> levelsof(const std::vector<float>& firstmodel) const {
    const size_t m = static_cast<size_t>(survey.mdata);
    float lo = *std::min_element(firstmodel.begin(), firstmodel.end());
    float hi = *std::max_element(firstmodel.begin(), firstmodel.end());
    lo = std::min(lo, *std::min_element(survey.ares.begin(), survey.ares.begin() + static_cast<long>(m)));
    hi = std::max(hi, *std::max_element(survey.ares.begin(), survey.ares.begin() + static_cast<long>(m)));
    return loglevels(lo, hi);
  }

  // Each watched block of a block drawing carries the class of its value.
  void expectclasses(const Drawing& d, const std::vector<float>& model, const std::vector<float>& levels) {
    ASSERT_EQ(d.classes.size(), watched.size());
    for (size_t i = 0; i < watched.size(); ++i) {
      const float v = model.at(static_cast<size_t>(watched[i]));
      const auto [lo, hi] = classrange(levels, v);
      EXPECT_GE(d.classes[i], lo) << "block " << watched[i] + 1 << " value " << v;
      EXPECT_LE(d.classes[i], hi) << "block " << watched[i] + 1 << " value " << v;
    }
  }

  std::vector<int> watched;
  std::vector<Drawing> drawings;
  size_t lastseen = static_cast<size_t>(-1);
};

// The series are coloured with the first data set's levels, so the grounds
// fall with depth: the top layer then lies high in the range, and a series
// block at a quarter of its value lies classes lower (on the rising ground
// the top layer is the bottom of the range and the lower values of a series
// share its lowest class).
TEST_F(SeriesSections, SimultaneousRunDrawsEachSeriesModelAsBlocks) {
  readchanged(false, true);
  dispset.modeldisplay = 1;
  invset.timemethod = 0;
  invset.niter = 2;
  answernomoreiterations();
  // Block A (changed in series 2 and 3), B (changed in series 3) and one
  // near the start of the line, changed in none.
  const int far = topblock(1.5f);
  watch({blocka, blockb, far});
  const resultsscan::Scan s = invert(home.file("blocks.inv"));
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 2u);

  // The first data set, then series 2 and 3, in every iteration (the last
  // drawing of the run is followed by no modelling).
  std::vector<std::pair<int, int>> order;
  for (const Drawing& d : drawings) order.push_back({d.iteration, d.series});
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}};
  ASSERT_EQ(order, expected);

  std::map<int, const Drawing*> first;
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(testing::Message() << "iteration " << d.iteration << " series " << d.series);
    const resultsscan::Block& b = s.iterations.at(static_cast<size_t>(d.iteration - 1));
    const std::vector<float> levels = levelsof(b.model.at(0));
    expectclasses(d, b.model.at(static_cast<size_t>(d.series - 1)), levels);
    if (d.series == 1) {
      first[d.iteration] = &d;
      continue;
    }
    // The changed blocks in a lower class than the first data set's.
    const Drawing& f = *first.at(d.iteration);
    EXPECT_LT(d.classes[0], f.classes[0]) << "block A";
    if (d.series == 3) {
      EXPECT_LT(d.classes[1], f.classes[1]) << "block B";
    }
  }
}

TEST_F(SeriesSections, SequentialStageDrawsEachSeriesModelAsBlocks) {
  readchanged(false, true);
  dispset.modeldisplay = 1;
  invset.timemethod = 1;
  invset.niter = 1;
  watch({blocka, blockb, topblock(1.5f)});
  // In batch mode the stage runs its five iterations unasked.
  const resultsscan::Scan s = invertbatch(DriverChoice::kalvrn7, home.file("seqblocks.inv"));
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 1u);
  ASSERT_EQ(s.sequential.size(), 5u);

  std::vector<std::pair<int, int>> order;
  for (const Drawing& d : drawings) order.push_back({d.iteration, d.series});
  std::vector<std::pair<int, int>> expected = {{1, 1}};
  for (int i = 1; i <= 5; ++i)
    for (int k = 2; k <= 3; ++k) expected.push_back({i, k});
  expected.pop_back();  // the last drawing is followed by no modelling
  ASSERT_EQ(order, expected);

  // The stage colours with the levels of the first data set's last
  // iteration, whose drawing the series are compared with.
  const std::vector<float> levels = levelsof(s.iterations.back().model.at(0));
  const Drawing& first = drawings[0];
  expectclasses(first, s.iterations.back().model.at(0), levels);
  for (size_t i = 1; i < drawings.size(); ++i) {
    const Drawing& d = drawings[i];
    SCOPED_TRACE(testing::Message() << "sequential iteration " << d.iteration << " series " << d.series);
    expectclasses(d, s.sequential.at(static_cast<size_t>(d.iteration - 1)).model.at(static_cast<size_t>(d.series - 2)),
                  levels);
    EXPECT_LT(d.classes[0], first.classes[0]) << "block A";
    if (d.series == 3) {
      EXPECT_LT(d.classes[1], first.classes[1]) << "block B";
    }
  }
}

TEST_F(SeriesSections, ContourDisplayContoursEachSeriesModel) {
  readchanged(false, true);
  dispset.modeldisplay = 0;
  invset.timemethod = 0;
  invset.niter = 2;
  answernomoreiterations();
  watch({});
  const resultsscan::Scan s = invert(home.file("contours.inv"));
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 2u);
  std::vector<std::pair<int, int>> order;
  for (const Drawing& d : drawings) order.push_back({d.iteration, d.series});
  ASSERT_EQ(order, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}}));
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(testing::Message() << "iteration " << d.iteration << " series " << d.series);
    EXPECT_GT(d.bandpixels, 500);
    EXPECT_GE(d.bandclasses, 3);
  }
}

}  // namespace
}  // namespace timelapsetest
