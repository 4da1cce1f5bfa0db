// Program driven by the end-to-end test of window sizes in the real window: kalvorin's own main window runs a real inversion of a small line, opens the Display Sections Window on its results, and runs a long computation at each width the test gives, reporting where the windows and menu titles are.
//
// Usage: sizes_e2e <work folder> (the data file line.dat is written there,
// the results go to line.inv).
// The display is the SDL2 window; the program's dialogs, file dialogs and
// message boxes are answered here as a scripted user would (the file names,
// no more iterations, no sorted copy of the data, every other box its
// default), so that the test drives only the window's size, keys and
// clicks. Lines printed:
//   ready <backend> <width> <height>   the main window is shown and painted
//   size <w> <h> <y> [<dx> <dy> <dw> <dh>]   after each size message of the
//       main window: its client size and the client area's top in the
//       window, and the client area of the open Display Sections Window
//   run <w> <h> <y>                    the inversion ended, its sections on the main window
//   display <dx> <dy> <dw> <dh>        (after the key d) the display window shows the
//                                      sections of the results file, in that client area
//   title <i> <left> <top> <right> <bottom>, and next, quit and status with
//       their rectangles                (after the key w) where each menu title and
//                                      progress window lies in the window
//   running, then stopped or finished  the long computation of that key
//   box, file and dialog lines          each answer the scripted user gave
// Keys: d opens the display window and shows its sections; w runs the long
// computation (until Quit is clicked, at most 60 s).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/progress.h"
#include "display/sectiondisplay.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "programs/e2emain.h"
#include "settings/questions.h"
#include "state/commandids.h"
#include "state/inversionsettings.h"
#include "supportgen/supportgen.h"

