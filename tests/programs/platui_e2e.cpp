// Program driven by the end-to-end test of the real window: a main window with a menu, a dialog with an edit field, and a report of what it received.
//
// Usage: platui_e2e <folder>. Prints "ready" when the main window is up,
// "ok-button <x> <y>" (client point of the window's screen) when the dialog
// shows, then "received: <text>" and, once the main window shows the text,
// writes its client pixels to <folder>/surface.ppm and prints
// "dumped <x> <y> <width> <height>" with the client origin on the screen.
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

using namespace plat;

enum : int { kExitId = 100, kNameId = 200, kEditId = 1001 };

const MenuItemTemplate kFileItems[] = {{"E&xit", kExitId}};
const MenuItemTemplate kEditItems[] = {{"&Name...", kNameId}};
const MenuItemTemplate kBar[] = {{"&File", 0, 0, kFileItems, 1}, {"&Edit", 0, 0, kEditItems, 1}};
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
    Rect r;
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

LResult mainproc(Window w, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case kMsgCommand:
      if (loword(wp) == kNameId && dialogbox("E2ENAMEBOX", w, nameproc) == kIdOk) {
        say("received: " + g_received);
        // Show it in the main window, let the screen settle, then dump.
        Dc dc = getdc(w);
        settextcolor(dc, kBlack);
        setbkcolor(dc, kWhite);
        textout(dc, 20, 20, ("Received: " + g_received).c_str());
        postmessage(w, kMsgUser, 0, 0);
      } else if (loword(wp) == kExitId) {
        destroywindow(w);
      }
      return 0;
    case kMsgUser: {
      Msg m;
      while (peekmessage(&m, true)) {
        translatemessage(&m);
        dispatchmessage(&m);
      }
      if (!dumpsurface(w)) {
        say("cannot write the surface");
        return 0;
      }
      Rect r;
      getclientrect(w, &r);
      Point o = clienttoscreen(w, Point{0, 0});
      say("dumped " + std::to_string(o.x) + " " + std::to_string(o.y) + " " + std::to_string(r.width()) + " " +
          std::to_string(r.height()));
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
  if (!startup(argc, argv)) return 1;
  registermenutemplate(&kMenu);
  registerdialogtemplate(&kNameBox);
  WindowClass wc;
  wc.name = "E2EMain";
  wc.proc = mainproc;
  wc.background = stockbrush(StockBrush::white);
  wc.menuname = "E2EMENU";
  registerclass(wc);
  Window w = createwindow("E2EMain", "kalvorin end-to-end", kStyleOverlappedWindow, 0, 0, screenwidth(),
                          screenheight());
  if (!w) return 1;
  showwindow(w, kShowMaximized);
  say(std::string("ready ") + backendname());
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
