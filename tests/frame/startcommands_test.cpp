// Commands that start other programs: argument vectors of vorandel and the converters, the LUND converter's one absolute argument in the program folder, and the paint program's fallback and failure texts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/commandfixture.h"

namespace frametest {
namespace {

using StartCommands = CommandFixture;
using Argv = std::vector<std::string>;

void makeexecutable(const std::string& path, const std::string& text = "#!/bin/sh\nexit 0\n") {
  spit(path, text);
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// The folder of the running test program, as the system knows it.
std::string ownfolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

// The boxes name the file looked for and the folder it was
// looked for in; a program of that name on the search path is not taken.
TEST_F(StartCommands, CompanionProgramsStartFromTheProgramFolderOrAreReportedMissing) {
  servicestest::ScratchFolder progdir;
  mainframe.progdir = progdir.path() + "/";
  struct Case {
    int id;
    const char* program;  // as it lies in the program folder
    std::string missing;  // the text when it is not there
  } const cases[] = {
      {kCmdVorandel, "vorandel",
       "Please make sure it is in the same\nfolder as the kalvorin program."},
      {kCmdImportAgi, "zeltracv", "Please copy it to the same folder\nas the kalvorin program."},
      {kCmdImportOther, "convert",
       "Please copy the program to convert data\nfrom the resistivity instrument format to\n"
       "the KALVORIN format into the same\nfolder as the kalvorin program,\n"
       "and then rename the conversion program\nto convert."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const Argv want = {mainframe.progdir + c.program};
    makeexecutable(searchpath.file(c.program));
    hl::cleartranscript();
    command(c.id);
    EXPECT_EQ(started(), std::vector<Argv>{want});
    ASSERT_EQ(boxtexts().size(), 1u);
    EXPECT_EQ(boxtexts()[0], std::string("Hello, I cannot find the program ") + c.program + "\nin the folder " +
                                 progdir.path() + "/\n" + c.missing);
    EXPECT_EQ(hl::entries(plat::EventKind::messagebox)[0].caption, "Error Message");

    makeexecutable(progdir.file(c.program));
    hl::cleartranscript();
    command(c.id);
    EXPECT_EQ(started(), std::vector<Argv>{want});
    EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  }
}

TEST_F(StartCommands, TheLundConverterGetsTheChosenFileAsOneAbsoluteArgument) {
  servicestest::ScratchFolder files, progdir;
  mainframe.progdir = progdir.path() + "/";
  const std::string names[] = {"line 1.dat", "it's \"quoted\".dat", "a;b.dat", "$(touch gone).dat", "-rf.dat"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    spit(files.file(name), "x\n");
    ASSERT_TRUE(plat::setcurrentfolder(files.path().c_str()));
    const std::string before = plat::currentfolder();
    hl::cleartranscript();
    // The name as typed into the dialog, relative to its folder.
    hl::answerfiledialog(name);
    command(kCmdImportLund);
    EXPECT_EQ(started(), std::vector<Argv>{Argv({"dat2varn", files.file(name)})}) << hl::transcripttext();
    const std::vector<std::string> texts = boxtexts();
    ASSERT_EQ(texts.size(), 1u);
    // Neither beside this test program nor on the search path.
    EXPECT_EQ(texts[0], "Hello, I cannot find the program dat2varn\nin the folder " + ownfolder() +
                            "\nnor on the search path.\nPlease copy it to the same folder\nas the kalvorin program.");
    EXPECT_EQ(plat::currentfolder(), before);
  }
  hl::cleartranscript();
  hl::cancelfiledialog();
  command(kCmdImportLund);
  EXPECT_TRUE(started().empty());
  EXPECT_TRUE(boxtexts().empty());
}

TEST_F(StartCommands, TheLundConverterRunsInTheProgramFolderWithTheNameUntouched) {
  servicestest::ScratchFolder files, progdir, out;
  mainframe.progdir = progdir.path() + "/";
  const std::string name = "-x $(touch gone); 'q' \"z\".dat";
  spit(files.file(name), "x\n");
  const std::string report = out.file("seen.txt");
  // The converter writes its folder and each argument on a line of its own.
  makeexecutable(searchpath.file("dat2varn"),
                 "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + report +
                     ".part' && /bin/mv '" + report + ".part' '" + report + "'\n");
  hl::runprograms(true);
  hl::answerfiledialog(files.file(name));
  command(kCmdImportLund);
  hl::runprograms(false);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"dat2varn program has completed execution."});
  // The notice does not wait for the converter: wait for its report here,
  // up to a minute (a busy machine may start it late).
  for (int i = 0; i < 2400 && !plat::fileexists(report.c_str()); ++i) usleep(25000);
  std::string folder = progdir.path();
  char real[4096];
  if (realpath(folder.c_str(), real)) folder = real;
  EXPECT_EQ(slurp(report), folder + "\n" + files.file(name) + "\n");
  EXPECT_FALSE(plat::fileexists(progdir.file("gone").c_str()));
  EXPECT_FALSE(plat::fileexists(files.file("gone").c_str()));
}

TEST_F(StartCommands, PaintProgramFallsBackThenReportsTheStartResult) {
  mainframe.paintprog = "nosuchpaint --big";
  mainframe.inputdir = "/surveys/line 1/";
  command(kCmdPaint);
  // No image editor on the private search path: the desktop's opener, which
  // is given the folder of the saved screen images to open.
  EXPECT_EQ(started(), (std::vector<Argv>{{"nosuchpaint", "--big"}, {"xdg-open", "/surveys/line 1/"}}));
  EXPECT_EQ(mainframe.paintprog, "xdg-open");
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text,
            "Windows will now start up the paint program.\nAfter completing your job, quit or exit from\n"
            "the paint program to return to KALVORIN");
  EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, plat::kMbIconInformation);
  EXPECT_EQ(boxes[1].text, "PaintBrush File not found");
  EXPECT_EQ(boxes[1].caption, "Error Message");
}

int g_startresult = 0;
int g_starts = 0;
int fakestart(const Argv&) {
  ++g_starts;
  return g_startresult;
}

TEST_F(StartCommands, EachStartFailureHasItsText) {
  struct Case {
    int result;
    const char* text;
  } const cases[] = {
      {0, "Out of memory"}, {2, "PaintBrush File not found"}, {3, "Path not found"}, {11, "Bad format"},
      {5, "Cannot find the file xdg-open"},
  };
  framestartprogram = &fakestart;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    g_startresult = c.result;
    g_starts = 0;
    hl::cleartranscript();
    mainframe.paintprog = "mypaint";
    command(kCmdPaint);
    EXPECT_EQ(g_starts, 2);
    const std::vector<std::string> texts = boxtexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], c.text);
  }
  // A program that starts ends the command without a word.
  g_startresult = plat::kStarted;
  g_starts = 0;
  hl::cleartranscript();
  mainframe.paintprog = "mypaint";
  command(kCmdPaint);
  EXPECT_EQ(g_starts, 1);
  EXPECT_EQ(boxtexts().size(), 1u);
  EXPECT_EQ(mainframe.paintprog, "mypaint");
}

}  // namespace
}  // namespace frametest
