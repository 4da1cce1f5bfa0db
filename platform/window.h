// Windows and messages: classes, creation, the message queue, painting, focus and cursors.
//
// Sections: 1 window classes and styles, 2 creation and destruction,
// 3 position, size, text and extra data, 4 the message queue, 5 painting,
// 6 focus, foreground and cursors, 7 screen and timers.
//
// Everything runs on the one thread of the message loop. Every window owns a
// persistent pixel surface of its client size: drawing goes straight into it
// at any time, and nothing is redrawn unless the program invalidates it.
#pragma once

#include <string>

#include "platform/types.h"

namespace plat {

// ---- 1. window classes and styles --------------------------------------------
enum class Cursor { none, arrow, wait, cross };

struct WindowClass {
  const char* name = nullptr;        // class name, compared case-insensitively
  WndProc proc = nullptr;
  Brush background = nullptr;        // erases the client area; nullptr: no erase
  Cursor cursor = Cursor::arrow;     // cursor shown over the client area
  const char* menuname = nullptr;    // registered menu template given to top-level windows of the class
  int extrabytes = 0;                // bytes of window extra data (setwindowlong offsets 0..extrabytes-1)
  bool redrawonsize = true;          // a change of size invalidates the whole client area, without
                                     // an erase: the pixels kept stay (see movewindow)
};

// Registers a class; registering a name again replaces it. False when the
// name or procedure is missing.
bool registerclass(const WindowClass& wc);

enum : unsigned {
  kStyleChild = 0x0001,       // child window at a rectangle in its parent's client area
  kStylePopup = 0x0002,       // pop-up owned by its parent (top-level, above its owner)
  kStyleCaption = 0x0004,     // title bar above the client area (top-level windows)
  kStyleBorder = 0x0008,      // one-pixel border around the client area
  kStyleVisible = 0x0010,     // shown at creation
  kStyleDisabled = 0x0020,    // takes no mouse or keyboard input
  kStyleVScroll = 0x0040,     // own vertical scroll bar right of the client area
  kStyleOverlappedWindow = kStyleCaption,  // the main frame window
};

// Passed as x, y, width or height to let the layer choose.
constexpr int kUseDefault = -0x7FFF;

// What the create message carries (lparam of kMsgCreate).
struct CreateInfo {
  const char* classname;
  const char* title;
  unsigned style;
  int x, y, width, height;
  Window parent;
  int id;
  void* param;
};

// ---- 2. creation and destruction -----------------------------------------------
// Creates a window of a registered class. The procedure receives kMsgCreate
// (and kMsgSize) before this returns; a result of -1 to kMsgCreate destroys the
// window and returns nullptr. A child (kStyleChild) needs a parent and lies
// at x, y of the parent's client area; its id is what kMsgCommand and
// getdlgitem use. A top-level window takes the menu of its class unless one is
// given. The position and size are the whole window's (border, caption and menu bar
// included).
Window createwindow(const char* classname, const char* title, unsigned style, int x, int y,
                    int width, int height, Window parent = nullptr, int id = 0,
                    Menu menu = nullptr, void* param = nullptr);
// Sends kMsgDestroy to the window and then to its children, removes them all
// and drops their queued messages. Safe inside the window's own procedure.
bool destroywindow(Window w);
bool iswindow(Window w);

// ---- 3. position, size, text and extra data --------------------------------------
enum : int {
  kShowHide = 0,
  kShowNormal = 1,      // shows and activates
  kShowMaximized = 3,   // a top-level window covers the screen and is activated
  kShowNoActivate = 4,  // shows without activating
};
// Returns whether the window was visible before.
bool showwindow(Window w, int cmd);
bool iswindowvisible(Window w);  // visible itself and all its parents
// A change of the client size (here, by showing maximised, or from the
// display) keeps the pixels drawn where they still fit and gives the area
// it adds the class background; then the size message, and the repaint of
// a class that redraws on size, without an erase unless the size message
// asks for one.
bool movewindow(Window w, int x, int y, int width, int height, bool repaint = true);
// The smallest client area the user may give a main window that the display
// shows as a window of its own (by resizing that window on the desktop).
// The display's window is kept no smaller than this below its menu bar, and
// never narrower than the widest title of the bar, whose rows wrap.
bool setminclientsize(Window w, int width, int height);
// Client rectangle: (0, 0, client width, client height).
bool getclientrect(Window w, Rect* r);
// Window rectangle in screen coordinates (border, caption and menu bar included).
bool getwindowrect(Window w, Rect* r);
Point clienttoscreen(Window w, Point p);
Point screentoclient(Window w, Point p);
bool setwindowtext(Window w, const char* text);
// Copies at most size - 1 characters and a zero; returns the number copied.
int getwindowtext(Window w, char* buf, int size);
std::string windowtext(Window w);
// Window extra data: one value per byte offset below the class's extrabytes.
// Returns the previous value; 0 (and nothing stored) for an offset out of range.
LResult setwindowlong(Window w, int offset, LResult value);
LResult getwindowlong(Window w, int offset);
Window getparent(Window w);        // parent of a child, owner of a pop-up
Window getdlgitem(Window parent, int id);  // the child with that id
int getdlgctrlid(Window w);
bool enablewindow(Window w, bool enable);  // returns whether it was disabled before
bool iswindowenabled(Window w);
// First top-level window of the class (and title, when given) in creation order.
Window findwindow(const char* classname, const char* title = nullptr);
std::string classname(Window w);

// ---- 4. the message queue ----------------------------------------------------------
struct Msg {
  Window window = nullptr;  // nullptr for messages to the thread (quit)
  unsigned message = kMsgNull;
  WParam wparam = 0;
  LParam lparam = 0;
  uint32_t time = 0;        // tick count when posted
};

// Queues a message; a null window makes it a thread message (like quit).
bool postmessage(Window w, unsigned msg, WParam wp, LParam lp);
// Calls the window's procedure at once and returns its result (re-entrant).
LResult sendmessage(Window w, unsigned msg, WParam wp, LParam lp);
// Waits for the next message; 0 when it is kMsgQuit, else 1. Posted messages
// come first, then paint messages of invalid visible windows, then timers.
// When no message can ever arrive (a headless run at the end of its input)
// the layer closes the main window, or posts quit when no window is left.
int getmessage(Msg* m);
// Takes the next message without waiting and without yielding; false when
// none is pending. A paint message stays pending until validated.
bool peekmessage(Msg* m, bool remove = true);
// Turns a key-down message into a character message queued next.
bool translatemessage(const Msg* m);
// Calls the procedure of the message's window; returns its result.
LResult dispatchmessage(const Msg* m);
// Posts kMsgQuit to the thread with the exit code.
void postquitmessage(int exitcode);
// Default processing: close destroys the window, paint validates, erase
// background fills with the class brush, everything else returns 0.
LResult defwindowproc(Window w, unsigned msg, WParam wp, LParam lp);
// Key state tracked from the key messages: bit 0x8000 set while the key is down.
unsigned getkeystate(unsigned key);

// ---- 5. painting ---------------------------------------------------------------------
struct PaintInfo {
  Dc dc = nullptr;
  bool erase = false;  // the background still needs erasing (the erase message returned 0)
  Rect paint;          // the rectangle to paint, in client coordinates
};

// Adds the rectangle (nullptr: the whole client area) to the invalid region;
// erase asks for the background to be erased at beginpaint.
bool invalidaterect(Window w, const Rect* r, bool erase);
// Removes the rectangle (nullptr: all) from the invalid region.
bool validaterect(Window w, const Rect* r);
// Sends a paint message at once when the window is invalid.
bool updatewindow(Window w);
// Erases the background when asked (kMsgEraseBkgnd), validates the window and
// returns its device context.
Dc beginpaint(Window w, PaintInfo* pi);
bool endpaint(Window w, const PaintInfo* pi);
bool getupdaterect(Window w, Rect* r);  // false when nothing is invalid
bool haspaintpending(Window w);
// Puts what the windows hold on the display now, without handling any
// message: for a window that is about to wait without pumping.
void flushscreen();

// ---- 6. focus, foreground and cursors --------------------------------------------------
Window setfocus(Window w);  // returns the previous focus window
Window getfocus();
// The active top-level window, or nullptr when another program is in front
// (settable in the headless backend).
Window getforegroundwindow();
bool setforegroundwindow(Window w);
Cursor setcursor(Cursor c);  // returns the previous cursor
Cursor getcursor();

// ---- 7. screen and timers -----------------------------------------------------------------
int screenwidth();
int screenheight();
int displaycolours();  // colours the display can show (16777216)
// kMsgTimer to the window every ms milliseconds; returns the id or 0.
unsigned settimer(Window w, unsigned id, unsigned ms);
bool killtimer(Window w, unsigned id);

}  // namespace plat
