// The iterations of the cross-borehole inversion (deconbor4): the first
// normal equations, the resistivity step of every iteration with its damping
// trial, step reduction and line search, and the normal equations of the
// next iteration. Each piece with a result gives kOk to go on and 1 when the
// iterations end there; r.road then says how (kRoadEnd, kRoadStop or
// kRoadCheck after calculated values that stayed non-positive: the end of the
// inversion; kRoadError: the run ends without trailer).
#pragma once

#include <cstdint>

#include "borehole/bore4run.h"
#include "borehole/borestep.h"
#include "draw/draw.h"

struct NormEqJob;

// The memory budget of the storage plan: the budget less 524,288 bytes,
// never negative.
int64_t borebudget();

// The arrays of the iterations; false (after the memory box, r.road
// kRoadError) when they cannot be had.
bool bore4arrays(Bore4DriverRun& r);

// The first normal equations at the storage level, from the right-hand side
// of the start model's residuals; then, unless the user stopped, the data
// part of the results file, fmarq = dampinit, the status "Inversion" and the
// range limit's reference.
int bore4firstnormeq(Bore4DriverRun& r);

// The data part of the results file (r.iter 0) or the block of iteration
// r.iter (print4). kOk, or 1 when it could not be written: the run ends
// without trailer (kRoadError).
int bore4results(Bore4DriverRun& r);

// What a forming of normal equations gave: kOk with the matrix in memory
// where the solve wants it (r.matrixready), or the end it leads to. The
// storage level becomes the job's.
int boreformed(Bore4DriverRun& r, const NormEqJob& j, int code);

// A stop noticed now: its moment kept for the time the notice reports, the
// box "Inversion terminated by user!" when box is set, and the end of the
// iterations (kRoadStop). Returns 1.
int bore4stop(Bore4DriverRun& r, bool box = true);

// The normal equations of the next iteration at the storage level (level 1
// goes on at 2 without room for its matrix): the clock restarts first.
int bore4nextnormeq(Bore4DriverRun& r);

// Forward modelling of model into calc (times the correction per datum)
// through the modelling seam. With jacpath the Jacobian is asked for into
// that file, and *jacobian tells whether it was written. A stop inside the
// modelling shows "Inversion terminated by user!"; another failure beeps and
// shows the modelling's error message; a stop request afterwards ends the
// inversion silently.
int boreforward(Bore4DriverRun& r, const float* model, float* calc, const char* jacpath = nullptr,
                bool* jacobian = nullptr);

// The misfit of calc (its residuals into resid); percent -1 when a
// calculated value is not positive.
float boremisfit(const Bore4DriverRun& r, const float* calc, float* resid, float* percent);

// What the damped solve works on: the resistivity step's files, weights,
// filter and start model, or the IP step's.
struct BoreSolveInputs {
  const double* rhs = nullptr;       // nblocks
  const float* fval = nullptr;       // the flatness filter
  const int* frow = nullptr;
  const int* fcol = nullptr;
  const float* model = nullptr;      // nblocks: the model the step starts from
  const char* jacfile = "";
  const char* hessfile = "";
  int robust = 0;                    // the robust data switch and its weights (mdata)
  const float* weights = nullptr;
  const float* extradamp = nullptr;  // nblocks: damping weight of each block
  bool ip = false;                   // chargeabilities: linear roughness, no range limit, and the
                                     // marqoccam switch at level 5 also in the first solve
};
// The resistivity step's inputs.
BoreSolveInputs boreresistivityinputs(const Bore4DriverRun& r);
// The damped solve of in with damping into dx; trial: the second solve of
// the damping trial. A stop shows "Inversion terminated by user!"; a failed
// solve its report; both end the iterations.
int boresolve(Bore4DriverRun& r, float damping, float* dx, bool trial, const BoreSolveInputs& in);
// The resistivity step's solve from the model of the start of the iteration.
int boresolve(Bore4DriverRun& r, float damping, float* dx, bool trial);

// What the step rules (borehole/borestep.h) look at now.
BoreStepState borestepstate(const Bore4DriverRun& r);

