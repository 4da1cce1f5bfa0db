// Fixture of the paint tests: the program's main window painted on a 1024 x 768 screen with replaced clock, memory and disk, and a recording stand-in for the batch run.
#pragma once

#include <string>
#include <vector>

#include "draw/draw.h"
#include "frame/framefixture.h"
#include "settings/dialogs.h"

namespace frametest {

// What the stand-in for command 508 saw: one entry per run, with batchline
// at its start. Like a running batch, it lets the main window repaint.
struct BatchRecord {
  std::vector<int> batchline;
};
inline BatchRecord& batchrecord() {
  static BatchRecord r;
  return r;
}
inline void recordbatch(plat::Window w) {
  batchrecord().batchline.push_back(mainframe.batchline);
  plat::invalidaterect(w, nullptr, true);
  plat::updatewindow(w);
}

class PaintFixture : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    dispset = DisplaySettings();
    batchrecord() = BatchRecord{};
    batchcommand = &recordbatch;
    // The message dialogs' pauses run on this clock.
    hl::usefakeclock(1000);
    hl::settotalmemory(64 * kMB);
    hl::setdiskfree(static_cast<int64_t>(100 * kMB));
    hl::setscreensize(1024, 768);
  }
  void TearDown() override {
    if (mainframe.mainwnd && plat::iswindow(mainframe.mainwnd)) plat::destroywindow(mainframe.mainwnd);
    batchcommand = nullptr;
    msgline1.clear();
    msgline2.clear();
    msgline3.clear();
    FrameFixture::TearDown();
    dispset = DisplaySettings();
  }

  static plat::Window createmain() {
    return plat::createwindow(kMainClass, kProgramTitle, plat::kStyleOverlappedWindow, plat::kUseDefault,
                              plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
  }

  // The main window as the program opens it: created, shown maximised and
  // painted at once, which is its first paint.
  static plat::Window showmain() {
    EXPECT_EQ(registerframeclasses(), 0);
    plat::Window w = createmain();
    EXPECT_NE(w, nullptr);
    plat::showwindow(w, plat::kShowMaximized);
    plat::updatewindow(w);
    return w;
  }

  static void repaint(plat::Window w) {
    plat::invalidaterect(w, nullptr, true);
    plat::updatewindow(w);
  }

  static plat::Rect clientrect(plat::Window w) {
    plat::Rect r;
    plat::getclientrect(w, &r);
    return r;
  }

  static std::vector<std::string> boxcaptions() {
    std::vector<std::string> c;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::messagebox)) c.push_back(e.caption);
    return c;
  }
};

}  // namespace frametest
