// The inversion command (501) and its three pieces that other commands share: the model set-up, the topography preparation and the driver dispatch.
//
// Sections: 1 the drivers, 2 the shared pieces, 3 the command.
#pragma once

#include <functional>
#include <vector>

#include "borehole/deconbor.h"
#include "borehole/deconbor4.h"
#include "data/survey.h"
#include "frame/mainframe.h"
#include "frame/sctransform.h"
#include "invert/drivers.h"
#include "platform/memory.h"
#include "sip/deconsip.h"
#include "state/inversionsettings.h"

// ---- 1. the drivers ---------------------------------------------------------------------

// The driver a data set goes to.
enum class DriverChoice { kalvrn7, kalvrn8, deconsip, deconbor4, deconbor };

// The first matching row: cross-borehole data to deconbor4; data without IP
// values (not spectral IP, not a cylinder, no reference model) to kalvrn7;
// spectral-IP data, cylinder data and a reference model to deconsip;
// time-lapse data with IP values to kalvrn7 (its time-lapse inversion and
// then its IP stage: kalvrn8 would keep only the first series); other data
// with IP values to kalvrn8.
DriverChoice choosedriver(const SurveyData& s, int boreflag, const InversionSettings& set);

// The drivers the dispatch calls. Tests replace any of them with a recorder.
struct InversionDrivers {
  std::function<int(InversionRun)> kalvrn7 = &::kalvrn7;
  std::function<int(InversionRun)> kalvrn8 = &::kalvrn8;
  std::function<int(InversionRun)> deconsip = &::deconsip;
  std::function<int(InversionRun)> deconbor4 = &::deconbor4;
  std::function<int(InversionRun)> deconbor = &::deconbor;  // two boreholes: the model-block and sensitivity displays only
};
extern InversionDrivers inversiondrivers;

// ---- 2. the shared pieces -------------------------------------------------------------------

// Lays the model of the current surface data set out into modelgeom:
// setmodelgen for general-array data without an arrangement, the sorted
// set-up for data with reverse pole-dipole points, else Setmodel. Returns
// the result, also kept in dataset.layoutstatus (0 laid out).
int modelsetup(plat::Window w);

// Entries of each work array of the sorted set-up for a data set of mdata
// points and ntimes series: max(mdata, 150), times ntimes from two series on.
int sortedsetupsize(int mdata, int ntimes);

// The level table the sorted set-up lays the model out from: copies of the
// first electrodes, spacings and n factors of data with reverse pole-dipole
// points, sorted into levels by the pseudodepth of |n| and within a level by
// first electrode, every level of one spacing and one |n| (forward and
// reverse points of one geometry share a level). The data set itself keeps
// its order. False when the arrays cannot be had (after the message);
// nlevels is capacities.maxlev or more after the level sort reported too
// many levels.
struct SortedLevels {
  plat::WorkBuffer<int> first, spac, counts;
  plat::WorkBuffer<float> nfac;
  int nlevels = 0;
};
bool sortedlevels(const SurveyData& s, SortedLevels& out, plat::Window w);

// Lays a cross-borehole data set out anew (setmodelbor4hook) and checks the
// datum count: too few datum points for the blocks (allowmore 0), more
// blocks than the memory's datum capacity, or a failed layout give the
// message ("...for halfsize option!" with boremodel 1, which is then
// cleared) and layoutstatus 1. Returns layoutstatus. The message is a box,
// in a batch run a status line with a pause: no box waits there.
int boreholelayout(plat::Window w);

// Refreshes the working topography of topo and the working electrode
// positions elecx, elecz from the kept copies and removes the trend, for
// tcal 2 to 5 (3: water over topography, no trend removal); asks whether to
// use the topography when the data set has some and tcal is 0 (Yes: tcal
// 2). For tcal 1 and 5 the Schwarz-Christoffel map is made into map first
// (scforinversion); it is cleared otherwise. usefem becomes 1 with
// topographic modelling.
void preparetopography(const SurveyData& s, InversionSettings& set, TopographyState& topo, std::vector<float>& elecx,
                       std::vector<float>& elecz, ScMap& map, plat::Window w);

// The Schwarz-Christoffel map of the topography for an inversion (sctransform
// with the electrodes' progress on the status line when foreground), and its
// failures: an electrode beyond the topography gets a beep and the box
// kScOutsideText; positions that do not increase get the advice of
// topoerrmsg when foreground, else the message dialog of a batch job. After
// any failure tcal is 2.
ScOutcome scforinversion(InversionSettings& set, TopographyState& topo, std::vector<float>& elecx,
                         std::vector<float>& elecz, ScMap& map, plat::Window w, bool foreground);

// Builds the driver call of the current data set and calls the driver that
// choosedriver names (the keyboard focus goes to w first, except for
// borehole data). Afterwards a results file, when one was given, becomes
// recentfile and its folder outputdir. Returns the driver's result (0 when
// the driver is not there).
int dispatchdriver(plat::Window w);

// Builds the driver call of the current data set and calls the driver c
// (the keyboard focus goes to w first, except for borehole data). Returns
// the driver's result (0 when the driver is not there).
int calldriver(DriverChoice c, plat::Window w);
// As calldriver, with the call record changed by adjust just before the
// call (the display commands' sensitivity-only and block-layout runs).
int calldriver(DriverChoice c, plat::Window w, const std::function<void(InversionRun&)>& adjust);

// ---- 3. the command ---------------------------------------------------------------------------

// "Least-squares inversion" (501).
void invertcommand(plat::Window w);
