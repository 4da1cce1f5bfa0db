// The inversion results file of the surface drivers: its data part, header,
// iteration blocks and sequential time-series sections.
//
// The data part with the header starts the file: it is written to a new
// file beside it that replaces any older file of the name only once the
// first iteration block follows it whole. From then on every writer opens
// the file, appends and closes it, so the file is readable up to the last
// block at any moment. The data part is the data set written back in the
// survey data file's grammar (positions at their mid-points, values as the
// data file gave them), followed by the header ("INVERSION RESULTS", the
// starting misfit and the model size). Lines end in CR LF.
//
// Each iteration block (or sequential section) is formatted in memory and
// appended in one write: when that write fails the file is cut back to its
// length before the call, so a reader never meets a torn block.
//
// Results of both writers: 0 when everything was written; 1 when the file
// could not be opened or a write failed. The driver ends the run (without
// trailer) on 1.
#pragma once

#include "data/survey.h"
#include "forward/modelgeometry.h"

// Time-series modes of printres.
enum : int {
  kTimeSimultaneous = 0,  // every series in each block, one RMS line per series
  kTimeSequential = 1,    // blocks of the first series only
  kTimeSection = 3,       // a "SEQUENTIAL TIME SERIES INVERSION" section of series 2..ntime
};

// One call of printres (runs of kalvrn7).
struct PrintResCall {
  const char* path = nullptr;        // the results file
  const SurveyData* s = nullptr;     // data set of the run: title, array, unitspac, xfirst, positions,
                                     // observed values (ares), remote electrodes (farflag, farcopy,
                                     // farexact, gfactor), dipole length, general-array electrodes,
                                     // xloctype, halfspac, water level (welev), time unit and tsec
  const ModelGeometry* g = nullptr;  // nlayers, nblocks, nblay, zd, boundaries (xblock; xblockf for
                                     // the general array) with their stride
  int iteration = 0;                 // 0: data part and header; 1 or more: block or section number
  int ntime = 1;                     // time series of the run, 1 .. s->ntime
  int tsmode = kTimeSimultaneous;    // with ntime above 1: one of the modes above
  int timeconstr = 0;                // header with ntime above 1: 0 none, 1 damped, 2 smoothness,
                                     // 3 robust smoothness
  float rms = 0;                     // RMS error of series 1 as a fraction (header: of the starting model)
  const float* rmslater = nullptr;   // size ntime - 1, 0-based: RMS errors of series 2 .. ntime, fractions
                                     // (simultaneous blocks and sections)
  const float* calc = nullptr;       // blocks: size ntime x mdata, series-major; calculated apparent
                                     // resistivities, ohm.m
  const float* model = nullptr;      // blocks: size ntime x nblocks, series-major; model resistivities, ohm.m
};
int printres(const PrintResCall& c);

// One call of printresip (runs of kalvrn8 and deconsip; a single series).
struct PrintResIpCall {
  const char* path = nullptr;        // the results file
  const SurveyData* s = nullptr;     // as for printres, and the observed chargeabilities (ipdata of series
                                     // 1), the IP unit, the two IP parameters and ipscale
  const ModelGeometry* g = nullptr;  // as for printres
  int iteration = 0;                 // 0: data part and header; 1 or more: block number
  int iptype = 0;                    // IP values written: 0 none, 1 chargeability, 2 metal factor,
                                     // 3 percent frequency effect, 4 phase angle
  int absmisfit = 0;                 // blocks with IP: 1 the IP misfit is the mean absolute difference,
                                     // 0 the root mean square
  float rms = 0;                     // RMS error as a fraction (header: of the starting model)
  const float* calc = nullptr;       // size mdata: calculated apparent resistivities, ohm.m (with IP also
                                     // in the header, for the starting model's IP misfit)
  const float* calcip = nullptr;     // with IP: size mdata, calculated chargeabilities, V/V
  const float* model = nullptr;      // blocks: size nblocks, model resistivities, ohm.m
  const float* modelip = nullptr;    // blocks with IP: size nblocks, model chargeabilities, V/V
  float* ipmisfit = nullptr;         // out with IP (may be nullptr): the IP misfit written, in the unit of
                                     // the IP type (header: root mean square over the data)
};
int printresip(const PrintResIpCall& c);
