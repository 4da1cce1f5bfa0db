// The Edit Data Window through the headless backend: crosses clicked at the pixels the layout rules give, removal saved and read back, layout cases, zoom limits, the IP choice, the general array dropped after saving, screen images and printing, and the refusals of cylinder and spectral-IP sets.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/readertestutil.h"
#include "dataedit/editwindow.h"
#include "draw/draw.h"
#include "draw/imagedecode.h"
#include "frame/commandfixture.h"
#include "frame/readdata.h"
#include "platform/headless/headless.h"
#include "settings/dialogs.h"

namespace frametest {
namespace {

constexpr int kE = 20;  // electrodes of the test line
float wennervalue(int k, int a) { return 100.0f + static_cast<float>(k) + 20.0f * static_cast<float>(a); }

// A Wenner line of kE electrodes 2 m apart: spacings 1 to 3, every first
// electrode; with IP each datum has the chargeability k + a (mV/V).
std::string wennerline(bool ip = false) {
  std::string data;
  int n = 0;
  char line[96];
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k + 3 * a <= kE; ++k, ++n) {
      std::snprintf(line, sizeof line, ip ? "%.1f,%.1f,%.2f,%d\n" : "%.1f,%.1f,%.2f\n",
                    static_cast<double>(2.0f * static_cast<float>(k - 1)), static_cast<double>(2.0f * static_cast<float>(a)),
                    static_cast<double>(wennervalue(k, a)), k + a);
      data += line;
    }
  return "Edit test: Wenner\n2.0\n1\n" + std::to_string(n) + "\n0\n" + (ip ? "1\nChargeability\nmV/V\n0,1\n" : "0\n") +
         data + "0\n0\n0\n0\n0\n0\n";
}

struct Datum {
  int k, a;
};

class EditWindowTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    showelec = 0;
    rescaleprof = 0;
  }
  void TearDown() override {
    if (editwindowstate() && plat::iswindow(editwindow())) plat::destroywindow(editwindow());
    survey.cylflag = 0;
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }
  void read(const std::string& path) {
    hl::answerfiledialog(path);
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    hl::cleartranscript();
  }
  void readtext(const std::string& text) {
    spit(home.file("line.dat"), text);
    read(home.file("line.dat"));
  }
  // Opens the window with 301 and lets its first paint run.
  plat::Window open() {
    command(301);
    plat::Window p = editwindow();
    EXPECT_TRUE(plat::iswindow(p));
    hl::dispatchpending();
    EXPECT_NE(editwindowstate(), nullptr);
    return p;
  }
  void key(unsigned k) {
    hl::presskey(k);
    hl::dispatchpending();
  }
  void editcommand(plat::Window p, int id) {
    plat::sendmessage(p, plat::kMsgCommand, plat::makewparam(static_cast<unsigned>(id), 0), 0);
    hl::dispatchpending();
  }
  static plat::TextMetrics metrics(plat::Window p) {
    plat::Dc dc = plat::getdc(p);
    plat::TextMetrics tm;
    plat::gettextmetrics(dc, &tm);
    plat::releasedc(p, dc);
    return tm;
  }
  // Pixel places of the crosses of the Wenner line by the layout rules: full
  // layout, logarithmic scale, no zoom, every point counted.
  static void crosses(plat::Window p, std::vector<int>& xs, std::vector<int>& ys) {
    plat::Rect r;
    plat::getclientrect(p, &r);
    const plat::TextMetrics tm = metrics(p);
    const int D = r.width(), E = r.height(), C = tm.height, B = tm.avecharwidth, m = 3;
    const int h = (E - 2 * m - 3 * C) / m;
    ASSERT_GE(h, 4 * C);
    float lo = 1e30f, hi = 0;
    for (int a = 1; a <= 3; ++a)
      for (int k = 1; k + 3 * a <= kE; ++k) {
        lo = std::min(lo, wennervalue(k, a));
        hi = std::max(hi, wennervalue(k, a));
      }
    lo = static_cast<float>(iround(lo) - 1);
    hi = static_cast<float>(iround(hi) + 1);
    const float sy = static_cast<float>(h) / std::log(hi / lo);
    const float xmin = 2.5f, xmax = static_cast<float>(kE - 3) + 1.5f;
    const float sx = static_cast<float>(D - 20 * B) / (xmax - xmin);
    xs.clear();
    ys.clear();
    for (int a = 1; a <= 3; ++a)
      for (int k = 1; k + 3 * a <= kE; ++k) {
        const int base = C + h + 2 + (a - 1) * (h + 4);
        xs.push_back(iround((static_cast<float>(k) + 1.5f * static_cast<float>(a) - xmin) * sx) + 10 * B);
        ys.push_back(base - iround(sy * std::log(wennervalue(k, a) / lo)));
      }
  }
  static std::vector<std::string> textson(plat::Window p) {
    std::vector<std::string> out;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
      if (e.window == p) out.push_back(e.text);
    return out;
  }
};

