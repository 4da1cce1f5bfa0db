// A headless window of a given size with the display windows' tools and the text fonts, for the drawing benchmarks.
#pragma once

#include "draw/draw.h"
#include "platform/headless/headless.h"

namespace benchwindow {

inline plat::LResult canvasproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  return plat::defwindowproc(w, msg, wp, lp);
}

// A fresh headless layer, a white window of width x height, fresh display
// settings with the colour tools of mode 1, fonts 16 pixels high and the
// screen's colour count.
struct Window {
  plat::Window win = nullptr;
  plat::Dc dc = nullptr;
  plat::Palette pal = nullptr;
  Window(const char* classname, int width, int height) {
    plat::headless::reset();
    plat::WindowClass wc;
    wc.name = classname;
    wc.proc = &canvasproc;
    wc.background = plat::stockbrush(plat::StockBrush::white);
    plat::registerclass(wc);
    win = plat::createwindow(classname, classname, 0, 0, 0, width, height);
    dc = plat::getdc(win);
    dispset = DisplaySettings();
    makedisplaytools(win, dc, dispset, &pal);
    makefonts(dc, 16, dispset);
    dispset.numcolours = screencolours(dc);
  }
};

}  // namespace benchwindow
