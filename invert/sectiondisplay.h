// The sections a surface run draws into the main window: the measured
// pseudosection before the inversion starts, and after every iteration the
// measured and calculated pseudosections with the model section of the
// current model. Every drawing of a run goes through drawrunsections, so the
// title, the layout, the levels and the value conversions are the same at
// the start, at the end of each iteration and in the final report.
#pragma once

#include <array>

#include "invert/driverrun.h"

struct SectionSet;  // draw/draw.h

// What one drawing shows. The values of a section that is not shown are not
// read.
struct RunSections {
  std::array<int, 3> shown{};       // 1 = shown: measured, calculated, model
  const char* title = nullptr;        // the data title line (default: the run's)
  const float* measured = nullptr;    // mdata observed values (default: the data set's first)
  const float* calculated = nullptr;  // mdata calculated apparent resistivities
  const float* model = nullptr;       // nblocks model resistivities, ohm.m
  int iteration = 0;                  // the model section's title line
  float misfit = 0;                   //   "Iteration %d RMS error = ..." (a fraction; IP: as shown)
  int iptype = 0;                     // 0 apparent resistivities; else IP values of this type in ipunit
  const char* ipunit = "";
  float* levels = nullptr;            // contour levels, which an overflowing section replaces
                                      // (default: the run's)
  int ndisp = 0;                      // sections counted for the legends (0: three when the data have
                                      // pseudosections, else one)
  int (*drawer)(const SectionSet&) = nullptr;  // what draws the set (default: plotsections)
};

// Draws the sections into the main window of the run (run.call.hwnd and
// hdc), which the caller has cleared: under the data title (" - Initial
// data set" added for a time-lapse set, with " (%d missing readings left
// out)" when its first data set has such, " - Resistivity" for kalvrn8 with
// IP values), laid out for three sections when the data have pseudosections
// (earray2 non-zero) and for the model section alone otherwise, with the
// run's levels. With remote electrodes and exact geometric factors the
// apparent resistivities are shown under the other geometric factor.
// Reverse pole-dipole data are drawn apart from the forward ones. The model
// section shows the blocks (dispset.modeldisplay set) or the contours of the
// block values. The levels are what.levels, else run.levels (a section that
// overflows its segment list replaces them). Nothing is drawn when the plotting positions
// are missing or the work storage of the drawing cannot be had.
void drawrunsections(DriverRun& run, const RunSections& what);

// The sections of the current model: run.sectionopt, the calculated values
// a.calc, the model a.model, iteration run.iter with misfit run.rmslog.
void drawcurrentsections(DriverRun& run);

// The sections of kalvrn7's IP stage: observed and calculated apparent
// chargeabilities and the chargeabilities of the blocks, all in mV/V, with
// the IP iteration and its misfit. Nothing before the stage has its arrays.
void drawipstagesections(DriverRun& run);

// The IP sections of kalvrn8 after its IP step: observed, calculated and
// model IP values in the data set's IP type, coloured in equal steps over
// their own range (the model values, widened to the observed and calculated
// ones when more than the model section is shown) without touching the
// resistivity levels; titled with " - I.P.", the iteration and the IP misfit of its
// results block.
void drawkalvrn8ipsections(DriverRun& run);

// Gives the run its drawing of the sections (run.drawsections): the end of
// every iteration, the redraw after a question and the final report call it.
void installsectiondrawing(DriverRun& run);
