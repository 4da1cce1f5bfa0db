// The batch run named on the command line: started once after the first paint, or reported (missing, or no file that can be read) and the program closed with exit status 1 when the file cannot be opened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "frame/batchrun.h"
#include "frame/paintfixture.h"

namespace frametest {
namespace {

using BatchStart = PaintFixture;

// The exit code of the quit message waiting in the queue, or -1 without one.
int quitcode() {
  plat::Msg m;
  while (plat::peekmessage(&m))
    if (m.message == plat::kMsgQuit) return static_cast<int>(m.wparam);
  return -1;
}

TEST_F(BatchStart, AFileThatOpensRunsOnceAsCommand508) {
  servicestest::ScratchFolder start;
  const std::string startdir = start.path() + "/";
  spit(startdir + "my jobs.bth", "1\n");
  spit(startdir + "jobs.bth", "1\n");
  struct Case {
    const char* id;
    std::vector<std::string> args;
  } const cases[] = {
      {"a name with a blank is one name", {"my jobs.bth"}},
      {"a further word is not part of the name", {"jobs.bth", "extra"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    mainframe = MainFrame{};
    batchrecord() = BatchRecord{};
    takecommandline(c.args, startdir, mainframe);
    plat::Window w = showmain();
    // Sent once, with batchline set, though the run repainted the window.
    EXPECT_EQ(batchrecord().batchline, std::vector<int>{1});
    EXPECT_EQ(mainframe.batchline, 1);
    // Nor does a later paint start it again.
    repaint(w);
    EXPECT_EQ(batchrecord().batchline.size(), 1u);
    EXPECT_TRUE(plat::iswindow(w));
    EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty()) << hl::transcripttext();
    plat::destroywindow(w);
    hl::cleartranscript();
  }
}

TEST_F(BatchStart, WithoutACommandLineNothingRuns) {
  mainframe.batchline = 1;
  plat::Window w = showmain();
  EXPECT_TRUE(batchrecord().batchline.empty());
  EXPECT_EQ(mainframe.batchline, 0);
  EXPECT_TRUE(plat::iswindow(w));
}

TEST_F(BatchStart, AFileThatCannotBeOpenedIsReportedAndEndsTheProgramWithStatus1) {
  servicestest::ScratchFolder start;
  const std::string startdir = start.path() + "/";
  plat::createfolder((startdir + "a folder.bth").c_str());
  ASSERT_EQ(mkfifo((startdir + "pipe.bth").c_str(), 0600), 0);
  ASSERT_EQ(symlink("loop.bth", (startdir + "loop.bth").c_str()), 0);
  const std::string missing = "I cannot find the batch file\n";
  struct Case {
    const char* id;
    const char* name;
    std::string text;
  } const cases[] = {
      {"no such file", "missing.bth", missing + "missing.bth."},
      {"a folder on the way", "missing/jobs.bth", missing + "missing/jobs.bth."},
      {"a folder", "a folder.bth", "a folder.bth is not a file that can be read."},
      {"a named pipe, which is not waited on", "pipe.bth", "pipe.bth is not a file that can be read."},
      {"a link to itself", "loop.bth", "loop.bth is not a file that can be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    mainframe = MainFrame{};
    batchstate = BatchState{};
    hl::cleartranscript();
    plat::deletefile(ini().c_str());
    takecommandline({c.name}, startdir, mainframe);
    plat::Window w = showmain();

    EXPECT_TRUE(batchrecord().batchline.empty());
    EXPECT_EQ(mainframe.batchline, 0);
    // After the notices: a beep, the box, and the end of the program.
    const std::deque<plat::TranscriptEntry>& t = hl::transcript();
    auto box = std::find_if(t.begin(), t.end(), [](const plat::TranscriptEntry& e) {
      return e.kind == plat::EventKind::messagebox && e.caption == "Error Message";
    });
    ASSERT_NE(box, t.end()) << hl::transcripttext();
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->flags, plat::kMbOk | plat::kMbIconWarning);
    ASSERT_NE(box, t.begin());
    EXPECT_EQ(std::prev(box)->kind, plat::EventKind::beep);
    EXPECT_FALSE(plat::iswindow(w));
    EXPECT_EQ(plat::findwindow(kMainClass), nullptr);
    EXPECT_EQ(quitcode(), 1);
    // Shut-down ran: the settings file the first paint read is written.
    EXPECT_TRUE(plat::fileexists(ini().c_str()));
  }
  batchstate = BatchState{};
}

}  // namespace
}  // namespace frametest
