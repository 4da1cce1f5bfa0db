// The SDL2 backend: one resizable window that shows the layer's screen and feeds keyboard, text and mouse input into its queue.
//
// Sections: 1 interrupt handling, 2 the backend, 3 events, 4 the factory.
//
// The layer composes its whole screen (every window, dialog, menu and box)
// itself; this backend only copies that picture into the window surface, so
// what a user sees is exactly the layer's pixels. Video only, no audio.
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
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;
constexpr uint32_t kPresentInterval = 15;  // ms between presents while messages flow
constexpr int kWaitSlice = 50;             // ms; waits are sliced to notice interrupts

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

 private:
  void close();
  void handle(const SDL_Event& e);
  void resized(int width, int height);
  void checkinterrupt();

  SDL_Window* window_ = nullptr;
  SDL_Cursor* cursors_[4] = {};
  uint32_t lastpresent_ = 0;  // tick count of the last present
  bool presented_ = false;
  bool skipped_ = false;       // a present was refused since the last one
  bool handledsigint_ = false;
};

bool SdlBackend::open(std::string* why) {
  // Our own SIGINT handling (section 1) instead of SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  int width = kDefaultWidth, height = kDefaultHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
  }
  window_ = SDL_CreateWindow("kalvorin", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window_) {
    if (why) *why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GetWindowSize(window_, &width, &height);
  setscreensize(width, height);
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
  SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
  if (!s || !pixels) return;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  int w = std::min(width, s->w), h = std::min(height, s->h);
  const SDL_PixelFormat* f = s->format;
  bool xrgb = f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF;
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    uint8_t* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
    if (xrgb) {
      // Layer pixels are 0x00BBGGRR; the usual X11 surface wants 0x00RRGGBB.
      uint32_t* dst = reinterpret_cast<uint32_t*>(row);
      for (int x = 0; x < w; ++x) {
        uint32_t c = src[x];
        dst[x] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      }
    } else {
      for (int x = 0; x < w; ++x) {
        uint32_t c = src[x];
        uint32_t v = SDL_MapRGB(f, getr(c), getg(c), getb(c));
        std::memcpy(row + static_cast<size_t>(x) * f->BytesPerPixel, &v, f->BytesPerPixel);
      }
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_UpdateWindowSurface(window_);
}

void SdlBackend::resized(int width, int height) {
  // The layer's screen is the window; the main window keeps filling it.
  setscreensize(width, height);
  if (Window mw = mainwindow()) {
    if (iswindowvisible(mw)) movewindow(mw, 0, 0, width, height, true);
  }
  skipped_ = true;
}

void SdlBackend::checkinterrupt() {
  if (g_interrupts == 0) return;
  if (g_interrupts > 1) std::exit(kInterruptExit);
  if (!handledsigint_) {
    handledsigint_ = true;
    postquitmessage(kInterruptExit);
  }
}

// ---- 3. events --------------------------------------------------------------------------
void SdlBackend::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      inputclose();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        inputclose();
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        resized(e.window.data1, e.window.data2);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        skipped_ = true;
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
    case SDL_TEXTINPUT: {
      // UTF-8 to Latin-1; characters outside Latin-1 are dropped.
      const unsigned char* t = reinterpret_cast<const unsigned char*>(e.text.text);
      for (size_t i = 0; t[i];) {
        unsigned ch = t[i];
        if (ch < 0x80) {
          inputchar(ch);
          ++i;
        } else if ((ch & 0xE0) == 0xC0 && t[i + 1]) {
          unsigned cp = ((ch & 0x1F) << 6) | (t[i + 1] & 0x3F);
          if (cp < 0x100) inputchar(cp);
          i += 2;
        } else {
          ++i;
          while (t[i] && (t[i] & 0xC0) == 0x80) ++i;
        }
      }
      break;
    }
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
    if (SDL_WaitEventTimeout(&e, slice)) {
      handle(e);
      while (SDL_PollEvent(&e)) handle(e);
      return true;
    }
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

// ---- 4. the factory -----------------------------------------------------------------------
Backend* createsdlbackend(std::string* why) {
  auto* b = new SdlBackend;
  if (!b->open(why)) {
    delete b;
    return nullptr;
  }
  return b;
}

}  // namespace plat
