// The IP stage of kalvrn7: after the resistivity iterations, with the
// resistivity model they found held fixed, a chargeability is fitted to every
// model block so that the apparent chargeabilities of the model match the
// observed IP values. A block of resistivity rho and chargeability m acts as
// rho / (1 - m) under the IP effect, so a datum's apparent chargeability is
// m_a = 1 - rho_a / rho_a,ip, where rho_a is the apparent resistivity of the
// resistivity model and rho_a,ip that of the model of effective resistivities.
#pragma once

#include "invert/driverrun.h"

// Most IP iterations of one stage, whatever niter says.
constexpr int kMaxIpIterations = 30;

// The stage, for a kalvrn7 run whose data carry IP values and whose
// iterations ended normally (run.road kRoadEnd); otherwise nothing. Sets
// iptransform to 0 and ipdamp to 1.0 for the rest of the program run, and
// appends one IP block per IP iteration to the results file. A user stop or
// the Next key ends the stage and the trailer follows; a failed solve or
// forward modelling ends the run on the error road.
void ipstage(DriverRun& run);

// The starting chargeability of every block: the mean of the observed
// values taken in whole numbers (the running sum truncated after every
// addition, divided by count in integer division), 0 when negative.
float ipstartvalue(int count, const float* observed);

// Turns the resistivity Jacobian (nblocks rows of mdata values,
// parameter-major, the derivatives of ln rho_a by ln rho) into the IP
// Jacobian in place: the entry of datum i times (rho_a(i) / rho_a,ip(i))^2.
void ipjacobian(int nblocks, int mdata, float* jacobian, const float* appres, const float* appresip);
