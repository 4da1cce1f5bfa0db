// The Splice Data Window through the headless backend: a line longer than the capacities, of which the reader keeps part; leaving at once, the key clamps and level marks, the subset kept and read back, No, a missing or damaged work file, the datum capacity pulling the right limit in, and two rows of electrodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/reader.h"
#include "data/readertestutil.h"
#include "dataedit/splicewindow.h"
#include "forward/modelgeometry.h"
#include "frame/commandfixture.h"
#include "frame/readdata.h"
#include "draw/draw.h"
#include "forward/topoprep.h"
#include "platform/headless/headless.h"

namespace frametest {
namespace {

float wennervalue(int k, int a) { return 100.0f + static_cast<float>(k) + 20.0f * static_cast<float>(a); }

// A Wenner line of e electrodes 2 m apart: spacings 1 to 3, every first electrode.
std::string wennerline(int e) {
  std::string data;
  int n = 0;
  char line[96];
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k + 3 * a <= e; ++k, ++n) {
      std::snprintf(line, sizeof line, "%.1f,%.1f,%.2f\n", static_cast<double>(2.0f * static_cast<float>(k - 1)),
                    static_cast<double>(2.0f * static_cast<float>(a)), static_cast<double>(wennervalue(k, a)));
      data += line;
    }
  return "Splice test: Wenner\n2.0\n1\n" + std::to_string(n) + "\n0\n0\n" + data + "0\n0\n0\n0\n0\n0\n";
}

struct Datum {
  int k, a;
};

class SpliceWindowTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    cap = survey.cap;
  }
  void TearDown() override {
    survey.cap = cap;
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }
  // Reads a line of e electrodes of which the reader keeps electrodes 1 to 14.
  void readlong(int e = 20) {
    survey.cap.maxelec = 14;
    spit(home.file("long.dat"), wennerline(e));
    hl::answerfiledialog(home.file("long.dat"));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    ASSERT_EQ(survey.iss, 14);
    ASSERT_EQ(survey.mdata, 24);
    hl::cleartranscript();
  }
  plat::Window open() {
    command(302);
    plat::Window p = splicewindow();
    EXPECT_TRUE(plat::iswindow(p));
    hl::dispatchpending();
    return p;
  }
  void key(unsigned k, int times = 1) {
    for (int i = 0; i < times; ++i) hl::presskey(k);
    hl::dispatchpending();
  }
  static std::vector<std::string> textson(plat::Window p) {
    std::vector<std::string> out;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
      if (e.window == p) out.push_back(e.text);
    return out;
  }
  Capacities cap;
};

TEST_F(SpliceWindowTest, LeavingAtOnceAsksNothingAndSavesNothing) {
  readlong();
  const plat::Window p = open();
  const SpliceWindowState& st = *splicewindowstate();
  EXPECT_EQ(st.n, 42);
  EXPECT_EQ(st.spnelec, 20);
  EXPECT_EQ(st.spselcount, 24);
  hl::cleartranscript();
  key(plat::kKeyEscape);
  EXPECT_FALSE(plat::iswindow(p));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  EXPECT_EQ(survey.mdata, 24);
  EXPECT_EQ(mainframe.splicekept, 0);
  EXPECT_EQ(mainframe.modeactive, 0);
}