TEST_F(EditWindowTest, LeavingAtOnceAsksNothingAndSavesNothing) {
  readtext(wennerline());
  const plat::Window p = open();
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Welcome to Edit Data Window.\nAfter completing your job, please "
                                                 "click\nExit to return to the Main Menu."});
  EXPECT_EQ(mainframe.modeactive, 1);
  hl::cleartranscript();
  key(plat::kKeyEscape);
  EXPECT_FALSE(plat::iswindow(p));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  EXPECT_EQ(survey.mdata, 42);
  EXPECT_EQ(mainframe.splicekept, 0);
  EXPECT_EQ(mainframe.modeactive, 0);
}

TEST_F(EditWindowTest, ClicksToggleTheCrossesAtTheirLaidOutPixels) {
  readtext(wennerline());
  const plat::Window p = open();
  std::vector<int> xs, ys;
  crosses(p, xs, ys);
  const plat::Colour kept = dispset.colourtable[24], marked = dispset.colourtable[26];
  // Every cross stands where the layout puts it.
  for (size_t i = 0; i < xs.size(); ++i) ASSERT_EQ(hl::pixel(p, xs[i] + 2, ys[i]), kept) << i;
  hl::click(p, xs[5] + 1, ys[5] - 1);
  hl::dispatchpending();
  EXPECT_EQ(editwindowstate()->edremoved[5], 1);
  EXPECT_EQ(hl::pixel(p, xs[5] + 2, ys[5]), marked);
  EXPECT_EQ(hl::pixel(p, xs[5], ys[5] + 2), marked);
  EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 1u);
  {
    // The legend's "Removed data" cross has the colour a removed cross is drawn in.
    plat::Rect r;
    plat::getclientrect(p, &r);
    const plat::TextMetrics tm = metrics(p);
    const int rx = 28 + tm.avecharwidth * static_cast<int>(std::string("Measured data").size());
    EXPECT_EQ(hl::pixel(p, rx + 2, r.height() - tm.height / 2 - 1), marked);
  }
  hl::click(p, xs[5], ys[5]);
  hl::dispatchpending();
  EXPECT_EQ(editwindowstate()->edremoved[5], 0);
  EXPECT_EQ(hl::pixel(p, xs[5] + 2, ys[5]), kept);
  // A click beside every cross does nothing.
  hl::click(p, xs[5] + 6, ys[5] + 6);
  hl::dispatchpending();
  EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 2u);
}

TEST_F(EditWindowTest, AClickBetweenTwoCloseCrossesTogglesTheFirstOnly) {
  // Equal values on one level, the window narrowed until neighbours lie 4
  // or 5 pixels apart.
  std::string data;
  for (int k = 1; k <= 57; ++k) data += std::to_string(k - 1) + ".0,1.0,100.0\n";
  readtext("Close crosses\n1.0\n1\n57\n0\n0\n" + data + "0\n0\n0\n0\n0\n0\n");
  command(301);
  const plat::Window p = editwindow();
  const plat::TextMetrics tm = metrics(p);
  const int width = 20 * tm.avecharwidth + 4 * 56 + 40;
  plat::movewindow(p, 0, 0, width, 500);
  hl::dispatchpending();
  const EditWindowState& st = *editwindowstate();
  int pair = -1;
  for (int i = 0; i + 1 < 57 && pair < 0; ++i)
    if (st.edpixx[static_cast<size_t>(i + 1)] - st.edpixx[static_cast<size_t>(i)] == 4) pair = i;
  ASSERT_GE(pair, 0);
  hl::click(p, st.edpixx[static_cast<size_t>(pair)] + 2, st.edpixy[static_cast<size_t>(pair)]);
  hl::dispatchpending();
  EXPECT_EQ(st.edremoved[static_cast<size_t>(pair)], 1);
  EXPECT_EQ(st.edremoved[static_cast<size_t>(pair + 1)], 0);
}

