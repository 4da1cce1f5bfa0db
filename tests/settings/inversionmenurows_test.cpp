// Rules of the Inversion-menu dialogs beyond the shape: the presets of the combined method, robust inversion, side blocks, reference model and DOI, the solver choice, the main frame's refusals and notes, and the trace log.
#include <cstring>
#include <fstream>
#include <functional>

#include "data/servicestestutil.h"
#include "dialogtestutil.h"

namespace {

using dlgtest::DialogFixture;
using plat::EventKind;

// Drives the Inversion-menu dialogs with scripted clicks and checks the globals they leave behind.
// A test usually sets invset, survey or traceflag, queues the clicks and the closing button with
// answer(), and then opens the dialog with opensettingsdialog(), which returns 1 after OK and 0
// after Cancel. The outcome is read from the settings, from the message boxes in the headless
// transcript, or from the trace log on disk. The reference s is the global invset itself, so a
// value set through s is both what the dialog opens with and what it changes.
InversionSettings& s = invset;

class InversionMenuRows : public DialogFixture {};

TEST_F(InversionMenuRows, OkAppliesTheRowsPresets) {
  struct Case {
    const char* id;
    const char* templatename;
    // Runs after setinvdefaults() and before the snapshot, so what it sets counts as the state at
    // opening and need not be repeated in expect.
    std::function<void()> setup;
    std::vector<int> clicks;
    std::function<void(InversionSettings&)> expect;  // applied to the settings before the dialog
  };
  const Case cases[] = {
      {"combined method", "SensConvDiaBox",
       [] {
         // All three start where the preset has to move them: filtertype at 1, and limits of 20
         // and 0.05 that lie outside 10 and 0.1.
         s.filtertype = 1;
         s.upperlimit = 20;
         s.lowerlimit = 0.05f;
       },
       {1002},
       [](InversionSettings& e) {
         e.marqoccam = 1;
         e.limitres = 1;
         e.reduceside = 2;
         e.filtertype = 0;
         e.upperlimit = 10;
         e.lowerlimit = 0.1f;
       }},
      // Limits already inside 10 and 0.1 stay.
      {"combined method, narrow limits", "SensConvDiaBox",
       [] {
         s.upperlimit = 5;
         s.lowerlimit = 0.2f;
       },
       {1002},
       [](InversionSettings& e) {
         e.marqoccam = 1;
         e.limitres = 1;
         e.reduceside = 2;
         e.filtertype = 0;
       }},
      {"combined method off", "SensConvDiaBox", [] { s.marqoccam = 1; }, {1001},
       [](InversionSettings& e) { e.marqoccam = 0; }},
      {"robust model", "DataConstrainDiaBox", [] {}, {1435},
       [](InversionSettings& e) {
         // The 6 acts as a floor for niter; the robust data case below starts at 10 and expects
         // the 10 to remain.
         e.robustmodel = 1;
         e.allowmore = 1;
         e.niter = 6;
       }},
      {"robust model, no more blocks", "DataConstrainDiaBox", [] {}, {1435, 2437},
       [](InversionSettings& e) {
         // allowmore is not listed here, so the comparison demands its value at opening: with
         // button 2437 the robust model no longer switches it on.
         e.robustmodel = 1;
         e.robustallow = 0;
         e.niter = 6;
       }},
      // niter is only raised, never lowered.
      {"robust data, many iterations", "DataConstrainDiaBox", [] { s.niter = 10; }, {1432},
       [](InversionSettings& e) { e.dataconstr = 1; }},
      {"side blocks reduced", "DataConstrainDiaBox", [] {}, {2440},
       [](InversionSettings& e) {
         // Here samewidth comes without allowmore, unlike in ReduceSideDiaBox and SameWidthDiaBox
         // below, where it brings allowmore = 1.
         e.reduceside = 2;
         e.samewidth = 1;
       }},
      {"side blocks", "ReduceSideDiaBox", [] {}, {1351},
       [](InversionSettings& e) { e.reduceside = 2; }},
      {"side blocks stored as 5", "ReduceSideDiaBox", [] { s.reduceside = 5; }, {},
       [](InversionSettings& e) { e.reduceside = 1; }},
      {"side blocks, same width", "ReduceSideDiaBox", [] {}, {1796},
       [](InversionSettings& e) {
         e.samewidth = 1;
         e.allowmore = 1;
       }},
      {"same width", "SameWidthDiaBox", [] {}, {1794},
       [](InversionSettings& e) {
         e.samewidth = 1;
         e.allowmore = 1;
       }},
      {"extended model", "EXTMDiaBox", [] {}, {1322},
       [](InversionSettings& e) {
         e.extmod = 1;
         e.allowmore = 1;
       }},
      {"solver chosen while cgflag is set", "CGDiaBox", [] { s.cgflag = 1; }, {1923},
       [](InversionSettings& e) {
         // Choosing a solver must also clear the cgflag that the setup had set.
         e.incomplete_solve = 2;
         e.cgflag = 0;
       }},
      {"reference model", "InvRefModDiaBox", [] { s.filtertype = 0; }, {1902},
       [](InversionSettings& e) {
         e.refmodel = 1;
         e.jactype = 1;
         e.filtertype = 1;
         e.refdamp = 0.01f;
       }},
      // "Yes" in the DOI group presets a deep model; a ratio above 20 stays.
      {"DOI presets", "InvRefModDiaBox", [] { s.blockratio = 30; }, {1904},
       [](InversionSettings& e) {
         // blockratio is not listed, so the 30 from the setup has to survive.
         e.doiparams = 1;
         e.depthfactor = 3.5f;
         e.filtertype = 1;
         e.samewidth = 1;
         e.extmod = 1;
         e.allowmore = 1;
         e.dampdepthauto = 0;
         e.dampdepth = 1.0f;
         e.incrm = 2;
       }},
      // "Yes" then "No" puts back every preset as it was at opening.
      {"DOI presets withdrawn", "InvRefModDiaBox",
       [] {
         // Each start value differs from its DOI preset, for instance depthfactor 2 against 3.5
         // and dampdepth 1.3 against 1.0, so a preset that is not taken back shows up. The empty
         // expect function means the settings must equal the snapshot, doiparams included.
         s.depthfactor = 2;
         s.dampdepth = 1.3f;
         s.blockratio = 5;
         s.filtertype = 0;
         s.samewidth = 0;
         s.extmod = 0;
         s.allowmore = 0;
         s.dampdepthauto = 1;
         s.incrm = 1;
       },
       {1904, 1903}, [](InversionSettings&) {}},
      {"IP damping chosen automatically", "IPDampDiaBox", [] {}, {1472},
       [](InversionSettings& e) { e.ipdampauto = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // invset is global and keeps what the previous case stored, so each case starts again from the
    // defaults.
    setinvdefaults(invset);
    // The main frame refuses some dialogs without data or for borehole arrays; 100 points of a
    // Wenner survey get past both checks.
    survey.mdata = 100;
    survey.earray = kWenner;
    c.setup();
    // The copy has to be taken after setup and before the dialog opens, because the dialog writes
    // to invset itself.
    InversionSettings expected = invset;
    c.expect(expected);
    answer(c.templatename, {}, c.clicks, plat::kIdOk);
    EXPECT_EQ(opensettingsdialog(main, c.templatename), 1);
    // A field that differs is named by its byte offset (every field takes 4 bytes).
    auto f = [](const InversionSettings& x) { return reinterpret_cast<const unsigned char*>(&x); };
    // Comparing the whole structure also catches a change in a field that no case mentions. The
    // comparison is by bits, so an expected float must be exactly the value the dialog stores.
    // Byte 40, for example, is the eleventh field.
    for (size_t k = 0; k < sizeof invset; k += 4)
      EXPECT_EQ(std::memcmp(f(invset) + k, f(expected) + k, 4), 0) << "settings differ at byte " << k;
  }
}

// The DOI presets of one opening are put back after Cancel only as far as
// the reference model goes, and a ratio below 20 is raised to 20.
TEST_F(InversionMenuRows, DoiYesThenCancelKeepsThePresetsButNotTheReferenceModel) {
  // 5 is below 20, so the raise can be seen after Cancel.
  s.blockratio = 5;
  answer("InvRefModDiaBox", {}, {1902, 1904}, plat::kIdCancel);
  EXPECT_EQ(opensettingsdialog(main, "InvRefModDiaBox"), 0);
  EXPECT_EQ(s.refmodel, 0);
  EXPECT_EQ(s.doiparams, 1);
  EXPECT_FLOAT_EQ(s.blockratio, 20.0f);
  EXPECT_EQ(s.incrm, 2);
  EXPECT_FLOAT_EQ(s.refdamp, 0.0f);
}

TEST_F(InversionMenuRows, MainFrameRefusesWithoutDataOrForBoreholeData) {
  struct Case {
    const char* templatename;
    int mdata;
    int earray;
    const char* text;  // nullptr: the dialog opens
  };
  // The rows also fix the order of the checks: with no data and a borehole array, the missing data
  // is what gets reported. SameWidthDiaBox opens with 0 points, so it refuses borehole arrays
  // only.
  const Case cases[] = {
      {"EXTMDiaBox", 0, kWenner, "You must first read in a data file."},
      {"EXTMDiaBox", 0, kCrossBorehole, "You must first read in a data file."},
      {"EXTMDiaBox", 80, kCrossBorehole, "This option is not relevant\nfor borehole data sets"},
      {"EXTMDiaBox", 80, kDipoleDipole, nullptr},
      {"SameWidthDiaBox", 80, kCrossBorehole, "This option is not relevant\nfor borehole surveys."},
      {"SameWidthDiaBox", 0, kWenner, nullptr},
      {"IPInvDiaBox", 80, kCrossBorehole, "At present, this option is not\navailable for borehole data sets"},
      {"RRGDiaBox", 80, kCrossBorehole, "At present, this option is not\navailable for borehole data sets"},
      {"RRGDiaBox", 80, kGeneralArray, nullptr},
      {"DataConstrainDiaBox", 80, kCrossBorehole, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templatename) + (c.text ? " refused" : " opens"));
    survey.mdata = c.mdata;
    survey.earray = c.earray;
    expectrefusal(c.templatename, c.text);
  }
}

// More blocks than datum points without smoothing of the model values earns a note after OK.
TEST_F(InversionMenuRows, BlockLimitNoteFollowsOkWithoutModelSmoothing) {
  const char* note =
      "If the number of model blocks greatly\nexceed the number of datum points,\nyou might need to enable the "
      "option to\n'Include smoothing of model resistivity'.";
  // The first row meets all three conditions, filtertype 0, button 1081 and OK; each later row
  // breaks exactly one of them and must stay without a note.
  struct Case {
    int filtertype;
    int click;
    int press;
    bool noted;
  } cases[] = {{0, 1081, plat::kIdOk, true},
               {1, 1081, plat::kIdOk, false},
               {0, 1080, plat::kIdOk, false},
               {0, 1081, plat::kIdCancel, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.filtertype) + " " + std::to_string(c.click) + " " + std::to_string(c.press));
    setinvdefaults(invset);
    s.filtertype = c.filtertype;
    // The transcript collects entries across openings, so without this a note from an earlier case
    // would be counted again.
    plat::headless::cleartranscript();
    answer("MUNDiaBox", {}, {c.click}, c.press);
    opensettingsdialog(main, "MUNDiaBox");
    std::vector<plat::TranscriptEntry> boxes = plat::headless::entries(EventKind::messagebox);
    // An ASSERT, because boxes[0] is read below and must exist.
    ASSERT_EQ(boxes.size(), c.noted ? 1u : 0u);
    if (c.noted) {
      EXPECT_EQ(boxes[0].text, note);
      EXPECT_EQ(boxes[0].caption, "Message");
    }
  }
}

// Whenever the dialog closes with tracing on, the trace log starts anew
// with "2D trace"; with tracing off it is left alone.
TEST_F(InversionMenuRows, TraceLogStartsAnewWheneverTheDialogLeavesTracingOn) {
  servicestest::ScratchFolder folder;
  // tracefile is a global path and is put back at the end; the loop uses EXPECT only, which does
  // not leave the test before that line.
  const std::string keep = tracefile;
  tracefile = folder.file("kaltrace.txt");
  auto contents = [] {
    std::vector<unsigned char> bytes = servicestest::filebytes(tracefile);
    return std::string(bytes.begin(), bytes.end());
  };
  // The flag after closing decides whether the log restarts, not the click: when a click on 1241
  // is cancelled, tracing stays on and the old lines are still replaced.
  struct Case {
    const char* id;
    int before;
    int click;  // 0: none
    int press;
    int after;
    const char* log;  // the log after the dialog
  } cases[] = {
      {"switched on", 0, 1242, plat::kIdOk, 1, "2D trace\n"},
      {"cancelled while on", 1, 1241, plat::kIdCancel, 1, "2D trace\n"},
      {"kept on", 1, 0, plat::kIdOk, 1, "2D trace\n"},
      {"switched off", 1, 1241, plat::kIdOk, 0, "old lines\n"},
      {"cancelled while off", 0, 1242, plat::kIdCancel, 0, "old lines\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    {
      // The inner block closes the stream, so the old lines are on disk before the dialog gets to
      // the file.
      std::ofstream out(tracefile);
      out << "old lines\n";
    }
    traceflag = c.before;
    answer("TraceDiaBox", {}, c.click ? std::vector<int>{c.click} : std::vector<int>{}, c.press);
    opensettingsdialog(main, "TraceDiaBox");
    EXPECT_EQ(traceflag, c.after);
    EXPECT_EQ(contents(), c.log);
  }
  tracefile = keep;
}

}  // namespace
