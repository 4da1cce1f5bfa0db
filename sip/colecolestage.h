// deconsip's spectral-IP stage: a Cole-Cole model per block fitted to the
// normalised complex apparent resistivities of every frequency, starting
// from the resistivity and chargeability models of the earlier stages and
// the best of 48 uniform (tau, c) trial models.
//
// Sections of the stage, each callable on its own (the tests step through
// them): the set-up with the DC response and Jacobian, the grid, the
// preparation of the iterations, one iteration, and the whole stage.
#pragma once

#include "invert/driverrun.h"
#include "sip/colecolework.h"

// What a section of the stage leaves for the next.
enum SipStageStep : int {
  kSipGoOn = 0,    // the next section follows
  kSipEnded = 1,   // the stage ends (a failure it reported, a question, N, the limit)
};

// The iteration block's data part, the arrays, the model [tau | c | m | rho0]
// (tau and c 0.1 and 0.2 until the grid, m from run.ip.ipchg, rho0 from
// run.a.model), the damping, the DC response (w.rhodc) with its Jacobian in
// the JacobianFile, and the normalised observed values.
int sipstagesetup(SpectralWork& w);

// The 48 uniform trial models; every block gets the (tau, c) of the best,
// whose response is modelled again.
int sipgrid(SpectralWork& w);

// The DC Jacobian as d rho_a / d rho_block, the misfit, the damping, the
// group weights, the one-group and two-group flatness filter, the limit.
int sipprepare(SpectralWork& w);

// The one-group flatness filter of the resistivity model made block-diagonal
// for w.ninvert groups (all group factors 1). 0, or the builder's failure.
int sipbuildfilter(SpectralWork& w);

// One iteration: Jacobian, solve, step length, results block, schedule of
// the groups, damping and the stop rules.
int sipiteration(SpectralWork& w);

// The stage: set-up, grid, iterations; the models go back to run.a.model
// (rho0) and run.ip.ipchg (m), the misfit to run.sipmisfit, and the IP
// Jacobian work file is emptied and deleted however the stage ended. 0 when
// the final sections follow; 1 when a work array could not be had (the run
// ends on the error road).
int spectralstage(DriverRun& run);
