// Results files of whole runs of the drivers. Files written in batch runs
// (surface resistivity, surface IP, sequential time-lapse, cross-borehole),
// each cut at every block boundary and a few bytes either side and read back
// by the Display Sections Window's reader: the iterations shown are exactly
// the blocks that lie whole before the cut, with the values the whole file
// gives them, and a cut inside a block says which one in one message box.
// Writes that fail: the run ends by an error, which a batch run counts in
// the program's exit status, and a file of the name written before stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "display/readifileitestutil.h"
#include "display/resultscuts.h"
#include "frame/batchrun.h"
#include "invert/timelapsetestutil.h"

namespace timelapsetest {
namespace {

// The line's values: a smooth ground with a low in its middle third, the
// later series with it deepened (time-lapse), and chargeabilities in mV/V.
std::vector<float> seriesvalues(size_t count, float low) {
  std::vector<float> v(count);
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    v[i] = 100.0f * (1.0f + 0.3f * std::sin(7.0f * t)) * (t > 0.33f && t < 0.66f ? low : 1.0f);
  }
  return v;
}

// Room for the runs below and no more: each cut is read into a state of its own.
Capacities cutcapacity() {
  Capacities cap = readitest::capacity();
  cap.maxdata = 300;
  cap.maxdatamem = 300;
  cap.maxtimes = 3;
  return cap;
}

class ResultsFiles : public TimeLapseRun {
 protected:
  void SetUp() override {
    TimeLapseRun::SetUp();
    batchcommand = nullptr;  // command 508 runs the batch routine itself
  }
  void TearDown() override {
    batchstate = BatchState{};
    mainframe.batchline = 0;
    TimeLapseRun::TearDown();
  }

  // Reads the line (series values, chargeabilities) and inverts it in a
  // batch run of `iterations` into `name`; returns the file's text.
  std::string written(const std::vector<std::vector<float>>& values, const std::vector<std::vector<float>>& ip,
                      int iterations, const char* name) {
    readline(values, ip);
    invset.niter = iterations;
    return batchrun(name);
  }
  // The data set read last inverted as a batch job does it.
  std::string batchrun(const char* name) {
    const std::string path = home.file(name);
    dataset.batchjobs = 1;
    mainframe.resultfile = path;
    if (dataset.boreflag != 0) boreholelayout(w);
    else if (modelgeom.nblocks < 1) modelsetup(w);
    dispatchdriver(w);
    dataset.batchjobs = 0;
    return slurp(path);
  }

  // Every cut of text read back: the iterations shown against those the
  // markers say are whole, their values against the whole file's.
  void checkcuts(const std::string& text) {
    const cuttest::Marks m = cuttest::marks(text);
    ASSERT_GE(m.first.size(), 2u) << text.substr(0, 2000) << hl::transcripttext();
    DisplayWindowState whole;
    ASSERT_EQ(commitdisplaystate(whole, cutcapacity()), 0);
    ASSERT_EQ(readcut(whole, text, text.size()), 0) << hl::transcripttext();
    ASSERT_EQ(whole.niter, static_cast<int>(m.first.size()));
    ASSERT_EQ(whole.nit2, m.sections.empty() ? whole.nit2 : static_cast<int>(m.sections.size()));
    const std::vector<size_t> cuts = cuttest::cuts(m, text.size());
    for (const size_t c : cuts) {
      SCOPED_TRACE("cut at " + std::to_string(c) + " of " + std::to_string(text.size()));
      const cuttest::Expected e = cuttest::expected(m, c);
      DisplayWindowState cut;
      ASSERT_EQ(commitdisplaystate(cut, cutcapacity()), 0);
      readcut(cut, text, c);
      cuttest::checkboxes(e, hl::texts(plat::EventKind::messagebox));
      // A sequential file that stops where a block or section ends names
      // the iterations of each series shown, as a box of a cut inside does.
      if (!m.sections.empty() && !e.refused && e.inside == 0 && !e.header) {
        EXPECT_EQ(completion(cuttest::sequentialcompletion(m, e, c, text.size())),
                  cuttest::sequentialcompletion(m, e, c, text.size()));
      }
      EXPECT_EQ(cut.mdata, e.refused ? 0 : whole.mdata);
      if (!e.refused) {
        EXPECT_EQ(cut.niter, e.complete);
        if (!m.sections.empty() && e.complete == static_cast<int>(m.first.size())) { EXPECT_EQ(cut.nit2, e.sections); }
        samevalues(cut, whole, e.complete, 0);
        if (!m.sections.empty()) samevalues(cut, whole, std::min(cut.nit2, e.sections), 1);
        if (cut.niter > 0) { EXPECT_EQ(cut.geom.nblocks, whole.geom.nblocks); }
      }
      releasedisplaystate(cut);
    }
    releasedisplaystate(whole);
  }

