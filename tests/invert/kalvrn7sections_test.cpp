// The sections in the main window during whole runs of kalvrn7 on the
// synthetic line of 32 electrodes, from the menu and in a batch run: the
// measured and calculated pseudosections and the model section, coloured in
// the classes of the colour table, with their titles and the misfit of each
// iteration as the results file records it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "invert/kalvrn7runfixture.h"
#include "settings/questions.h"

namespace frametest {
namespace {

constexpr const char* kMeasured = "Measured Apparent Resistivity Pseudosection";
constexpr const char* kCalculated = "Calculated Apparent Resistivity Pseudosection";
constexpr const char* kModel = "Inverse Model Resistivity Section";
constexpr const char* kLineTitle = "Synthetic line of 32 electrodes";

class Kalvrn7Sections : public Kalvrn7Run {
 protected:
  void TearDown() override {
    inversiondrivers = InversionDrivers{};
    Kalvrn7Run::TearDown();
  }

  // The texts drawn on the main window, in order.
  std::vector<plat::TranscriptEntry> maintexts() const {
    std::vector<plat::TranscriptEntry> onmain;
    for (const plat::TranscriptEntry& t : hl::entries(plat::EventKind::text))
      if (t.window == w) onmain.push_back(t);
    return onmain;
  }
  // The last text on the main window that begins with prefix (null: none).
  const plat::TranscriptEntry* lasttext(const std::vector<plat::TranscriptEntry>& texts, const std::string& prefix) {
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
      if (it->text.rfind(prefix, 0) == 0) return &*it;
    return nullptr;
  }

  // Pixels of the colour classes (colour-table entries 0 .. 16) between rows
  // y0 and y1 of the main window on a grid of every second pixel, and how
  // many different classes they show.
  struct ClassPixels {
    int count = 0;
    size_t classes = 0;
  };
  ClassPixels classpixels(int y0, int y1) const {
    plat::Rect r;
    plat::getclientrect(w, &r);
    std::set<plat::Colour> seen;
    ClassPixels p;
    for (int y = std::max(y0, 0); y < std::min(y1, r.height()); y += 2)
      for (int x = 0; x < r.width(); x += 2) {
        const plat::Colour c = hl::pixel(w, x, y);
        for (int k = 0; k <= 16; ++k)
          if (c == dispset.colourtable[k]) {
            ++p.count;
            seen.insert(c);
            break;
          }
      }
    p.classes = seen.size();
    return p;
  }

  // The titles of the three sections.
  struct Titles {
    const char *measured, *calculated, *model;
  };
  static constexpr Titles kResistivity{kMeasured, kCalculated, kModel};

  // The three sections as the main window shows them now: each of the
  // measured and calculated pseudosections lies above its title, the model
  // section between its iteration line and its title; all three are
  // coloured in several classes.
  void expectsectionsshown(const std::vector<plat::TranscriptEntry>& texts, const Titles& titles = kResistivity) {
    const plat::TranscriptEntry* measured = lasttext(texts, titles.measured);
    const plat::TranscriptEntry* calculated = lasttext(texts, titles.calculated);
    const plat::TranscriptEntry* iteration = lasttext(texts, "Iteration ");
    const plat::TranscriptEntry* model = lasttext(texts, titles.model);
    ASSERT_TRUE(measured && calculated && iteration && model) << hl::transcripttext();
    ASSERT_NE(lasttext(texts, kLineTitle), nullptr);
    EXPECT_EQ(lasttext(texts, kLineTitle)->y, 1);
    ASSERT_LT(measured->y, calculated->y);
    ASSERT_LT(calculated->y, iteration->y);
    ASSERT_LT(iteration->y, model->y);
    const int ch = mainframe.lineheight;
    const struct {
      const char* name;
      int from, to;
    } bands[] = {
        {"measured", 0, measured->y},
        {"calculated", measured->y + ch, calculated->y},
        {"model", iteration->y + ch, model->y},
    };
    for (const auto& b : bands) {
      SCOPED_TRACE(b.name);
      const ClassPixels p = classpixels(b.from, b.to);
      EXPECT_GT(p.count, 500);
      EXPECT_GE(p.classes, 3u);
    }
  }

