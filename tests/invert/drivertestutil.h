// Fixture of the driver tests: a main window with the Status, Quit and Next
// windows, default settings and an ample memory budget (all put back after
// the test), a Wenner line of 14 electrodes with a 6-layer model, private
// folders for the work files, the results and the data file, and the call
// record of a run on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "data/capacities.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/servicestestutil.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "forward/fwdmesh.h"
#include "frame/mainframe.h"
#include "invert/driverrun.h"
#include "invert/drivers.h"
#include "invert/resultstestutil.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/uitest_fixture.h"
#include "settings/dialogs.h"
#include "state/inversionsettings.h"

namespace drivertest {

namespace hl = plat::headless;
using servicestest::ScratchFolder;

// The names of the files in a folder.
inline std::set<std::string> filesin(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

class DriverTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    plat::selectobject(plat::getdc(main), plat::stockfont(plat::StockFont::systemfixed));
    ASSERT_TRUE(registerprogressclasses());
    ASSERT_TRUE(createprogresswindows(main));
    setinvdefaults(invset);
    memlimit = int64_t{1} << 32;
    memused = membaseline();
    mainframe = MainFrame{};
    mainframe.mainwnd = main;
    mainframe.outputdir = out.path() + "/";
    aresposmin = 0;
    traceflag = 0;
    quitflag = nextflag = invrunning = 0;
    firstnode_ = firstelecnode;
    lastnode_ = lastelecnode;
    line.head("Driver test line", kWenner, 2.0f, 0.0f);
    std::vector<resultstest::StdDatum> data;
    for (int a = 1; a <= 3; ++a)
      for (int first = 1; first + 3 * a <= 14 && data.size() < 24; ++first)
        data.push_back({first, a, 1, {40.0f + 5.0f * static_cast<float>(first + a)}});
    line.standard(data);
    line.s.iss = 14;
    line.layers({0.5f, 1.05f, 1.66f, 2.33f, 3.06f, 3.87f},
                {{4, 7, 10}, {5, 9}, {5, 9}, {7}, {7}, {7}});
    for (int i = 0; i < 14; ++i) {
      elecx.push_back(2.0f * static_cast<float>(13 - i));  // last electrode first, metres
      elecz.push_back(0.0f);
    }
  }
  void TearDown() override {
    destroyprogresswindows();
    setstatustext("Inversion status window");
    mainframe = MainFrame{};
    aresposmin = 0;
    traceflag = 0;
    quitflag = nextflag = invrunning = 0;
    firstelecnode = firstnode_;
    lastelecnode = lastnode_;
    plat::failallocsafter(-1);
    UiFixture::TearDown();
  }

  // The record of a run on the line with the present settings.
  InversionRun call() {
    InversionRun c;
    c.data = &line.s;
    c.model = &line.g;
    c.settings = invset;
    c.elecx = elecx.data();
    c.elecz = elecz.data();
    c.datafile = datadir.file("line1.dat");
    c.jacfile = work.file("gradarra.dat");
    c.hessfile = work.file("hessarra.dat");
    c.jacnewfile = work.file("gradnew.dat");
    c.resultfile = &resultfile;
    c.charwidth = 8;
    c.hwnd = main;
    c.hdc = plat::getdc(main);
    c.finalrms = &finalrms;
    c.blocksens = blocksens.data();
    return c;
  }

  // Messages boxes shown so far.
  static std::vector<plat::TranscriptEntry> boxes() { return hl::entries(plat::EventKind::messagebox); }

  static bool progressvisible() {
    return plat::iswindowvisible(statuswnd.wnd) || plat::iswindowvisible(quitwnd.wnd) ||
           plat::iswindowvisible(nextwnd.wnd);
  }

  resultstest::SmallRun line{3};
  std::vector<float> elecx, elecz;
  ScratchFolder work, out, datadir;
  std::string resultfile;
  float finalrms = -1;
  std::vector<float> blocksens = std::vector<float>(64, 0.0f);

 private:
  lsqtest::SettingsGuard settings_;
  servicestest::BudgetGuard budget_;
  int firstnode_ = 0, lastnode_ = 0;
};

}  // namespace drivertest
