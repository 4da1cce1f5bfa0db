// Translation of SDL2 keyboard and mouse codes into the layer's key codes, modifier flags and mouse states.
#include "platform/sdl/sdlkeys.h"

#include "platform/types.h"

namespace plat::sdl {

// Letters, digits and function keys are mapped by their offset in a run, the rest by the switch.
// SDL's letter codes are the lower-case ASCII values, so SDLK_c becomes 'A' + 2 = 'C'.
unsigned layerkey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<unsigned>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<unsigned>('0' + (key - SDLK_0));
  // Works because SDL numbers F1 to F12 consecutively: SDLK_F5 gives kKeyF1 + 4. F13 and up match
  // nothing below and come out as 0.
  if (key >= SDLK_F1 && key <= SDLK_F12) return kKeyF1 + static_cast<unsigned>(key - SDLK_F1);
  switch (key) {
    case SDLK_BACKSPACE: return kKeyBack;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyReturn;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_HOME: return kKeyHome;
    case SDLK_END: return kKeyEnd;
    case SDLK_INSERT: return kKeyInsert;
    case SDLK_DELETE: return kKeyDelete;
    // Left and right keys collapse into one code, so the side that was pressed is lost here.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kKeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kKeyControl;
    case SDLK_LALT:
    case SDLK_RALT: return kKeyAlt;
    case SDLK_MINUS: return '-';
    case SDLK_EQUALS: return '=';
    case SDLK_LEFTBRACKET: return '[';
    case SDLK_RIGHTBRACKET: return ']';
    case SDLK_SEMICOLON: return ';';
    case SDLK_QUOTE: return '\'';
    case SDLK_COMMA: return ',';
    case SDLK_PERIOD: return '.';
    case SDLK_SLASH: return '/';
    case SDLK_BACKSLASH: return '\\';
    case SDLK_BACKQUOTE: return '`';
    case SDLK_KP_0: case SDLK_KP_1: case SDLK_KP_2: case SDLK_KP_3: case SDLK_KP_4:
    case SDLK_KP_5: case SDLK_KP_6: case SDLK_KP_7: case SDLK_KP_8: case SDLK_KP_9:
      // SDL's keypad codes are not contiguous with 0..9: KP_1..KP_9 then KP_0.
      return key == SDLK_KP_0 ? '0' : static_cast<unsigned>('1' + (key - SDLK_KP_1));
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_MINUS: return '-';
    default: return 0;
  }
}

// The KMOD masks hold the left and right bits together, so either side sets the flag. Lock keys
// and the GUI key are dropped.
unsigned layermods(Uint16 mods) {
  unsigned m = 0;
  if (mods & KMOD_SHIFT) m |= kKeyModShift;
  if (mods & KMOD_CTRL) m |= kKeyModControl;
  if (mods & KMOD_ALT) m |= kKeyModAlt;
  return m;
}

// Shift and Ctrl travel in the same value as the buttons; the middle button and Alt are dropped.
unsigned layerbuttons(Uint32 buttons, Uint16 mods) {
  unsigned b = 0;
  if (buttons & SDL_BUTTON_LMASK) b |= kMouseLeft;
  if (buttons & SDL_BUTTON_RMASK) b |= kMouseRight;
  if (mods & KMOD_SHIFT) b |= kMouseShift;
  if (mods & KMOD_CTRL) b |= kMouseControl;
  return b;
}

bool typesviatext(unsigned key, unsigned mods) {
  // Shift alone does not end the test, since shifted characters still arrive as text.
  if (mods & (kKeyModControl | kKeyModAlt)) return false;
  // Enter, Esc, Tab and Backspace have no text input event: the layer makes
  // their characters from the key messages.
  if (key == kKeyBack || key == kKeyTab || key == kKeyReturn || key == kKeyEscape) return false;
  // Key 0, which layerkey gives for unknown keys, falls below 0x20 and yields false; 'A' (0x41)
  // passes.
  return key >= 0x20 && key < 0x100;
}

}  // namespace plat::sdl
