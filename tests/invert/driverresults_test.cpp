// The results file of a run: the name proposed from the data file, the save
// dialog in the folder of the last results, the name of a batch job or a
// sensitivity run, and names that cannot be created.
#include <gtest/gtest.h>

#include <string>

#include "data/filedialogs.h"
#include "invert/drivertestutil.h"
#include "lsq/messages.h"

namespace {

using drivertest::DriverTest;
using drivertest::ScratchFolder;
using drivertest::filesin;
namespace hl = plat::headless;

TEST(DriverResultsName, CutsAtTheLastDotOfTheFileNameOnly) {
  const char* cases[][2] = {
      {"line1.dat", "line1.INV"},
      {"a.b.dat", "a.b.INV"},
      {"line1", "line1.INV"},
      {"/data/line1.dat", "/data/line1.INV"},
      {"/data/my.dir/line1", "/data/my.dir/line1.INV"},
      {"survey.2024/a.b.dat", "survey.2024/a.b.INV"},
  };
  for (const auto& c : cases) EXPECT_EQ(defaultresultname(c[0]), c[1]) << c[0];
}

class DriverResults : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    hl::setdiskfree(int64_t{1} << 40);
    invset.incrm = 2;  // the line's own layers: no support file is looked for
  }
  // True when the results file holds the data part of the run's line.
  static bool holdsdatapart(const std::string& path) {
    return resultstest::filetext(path).rfind("Driver test line", 0) == 0;
  }
  std::vector<plat::TranscriptEntry> dialogs() const { return hl::entries(plat::EventKind::filedialog); }
};

TEST_F(DriverResults, OffersTheDataFilesNameInTheFolderOfTheLastResults) {
  ScratchFolder elsewhere;
  ASSERT_TRUE(plat::setcurrentfolder((elsewhere.path() + "/").c_str()));
  hl::cancelfiledialog();
  EXPECT_EQ(kalvrn7(call()), kSetupIncomplete);
  EXPECT_EQ(ofnrec.file, "line1.INV");
  EXPECT_EQ(ofnrec.title, "File Name for Inversion Results");
  ASSERT_FALSE(ofnrec.filters.empty());
  EXPECT_EQ(ofnrec.filters[0].first, "Inversion files (*.inv)");
  EXPECT_EQ(plat::currentfolder(), out.path() + "/");
  // Cancelled: nothing written, no results path, the progress state cleared.
  EXPECT_TRUE(filesin(out.path()).empty());
  EXPECT_EQ(resultfile, "");
  EXPECT_FALSE(progressvisible());
  EXPECT_EQ(quitflag, 0);
  EXPECT_EQ(nextflag, 0);
  EXPECT_EQ(invrunning, 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(DriverResults, CreatesTheChosenFileAndKalvrn7RemembersItsFolder) {
  invset.niter = 1;  // one iteration: the first block takes the file to its name
  // A name without a folder lands in the folder the dialog opened in.
  hl::answerfiledialog("plain.INV");
  EXPECT_EQ(kalvrn7(call()), kSetupComplete);
  EXPECT_TRUE(holdsdatapart(out.file("plain.INV")));
  EXPECT_EQ(mainframe.outputdir, out.path() + "/");

  ScratchFolder other;
  hl::answerfiledialog(other.file("chosen.inv"));
  EXPECT_EQ(kalvrn7(call()), kSetupComplete);
  EXPECT_TRUE(holdsdatapart(other.file("chosen.inv")));
  EXPECT_EQ(mainframe.outputdir, other.path() + "/");
  EXPECT_EQ(resultfile, other.file("chosen.inv"));

  // kalvrn8 leaves the folder of the last results where it was.
  ScratchFolder third;
  hl::answerfiledialog(third.file("ip.inv"));
  EXPECT_EQ(kalvrn8(call()), kSetupComplete);
  EXPECT_TRUE(holdsdatapart(third.file("ip.inv")));
  EXPECT_EQ(mainframe.outputdir, other.path() + "/");

  // A name typed without an extension takes that of the results files.
  hl::answerfiledialog(third.file("myrun"));
  EXPECT_EQ(kalvrn7(call()), kSetupComplete);
  EXPECT_TRUE(holdsdatapart(third.file("myrun.inv")));
  EXPECT_FALSE(plat::fileexists(third.file("myrun").c_str()));
  EXPECT_FALSE(plat::fileexists(third.file("myrun.dat").c_str()));
}

TEST_F(DriverResults, BatchAndSensitivityRunsCreateTheNamedFileWithoutAsking) {
  for (int batch : {0, 1}) {
    SCOPED_TRACE(batch);
    hl::cleartranscript();
    InversionRun c = call();
    if (batch)
      c.batchjobs = 3;
    else
      c.sensonly = 1;
    const std::string named = out.file(batch ? "job.inv" : "tempxxx.dat");
    resultfile = named;
    EXPECT_EQ(kalvrn7(c), kSetupComplete);
    // The sensitivity-only run ends before the data part, which would have
    // started the file: nothing is written under the name.
    if (batch)
      EXPECT_TRUE(holdsdatapart(named));
    else
      EXPECT_FALSE(plat::fileexists(named.c_str()));
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(mainframe.outputdir, out.path() + "/");

    // A name that cannot be created ends the job with its message.
    hl::cleartranscript();
    resultfile = out.file("missing/job.inv");
    EXPECT_EQ(kalvrn7(c), kSetupIncomplete);
    char text[kLsqMessageSize];
    msgcreateskip(text, sizeof text);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Name Error Message");
    EXPECT_EQ(shown[0].text, text);
    EXPECT_EQ(shown[0].flags, plat::kMbOk | plat::kMbIconWarning);
    EXPECT_EQ(resultfile, "");
    EXPECT_TRUE(dialogs().empty());
  }
}

TEST_F(DriverResults, AnUncreatableChoiceIsOfferedAgainUntilTheUserGivesUp) {
  // The folder exists, the name is longer than any file name may be.
  const std::string toolong = out.file(std::string(300, 'r').append(".inv"));
  hl::answerfiledialog(toolong);
  hl::answermessagebox(plat::kIdYes);
  hl::answerfiledialog(toolong);
  hl::answermessagebox(plat::kIdNo);
  EXPECT_EQ(kalvrn7(call()), kSetupIncomplete);
  EXPECT_EQ(hl::pendinganswers(), 0);
  EXPECT_EQ(dialogs().size(), 2u);
  char text[kLsqMessageSize];
  msgcreatefile(text, sizeof text);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& b : shown) {
    EXPECT_EQ(b.caption, "Try again");
    EXPECT_EQ(b.text, text);
    EXPECT_EQ(b.flags, plat::kMbYesNo | plat::kMbIconQuestion);
  }
  EXPECT_EQ(dlgresult, 2);
  EXPECT_TRUE(filesin(out.path()).empty());
  EXPECT_EQ(resultfile, "");
  EXPECT_EQ(mainframe.outputdir, out.path() + "/");
}

}  // namespace