  // The misfit of every model section drawn, in the order drawn, against
  // the misfits of the results file's blocks (percent, as the file has
  // them): the model drawn after iteration k carries k and its misfit.
  static void expectiterationlines(const std::vector<plat::TranscriptEntry>& texts, const resultsscan::Scan& s) {
    std::vector<int> drawn;
    for (const plat::TranscriptEntry& t : texts) {
      int k = 0;
      float rms = 0;
      if (std::sscanf(t.text.c_str(), "Iteration %d RMS error = %f", &k, &rms) != 2) continue;
      ASSERT_GE(k, 1);
      ASSERT_LE(static_cast<size_t>(k), s.iterations.size());
      EXPECT_NEAR(rms, s.iterations[static_cast<size_t>(k - 1)].misfit.at(0), 0.051f) << t.text;
      if (drawn.empty() || drawn.back() != k) drawn.push_back(k);
    }
    std::vector<int> every;
    for (size_t k = 1; k <= s.iterations.size(); ++k) every.push_back(static_cast<int>(k));
    EXPECT_EQ(drawn, every);
  }
};

TEST_F(Kalvrn7Sections, EveryIterationDrawsTheThreeSectionsInTheMainWindow) {
  invset.niter = 3;
  invset.showsections = 1;
  answernomoreiterations();
  const resultsscan::Scan s = invert(home.file("sections.inv"));
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 3u);

  const std::vector<plat::TranscriptEntry> texts = maintexts();
  expectiterationlines(texts, s);
  // The display of the data came first.
  EXPECT_EQ(texts.front().text, kLineTitle);
  // The window shows the sections of the final model.
  expectsectionsshown(texts);
}

TEST_F(Kalvrn7Sections, ABatchRunDrawsTheSectionsTheSameWay) {
  // The batch routine clears the window after each job: the sections are
  // looked at as the inversion leaves them.
  batchcommand = nullptr;  // command 508 runs the batch routine itself
  bool looked = false;
  inversiondrivers.kalvrn7 = [this, &looked](InversionRun call) {
    const int result = ::kalvrn7(std::move(call));
    expectsectionsshown(maintexts());
    looked = true;
    return result;
  };
  const std::string results = home.file("batch.inv");
  const std::string jobs = home.file("line32.bth");
  spit(jobs, "1\nBatch job\n" + home.file("line32.dat") + "\n" + results +
                 "\n0.16\n0.01\nSometimes\n5\n0.5\n3\n1.0\n10\n4\nYes\nNo\nNo\nLinear\nRecalculate\n");
  hl::answerfiledialog(jobs);
  command(508);
  EXPECT_TRUE(looked) << hl::transcripttext();
  const resultsscan::Scan s = resultsscan::scanfile(results);
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 3u);
  expectiterationlines(maintexts(), s);
}