  // The last lines drawn, as many as `like` has: joined by line ends.
  static std::string completion(const std::string& like) {
    const std::vector<std::string> drawn = hl::texts(plat::EventKind::text);
    const size_t n = static_cast<size_t>(std::count(like.begin(), like.end(), '\n')) + 1;
    std::string text;
    for (size_t k = drawn.size() < n ? 0 : drawn.size() - n; k < drawn.size(); ++k)
      text += (text.empty() ? "" : "\n") + drawn[k];
    return text;
  }

  int readcut(DisplayWindowState& into, const std::string& text, size_t c) {
    ResultsReadContext ctx;
    ctx.window = w;
    ctx.hdc = plat::getdc(w);  // the progress lines are drawn and seen
    ctx.abserror = &abserror;
    ctx.resvalues = &resvalues;
    std::snprintf(into.resultsname, sizeof into.resultsname, "%s", "cut.inv");
    into.lineh = 14;
    into.texty = 8;
    hl::cleartranscript();
    const int rc =
        readifileibytes(into, ctx, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int64_t>(c));
    plat::releasedc(w, ctx.hdc);
    return rc;
  }

  // The model, calculated values and misfits of the first n iterations of
  // series t are those of the whole file: nothing read past a cut is shown.
  static void samevalues(const DisplayWindowState& w, const DisplayWindowState& whole, int n, int t) {
    for (int k = 1; k <= n; ++k) {
      SCOPED_TRACE("iteration " + std::to_string(k) + " series " + std::to_string(t));
      EXPECT_EQ(w.rmsiter[static_cast<size_t>(k - 1 + w.itslots * t)],
                whole.rmsiter[static_cast<size_t>(k - 1 + whole.itslots * t)]);
      for (int b = 1; b <= whole.geom.nblocks; ++b)
        ASSERT_EQ(w.modeliter[iterstoreof(w, b, k, t)], whole.modeliter[iterstoreof(whole, b, k, t)]) << b;
      for (int i = 1; i <= whole.mdata; ++i)
        ASSERT_EQ(w.caliter[iterstoreof(w, i, k, t)], whole.caliter[iterstoreof(whole, i, k, t)]) << i;
    }
  }
  static size_t iterstoreof(const DisplayWindowState& w, int b, int k, int t) {
    return static_cast<size_t>(b - 1) + static_cast<size_t>(w.maxdata) * static_cast<size_t>(k - 1) +
           static_cast<size_t>(w.itslots) * static_cast<size_t>(w.maxdata) * static_cast<size_t>(t);
  }

