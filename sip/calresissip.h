// Complex 2.5-D finite-element forward modelling of the surface model: the
// complex apparent resistivity of every datum at one frequency, from the
// complex conductivity of every mesh cell (mapxczlsip).
//
// The real modelling of forward/calresisfem.h in complex arithmetic: the same
// mesh, node numbering, element values and boundary condition, with these
// differences: the wavenumbers run from kmin to kmax with no adjustment for
// long separations; the boundary condition's reference depth is that of
// column 1 at the first electrode's row; every electrode pair is solved; the
// substitutions are in single precision; no Jacobian, no work file.
#pragma once

#include "forward/calresis.h"

// Result of femsip and calresissip when the work arrays cannot be had (every
// other failure is the positive row of a failed pivot).
constexpr int kFemSipNoMemory = -1;

// What the complex modelling reads of the common call c (the fields of
// forward/calresis.h, with dz the node depths as for calresisfem): remote,
// remcx, remcy, rempx, rempy; iss, firstcol, colstep, elecrow; nx, nz, dx, dz;
// for the apparent values meastype, firstelec, spacing, nfac, earray,
// gennelec, gengeofac, genelec, lineoffset, mdata; mainwnd (owner of the
// message boxes). Not sigma, appres nor anything of the Jacobian.
//   sigre, sigim  size (nx - 1)(nz - 1): conductivity of cell (c, r) at
//                 (c - 1) + (nx - 1)(r - 1), real and imaginary parts
//   appre, appim  out, size mdata: real and imaginary apparent values
// Uses the settings' kmin, kmax and nwavenum. Returns 0, or femsip's code; on
// a failure appre and appim hold 0.
int calresissip(const FwdCall& c, const float* sigre, const float* sigim, float* appre, float* appim);

// The modelling proper at nk wavenumbers from kmin to kmax (even in ln k).
//   vre, vim  out, iss x iss, column-major ((i, j) 1-based at (i - 1) +
//             iss (j - 1)): the potential at electrode j for a unit current at
//             electrode i; both triangles, not the diagonal
//   rre, rim  out, size 2 iss + 1: the potentials at electrodes 1 .. iss due to
//             the remote current electrode, then due to the remote potential
//             electrode, then the potential at the remote potential electrode
//             due to the remote current electrode; 0 where a remote electrode
//             is missing or cannot be placed on the mesh (c.remote 0: untouched)
// Returns 0; kFemSipNoMemory after the box "Insufficient memory for
// finite-element subroutine!."; the row of a failed pivot after the box
// "Error at node %d. ..."; the outputs are then untouched.
int femsip(const FwdCall& c, const float* sigre, const float* sigim, int nk, float kmin, float kmax, float* vre,
           float* vim, float* rre, float* rim);

// The beep and the box "Insufficient memory for finite-element subroutine!."
// (caption "Error Message", warning icon) owned by owner.
void femsipnomemory(plat::Window owner);
