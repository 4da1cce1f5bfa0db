// The headless test interface: reset, input, scripted answers, transcript access, clock, memory and disk hooks, pixels and the drop-down menus open.
#include <cstdio>

#include "platform/core.h"
#include "platform/headless/backend.h"
#include "platform/headless/headless.h"
#include "platform/menu.h"

namespace plat::headless {
namespace {

// Lets a test drive the program through the headless backend and read back what happened. Input
// calls feed the core's input functions, while scripted answers and transcript entries live in the
// backend object itself. Functions that reach that object go through hb(), which installs a
// headless backend first when none is current, so they work without an earlier reset(). The fake
// clock and the disk size are file-level variables read by hook functions, which act only while
// their hook is set.
HeadlessBackend* hb() {
  install();
  return static_cast<HeadlessBackend*>(currentbackend());
}

uint32_t g_fakeclock = 0;
uint32_t faketick() { return g_fakeclock; }
// Sleeping only moves the fake clock on, so a wait of 500 ms costs no real time and ends exactly
// 500 ms later on that clock.
void fakesleep(uint32_t ms) { g_fakeclock += ms; }

int64_t g_diskfree = -1;
// Hooked in only while g_diskfree is zero or more (see setdiskfree), so the cast does not meet the
// -1.
uint64_t fakediskfree(const char*) { return static_cast<uint64_t>(g_diskfree); }

// Keeps an entry with line breaks on one line of the transcript text. Other characters, the
// backslash included, pass unchanged.
std::string escaped(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += "\\n";
    else if (c == '\r') r += "\\r";
    else r += c;
  }
  return r;
}

}  // namespace

std::string describe(const TranscriptEntry& e) {
  // Holds only the numeric parts; texts and captions are joined as strings, so their length is not
  // limited by this buffer.
  char buf[96];
  switch (e.kind) {
    case EventKind::messagebox:
      std::snprintf(buf, sizeof buf, " (flags 0x%X) -> %d", e.flags, e.answer);
      return "messagebox [" + escaped(e.caption) + "] " + escaped(e.text) + buf;
    case EventKind::beep:
      return "beep " + std::to_string(e.flags);
    case EventKind::status:
      return "status " + escaped(e.text);
    case EventKind::text:
      std::snprintf(buf, sizeof buf, " at (%d,%d) colour #%06X: ", e.x, e.y, e.colour);
      return "text on " + classname(e.window) + buf + escaped(e.text);
    case EventKind::program: {
      std::string s = "program";
      for (const std::string& a : e.argv) s += " [" + a + "]";
      return s + " -> " + std::to_string(e.answer);
    }
    case EventKind::filedialog:
      return std::string(e.flags ? "save" : "open") + " dialog [" + escaped(e.caption) + "] -> " +
             (e.answer ? e.text : std::string("cancelled"));
    case EventKind::dialog:
      return "dialog " + e.caption + " -> " + std::to_string(e.answer);
    case EventKind::note:
      break;
  }
  return "note " + escaped(e.text);
}

// Tries the named keys, then f1 to f12, then a single character, and returns 0 for anything else.
// Names match in either case: "F5" gives kKeyF1 + 4, while "f13" fails the range test and gives 0.
unsigned keycode(const std::string& name) {
  static const struct {
    const char* name;
    unsigned code;
  } kNames[] = {{"esc", kKeyEscape},   {"escape", kKeyEscape}, {"enter", kKeyReturn}, {"return", kKeyReturn},
                {"tab", kKeyTab},      {"back", kKeyBack},     {"space", kKeySpace},   {"left", kKeyLeft},
                {"right", kKeyRight},  {"up", kKeyUp},         {"down", kKeyDown},     {"home", kKeyHome},
                {"end", kKeyEnd},      {"pgup", kKeyPageUp},   {"pgdn", kKeyPageDown}, {"del", kKeyDelete},
                {"ins", kKeyInsert}};
  std::string n = lowercase(name.c_str());
  for (const auto& k : kNames)
    if (n == k.name) return k.code;
  // The length test leaves a plain "f" to the single-character case below, where it means the
  // letter key.
  if (n.size() >= 2 && n[0] == 'f') {
    int f = std::atoi(n.c_str() + 1);
    if (f >= 1 && f <= 12) return kKeyF1 + static_cast<unsigned>(f - 1);
  }
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    // Letter keys use the capital's code, so "a" and "A" both give 65.
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c > 32 && c < 127) return c;
  }
  return 0;
}

