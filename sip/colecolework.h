// The working state of deconsip's spectral-IP stage and the complex forward
// modelling of a trial Cole-Cole model.
//
// The model lives in run.a.sipmodel: 4 n values [tau | c | m | rho0] (n =
// nblocks, each group in block order), then the best model of the iteration
// from 4 (n + 1). The data are F = nfreq frequencies of m = mdata datum
// points, frequency-major (datum i at frequency k at k m + i); a complex
// vector of them holds its F m real parts and then its F m imaginary parts.
#pragma once

#include <functional>

#include "invert/driverrun.h"
#include "platform/memory.h"

// Offsets of the four groups in a model vector (times nblocks).
enum SipGroup : int { kSipTau = 0, kSipC = 1, kSipM = 2, kSipRho0 = 3 };

struct SpectralWork {
  explicit SpectralWork(DriverRun& r) : run(r) {}
  DriverRun& run;
  int n = 0, m = 0, nf = 0;     // blocks, datum points, frequencies
  bool cylinder = false;

  plat::WorkBuffer<float> obs;       // 2 F m: observed normalised components
  plat::WorkBuffer<float> norm;      // 2 F m: normalised calculated components (run.a.sipcalc the raw ones)
  plat::WorkBuffer<float> resid;     // 2 F m: obs - norm
  plat::WorkBuffer<float> saved;     // 6 F m: raw, normalised and residuals of the best model of the iteration
  plat::WorkBuffer<float> rhodc;     // m: calculated DC apparent resistivity of the resistivity model
  plat::WorkBuffer<float> dcjac;     // n x m, parameter-major: d rho_a / d rho_block of the resistivity model
  plat::WorkBuffer<float> jac;       // 4 n x 2 F m, parameter-major: the spectral-IP Jacobian
  plat::WorkBuffer<float> previous;  // 4 n: the model at the start of the iteration
  plat::WorkBuffer<float> change;    // 4 n: change of ln of the inverted values
  plat::WorkBuffer<float> weight;    // 4 n: group weights w1 .. w4
  plat::WorkBuffer<float> reference; // 4 n: mean of ln of each group
  plat::WorkBuffer<float> ones;      // 4 n: 1.0
  plat::WorkBuffer<double> rhs;      // 4 n
  plat::WorkBuffer<double> normeq;   // 4 n (4 n + 1) / 2: packed normal equations
  plat::WorkBuffer<float> fval;      // 4 (filter entries): the block-diagonal flatness filter
  plat::WorkBuffer<int> fcol;
  plat::WorkBuffer<int> frow;        // 4 n + 1
  plat::WorkBuffer<float> rhore, rhoim;  // n: complex block resistivities at one frequency
  plat::WorkBuffer<float> sigre, sigim;  // mesh cells: complex conductivities (surface data)

  int ninvert = 2;        // groups inverted (2, 3, 4)
  int filterentries = 0;  // entries of the one-group filter
  int limit = 9;          // iteration limit
  float rms = 0;          // misfit of the present model
  float best = 0;         // best misfit of the iteration
  float fmarq = 0, floor = 0;
  int failedfreq = 0;     // 0-based frequency of the last failed modelling

  float* model() { return run.a.sipmodel.data(); }
  float* bestmodel() { return run.a.sipmodel.data() + 4 * static_cast<size_t>(n + 1); }
};

// The stage's arrays for run (sizes from run and the data set); false when
// one cannot be had (nothing is reported).
bool sipallocate(SpectralWork& w);

// The trial modelling seam: given the label of the call (0 the set-up and
// the grid, 1 .. 7 the calls of an iteration as the diagnostic file numbers
// them) and the misfit the modelling gave, the misfit the stage takes.
// Empty: the modelling's own.
extern std::function<float(int label, float rms)> sipmisfithook;
// The trial modelling seam: called before the modelling of each frequency
// (0-based) of the call label; a non-zero result stands for a failed
// modelling of that code, except kSipModelLeftOut, which leaves the
// modelling out (the frequency keeps the values it had). Empty: the
// modelling runs.
extern std::function<int(int label, int freq)> sipmodelhook;
constexpr int kSipModelLeftOut = -1000;

// Per-frequency progress of the modelling: called with a frequency (0-based).
using SipFreqProgress = std::function<void(int freq)>;

// The complex forward of the model params (4 n): per frequency the Cole-Cole
// response of every block, the complex modelling (cylinder: calresfemcylsip
// with the run's sign; else mapxczlsip and calresissip), into run.a.sipcalc;
// then the normalised response (chargesip with w.rhodc), the residuals and
// w.rms (through sipmisfithook). progress is called before the modelling of
// each frequency, modelled after it. 0, or the modelling's failure code (w.rms
// and the response then undefined; w.failedfreq names the frequency).
int sipforward(SpectralWork& w, const float* params, int label, const SipFreqProgress& progress = nullptr,
               const SipFreqProgress& modelled = nullptr);

// The response, normalised response and residuals saved with the best model
// of the iteration, and put back.
void sipsaveresponse(SpectralWork& w);
void siprestoreresponse(SpectralWork& w);
