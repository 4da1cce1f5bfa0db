// The levels of the difference pseudosection, which both display windows
// ask for in the same way.
#pragma once

#include "platform/types.h"

// The misfit range of the difference pseudosection and the y below its lines.
struct DifferenceRange {
  float min = 0, max = 0;
  int texty = 0;
};

// The levels of the difference pseudosection of mdata misfit values
// (resistivity or IP by ip): the message that they are asked for, their
// range written at (8, 8), and ContourNegBox with that range as the
// dialogs' range (dispset.contmin and contmax are put back afterwards). A
// file of levels falls back to linear levels; typed levels are asked for.
// Result: the number of levels in levels, 0 when the user gave up.
int choosedifferencelevels(plat::Window hwnd, plat::Dc hdc, int lineh, const float* misfit, int mdata, bool ip,
                           float* levels, DifferenceRange* range);
