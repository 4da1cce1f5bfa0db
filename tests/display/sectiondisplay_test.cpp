// Commands 522 and 523 of the Display Sections Window: the range lines
// before the contour dialog, cancelled dialogs, a time-lapse series, the
// general-array warning, the missing topography, pole-dipole directions,
// the difference levels, and the cross-borehole displays; the drawers'
// records are compared with the values of the file written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/textscan.h"
#include "display/sectiondisplay.h"
#include "display/sectionrecorder.h"
#include "draw/draw.h"

namespace displaytest {
namespace {

using readitest::WrittenRun;

// Adds nothing to the fixture; the separate type gives these surface-line tests their own suite
// name, apart from the cross-borehole ones below.
class SectionDisplay : public DisplayFixture {};

// A Wenner line with three time series (the measured values of each series differ).
std::string timelapseline() {
  // The fourth line of the header promises 24 data, the number of rows the loops below must write.
  std::string text = "Time-lapse Wenner\n2.0\n1\n24\n0\n0\nTime sequence data\nNumber of time sections\n3\n"
                     "Time unit\nDays\nSecond time section interval\n2.0\nThird time section interval\n5.0\n";
  int i = 0;
  // Level a gets 14 - 3a rows, so the three levels give 11 + 8 + 5 = 24. Each row carries one
  // value per time series: row 0 reads 100, 110 and 90, and the steps of 2, 1 and 3 per row keep
  // the series distinguishable.
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e <= 14 - 3 * a; ++e, ++i)
      text += strf("%.1f,%.1f,%.2f,%.2f,%.2f\n", 10.0 + 2.0 * (e - 1), 2.0 * a, 100.0 + 2 * i, 110.0 + i, 90.0 + 3 * i);
  return text + "0\n0\n0\n0\n0\n";
}

// The answers to the dialogs are queued before the command runs. The test then compares what was
// drawn with the order of events in the transcript.
TEST_F(SectionDisplay, RangeLinesComeBeforeTheContourDialogAndCancelDrawsNothing) {
  WrittenRun run;
  readwenner(run);
  // Measured values from 10 to 1000 ohm.m (the models lie between), shown as conductivity.
  w.obsres[0] = 10.0f;
  // With conductivity on, the range is that of the reciprocals and so changes ends: 1/10 = 0.10
  // becomes the maximum, and 1/1000 = 0.001 is printed as 0.00.
  w.obsres[1] = 1000.0f;
  w.conductivity = 1;
  chooseiteration(2);
  press("ContourChoiceBox", plat::kIdCancel);
  showsectionscommand(w, main, kCmdShowSections);
  const auto texts = drawn();
  // Stops the test here when fewer than two lines were drawn, since the checks below index
  // texts[0] and texts[1].
  ASSERT_GE(texts.size(), 2u) << hl::transcripttext();
  EXPECT_EQ(texts[0].text, "Maximum value 0.10");
  EXPECT_EQ(texts[1].text, "Minimum value 0.00");
  EXPECT_EQ(texts[0].x, 2);
  EXPECT_EQ(texts[0].y, 2);
  EXPECT_EQ(texts[1].y, 2 + w.lineh);
  // firstindex gives -1 when nothing is found, so a missing dialog fails this comparison. Missing
  // text would pass it, but the assertion on the number of texts has already ruled that out.
  EXPECT_LT(firstindex(plat::EventKind::text), firstindex(plat::EventKind::dialog, "ContourChoiceBox"));
  EXPECT_EQ(records().count(), 0u);
  // A cancelled contour choice leaves no levels behind, although SetUp started with 16.
  EXPECT_EQ(w.ncontour, 0);
  EXPECT_EQ(w.dispkind, kCmdShowSections);
}

TEST_F(SectionDisplay, CancelledIterationDialogEndsTheCommand) {
  WrittenRun run;
  readwenner(run);
  press("ChooseIterBox", plat::kIdCancel);
  showsectionscommand(w, main, kCmdShowSections);
  // An index of -1 means that the contour dialog was never reached: the command stops at the first
  // cancelled dialog instead of going on with a default iteration.
  EXPECT_EQ(firstindex(plat::EventKind::dialog, "ContourChoiceBox"), -1) << hl::transcripttext();
  EXPECT_EQ(records().count(), 0u);
}

// In difference mode the levels are asked for in ContourNegBox, not ContourChoiceBox, so that is
// the dialog to cancel here.
TEST_F(SectionDisplay, CancelledDifferenceDialogDrawsNothing) {
  WrittenRun run;
  readwenner(run);
  w.difftype = 1;
  chooseiteration(2);
  press("ContourNegBox", plat::kIdCancel);
  showsectionscommand(w, main, kCmdShowSections);
  EXPECT_EQ(records().count(), 0u);
  EXPECT_EQ(w.ncontour, 0);
  // The difference range at x = 8 from y = 8: every misfit is 100 ln(factor(2)).
  const std::string want = strf("Maximum value %.2f", 100.0 * std::log(WrittenRun::factor(2)));
  // Other lines may be drawn as well, so the whole list is searched for one entry that matches in
  // text and in both coordinates.
  bool found = false;
  for (const auto& t : drawn()) found = found || (t.text == want && t.x == 8 && t.y == 8);
  EXPECT_TRUE(found) << hl::transcripttext();
}

TEST_F(SectionDisplay, ShowsTheIterationChosenWithItsValues) {
  WrittenRun run;
  readwenner(run);
  chooseiteration(2);
  showsectionscommand(w, main, kCmdShowSections);
  // One command must hand over exactly one set; the assertion also guards the reference to
  // sets[0].
  ASSERT_EQ(records().sets.size(), 1u) << hl::transcripttext();
  const SetRecord& r = records().sets[0];
  EXPECT_EQ(r.iteration, 2);
  EXPECT_EQ(r.ndata, run.s().mdata);
  EXPECT_EQ(r.kind, kNormalDisplay);
  EXPECT_EQ(r.ndisp, 3);
  // Five text lines are kept free above the first section: 5 x 14 = 70 with the line height set by
  // the fixture.
  EXPECT_EQ(r.top, 5 * w.lineh);
  EXPECT_STREQ(r.title.c_str(), run.s().title);
  // The expected values come from the run in memory, while the recorded ones went through the text
  // of the results file, hence a tolerance instead of equality.
  for (int i = 0; i < r.ndata; ++i) {
    EXPECT_NEAR(r.measured[i], run.s().ares[i], 0.01f);
    EXPECT_NEAR(r.calculated[i], run.s().ares[i] * WrittenRun::factor(2), 0.01f);
  }
  for (int b = 0; b < run.g.nblocks; ++b) EXPECT_NEAR(r.model[b], WrittenRun::model(2, b), 0.01f);
  // The RMS error as a fraction.
  EXPECT_NEAR(r.errvalue, run.rmsof(2), 1e-4);
  EXPECT_EQ(w.dispkind, kCmdShowSections);
}

TEST_F(SectionDisplay, TimeLapseThirdSeries) {
  WrittenRun run;
  run.read(timelapseline());
  run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
  run.write(2);
  read(run.path);
  ASSERT_EQ(w.ntimes, 3);
  // The dialog counts the series from 1, while factor() counts them from 0: series 3 here is
  // factor(2, 2) below.
  chooseiteration(2, 3);
  showsectionscommand(w, main, kCmdShowSections);
  ASSERT_EQ(records().sets.size(), 1u) << hl::transcripttext();
  const SetRecord& r = records().sets[0];
  const std::string suffix = " - Time series 3";
  ASSERT_GE(r.title.size(), suffix.size());
  EXPECT_EQ(r.title.substr(r.title.size() - suffix.size()), suffix);
  // The series stand one after another in ares, mdata values each, so the third begins at 2 * m.
  const int m = run.s().mdata;
  for (int i = 0; i < m; ++i) {
    const float measured = run.s().ares[2 * m + i];
    EXPECT_NEAR(r.measured[i], measured, 0.01f) << i;
    EXPECT_NEAR(r.calculated[i], measured * WrittenRun::factor(2, 2), 0.01f) << i;
  }
}

// A sequential file whose later series hold more iterations (4 sections)
// than the first (2 blocks), written by the results writer: each series is
// shown only at iterations it holds, with the model, data and RMS error of
// the iteration its section is labelled with.
TEST_F(SectionDisplay, SequentialSeriesShowOnlyTheIterationsTheyHold) {
  WrittenRun run;
  run.read(timelapseline());
  run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
  // The mode has to be set before write(), which puts out the file that is read back below.
  run.tsmode = kTimeSequential;
  run.write(2);
  for (int k = 1; k <= 4; ++k) run.section(k);
  read(run.path);
  ASSERT_EQ(w.ntimes, 3);
  // The first series and the later ones have separate iteration counts, 2 and 4. The cases below
  // rest on that difference, so the test stops if the reader found anything else.
  ASSERT_EQ(w.niter, 2);
  ASSERT_EQ(w.nit2, 4) << hl::transcripttext();
  struct Case {
    int asked, series;  // as typed in ChooseIterTimeBox (series from 1)
    int shown;
  };
  // A number beyond the last iteration held falls back to that last one: 4 asked of series 1 shows
  // 2, and 9 asked of series 3 shows 4. Numbers within the range, such as 3 of series 3, are shown
  // as asked.
  const Case cases[] = {{4, 1, 2}, {1, 1, 1}, {4, 2, 4}, {9, 3, 4}, {3, 3, 3}};
  const int m = run.s().mdata;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked) + " of series " + std::to_string(c.series));
    // The records are emptied for each case; otherwise the second display would bring the count to
    // 2 and fail the check for a single set.
    records() = Records{};
    chooseiteration(c.asked, c.series);
    showsectionscommand(w, main, kCmdShowSections);
    ASSERT_EQ(records().sets.size(), 1u) << hl::transcripttext();
    const SetRecord& r = records().sets[0];
    // The typed series counts from 1; the offset into ares and the arguments of factor(), model()
    // and rmsof() count from 0.
    const int t = c.series - 1;
    EXPECT_EQ(r.iteration, c.shown);
    EXPECT_NEAR(r.errvalue, run.rmsof(c.shown, t), 1e-4);
    for (int b = 0; b < run.g.nblocks; ++b) EXPECT_NEAR(r.model[b], WrittenRun::model(c.shown, b, t), 0.01f) << b;
    for (int i = 0; i < m; ++i) {
      const float measured = run.s().ares[t * m + i];
      EXPECT_NEAR(r.calculated[i], measured * WrittenRun::factor(c.shown, t), 0.01f) << i;
    }
  }
}

