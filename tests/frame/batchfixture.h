// Fixture of the batch-run tests: the items of a job, a batch file run from
// the menu (command 508) or as the command line names it, with the drivers
// the test leaves in place, and the texts the run drew and boxed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>

#include "data/progress.h"
#include "frame/batchrun.h"
#include "frame/commandfixture.h"
#include "frame/invertcommand.h"
#include "frame/readdata.h"
#include "frame/supportfiles.h"

namespace frametest {

// The seventeen items of a job reading data and writing results: damping
// 0.16 down to 0.01, line search sometimes, the convergence limit (percent),
// niter iterations, the 10 % layer series, 4 nodes, direct smoothing of the
// model, the topography modelling answer, then the text that follows the
// items (optional blocks, next job).
inline std::string job(const std::string& title, const std::string& data, const std::string& results,
                       const char* topography = "No", const std::string& after = "", int niter = 3,
                       const char* convlimit = "5") {
  return title + "\n" + data + "\n" + results + "\n0.16\n0.01\nSometimes\n" + convlimit + "\n0.5\n" +
         std::to_string(niter) + "\n1.0\n10\n4\nYes\nNo\n" + topography + "\nLinear\nRecalculate\n" + after;
}

// Base: the command fixture, with or without the support files.
template <class Base>
class BatchFixtureOf : public Base {
 protected:
  using Base::home;
  using Base::w;
  void SetUp() override {
    Base::SetUp();
    batchcommand = nullptr;  // command 508 runs the batch routine itself
    mainframe.inputdir = KAL_FIXTURES_DIR "/";
    plat::setforegroundwindow(w);
  }
  void TearDown() override {
    inversiondrivers = InversionDrivers{};
    dataset = DataSetState{};
    batchstate = BatchState{};
    mainframe.batchline = 0;
    // A run from the command line ends by posting the quit message, which
    // the modelling's message pump takes as a stop: the program exits then,
    // but the tests after this one go on in the same process.
    quitflag = 0;
    nextflag = 0;
    Base::TearDown();
  }
  // How many entries the test's folder holds.
  std::ptrdiff_t homeentries() const {
    return std::distance(std::filesystem::directory_iterator(home.path()), std::filesystem::directory_iterator());
  }
  // Reads the data file from the menus (the open dialog answered with it),
  // the transcript cleared first.
  void readfrommenus(const std::string& path) {
    hl::cleartranscript();
    hl::answerfiledialog(path);
    this->command(201);
  }
  // Runs the batch file text from the menu (the open dialog answered with it).
  void runmenu(const std::string& text) {
    const std::string path = home.file("jobs.bth");
    spit(path, text);
    hl::cleartranscript();
    hl::answerfiledialog(path);
    this->command(508);
  }
  // Runs the batch file text as the command line names it (at path, by
  // default in the home folder): the program closes at the end; returns its
  // exit status. reopen() then puts a new main window in place of the closed
  // one.
  int commandline(const std::string& text, std::string path = "") {
    if (path.empty()) path = home.file("line jobs.bth");
    spit(path, text);
    mainframe.batchline = 1;
    mainframe.cmdlinepath = path;
    hl::cleartranscript();
    this->command(508);
    hl::dispatchpending();
    EXPECT_FALSE(plat::iswindow(w));
    plat::Msg m;
    while (plat::peekmessage(&m))
      if (m.message == plat::kMsgQuit) return static_cast<int>(m.wparam);
    return -1;
  }
  void reopen() {
    mainframe = MainFrame{};
    w = this->showmain();
    hl::dispatchpending();
    mainframe.inputdir = KAL_FIXTURES_DIR "/";
    plat::setforegroundwindow(w);
    batchstate = BatchState{};
  }
  static std::string fixture(const std::string& name) { return std::string(KAL_FIXTURES_DIR) + "/" + name; }
  static bool drew(const std::string& text) { return count(text) > 0; }
  // How often the line was drawn.
  static int count(const std::string& text) {
    int n = 0;
    for (const std::string& t : hl::texts(plat::EventKind::text)) n += t == text;
    return n;
  }
};

using BatchFixture = BatchFixtureOf<SupportedCommandFixture>;

}  // namespace frametest