  int abserror = 0, resvalues = 0;
};

// The seventeen items of a batch job of two iterations.
std::string job(const std::string& data, const std::string& results) {
  return "Job\n" + data + "\n" + results +
         "\n0.16\n0.01\nSometimes\n5\n0.5\n2\n1.0\n10\n4\nYes\nNo\nNo\nLinear\nRecalculate\n";
}

// The exit code of the quit message waiting in the queue, or -1 without one.
int quitcode() {
  plat::Msg m;
  while (plat::peekmessage(&m))
    if (m.message == plat::kMsgQuit) return static_cast<int>(m.wparam);
  return -1;
}

bool drewred(const std::string& text) {
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
    if (e.text == text && e.colour == plat::rgb(255, 0, 0)) return true;
  return false;
}

TEST_F(ResultsFiles, CutsSurfaceResistivity) {
  const size_t m = linepoints().size();
  checkcuts(written({seriesvalues(m, 0.4f)}, {}, 3, "resistivity.inv"));
}

TEST_F(ResultsFiles, CutsSurfaceIp) {
  const size_t m = linepoints().size();
  std::vector<float> ip(m);
  for (size_t i = 0; i < m; ++i) ip[i] = 5.0f + 10.0f * static_cast<float>(i % 7) / 7.0f;
  checkcuts(written({seriesvalues(m, 0.4f)}, {ip}, 2, "ip.inv"));
}

TEST_F(ResultsFiles, CutsTimeLapse) {
  const size_t m = linepoints().size();
  invset.timemethod = 0;
  checkcuts(written({seriesvalues(m, 0.4f), seriesvalues(m, 0.3f), seriesvalues(m, 0.2f)}, {}, 2, "lapse.inv"));
}

// A sequential run: its later series come in sections after the first
// series' blocks, and a cut inside a section says which iterations of each
// are shown.
TEST_F(ResultsFiles, CutsSequentialTimeLapse) {
  const size_t m = linepoints().size();
  invset.timemethod = 1;
  const std::string text = written({seriesvalues(m, 0.4f), seriesvalues(m, 0.3f)}, {}, 2, "sequential.inv");
  ASSERT_FALSE(cuttest::marks(text).sections.empty()) << text.substr(0, 2000);
  checkcuts(text);
}

TEST_F(ResultsFiles, CutsCrossBorehole) {
  hl::answerfiledialog(std::string(KAL_FIXTURES_DIR) + "/borehole_two.dat");
  command(201);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  invset.niter = 3;
  checkcuts(batchrun("bore.inv"));
}

// A line with one datum of 0.0001 ohm.m among values near 100: a run with
// little damping drives blocks far below what the fixed form of the file
// shows, and the file opens with every iteration it holds, the values below
// 0.0005 read as the positive numbers their text gives.
TEST_F(ResultsFiles, ATinyDatumLeavesAFileThatOpensWithEveryIteration) {
  const size_t m = linepoints().size();
  std::vector<float> values = seriesvalues(m, 1.0f);
  values[10] = 0.0001f;  // a spacing-1 datum in the middle of the line
  invset.convlimit = 0.1f;
  invset.dampinit = 0.01f;
  invset.dampmin = 0.001f;
  const std::string text = written({values}, {}, 3, "tiny.inv");
  const cuttest::Marks marks = cuttest::marks(text);
  ASSERT_EQ(marks.first.size(), 3u) << hl::transcripttext();
  // The values of the model rows below 0.0005, as the text gives them.
  std::multiset<float> tiny;
  for (const cuttest::Block& b : marks.first) {
    const size_t calculated = text.find("CALCULATED", b.start);
    for (size_t at = text.find("e-", b.start); at < calculated; at = text.find("e-", at + 2)) {
      size_t start = at;
      while (start > 0 && text[start - 1] != ' ' && text[start - 1] != '\n') --start;
      tiny.insert(std::strtof(text.c_str() + start, nullptr));
    }
  }

  DisplayWindowState w;
  ASSERT_EQ(commitdisplaystate(w, cutcapacity()), 0);
  EXPECT_EQ(readcut(w, text, text.size()), 0);
  EXPECT_TRUE(hl::texts(plat::EventKind::messagebox).empty()) << hl::transcripttext();
  EXPECT_EQ(w.niter, 3);
  std::multiset<float> read;
  for (int k = 1; k <= w.niter; ++k)
    for (int b = 1; b <= w.geom.nblocks; ++b) {
      const float v = w.modeliter[iterstoreof(w, b, k, 0)];
      EXPECT_GT(v, 0.0f) << k << " " << b;
      if (v < 0.0005f) read.insert(v);
    }
  EXPECT_FALSE(read.empty()) << "no model value below 0.0005: the run does not drive a block so low";
  EXPECT_EQ(read, tiny);
  releasedisplaystate(w);
}

// A model value that cannot be shown, planted in the first block of layer 1
// of a surface file: in iteration 3 the two iterations before it are shown,
// with the whole file's values, and one box names it; in iteration 1 the
// file is refused as before.
TEST_F(ResultsFiles, AnInvalidModelValueKeepsTheIterationsBeforeIt) {
  const std::string text = written({seriesvalues(linepoints().size(), 0.4f)}, {}, 3, "planted.inv");
  const cuttest::Marks m = cuttest::marks(text);
  ASSERT_EQ(m.first.size(), 3u) << hl::transcripttext();
  DisplayWindowState whole;
  ASSERT_EQ(commitdisplaystate(whole, cutcapacity()), 0);
  ASSERT_EQ(readcut(whole, text, text.size()), 0) << hl::transcripttext();
  for (const char* bad : {"0.000", "-12.5", "nan", "1e39"})
    for (const int iteration : {3, 1}) {
      SCOPED_TRACE(std::string(bad) + " in iteration " + std::to_string(iteration));
      const std::string planted = cuttest::plantvalue(text, m.first[static_cast<size_t>(iteration - 1)], bad);
      DisplayWindowState w;
      ASSERT_EQ(commitdisplaystate(w, cutcapacity()), 0);
      const int rc = readcut(w, planted, planted.size());
      const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
      ASSERT_EQ(boxes.size(), 1u) << hl::transcripttext();
      if (iteration == 1) {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(boxes[0].caption, "File Format Error");
        EXPECT_EQ(boxes[0].text.rfind("A model block in layer 1 has resistivity value of ", 0), 0u) << boxes[0].text;
        EXPECT_EQ(w.mdata, 0);
      } else {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(boxes[0].caption, "Message");
        EXPECT_EQ(boxes[0].text,
                  "Iteration 3 of the file holds a model value that is not valid.\n"
                  "The 2 complete iterations before it are shown.");
        EXPECT_EQ(w.mdata, whole.mdata);
        ASSERT_EQ(w.niter, 2);
        EXPECT_EQ(w.geom.nblocks, whole.geom.nblocks);
        samevalues(w, whole, 2, 0);
        for (int l = 0; l <= whole.geom.nlayers; ++l)
          EXPECT_EQ(w.geom.zd[static_cast<size_t>(l)], whole.geom.zd[static_cast<size_t>(l)]) << l;
      }
      releasedisplaystate(w);
    }
  releasedisplaystate(whole);
}

// A block that cannot be written (the disk full after the first block):
// the job ends by an error shown as a red line, the file keeps its whole
// blocks, and the command-line run exits with status 1.
TEST_F(ResultsFiles, ABatchJobWhoseBlockCannotBeWrittenEndsTheRunWithStatus1) {
  readline({seriesvalues(linepoints().size(), 0.4f)});
  const std::string results = home.file("job.inv"), jobs = home.file("jobs.bth");
  spit(jobs, "1\n" + job(home.file("lapse.dat"), results));
  // The same job run whole gives the pieces of the file.
  hl::answerfiledialog(jobs);
  command(508);
  EXPECT_EQ(batchstate.failedjobs, 0);
  const std::string whole = slurp(results);
  const cuttest::Marks m = cuttest::marks(whole);
  ASSERT_GE(m.first.size(), 2u) << hl::transcripttext();
  const size_t kept = m.first[1].start;  // the data part and block 1
  plat::failwritesafter(static_cast<int64_t>(kept) + 5);
  mainframe.batchline = 1;
  mainframe.cmdlinepath = jobs;
  hl::cleartranscript();
  command(508);
  plat::failwritesafter(-1);
  EXPECT_EQ(slurp(results), whole.substr(0, kept));
  EXPECT_TRUE(drewred("Error in writing file " + results + "!")) << hl::transcripttext();
  EXPECT_TRUE(hl::texts(plat::EventKind::messagebox).empty()) << hl::transcripttext();
  const std::vector<std::string> lines = hl::texts(plat::EventKind::text);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Batch file job 1 ended by an error."), lines.end());
  EXPECT_EQ(batchstate.failedjobs, 1);
  hl::dispatchpending();
  EXPECT_FALSE(plat::iswindow(w));
  EXPECT_EQ(quitcode(), 1);
}

// An interactive run whose data part cannot be written says so in a box
// and leaves the file that stood under the name as it was, with no
// temporary file beside it.
TEST_F(ResultsFiles, ARunThatFailsBeforeItsFirstBlockLeavesTheOlderFile) {
  readline({seriesvalues(linepoints().size(), 0.4f)});
  const std::string results = home.file("old.inv");
  const std::string older = "Results of an earlier run\r\n";
  spit(results, older);
  const auto before = std::distance(std::filesystem::directory_iterator(home.path()), {});
  plat::failwritesafter(10);
  hl::cleartranscript();
  hl::answerfiledialog(results);
  hl::answermessagebox(plat::kIdYes);  // to replace the file of that name
  command(501);
  plat::failwritesafter(-1);
  EXPECT_EQ(slurp(results), older);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), before);
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 2u) << hl::transcripttext();
  EXPECT_EQ(boxes[1].text, "Error in writing file " + results + "!");
  EXPECT_EQ(boxes[1].caption, "File Error");
}

}  // namespace
}  // namespace timelapsetest