TEST_F(SectionDisplay, GeneralArrayWarningOnceAndAgainAfterARead) {
  const std::string warning = "This data set has a general array data\nformat";
  auto warnings = [&] {
    int n = 0;
    // rfind with start position 0 matches only at the beginning of the text, so the rest of the
    // message is left open. The comparison adds 0 or 1 to the count.
    for (const std::string& t : hl::texts(plat::EventKind::messagebox)) n += t.rfind(warning, 0) == 0;
    return n;
  };
  WrittenRun run;
  readwenner(run);
  w.array2 = 0;  // a general array without arrangement
  // Two commands run on the same data, each cancelled at the contour dialog. The warning comes
  // ahead of that cancellation, and only for the first of them.
  for (int k = 0; k < 2; ++k) {
    press("ContourChoiceBox", plat::kIdCancel);
    showsectionscommand(w, main, kCmdShowSections);
  }
  EXPECT_EQ(warnings(), 1);
  // The read clears the transcript, so the count starts again from 0. The final 1 therefore proves
  // that a new read brings the warning back; without that it would stay 0.
  read(run.path);
  w.array2 = 0;
  press("ContourChoiceBox", plat::kIdCancel);
  showsectionscommand(w, main, kCmdShowSections);
  EXPECT_EQ(warnings(), 1);  // the transcript was cleared by the read
}

