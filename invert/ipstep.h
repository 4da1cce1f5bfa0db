// The IP side of kalvrn8: the starting IP model, the IP-affected forward
// model and misfit, the IP step of every iteration (simultaneous method),
// the IP stage after the resistivity iterations (sequential method), and the
// pieces of the end of an iteration that concern the IP model.
//
// Sections: 1 the start and the measures, 2 the step and the stage, 3 the end
// of an iteration, 4 the rules of the step as pure functions (tested alone).
#pragma once

#include <functional>
#include <vector>

#include "invert/driverrun.h"

// ---- 1. the start and the measures --------------------------------------------------------
// True for a kalvrn8 run whose data carry IP values.
bool ipdata(const DriverRun& run);
// The starting chargeability: the mean of |observed IP| over m data, or
// floor when that mean is floor or less (the cross-borehole driver's floor
// is 0.0001).
float startingip(const SurveyData& s, int m, float floor = 0.001f);
// The IP model of the run: every chargeability at the starting value, its
// parameters, its calculated apparent chargeabilities (the same value) and
// their RMS misfit (root mean square also under the robust data constraint,
// as iteration 1 measures it). kOk, or 1 after the report of missing arrays.
int startipmodel(DriverRun& run);
// Forward model of the IP-affected blocks rho / (1 - chg) (the water layer at
// rwater / (1 - its chargeability)) into rhoip (mdata). kOk, or 1 with the
// road set (a stop: "Inversion terminated by user!"; a failure reported).
int ipforward(DriverRun& run, const float* chg, float* rhoip);
// Apparent chargeabilities ma = 1 - calc / rhoip and residuals against the
// observed values; the misfit (root mean square, or from iteration 2 the mean
// absolute residual under the robust data constraint).
float ipmeasure(const DriverRun& run, const float* rhoip, float* ma, float* resid);

// The beep and the report of an IP step without memory for its arrays: the
// box "Insufficient free memory for ..." (caption "Error Message"), or in a
// batch run the self-closing message dialog.
void ipmemorymessage(int batchjobs, plat::Window owner);

// ---- 2. the step and the stage ------------------------------------------------------------
// What follows the resistivity step in each iteration of kalvrn8: the
// Jacobian of the accepted resistivity model moved into the JacobianFile,
// the resistivity display, and with the simultaneous method the IP step.
// kOk, or 1 when the iterations end (run.road says how).
int afterresistivitystep(DriverRun& run);
// The IP step of the simultaneous method. kOk, or 1 when the iterations end.
int ipstep(DriverRun& run);
// The IP stage of the sequential method, after the resistivity iterations.
void sequentialipstage(DriverRun& run);
// The shared core of one IP step (forward model, transform, IP Jacobian,
// automatic damping, normal equations, robust filter, solve, update, damping
// trial). The step's start model and update stay in the step record for
// the step lengths that follow. kOk, or 1 when the step ends the iterations.
struct IpStepRecord {
  std::vector<float> chg0, par0;  // n: the start model of the step (after the transform)
  std::vector<float> ma0;         // m: its calculated apparent chargeabilities
  std::vector<float> dp;          // n: the update of the step (of its damping trial when that won)
  std::vector<float> rhoip;       // m: calculated values of the last IP-affected model
  std::vector<double> rhs;        // n: right-hand side of the step
  std::vector<float> weights;     // m: weights of the robust data constraint
  float startmisfit = 0;          // misfit of the start model
  float fmarqip = 0;              // damping factor of the step
};
int ipstepcore(DriverRun& run, IpStepRecord& w, bool sequential);

// ---- 3. the end of an iteration ------------------------------------------------------------
// The display after the IP step when the main window is in front.
void ipshowiteration(DriverRun& run);
// The results block of the iteration (printresip; none during the
// resistivity iterations of the sequential method), the IP sections or IP
// misfit line, and the iteration's IP misfit for the trailer. kOk, or 1 on
// the error road ("Disk error 8").
int ipwriteblock(DriverRun& run);
// Appends results block number (printresip with both models; kalvrn8, and
// deconsip's IP stage on surface data). kOk, or 1 on the error road after
// "Disk error 8".
int ipresultsblock(DriverRun& run, int number);
// The IP sections (showsections 1, main window in front) or the line
// "Iteration %d : IP RMS Error %6.2f" on the main window and status line.
void ipresultline(DriverRun& run);
// True when the sequential method goes on to its IP stage without asking.
bool ipautostage(const DriverRun& run);

// ---- 4. the rules of the step ----------------------------------------------------------------
// The damping trial runs with optdamp, or in iteration 2 with the robust
// model constraint.
bool iptrialwanted(int optdamp, int robustmodel, int iter);
// The damping of the trial: x 0.45 after a step that lowered the misfit, else x 1.9.
float iptrialdamping(float fmarqip, float rmslogip, float before);

// The step length of the line search to apply; 0 when the model stays.
struct IpLineCase {
  float xmin = 1, fmin = 0;    // the line search's step length and predicted misfit
  float rmslogip = 0;          // misfit of the present model
  float startmisfit = 0;       // misfit of the step's start model
  int iter = 1;
  int linesearch = 0;          // the setting
  float lsrmschange = 0;       // percent
};
float iplinestep(const IpLineCase& c);
// Whether the line search runs after the step (and the golden step).
bool iplinesearchwanted(float rmslogip, float startmisfit, int optdamp, int linesearch, int iter);
// The line-search model: start plus x dp with the bounds of the transform
// (linear m in 0 .. 0.9; log p free, m = e^p at most 0.9; square root p at
// most 0.9, m = p^2).
void iplinemodel(int iptransform, int n, const float* chg0, const float* par0, const float* dp, float x, float* chg,
                 float* par);
// The change that the convergence test of the main loop compares with
// convlimit, percent: the resistivity change, or with the simultaneous IP
// step the larger of it and the signed IP change.
float ipconvergencechange(float rmspre, float rmslog, float rmspreip, float rmslogip, bool withip);

// The trial steps of the sequential stage after the full step (misfit
// rmslogip against rmspreip). trial(a) models the start plus a x the update
// into the trial model and gives its misfit; adopt() makes the trial model
// the present one; restore() puts the start model back. Returns the factor
// on fmarq (0.5, 1 with optdamp, or 2.2 after the start model returned).
float ipsequentialtrials(float rmspreip, float& rmslogip, int optdamp, const std::function<float(float)>& trial,
                         const std::function<void()>& adopt, const std::function<void()>& restore,
                         const std::function<void(const char*)>& trace = {});
