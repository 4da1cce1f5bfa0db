// Program driven by the end-to-end test of the real window: a main window with a menu, a dialog with an edit field, and a report of what it received.
//
// Usage: platui_e2e <folder> [<width>x<height> | maximized] (default:
// maximized). Prints "ready <backend> <width> <height>" with the main
// window's size when it is up, "size <width> <height>" for every client size
// it is given after that, "dialog <left> <top> <right> <bottom>" and
// "ok-button <x> <y>" (points of the layer's screen) when the dialog shows,
// then "received: <text>" or "cancelled"; the text received is added to its
// title. Its paint draws a black frame along the client edges and the text
// received. After its first paint, after
// a text is received and after each new size, once the window has repainted,
// it writes its client pixels to <folder>/surface.ppm and prints "dumped <x>
// <y> <width> <height>" with the client origin on the screen. Edit > Pause
// draws a line of text, dumps its pixels the same way but prints "pausing
// <x> <y> <width> <height>", then sleeps four seconds without pumping
// messages and prints "paused".
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

using namespace plat;

enum : int { kExitId = 100, kNameId = 200, kPauseId = 201, kEditId = 1001 };

const MenuItemTemplate kFileItems[] = {{"E&xit", kExitId}};
const MenuItemTemplate kEditItems[] = {{"&Name...", kNameId}, {"&Pause", kPauseId}};
const MenuItemTemplate kBar[] = {{"&File", 0, 0, kFileItems, 1}, {"&Edit", 0, 0, kEditItems, 2}};
const MenuTemplate kMenu = {"E2EMENU", kBar, 2};

const ControlTemplate kNameControls[] = {
    {ControlKind::statictext, -1, "&Name:", 8, 10, 30, 10},
    {ControlKind::edit, kEditId, "", 40, 8, 110, 12, kCtlTabStop},
    {ControlKind::defpushbutton, kIdOk, "OK", 44, 30, 50, 14, kCtlTabStop},
    {ControlKind::pushbutton, kIdCancel, "Cancel", 100, 30, 50, 14, kCtlTabStop},
};
const DialogTemplate kNameBox = {"E2ENAMEBOX", "Enter a name", 20, 20, 160, 52, kNameControls, 4};

std::string g_folder;
std::string g_received;

void say(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
}

