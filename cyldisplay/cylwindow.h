// The Cylindrical Sections Window's procedure: creation, the first and every later paint, resize, keys, closing and destruction.
#pragma once

#include "platform/types.h"

// Procedure of the window class "ChildWind2" (menu "DisplayWindow", shared
// with the Display Sections Window). Its state is the program-wide cylwin.
plat::LResult ChildWndProc2(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);
