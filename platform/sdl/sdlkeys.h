// Translation of SDL2 keyboard and mouse codes into the layer's key codes, modifier flags and mouse states.
#pragma once

#include <SDL.h>

namespace plat::sdl {

// The layer's key code (kKey* or the unshifted character, letters upper
// case) of an SDL key; 0 for keys the layer does not know.
unsigned layerkey(SDL_Keycode key);
// kKeyMod* flags of SDL modifier state.
unsigned layermods(Uint16 mods);
// kMouse* flags of SDL button and modifier state.
unsigned layerbuttons(Uint32 buttons, Uint16 mods);
// True when the key types a printable character that arrives as SDL text
// input, so that the key message must not make a character of its own.
bool typesviatext(unsigned layerkeycode, unsigned layermods);

}  // namespace plat::sdl