TEST_F(SpliceWindowTest, KeysMoveTheLimitsWithinTheirClampsAndCycleTheLevelMarks) {
  readlong();
  open();
  const SpliceWindowState& st = *splicewindowstate();
  // 20 electrodes: the left limit stops at 10, the right one at 20.
  struct Step {
    unsigned key;
    int times, left, right, level;
  };
  const Step steps[] = {
      {plat::kKeyRight, 3, 4, 17, 1},     // the right limit: at least left + 20, at most 20; then left + 13 fits 14 electrodes
      {plat::kKeyPageUp, 5, 10, 20, 1},   // 4 + 15, clamped to 10
      {plat::kKeyHome, 1, 7, 20, 1},
      {plat::kKeyLeft, 20, 1, 14, 1},
      {plat::kKeyPageDown, 1, 1, 14, 1},  // 15 is raised to 21 and lowered to 20, then 14 fit
      {plat::kKeyDown, 5, 1, 14, 3},
      {plat::kKeyUp, 1, 1, 14, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    key(s.key, s.times);
    EXPECT_EQ(st.spleft, s.left);
    EXPECT_EQ(st.spright, s.right);
    EXPECT_EQ(st.splevel, s.level);
  }
  // Marks of level 2: D three times back to none; E eliminates, E again clears.
  std::vector<int> marks;
  for (unsigned k : {'D', 'D', 'D', 'E', 'E', 'D', 'E'}) {
    key(k);
    marks.push_back(st.splevmark[1]);
  }
  EXPECT_EQ(marks, (std::vector<int>{1, 2, 0, 3, 0, 1, 3}));
  // Eliminated: the 8 of its 14 points that were in the subset are gone.
  EXPECT_EQ(st.spselcount, 24 - 8);
}

TEST_F(SpliceWindowTest, YesKeepsTheChosenSubsetAndTheNextPaintForgetsTheLayout) {
  readlong();
  for (int answer : {plat::kIdNo, plat::kIdYes}) {
    SCOPED_TRACE(answer);
    const plat::Window p = open();
    key(plat::kKeyRight, 3);  // electrodes 4 to 17
    key(plat::kKeyDown);
    key('D');  // level 2: odd positions out
    hl::cleartranscript();
    const std::string saved = home.file("spliced.dat");
    hl::answermessagebox(answer);
    if (answer == plat::kIdYes) {
      hl::answermessagebox(plat::kIdOk);
      hl::answerfiledialog(home.file("spliced"));  // the data files' extension follows
    }
    key(plat::kKeyEscape);
    EXPECT_FALSE(plat::iswindow(p));
    ASSERT_FALSE(boxtexts().empty());
    EXPECT_EQ(boxtexts()[0], "Do you want to retain the changes to the data set?\nPlease click Yes or No.");
    if (answer == plat::kIdNo) {
      EXPECT_EQ(survey.mdata, 24);
      EXPECT_EQ(survey.iss, 14);
      EXPECT_FLOAT_EQ(survey.xfirst, 0.0f);
      EXPECT_EQ(mainframe.splicekept, 0);
      EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
      continue;
    }
    // The subset from the full line: first electrode k >= 4, last k + 3a <= 17,
    // and of level 2 (positions k = 1 .. 14) the even positions only.
    std::vector<Datum> expected;
    for (int a = 1; a <= 3; ++a)
      for (int k = 4; k + 3 * a <= 17; ++k)
        if (a != 2 || k % 2 == 0) expected.push_back({k, a});
    const SurveyData& s = survey;
    ASSERT_EQ(s.mdata, static_cast<int>(expected.size()));
    EXPECT_EQ(s.iss, 14);
    EXPECT_FLOAT_EQ(s.xfirst, 6.0f);
    EXPECT_EQ(s.nlevels, 3);
    EXPECT_EQ(s.levcount[1], 4);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(s.firstelec[i], expected[i].k - 3) << i;
      EXPECT_EQ(s.spacunits[i], expected[i].a) << i;
      EXPECT_FLOAT_EQ(s.ares[i], wennervalue(expected[i].k, expected[i].a)) << i;
    }
    EXPECT_EQ(mainframe.splicekept, 1);
    EXPECT_EQ(mainframe.recentfile, saved);

    readertest::Reader back;
    back.ctx.sortedpath = home.file("readback.sorted");  // the program's work file stays the whole line's
    ASSERT_EQ(back.file(saved), 1);
    ASSERT_EQ(back.s.mdata, static_cast<int>(expected.size()));
    EXPECT_NEAR(back.s.xfirst, 6.0f, 1e-4f);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(back.s.firstelec[i], expected[i].k - 3) << i;
      EXPECT_NEAR(back.s.ares[i], wennervalue(expected[i].k, expected[i].a), 1e-3f) << i;
    }

    modelgeom.nblocks = 7;
    mainframe.lastcmd = 302;
    repaint(w);
    EXPECT_EQ(modelgeom.nblocks, 0);

    // Opened again, the window finds the part at its place in the line:
    // every datum of electrodes 4 to 17 of the whole line.
    hl::cleartranscript();
    open();
    ASSERT_NE(splicewindowstate(), nullptr) << hl::transcripttext();
    EXPECT_EQ(splicewindowstate()->spleft, 4);
    EXPECT_EQ(splicewindowstate()->spright, 17);
    EXPECT_EQ(splicewindowstate()->spselcount, 11 + 8 + 5);
  }
}

// A pole-dipole line of 20 electrodes 1 m apart (x 0 .. 19), its remote
// electrode off the line with exact geometric factors, over topography
// given at every third metre.
std::string remoteline() {
  std::string data;
  int n = 0;
  char line[96];
  for (int nf = 1; nf <= 3; ++nf)
    for (int k = 0; k + nf + 1 <= 19; ++k, ++n) {
      std::snprintf(line, sizeof line, "%d.0,1.0,%d,%.2f\n", k, nf, 100.0 + 1.5 * k + 10.0 * nf);
      data += line;
    }
  std::string topo = "1\n8\n";
  for (const int x : {0, 3, 6, 9, 12, 15, 18, 19}) {
    std::snprintf(line, sizeof line, "%d.0,%.3f\n", x, 50.0 + 0.02 * x * x);
    topo += line;
  }
  return "Splice test: remote pole\n1.0\n6\nFar electrodes specified\nC2\n-30,5,0\nExact geometric factor "
         "used\n" +
         std::to_string(n) + "\n0\n0\n" + data + topo + "1\n0\n0\n0\n0\n0\n";
}

