// The diagnostic file of a failed complex cylinder modelling inside a
// spectral-IP iteration.
#pragma once

#include <string>

// Writes path ("wt") with the label line of the call (label 1 .. 7 as
// sip/sipstep.h numbers them; le the elements round the mesh, ne its rings;
// label 1 also freq) and one line per block of params ([tau | c | m | rho0],
// n each): number from 1, rho0, m, tau, c. 0, or 1 when it cannot be written.
int writecylsipfail(const std::string& path, int label, int le, int ne, float freq, const float* params, int n);
