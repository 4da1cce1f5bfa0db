// The Jacobian side of the finite-element modelling call: its storage plan,
// the preparation of its buffers, the handling of each wavenumber's source
// potentials and the conversion into the JacobianFile.
//
// The finite-element Jacobian is not built yet: a request for it is
// withdrawn (the call gives the Jacobian request back as 0) and the modelling
// computes the apparent resistivities alone.
#include "forward/femrun.h"

void FemRun::jacplan() {}

int FemRun::jacprepare() {
  jac = false;
  return 0;
}

float* FemRun::jaccoefbuffer() { return nullptr; }

int FemRun::jacbegin(int /*j*/) { return 0; }

int FemRun::jackeep(int /*i*/, const float* /*v*/) { return 0; }

void FemRun::jacclose() {}

int FemRun::jacstep(int /*j*/) { return 0; }

int FemRun::jacfinish(int code) { return code; }