TEST_F(SectionDisplay, TopographyMissingBeepsBeforeAnyDialog) {
  WrittenRun run;
  readwenner(run);
  // Stands for sections already on display. The refused command must leave this kind unchanged,
  // though it does become the current command.
  w.dispkind = kCmdShowSections;
  showsectionscommand(w, main, kCmdShowTopography);
  const int beep = firstindex(plat::EventKind::beep), box = firstindex(plat::EventKind::messagebox);
  // Without this check a missing beep, index -1, would still come before the box. Together the two
  // assertions also make the cast of box to an index below valid.
  ASSERT_GE(beep, 0);
  ASSERT_GT(box, beep);
  EXPECT_EQ(hl::transcript()[static_cast<size_t>(box)].text,
            "Hello! The current input file does not\nseem to have the necessary topographical\ninformation.");
  EXPECT_EQ(firstindex(plat::EventKind::dialog), -1);
  EXPECT_EQ(w.dispkind, kCmdShowSections);
  EXPECT_EQ(w.curcmd, kCmdShowTopography);
  EXPECT_EQ(records().count(), 0u);
}

// Covers which direction is drawn, both as asked and when a direction has too few levels. The
// choice is driven through the window state, without reading the file again.
TEST_F(SectionDisplay, PoleDipoleDirections) {
  WrittenRun run;
  run.read(readitest::poledipoleline());
  run.layers({0.5f}, {{4, 8}, {6}});
  run.write(1);
  read(run.path);
  ASSERT_GT(w.ndatarev, 0);
  // The counts are saved because the cases overwrite the level counts in w.
  const int fwd = w.ndatafwd, rev = w.ndatarev, levfwd = w.nlevfwd, levrev = w.nlevrev;
  ASSERT_GT(levfwd, 1);
  ASSERT_GT(levrev, 1);
  struct Case {
    const char* id;
    int pdreverse, nlevfwd, nlevrev;
    int want;  // 0 nothing, 1 forward, 2 reverse
  };
  // A direction of a single level cannot be drawn. Forward with one level therefore falls over to
  // the reverse data even though pdreverse is 0, and with one level in each nothing is drawn at
  // all.
  const Case cases[] = {
      {"forward", 0, levfwd, levrev, 1},
      {"reverse", 1, levfwd, levrev, 2},
      {"forward of one level", 0, 1, levrev, 2},
      {"one level each", 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    records() = Records{};
    // Each case sets all three inputs, so nothing carries over from the case before.
    dispset.pdreverse = c.pdreverse;
    w.nlevfwd = c.nlevfwd;
    w.nlevrev = c.nlevrev;
    showsectionscommand(w, main, kCmdShowSections);
    if (c.want == 0) {
      EXPECT_TRUE(records().sets.empty());
      continue;
    }
    ASSERT_EQ(records().sets.size(), 1u);
    const SetRecord& r = records().sets[0];
    // The forward data stand first in obsres and the reverse data follow, so the reverse part
    // begins at index fwd.
    const int first = c.want == 1 ? 0 : fwd;
    EXPECT_EQ(r.ndata, c.want == 1 ? fwd : rev);
    EXPECT_EQ(r.nrows, c.want == 1 ? c.nlevfwd : c.nlevrev);
    for (int i = 0; i < r.ndata; ++i) EXPECT_FLOAT_EQ(r.measured[i], w.obsres[first + i]);
    // The reverse data are those measured with the pole on the right (n below 0).
    if (c.want == 2) EXPECT_LT(r.measured[0], 60.0f);
    else EXPECT_GT(r.measured[0], 60.0f);
  }
}

// Choosing a file of contour values applies to the resistivity levels; the difference levels must
// still come out linear over the range of the differences.
TEST_F(SectionDisplay, DifferenceLevelsFromAFileChoiceAreLinear) {
  WrittenRun run;
  readwenner(run);
  w.difftype = 1;
  chooseiteration(1);
  press("ContourNegBox", plat::kIdOk, {kContourTypeFirst + 5});  // "Read contour values from file"
  showsectionscommand(w, main, kCmdShowSections);
  ASSERT_EQ(records().sets.size(), 1u) << hl::transcripttext();
  const SetRecord& r = records().sets[0];
  EXPECT_EQ(r.kind, kDifferenceDisplay);
  // Calculated over measured is the same factor for every datum, so each difference is 100
  // ln(factor(1)).
  for (float d : r.diff) EXPECT_NEAR(d, 100.0 * std::log(WrittenRun::factor(1)), 1e-3);
  float hi = 0;
  // rminmax returns the lowest value and puts the highest into hi.
  const float lo = rminmax(static_cast<int>(r.diff.size()), r.diff.data(), hi);
  std::vector<float> want(kMaxLevels);
  // The expected levels are made by colorlim itself, from the recorded differences. The buffer has
  // room for kMaxLevels, but only the 16 levels in use are compared.
  colorlim(16, want.data(), kLinearLevels, hi, lo, main);
  ASSERT_EQ(r.levels2.size(), 16u);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(r.levels2[k], want[k]) << k;
}

TEST_F(SectionDisplay, ResistivityAndIpModelsOneBelowTheOther) {
  WrittenRun run;
  run.read(readitest::wennerline());
  run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
  // The IP fields must be filled in before write(), so that the file carries them and the reader
  // sets w.iptype from it.
  run.s().ipflag = 1;
  run.s().iptype = 1;
  std::snprintf(run.s().ipunit, sizeof run.s().ipunit, "%s", "mV/V");
  for (int i = 0; i < run.s().mdata; ++i) run.s().ipdata[i] = 0.03f + 0.001f * i;
  run.iptype = 1;
  run.write(2);
  read(run.path);
  ASSERT_EQ(w.iptype, 1) << hl::transcripttext();
  // The value 2 asks for resistivity and IP together, which gives two sets from one command.
  dispset.ipdisplay = 2;
  chooseiteration(1);
  showsectionscommand(w, main, kCmdShowSections);
  const auto boxes = hl::texts(plat::EventKind::messagebox);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].rfind("The model resistivity and IP sections will be displayed.", 0), 0u);
  ASSERT_EQ(records().sets.size(), 2u) << hl::transcripttext();
  const SetRecord& res = records().sets[0];
  const SetRecord& ip = records().sets[1];
  for (const SetRecord* r : {&res, &ip}) {
    EXPECT_EQ(r->ndisp, 1);
    // Only the third of the three sections, the model, is switched on in either set.
    EXPECT_EQ(r->shown[0] + r->shown[1], 0);
    EXPECT_EQ(r->shown[2], 1);
    EXPECT_EQ(r->iteration, 1);
  }
  EXPECT_EQ(res.iptype, 0);
  EXPECT_EQ(res.top, 5 * w.lineh);
  for (int b = 0; b < run.g.nblocks; ++b) EXPECT_NEAR(res.model[b], WrittenRun::model(1, b), 0.01f);
  // The IP model stands two lines below the resistivity section, with its own levels.
  EXPECT_EQ(ip.iptype, 1);
  EXPECT_EQ(ip.top, res.top + 100 + 2 * w.lineh);
  // The recorder returns top + 100, so the IP set begins at 70 + 100 + 2 x 14 = 198. Its levels
  // are those in w.levels2, not the resistivity levels.
  EXPECT_EQ(ip.levels, std::vector<float>(w.levels2, w.levels2 + w.ncontour));
  EXPECT_NE(ip.levels, res.levels);
  for (int i = 0; i < w.mdata; ++i) EXPECT_FLOAT_EQ(ip.measured[i], w.obsip[i]);
  // Showing two sets from one command must leave no difference mode or contour type behind for the
  // next display.
  EXPECT_EQ(w.difftype, 0);
  EXPECT_EQ(dispset.contourtype, 0);
}

