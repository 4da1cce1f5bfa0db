// The interface between the platform core and its backends (headless and SDL2), and the transcript record.
//
// The core keeps windows, surfaces and the message queue; a backend shows the
// composed screen, feeds input into the queue, and may answer modal boxes from
// a script. Program code never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/types.h"
#include "platform/window.h"

namespace plat {

// One line of the transcript of a run: what the user would have seen.
enum class EventKind {
  messagebox,  // caption, text, flags, answer
  beep,        // flags: the beep type
  status,      // text: the new status line
  text,        // text drawn on a window: window, x, y, colour, text
  program,     // program started: argv, answer = start result
  filedialog,  // caption = title, text = chosen path (empty: cancelled), flags 1 for save
  dialog,      // caption = template name, answer = dialog result
  note,        // anything else the layer reports (text)
};
struct TranscriptEntry {
  EventKind kind = EventKind::note;
  Window window = nullptr;
  std::string caption;
  std::string text;
  unsigned flags = 0;
  int answer = 0;
  int x = 0, y = 0;
  Colour colour = 0;
  std::vector<std::string> argv;
};

// What a headless script says for one dialog: texts typed into edit controls,
// buttons clicked (radio buttons, check boxes) and the button pressed last
// (0: the default push button, or OK when there is none; kPressNone: none,
// the dialog then runs on the scripted key and mouse input).
constexpr int kPressNone = -1;
struct DialogAnswer {
  std::vector<std::pair<int, std::string>> texts;
  std::vector<int> clicks;
  int press = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;

  // The screen changed. The core calls this from the message loop when
  // wantpresent() says so, with the composed screen (0x00BBGGRR pixels).
  virtual bool wantpresent(uint32_t /*now*/) { return false; }
  // True when present() puts frames on a display. Waits that pump nothing
  // (sleepms, busywait) then hand it what was drawn before them, as soon as
  // wantpresent() lets them.
  virtual bool showsframes() const { return false; }
  // width x height may be 0 x 0 (nothing shown; pixels may then be nullptr).
  virtual void present(const uint32_t* /*pixels*/, int /*width*/, int /*height*/) {}
  // Moves pending input into the queue (through the input functions below)
  // without waiting.
  virtual void pollevents() {}
  // Waits up to timeout ms (-1: no limit) for input. False when no input can
  // ever come (the core then closes the main window).
  virtual bool waitevents(int timeout) = 0;

  // Transcript of what the user sees.
  virtual void record(const TranscriptEntry& /*e*/) {}
  // Scripted answers: true with the answer when the script (or the backend's
  // default, headless) decides; false lets the layer show the box to a user.
  virtual bool answermessagebox(const char* /*text*/, const char* /*caption*/, unsigned /*flags*/,
                                int* /*answer*/) { return false; }
  virtual bool answerfiledialog(FileDialog& /*d*/, bool /*save*/, bool* /*chosen*/) { return false; }
  virtual bool answerdialog(const char* /*templatename*/, DialogAnswer* /*a*/) { return false; }
  // Starting a program: true when the backend decided (*result set), false to run it.
  virtual bool interceptprogram(const std::vector<std::string>& /*argv*/, int* /*result*/) { return false; }

  virtual void cursorchanged(Cursor /*c*/) {}
  virtual void beep(unsigned /*type*/) {}
  // The title of the display's own window: the main window's text ("kalvorin"
  // while there is none). Called once when the backend is installed and again
  // whenever that text or the main window changes.
  virtual void titlechanged(const char* /*title*/) {}

  // True when the display gives the main window a window of its own on the
  // desktop (title bar, frame, place and size). The core then draws no caption
  // or border for the main window, keeps it at the origin of the layer's
  // screen, and composes only the area that the shown windows cover (see
  // composescreen). Asked once, when the main window is created.
  virtual bool nativeframe() const { return false; }
  // Native frame only: the program placed its main window at x, y of the
  // desktop (kUseDefault: the desktop chooses), at creation or by movewindow.
  virtual void movemainwindow(int /*x*/, int /*y*/) {}
  // Native frame only: the program showed its main window maximised (true;
  // called after the main window took the screen's size, which the display
  // may then change through nativeresized) or gave it a size of its own (false).
  virtual void maximizemainwindow(bool /*maximized*/) {}
  // Native frame only: the smallest size the user may give the display's
  // window (a desktop's window manager keeps to it).
  virtual void minimumsize(int /*width*/, int /*height*/) {}
};

// Installs the backend (the core owns it; nullptr: none). Before any install
// the core runs without one: no screen, no input, default answers.
void installbackend(Backend* b);
Backend* currentbackend();
// Records an entry when a backend is installed.
void record(const TranscriptEntry& e);

// Input from a backend, in screen coordinates; the core finds the window
// (focus window for keys, the window under the point for the mouse, never a
// disabled one) and queues the message. While a modal dialog or box is open
// it holds the input: keys and characters go to it, and clicks, menus and
// closes of every other window are dropped (they keep painting and sizing).
void inputkey(unsigned key, bool down, unsigned mods);
// ch is a Unicode code point.
void inputchar(unsigned ch);
// A character message per character of UTF-8 text (a byte outside any valid
// sequence is taken as the Latin-1 character of its value). Text that only
// repeats the character of the Alt chord just pressed (inputkey) is dropped:
// Alt with a letter types nothing.
void inputtext(const char* text);
// msg: kMsgLButtonDown, kMsgLButtonUp, kMsgLButtonDblClk, kMsgRButton*, kMsgMouseMove.
void inputmouse(unsigned msg, int sx, int sy, unsigned buttons);
// Queues a mouse message for the window at its client point, or for the
// visible child of it that lies under the point.
void inputmouseat(Window w, unsigned msg, int x, int y, unsigned buttons);
// A menu command of the window chosen by the user (a script's menu entry),
// as a click on the item does; nothing while a dialog or box holds the input.
void inputmenu(Window w, int id);
// The user closed the display: kMsgClose to the main window.
void inputclose();

// The main window: the first top-level window still alive.
Window mainwindow();
// The main window when the display shows it as a window of its own (see
// Backend::nativeframe), else nullptr.
Window nativemainwindow();
// Native frame only: the user resized, maximised or restored the display's
// window. The main window takes the size (a size message, and a whole
// repaint when its size changed), and pop-ups shown maximised follow its
// client area.
void nativeresized(int width, int height, bool maximized);

// The composed screen (windows in z-order with their frames), screen-sized.
// With a native frame it is the picture of the display's window instead:
// from the layer's screen origin to the right and bottom edges of the
// windows shown (the main window, or more when a dialog or menu reaches
// beyond it); 0 x 0 when nothing is shown.
const uint32_t* composescreen(int* width, int* height);
// Sets the screen size (the size maximised windows take; with a native
// frame, the usable area of the desktop).
void setscreensize(int width, int height);

// The choice of a display: whether a run may try to open one at all (some
// display is configured, or a video driver is asked for by name), and
// whether a display driver that opened shows anything. driver is the name of
// the display's driver; requested is the comma-separated list of drivers the
// user asked for (SDL_VIDEODRIVER), nullptr when none. Drivers that draw
// nowhere ("offscreen", "dummy", "evdev") count only when asked for by name.
bool displayconfigured(const char* display, const char* waylanddisplay, const char* requested);
bool displaydriverusable(const char* driver, const char* requested);

// A window's client surface, read-only: pixels 0x00BBGGRR, row by row.
const uint32_t* windowpixels(Window w, int* width, int* height);

}  // namespace plat
