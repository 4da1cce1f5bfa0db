// Checks across datum points: repeated points (batch merge, the dialog, leaving them), electrode positions off the grid, remote electrodes (chkfarelec and the exact factor), the first electrode against the topography.
#include <gtest/gtest.h>

#include <cmath>

#include "data/reader.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

// Wenner data on electrodes 0..29, first the extra lines, then 24 distinct points.
std::string wennerwith(const std::string& extra, int nextra, const std::string& tail = "0\n0\n0\n0\n0\n") {
  std::string body;
  int i = 0;
  for (int k = 2; i < 24; ++k)
    for (int f = 0; f + 3 * k <= 29 && i < 24; ++f, ++i)
      body += std::to_string(f) + "," + std::to_string(k) + "," + std::to_string(100 + i) + "\n";
  return stdhead(1, 24 + nextra) + extra + body + tail;
}

// Values of the level of spacing 1 by first electrode.
float valueat(const SurveyData& s, int firstelec, int spacing = 1) {
  for (int i = 0; i < s.mdata; ++i)
    if (s.firstelec[static_cast<size_t>(i)] == firstelec && s.spacunits[static_cast<size_t>(i)] == spacing)
      return s.ares[static_cast<size_t>(i)];
  return -1;
}

TEST(ReaderChecks, RepeatsAreMergedInBatchMode) {
  // Spacing 1 at electrodes 1 and 5: 100 and 400 give 200; 0 and 50 give 25.
  const std::string extra = "0,1,100\n0,1,400\n4,1,0\n4,1,50\n7,1,30\n";
  Reader r(testcapacity(), 1);
  ASSERT_EQ(r.text(wennerwith(extra, 5)), 1) << r.ui.dump();
  EXPECT_TRUE(r.ui.texts(UiEvent::kDialog).empty());
  EXPECT_EQ(r.s.mdata, 27);
  EXPECT_EQ(r.s.nlevels, 2);
  EXPECT_EQ(r.s.levcount[0], 3);
  EXPECT_EQ(r.s.levcount[1], 24);
  EXPECT_FLOAT_EQ(valueat(r.s, 1), 200.0f);
  EXPECT_FLOAT_EQ(valueat(r.s, 5), 25.0f);
  EXPECT_FLOAT_EQ(valueat(r.s, 8), 30.0f);
  EXPECT_EQ(r.s.repstate, 0);
}

