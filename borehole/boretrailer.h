// The trailer of the cross-borehole driver's results file: what deconbor4
// appends after its last block when an inversion reaches its end (the
// iteration limit, a user stop, No to a question, convergence in a batch
// run, non-positive calculated values). Runs that end through a failure
// write none.
//
// In order: the topography lines the display window reads back (the mean
// elevation the electrode preparation removed), the block sensitivities when
// they were computed, the summary of the settings (shared with the surface
// drivers' trailer), then, after at least one iteration, the error
// statistics of the final model with one line per datum and the iteration
// times. A run stopped before its first iteration writes the settings only.
#pragma once

#include "data/survey.h"
#include "state/inversionsettings.h"

// One call of printtrailerbor.
struct BoreTrailerCall {
  const char* path = nullptr;              // the results file
  int startsfile = 0;                      // 1: the run wrote no data part (stopped before its first
                                           // iteration): the trailer starts a new file, which never
                                           // takes the place of the name
  const SurveyData* s = nullptr;           // unitspac, xfirst, tflag, mdata; per datum nelec, the electrode
                                           // positions (unit spacings, x from xfirst), ares and ipdata; the
                                           // IP type parameters (ipparam1, ipparam2, ipscale)
  const InversionSettings* set = nullptr;  // the run's settings, datacutoff as the run adjusted it
  int nblocks = 0;                         // model blocks
  float meanelevation = 0;                 // tflag above 0: the mean elevation the run's settopodist removed

  // The driver's copies, as the run left them.
  int filtertype = 0;   // flatness filter type in force
  int jactype = 0;      // Jacobian type as the forward modelling left it after iteration 1
  float convlimit = 0;  // convergence limit, percent (as RmsDiaBox left it)
  int iptype = 0;       // 0 no IP; else the output IP type of chgtoip (1 chargeability .. 4 phase angle)

  // Results of the run.
  int iter = 0;                      // iterations done; 0 leaves out the statistics and the time table
  const double* itertime = nullptr;  // size iter + 1, 1-based: seconds of iteration k
  const float* iterrms = nullptr;    // size iter + 1, 1-based: misfit of iteration k, fraction
  const float* iterrmsip = nullptr;  // with IP: size iter + 1, 1-based: IP misfit of iteration k, IP type
  const float* residual = nullptr;   // size mdata: residuals of the final model as calrms left them
  const float* calc = nullptr;       // size mdata: calculated values of the final model
  const float* calcip = nullptr;     // with IP: size mdata, calculated chargeabilities, V/V
  int senscomputed = 0;              // 1 when the block sensitivities of the final model were computed
  const float* blocksens = nullptr;  // size 2 x nblocks: sensitivity of each block, then its uncertainty, percent
  float avgsens = 0;                 // their average
};

// Appends the trailer to the results file in one opening. Result: 0 when it
// was written whole; 1 when the file could not be opened or a write failed,
// with the bytes already written left in place (the topography and
// sensitivity lines the display window reads come first).
int printtrailerbor(const BoreTrailerCall& c);
