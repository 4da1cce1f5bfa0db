// The advice and information boxes: running another program, the topography advice, the splice keys, program information and support.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/filedialogs.h"
#include "data/servicestestutil.h"
#include "frame/mainframe.h"
#include "platform/uitest_fixture.h"
#include "settings/dialogs.h"

namespace {

using plat::EventKind;

// The base fixture is set up before the dialog templates are registered. Tear-down then puts back
// the globals the dialogs write, namely the message lines, the result, the mode flag and the
// shared file dialog record, so that no test passes or fails on what an earlier one left there.
class AdviceBoxes : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    registermessagetemplates();
  }
  void TearDown() override {
    msgline1.clear();
    msgline2.clear();
    dlgresult = 0;
    mainframe.modeactive = 0;
    ofnrec = plat::FileDialog{};
    UiFixture::TearDown();
  }
};

// Compares whole strings with the texts in the transcript, so a line drawn only in part, or as
// part of a longer one, does not count. The transcript must be cleared first when only one box's
// texts matter.
bool drawn(const std::string& text) {
  std::vector<std::string> t = plat::headless::texts(EventKind::text);
  return std::find(t.begin(), t.end(), text) != t.end();
}

// The mode flag as the OK or Cancel command reaches the procedure.
int modeatclose = -1;
// Reads the flag before passing the message on, because it is 0 again once the dialog has returned
// and the test could no longer see that it was held.
intptr_t rprogwatch(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::kMsgCommand && (plat::loword(wp) == plat::kIdOk || plat::loword(wp) == plat::kIdCancel))
    modeatclose = mainframe.modeactive;
  return RprogDiaProc(dlg, msg, wp, lp);
}

