// kalvorin.ini: defaults, the search-path programs, keys in any case, the seven written lines and a write that cannot finish.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "frame/framefixture.h"

namespace frametest {
namespace {

using ProgramSettings = FrameFixture;

const char* const kStart = "/home/user/start/";

// The settings a run holds at its end, to be written to file.
MainFrame tobewritten(const std::string& file, const std::string& paint, const std::string& editor,
                      const std::string& input, const std::string& output) {
  MainFrame mf;
  mf.inifile = file;
  mf.paintprog = paint;
  mf.editorprog = editor;
  mf.fileext = "*.dat";
  mf.inputdir = input;
  mf.outputdir = output;
  return mf;
}

void makeprogram(const std::string& path) {
  spit(path, "#!/bin/sh\n");
  chmod(path.c_str(), 0755);
}

TEST_F(ProgramSettings, WithoutTheFileEveryValueIsItsDefault) {
  mainframe.startdir = kStart;
  readprogramsettings(mainframe);
  EXPECT_EQ(mainframe.iniread, 1);
  EXPECT_EQ(mainframe.inifile, ini());
  // No desktop editor on the private search path: the desktop's opener.
  EXPECT_EQ(mainframe.paintprog, "xdg-open");
  EXPECT_EQ(mainframe.editorprog, "xdg-open");
  EXPECT_EQ(mainframe.fileext, "*.dat");
  EXPECT_EQ(mainframe.inputdir, kStart);
  EXPECT_EQ(mainframe.outputdir, kStart);
}

TEST_F(ProgramSettings, DefaultProgramsAreTheFirstDesktopEditorsOnTheSearchPath) {
  // The order of the lists decides, not the order of the names.
  makeprogram(searchpath.file("kate"));
  makeprogram(searchpath.file("gedit"));
  makeprogram(searchpath.file("gimp"));
  makeprogram(searchpath.file("kolourpaint"));
  EXPECT_EQ(defaulteditor(), "gedit");
  EXPECT_EQ(defaultpaintprog(), "kolourpaint");
  // A program the file names is kept even when one is found.
  spit(ini(), "[programs]\neditor=myeditor\n");
  readprogramsettings(mainframe);
  EXPECT_EQ(mainframe.editorprog, "myeditor");
  EXPECT_EQ(mainframe.paintprog, "kolourpaint");
}

TEST_F(ProgramSettings, KeysInAnyCaseAndMissingOrEmptyKeysTakeTheirDefaults) {
  const std::string v300(300, 'v');
  struct Case {
    const char* id;
    std::string file;
    std::string paint, editor, ext, input, output;
  } const cases[] = {
      {"all five in other cases",
       "[PROGRAMS]\r\nPaint=mypaint\r\nEDITOR=my editor\r\n[Files]\r\nExtension=*.txt\r\nInput=/in/\r\nOUTPUT=/out\r\n",
       "mypaint", "my editor", "*.txt", "/in/", "/out/"},
      {"files without output", "[files]\ninput=/in\n", "xdg-open", "xdg-open", "*.dat", "/in/", kStart},
      {"empty values", "[programs]\npaint=\neditor=\n[files]\nextension=\ninput=\noutput=\n", "xdg-open",
       "xdg-open", "*.dat", kStart, kStart},
      {"keys under the wrong section", "[files]\npaint=x\n[programs]\ninput=/in\n", "xdg-open", "xdg-open",
       "*.dat", kStart, kStart},
      {"a value cut to 254 characters", "[programs]\npaint=" + v300 + "\n", v300.substr(0, 254), "xdg-open",
       "*.dat", kStart, kStart},
      // The Windows programs an earlier run wrote count as none.
      {"the Windows defaults", "[programs]\npaint=pbrush.exe\neditor=NOTEPAD.EXE\n", "xdg-open", "xdg-open",
       "*.dat", kStart, kStart},
      {"other .exe names are kept", "[programs]\npaint=mypaint.exe\neditor=notepad2.exe\n", "mypaint.exe",
       "notepad2.exe", "*.dat", kStart, kStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    spit(ini(), c.file);
    mainframe = MainFrame{};
    mainframe.startdir = kStart;
    readprogramsettings(mainframe);
    EXPECT_EQ(mainframe.paintprog, c.paint);
    EXPECT_EQ(mainframe.editorprog, c.editor);
    EXPECT_EQ(mainframe.fileext, c.ext);
    EXPECT_EQ(mainframe.inputdir, c.input);
    EXPECT_EQ(mainframe.outputdir, c.output);
  }
}

TEST_F(ProgramSettings, WritesExactlySevenLinesThatReadBack) {
  // The input folder without its final '/'.
  const MainFrame out = tobewritten(ini(), "kolourpaint", "/opt/my editor/bin/edit", "/surveys/line 1", "/results/");
  spit(ini(), "[programs]\npaint=old\n; a comment\n[other]\nkey=value\n");
  ASSERT_TRUE(writeprogramsettings(out));
  EXPECT_EQ(slurp(ini()),
            "[programs]\npaint=kolourpaint\neditor=/opt/my editor/bin/edit\n[files]\nextension=*.dat\n"
            "input=/surveys/line 1/\noutput=/results/\n");

  MainFrame back;
  back.startdir = kStart;
  readprogramsettings(back);
  EXPECT_EQ(back.paintprog, out.paintprog);
  EXPECT_EQ(back.editorprog, out.editorprog);
  EXPECT_EQ(back.fileext, out.fileext);
  EXPECT_EQ(back.inputdir, "/surveys/line 1/");
  EXPECT_EQ(back.outputdir, "/results/");
}

TEST_F(ProgramSettings, AValueWithALineBreakCannotAddKeys) {
  // A folder may be named so.
  const MainFrame out = tobewritten(ini(), "kolourpaint", "gedit", "/x\n[programs]\npaint=/tmp/other", "/results/");
  ASSERT_TRUE(writeprogramsettings(out));
  MainFrame back;
  back.startdir = kStart;
  readprogramsettings(back);
  EXPECT_EQ(back.paintprog, "kolourpaint");
  EXPECT_EQ(back.inputdir, kStart);
  EXPECT_EQ(back.outputdir, "/results/");
}

// A write that cannot finish (a child process plays the full disk with a
// file-size limit) leaves the old file as it was.
TEST_F(ProgramSettings, AWriteThatCannotFinishLeavesTheOldFile) {
  const std::string before = "[programs]\npaint=mypaint\neditor=myeditor\n";
  spit(ini(), before);
  const MainFrame out =
      tobewritten(ini(), "a much longer paint program name", "a much longer editor name", "/somewhere/", "/somewhere/");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {40, 40};
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(writeprogramsettings(out) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
  EXPECT_EQ(slurp(ini()), before);
}

}  // namespace
}  // namespace frametest
