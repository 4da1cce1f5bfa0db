// The spectral-IP stage's results-file sections, display, stop test and end.
#pragma once

#include "sip/colecolework.h"

// The spectral-IP data part and "INVERSION RESULTS" header (iteration 0),
// with the misfit the IP stage ended with. 0, or 1 when it was not written.
int sipdatapart(SpectralWork& w);

// The iteration block of run.iter (every iteration writes one), after the
// model drawn when the sections are shown (showsections 1, earray2 not 0,
// invvariable not 1). 0, or 1 when the block was not written.
int sipiterationblock(SpectralWork& w);

// The iteration block of iteration for the model in run.a.sipmodel with the
// calculated components in run.a.sipcalc: rhodc the DC response they were
// normalised by (mdata), norm their normalised form, sipmisfit their misfit.
// Records the number in run.sipblocklast. 0, or 1 when it was not written.
int sipresultsblock(DriverRun& run, int iteration, const float* rhodc, const float* norm, float sipmisfit);

// The display of the set-up: levels in equal ratios over the measured
// apparent resistivities, one section shown (ndisp 1), the window cleared
// and, for a line, its measured pseudosection.
void sipshowmeasured(SpectralWork& w);

// The display after the modelling of frequency f (0-based) of a line: the
// window cleared, and the measured and calculated pseudosections of the
// amplitudes of that frequency (ndisp 2) over the set-up's levels.
void sipshowfrequency(SpectralWork& w, int f);

// True when the user asked for the next stage (N) or to stop (the run then
// takes the stop road to its final sections).
bool sipstopasked(DriverRun& run);

// The model back where the later sections read it: rho0 into run.a.model,
// m into run.ip.ipchg, the misfit into run.sipmisfit; the DC response and the
// normalised response go to run.a.sipdc and run.a.sipnorm.
void sipfinish(SpectralWork& w);