// Runs the box once with OK and once with Cancel. The flag must be 1 while the box is open and 0
// afterwards, and a cancelled name must not be returned.
TEST_F(AdviceBoxes, RunProgramBoxHoldsTheModeAndReturnsTheName) {
  struct Case {
    const char* id;
    plat::DialogAnswer answer;
    int result;
    const char* line1;
    int dlgres;
  };
  plat::DialogAnswer typed, cancelled;
  typed.texts = {{kRprogName, "gedit --new-window"}};
  typed.press = plat::kIdOk;
  cancelled.texts = {{kRprogName, "gedit"}};
  cancelled.press = plat::kIdCancel;
  const Case cases[] = {{"OK", typed, 1, "gedit --new-window", 1}, {"Cancel", cancelled, 0, "", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // With text already in the line, the Cancel case shows that the line is emptied and not merely
    // left alone.
    msgline1 = "left over";
    // Neither value of the flag, so the check below fails if no OK or Cancel command reached the
    // procedure.
    modeatclose = -1;
    plat::headless::answerdialog(kRprogDiaBox, c.answer);
    EXPECT_EQ(plat::dialogbox(kRprogDiaBox, main, &rprogwatch), c.result);
    EXPECT_EQ(modeatclose, 1);
    EXPECT_EQ(mainframe.modeactive, 0);
    EXPECT_EQ(msgline1, c.line1);
    EXPECT_EQ(dlgresult, c.dlgres);
  }
}

// "Browse" beeps and puts the chosen path, whole and without the shared
// record's default extension, into the edit field.
TEST_F(AdviceBoxes, BrowsePutsTheChosenProgramIntoTheEdit) {
  // The fixed parts alone come to 66 characters (6 + 40 + 1 for the folder, 1 for the slash, 18
  // for the program), so the path passes 63 wherever the temporary folder is. The process number
  // keeps parallel runs apart.
  std::string folder = ::testing::TempDir() + "rprog_" + std::string(40, 'x') + "_" + std::to_string(getpid());
  ASSERT_TRUE(plat::createfolder(folder.c_str()));
  std::string program = folder + "/run-my-survey-tool";
  ASSERT_GT(program.size(), 63u);
  std::FILE* f = std::fopen(program.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  initofn(main);

  // Both answers are queued before the dialog opens, since dialogbox returns only when it is
  // closed. The click on Browse opens the file dialog, which takes this path.
  plat::headless::answerfiledialog(program);
  plat::DialogAnswer a;
  a.clicks = {kRprogBrowse};
  a.press = plat::kIdOk;
  plat::headless::answerdialog(kRprogDiaBox, a);
  EXPECT_EQ(plat::dialogbox(kRprogDiaBox, main, &RprogDiaProc), 1);

  EXPECT_EQ(msgline1, program);
  EXPECT_EQ(msgline2, "Program File Name");
  // The extension is still in the shared record, so its absence from the name above is not due to
  // an empty record.
  EXPECT_EQ(ofnrec.defext, "dat");
  EXPECT_EQ(plat::headless::entries(EventKind::beep).size(), 1u);
  std::vector<plat::TranscriptEntry> fd = plat::headless::entries(EventKind::filedialog);
  ASSERT_EQ(fd.size(), 1u);
  EXPECT_EQ(fd[0].caption, "Program File Name");
  // The file goes first, as a folder can be removed only when it is empty.
  std::remove(program.c_str());
  std::remove(folder.c_str());
}

// The browse dialog lists the programs of its folder, which have no
// extension here: the one program there is chosen from the list.
TEST_F(AdviceBoxes, BrowseListsProgramsWithoutAnExtension) {
  servicestest::ScratchFolder folder;
  const std::string program = folder.file("surveytool");
  std::FILE* f = std::fopen(program.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // The execute permission marks the empty file as a program, as it has no extension to tell by.
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  // The current folder belongs to the whole process, so it is kept here and put back before the
  // result is checked; otherwise later tests would run in the scratch folder.
  const std::string here = plat::currentfolder();
  ASSERT_TRUE(plat::setcurrentfolder(folder.path().c_str()));
  initofn(main);

  // The drawn dialog: from the name field back to the list, down to its
  // first entry, and open it.
  plat::headless::drawfiledialog();
  script("key shift+Tab\nkey Down\nkey Enter\n");
  plat::DialogAnswer a;
  a.clicks = {kRprogBrowse};
  a.press = plat::kIdOk;
  plat::headless::answerdialog(kRprogDiaBox, a);
  EXPECT_EQ(plat::dialogbox(kRprogDiaBox, main, &RprogDiaProc), 1);
  plat::setcurrentfolder(here.c_str());
  EXPECT_EQ(msgline1, program) << plat::headless::transcripttext();
}

TEST_F(AdviceBoxes, TopographyAdviceIsShownWordForWord) {
  const char* lines[] = {
      "There was an error in calculating the topographic factors using\n",
      "the Schwatrz-Christoffel transformation! It is suggested that you\n",
      "use the default finite-element method to handle the topography.\n\n",
      "To use the default-finite element method, just start the inversion.\n",
      "The topography will be automatically incorporated into the model.\n",
      "If you still want to use the Schwatrz-Christoffel transformation\n",
      "method here are a few things you might like to try.\n\n",
      "Please check the topographical data to ensure that the first and\n",
      "last electrodes fall in the region covered by the topographical\n",
      "data. Try using option 2 for the topography data input where the\n",
      "distance along the ground surface is given. In places where there\n",
      "are large changes in the slope of the ground surface, you will\n",
      "need to add a few more topography datum points to improve the\n",
      "accuracy of the topographic transformation factors calculated by\n",
      "the program. Also, the spacing between two consequtive topography\n",
      "data points must not be more than 5 times the unit electrode spacing\n\n",
      "If all else fails, enter the height for all the electrodes into the input\n",
      "data file. Before reading in the file again with this program, turn off\n",
      "the option to reduce the number of topography datum points in the\n",
      "'Change Settings' option in the Main Menu bar.\n",
  };
  std::string expected;
  for (const char* l : lines) expected += l;
  // Starts from the wait cursor, so that the arrow found at the end must have been set by the
  // call.
  plat::setcursor(plat::Cursor::wait);

  // The caller's text must be replaced; an advice appended to it would fail the comparison below.
  std::string text = "something the caller had";
  EXPECT_EQ(topoerrmsg(main, text), plat::kIdOk);

  EXPECT_EQ(text, expected);
  // A fixed length besides the comparison: a change made alike to the program's text and to the
  // list above still fails here if it alters the length.
  EXPECT_EQ(text.size(), 1292u);
  std::vector<plat::TranscriptEntry> boxes = plat::headless::entries(EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_EQ(boxes[0].caption, "Message");
  // The mask leaves only the icon bits, so the button flags do not affect this check.
  EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, plat::kMbIconInformation);
  EXPECT_EQ(plat::headless::entries(EventKind::beep).size(), 1u);
  EXPECT_EQ(plat::getcursor(), plat::Cursor::arrow);
}

TEST_F(AdviceBoxes, InformationBoxesShowTheirTextsAndCloseOnOk) {
  struct Case {
    const char* templatename;
    plat::DlgProc proc;
    std::vector<std::string> lines;  // lines that must be shown
    int dlgres;                      // dlgresult after OK (-1: untouched)
  };
  const Case cases[] = {
      {kSpliceHelpDiaBox, &SpliceHelpDiaProc,
       {"To move the left electrode : Left, right, Home, PgUp keys",
        "To move the right electrode : End, PgDn, [ or ] keys", "To move the level selctor : Up or down arraow keys",
        "To decimate a level : D key", "To eliminate a level : E key", "To move both electrodes : - or = keys"},
       1},
      {kAboutDiaBox, &AboutDiaProc, {"kalvorin", "Version 1.0"}, -1},
      {kTSupportDiaBox, &TSupportDiaProc, {"kalvorin, version 1.0"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templatename);
    // Each box must draw its own lines, so those of the box before are dropped. It also leaves
    // only the last case's texts for the README check after the loop.
    plat::headless::cleartranscript();
    // A value that neither button gives, which shows whether the box writes the result at all.
    dlgresult = -1;
    // Esc does nothing; OK closes.
    plat::DialogAnswer esc, ok;
    esc.press = plat::kIdCancel;
    ok.press = plat::kIdOk;
    // The two answers are used in the order they are queued: Esc comes first and must leave the
    // box open, so that OK is the one that closes it.
    plat::headless::answerdialog(c.templatename, esc);
    plat::headless::answerdialog(c.templatename, ok);
    EXPECT_EQ(plat::dialogbox(c.templatename, main, c.proc), 1);
    // If Esc had closed the box, the OK answer would still be waiting here.
    EXPECT_EQ(plat::headless::pendinganswers(), 0);
    for (const std::string& l : c.lines) EXPECT_TRUE(drawn(l)) << l;
    EXPECT_EQ(dlgresult, c.dlgres);
  }
  // The support box points to the README.
  bool readme = false;
  // Searches within each text, unlike drawn. It relies on the support box being the last case of
  // the table.
  for (const std::string& t : plat::headless::texts(EventKind::text)) readme |= t.find("README") != std::string::npos;
  EXPECT_TRUE(readme);
}

}  // namespace
