// The Display Sections Window's procedure: creation, first paint, resize, closing, destruction and the dispatch of its commands.
#pragma once

#include "platform/types.h"

enum : int { kCmdQuitDisplay = 534, kCmdCylinderSections = 1538 };

// Procedure of the window class "DisplayWindow". The window's state is the
// program-wide displaywin; one such window exists at a time.
plat::LResult ChildWndProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);
