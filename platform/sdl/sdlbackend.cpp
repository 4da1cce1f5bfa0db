// The SDL2 backend: the program's main window as a native desktop window that shows the layer's pixels and feeds keyboard, text and mouse input into its queue.
//
// Sections: 1 interrupt handling, 2 the backend, 3 the native window,
// 4 events, 5 the factory.
//
// The desktop draws the window's title bar and frame. Inside, the layer
// composes the main window's menu bar and client area with everything drawn
// over it (pop-ups, dialogs, menus, boxes, the progress windows); this backend
// only copies that picture into the window surface, so what a user sees is
// exactly the layer's pixels. Video only, no audio.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl/sdlkeys.h"

namespace plat {
namespace {

// ---- 1. interrupt handling ------------------------------------------------------------
// Ctrl+C at the terminal: the first asks the program to end through its own
// quit message (files closed, buffer folder removed); a second one while the
// program is still busy ends it at once through exit().
volatile std::sig_atomic_t g_interrupts = 0;

void oninterrupt(int) { g_interrupts = g_interrupts + 1; }

// Exit code of a run ended by SIGINT (128 + signal number, as shells report it).
constexpr int kInterruptExit = 130;

// ---- 2. the backend -------------------------------------------------------------------
constexpr uint32_t kPresentInterval = 15;  // ms between presents while messages flow
constexpr int kWaitSlice = 50;             // ms; waits are sliced to notice interrupts
// Waiting polls the event queue this often rather than blocking in SDL:
// SDL's blocking wait wakes itself by sending an X event to the window over a
// second connection, and such an event still on its way when the window is
// destroyed ends the program with an X error (BadWindow on X_SendEvent).
constexpr uint32_t kPollInterval = 10;     // ms
// Showing or maximising the window waits for the desktop's answer (the map
// and the size it gives) at most this long, and takes it as settled once no
// window event came for kSettleQuiet ms.
constexpr uint32_t kSettleLimit = 1000;
constexpr uint32_t kSettleQuiet = 100;
// Where the window is larger than the layer's picture (until the desktop
// has given it the picture's size): the layer's dialog face.
constexpr uint32_t kAround = rgb(212, 208, 200);

// Writes n layer pixels (0x00BBGGRR) into a row of the window surface.
void putpixels(uint8_t* row, const uint32_t* src, uint32_t fill, int n, const SDL_PixelFormat* f) {
  if (f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF) {
    // The usual X11 surface: 0x00RRGGBB.
    uint32_t* dst = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < n; ++x) {
      uint32_t c = src ? src[x] : fill;
      dst[x] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    return;
  }
  for (int x = 0; x < n; ++x) {
    uint32_t c = src ? src[x] : fill;
    uint32_t v = SDL_MapRGB(f, getr(c), getg(c), getb(c));
    std::memcpy(row + static_cast<size_t>(x) * f->BytesPerPixel, &v, f->BytesPerPixel);
  }
}

struct Size2 {
  int w = 0, h = 0;
  bool operator==(const Size2& o) const { return w == o.w && h == o.h; }
};

class SdlBackend : public Backend {
 public:
  SdlBackend() = default;
  ~SdlBackend() override { close(); }

  bool open(std::string* why);

  const char* name() const override { return "sdl"; }
  bool wantpresent(uint32_t now) override {
    // now is the layer's tick count; the interval is measured on that clock.
    if (presented_ && now - lastpresent_ < kPresentInterval) {
      skipped_ = true;
      return false;
    }
    presented_ = true;
    lastpresent_ = now;
    return true;
  }
  void present(const uint32_t* pixels, int width, int height) override;
  void pollevents() override;
  bool waitevents(int timeout) override;
  void cursorchanged(Cursor c) override;
  void beep(unsigned) override {
    if (window_) SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
  }
  void titlechanged(const char* title) override {
    if (window_) SDL_SetWindowTitle(window_, title);
  }
  bool showsframes() const override { return true; }
  bool nativeframe() const override { return true; }
  void movemainwindow(int x, int y) override;
  void maximizemainwindow(bool maximized) override;
  void minimumsize(int width, int height) override {
    if (window_) SDL_SetWindowMinimumSize(window_, width, height);
  }

 private:
  void close();
  void fitwindow(Size2 want);
  void sizechanged(Size2 now);
  void settle(bool mapping);
  bool maximized() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED); }
  void handle(const SDL_Event& e);
  void checkinterrupt();

  SDL_Window* window_ = nullptr;
  SDL_Cursor* cursors_[4] = {};
  SDL_Rect usable_ = {0, 0, 1024, 768};  // the desktop's usable area
  Size2 size_;                // the size the window has, or was last asked to take
  Size2 asked_;               // a size asked for and not yet confirmed by an event
  Size2 refused_;             // a size the desktop did not give: not asked for again
  bool shown_ = false;
  bool centre_ = true;        // no place chosen by the program: centred when first shown
  uint32_t lastpresent_ = 0;  // tick count of the last present
  bool presented_ = false;
  bool skipped_ = false;       // a present was refused since the last one
  bool handledsigint_ = false;
};

