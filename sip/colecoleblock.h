// The spectral-IP stage's results-file sections, display, stop test and end.
#pragma once

#include "sip/colecolework.h"

// The spectral-IP data part and "INVERSION RESULTS" header (iteration 0),
// with the misfit the IP stage ended with. 0, or 1 when it was not written.
int sipdatapart(SpectralWork& w);

// The iteration block of run.iter (every iteration writes one), and the
// model drawn when the sections are shown (showsections 1, earray2 not 0,
// invvariable not 1). 0, or 1 when the block was not written.
int sipiterationblock(SpectralWork& w);

// True when the user asked for the next stage (N) or to stop (the run then
// takes the stop road to its final sections).
bool sipstopasked(DriverRun& run);

// The model back where the later sections read it: rho0 into run.a.model,
// m into run.ip.ipchg, the misfit into run.sipmisfit.
void sipfinish(SpectralWork& w);
