// The work of one call of a cross-borehole display or inversion driver and
// the steps deconbor and deconbor4 share: work arrays, data weights, the
// screen lines, the homogeneous start model, the modelling record, the first
// forward modelling and the block sensitivities.
#pragma once

#include <string>
#include <vector>

#include "borehole/boreholemodel.h"
#include "borehole/calresisbor.h"
#include "borehole/elecnobor.h"
#include "invert/driverrun.h"
#include "invert/drivers.h"
#include "platform/memory.h"

inline constexpr const char* kBoreNoMemory = "Insufficient memory to\nprocess this data set.";

// One call's work: everything is released when it goes out of scope. The
// work arrays come from the work-buffer allocator, so that a call whose
// memory runs short ends with kBoreNoMemory.
struct BoreDriverRun {
  InversionRun& call;
  SurveyData& s;
  InversionSettings& set;
  BoreholeElectrodes e;
  BoreholeModel m;
  int mdata = 0, nblocks = 0;
  float misfit = 0;
  int textrow = 8, lineheight = 16;
  plat::WorkBuffer<int> c1, c2, p1, p2;  // mdata: 1-based electrode numbers of each datum
  plat::WorkBuffer<float> geofac, weight, calc, resid, geocorr;  // mdata
  plat::WorkBuffer<float> model, blockdamp;                      // nblocks
  plat::WorkBuffer<float> zeros;                                 // isstop: surface depths of the check
  plat::WorkBuffer<float> sigma;                                 // mesh cells: their conductivities
  explicit BoreDriverRun(InversionRun& c) : call(c), s(*c.data), set(c.settings), e(boreholeelectrodes(*c.data)) {}
};

// Draws text at x 8 on the next line of the main window.
void screenline(BoreDriverRun& r, const std::string& text);
std::string strfmt(const char* format, int a, int b = 0);
// The per-datum and per-block arrays; false when memory is short.
bool allocate(BoreDriverRun& r);
// buf holds n copies of value; false (buf empty) when the memory cannot be had.
template <class T>
bool takebuffer(plat::WorkBuffer<T>& buf, size_t n, T value) {
  if (!buf.allocate(n)) return false;
  for (size_t k = 0; k < n; ++k) buf[k] = value;
  return true;
}
// The beep and the box of a call whose work memory ran short.
void nomemory(const BoreDriverRun& r);
// With invvariable not 0: 1 / |value|, or 1 / (mean |value| + |value|) when
// the smallest |value| is 0.001 or less.
void dataweights(BoreDriverRun& r);
// When the main window is in front: cleared, then the mode line and, unless
// only the mode line is asked for, the counts of data, blocks and electrodes.
void statuslines(BoreDriverRun& r, const char* modeline, bool counts);
// Every block at the start resistivity after the last datum, the calculated
// values and residuals of that model, and its misfit (mean |relative
// residual| for resistance data, else the RMS of the log residuals).
void startmodel(BoreDriverRun& r);
// The modelling record of resistivities resist with the Jacobian request.
BoreholeForward modelling(BoreDriverRun& r, const float* resist, int jacreq);
// The first forward modelling (none in the block-layout mode, where only
// the cells are filled): with fixed regions and log data the unit model
// first, for a correction per datum; with rho0scale and neither, the
// correction rho0 / calculated. False on a stop, a modelling failure or
// short memory (reported); jacobian tells whether the JacobianFile of the
// start model was written; *shortmemory tells the last cause apart.
bool firstmodelling(BoreDriverRun& r, bool& jacobian, bool rho0scale, bool* shortmemory = nullptr);
// The block sensitivities of the start model into call.blocksens (2 x
// nblocks), avgsens and senscomputed 1 when saved.
void sensitivities(BoreDriverRun& r, bool jacobian);
// Progress windows shown and flags cleared, and the end of every run: the
// windows hidden, or with keependline left showing the end line of a run
// from the menus (as borenotice says).
void boreentry();
void boreexit(bool keependline = false);
// The notice at the end of an inversion run that made iter iterations
// (itertime 1-based, seconds of each): the shared completion notice with
// their total time, and the seconds of the stretch a stop cut short
// (stopseconds, as runseconds takes them), worded by how the run ended;
// nothing without an iteration, unless a stop ended the set-up. True when
// the notice is the status line that ends a run from the menus.
bool borenotice(const BoreDriverRun& r, int iter, const double* itertime, RunEnd end, double stopseconds);
// The geometric factors; on a vanishing one the beep and its message, false.
bool geofactors(BoreDriverRun& r);
// Where the electrode checks show positions in metres and their message: the
// run's line, its measured values and owner, with the caller's text buffer.
ElectrodeCheckReport electrodereport(const BoreDriverRun& r, char* msg, size_t msgsize);
