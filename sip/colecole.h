// The Cole-Cole model of a spectral-IP inversion and its complex data: the
// response of one block, its derivatives, normalised apparent values and the
// misfit of complex data.
#pragma once

#include <vector>

// The spectral-IP model: four Cole-Cole parameters per block and the
// frequencies of the data. All parameters stay positive (the inversion updates
// their logarithms).
struct ColeColeModel {
  int nblocks = 0;
  std::vector<float> rho0;  // DC resistivity, ohm.m
  std::vector<float> m;     // chargeability, V/V
  std::vector<float> tau;   // time constant, s
  std::vector<float> c;     // frequency exponent
  int nfreq = 0;            // 1 to 32
  std::vector<float> freq;  // Hz
  int componentmode = 0;    // above 0: amplitude and phase, else in-phase and out-of-phase
};

// The response rho(w) = rho0 [1 - m (1 - 1 / (1 + (i w tau)^c))] at frequency
// f (Hz; f <= 0 gives the DC value), computed in long double and stored as
// float. Returns Re rho; writes Im rho, the amplitude, the phase in
// milliradians (-1000 arctan(Im / Re), one-argument arctangent) and the
// complex conductivity sigre = Re / A^2, sigim = -Im / A^2.
float colecole(float rho0, float m, float tau, float c, float f, float* im, float* amp, float* phase,
               float* sigre, float* sigim);

// The response with its partial derivatives, in the order of the derivative
// routine's out-values.
struct ColeColeDerivs {
  float im = 0, amp = 0, phase = 0;
  float dre_dtau = 0, dre_dc = 0;
  float dim_dtau = 0, dim_dc = 0;
  float damp_dtau = 0, damp_dc = 0;
  float dphase_dtau = 0, dphase_dc = 0;
  float dre_dm = 0, dim_dm = 0;
  float dre_drho0 = 0, dim_drho0 = 0;
};

// As colecole, with the derivatives of Re, Im, amplitude and phase by tau and
// c, and of Re and Im by m and rho0. At f <= 0 only dre_drho0 is not 0 (1).
float colecolederiv(float rho0, float m, float tau, float c, float f, ColeColeDerivs* d);

// Normalises mdata x nfreq absolute complex apparent values (frequency-major,
// datum d at frequency k at k mdata + d) by the DC apparent resistivity of
// each datum: nre = 1 - re / rhodc, nim = -im / rhodc.
void chargesip(int mdata, const float* re, const float* im, float* nre, float* nim, const float* rhodc,
               int nfreq);

// The residuals obs - calc of complex data, the mdata x nfreq real parts
// (frequency-major) then the imaginary parts, into resid (2 mdata nfreq);
// returns the RMS misfit sqrt(S / (2 mdata nfreq)) as a fraction, 0 when the
// sum of squares S is not positive.
float calrmsip(int mdata, int nfreq, const float* obsre, const float* obsim, const float* calre,
               const float* calim, float* resid);