// The listing of the present non-positive values (name: negres3.txt or
// negres4.txt, in the buffer folder beside the JacobianFile) and its box.
void listnegative(const Bore4DriverRun& r, const char* name);

// The range limit's reference: the geometric mean of the model, or from the
// second iteration with reftype 1 the model itself.
void borereference(Bore4DriverRun& r);

// One iteration's resistivity step: data cutoff, start copies, robust
// filter, reference, solve, clamped update, damping trial, step reduction.
int bore4step(Bore4DriverRun& r);
// The line search of the step (when the rules ask for it).
int bore4linesearch(Bore4DriverRun& r);
// J x change per datum (t, mdata) from the Jacobian file jacfile: whole at
// storage levels 1 and 2, else in blocks of rows. A failure is reported and
// ends the run (kRoadError).
int borejacobianproduct(Bore4DriverRun& r, const char* jacfile, int64_t rows, const float* change, float* t);

// The drawing scale and place of the model section in the main window.
void boresectionscale(Bore4DriverRun& r);
// The model section of the present iteration: the main window cleared, the
// data-set title, levels by the contour setting over the model's range.
void drawboresection(Bore4DriverRun& r);
// The same section of the resistivities (ip false) or of the IP model in
// the output IP type, on levels over its own range.
void drawboresection(Bore4DriverRun& r, bool ip);
// The section drawing; tests put a recorder in its place.
extern int (*boresectiondrawer)(const BoreholeSection& s, int* nexty);

// The questions after an iteration (outside batch mode unless said): more
// iterations at the limit, convergence (also in batch mode, where it ends
// silently), the model check, and the redraw of the section when an answer
// changed a setting. kOk to go on, 1 when the inversion ends (kRoadEnd).
int bore4questions(Bore4DriverRun& r);

// The end of an iteration: the Jacobian type of the trailer after
// iteration 1, the iteration's block in the results file (without IP data),
// the section, its misfit and time, a stop request, and the questions.
int bore4enditeration(Bore4DriverRun& r);

// ---- the IP step (data with IP values), after the resistivity step ----
// The IP damping of the iteration: ipdamp x fmarq, or with optdamp 1 the
// carried one.
float boreipdamping(int optdamp, float ipdamp, float fmarq, float carried);
// The carried IP damping after a damping trial: 0.55 x itself, at least
// ipdamp x dampmin; at that floor with filtertype 1 the floor x 0.975^iter.
float boreipcarried(float carried, float ipdamp, float dampmin, int filtertype, int iter);
// Rows of the IP Jacobian the line search reads at once from a budget of
// bytes: (budget / 4) / mdata - 4, nblocks / 2 when that exceeds nblocks,
// and at least one.
int64_t boreiplinerows(int64_t budget, int mdata, int nblocks);
// The IP Jacobian file of the present IP model (its parameters 2p as chain
// factors) from the JacobianFile and the values of the resistivity model
// (r.calc) and of the IP-affected one (rhoip): whole at storage levels 1
// and 2, else 64 rows at a time. kOk, or 1 with the run ending after the
// memory report or a file failure.
int boreipjacobian(Bore4DriverRun& r, const float* rhoip);
// The right-hand side (rhs, nblocks) of the IP residuals with the fixed IP
// data cutoff, and unless incomplete_solve is above 1 the IP normal
// equations at the storage level in the IP Hessian file; weights (mdata)
// receive the robust data weights. kOk, or 1 when the run ends.
int boreipnormeq(Bore4DriverRun& r, double* rhs, float* weights);
// The IP step of iteration r.iter: the IP misfit under the new
// resistivities, the IP Jacobian and normal equations, the damped solve for
// the change of p = sqrt(m), its damping trial, golden step and line search,
// then the iteration's block with IP values, the IP section and the IP
// misfit of the iteration. kOk, or 1 when the iterations end.
int bore4ipstep(Bore4DriverRun& r);

// The iterations from the first normal equations on, until niter or 30
// iterations, N, Esc or a failure.
void bore4iterate(Bore4DriverRun& r);
