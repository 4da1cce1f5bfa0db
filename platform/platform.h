// The platform layer: the one header program code includes for windows, drawing, dialogs and system services.
//
// Topic headers:
//   platform/types.h    handles, geometry, colours, message ids, key codes
//   platform/window.h   window classes, windows, the message queue, painting, focus, cursors
//   platform/draw.h     device contexts, pens, brushes, fonts, palettes, primitives, text, surfaces
//   platform/dialogs.h  dialog and menu tables, modal dialogs, controls, message boxes, file dialogs
//   platform/system.h   files, profile strings, disk, time, priority, programs, folders
//   platform/memory.h   total memory and work buffers
// This header adds the choice of backend at start.
#pragma once

#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/memory.h"
#include "platform/system.h"
#include "platform/types.h"
#include "platform/window.h"

namespace plat {

class Backend;
// Makes a backend; nullptr when it cannot run (no display). Why it cannot
// goes to *why.
using BackendFactory = Backend* (*)(std::string* why);

// Defined by the backend libraries.
Backend* createheadlessbackend(std::string* why);
#if defined(KAL_HAVE_SDL) && KAL_HAVE_SDL
Backend* createsdlbackend(std::string* why);
#endif

// Keeps the arguments and installs a backend: the headless one when
// KALVORIN_BACKEND is "headless" or the display one cannot start, else the
// display one. False only when no backend at all can run.
bool startwith(int argc, char** argv, BackendFactory headless, BackendFactory display);

// What the executables call first thing in main.
inline bool startup(int argc, char** argv) {
#if defined(KAL_HAVE_SDL) && KAL_HAVE_SDL
  return startwith(argc, argv, &createheadlessbackend, &createsdlbackend);
#else
  return startwith(argc, argv, &createheadlessbackend, nullptr);
#endif
}

// Name of the backend in use ("headless", "sdl", or "none" before startup).
const char* backendname();

// Ends the run: destroys remaining windows, removes the buffer folder and
// closes the backend. Also done at exit.
void shutdown();

}  // namespace plat