// ---- 1. setting up -------------------------------------------------------------------
void install() {
  // Tests the type and not just for null: a current backend of another kind is replaced too, which
  // is what makes the static_cast in hb() valid.
  if (dynamic_cast<HeadlessBackend*>(currentbackend())) return;
  installbackend(new HeadlessBackend);
}

// Brings windows, queue, backend, hooks, screen size and cursor back to a known start. Windows and
// queued messages are cleared while the old backend is still current; the new object then starts
// with its own answers and transcript.
void reset() {
  install();
  purgewindows();
  resetqueue();
  freegraveyard();
  installbackend(new HeadlessBackend);
  userealclock();
  plat::settotalmemory(0);
  plat::failallocsafter(-1);
  plat::failwritesafter(-1);
  setdiskfree(-1);
  plat::setscreensize(1280, 1024);
  setcursor(Cursor::arrow);
}

// Returns the number of messages dispatched, a quit message not counted. Messages that handlers
// post meanwhile are taken in the same loop, so max is what bounds a program that keeps posting.
int dispatchpending(int max) {
  int n = 0;
  Msg m;
  while (n < max && peekmessage(&m, true)) {
    if (m.message == kMsgQuit) {
      // Left for the program's own loop.
      postmessage(nullptr, kMsgQuit, m.wparam, m.lparam);
      // Without leaving here the next peek could take the reposted quit message again, and n would
      // never grow to end the loop.
      break;
    }
    translatemessage(&m);
    dispatchmessage(&m);
    ++n;
  }
  return n;
}

void setforeground(Window w) {
  if (w) {
    setforegroundwindow(w);
  } else {
    core().foregroundoverride = true;
    touchscreen();
  }
}

// ---- 2. input ----------------------------------------------------------------------------
void presskey(unsigned key, unsigned mods) {
  keydown(key, mods);
  keyup(key, mods);
}
void keydown(unsigned key, unsigned mods) { inputkey(key, true, mods); }
void keyup(unsigned key, unsigned mods) { inputkey(key, false, mods); }
void typechar(unsigned ch) { inputchar(ch); }
void typetext(const char* text) { inputtext(text); }

// The last argument is the button state: the press reports its button as held, the release reports
// none.
void click(Window w, int x, int y, bool right) {
  inputmouseat(w, right ? kMsgRButtonDown : kMsgLButtonDown, x, y, right ? kMouseRight : kMouseLeft);
  inputmouseat(w, right ? kMsgRButtonUp : kMsgLButtonUp, x, y, 0);
}

// Sends press, release, double-click, release: the second press arrives as the double-click
// message instead of another button-down.
void doubleclick(Window w, int x, int y) {
  click(w, x, y);
  inputmouseat(w, kMsgLButtonDblClk, x, y, kMouseLeft);
  inputmouseat(w, kMsgLButtonUp, x, y, 0);
}

void mousemove(Window w, int x, int y) { inputmouseat(w, kMsgMouseMove, x, y, 0); }

void clickscreen(int sx, int sy) {
  inputmouse(kMsgLButtonDown, sx, sy, kMouseLeft);
  inputmouse(kMsgLButtonUp, sx, sy, 0);
}

// ---- 3. scripted answers --------------------------------------------------------------------
void answermessagebox(int answer) { hb()->boxanswers.push_back(answer); }
void answerfiledialog(const std::string& path) { hb()->fileanswers.push_back({path, false}); }
// The flag marks the cancel, so it is told apart from an answer with an empty path.
void cancelfiledialog() { hb()->fileanswers.push_back({"", true}); }
void drawfiledialog() { hb()->fileanswers.push_back({"", false, true}); }
// Answers are queued per template under the lower-cased name, so "About" and "ABOUT" share one
// queue.
void answerdialog(const std::string& templatename, const DialogAnswer& a) {
  hb()->dialoganswers[lowercase(templatename.c_str())].push_back(a);
}

