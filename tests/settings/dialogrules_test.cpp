// Rules of single settings dialogs beyond the shape: node columns, mesh, trend, topography buttons, priority, buffer folder, and the main frame's refusals.
#include <cstdlib>
#include <cstring>
#include <functional>

#include "dialogtestutil.h"
#include "platform/system.h"

namespace {

using dlgtest::DialogFixture;
using dlgtest::firstpaint;
using plat::EventKind;

// A reference with static storage, so the table lambdas below use it without a capture, and
// setinvdefaults(invset) resets the same object they read.
InversionSettings& s = invset;

class DialogRules : public DialogFixture {};

// Out-of-range values go in through setup with no clicks, so what changes them is the dialog run
// itself: trend 7 comes back as 2 and -1 as 0, while 2 node columns stay 2.
TEST_F(DialogRules, OkMendsNodeColumnsMeshAndTrend) {
  struct Case {
    // Names the case in a failure trace, since one template serves several cases.
    const char* id;
    const char* templatename;
    std::function<void()> setup;
    std::vector<int> clicks;
    std::function<void()> check;
  };
  const Case cases[] = {
      // 3 node columns stored by another path become 4.
      {"nodes 3", "FgsDiaBox", [] { s.nodesper = 3; }, {}, [] { EXPECT_EQ(s.nodesper, 4); }},
      {"nodes 2 kept", "FgsDiaBox", [] { s.nodesper = 2; }, {}, [] { EXPECT_EQ(s.nodesper, 2); }},
      {"finer mesh", "MeshDiaBox", [] { s.nodesper = 2; }, {976},
       [] {
         EXPECT_EQ(s.meshtype, 1);
         // The finer mesh raises the 2 columns from setup to 4; the normal mesh below leaves them
         // at 2.
         EXPECT_EQ(s.nodesper, 4);
       }},
      {"normal mesh", "MeshDiaBox", [] { s.nodesper = 2; }, {975},
       [] {
         EXPECT_EQ(s.meshtype, 0);
         EXPECT_EQ(s.nodesper, 2);
       }},
      {"trend 7", "StopoDiaBox", [] { s.toptrend = 7; }, {}, [] { EXPECT_EQ(s.toptrend, 2); }},
      {"trend -1", "StopoDiaBox", [] { s.toptrend = -1; }, {}, [] { EXPECT_EQ(s.toptrend, 0); }},
      {"high priority", "ProgPriDiaBox", [] {}, {1382},
       [] {
         EXPECT_EQ(s.priority, 1);
         EXPECT_EQ(s.priorityclass, plat::kPriorityHigh);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Defaults come before setup, so a value mended in one case cannot carry over into the next.
    setinvdefaults(invset);
    c.setup();
    answer(c.templatename, {}, c.clicks, plat::kIdOk);
    EXPECT_EQ(opensettingsdialog(main, c.templatename), 1);
    c.check();
  }
}

// 1500 + tcal up to 3 (no button for 1 and 3), 1504 for 4, 1505 above 4.
TEST_F(DialogRules, TopographyButtonFollowsTheModellingType) {
  const std::pair<int, std::vector<int>> cases[] = {{0, {1500}}, {1, {}}, {2, {1502}}, {3, {}},
                                                   {4, {1504}}, {5, {1505}}, {9, {1505}}};
  // Cancel must return 0 and keep tcal even where no button stands for the exact value: 9 checks
  // 1505 at the first paint and is still 9 afterwards.
  for (const auto& [tcal, checked] : cases) {
    SCOPED_TRACE(tcal);
    s.tcal = tcal;
    answer("TopoDiaBox", {}, {}, plat::kIdCancel);
    EXPECT_EQ(openobserved("TopoDiaBox"), 0);
    // The whole list is compared, so an empty one demands that no button is checked.
    EXPECT_EQ(firstpaint().checked, checked);
    EXPECT_EQ(s.tcal, tcal);
  }
}

TEST_F(DialogRules, RangeDialogLeavesTheResultAsItWas) {
  // Other settings dialogs store 1 on OK and 2 on Cancel. Starting from 2 and pressing OK
  // therefore shows whether this dialog wrote its result: a write would leave 1.
  dlgresult = 2;
  answer("RangeDiaBox", {}, {1542}, plat::kIdOk);
  EXPECT_EQ(opensettingsdialog(main, "RangeDiaBox"), 1);
  EXPECT_EQ(s.limitres, 1);
  EXPECT_EQ(dlgresult, 2);
}

// The mode case uses kWenner, so only the active mode can cause that refusal. The last two cases
// show that neither the array nor the dialog alone is enough: FgsDiaBox opens for kWenner, and
// DampDiaBox opens for cross-borehole data.
TEST_F(DialogRules, MainFrameRefusesWhileAModeIsActiveOrForCrossBoreholeData) {
  struct Case {
    const char* templatename;
    int modeactive;
    int earray;
    const char* text;  // nullptr: the dialog opens
  };
  const char* notrelevant = "Hello, this option is not relevant\nfor cross-borehole data.";
  const Case cases[] = {
      {"DampDiaBox", 1, kWenner, "Please press ESC or Q\nto exit the current mode"},
      {"FgsDiaBox", 0, kCrossBorehole, notrelevant},
      {"MeshDiaBox", 0, kCrossBorehole, notrelevant},
      {"ShowSectionsBox", 0, kCrossBorehole, notrelevant},
      {"FgsDiaBox", 0, kWenner, nullptr},
      {"DampDiaBox", 0, kCrossBorehole, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templatename) + (c.text ? " refused" : " opens"));
    // Both conditions are set on each pass, so a mode left active by one case cannot refuse the
    // next. The fixture puts them back.
    mainframe.modeactive = c.modeactive;
    survey.earray = c.earray;
    expectrefusal(c.templatename, c.text);
  }
}

// The letter typed picks a candidate of the layer; a letter without one, or
// no letter, leaves the folder. The main frame then names the folder.
TEST_F(DialogRules, BufferLetterPicksACandidateFolder) {
  const char* oldhome = std::getenv("KALVORIN_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards oldhome serves
  // only to tell whether the variable was set.
  std::string keep = oldhome ? oldhome : "";
  // The process id keeps test processes running side by side out of one another's home folder.
  std::string home = ::testing::TempDir() + "dlgbufhome" + std::to_string(getpid());
  setenv("KALVORIN_HOME", home.c_str(), 1);
  // Done after the home folder is switched and before first is read, so the starting folder
  // belongs to the test's own home.
  plat::removebufferfolder();
  const std::string first = plat::bufferfolder();

  struct Case {
    const char* typed;
    const char* candidate;  // folder the buffer must lie in, nullptr: unchanged
  };
  const std::string datafolder = plat::datafolder();
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR counts only as an absolute path; unset, empty or relative, it gives way to /tmp.
  const std::string tempfolder = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp");
  const Case cases[] = {{"d", datafolder.c_str()}, {"q", nullptr}, {"7", nullptr}, {"", nullptr},
                        {"C:", tempfolder.c_str()}};
  // Carries the folder from case to case: "d" must move it, "q", "7" and the empty text must then
  // keep the one "d" chose, and "C:" must move it again.
  std::string last = first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    plat::headless::cleartranscript();
    answer("BufferDiaBox", {{1042, c.typed}}, {}, plat::kIdOk);
    EXPECT_EQ(opensettingsdialog(main, "BufferDiaBox"), 1);
    std::string now = plat::bufferfolder();
    if (c.candidate) {
      // Searching back from position 0 makes rfind a prefix test: the buffer must lie under the
      // candidate, whatever its own name is.
      EXPECT_EQ(now.rfind(c.candidate, 0), 0u) << now;
      EXPECT_NE(now, last);
      EXPECT_EQ(mainframe.bufferdir, now);
    } else {
      EXPECT_EQ(now, last);
    }
    last = now;
    std::vector<plat::TranscriptEntry> boxes = plat::headless::entries(EventKind::messagebox);
    // The box appears even when the letter picked nothing. The assertion guards the use of
    // boxes[0] below.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Buffer drive is " + now);
    EXPECT_EQ(boxes[0].caption, "Message");
  }
  // The candidates are listed with their letters.
  answer("BufferDiaBox", {}, {}, plat::kIdCancel);
  openobserved("BufferDiaBox");
  // Indexing the map yields an empty text for a control that was not found, so the prefix test
  // fails instead of the lookup.
  EXPECT_EQ(firstpaint().texts[1043].rfind("C:  " + tempfolder, 0), 0u) << firstpaint().texts[1043];
  EXPECT_EQ(firstpaint().texts[1044].rfind("D:  " + datafolder, 0), 0u) << firstpaint().texts[1044];
  EXPECT_EQ(firstpaint().texts[1045].rfind("E:  " + plat::currentfolder(), 0), 0u);

  // The test's buffer folder goes while KALVORIN_HOME still names the test home; only then is the
  // variable restored, or unset if it was absent before.
  plat::removebufferfolder();
  if (oldhome) setenv("KALVORIN_HOME", keep.c_str(), 1); else unsetenv("KALVORIN_HOME");
  mainframe.bufferdir.clear();
}

// Every row has its procedure under its name and its template with every control the row binds.
TEST_F(DialogRules, EveryRowFindsItsProcedureAndControls) {
  for (const SettingsDialog& d : settingsdialogs()) {
    SCOPED_TRACE(d.templatename);
    std::string name = d.templatename;
    // Swaps the last three letters for Proc: DampDiaBox becomes DampDiaProc, ShowSectionsBox
    // becomes ShowSectionsProc.
    std::string proc = name.substr(0, name.size() - 3) + "Proc";
    EXPECT_EQ(settingsdialogproc(proc.c_str()), settingsdialogproc(d.templatename));
    // Without this, two failed lookups would compare equal above.
    EXPECT_NE(settingsdialogproc(proc.c_str()), nullptr);
    const plat::DialogTemplate* t = plat::finddialogtemplate(d.templatename);
    ASSERT_NE(t, nullptr);
    // Gives the kind of the first control with this id, or -1 if the template has none, so a
    // missing control fails the same comparison as one of the wrong kind.
    auto kindof = [t](int id) {
      for (int k = 0; k < t->ncontrols; ++k)
        if (t->controls[k].id == id) return static_cast<int>(t->controls[k].kind);
      return -1;
    };
    for (const PresentLine& p : d.present) EXPECT_EQ(kindof(p.id), int(plat::ControlKind::statictext)) << p.id;
    for (const RadioGroup& g : d.radios)
      for (const Radio& r : g.buttons) EXPECT_EQ(kindof(r.id), int(plat::ControlKind::radiobutton)) << r.id;
    for (const CheckBox& c : d.checks) EXPECT_EQ(kindof(c.id), int(plat::ControlKind::checkbox)) << c.id;
    for (const EditField& e : d.edits) EXPECT_EQ(kindof(e.id), int(plat::ControlKind::edit)) << e.id;
  }
  // Lookup takes either form of the name and ignores case.
  EXPECT_EQ(settingsdialogproc("DampDiaProc"), settingsdialogproc("dampdiabox"));
  EXPECT_EQ(settingsdialogproc("NoSuchDiaProc"), nullptr);
  // An unknown template gives -1, distinct from 0 for Cancel and 1 for OK.
  EXPECT_EQ(settingsdialogbox("NoSuchDiaBox", main), -1);
}

}  // namespace
