// The results-file sections of the spectral-IP and cylinder inversion: the
// data part with the "INVERSION RESULTS" header, and the iteration blocks with
// the Cole-Cole model and the calculated complex data.
#pragma once

#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "sip/colecole.h"

// One call of printressip.
struct PrintResSipCall {
  const char* path = nullptr;          // the results file, appended to
  int iteration = 0;                   // 0 or less: data part and header; 1 or more: block number
  const SurveyData* s = nullptr;       // title, unit spacing, array, xfirst, xloctype, per datum firstelec,
                                       // spacunits, nfac, ares (measured), ipdata (observed IP, V/V), sipre and
                                       // sipim (observed components), the remote electrodes, the IP unit and
                                       // parameters, cylflag, cylradius and iss
  const ModelGeometry* g = nullptr;    // nlayers, nblocks, nblay, zd, xblock or (cylinder and general array)
                                       // xblockf with its stride
  const ColeColeModel* model = nullptr;  // blocks: rho0, m, tau, c; the frequencies (nfreq, freq) and the
                                         // component mode (0 none, 1 in-phase and out-of-phase, 2 amplitude
                                         // and phase)
  int ipflag = 0;                      // 0 no IP values, else the IP type code (1 chargeability, 2 metal
                                       // factor, 3 percent frequency effect, 4 phase angle)
  float dipolefac = 0;                 // equatorial dipole-dipole: dipole length in unit spacings
  const float* calc = nullptr;         // blocks: mdata calculated apparent resistivities
  const float* datfac = nullptr;       // cylinder data: mdata factors, apparent resistivity / resistance
  const float* calcip = nullptr;       // blocks with IP values: mdata calculated IP values, V/V
  const float* calcre = nullptr;       // blocks with nfreq > 1: nfreq x mdata (frequency-major) calculated
  const float* calcim = nullptr;       // complex apparent resistivities, real and imaginary parts
  float rms = 0;                       // the driver's current misfit, a fraction
  float sipmisfit = 0;                 // blocks with IP values: the spectral-IP misfit
};

// Writes the data part and header as a new file (iteration 0 or less; it
// replaces an older file of the name only with the first whole block) or
// appends one iteration block (the file is cut back to its length before the
// call when a write fails). Lines end in CR LF.
// Returns 0, or 1 when the file cannot be opened or a write failed.
int printressip(const PrintResSipCall& c);