TEST(ReaderChecks, LaterSeriesAndIpValuesTakeTheArithmeticMean) {
  const std::string tl = "Time sequence data\nNumber of time sections\n2\nTime unit\nHours\nSecond\n1.0\n";
  std::string body = "0,1,100,10,20,30\n0,1,400,30,40,10\n";
  for (int f = 2; f < 24; ++f) body += std::to_string(f) + ",1,90,9,20,20\n";
  Reader r(testcapacity(), 1);
  ASSERT_EQ(r.text(stdhead(1, 24, 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n") + tl + body), 1) << r.ui.dump();
  EXPECT_EQ(r.s.mdata, 23);
  const size_t n = static_cast<size_t>(r.s.mdata);
  EXPECT_FLOAT_EQ(r.s.ares[0], 200.0f);
  EXPECT_FLOAT_EQ(r.s.ares[n], 20.0f);
  EXPECT_FLOAT_EQ(r.s.ipdata[0], 0.03f);
  EXPECT_FLOAT_EQ(r.s.ipdata[n], 0.02f);
}

// A later series' 0 is a missing reading: merged with a reading of the
// repeat it takes that reading and its IP value, not half of them; two
// missing readings stay missing.
TEST(ReaderChecks, AMissingLaterReadingTakesTheRepeatsReading) {
  const std::string tl = "Time sequence data\nNumber of time sections\n2\nTime unit\nHours\nSecond\n1.0\n";
  std::string body = "0,1,100,0,20,30\n0,1,400,30,40,10\n1,1,100,44,20,30\n1,1,400,0,40,10\n2,1,90,0,20,20\n2,1,90,0,20,20\n";
  for (int f = 3; f < 24; ++f) body += std::to_string(f) + ",1,90,9,20,20\n";
  Reader r(testcapacity(), 1);
  ASSERT_EQ(r.text(stdhead(1, 27, 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n") + tl + body), 1) << r.ui.dump();
  ASSERT_EQ(r.s.mdata, 24);
  const size_t n = static_cast<size_t>(r.s.mdata);
  EXPECT_FLOAT_EQ(r.s.ares[n], 30.0f);      // missing, then 30
  EXPECT_FLOAT_EQ(r.s.ipdata[n], 0.01f);    // the IP value of that reading
  EXPECT_FLOAT_EQ(r.s.ares[n + 1], 44.0f);  // 44, then missing
  EXPECT_FLOAT_EQ(r.s.ipdata[n + 1], 0.03f);
  EXPECT_FLOAT_EQ(r.s.ares[n + 2], 0.0f);   // both missing
  EXPECT_FLOAT_EQ(r.s.ares[0], 200.0f);     // the first series as before
}

// A later series whose only readings are a datum measured twice, +5 and
// -5, is left without a reading by the merge (their mean is 0, a missing
// reading): the set is refused then, naming the series, and the merged 0
// is not taken for a reading.
TEST(ReaderChecks, ASeriesThatTheMergeEmptiesIsRefused) {
  const std::string tl = "Time sequence data\nNumber of time sections\n2\nTime unit\nHours\nSecond\n1.0\n";
  std::string body = "3,1,100,5\n3,1,100,-5\n";
  for (int f = 4; f < 27; ++f) body += std::to_string(f) + ",1,90,0\n";
  Reader r(testcapacity(), 1);
  EXPECT_EQ(r.text(stdhead(1, 25) + tl + body), 0);
  EXPECT_EQ(r.s.mdata, 0);
  const std::vector<std::string> red = r.ui.redlines();
  ASSERT_FALSE(red.empty()) << r.ui.dump();
  EXPECT_EQ(red.back(), "Time series 2 has no readings! All its values are 0.");
}

TEST(ReaderChecks, RepeatDialogRemoveOrLeave) {
  const std::string extra = "0,1,100\n0,1,400\n4,1,60\n4,1,60\n";
  std::vector<std::string> shown;
  auto answer = [&](int choice) {
    return [&shown, choice](plat::LParam p) {
      auto* st = reinterpret_cast<RepeatDialogState*>(p);
      shown = {st->lines[0], st->lines[1], st->lines[2]};
      *st->repchoice = choice;
      return 1;
    };
  };
  Reader remove;
  remove.ui.dialogs[kRepeatDataDiaBox] = answer(1);
  ASSERT_EQ(remove.text(wennerwith(extra, 4)), 1) << remove.ui.dump();
  EXPECT_EQ(remove.ui.texts(UiEvent::kDialog).size(), 1u);  // asked once per read
  EXPECT_EQ(shown, (std::vector<std::string>{"Datum points 1 and 2 with an electrode",
                                             "spacing of 1.00 have the same horizontal", "location!"}));
  EXPECT_EQ(remove.s.mdata, 26);
  EXPECT_FLOAT_EQ(valueat(remove.s, 1), 200.0f);
  // The lines the read draws after the dialog are black.
  int after = 0;
  bool asked = false;
  for (const UiEvent& e : remove.ui.events) {
    asked = asked || e.kind == UiEvent::kDialog;
    if (!asked || e.kind != UiEvent::kText) continue;
    ++after;
    EXPECT_EQ(e.colour, 0u) << e.text;
  }
  EXPECT_GT(after, 0) << remove.ui.dump();

  Reader leave;
  leave.ui.dialogs[kRepeatDataDiaBox] = answer(0);
  EXPECT_EQ(leave.text(wennerwith(extra, 4)), 0);
  EXPECT_EQ(leave.s.mdata, 0);
  const UiEvent* box = leave.ui.findbox("You have chosen not to remove the\nrepeated data points automatically.");
  ASSERT_NE(box, nullptr) << leave.ui.dump();
  EXPECT_EQ(box->caption, "Reminder");
  // The sorted copy is still offered before the set is given up.
  EXPECT_NE(leave.ui.findbox("The data points have been sorted.\nDo you want to save a copy of the sorted data?\n"),
            nullptr);

  // Arrays with an n factor name it in the second line.
  std::string dd;
  for (int f = 0; f < 24; ++f) dd += std::to_string(f) + ",1,1," + std::to_string(50 + f) + "\n";
  Reader withn;
  withn.ui.dialogs[kRepeatDataDiaBox] = answer(1);
  ASSERT_EQ(withn.text(stdhead(3, 25) + "5,1,1,70\n" + dd), 1) << withn.ui.dump();
  EXPECT_EQ(shown[1], "spacing of 1.00 and 'n' factor of 1.0000");
  EXPECT_EQ(shown[2], "have the same horizontal location!");
}

// Twenty readings of one datum merge into one: the set is refused as a file
// of fewer than 20 data is (result 0, no data), in batch mode with the red
// line, interactively (the repeats removed in the dialog) with the box; a
// general-array set whose repeats merge below 20 data the same.
TEST(ReaderChecks, RepeatsMergedBelowTwentyDataRefuseTheSet) {
  Reader batch(testcapacity(), 1);
  EXPECT_EQ(batch.fixture("repeated_twenty.dat"), 0) << batch.ui.dump();
  EXPECT_EQ(batch.s.mdata, 0);
  EXPECT_EQ(batch.ui.redlines(), std::vector<std::string>{"Minimum number of data points is 20!"}) << batch.ui.dump();

  Reader menu;
  menu.ui.dialogs[kRepeatDataDiaBox] = [](plat::LParam p) {
    *reinterpret_cast<RepeatDialogState*>(p)->repchoice = 1;
    return 1;
  };
  EXPECT_EQ(menu.fixture("repeated_twenty.dat"), 0) << menu.ui.dump();
  EXPECT_EQ(menu.s.mdata, 0);
  const UiEvent* box = menu.ui.findbox("Minimum number of datum points is 20!");
  ASSERT_NE(box, nullptr) << menu.ui.dump();
  EXPECT_EQ(box->caption, "File Format Error");
  EXPECT_EQ(menu.ui.findbox("The data points have been sorted."), nullptr) << "refused before the sorted copy";

  // 21 two-electrode readings of a general array, two of them repeats.
  std::string g = "General\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n21\n0\n0\n";
  for (int i = 0; i < 21; ++i) g += "2 " + std::to_string(i % 19) + " 0 " + std::to_string(i % 19 + 1) + " 0 50\n";
  Reader general(testcapacity(), 1);
  general.set.roundpos = 0;
  EXPECT_EQ(general.text(g + "0\n0\n0\n0\n0\n"), 0) << general.ui.dump();
  EXPECT_EQ(general.s.mdata, 0);
  EXPECT_EQ(general.ui.redlines(), std::vector<std::string>{"Minimum number of data points is 20!"});
}

TEST(ReaderChecks, FirstElectrodeOffTheGridIsReportedOnce) {
  const std::string extra = "10.03,1,70\n13.04,1,71\n";
  Reader r;
  ASSERT_EQ(r.text(wennerwith(extra, 2)), 1) << r.ui.dump();
  int boxes = 0;
  for (const UiEvent& e : r.ui.events) boxes += e.kind == UiEvent::kBox && e.caption == "Electrode location error";
  EXPECT_EQ(boxes, 1);
  const UiEvent* box = r.ui.findbox("The unit electrode spacing is 1.00.\nThe distance of the first electrode for data "
                                    "point\n1 with apparent resistivity of 70.000\nfrom the first electrode is 10.0.");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_FLOAT_EQ(valueat(r.s, 11), 70.0f);
  EXPECT_FLOAT_EQ(valueat(r.s, 14), 71.0f);
}

// The ratio of the ideal to the exact geometric factor from the electrode
// positions: 2 pi / (1/C1P1 - 1/C1P2 - 1/C2P1 + 1/C2P2) with and without
// the remote electrodes (in the x-y plane).
double ratioof(double c1, double p1, double p2 /* NAN: remote P2 */, double cx, double cy, double px, double py) {
  auto r = [](double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); };
  const bool remotep2 = std::isnan(p2);
  const double ideal = 1 / std::fabs(p1 - c1) - (remotep2 ? 0 : 1 / std::fabs(p2 - c1));
  const double exact = ideal - (remotep2 ? 1 / r(c1, 0, px, py) : 0) - 1 / r(cx, cy, p1, 0) +
                       (remotep2 ? 1 / r(cx, cy, px, py) : 1 / r(cx, cy, p2, 0));
  return exact / ideal;
}

TEST(ReaderChecks, ChkfarelecRatiosAndCloseData) {
  const float xfirst = 10, us = 1;
  // Pole-pole: a = 2 at x 5 (relative); remote C2 (-4, 0) and P2 (40, 3).
  {
    const float a[1] = {2}, nf[1] = {1}, x[1] = {5};
    float ratio[1];
    EXPECT_EQ(chkfarelec(1, xfirst, us, 6, 0, 50, 3, a, nf, x, ratio, kPolePole), 0);
    EXPECT_NEAR(ratio[0], ratioof(5, 7, NAN, -4, 0, 40, 3), 1e-5);
  }
  // All three remote distances below 2.4 a: the datum counts once.
  {
    const float a[1] = {10}, nf[1] = {1}, x[1] = {0};
    float ratio[1];
    EXPECT_EQ(chkfarelec(1, xfirst, us, 12, 5, 20, 5, a, nf, x, ratio, kPolePole), 1);
  }
  // Pole-dipole forward and reverse with the remote C2 at (-30, 10).
  {
    const float a[2] = {1, 2}, nf[2] = {3, -2}, x[2] = {4, 4};
    float ratio[2];
    EXPECT_EQ(chkfarelec(2, xfirst, us, -20, 10, 0, 0, a, nf, x, ratio, kPoleDipole), 0);
    // Forward: C1 4, P1 7, P2 8. Reverse (m = 2, a = 2): P2 4, P1 6, C1 10.
    const double fwd = ratioof(4, 7, 8, -30, 10, 0, 0);
    const double rev = ratioof(10, 6, 4, -30, 10, 0, 0);
    EXPECT_NEAR(ratio[0], fwd, 1e-5);
    EXPECT_NEAR(ratio[1], rev, 1e-5);
  }
}

TEST(ReaderChecks, ExactFactorValuesBecomeIdealArrayValues) {
  Reader r;
  ASSERT_EQ(r.fixture("polepole_remote.dat"), 1) << r.ui.dump();
  // Data of spacing a at first electrode f (x = f - 1) were 50 + a + 0.1 (f - 1).
  int checked = 0;
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const double x = r.s.firstelec[d] - 1, a = r.s.spacunits[d];
    const double value = 50 + a + 0.1 * x;
    EXPECT_NEAR(r.s.ares[d], value * ratioof(x, x + a, NAN, -200, 10, 300, -20), 1e-3) << i;
    ++checked;
  }
  EXPECT_EQ(checked, r.s.mdata);
  EXPECT_EQ(r.ui.findbox("far electrodes"), nullptr);
}

TEST(ReaderChecks, RemoteElectrodesCloseToTheLineAreWarnedAbout) {
  std::string body;
  for (int i = 0; i < 24; ++i) body += std::to_string(i) + ",1,60\n";
  const std::string block = "Far electrodes\nC2\n25,2,0\nP2\n-10,0,0\nApproximate\n";
  Reader r;
  ASSERT_EQ(r.text(stdhead(2, 24, 1.0f, block) + body), 1) << r.ui.dump();
  const UiEvent* box = r.ui.findbox("one of the far electrodes is less than 2.5 times\nthe spacing between the C1 and "
                                    "P1 electrodes.\nThis could cause problems in the inversion!");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_EQ(box->caption, "Far electrode location warning.");
  Reader batch(testcapacity(), 1);
  ASSERT_EQ(batch.text(stdhead(2, 24, 1.0f, block) + body), 1);
  const std::vector<std::string> red = batch.ui.redlines();
  // One datum (C1 at 23) has its P1 within 2.4 spacings of the remote C2.
  ASSERT_EQ(red.size(), 3u) << batch.ui.dump();
  EXPECT_EQ(red[0], "There are 1 data points where at least one");
  EXPECT_EQ(red[1], "far electrode is too close to the survey line.");
  EXPECT_EQ(batch.ui.pausedms(), 3000);
}

TEST(ReaderChecks, FirstElectrodeAgainstTheTopography) {
  const std::string topo = "1\n3\n5,0\n20,1\n40,2\n1\n0\n0\n0\n";
  for (int answer : {plat::kIdYes, plat::kIdNo}) {
    for (int batch : {0, 1}) {
      Reader r(testcapacity(), batch);
      r.ui.answers = {answer};
      ASSERT_EQ(r.text(wennerwith("", 0, topo)), 1) << r.ui.dump();
      const UiEvent* box = r.ui.findbox("There first electrode in your apparent\nresistivity data set is 0.00 while in "
                                        "the\ntopography data set it is given as 5.00.");
      ASSERT_NE(box, nullptr) << r.ui.dump();  // in batch mode too
      EXPECT_EQ(box->caption, "Shift x-locations?");
      EXPECT_FLOAT_EQ(r.s.xfirst, answer == plat::kIdYes ? 5.0f : 0.0f);
      EXPECT_FLOAT_EQ(r.s.xelec[0], r.s.xfirst);
    }
  }
}

}  // namespace
