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
};

// Installs the backend (the core owns it; nullptr: none). Before any install
// the core runs without one: no screen, no input, default answers.
void installbackend(Backend* b);
Backend* currentbackend();
// Records an entry when a backend is installed.
void record(const TranscriptEntry& e);

// Input from a backend, in screen coordinates; the core finds the window
// (focus window for keys, the window under the point for the mouse, never a
// disabled one) and queues the message.
void inputkey(unsigned key, bool down, unsigned mods);
void inputchar(unsigned ch);
// msg: kMsgLButtonDown, kMsgLButtonUp, kMsgLButtonDblClk, kMsgRButton*, kMsgMouseMove.
void inputmouse(unsigned msg, int sx, int sy, unsigned buttons);
// Queues a mouse message for the window at its client point, or for the
// visible child of it that lies under the point.
void inputmouseat(Window w, unsigned msg, int x, int y, unsigned buttons);
// The user closed the display: kMsgClose to the main window.
void inputclose();

// The main window: the first top-level window still alive.
Window mainwindow();

// The composed screen (windows in z-order with their frames), screen-sized.
const uint32_t* composescreen(int* width, int* height);
// Sets the screen size (the size maximised windows take).
void setscreensize(int width, int height);

// A window's client surface, read-only: pixels 0x00BBGGRR, row by row.
const uint32_t* windowpixels(Window w, int* width, int* height);

}  // namespace plat
