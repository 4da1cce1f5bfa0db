// Commands that start other programs: argument vectors of vorandel and the converters, the LUND converter's one absolute argument in the program folder, and the paint program's fallback and failure texts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(StartCommands, CompanionProgramsStartFromTheProgramFolderOrAreReportedMissing) {
  servicestest::ScratchFolder progdir;
  mainframe.progdir = progdir.path() + "/";
  struct Case {
    int id;
    const char* program;  // as it lies in the program folder
    const char* exename;  // as the command names it
    const char* missing;  // the text when it is not there
  } const cases[] = {
      {kCmdVorandel, "vorandel", "vorandel.exe",
       "Hello, I cannot find the VORANDEL.EXE file.\nPlease make sure it is in the same\n"
       "subdirectory as the KALVORIN.EXE file."},
      {kCmdImportAgi, "zeltracv", "zeltracv.exe",
       "Hello, I cannot find the ZELTRACV.EXE file.\nPlease copy it to the same subdirectory\n"
       "as the KALVORIN.EXE file."},
      {kCmdImportOther, "convert", "convert.exe",
       "Hello, I cannot find the CONVERT.EXE file.\nPlease copy the program to convert data\n"
       "from the resistivity instrument format to\nthe KALVORIN.EXE format into the same\n"
       "subdirectory as the KALVORIN.EXE file,\nand then rename the conversion program\nto CONVERT.EXE."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const Argv want = {mainframe.progdir + c.exename};
    hl::cleartranscript();
    command(c.id);
    EXPECT_EQ(started(), std::vector<Argv>{want});
    ASSERT_EQ(boxtexts().size(), 1u);
    EXPECT_EQ(boxtexts()[0], c.missing);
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
    EXPECT_EQ(started(), std::vector<Argv>{Argv({"dat2varn.exe", files.file(name)})}) << hl::transcripttext();
    const std::vector<std::string> texts = boxtexts();
    ASSERT_EQ(texts.size(), 1u);
    // Not on the search path here.
    EXPECT_EQ(texts[0],
              "Hello, I cannot find the DAT2VARN.EXE file.\nPlease copy it to the same subdirectory\n"
              "as the KALVORIN.EXE file.");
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
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"DAT2VARN.EXE program has completed execution."});
  // The notice does not wait for the converter: wait for its report here.
  for (int i = 0; i < 400 && !plat::fileexists(report.c_str()); ++i) usleep(25000);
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
