// Whole cross-borehole inversions with the finite-element modelling, on a
// small two-borehole set of a conductive block: a five-iteration run and
// runs stopped by Esc in their third iteration, each results file read back
// whole by the display window's reader and set against what the run showed;
// the same files from one thread and from eight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bore4itertest.h"
#include "borehole/bore4iter.h"
#include "borehole/calresisbor.h"
#include "borehole/deconbor4.h"
#include "display/readifileitestutil.h"
#include "draw/draw.h"
#include "platform/system.h"
#include "platform/workerthreads.h"
#include "settings/dialogs.h"

namespace {

namespace hl = plat::headless;

// Each section drawn (the real drawing behind the seam): its model values,
// and a key pressed once a given count of sections has been drawn.
std::vector<std::vector<float>> drawnmodels;
size_t escatsection = 0;  // 0: never
int recordanddraw(const BoreholeSection& b, int* nexty) {
  drawnmodels.emplace_back(b.section.values, b.section.values + b.section.nblocks);
  if (drawnmodels.size() == escatsection) hl::presskey(plat::kKeyEscape);
  return plotsectionsbor4(b, nexty);
}

// One row of the trailer's time table.
struct TimeRow {
  int iteration;
  double seconds, total, misfit;
};

std::vector<TimeRow> timetable(const std::string& text) {
  std::vector<TimeRow> rows;
  const size_t at = text.find("Iteration  Time for this iteration  Total Time   % RMS Error\r\n");
  if (at == std::string::npos) return rows;
  size_t line = text.find('\n', at) + 1;
  while (line < text.size()) {
    TimeRow r{};
    if (std::sscanf(text.c_str() + line, "%d %lf %lf %lf", &r.iteration, &r.seconds, &r.total, &r.misfit) != 4) break;
    rows.push_back(r);
    const size_t end = text.find('\n', line);
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return rows;
}

// "Iteration k : RMS Error x" status lines by k (0: not shown).
std::vector<float> statusmisfits() {
  std::vector<float> out(31, 0.0f);
  for (const std::string& t : hl::texts(plat::EventKind::status)) {
    int k = 0;
    float v = 0;
    if (std::sscanf(t.c_str(), "Iteration %d : RMS Error %f", &k, &v) == 2 && k > 0 && k < 31) out[static_cast<size_t>(k)] = v;
  }
  return out;
}

// "Iteration k RMS error = x" as the sections drew it, by k (-1: not drawn).
std::vector<float> sectionmisfits() {
  std::vector<float> out(31, -1.0f);
  for (const std::string& t : hl::texts(plat::EventKind::text)) {
    int k = 0;
    float v = 0;
    if (std::sscanf(t.c_str(), "Iteration %d RMS error = %f", &k, &v) == 2 && k > 0 && k < 31) out[static_cast<size_t>(k)] = v;
  }
  return out;
}

class Bore4WholeRun : public deconbortest::Bore4Iter {
 protected:
  void SetUp() override {
    Bore4Iter::SetUp();
    hl::usefakeclock(1000);
    messpdelay = 50;
    mainframe.batchline = 0;
    invset.convlimit = -1000.0f;  // no convergence stop: the run goes to its iteration limit
    drawnmodels.clear();
    escatsection = 0;
    boresectiondrawer = &recordanddraw;
    std::snprintf(s.title, sizeof s.title, "%s", "Block between two boreholes");
  }
  void TearDown() override {
    boresectiondrawer = &plotsectionsbor4;
    Bore4Iter::TearDown();
  }
  // Observed data: the finite-element values of a 10 ohm.m block between the
  // boreholes in 100 ohm.m; the inversion starts from 100 ohm.m.
  void blockdata() {
    survey(10, 2.0f, 7.0f, 8);
    m = s.mdata, n = boreholemodel.nblocks;
    boremodellinghook = nullptr;
    auto t = prepare();
    Bore4DriverRun& r = t->r;
    std::vector<float> truth(static_cast<size_t>(n), 100.0f);
    for (int b = 0; b < n; ++b) {
      float x = 0, z = 0;
      for (int k = 0; k < 4; ++k)
        x += 0.25f * r.m.cornerx[4 * static_cast<size_t>(b) + k], z += 0.25f * r.m.cornerz[4 * static_cast<size_t>(b) + k];
      if (x > 3.5f && x < 5.5f && z > 2.5f && z < 5.5f) truth[static_cast<size_t>(b)] = 10.0f;
    }
    std::vector<float> d(static_cast<size_t>(m));
    ASSERT_EQ(boreforward(r, truth.data(), d.data()), 0);
    for (int i = 0; i < m; ++i) s.ares[static_cast<size_t>(i)] = d[static_cast<size_t>(i)];
    s.ares[static_cast<size_t>(m)] = 100.0f;
  }
  std::string text() const {
    std::string t;
    for (unsigned char ch : deconbortest::bytesof(work.file("job.inv"))) t += static_cast<char>(ch);
    return t;
  }
  static size_t blocks(const std::string& t) {
    size_t count = 0;
    for (size_t at = t.find("ITERATION "); at != std::string::npos; at = t.find("ITERATION ", at + 1)) ++count;
    return count;
  }
};

// Five iterations: data part, header, five blocks and the trailer, read back
// whole. The misfits fall, each is the one the run showed for its iteration
// (the section's text, and at most the status line before the line search),
// the last model is the one the final section drew, and the time table has
// a row per iteration with the same misfits.
TEST_F(Bore4WholeRun, FiveIterationsReadBackWhole) {
  blockdata();
  hl::cleartranscript();
  EXPECT_EQ(deconbor4(inversion()), 0);
  ASSERT_EQ(results, work.file("job.inv")) << hl::transcripttext();
  EXPECT_EQ(msgline2, "Inversion of data set completed.");
  const std::string t = text();
  EXPECT_EQ(blocks(t), 5u);
  EXPECT_LT(t.find("ITERATION 5"), t.find("INITIAL DAMPING FACTOR"));
  ASSERT_EQ(drawnmodels.size(), 6u);  // one per iteration and the final section

  const std::vector<float> status = statusmisfits(), drawn = sectionmisfits();
  readitest::ReadBack back(work.file("job.inv"), main, plat::getdc(main));
  ASSERT_EQ(back.result, 0) << hl::transcripttext();
  const DisplayWindowState& w = back.w;
  EXPECT_EQ(w.xborehole, 1);
  EXPECT_EQ(w.mdata, m);
  ASSERT_EQ(w.niter, 5);
  ASSERT_EQ(w.geom.nblocks, n);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const float rms = w.rmsiter[static_cast<size_t>(k - 1)];
    if (k > 1) { EXPECT_LT(rms, w.rmsiter[static_cast<size_t>(k - 2)]); }
    EXPECT_NEAR(rms, drawn[static_cast<size_t>(k)], 0.051f);
    ASSERT_GT(status[static_cast<size_t>(k)], 0.0f);
    EXPECT_LE(rms, status[static_cast<size_t>(k)] + 0.006f);
  }
  EXPECT_NEAR(100.0f * misfit, w.rmsiter[4], 0.006f);  // the misfit handed back
  const std::vector<float>& last = drawnmodels.back();
  for (int b = 1; b <= n; ++b)
    EXPECT_NEAR(back.model(b, 5), last[static_cast<size_t>(b - 1)], 0.006f + 5e-5f * last[static_cast<size_t>(b - 1)]) << b;

  const std::vector<TimeRow> rows = timetable(t);
  ASSERT_EQ(rows.size(), 5u) << t.substr(t.find("Iteration  Time"));
  double total = 0;
  for (int k = 1; k <= 5; ++k) {
    const TimeRow& row = rows[static_cast<size_t>(k - 1)];
    EXPECT_EQ(row.iteration, k);
    EXPECT_NEAR(row.misfit, w.rmsiter[static_cast<size_t>(k - 1)], 0.006);
    total += row.seconds;
    EXPECT_NEAR(row.total, total, 0.051 * k);
  }
}

// Esc in iteration 3, pressed during its forward modelling, while its
// potentials are calculated (after the modelling's last pump: the key waits
// in the queue) or while its section is drawn: the blocks of the iterations
// finished before the stop, then the trailer whose time table counts the
// stopped iteration; the file reads back whole. A stop the modelling
// returns, or one the section's drawing leaves, gives "Inversion terminated
// by user!"; one the driver reads after the modelling ends the run without
// the box. Either way the end notice tells the user the run was stopped.
TEST_F(Bore4WholeRun, EscInIterationThreeKeepsTheBlocksBeforeTheStop) {
  // One thread reads the key inside the modelling, whatever the machine's
  // load (with further threads the calling thread may take none of its items).
  const servicestest::WorkerThreads onethread(1);
  enum class When { modelling, potentials, section };
  struct Case {
    const char* id;
    When when;
    size_t blocks;
    bool box;
  };
  blockdata();
  for (const Case& c : {Case{"during the modelling", When::modelling, 2, true},
                        Case{"while the potentials are calculated", When::potentials, 2, false},
                        Case{"while the section is drawn", When::section, 3, true}}) {
    SCOPED_TRACE(c.id);
    std::remove(work.file("job.inv").c_str());
    drawnmodels.clear();
    escatsection = c.when == When::section ? 3 : 0;
    bool pressed = false;
    // The modelling takes the key from the queue between its wavenumbers;
    // pressed once it has taken its last, the key waits for the driver.
    boremodellinghook = [&](BoreholeForward& f) {
      const bool now = c.when != When::section && drawnmodels.size() == 2 && !pressed;
      if (now && c.when == When::modelling) hl::presskey(plat::kKeyEscape);
      const int rc = calresisbor(f);
      if (now && c.when == When::potentials) hl::presskey(plat::kKeyEscape);
      pressed = pressed || now;
      return rc;
    };
    hl::cleartranscript();
    msgline2.clear();
    EXPECT_EQ(deconbor4(inversion()), 0);
    boremodellinghook = nullptr;
    EXPECT_EQ(boxes(), c.box ? std::vector<std::string>{"Inversion terminated by user!"} : std::vector<std::string>{});
    EXPECT_EQ(msgline2, "Inversion of data set terminated by user!");
    EXPECT_EQ(results, work.file("job.inv"));
    const std::string t = text();
    EXPECT_EQ(blocks(t), c.blocks);
    EXPECT_LT(t.rfind("ITERATION "), t.find("INITIAL DAMPING FACTOR"));
    EXPECT_EQ(timetable(t).size(), 3u);
    EXPECT_EQ(drawnmodels.size(), c.blocks + 1);  // and the final section

    readitest::ReadBack back(work.file("job.inv"), main, plat::getdc(main));
    ASSERT_EQ(back.result, 0) << hl::transcripttext();
    EXPECT_EQ(back.w.niter, static_cast<int>(c.blocks));
    for (size_t k = 1; k < c.blocks; ++k) EXPECT_LT(back.w.rmsiter[k], back.w.rmsiter[k - 1]) << k;
  }
}

// Values still not positive after the step reduction of iteration 2 (the
// log-linear stand-in with one datum made negative from then on): the
// listing and the give-up box end the inversion, which still writes its
// trailer after block 1 and hands the file back, but ended by an error:
// the program gave up, nobody stopped it, and it did not complete.
TEST_F(Bore4WholeRun, NonPositiveValuesEndTheInversionWithItsTrailer) {
  data(deconbortest::body);
  tweak = [](BoreholeForward& f, int) {
    if (!drawnmodels.empty()) f.appres[3] = -1.0f;
    return 0;
  };
  hl::cleartranscript();
  int failed = 0;
  InversionRun c = inversion();
  c.runfailed = &failed;
  EXPECT_EQ(deconbor4(c), 0);
  tweak = nullptr;
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(plat::fileexists(work.file("negres3.txt").c_str()));
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().rfind("The program will now give up and\n", 0), 0u);
  EXPECT_EQ(results, work.file("job.inv"));
  const std::string t = text();
  EXPECT_EQ(blocks(t), 1u);
  EXPECT_LT(t.find("ITERATION 1"), t.find("INITIAL DAMPING FACTOR"));
  EXPECT_NE(t.find("Error Distribution"), std::string::npos);
  EXPECT_EQ(timetable(t).size(), 2u);
  EXPECT_EQ(msgline2, "Inversion of data set ended by an error.");
}

// Two iterations, each with a line search and its Jacobian, on one thread
// and on eight: the same bytes in the results file and in the JacobianFile
// the run leaves (the last line search's, which renews it).
TEST_F(Bore4WholeRun, OneAndEightThreadsWriteTheSameFiles) {
  invset.niter = 2;
  invset.linesearch = 2;
  blockdata();
  const std::vector<std::string> names = {"job.inv", "gradarra.dat"};
  std::vector<std::vector<unsigned char>> first;
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    servicestest::WorkerThreads use(threads);
    for (const std::string& f : names) plat::deletefile(work.file(f).c_str());
    ASSERT_EQ(deconbor4(inversion()), 0);
    ASSERT_EQ(results, work.file("job.inv"));
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      const std::vector<unsigned char> bytes = deconbortest::bytesof(work.file(names[i]));
      if (threads == 1) {
        EXPECT_GT(bytes.size(), 1000u);
        first.push_back(bytes);
      } else {
        EXPECT_TRUE(bytes == first[i]);
      }
    }
  }
}

}  // namespace