// Elevation of each electrode (first first) as the topography places it.
std::vector<float> electrodeelevations(const SurveyData& s) {
  ModelTopo mt;
  mt.allocate(std::max(s.ntopo, s.iss) + 2);
  EXPECT_EQ(setopo(s.wkflag, nullptr, s.unitspac, s.xtelec1, 1, s.iss, s.ntopo, s.tflag, s.xtopo.data(),
                   s.ztopo.data(), mt),
            s.ntopo);
  return std::vector<float>(mt.elecz.rend() - s.iss, mt.elecz.rend());
}

// A part spliced out of the line reads back as it stood in the line: every
// kept value with the factor ratio of its remote electrode, the electrodes
// on the same ground, without the question about the first electrode. The
// part begins between two topography points, then on one.
TEST_F(SpliceWindowTest, APartReadsBackWithItsRemoteFactorsAndItsGround) {
  const std::string text = remoteline();
  readertest::Reader whole;
  whole.ctx.sortedpath = home.file("whole.sorted");
  ASSERT_EQ(whole.text(text), 1) << whole.ui.dump();
  ASSERT_EQ(whole.s.iss, 20);
  ASSERT_EQ(whole.s.farexact, 1);
  const std::vector<float> ground = electrodeelevations(whole.s);
  for (const int presses : {2, 3}) {
    SCOPED_TRACE(presses);
    spit(home.file("remote.dat"), text);
    hl::answerfiledialog(home.file("remote.dat"));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    open();
    key(plat::kKeyRight, presses);
    const int left = splicewindowstate()->spleft;
    ASSERT_EQ(left, presses + 1);
    const std::string saved = home.file("part" + std::to_string(presses) + ".dat");
    hl::answermessagebox(plat::kIdYes);
    hl::answermessagebox(plat::kIdOk);
    hl::answerfiledialog(saved);
    key(plat::kKeyEscape);
    ASSERT_EQ(mainframe.splicekept, 1) << hl::transcripttext();

    readertest::Reader back;
    back.ctx.sortedpath = home.file("back.sorted");
    back.ui.yesno = plat::kIdYes;
    ASSERT_EQ(back.file(saved), 1) << back.ui.dump();
    EXPECT_EQ(back.ui.findbox("adjust the x-locations"), nullptr);
    const SurveyData &a = whole.s, &b = back.s;
    ASSERT_GT(b.mdata, 10);
    EXPECT_FLOAT_EQ(b.xfirst, static_cast<float>(left - 1));
    for (int j = 0; j < b.mdata; ++j) {
      int i = 0;
      while (i < a.mdata && !(a.firstelec[i] == b.firstelec[j] + left - 1 && a.spacunits[i] == b.spacunits[j] &&
                              a.nfac[i] == b.nfac[j]))
        ++i;
      ASSERT_LT(i, a.mdata) << j;
      EXPECT_NEAR(b.ares[j], a.ares[i], 1e-4f * a.ares[i]) << j;
      EXPECT_NEAR(b.gfactor[j], a.gfactor[i], 1e-5f) << j;
      EXPECT_NE(b.gfactor[j], 1.0f) << j;
    }
    const std::vector<float> part = electrodeelevations(b);
    ASSERT_EQ(static_cast<int>(part.size()), b.iss);
    for (int e = 0; e < b.iss; ++e) EXPECT_NEAR(part[e], ground[e + left - 1], 1e-3f) << e;
    EXPECT_LT(b.xtopo[0], b.xfirst);
    EXPECT_GE(b.xtopo[b.ntopo - 1], b.xfirst + static_cast<float>(b.iss - 1));
  }
}

// Values taken with the approximate factor are those of the ideal array:
// the part kept in memory has the ratio 1 at every datum, as the reader
// gives the whole line, wherever the remote electrode stands.
TEST_F(SpliceWindowTest, APartOfALineWithTheApproximateFactorKeepsRatiosOfOne) {
  std::string text = remoteline();
  text.replace(text.find("Exact"), 5, "Approximate");
  spit(home.file("remote.dat"), text);
  hl::answerfiledialog(home.file("remote.dat"));
  command(201);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  ASSERT_EQ(survey.farexact, 0);
  open();
  key(plat::kKeyRight, 2);
  hl::answermessagebox(plat::kIdYes);
  hl::answermessagebox(plat::kIdOk);
  hl::answerfiledialog(home.file("part.dat"));
  key(plat::kKeyEscape);
  ASSERT_EQ(mainframe.splicekept, 1) << hl::transcripttext();
  ASSERT_GT(survey.mdata, 10);
  for (int j = 0; j < survey.mdata; ++j) EXPECT_EQ(survey.gfactor[static_cast<size_t>(j)], 1.0f) << j;
}

