// What deconsip's IP stage shows and writes (sip/ only).
#pragma once

#include "invert/driverrun.h"

// The IP sections before the first IP iteration (a line only; the caller
// checks that the main window is in front): observed values, the starting
// model and its apparent chargeabilities in mV/V over linear levels, under
// the last resistivity iteration and its misfit, or that line of text when
// the sections are off.
void sipipfirstdisplay(DriverRun& run);

// The display after an IP iteration: the chargeability section of a
// cylinder, or the IP sections of a line (the text line when the sections
// are off), with the IP iteration and 1000 x its misfit.
void sipipshowiteration(DriverRun& run);

// The IP sections again, from the values of the stage's last display (mV/V)
// over the levels that display had, under iteration and misfit (as shown):
// a cylinder's chargeability section, a line's IP sections. False when the
// stage left no values to show.
bool sipipredraw(DriverRun& run, int iteration, float misfit);

// The iteration block of the IP iteration: printressip for a cylinder
// ("MODEL RESISTIVITY" with the chargeabilities), printresip for a line.
// 0, or 1 on the error road after "Disk error 8".
int sipipresultsblock(DriverRun& run);
