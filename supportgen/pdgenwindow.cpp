// vorandel's start-up, message loop and main window procedure.
//
// Sections: 1 program-wide state and its release, 2 start-up and the loop,
// 3 the main window procedure.
#include <cstdint>

#include "supportgen/pdgenprogram.h"

namespace vorandel {

// ---- 1. program-wide state and its release ----------------------------------------------
ProgramState pdgen;

namespace {

constexpr int64_t kMegabyte = 1048576;

const char* const kWelcome =
    "Welcome to VORANDEL!\n\nPlease click the Calculate menu option to\nselect the maximum number of electrodes.\n\n"
    "After that, select the option to calculate\nthe support files for KALVORIN.\n\n"
    "Click Exit to quit from this program.\n";

}  // namespace

void releaseprogram() {
  pdgen.nodes.reset();
  pdgen.weights.reset();
  if (pdgen.barpen) plat::deleteobject(pdgen.barpen);
  if (pdgen.barbrush) plat::deleteobject(pdgen.barbrush);
  if (pdgen.surface) plat::deletesurface(pdgen.surface);
  pdgen.barpen = nullptr;
  pdgen.barbrush = nullptr;
  pdgen.surface = nullptr;
  pdgen.mainwnd = nullptr;
  pdgen.statuswnd = nullptr;
}

namespace {

// Window creation: the tables, the drawing tools, the status child and the
// default electrode choice. -1 when the tables cannot be had.
plat::LResult oncreate(plat::Window w) {
  pdgen.nodes.allocate(kGaussTableSize, true);
  pdgen.weights.allocate(kGaussTableSize, true);
  pdgen.surface = plat::createsurface(plat::screenwidth(), plat::screenheight());
  if (!pdgen.nodes.ok() || !pdgen.weights.ok() || !pdgen.surface) {
    plat::messagebox(nullptr, "Insufficient memory!\nThe program will now terminate.\n", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
    releaseprogram();
    return -1;
  }
  pdgen.mainwnd = w;
  pdgen.busy = 0;
  pdgen.lastcmd = -1;
  pdgen.closeasked = 0;
  pdgen.quitseen = 0;
  pdgen.statustext.clear();
  pdgen.barlength = 0;

  const plat::Colour green = plat::rgb(0, 255, 63);
  pdgen.barbrush = plat::createsolidbrush(green);
  pdgen.barpen = plat::createpen(plat::PenStyle::insideframe, 1, green);

  plat::Dc dc = plat::getdc(w);
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  pdgen.lineheight = tm.height;
  pdgen.charwidth = tm.avecharwidth;
  pdgen.barwidth = plat::gettextextent(dc, "WEN10 - Percent completed 100.0%  ").cx;
  pdgen.statusheight = tm.height + 3;
  plat::releasedc(w, dc);

  plat::Rect client;
  plat::getclientrect(w, &client);
  pdgen.statuswnd = plat::createwindow(kStatusClass, "", plat::kStyleChild, 0, client.bottom - pdgen.statusheight,
                                       pdgen.barwidth, pdgen.statusheight, w, 1);

  // The largest choice the machine can hold: usable memory is the total less
  // 2 MB, and the disk is the one the files go to.
  const uint64_t total = plat::totalmemory();
  const int64_t rammb = total > 2 * kMegabyte ? static_cast<int64_t>((total - 2 * kMegabyte) / kMegabyte) : 0;
  pdgen.choice = defaultchoice(rammb, freedisk() / kMegabyte);
  pdgen.maxelec = electrodechoices[pdgen.choice];
  return 0;
}

void onpaint(plat::Window w) {
  plat::PaintInfo pi;
  plat::Dc dc = plat::beginpaint(w, &pi);
  // The off-screen copy holds everything the run drew; it restores the
  // window after an erase.
  if (pdgen.surface) plat::bitblt(dc, 0, 0, plat::screenwidth(), plat::screenheight(), plat::surfacedc(pdgen.surface), 0, 0);
  plat::endpaint(w, &pi);
  if (!pdgen.busy && pdgen.lastcmd == -1) {
    pdgen.lastcmd = 0;
    plat::messagebox(w, kWelcome, "Message", plat::kMbOk | plat::kMbIconInformation);
  }
  plat::setfocus(w);
}

}  // namespace

int64_t freedisk() { return static_cast<int64_t>(plat::diskfree(pdgen.progdir.c_str())); }

// ---- 2. start-up and the loop -------------------------------------------------------------
bool registerclasses() {
  registerresources();
  plat::WindowClass main;
  main.name = kMainClass;
  main.proc = pdgenwndproc;
  main.background = plat::stockbrush(plat::StockBrush::white);
  main.cursor = plat::Cursor::arrow;
  main.menuname = kMenuName;
  main.redrawonsize = true;
  plat::WindowClass status;
  status.name = kStatusClass;
  status.proc = StatusChildProc;
  status.background = plat::stockbrush(plat::StockBrush::white);
  status.cursor = plat::Cursor::arrow;
  status.extrabytes = 4;
  return plat::registerclass(main) && plat::registerclass(status);
}

plat::Window createmainwindow() {
  // The support files go to the data folder, where kalvorin looks for them.
  pdgen.progdir = plat::datafolder();
  plat::Window w = plat::createwindow(kMainClass, kTitle, plat::kStyleOverlappedWindow, plat::kUseDefault,
                                      plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
  if (w) plat::showwindow(w, plat::kShowNormal);
  return w;
}

int messageloop() {
  plat::Msg m;
  while (plat::getmessage(&m)) {
    plat::translatemessage(&m);
    plat::dispatchmessage(&m);
  }
  return static_cast<int>(m.wparam);
}

int WinMain() {
  if (!registerclasses()) {
    plat::messagebeep(0);
    return 0;
  }
  if (!createmainwindow()) return 1;
  return messageloop();
}

// ---- 3. the main window procedure ------------------------------------------------------------
plat::LResult pdgenwndproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgCreate:
      return oncreate(w);

    case plat::kMsgSize:
      // The status child stays at the bottom left of the client area.
      if (pdgen.statuswnd)
        plat::movewindow(pdgen.statuswnd, 0, static_cast<int>(plat::hiword(static_cast<uintptr_t>(lp))) - pdgen.statusheight,
                         pdgen.barwidth, pdgen.statusheight);
      return 0;

    case plat::kMsgPaint:
      onpaint(w);
      return 0;

    case plat::kMsgCommand:
      // Menu commands do nothing while the run is in progress.
      if (pdgen.busy) return 0;
      switch (plat::loword(wp)) {
        case kCmdSelectElectrodes:
          pdgen.lastcmd = kCmdSelectElectrodes;
          plat::dialogbox(kSelectElecBox, w, SelectElecDiaProc);
          break;
        case kCmdCalculate:
          pdgenrun(w);
          break;
        case kCmdAbout:
          pdgen.lastcmd = kCmdAbout;
          plat::dialogbox(kAboutBox, w, AboutDiaProc);
          break;
        case kCmdQuit:
          plat::sendmessage(w, plat::kMsgClose, 0, 0);
          break;
        default:
          break;
      }
      return 0;

    // No key starts anything here: the 's' key starts no game on this platform.

    case plat::kMsgClose:
      // Closing during the run is a stop request; the run ends, cleans up
      // and then closes the window itself.
      if (pdgen.busy) {
        pdgen.closeasked = 1;
        return 0;
      }
      plat::destroywindow(w);
      return 0;

    case plat::kMsgDestroy:
      if (w != pdgen.mainwnd) return 0;
      // During the run the tables are still in use: the run sees the request,
      // stops, and releases everything when it returns. The handles go now,
      // with their windows (the run keeps its own of the main window).
      if (pdgen.busy) {
        pdgen.closeasked = 1;
        pdgen.mainwnd = nullptr;
        pdgen.statuswnd = nullptr;
        return 0;
      }
      releaseprogram();
      plat::postquitmessage(0);
      return 0;

    default:
      return plat::defwindowproc(w, msg, wp, lp);
  }
}

}  // namespace vorandel
