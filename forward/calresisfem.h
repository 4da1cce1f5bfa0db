// Finite-element 2.5-D forward modelling: the apparent resistivity of every
// datum for the current model on the mesh of linear triangles (two per cell),
// with remote electrodes and distorted (topography) meshes, and on request
// the Jacobian matrix.
//
// Mesh numbering: node (column c, row r), both 1-based, is (c - 1) nz + r,
// column by column, row 1 at the ground surface; cell (c, r) lies between
// node columns c, c + 1 and rows r, r + 1. Lengths in unit electrode spacings.
#pragma once

#include "forward/calresis.h"

// The common call of forward/calresis.h, with these differences: dz holds the
// depth of every node (size nx nz, column by column: node (c, r) at
// (c - 1) nz + r - 1), not row spacings; remote, remcx, remcy, rempx, rempy
// describe the remote electrodes; elecrow gives each electrode's node row.
// Raises the process priority for the call when the settings ask for it.
// Results: 0; 113 stopped by the user; 1 memory or work-file failures
// ("Insufficient memory!.", or the conversion's texts); 2 a pivot that is
// not positive ("Error in calculating potential values!") or a failing
// Jacobian routine ("Error in calculating partial derivatives!"); potinvk's
// code. Every non-zero result is followed by "Error %d in calresfem2d" and
// an 8-second wait. With the Jacobian requested and result 0 the
// JacobianFile holds nblocks rows of mdata float32 values (d ln rho_a /
// d ln rho_block, or with meastype other than 0 the raw value times
// jacfactor over the block resistivity); c.jacreq comes back 0 when the
// Jacobian was withdrawn (too little memory or disk: the plan's messages), or
// with result 1 when the potentials go to disk and the Jacobian routine's
// records cannot be had. A call that keeps the potentials on disk sorts its
// own copies of the data arrays by their smallest electrode (about 24 bytes
// per datum, 48 for the general array, taken from the Jacobian routine's
// budget); the caller's arrays are never written, and appres and the
// JacobianFile come back in the caller's order.
int calresisfem(FwdCall& c);

// The modelling proper: sepmax of the pair table, the path of the element
// coefficient work file, the x of every node column (size nx, 0-based, x[0] =
// 0) and the number of wavenumbers. c.jacreq comes back 0 when the Jacobian
// was withdrawn. Results as calresisfem.
int calresfem2d(FwdCall& c, int sepmax, const char* coefpath, const float* xnode, int nwavenum);

// Wavenumbers of the finite-element modelling (size nw, 0-based): k[0] =
// kmin (kmin x 30 / sepmax when sepmax is above 45), k[nw - 1] = kmax, and
// between them evenly spaced in ln k, with ln k[0] and the step rounded to
// single precision and the exponent summed in long double; dk[i] = k[i + 1] -
// k[i] (i < nw - 1) and the trapezoid weights w, both in single precision.
void femwavenumbers(float kmin, float kmax, int nw, int sepmax, double* k, float* dk, float* w);