TEST_F(EditWindowTest, RemovingALevelSavesTheRestAndNoKeepsEverything) {
  readtext(wennerline());
  for (int answer : {plat::kIdNo, plat::kIdYes}) {
    SCOPED_TRACE(answer);
    const plat::Window p = open();
    std::vector<int> xs, ys;
    crosses(p, xs, ys);
    // Level 1 (a = 1, 17 points) and the first point of level 2 (k 1, a 2).
    for (int i = 0; i < 18; ++i) hl::click(p, xs[static_cast<size_t>(i)], ys[static_cast<size_t>(i)]);
    hl::dispatchpending();
    hl::cleartranscript();
    const std::string saved = home.file("edited.dat");
    hl::answermessagebox(answer);
    if (answer == plat::kIdYes) {
      hl::answermessagebox(plat::kIdOk);  // the explanation of the save
      hl::answerfiledialog(home.file("edited"));  // the data files' extension follows
    }
    key('Q');
    EXPECT_FALSE(plat::iswindow(p));
    if (answer == plat::kIdNo) {
      EXPECT_EQ(survey.mdata, 42);
      EXPECT_EQ(survey.nlevels, 3);
      EXPECT_EQ(mainframe.splicekept, 0);
      EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
      continue;
    }
    const std::vector<std::string> boxes = boxtexts();
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], "Data set has been updated.");
    // The explanation of the save names no general array for this Wenner line.
    EXPECT_EQ(hl::entries(plat::EventKind::messagebox)[2].caption, "Modified data set");
    EXPECT_EQ(survey.mdata, 24);
    EXPECT_EQ(survey.nlevels, 2);
    EXPECT_EQ(survey.levcount[0], 13);
    EXPECT_EQ(survey.levcount[1], 11);
    EXPECT_EQ(mainframe.splicekept, 1);
    EXPECT_EQ(mainframe.recentfile, saved);

    // Read back: levels a = 2 (k 2 to 14) and a = 3 (k 1 to 11).
    std::vector<Datum> expected;
    for (int k = 2; k <= 14; ++k) expected.push_back({k, 2});
    for (int k = 1; k <= 11; ++k) expected.push_back({k, 3});
    readertest::Reader back;
    ASSERT_EQ(back.file(saved), 1);
    ASSERT_EQ(back.s.mdata, static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(back.s.firstelec[i], expected[i].k) << i;
      EXPECT_EQ(back.s.spacunits[i], expected[i].a) << i;
      EXPECT_NEAR(back.s.ares[i], wennervalue(expected[i].k, expected[i].a), 1e-3f) << i;
    }
  }
}

TEST_F(EditWindowTest, RescalingRedrawsOnTheKeptPointsScale) {
  // One outlier far above the rest: once it is marked, the kept points fill the band.
  std::string data;
  for (int k = 1; k <= 60; ++k) data += std::to_string(k - 1) + ".0,1.0," + (k == 10 ? "5000.0" : "100.0") + "\n";
  readtext("Outlier\n1.0\n1\n60\n0\n0\n" + data + "0\n0\n0\n0\n0\n0\n");
  rescaleprof = 1;
  const plat::Window p = open();
  const EditWindowState& st = *editwindowstate();
  const int before = st.edpixy[0];
  hl::click(p, st.edpixx[9], st.edpixy[9]);
  hl::dispatchpending();
  // Kept points 100 only: min 99, max 101, so 100 lies half-way up the band.
  plat::Rect r;
  plat::getclientrect(p, &r);
  const plat::TextMetrics tm = metrics(p);
  const int C = tm.height, h = r.height() - 2 - 3 * C, base = C + h + 2;
  const float sy = static_cast<float>(h) / std::log(101.0f / 99.0f);
  EXPECT_EQ(st.edpixy[0], base - iround(sy * std::log(100.0f / 99.0f)));
  EXPECT_NE(st.edpixy[0], before);
  EXPECT_EQ(hl::pixel(p, st.edpixx[0] + 2, st.edpixy[0]), dispset.colourtable[24]);
}

