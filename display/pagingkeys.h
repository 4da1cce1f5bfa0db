// The keys of the Display Sections Window: Esc and Q close it; Page Up and
// Page Down show the previous and next iteration, End and Home the next and
// previous time series, and R the display again.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

void displaykey(DisplayWindowState& w, plat::Window hwnd, unsigned key);