bool SdlBackend::open(std::string* why) {
  // Without any display configured SDL would fall back to a driver that
  // draws nowhere, and the program would wait for input that cannot come.
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (!displayconfigured(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), requested)) {
    if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  // Our own SIGINT handling (section 1) instead of SDL's quit event, and the
  // window's close button as the only close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    SDL_Quit();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!displaydriverusable(driver, requested)) {
    if (why) *why = std::string("the video driver \"") + (driver ? driver : "") + "\" shows nothing on a screen";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return false;
  }
  // On X11 the window surface is the display's own shared image, not an
  // OpenGL texture: the layer composes every pixel itself, and a software
  // OpenGL (a server without a graphics card, such as Xvfb) keeps drawing
  // at a window's old size after it was resized before being shown. The
  // SDL_FRAMEBUFFER_ACCELERATION environment variable still overrides this.
  if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetDisplayUsableBounds(0, &usable_) != 0 || usable_.w <= 0 || usable_.h <= 0)
    usable_ = SDL_Rect{0, 0, 1024, 768};
  // The screen the program sees is the usable desktop: windows it shows
  // maximised take that size, and its default window three quarters of it.
  setscreensize(usable_.w, usable_.h);
  // Hidden until the main window shows: the first picture gives its size.
  window_ = SDL_CreateWindow("kalvorin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenwidth() * 3 / 4,
                             screenheight() * 3 / 4, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window_) {
    if (why) *why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return false;
  }
  // The first window surface may make SDL create the window anew (for its
  // accelerated path), which would lose a place given to the window before.
  SDL_GetWindowSurface(window_);
  SDL_GetWindowSize(window_, &size_.w, &size_.h);
  SDL_StartTextInput();
  std::signal(SIGINT, oninterrupt);
  return true;
}

void SdlBackend::close() {
  if (!window_) return;
  std::signal(SIGINT, SIG_DFL);
  SDL_StopTextInput();
  for (SDL_Cursor*& c : cursors_) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  // SDL_Quit, not only the video subsystem: it also ends SDL's D-Bus connection.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

void SdlBackend::present(const uint32_t* pixels, int width, int height) {
  skipped_ = false;
  if (!window_) return;
  if (!pixels || width <= 0 || height <= 0) {
    // Nothing shown (the main window hidden, no box open).
    if (shown_) SDL_HideWindow(window_);
    shown_ = false;
    return;
  }
  fitwindow(Size2{width, height});
  if (!shown_) {
    if (centre_) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window_);
    shown_ = true;
  }
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  // Until the desktop has given the window the picture's size, the picture
  // is cut, or the rest of the window filled.
  const size_t bpp = s->format->BytesPerPixel;
  int w = std::min(width, s->w);
  for (int y = 0; y < s->h; ++y) {
    uint8_t* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
    if (y < height) {
      putpixels(row, pixels + static_cast<size_t>(y) * static_cast<size_t>(width), kAround, w, s->format);
      putpixels(row + static_cast<size_t>(w) * bpp, nullptr, kAround, s->w - w, s->format);
    } else {
      putpixels(row, nullptr, kAround, s->w, s->format);
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_UpdateWindowSurface(window_);
}

void SdlBackend::checkinterrupt() {
  if (g_interrupts == 0) return;
  if (g_interrupts > 1) std::exit(kInterruptExit);
  if (!handledsigint_) {
    handledsigint_ = true;
    postquitmessage(kInterruptExit);
  }
}

// ---- 3. the native window ------------------------------------------------------------
// Asks the desktop for the picture's size: the main window's, or more while a
// dialog or menu reaches past it. A size the desktop refused (a tiling window
// manager, a maximised window) is not asked for again until another is wanted.
void SdlBackend::fitwindow(Size2 want) {
  if (want == size_) {
    refused_ = Size2{};
    return;
  }
  if (want == refused_) return;
  refused_ = Size2{};
  asked_ = want;
  size_ = want;
  SDL_SetWindowSize(window_, want.w, want.h);
}

// The window's size changed: our own request, or the user (or the desktop)
// resized or maximised it, and the main window takes the new size.
void SdlBackend::sizechanged(Size2 now) {
  skipped_ = true;
  if (now == size_) {
    if (now == asked_) asked_ = Size2{};
    return;
  }
  if (asked_.w > 0) refused_ = asked_;
  asked_ = Size2{};
  size_ = now;
  nativeresized(now.w, now.h, maximized());
}

void SdlBackend::movemainwindow(int x, int y) {
  if (!window_) return;
  if (x == kUseDefault || y == kUseDefault) return;  // the desktop's choice (centred when first shown)
  centre_ = false;
  SDL_SetWindowPosition(window_, usable_.x + x, usable_.y + y);
}

void SdlBackend::maximizemainwindow(bool maximize) {
  if (!window_) return;
  if (!maximize) {
    if (maximized()) SDL_RestoreWindow(window_);
    return;
  }
  if (maximized()) {
    // Already maximised: the main window keeps the size the desktop gave it.
    nativeresized(size_.w, size_.h, true);
    return;
  }
  // The usable desktop at its top left, as a maximised window lies; a desktop
  // with a window manager then fits it within its own frame.
  centre_ = false;
  SDL_SetWindowPosition(window_, usable_.x, usable_.y);
  fitwindow(Size2{screenwidth(), screenheight()});
  SDL_MaximizeWindow(window_);
  // Shown now rather than at the first present: the desktop decides a
  // maximised window's size once it maps it, and the program's first paint
  // (often followed by boxes that pause without pumping) must have that size.
  bool mapping = !shown_;
  if (mapping) {
    SDL_ShowWindow(window_);
    shown_ = true;
  }
  settle(mapping);
}

// Handles the desktop's answer to a show or a maximise before returning:
// the map (when mapping: until the window was exposed), then the size it
// gives, which the main window takes at once (sizechanged). Bounded by
// kSettleLimit, so a desktop that never answers costs at most that long.
void SdlBackend::settle(bool mapping) {
  const uint32_t start = SDL_GetTicks();
  uint32_t last = start;  // the last window event
  bool exposed = !mapping;
  for (;;) {
    checkinterrupt();
    uint32_t now = SDL_GetTicks();
    if (now - start >= kSettleLimit || handledsigint_) return;
    if (exposed && now - last >= kSettleQuiet) return;
    SDL_Event e;
    if (!SDL_PollEvent(&e)) {
      SDL_Delay(kPollInterval);
      continue;
    }
    if (e.type == SDL_WINDOWEVENT) {
      last = SDL_GetTicks();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
    }
    handle(e);
  }
}

// ---- 4. events --------------------------------------------------------------------------
void SdlBackend::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      inputclose();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          inputclose();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          sizechanged(Size2{e.window.data1, e.window.data2});
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          // The state alone may change (the size follows in its own event).
          nativeresized(size_.w, size_.h, maximized());
          skipped_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
          skipped_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      unsigned key = sdl::layerkey(e.key.keysym.sym);
      if (!key) break;
      unsigned mods = sdl::layermods(e.key.keysym.mod);
      if (sdl::typesviatext(key, mods)) mods |= kKeyModNoChar;
      inputkey(key, e.type == SDL_KEYDOWN, mods);
      break;
    }
    case SDL_TEXTINPUT:
      // The desktop's text is UTF-8: one character message per code point.
      inputtext(e.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool left = e.button.button == SDL_BUTTON_LEFT;
      bool right = e.button.button == SDL_BUTTON_RIGHT;
      if (!left && !right) break;
      unsigned msg;
      if (e.type == SDL_MOUSEBUTTONUP)
        msg = left ? kMsgLButtonUp : kMsgRButtonUp;
      else if (e.button.clicks >= 2 && e.button.clicks % 2 == 0)
        msg = left ? kMsgLButtonDblClk : kMsgRButtonDblClk;
      else
        msg = left ? kMsgLButtonDown : kMsgRButtonDown;
      unsigned buttons = sdl::layerbuttons(SDL_GetMouseState(nullptr, nullptr), SDL_GetModState());
      inputmouse(msg, e.button.x, e.button.y, buttons);
      break;
    }
    case SDL_MOUSEMOTION:
      inputmouse(kMsgMouseMove, e.motion.x, e.motion.y, sdl::layerbuttons(e.motion.state, SDL_GetModState()));
      break;
    default:
      break;
  }
}