// Layout cases drawn straight with plotedit on the window.
TEST_F(EditWindowTest, LayoutCasesLinearScaleCompactBandsAndElectrodeLabels) {
  readtext(wennerline());
  const plat::Window p = open();
  EditWindowState& st = *editwindowstate();
  const plat::TextMetrics tm = metrics(p);
  struct Case {
    const char* name;
    int nlevels;
    float lo;         // values run from lo to lo + 40
    int showelec;
    int iss;
  };
  const Case cases[] = {{"linear", 1, -5.0f, 0, 20}, {"compact", 40, 10.0f, 0, 20}, {"electrodes", 1, 10.0f, 1, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = 80;
    std::vector<float> ares(n), datx(n), nfac(n, 1), psd(n, 1), elecx(static_cast<size_t>(c.iss)), ip(n, 0);
    std::vector<int> spac(n, 1), removed(n, 0), levcount(static_cast<size_t>(c.nlevels), n / c.nlevels), px(n), py(n);
    for (int i = 0; i < n; ++i) {
      ares[static_cast<size_t>(i)] = c.lo + 40.0f * static_cast<float>(i) / (n - 1);
      datx[static_cast<size_t>(i)] = static_cast<float>(i % (n / c.nlevels)) + 1;
    }
    for (int i = 0; i < c.iss; ++i) elecx[static_cast<size_t>(i)] = static_cast<float>(i);
    EditPlot e;
    e.showelec = c.showelec;
    e.firstx = 0;
    e.iss = c.iss;
    e.elecx = elecx.data();
    e.ipshow = ip.data();
    e.title = "Layout";
    e.unitspac = 2.0f;
    e.nfac = nfac.data();
    e.spac = spac.data();
    e.psdepth = psd.data();
    e.ndata = n;
    e.removed = removed.data();
    e.ares = ares.data();
    e.earray = e.earray2 = kWenner;
    e.nlevels = c.nlevels;
    e.levcount = levcount.data();
    e.datx = datx.data();
    e.pixx = px.data();
    e.pixy = py.data();
    e.charwidth = tm.avecharwidth;
    e.charheight = tm.height;
    e.clientwidth = 1000;
    e.clientheight = 700;
    e.plotwidth = 1000 - 20 * tm.avecharwidth;
    e.pens = st.pens;
    hl::cleartranscript();
    plat::Dc dc = plat::getdc(p);
    plotedit(e, dc);
    plat::releasedc(p, dc);
    const std::vector<std::string> t = textson(p);
    const std::set<std::string> drawn(t.begin(), t.end());
    const bool axistitle = drawn.count("A") && drawn.count("p") && drawn.count("m");
    if (std::string(c.name) == "linear") {
      // min -5 stays, max 35 + 1: the middle label is their mean.
      EXPECT_TRUE(drawn.count("15.5")) << hl::transcripttext();
      EXPECT_TRUE(drawn.count("-5.0"));
      EXPECT_TRUE(axistitle);
    } else if (std::string(c.name) == "compact") {
      EXPECT_FALSE(axistitle);
      EXPECT_FALSE(drawn.count("Elec. spac.") == 0);
    } else {
      // 40 electrodes 2 m apart: every 8th electrode labelled.
      std::set<std::string> labels;
      for (const std::string& s : t)
        if (s.find('.') != std::string::npos && s.size() <= 5 && std::isdigit(static_cast<unsigned char>(s[0])))
          labels.insert(s);
      for (const char* l : {"0.0", "16.0", "32.0", "48.0", "64.0"}) EXPECT_TRUE(labels.count(l)) << l;
      for (const char* l : {"6.0", "14.0", "30.0", "78.0"}) EXPECT_FALSE(labels.count(l)) << l;
    }
  }
}

TEST_F(EditWindowTest, ZoomStepsStopAtTheirLimits) {
  readtext(wennerline());
  const plat::Window p = open();
  const EditWindowState& st = *editwindowstate();
  int changes = 0;
  for (int i = 0; i < 20; ++i) {
    const float z = st.edzoom;
    editcommand(p, 959);
    changes += st.edzoom != z;
  }
  EXPECT_EQ(changes, 15);
  EXPECT_GT(st.edzoom, 4.0f);
  EXPECT_LT(st.edzoom, 4.01f);
  // Without IP values the choice is refused.
  editcommand(p, 958);
  EXPECT_EQ(boxtexts().back(), "There is no IP data to edit!");
}

TEST_F(EditWindowTest, ZoomDownActsFiveTimes) {
  readtext(wennerline());
  const plat::Window p = open();
  const EditWindowState& st = *editwindowstate();
  int changes = 0;
  for (int i = 0; i < 8; ++i) {
    const float z = st.edzoom;
    editcommand(p, 957);
    changes += st.edzoom != z;
  }
  EXPECT_EQ(changes, 5);
  EXPECT_LT(std::fabs(st.edzoom), 1e-6f);
  // Zoomed out that far the lower bound would be negative: the crosses stay
  // where the unzoomed scale puts them.
  std::vector<int> xs, ys;
  crosses(p, xs, ys);
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(hl::pixel(p, xs[i] + 2, ys[i]), dispset.colourtable[24]) << i;
}

// The vertical scale, hand-computed: the rounding of the bounds, the IP
// scale of equal values, and zooms about the geometric or plain middle.
TEST(EditScale, BoundsRoundingAndZoom) {
  struct Case {
    const char* name;
    std::vector<float> values;
    int ipdisplay;
    float zoom;
    bool logscale;
    float lo, hi;
  };
  const float c = std::sqrt(99.0f * 401.0f);  // geometric middle of 99 and 401
  const Case cases[] = {
      {"log, rounded out", {100.2f, 399.6f}, 0, 1.0f, true, 99, 401},
      {"log, small minimum kept", {1.5f, 30.2f}, 0, 1.0f, true, 1.5f, 31},
      {"log zoom 2", {100.2f, 399.6f}, 0, 2.0f, true, c * (1 + (99 / c - 1) / 2), c * (1 + (401 / c - 1) / 2)},
      {"log zoom 0.2 below zero: unzoomed", {100.2f, 399.6f}, 0, 0.2f, true, 99, 401},
      {"linear", {-4.6f, 20.2f}, 0, 1.0f, false, -4.6f, 21},
      {"linear zoom 2 about the middle", {-1.0f, 29.0f}, 0, 2.0f, false, 6.75f, 22.25f},
      {"IP equal values", {7.0f, 7.0f}, 1, 1.0f, false, 7, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<int> removed(k.values.size(), 0);
    EditPlot p;
    p.ndata = static_cast<int>(k.values.size());
    p.ares = k.values.data();
    p.ipshow = k.values.data();
    p.ipdisplay = k.ipdisplay;
    p.removed = removed.data();
    p.zoom = k.zoom;
    const EditScale sc = editscale(p);
    EXPECT_EQ(sc.logscale, k.logscale);
    EXPECT_NEAR(sc.min, k.lo, 1e-3f);
    EXPECT_NEAR(sc.max, k.hi, 1e-3f);
  }
}

TEST_F(EditWindowTest, TheIpChoiceShowsIpValuesAndResetsTheZoom) {
  readtext(wennerline(true));
  const plat::Window p = open();
  const EditWindowState& st = *editwindowstate();
  editcommand(p, 959);
  ASSERT_NE(st.edzoom, 1.0f);
  plat::DialogAnswer a;
  a.clicks = {990};
  a.press = plat::kIdOk;
  hl::answerdialog("EIPChoiceBox", a);
  hl::cleartranscript();
  editcommand(p, 958);
  EXPECT_EQ(msgline1, "Resistivity data is displayed");
  EXPECT_EQ(editshow, 1);
  EXPECT_EQ(st.edzoom, 1.0f);
  // The IP values (k + a mV/V, 2 to 18) set the linear scale.
  const std::vector<std::string> t = textson(p);
  EXPECT_NE(std::find(t.begin(), t.end(), "Edit test: Wenner - I.P."), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "2.0"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "10.0"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "18.0"), t.end());
}

TEST_F(EditWindowTest, AGeneralArrayIsSavedThenDroppedWithEveryElectrodeCount) {
  read(std::string(KAL_FIXTURES_DIR) + "/general_mixed.dat");
  SurveyData& s = survey;
  const int n = s.mdata;
  if (s.nlevels < 1) {  // one level of every datum, so that the window draws them
    s.nlevels = 1;
    s.levcount[0] = n;
  }
  // Absolute C1 x, electrode count and value of each datum.
  struct Row {
    float c1;
    int nelec;
    float v;
  };
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i)
    rows.push_back({s.xfirst + s.unitspac * s.xc1[static_cast<size_t>(i)], s.nelec[static_cast<size_t>(i)],
                    s.ares[static_cast<size_t>(i)]});
  const plat::Window p = openpopupwindow(w, "EditWindow", "General");
  hl::dispatchpending();
  EditWindowState& st = *editwindowstate();
  // Remove the first 2-electrode datum and the first 3-electrode one.
  std::vector<int> gone;
  for (int want : {2, 3})
    for (int i = 0; i < n; ++i)
      if (rows[static_cast<size_t>(i)].nelec == want) {
        gone.push_back(i);
        break;
      }
  for (int i : gone) hl::click(p, st.edpixx[static_cast<size_t>(i)], st.edpixy[static_cast<size_t>(i)]);
  hl::dispatchpending();
  ASSERT_EQ(st.edremoved[static_cast<size_t>(gone[0])], 1);
  const std::string saved = home.file("general_edited.dat");
  hl::answermessagebox(plat::kIdYes);
  hl::answermessagebox(plat::kIdOk);
  hl::answerfiledialog(saved);
  key(plat::kKeyEscape);
  EXPECT_FALSE(plat::iswindow(p));
  EXPECT_EQ(s.mdata, 0);
  EXPECT_EQ(mainframe.dataok, 0);

  readertest::Reader back;
  ASSERT_EQ(back.file(saved), 1);
  ASSERT_EQ(back.s.mdata, n - 2);
  for (int i = 0, j = 0; i < n; ++i) {
    if (i == gone[0] || i == gone[1]) continue;
    const size_t d = static_cast<size_t>(j++);
    EXPECT_EQ(back.s.nelec[d], rows[static_cast<size_t>(i)].nelec) << i;
    EXPECT_NEAR(back.s.xfirst + back.s.unitspac * back.s.xc1[d], rows[static_cast<size_t>(i)].c1, 1e-3f) << i;
    EXPECT_NEAR(back.s.ares[d], rows[static_cast<size_t>(i)].v, 1e-3f) << i;
  }
}