// A cross-borehole results file of two boreholes and a model of 2 x 2 blocks.
std::string boreholefile(bool model) {
  std::string t = "Borehole layout\n1.0\n12\n16\n2\n0\nSurface Electrodes\n6\n";
  for (int k = 0; k < 6; ++k) t += strf("%.2f 0.00\n", 2.0 * k);
  t += "Number of boreholes\n2\nBorehole 1 electrodes\n4\n2 1\n2 2\n2 3\n2 4\nBorehole 2 electrodes\n4\n8 1\n8 2\n8 "
       "3\n8 4\n";
  t += "Measured Data\n";
  // The remainder and the quotient of i by 4 run through all 16 pairs of a depth from 1 to 4 in
  // the hole at x = 2 with one in the hole at x = 8.
  for (int i = 0; i < 16; ++i) t += strf(" 2 2 %d 8 %d %.2f\n", 1 + i % 4, 1 + i / 4, 100.0 + i);
  t += "0,0,0,0,0\n";
  if (!model) return t;
  t += "INVERSION RESULTS\nINITIAL RMS ERROR\n5.0\nNUMBER OF LAYERS\n2\nNUMBER OF BLOCKS\n4\n"
       "Coordinates of blocks\nBlock Number\n";
  // Blocks are 3 wide and 1.5 high, and their corners go top left, bottom left, bottom right, top
  // right. Block 4 starts at x = 5, z = 2.5 and ends at 8, 4, so the model just fills the space
  // between the holes.
  for (int b = 0; b < 4; ++b) {
    const float x0 = 2.0f + 3.0f * (b % 2), z0 = 1.0f + 1.5f * (b / 2);
    t += strf("%d %.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\n", b + 1, x0, z0, x0, z0 + 1.5f, x0 + 3, z0 + 1.5f, x0 + 3,
              z0);
  }
  t += "ITERATION 1\nMODEL RESISTIVITY\n 1  2  50.0 60.0\n 2  2  70.0 80.0\nCALCULATED APPARENT RESISTIVITY\n";
  // The calculated values repeat the measured 100 + i, so the misfit is zero.
  for (int i = 0; i < 16; ++i) t += strf("%d %.3f\n", i + 1, 100.0 + i);
  return t + "   0.00\n";
}

