// The run state of the cross-borehole inversion driver (deconbor4) and the
// steps of its set-up that stand on their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "borehole/borerun.h"
#include "borehole/borestorage.h"
#include "invert/driverrun.h"
#include "platform/memory.h"

struct Bore4DriverRun : BoreDriverRun {
  using BoreDriverRun::BoreDriverRun;
  std::string resultpath;      // the results file chosen for the inversion
  bool filestarted = false;    // the data part started the results file: later sections append to it
  plat::WorkBuffer<float> surfx, surfz, borex;  // electrode positions after settopodist
  float meanelevation = 0;     // the mean elevation settopodist removed (0 without topography)
  int robustdata = 0;          // the L1 data norm of the first iteration (invvariable above 0)
  int jactype = 0;             // this run's Jacobian type (1 with a robust constraint)
  int filtertype = 0;          // this run's filter type: the setting's, 1 with the robust model constraint
  float fmarq = 0;             // damping factor of the next solve
  float rhscutoff = 0;         // data cutoff of the right-hand side: 10 x datacutoff, lowered later
  float ipdatacutoff = 0;      // 10 x datacutoff, fixed
  float ipmodelcutoff = 0;     // 10 x modelcutoff, fixed
  bool jacobian = false;       // the set-up's modelling wrote the JacobianFile
  BoreStoragePlan storage;     // the storage level (lsqmethod) and whether the matrix stays in memory

  // With IP data: chargeability per block, its square root (the IP
  // parameter), calculated IP per datum and the IP misfit.
  plat::WorkBuffer<float> ipmodel, iproot, ipcalc;
  float ipmisfit = 0;
  // The IP step: its residuals (observed - calculated IP), the IP damping
  // carried from one iteration to the next, and each iteration's IP misfit
  // in the output IP type (1-based, for the trailer).
  plat::WorkBuffer<float> ipresid;
  float ipdamping = 0;
  std::array<float, 31> itermisfitip{};

  // The flatness filter (capacity 6 n entries, rows n + 1) and its IP copy.
  plat::WorkBuffer<float> fval, fvalip;
  plat::WorkBuffer<int> fcol, fcolip, frow, frowip;
  int fcap = 0;

  // In memory as the storage level allows: the Jacobian (m n + 1 floats) and
  // the packed normal equations (n (n + 1) / 2 + 1 doubles).
  plat::WorkBuffer<float> jacmem;
  plat::WorkBuffer<double> normeq;
  bool matrixready = false;    // normeq holds the undamped matrix (a solve factorises it)

  // The iterations.
  DriverRoad road = kRoadEnd;  // how the iterations ended
  int iter = 0;                // iterations started
  int blockswritten = 0;       // iteration blocks written whole into the results file (iter is
                               // raised before its block is written)
  float misfitstart = 0;       // the misfit at the start of the iteration
  bool negative = false;       // a calculated value was not positive in this iteration
  float percent = 0;           // the misfit in percent; -1 while a calculated value is not positive
  uint32_t clock = 0;          // tick count when the iteration's clock started: the start of the
                               // inversion for the first (moved on by the time the save dialog was
                               // open), later the last restart after an iteration's bookkeeping
  double stopseconds = -1;     // seconds from clock to the moment a stop was noticed (bore4stop), which
                               // no entry of itertime holds; -1 while no stop was noticed
  plat::WorkBuffer<double> rhs;                    // n: right-hand side
  plat::WorkBuffer<float> robustweight;            // m: weights of the robust data norm (calrhs)
  plat::WorkBuffer<float> reference;               // n: reference resistivities of the range limit
  plat::WorkBuffer<float> modelstart, calcstart;   // the model and its values at the start of the iteration
  plat::WorkBuffer<float> change;                  // n: the step in ln rho
  std::array<float, 31> itermisfit{};              // 1-based: misfit after each iteration
  std::array<double, 31> itertime{};               // 1-based: seconds of each iteration
  bool settingschanged = false;  // a question of this iteration changed a setting: the section is redrawn

  // Where the model section stands in the main window (secscale).
  int sectionleft = 0, sectiontop = 0;
  float sectionscale = 1;
  // The section's contour levels: linear and logarithmic levels follow each
  // iteration's model; the user's levels are asked for once and then kept,
  // so that no dialog stops the iterations after the first.
  std::array<float, 32> sectionlevels{};
  bool sectionlevelschosen = false;
};

// The electrode numbers of every datum (c1, c2, p1, p2), the surface
// electrodes seen at depth 0; the count of misplaced electrodes (the first
// reported), 0 when all were found.
int boreelectrodes(Bore4DriverRun& r);

// The IP start model: every block at the mean |ipdata| (0.0001 when the mean
// is not above it), its square root as the parameter, that mean as the
// calculated IP of every datum; the IP misfit is the mean |d - mean| with
// the robust data norm, else the root mean square. False when the arrays
// cannot be had.
bool boreipstart(Bore4DriverRun& r);

// Damping beside the boreholes (boredamp above 0): in every layer x 2.0 for
// the blocks whose edge is a borehole, x 1.4 for the next ones out, for every
// borehole in turn: on the blocks' damping weights, or on damp (nblocks).
void boreholedamping(const BoreDriverRun& r, float* damp);
inline void boreholedamping(BoreDriverRun& r) { boreholedamping(r, r.blockdamp.data()); }

// The storage level from the memory budget and the flatness filter with its
// IP copy. False when the run ends here (its cause reported).
bool storageandfilter(Bore4DriverRun& r);