TEST_F(EditWindowTest, ScreenImagesHoldTheWindowsPixelsAndPrintingStartsThePaintProgram) {
  readtext(wennerline());
  const plat::Window p = open();
  for (int id : {951, 952}) {
    SCOPED_TRACE(id);
    // A bare name takes the extension of the dialog's file type.
    const std::string path = home.file(id == 951 ? "edit.bmp" : "edit.pcx");
    hl::answerfiledialog(home.file("edit"));
    hl::cleartranscript();
    editcommand(p, id);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"The screen image has been saved in the file\n" + path + "."});
    const imagedecode::Bytes b = imagedecode::readfile(path);
    const imagedecode::Image im = id == 951 ? imagedecode::readbmp(b) : imagedecode::readpcx(b);
    plat::Rect r;
    plat::getclientrect(p, &r);
    ASSERT_EQ(im.w, r.width());
    ASSERT_EQ(im.h, r.height());
    int differ = 0;
    for (int y = 0; y < im.h; y += 2)
      for (int x = 0; x < im.w; x += 2) differ += im.at(x, y) != hl::pixel(p, x, y);
    EXPECT_EQ(differ, 0);
  }

  static std::vector<std::vector<std::string>> seen;
  seen.clear();
  framestartprogram = [](const std::vector<std::string>& argv) {
    seen.push_back(argv);
    return seen.size() == 2 ? 33 : 2;  // the default program starts
  };
  mainframe.paintprog = "first";
  hl::cleartranscript();
  editcommand(p, 953);
  const std::string image = joinpath(mainframe.bufferdir, "temp.bmp");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"first", image}));
  EXPECT_EQ(seen[1].back(), image);
  EXPECT_TRUE(plat::fileexists(image.c_str()));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();  // no notice before it, no failure after
}

