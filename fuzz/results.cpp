// Fuzz target of both results-file readers: the first byte picks the cylinder window's readifilesip (even) or the display window's readifilei (odd), the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cyldisplay/readifilesip.h"
#include "display/readifilei.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

plat::LResult plainproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  return plat::defwindowproc(w, msg, wp, lp);
}

// Small capacities, so that every limit is within reach of a short input.
Capacities smallcapacity() {
  Capacities cap;
  cap.maxdata = 400;
  cap.maxdatamem = 300;
  cap.maxelec = 60;
  cap.maxtopo = 60;
  cap.maxlev = 40;
  cap.maxtimes = 3;
  return cap;
}

struct Setup {
  CylDisplayState cyl;
  DisplayWindowState disp;
  plat::Window win = nullptr;
  plat::Dc dc = nullptr;
  Setup() {
    plat::headless::install();
    plat::headless::reset();
    plat::WindowClass wc;
    wc.name = "FuzzResultsCanvas";
    wc.proc = &plainproc;
    plat::registerclass(wc);
    win = plat::createwindow("FuzzResultsCanvas", "canvas", 0, 0, 0, 200, 150);
    dc = plat::getdc(win);
    if (commitcylstate(cyl, smallcapacity()) != 0 || commitdisplaystate(disp, smallcapacity()) != 0) __builtin_trap();
    cyl.lineh = disp.lineh = 14;
  }
};

// A read of readifilesip ends with its closing line (which may go on to say
// where the run that wrote the file ended) or with a message box.
void checkended() {
  bool ended = !plat::headless::entries(plat::EventKind::messagebox).empty();
  for (const std::string& t : plat::headless::texts(plat::EventKind::text))
    if (t.rfind("Reading of file has been completed.", 0) == 0 ||
        t.rfind("Reading of borehole data file completed", 0) == 0)
      ended = true;
  if (!ended) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 1 || size > (1u << 20)) return 0;
  plat::headless::cleartranscript();
  const unsigned char* file = data + 1;
  const int64_t n = static_cast<int64_t>(size - 1);
  if (data[0] % 2 == 0) {
    CylReadContext ctx;
    ctx.window = setup.win;
    ctx.hdc = setup.dc;
    setup.cyl.texty = 8;
    readifilesipbytes(setup.cyl, ctx, file, n);
    checkended();
  } else {
    ResultsReadContext ctx;
    ctx.window = setup.win;
    ctx.hdc = setup.dc;
    setup.disp.texty = 8;
    readifileibytes(setup.disp, ctx, file, n);
  }
  return 0;
}