bool dumpsurface(Window w) {
  int width = 0, height = 0;
  const uint32_t* px = windowpixels(w, &width, &height);
  if (!px) return false;
  std::FILE* f = std::fopen((g_folder + "/surface.ppm").c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (int i = 0; i < width * height; ++i) {
    unsigned char rgbbytes[3] = {static_cast<unsigned char>(getr(px[i])), static_cast<unsigned char>(getg(px[i])),
                                 static_cast<unsigned char>(getb(px[i]))};
    std::fwrite(rgbbytes, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

intptr_t nameproc(Window dlg, unsigned msg, WParam wp, LParam) {
  static bool shown = false;
  if (msg == kMsgInitDialog) {
    shown = false;
    return 1;
  }
  if (msg == kMsgPaint && !shown) {
    shown = true;
    Rect d, r;
    getwindowrect(dlg, &d);
    say("dialog " + std::to_string(d.left) + " " + std::to_string(d.top) + " " + std::to_string(d.right) + " " +
        std::to_string(d.bottom));
    getwindowrect(getdlgitem(dlg, kIdOk), &r);
    say("ok-button " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2));
    return 0;
  }
  if (msg == kMsgCommand && loword(wp) == kIdOk) {
    char buf[256];
    getdlgitemtext(dlg, kEditId, buf, sizeof buf);
    g_received = buf;
    enddialog(dlg, kIdOk);
    return 1;
  }
  if (msg == kMsgCommand && loword(wp) == kIdCancel) {
    enddialog(dlg, kIdCancel);
    return 1;
  }
  return 0;
}

bool g_ready = false;

// "<what> <x> <y> <width> <height>": the client area's place and size.
void sayclient(Window w, const char* what) {
  Rect r;
  getclientrect(w, &r);
  Point o = clienttoscreen(w, Point{0, 0});
  say(std::string(what) + " " + std::to_string(o.x) + " " + std::to_string(o.y) + " " + std::to_string(r.width()) +
      " " + std::to_string(r.height()));
}

// A line drawn outside any paint, then a wait that pumps nothing, as a
// long computation shows its progress.
void pause(Window w) {
  Dc dc = getdc(w);
  settextcolor(dc, rgb(200, 0, 0));
  setbkcolor(dc, kWhite);
  textout(dc, 20, 60, "Pausing without pumping messages");
  releasedc(w, dc);
  if (!dumpsurface(w)) {
    say("cannot write the surface");
    return;
  }
  sayclient(w, "pausing");
  sleepms(4000);
  say("paused");
}

// The frame along the client edges shows where the program believes its
// client area ends; the text shows what it received.
void paintmain(Window w) {
  PaintInfo pi;
  Dc dc = beginpaint(w, &pi);
  Rect r;
  getclientrect(w, &r);
  Brush old = selectobject(dc, stockbrush(StockBrush::null));
  rectangle(dc, 0, 0, r.right, r.bottom);
  selectobject(dc, old);
  if (!g_received.empty()) {
    settextcolor(dc, kBlack);
    setbkcolor(dc, kWhite);
    textout(dc, 20, 20, ("Received: " + g_received).c_str());
  }
  endpaint(w, &pi);
}

LResult mainproc(Window w, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case kMsgCommand:
      if (loword(wp) == kNameId) {
        if (dialogbox("E2ENAMEBOX", w, nameproc) == kIdOk) {
          say("received: " + g_received);
          // The desktop's title shows it too, as the program names its data files.
          setwindowtext(w, ("kalvorin end-to-end: " + g_received).c_str());
          // Show it in the main window, let the screen settle, then dump.
          invalidaterect(w, nullptr, true);
          postmessage(w, kMsgUser, 0, 0);
        } else {
          say("cancelled");
        }
      } else if (loword(wp) == kPauseId) {
        pause(w);
      } else if (loword(wp) == kExitId) {
        destroywindow(w);
      }
      return 0;
    case kMsgSize:
      if (g_ready) {
        say("size " + std::to_string(lparamx(lp)) + " " + std::to_string(lparamy(lp)));
        postmessage(w, kMsgUser, 0, 0);
      }
      return 0;
    case kMsgPaint:
      paintmain(w);
      return 0;
    case kMsgUser: {
      Msg m;
      while (peekmessage(&m, true)) {
        if (m.message == kMsgQuit) {
          // Ctrl+C while settling: the quit is left for the main loop.
          postquitmessage(static_cast<int>(m.wparam));
          return 0;
        }
        translatemessage(&m);
        dispatchmessage(&m);
      }
      if (!dumpsurface(w)) {
        say("cannot write the surface");
        return 0;
      }
      sayclient(w, "dumped");
      return 0;
    }
    case kMsgDestroy:
      postquitmessage(0);
      return 0;
    default:
      return defwindowproc(w, msg, wp, lp);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: platui_e2e <folder>\n");
    return 2;
  }
  g_folder = argv[1];
  int width = 0, height = 0;
  bool maximized = argc < 3 || std::strcmp(argv[2], "maximized") == 0;
  if (!maximized && (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)) {
    std::fprintf(stderr, "platui_e2e: size %s is not <width>x<height>\n", argv[2]);
    return 2;
  }
  if (!startup(argc, argv)) return 1;
  registermenutemplate(&kMenu);
  registerdialogtemplate(&kNameBox);
  WindowClass wc;
  wc.name = "E2EMain";
  wc.proc = mainproc;
  wc.background = stockbrush(StockBrush::white);
  wc.menuname = "E2EMENU";
  registerclass(wc);
  if (maximized) {
    width = screenwidth();
    height = screenheight();
  }
  Window w = createwindow("E2EMain", "kalvorin end-to-end", kStyleOverlappedWindow, 0, 0, width, height);
  if (!w) return 1;
  showwindow(w, maximized ? kShowMaximized : kShowNormal);
  Rect r;
  getwindowrect(w, &r);
  g_ready = true;
  say(std::string("ready ") + backendname() + " " + std::to_string(r.width()) + " " + std::to_string(r.height()));
  // The first paint, at the size the window was shown with, then a dump.
  postmessage(w, kMsgUser, 0, 0);
  Msg m;
  int code = 0;
  while ((code = getmessage(&m)) > 0) {
    translatemessage(&m);
    dispatchmessage(&m);
  }
  int exitcode = static_cast<int>(m.wparam);
  shutdown();
  return exitcode;
}