namespace {

std::string g_work;
bool g_ready = false;

using e2e::say;

std::string rect(const plat::Rect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

#if defined(KAL_HAVE_SDL) && KAL_HAVE_SDL
// The SDL2 backend with a scripted user for the modal boxes: everything else
// (pictures, input, sizes) is the real window's.
class ScriptedDisplay : public plat::Backend {
 public:
  explicit ScriptedDisplay(plat::Backend* real) : real_(real) {}
  const char* name() const override { return real_->name(); }
  bool wantpresent(uint32_t now) override { return real_->wantpresent(now); }
  bool showsframes() const override { return real_->showsframes(); }
  void present(const uint32_t* px, int w, int h) override { real_->present(px, w, h); }
  void pollevents() override { real_->pollevents(); }
  bool waitevents(int timeout) override { return real_->waitevents(timeout); }
  void record(const plat::TranscriptEntry& e) override { real_->record(e); }
  bool interceptprogram(const std::vector<std::string>& argv, int* result) override {
    return real_->interceptprogram(argv, result);
  }
  void cursorchanged(plat::Cursor c) override { real_->cursorchanged(c); }
  void beep(unsigned type) override { real_->beep(type); }
  void titlechanged(const char* title) override { real_->titlechanged(title); }
  bool nativeframe() const override { return real_->nativeframe(); }
  void movemainwindow(int x, int y) override { real_->movemainwindow(x, y); }
  void maximizemainwindow(bool m) override { real_->maximizemainwindow(m); }

  // Every box takes its default answer, except the offer to save the
  // data sorted (not wanted here).
  bool answermessagebox(const char* text, const char* caption, unsigned flags, int* answer) override {
    const unsigned buttons = flags & plat::kMbButtonMask;
    const bool no = (flags & plat::kMbDefButton2) || std::string(caption) == "Save sorted data";
    if (buttons == plat::kMbYesNo || buttons == plat::kMbYesNoCancel)
      *answer = no ? plat::kIdNo : plat::kIdYes;
    else
      *answer = plat::kIdOk;
    say(std::string("box ") + caption + ": " + firstline(text));
    return true;
  }
  // The read command opens line.dat, the inversion writes line.inv; any
  // other file dialog is cancelled.
  bool answerfiledialog(plat::FileDialog& d, bool save, bool* chosen) override {
    const char* name = nullptr;
    if (!save && !readdone_) name = "/line.dat";
    if (save && !rundone_) name = "/line.inv";
    (save ? rundone_ : readdone_) = true;
    *chosen = name != nullptr;
    if (*chosen) d.file = g_work + name;
    say("file " + d.title + (*chosen ? ": " + d.file : std::string(": cancelled")));
    return true;
  }
  // No more iterations at the limit; every other dialog its default button.
  bool answerdialog(const char* name, plat::DialogAnswer* a) override {
    *a = plat::DialogAnswer{};
    if (std::string(name) == kIterDiaBox) a->texts = {{kIterNumber, "0"}};
    say(std::string("dialog ") + name);
    return true;
  }

 private:
  static std::string firstline(const char* text) {
    const std::string t = text ? text : "";
    return t.substr(0, t.find('\n'));
  }
  std::unique_ptr<plat::Backend> real_;
  bool readdone_ = false, rundone_ = false;
};

plat::Backend* scripteddisplay(std::string* why) {
  plat::Backend* real = plat::createsdlbackend(why);
  return real ? new ScriptedDisplay(real) : nullptr;
}
#endif

// A small Wenner line of 20 electrodes: apparent resistivities that rise
// along the line and with the spacing, so the sections show colours.
std::string smallline() {
  std::string data;
  int n = 0;
  char line[64];
  for (int a = 1; a <= 4; ++a)
    for (int k = 1; k + 3 * a <= 20; ++k, ++n) {
      std::snprintf(line, sizeof line, "%d.0,%d.0,%d.25\n", 2 * (k - 1), 2 * a, 60 + 7 * k + 25 * a);
      data += line;
    }
  return "Sizes test line\n2.0\n1\n" + std::to_string(n) + "\n0\n0\n" + data + "0\n0\n0\n0\n0\n0\n";
}

std::string mainplace(plat::Window w) {
  plat::Rect c;
  plat::getclientrect(w, &c);
  const plat::Point o = plat::clienttoscreen(w, plat::Point{0, 0});
  return std::to_string(c.width()) + " " + std::to_string(c.height()) + " " + std::to_string(o.y);
}

// The display window's client area in the main window's (the display's) coordinates.
std::string displayplace(plat::Window d) {
  plat::Rect c;
  plat::getclientrect(d, &c);
  const plat::Point o = plat::clienttoscreen(d, plat::Point{0, 0});
  return std::to_string(o.x) + " " + std::to_string(o.y) + " " + std::to_string(c.width()) + " " +
         std::to_string(c.height());
}

// The real run: the data file read and inverted through the commands, with
// the support file of its layer series in the data folder (written here for
// the line's 20 electrodes, far quicker than vorandel's 150).
void realrun(plat::Window w) {
  std::vector<double> nodes(kGaussTableSize, 0.0), weights(kGaussTableSize, 0.0);
  gausstab(nodes.data(), weights.data());
  for (const PdgenFileSpec& spec : pdgenfiles)
    if (std::string(spec.name) == "gradwen.10" &&
        pdgenonefile(spec, plat::datafolder(), 24, nodes.data(), weights.data(), {}) != kPdgenOk) {
      std::fprintf(stderr, "sizes_e2e: the support file was not written\n");
      return;
    }
  std::FILE* f = std::fopen((g_work + "/line.dat").c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "sizes_e2e: %s/line.dat cannot be written\n", g_work.c_str());
    return;
  }
  const std::string text = smallline();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  plat::sendmessage(w, plat::kMsgCommand, 201, 0);
  // Three iterations whatever the misfit does.
  invset.niter = 3;
  invset.convlimit = 0.1f;
  invset.rmslimit = 0.1f;
  plat::sendmessage(w, plat::kMsgCommand, 501, 0);
  say("run " + mainplace(w));
}

// The long computation of the key w: where everything lies, then a status
// line every 20 ms until Quit is clicked.
void longrun(plat::Window w) {
  showprogresswindows(true);
  quitflag = 0;
  nextflag = 0;
  plat::Rect r;
  for (int i = 0; plat::getmenubaritemrect(w, i, &r); ++i) say("title " + std::to_string(i) + " " + rect(r));
  const struct {
    const char* name;
    const ProgressWindow& p;
  } windows[] = {{"next", nextwnd}, {"quit", quitwnd}, {"status", statuswnd}};
  for (const auto& p : windows) {
    plat::getwindowrect(p.p.wnd, &r);
    say(std::string(p.name) + " " + rect(r));
  }
  say("running");
  const uint32_t start = plat::tickcount();
  bool stopped = false;
  while (plat::tickcount() - start < 60000) {
    showstatus("Iteration step");
    if (quitflag == 1) {
      stopped = true;
      break;
    }
    plat::sleepms(20);
  }
  hideprogresswindows();
  quitflag = 0;
  say(stopped ? "stopped" : "finished");
}

plat::LResult e2eproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::kMsgChar && wp == 'd') {
    plat::sendmessage(w, plat::kMsgCommand, kCmdDisplay, 0);
    const plat::Window d = displaywindow();
    if (!plat::iswindow(d)) return 0;
    plat::updatewindow(d);  // its first paint reads the results file just written
    plat::sendmessage(d, plat::kMsgCommand, kCmdShowSections, 0);
    say("display " + displayplace(d));
    return 0;
  }
  if (msg == plat::kMsgChar && wp == 'w') {
    longrun(w);
    return 0;
  }
  const plat::LResult r = MainWndProc(w, msg, wp, lp);
  if (msg == plat::kMsgSize && g_ready) {
    const plat::Window d = displaywindow();
    say("size " + mainplace(w) + (plat::iswindow(d) ? " " + displayplace(d) : std::string()));
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sizes_e2e <work folder>\n");
    return 2;
  }
  g_work = argv[1];
#if defined(KAL_HAVE_SDL) && KAL_HAVE_SDL
  if (!plat::startwith(argc, argv, nullptr, &scripteddisplay)) return 1;
#else
  std::fprintf(stderr, "sizes_e2e: built without SDL2\n");
  return 1;
#endif
  if (!e2e::openmainwindow(&e2eproc)) return 1;
  g_ready = true;
  realrun(mainframe.mainwnd);

  return e2e::messageloop();
}