class BoreholeDisplay : public DisplayFixture {
 protected:
  // A failed assertion in here leaves only this helper, not the test. The tests therefore check
  // w.xborehole right after calling it.
  void readborehole(bool model) {
    const std::string path = dir.file("bore.inv");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string t = boreholefile(model);
    std::fwrite(t.data(), 1, t.size(), f);
    // The file must be closed before it is read, or part of the text could still be in the buffer.
    std::fclose(f);
    read(path);
  }
  // IP values in the model of iteration 1, as a file with IP would hold them.
  void withip() {
    w.iptype = 1;
    std::snprintf(w.ipunit, sizeof w.ipunit, "%s", "mV/V");
    // Blocks 1 to 4 get 5, 6, 7 and 8. Call this after readborehole(), whose read fills the window
    // state.
    for (int b = 0; b < 4; ++b) w.modelipiter[static_cast<size_t>(b)] = 5.0f + static_cast<float>(b);
  }
  readertest::TempDir dir;
};

TEST_F(BoreholeDisplay, NoModelToDisplay) {
  readborehole(true);
  ASSERT_EQ(w.xborehole, 1) << hl::transcripttext();
  // The file does hold a model; setting the number of iterations to 0 afterwards is what makes the
  // command find none.
  w.niter = 0;
  showsectionscommand(w, main, kCmdShowSections);
  const auto boxes = hl::texts(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Hello, there is no inversion model to display!");
  EXPECT_EQ(records().count(), 0u);
}

TEST_F(BoreholeDisplay, IpDisplayAlwaysOffersTheDialogForValuesReachingZero) {
  readborehole(true);
  ASSERT_EQ(w.xborehole, 1) << hl::transcripttext();
  withip();
  dispset.ipdisplay = 1;
  showsectionscommand(w, main, kCmdShowSections);
  // The dialog for values reaching zero is offered although all four IP values, 5 to 8, are
  // positive: the kind of display decides, not the data.
  EXPECT_GE(firstindex(plat::EventKind::dialog, "ContourNegBox"), 0) << hl::transcripttext();
  EXPECT_EQ(firstindex(plat::EventKind::dialog, "ContourChoiceBox"), -1);
  ASSERT_EQ(records().boreholes.size(), 1u);
  EXPECT_EQ(records().boreholes[0].title, "Model I.P. section");
  EXPECT_EQ(records().boreholes[0].caption, "I.P. in mV/V");
  EXPECT_FLOAT_EQ(records().boreholes[0].values[3], 8.0f);
  EXPECT_EQ(w.conductivity, 0);
}

// Each command draws two sections, resistivity on the left and IP on the right, so records 2k and
// 2k + 1 belong to display k.
TEST_F(BoreholeDisplay, ResistivityAndIpSideBySideKeepTheirScaleOnRepeat) {
  readborehole(true);
  ASSERT_EQ(w.xborehole, 1) << hl::transcripttext();
  withip();
  dispset.ipdisplay = 2;
  w.clienth = 2000;  // room enough: the scale is only halved
  // Taken before the first display, because the halving must always start from this laid-out
  // scale.
  const float laidout = w.xscale;
  for (int k = 0; k < 2; ++k) showsectionscommand(w, main, kCmdShowSections);
  const auto& b = records().boreholes;
  ASSERT_EQ(b.size(), 4u) << hl::transcripttext();
  for (int k = 0; k < 2; ++k) {
    const BoreholeRecord& res = b[2 * k];
    const BoreholeRecord& ip = b[2 * k + 1];
    EXPECT_EQ(res.second, 0);
    EXPECT_EQ(res.left, w.xleft0);
    EXPECT_EQ(ip.second, 1);
    EXPECT_EQ(ip.left, w.clientw / 2 + w.xleft0);
    // Both displays must show half of the laid-out scale. If the halved value were kept in the
    // window, the second display would come out at a quarter.
    EXPECT_FLOAT_EQ(res.hscale, 0.5f * laidout) << "display " << k + 1;
    EXPECT_FLOAT_EQ(ip.values[0], 5.0f);
  }
  // A scale set afterwards is the one halved next.
  w.xscale = 30;
  showsectionscommand(w, main, kCmdShowSections);
  // b refers to the vector itself, so it sees the records added since, and back() is the last one
  // drawn. 30 gives 15, which shows that no older scale is remembered.
  EXPECT_FLOAT_EQ(b.back().hscale, 15.0f);
}

}  // namespace
}  // namespace displaytest