TEST_F(Kalvrn7Sections, TheIpStageDrawsTheChargeabilitySectionsOfEveryIpIteration) {
  ASSERT_NO_FATAL_FAILURE(readline(true));
  invset.niter = 2;
  invset.showsections = 1;
  answernomoreiterations();
  // The menu gives these data to kalvrn8: kalvrn7 is called as its IP tests
  // call it.
  const resultsscan::Scan s = invertwith(DriverChoice::kalvrn7, home.file("ipsections.inv"));
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 4u) << hl::transcripttext();
  ASSERT_TRUE(s.iterations[2].ipmodel && s.iterations[3].ipmodel);

  // From the stage's start on, the sections are those of the chargeabilities:
  // each IP iteration's model section carries that IP iteration and its
  // misfit in mV/V, as its IP block in the results file has it.
  const std::vector<plat::TranscriptEntry> texts = maintexts();
  const auto start = std::find_if(texts.begin(), texts.end(), [](const plat::TranscriptEntry& t) {
    return t.text.rfind("Measured Chargeability", 0) == 0;
  });
  ASSERT_NE(start, texts.end()) << hl::transcripttext();
  std::vector<int> drawn;
  for (auto t = start; t != texts.end(); ++t) {
    EXPECT_EQ(t->text.find(kMeasured), std::string::npos) << t->text;
    int k = 0;
    float misfit = 0;
    if (std::sscanf(t->text.c_str(), "Iteration %d RMS error = %f", &k, &misfit) != 2 || k == 0) continue;
    ASSERT_LE(k, 2);
    EXPECT_EQ(t->text.find('%'), std::string::npos) << t->text;
    EXPECT_NEAR(misfit, s.iterations[static_cast<size_t>(k) + 1].misfit.at(0), 0.051f) << t->text;
    if (drawn.empty() || drawn.back() != k) drawn.push_back(k);
  }
  EXPECT_EQ(drawn, (std::vector<int>{1, 2}));
  // The final report shows the IP sections of the last IP iteration.
  expectsectionsshown(texts, {"Measured Chargeability", "Calculated Chargeability",
                              "Inverse Model Chargeability Section"});
  EXPECT_NE(lasttext(texts, "Chargeability in mV/V"), nullptr);
}

// kalvrn8 in batch mode with the IP method given (0 simultaneous, 1
// sequential): no question ends the run, so the window keeps what the last
// IP iteration drew.
class Kalvrn8Sections : public Kalvrn7Sections {
 protected:
  void expectipsections(int method) {
    ASSERT_NO_FATAL_FAILURE(readline(true));
    invset.niter = 2;
    invset.showsections = 1;
    invset.ipmethod = method;
    const resultsscan::Scan s = invertbatch(DriverChoice::kalvrn8, home.file("kalvrn8.inv"));
    ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
    // Every block holds the IP model: one per iteration, or one per
    // iteration of the sequential method's IP stage.
    const size_t blocks = s.iterations.size();
    ASSERT_GE(blocks, 2u);

    // The IP sections of each IP iteration under their own title, whose
    // model section carries the iteration and the IP misfit of its results
    // block (in mV/V, without a percent sign).
    const std::vector<plat::TranscriptEntry> texts = maintexts();
    std::vector<int> ipdrawn;
    size_t iptitles = 0;
    for (const plat::TranscriptEntry& t : texts) {
      if (t.text == std::string(kLineTitle) + " - I.P.") ++iptitles;
      int k = 0;
      float misfit = 0;
      if (std::sscanf(t.text.c_str(), "Iteration %d RMS error = %f", &k, &misfit) != 2 ||
          t.text.find('%') != std::string::npos)
        continue;
      ASSERT_GE(k, 1);
      ASSERT_LE(static_cast<size_t>(k), blocks);
      EXPECT_NEAR(misfit, s.iterations[static_cast<size_t>(k) - 1].ipmisfit.at(0), 0.051f) << t.text;
      ipdrawn.push_back(k);
    }
    std::vector<int> every;
    for (size_t k = 1; k <= blocks; ++k) every.push_back(static_cast<int>(k));
    EXPECT_EQ(ipdrawn, every);
    EXPECT_EQ(iptitles, blocks);
    // Coloured over the range of the IP values, not of the resistivities.
    expectsectionsshown(texts, {"Measured Chargeability", "Calculated Chargeability",
                                "Inverse Model Chargeability Section"});
  }
};

TEST_F(Kalvrn8Sections, SimultaneousMethodDrawsTheIpSectionsAfterEveryIteration) { expectipsections(0); }

TEST_F(Kalvrn8Sections, SequentialMethodDrawsTheIpSectionsOfEveryIpIteration) { expectipsections(1); }

}  // namespace
}  // namespace frametest
