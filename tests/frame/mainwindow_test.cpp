// The main window's life: creation with replaced memory, disk and support files; a failed allocation; a whole run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/capacities.h"
#include "data/membudget.h"
#include "data/reader.h"
#include "data/survey.h"
#include "data/tracelog.h"
#include "draw/plotblocks.h"
#include "forward/modelgeometry.h"
#include "forward/setmodel.h"
#include "frame/framefixture.h"

namespace frametest {
namespace {

using MainWindow = FrameFixture;

// A support file whose header gives the layer count and the largest number
// of electrodes (little-endian 16-bit values); the rest does not matter here.
void supportheader(const std::string& path, int layers, int maxelec) {
  const char bytes[8] = {static_cast<char>(layers & 0xFF), static_cast<char>(layers >> 8),
                         static_cast<char>(maxelec & 0xFF), static_cast<char>(maxelec >> 8), 1, 0, 1, 0};
  spit(path, std::string(bytes, sizeof bytes));
}

// Free space: 200 MB in the data folder, 100 MB everywhere else.
std::string g_roomyfolder;
uint64_t roomydatafolder(const char* folder) {
  return std::string(folder).rfind(g_roomyfolder, 0) == 0 ? 200 * kMB : 100 * kMB;
}

plat::Window createmain() {
  return plat::createwindow(kMainClass, kProgramTitle, plat::kStyleOverlappedWindow, plat::kUseDefault,
                            plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
}

TEST_F(MainWindow, CreationCarriesTheBudgetDiskAndSupportFilesIntoTheProgram) {
  hl::settotalmemory(64 * kMB);
  g_roomyfolder = home.path();
  plat::setdiskfreehook(&roomydatafolder);
  supportheader(datafile("gradwen.10"), 21, 500);
  supportheader(datafile("gradpdi.25"), 21, 300);
  ASSERT_EQ(registerframeclasses(), 0);
  mainframe.startdir = "/home/user/start/";
  setmodelplot = nullptr;
  plat::Window w = createmain();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(setmodelplot, &plotsetmodel) << "a new layout is drawn by the block display";

  // 64 MB less 2 MB: 8000 data by the steps, far below the memory formula;
  // the disk term, by hand: d = 209715200 / 3 - 1048576 = 68856490,
  // round(sqrt(d / 4)) = round(4148.99) = 4149.
  EXPECT_EQ(memlimit, static_cast<int64_t>(62 * kMB));
  EXPECT_EQ(capacities.maxdatamem, 4149);
  EXPECT_EQ(capacities.maxelec, 300);  // the smaller header, both above 150
  EXPECT_EQ(capacities.maxtopo, 300);
  EXPECT_EQ(capacities.maxtimes, 12);
  EXPECT_EQ(capacities.nlayersmax, 28);
  EXPECT_EQ(memused, 48 * 4149 + static_cast<int64_t>(16 * kMB));
  // The arrays are sized by them.
  EXPECT_EQ(survey.cap.maxdatamem, 4149);
  EXPECT_EQ(survey.ares.size(), 12u * (15000 + 2));
  EXPECT_EQ(survey.xelec.size(), 15000u + 2);
  EXPECT_EQ(modelgeom.nlayersmax, 28);
  EXPECT_EQ(modelgeom.xbmax, 302 * 28);
  EXPECT_EQ(modelgeom.maxblocks, 4149);

  // Default layer depths: 0, 0.5, 1.0, 1.55, 2.155 and every interval 1.1
  // times the one before, up to the deepest layer.
  const float first[] = {0.0f, 0.5f, 1.0f, 1.55f, 2.155f};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(modelgeom.zd[k], first[k], 1e-6) << k;
  for (int k = 3; k <= 28; ++k)
    EXPECT_NEAR(modelgeom.zd[k] - modelgeom.zd[k - 1], 1.1 * (modelgeom.zd[k - 1] - modelgeom.zd[k - 2]),
                1e-5 * modelgeom.zd[k])
        << k;

  // The candidate with the most free space, here the data folder, takes the
  // private buffer folder; the work files lie there.
  const std::string buf = mainframe.bufferdir;
  ASSERT_EQ(buf.rfind(home.path() + "/kalvorin-", 0), 0u) << buf;
  ASSERT_EQ(buf.back(), '/');
  struct stat st;
  ASSERT_EQ(stat(buf.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(mainframe.bufferfree, static_cast<int64_t>(200 * kMB));
  EXPECT_EQ(mainframe.workfiles.jacfile, buf + "gradarra.dat");
  EXPECT_EQ(mainframe.workfiles.femnodes, buf + "xnodebin.xxx");
  EXPECT_EQ(sorteddatapath, buf + "datasav1.xxx");

  // Folders: the support files are the data folder's; the dialogs start where
  // the program was started; the trace log lies in the data folder.
  EXPECT_EQ(mainframe.supportdir, home.path() + "/");
  EXPECT_EQ(mainframe.inputdir, "/home/user/start/");
  EXPECT_EQ(mainframe.outputdir, "/home/user/start/");
  EXPECT_EQ(tracefile, home.path() + "/kaltrace.txt");
  EXPECT_EQ(traceflag, 0);

  EXPECT_EQ(plat::windowtext(w), "KALVORIN ver. 1.0 for Linux");
  EXPECT_EQ(mainframe.osclass, plat::kOsModern);
  EXPECT_EQ(mainframe.winversion.rfind("Linux Version ", 0), 0u);
  EXPECT_FLOAT_EQ(invset.dampinit, 0.16f);
  EXPECT_EQ(invset.iptransform, 1);
  EXPECT_EQ(mainframe.lastcmd, -1);  // the first paint has not come yet
  EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty()) << hl::transcripttext();

  // Destroyed before its first paint: nothing was read, so nothing is
  // written; the arrays go and the quit message follows.
  plat::destroywindow(w);
  plat::setdiskfreehook(nullptr);
  EXPECT_FALSE(plat::fileexists(ini().c_str()));
  EXPECT_TRUE(survey.ares.empty());
  EXPECT_TRUE(modelgeom.zd.empty());
  plat::Msg m;
  bool quit = false;
  while (plat::peekmessage(&m))
    if (m.message == plat::kMsgQuit) quit = true;
  EXPECT_TRUE(quit);
}

TEST_F(MainWindow, AnAllocationThatFailsEndsTheProgramAndKeepsTheSettingsFile) {
  const std::string before = "[PROGRAMS]\nPaint = mypaint\n\n; kept as it is\n";
  spit(ini(), before);
  hl::failallocsafter(0);
  const int code = WinMain();
  hl::failallocsafter(-1);

  EXPECT_EQ(code, 0);
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxes[0].caption, "Error Message");
  EXPECT_EQ(boxes[0].text,
            "Insufficient memory to run this program.\n\nPlease close down other active\n"
            "programs before using this program.\n");
  EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, static_cast<unsigned>(plat::kMbIconWarning));
  EXPECT_EQ(plat::findwindow(kMainClass), nullptr);
  EXPECT_EQ(mainframe.mainwnd, nullptr);
  EXPECT_TRUE(survey.ares.empty());
  EXPECT_EQ(slurp(ini()), before);
}

// Whole runs that end when the input does: the first paint shows its
// notices and reads kalvorin.ini, and shut-down writes it (also when it did
// not exist) and leaves no work file behind.
TEST_F(MainWindow, ARunWritesTheSettingsFileAndLeavesNoWorkFile) {
  servicestest::ScratchFolder start;
  const std::string startdir = start.path() + "/";
  const std::string oldcwd = plat::currentfolder();
  ASSERT_TRUE(plat::setcurrentfolder(start.path().c_str()));

  struct Case {
    const char* id;
    const char* before;  // nullptr: no file
    std::string after;
  } const cases[] = {
      {"no settings file", nullptr,
       "[programs]\npaint=xdg-open\neditor=xdg-open\n[files]\nextension=*.dat\ninput=" + startdir +
           "\noutput=" + startdir + "\n"},
      {"a file of an earlier run", "[Programs]\r\nEDITOR=myedit\r\n[FILES]\r\nInput=/surveys\r\n",
       "[programs]\npaint=xdg-open\neditor=myedit\n[files]\nextension=*.dat\ninput=/surveys/\noutput=" +
           startdir + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hl::reset();
    mainframe = MainFrame{};
    plat::deletefile(ini().c_str());
    if (c.before) spit(ini(), c.before);

    // Work files of every kind in the buffer folder the run will take, and
    // the dump file of the data folder.
    const std::string buf = plat::bufferfolder();
    const char* const names[] = {"testxxx.fil", "tempxxx.dat", "dumpcorn.xxx", "dumpres.xxx", "datasav1.xxx",
                                 "rjxxxxxx.dat", "gradarra.dat", "hessarra.dat", "gradnew.dat", "temp.pcx",
                                 "tempcoef.xxx", "xnodebin.xxx"};
    for (const char* n : names) spit(buf + n, "work");
    spit(datafile("tdump_xx.txt"), "dump");

    EXPECT_EQ(WinMain(), 0);
    EXPECT_EQ(mainframe.bufferdir, buf);
    EXPECT_EQ(mainframe.lastcmd, 0);  // the first paint came
    EXPECT_EQ(slurp(ini()), c.after);
    for (const char* n : names) EXPECT_FALSE(plat::fileexists((buf + n).c_str())) << n;
    EXPECT_FALSE(plat::fileexists(datafile("tdump_xx.txt").c_str()));
    EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 1u) << hl::transcripttext();
    // The only boxes are the start notices of the first paint, with the
    // support files missing in this data folder.
    std::vector<std::string> captions;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::messagebox)) captions.push_back(e.caption);
    ASSERT_GE(captions.size(), 2u) << hl::transcripttext();
    EXPECT_EQ(captions.front(), "System Resources");
    EXPECT_EQ(captions.back(), "Warning");
  }
  plat::setcurrentfolder(oldcwd.c_str());
}

}  // namespace
}  // namespace frametest