// Counts unread input as well as all three kinds of answers, so zero means that nothing scripted
// is left over.
int pendinganswers() {
  HeadlessBackend* b = hb();
  size_t n = b->boxanswers.size() + b->fileanswers.size() + b->input.size();
  for (const auto& d : b->dialoganswers) n += d.second.size();
  return static_cast<int>(n);
}

// ---- 4. the transcript ------------------------------------------------------------------------
const std::deque<TranscriptEntry>& transcript() { return hb()->entries; }
void cleartranscript() { hb()->entries.clear(); }

// Returns copies, which stay valid after cleartranscript(), unlike the reference from
// transcript().
std::vector<TranscriptEntry> entries(EventKind kind) {
  std::vector<TranscriptEntry> r;
  for (const TranscriptEntry& e : hb()->entries)
    if (e.kind == kind) r.push_back(e);
  return r;
}

std::vector<std::string> texts(EventKind kind) {
  std::vector<std::string> r;
  for (const TranscriptEntry& e : hb()->entries)
    if (e.kind == kind) r.push_back(e.text);
  return r;
}

std::string transcripttext() {
  std::string s;
  for (const TranscriptEntry& e : hb()->entries) s += describe(e) + "\n";
  return s;
}

void echoto(int fd, EchoMode mode, int columns) { hb()->echo.start(fd, mode, columns); }
void echofinish() { hb()->echo.finish(); }

// ---- 5. clock, memory and disk hooks ------------------------------------------------------------
void usefakeclock(uint32_t start) {
  g_fakeclock = start;
  // Static, since setclockhook is given its address and the hook must outlast this call.
  static const ClockHook hook{&faketick, &fakesleep};
  setclockhook(&hook);
}
void advanceclock(uint32_t ms) { g_fakeclock += ms; }
void userealclock() { setclockhook(nullptr); }

void settotalmemory(uint64_t bytes) { plat::settotalmemory(bytes); }
void failallocsafter(long n) { plat::failallocsafter(n); }
void failwritesafter(int64_t n) { plat::failwritesafter(n); }

void setdiskfree(int64_t bytes) {
  g_diskfree = bytes;
  // Zero is a real setting, a full disk; only a negative size removes the hook.
  setdiskfreehook(bytes < 0 ? nullptr : &fakediskfree);
}

// ---- 6. programs ----------------------------------------------------------------------------------
void runprograms(bool run) { hb()->runprograms = run; }

// ---- 7. pixels --------------------------------------------------------------------------------------
Colour pixel(Window w, int x, int y) {
  int width = 0, height = 0;
  const uint32_t* px = windowpixels(w, &width, &height);
  if (!px || x < 0 || y < 0 || x >= width || y >= height) return kInvalidColour;
  // Pixels lie row by row: in a window 640 wide, (3,2) is element 2 * 640 + 3 = 1283.
  return px[static_cast<size_t>(y) * width + x];
}

Colour screenpixel(int sx, int sy) {
  int width = 0, height = 0;
  const uint32_t* px = composescreen(&width, &height);
  if (!px || sx < 0 || sy < 0 || sx >= width || sy >= height) return kInvalidColour;
  return px[static_cast<size_t>(sy) * width + sx];
}

void setscreensize(int width, int height) { plat::setscreensize(width, height); }

Cursor currentcursor() { return getcursor(); }

// ---- 8. menus ------------------------------------------------------------------------------------------
std::vector<Rect> openmenus() {
  // Drop-downs are opened outermost first, and the core keeps windows in
  // creation order.
  std::vector<Rect> r;
  for (const WindowObj* w : core().windows)
    if (!w->dead && w->cls.name == kMenuPopupClass) r.push_back(screenrect(w));
  return r;
}

}  // namespace plat::headless