TEST_F(SpliceWindowTest, AMissingOrDamagedWorkFileClosesTheWindow) {
  readlong();
  const std::string path = sorteddatapath;
  const std::string whole = slurp(path);
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing);
    if (missing) plat::deletefile(path.c_str());
    else spit(path, whole.substr(0, whole.size() - 4));
    hl::cleartranscript();
    const plat::Window p = open();
    hl::dispatchpending();
    EXPECT_FALSE(plat::iswindow(p));
    const std::vector<std::string> boxes = boxtexts();
    ASSERT_EQ(boxes.size(), 2u) << hl::transcripttext();
    EXPECT_EQ(boxes[1], "Cannot find temporary data file\n" + path +
                            ".\nThis problem could be caused by starting the\nthe program from a floppy drive. Make "
                            "sure\nyou start the program from the hard-disk.");
    EXPECT_EQ(hl::entries(plat::EventKind::messagebox)[1].caption, "Error Message");
    EXPECT_EQ(mainframe.splicekept, 0);
    EXPECT_EQ(survey.mdata, 24);
    EXPECT_EQ(mainframe.modeactive, 0);
  }
}

TEST_F(SpliceWindowTest, TheDatumCapacityPullsTheRightLimitIn) {
  readlong();
  survey.cap.maxdatamem = 15;
  const plat::Window p = open();
  const SpliceWindowState& st = *splicewindowstate();
  // 24 points up to electrode 14; each electrode less drops one point of every level.
  EXPECT_EQ(st.spright, 11);
  EXPECT_EQ(st.spselcount, 15);
  EXPECT_EQ(st.spselelec, 11);
  const std::vector<std::string> t = textson(p);
  EXPECT_NE(std::find(t.begin(), t.end(), "Right electrode number is  11 at 20.0 m.   "), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "Number of data points used is   15  "), t.end());
}

TEST_F(SpliceWindowTest, ALongLineIsDrawnInTwoRows) {
  readlong(100);
  const plat::Window p = open();
  plat::movewindow(p, 0, 0, 200, 600);
  hl::dispatchpending();
  plat::Rect r;
  plat::getclientrect(p, &r);
  const int W = r.width(), H = r.height();
  ASSERT_LT((W - 30) / 2, 100);
  plat::Dc dc = plat::getdc(p);
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  plat::releasedc(p, dc);
  const int C = tm.height, A = (H - 11 * (C + 2)) / 2 - C / 2, axis2 = 40 + A + 15;
  const float px = static_cast<float>(W - 30) / 50.0f;
  // The second row's axis, and datum (k 90, a 1) on it: mid 91.5, depth 1 of 3.
  EXPECT_EQ(hl::pixel(p, W / 2, axis2), dispset.colourtable[24]);
  const int x = iround(90.5f * px) + 15;
  ASSERT_GT(x, W - 16);
  const int y = iround(1.0f * static_cast<float>(A) / 3.0f) + axis2;
  EXPECT_EQ(hl::pixel(p, x - (W - 31) + 1, y), dispset.colourtable[24]);
  EXPECT_EQ(hl::pixel(p, x - (W - 31), y + 1), dispset.colourtable[24]);
}

// The screen images of the window given a name without an extension: the
// image is written under that name with the extension of its file type.
TEST_F(SpliceWindowTest, ABareNameTakesTheExtensionOfTheScreenImagesFileType) {
  readlong();
  const plat::Window p = open();
  for (const auto& [id, ext] : {std::pair<unsigned, std::string>{961, ".bmp"}, {962, ".pcx"}}) {
    SCOPED_TRACE(id);
    hl::cleartranscript();
    hl::answerfiledialog(home.file("splice"));
    plat::sendmessage(p, plat::kMsgCommand, plat::makewparam(id, 0), 0);
    hl::dispatchpending();
    EXPECT_EQ(hl::texts(plat::EventKind::filedialog), std::vector<std::string>{home.file("splice") + ext});
    const std::string image = slurp(home.file("splice") + ext);
    EXPECT_EQ(image.substr(0, ext == ".bmp" ? 2 : 1), ext == ".bmp" ? "BM" : "\x0A");
  }
  EXPECT_FALSE(plat::fileexists(home.file("splice").c_str()));
}

}  // namespace
}  // namespace frametest
