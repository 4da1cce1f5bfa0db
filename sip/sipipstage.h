// The IP stage of deconsip: after the resistivity stage, with its resistivity
// model held fixed, a chargeability m is fitted to every block through the
// parameter p = sqrt(m). A block of resistivity rho and chargeability m acts
// as rho / (1 - m), so a datum's apparent chargeability is
// m_a = 1 - rho_a,dc / rho_a,ip: rho_a,dc the resistivity stage's calculated
// value (run.a.calc), rho_a,ip that of the model of effective resistivities.
//
// What the stage leaves for the stages after it: the IP model in run.ip
// (ipchg, ippar, calcip, resid; startpar = p0), the IP iterations made in
// run.ipiterations, the IP misfit in run.rmslog (and run.ipmisfit, with one
// entry per iteration in run.ip.iterrms), the values of its last display in
// run.a.ipobsshown, ipcalcshown and ipmodelshown (mV/V) with run.levels, and
// run.questionasked set when the iteration-limit dialog was shown last.
#pragma once

#include "invert/driverrun.h"

// Iterations of the stage before the user is asked for more.
constexpr int kSipIpIterations = 4;

// The stage, for data with IP values (iptype above 0) or spectral-IP data
// (sipform above 0); other data pass through it untouched. The robust data
// constraint is off from here to the end of the run. Returns kOk when the
// run goes on to the spectral-IP stage (sipform above 0) or else to the
// final sections; 1 when it leaves its stages here: run.road kRoadStop goes
// straight to the final sections (a user stop), kRoadError to the cleanup
// (a failure, reported). The IP work files are gone in every case.
int sipipstage(DriverRun& run);

// The forward modelling of the effective resistivities effres (nblocks) into
// appres (mdata): the cylinder modelling in the data's scale (times datfac,
// with the run's sign), or the finite-element modelling of the surface
// mesh. The modelling's result (0, 113 stopped, another value a failure).
int sipipforward(DriverRun& run, const float* effres, float* appres);

// The IP Jacobian of the present IP model into jacobian (nblocks rows of
// mdata, parameter-major): the resistivity JacobianFile turned by the chain
// factor 2p of every block and the factor of every datum (rho_a,dc /
// rho_a,ip)^2, or with values fitted directly rho_a,dc / (g rho_a,ip^2), g
// the datum weight that the resistivity Jacobian carries. ratio gets
// sum |J_ip| / sum |J|. kOk, or the result of loadjacob.
int sipipjacobian(DriverRun& run, float* jacobian, double& ratio);
