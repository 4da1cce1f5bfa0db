// What deconsip's stages hand to the section drawers: the drawers
// themselves (replaceable, so that a test can record what they are given),
// the levels of a range of values, the sections of a cylinder and the
// Cole-Cole model sections.
#pragma once

#include "draw/draw.h"
#include "invert/driverrun.h"

// The drawers of the stages: plotsections (reached through drawrunsections),
// plotsip and plotcyl.
extern int (*sipsectionsdrawer)(const SectionSet& s);
extern int (*sipcolecoledrawer)(const SipSections& s, int* nexty);
extern int (*sipcylinderdrawer)(const CylSection& s, const CylPixels& out);

// run.nlevels levels by the rule type (kLinearLevels, kLogLevels) over the
// range of the n values.
void siplevels(const DriverRun& run, int n, const float* values, int type, float* levels);

// One section of a cylinder model in the main window.
struct SipCylinderDrawing {
  const char* title = nullptr;     // the title line (default: the data set's title)
  const char* caption = "";        // unit text under the colour bar
  const char* label = "";          // above the section, with the iteration line
  const float* values = nullptr;   // nblocks
  const float* levels = nullptr;   // run.nlevels
  int iteration = 0;               // above 0: the label and the iteration line
  float error = 0;                 // the misfit as the iteration line shows it
  int top = 0, height = 0;         // pixels
};
// Draws it; the y below it. A section with an iteration line starts at
// sipcylindertop when d.top is above it, its bottom where d puts it.
int sipcylindersection(DriverRun& run, const SipCylinderDrawing& d);
// The least top y (pixels) at which a cylinder section of the run's model,
// `height` pixels high, keeps its iteration line (written above its highest
// electrode mark) clear of the title line at y = 1; 0 without a model.
int sipcylindertop(const DriverRun& run, int height);

// The misfit a cylinder's resistivity section shows: the RMS error in
// percent of the logarithmic differences of the measured and the present
// calculated values (logrmspercent), the figure the Cylindrical Sections
// Window works out for the same iteration from the results file. The run's
// own misfit (rmslog) may be weighted, robust or of the values themselves.
float sipcylindermisfit(const DriverRun& run);

// The cylinder model values as the one section of the main window, coloured
// in equal steps over their range, with the iteration and the misfit of
// sipcylindermisfit.
void sipdrawcylinder(DriverRun& run, const float* values, const char* caption, int iteration);

// The Cole-Cole model params [tau | c | m | rho0] (nblocks each) in the
// cleared main window under "<title> - SIP model": tau over logarithmic
// levels, c and m over linear ones; a line's three sections of tau, c and m,
// a cylinder's sections of tau and c. The iteration and the spectral-IP
// misfit (a fraction) label the first section of a cylinder and the last of
// a line.
void sipdrawcolecole(DriverRun& run, const float* params, int iteration, float misfit);