void SdlBackend::pollevents() {
  checkinterrupt();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

bool SdlBackend::waitevents(int timeout) {
  // Whatever changed since the last present is shown before waiting.
  if (skipped_) {
    int w = 0, h = 0;
    const uint32_t* px = composescreen(&w, &h);
    present(px, w, h);
  }
  uint32_t start = SDL_GetTicks();
  for (;;) {
    checkinterrupt();
    if (handledsigint_) return true;
    int slice = kWaitSlice;
    if (timeout >= 0) {
      int left = timeout - static_cast<int>(SDL_GetTicks() - start);
      if (left <= 0) return true;
      slice = std::min(slice, left);
    }
    SDL_Event e;
    if (SDL_PollEvent(&e)) {
      handle(e);
      while (SDL_PollEvent(&e)) handle(e);
      return true;
    }
    SDL_Delay(std::min(static_cast<uint32_t>(slice), kPollInterval));
  }
}

void SdlBackend::cursorchanged(Cursor c) {
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  if (c == Cursor::wait) id = SDL_SYSTEM_CURSOR_WAIT;
  if (c == Cursor::cross) id = SDL_SYSTEM_CURSOR_CROSSHAIR;
  int slot = static_cast<int>(c);
  if (slot < 0 || slot >= 4) return;
  if (!cursors_[slot]) cursors_[slot] = SDL_CreateSystemCursor(id);
  if (cursors_[slot]) SDL_SetCursor(cursors_[slot]);
  SDL_ShowCursor(c == Cursor::none ? SDL_DISABLE : SDL_ENABLE);
}

}  // namespace

// ---- 5. the factory -----------------------------------------------------------------------
Backend* createsdlbackend(std::string* why) {
  auto* b = new SdlBackend;
  if (!b->open(why)) {
    delete b;
    return nullptr;
  }
  return b;
}

}  // namespace plat
