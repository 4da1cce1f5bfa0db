// Shared fixture of the platform tests: a fresh headless layer and one plain window to draw into.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace plattest {

inline plat::LResult plainproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  return plat::defwindowproc(w, msg, wp, lp);
}

// A 200 x 150 client area, white, with nothing selected but the defaults.
class PlatformFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    plat::WindowClass wc;
    wc.name = "PlatTestCanvas";
    wc.proc = &plainproc;
    wc.background = plat::stockbrush(plat::StockBrush::white);
    ASSERT_TRUE(plat::registerclass(wc));
    win = plat::createwindow("PlatTestCanvas", "canvas", 0, 0, 0, 200, 150);
    ASSERT_NE(win, nullptr);
    dc = plat::getdc(win);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override {
    plat::headless::reset();
    // The file dialogs make other folders current, often scratch folders
    // that go with the test: the next test starts where this one did.
    std::error_code e;
    if (!startfolder.empty()) std::filesystem::current_path(startfolder, e);
  }

  plat::Colour px(int x, int y) { return plat::getpixel(dc, x, y); }
  void clear(plat::Colour c = plat::kWhite) {
    plat::Brush b = plat::createsolidbrush(c);
    plat::fillrect(dc, plat::Rect{0, 0, 200, 150}, b);
    plat::deleteobject(b);
  }

  plat::Window win = nullptr;
  plat::Dc dc = nullptr;

 private:
  std::filesystem::path startfolder = [] {
    std::error_code e;
    return std::filesystem::current_path(e);
  }();
};

}  // namespace plattest