// The images go to the work file first: a full disk (a file-size limit plays
// it) keeps the old image, and a name that cannot be replaced is reported;
// either way the user is told and no work file is left. The same holds for
// the images of the Splice Data Window (961, 962).
TEST_F(EditWindowTest, AScreenImageThatCannotBeWrittenKeepsTheOldOneAndSaysWhy) {
  readtext(wennerline());
  const std::string temp = mainframe.workfiles.pcxfile;
  plat::Window p = open();
  for (int id : {951, 952, 961, 962}) {
    SCOPED_TRACE(id);
    if (id == 961) {  // the edit window left, the splice window opened
      hl::answermessagebox(plat::kIdNo);
      editcommand(p, 955);
      command(302);
      p = splicewindow();
      ASSERT_TRUE(plat::iswindow(p));
      hl::dispatchpending();
    }
    const bool bmp = id == 951 || id == 961;
    const std::string path = home.file(bmp ? "old.bmp" : "old.pcx");
    spit(path, "an older image");
    hl::answerfiledialog(path);
    hl::answermessagebox(plat::kIdYes);  // replace it
    hl::cleartranscript();
    {
      struct rlimit saved;
      ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
      struct rlimit full = saved;
      full.rlim_cur = 1200;  // below the size of either image
      void (*oldsignal)(int) = signal(SIGXFSZ, SIG_IGN);
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
      editcommand(p, id);
      setrlimit(RLIMIT_FSIZE, &saved);
      signal(SIGXFSZ, oldsignal);
    }
    EXPECT_EQ(slurp(path), "an older image");
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Error in writing file " + temp + "!") << hl::transcripttext();
    EXPECT_EQ(boxes.back().caption, "Error Message");
    EXPECT_FALSE(plat::fileexists(temp.c_str()));

    // A folder holds the chosen name: it cannot be replaced, and what it holds stays.
    const std::string taken = home.file("taken" + std::to_string(id) + (bmp ? ".bmp" : ".pcx"));
    ASSERT_TRUE(plat::createfolder(taken.c_str()));
    spit(taken + "/inside.txt", "kept");
    hl::answerfiledialog(taken);
    hl::cleartranscript();
    editcommand(p, id);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"Error in writing file " + taken + "!"}) << hl::transcripttext();
    EXPECT_FALSE(plat::fileexists(temp.c_str()));
    EXPECT_EQ(slurp(taken + "/inside.txt"), "kept");

    if (id > 960) {  // the splice window saves without a confirmation
      const std::string done = home.file(bmp ? "splice.bmp" : "splice.pcx");
      hl::answerfiledialog(done);
      hl::cleartranscript();
      editcommand(p, id);
      EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
      const imagedecode::Bytes b = imagedecode::readfile(done);
      const imagedecode::Image im = bmp ? imagedecode::readbmp(b) : imagedecode::readpcx(b);
      plat::Rect r;
      plat::getclientrect(p, &r);
      EXPECT_EQ(im.w, r.width());
      EXPECT_FALSE(plat::fileexists(temp.c_str()));
    }
  }
}

TEST_F(EditWindowTest, CylinderAndSpectralIpSetsAreRefusedByEveryCommandThatSaves) {
  read(std::string(KAL_FIXTURES_DIR) + "/sip_ascending.dat");
  const plat::Window edit0 = editwindow(), splice0 = splicewindow();
  for (int id : {301, 302, 303, 304}) {
    SCOPED_TRACE(id);
    hl::cleartranscript();
    command(id);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"Sorry, this option has not yet been\nimplemented for spectral IP "
                                                   "data sets!"});
    EXPECT_GT(survey.mdata, 0);
  }
  EXPECT_EQ(editwindow(), edit0);
  EXPECT_EQ(splicewindow(), splice0);
  readtext(wennerline());
  survey.cylflag = 1;
  for (int id : {301, 302}) {
    hl::cleartranscript();
    command(id);
    EXPECT_EQ(boxtexts(),
              std::vector<std::string>{"Sorry, this option has not yet been\nimplemented for cylinder data sets!"});
  }
  EXPECT_EQ(editwindow(), edit0);
}

}  // namespace
}  // namespace frametest
