// File commands of the Cylindrical Sections Window: reading another results file (520) and saving the contour values (208).
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

enum : int { kCmdCylReadResults = 520, kCmdCylSaveContours = 208 };

// 520: a results file chosen in the open dialog is read and set up; the
// file shown before becomes w.recentfile and the folder of the new one
// w.startoutdir. Nothing is drawn; the window is invalidated (also after
// Cancel).
void cylreadresults(CylWindowState& w, plat::Window hwnd);

// 208: the contour levels of the sections last drawn (w.contsec, w.nclass)
// in the colour mode's contour value file of the data folder, no name asked.
void cylsavecontours(CylWindowState& w, plat::Window hwnd);
