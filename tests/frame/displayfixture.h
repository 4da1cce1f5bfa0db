// Fixture of the Display Sections Window tests: the main window after its first paint, 519 opening the window, its commands, and results files written by the project's own writers.
#pragma once

#include <string>

#include "display/resultsruns.h"
#include "frame/commandfixture.h"

namespace frametest {

class DisplayWindowFixture : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    survey.cylflag = 0;
    mainframe.progdir = mainframe.outputdir = home.path();
    mainframe.recentfile.clear();
  }
  void TearDown() override {
    if (plat::iswindow(displaywindow())) plat::destroywindow(displaywindow());
    CommandFixture::TearDown();
  }
  // 519, and optionally the first paint.
  plat::Window open(bool paint = true) {
    command(519);
    plat::Window d = displaywindow();
    EXPECT_TRUE(plat::iswindow(d));
    if (paint) hl::dispatchpending();
    return d;
  }
  void windowcommand(plat::Window d, int id) {
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(static_cast<unsigned>(id), 0), 0);
    hl::dispatchpending();
  }
  // A run of the data set in text with two layers, written up to iteration last.
  static std::string writerun(readitest::WrittenRun& run, const std::string& text = readitest::wennerline(),
                              int last = 2) {
    run.read(text);
    run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
    run.write(last);
    return run.path;
  }
};

}  // namespace frametest
