// The iteration of a cylinder-model or spectral-IP results file that the Cylindrical Sections Window shows, with its chargeability and Cole-Cole tables.
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// Picks the iteration (0 asks in ChooseIterBox, or ChooseIterTimeBox for
// several time series, which proposes the file's iteration count nitfile)
// and fills the model, calculated and misfit tables of the window as
// cylreaditer does, the misfits of misfitkind (0 ratios, non-zero
// differences); rmsshown and rmsshown2 take the iteration's RMS error. A
// file of one series also gives the block chargeabilities (modelipval, in
// V/V: the file's mV/V values over 1000), the IP RMS error (rmsipshown)
// and, when it holds Cole-Cole parameters (sipform above 0), tauval and
// cval. Returns the iteration shown.
int readitersip(CylWindowState& w, plat::Window hwnd, int misfitkind, int iteration);
