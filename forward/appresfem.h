// Apparent resistivity of every datum from the node potentials of the
// finite-element modelling (pair table or full electrode matrix), with the
// terms of remote electrodes, and the placement of remote electrodes on the
// surface nodes of the finite-element mesh.
#pragma once

// Datum description as in forward/appres.h (firstelec, spacing, nfac; general
// array: gennelec, gengeofac, genelec).
//
// Remote values rv (size 2 iss + 1, 0-based): rv[e - 1] the potential at
// electrode e for a unit source at the remote current electrode C2,
// rv[iss + e - 1] the same for the remote potential electrode P2, rv[2 iss]
// the potential between the two remote electrodes; 0 where one is missing.
// They are used when remote is 1 or more (pole-pole, pole-dipole and the
// general array with 2 or 3 electrodes).
//
// The value of a datum is factor x dV for meastype 1, else K x dV with the
// geometric factor K of its array type (b: offset of the potential line of the
// equatorial dipole-dipole array). Electrodes outside 1..iss read potential 0.

// From PairPotentials (pairpot size npairs + 1, 1-based, located by
// pairoffset; pairs more than sepmax apart read 0); out size mdata.
void calappmodfem(int remote, const float* rv, int iss, float factor, int meastype, const int* pairoffset,
                  const float* pairpot, float* out, int mdata, const int* firstelec, const int* spacing,
                  const float* nfac, int earray, float b, const float* gengeofac, const int* gennelec,
                  const int* genelec, int sepmax);

// From an iss x iss electrode matrix (element (i, j) at (i - 1) + iss (j - 1),
// both triangles filled); the equatorial dipole-dipole array reads its pair
// from offsetmat, of the same layout. With tracing on it traces the array type
// and, for the dipole-dipole array, the four potentials of every datum.
void calappmod(float factor, int meastype, const int* genelec, int remote, const float* rv, int iss,
               const float* pairmat, const float* offsetmat, float* out, int mdata, const int* firstelec,
               const int* spacing, const float* nfac, int earray, float b, const float* gengeofac,
               const int* gennelec);

// Places a remote electrode on the surface node columns of a mesh whose
// electrode e sits in 0-based column ne - 1 + (e - 1) nodesper.
//   lastcol  nodex - 1 (the last 0-based column)
//   xremote  x of the remote electrode, unit spacings from electrode 1
//   x1       x of node column ne in xcol
//   xcol     size nodex, 0-based: x of every node column
//   nodes    out: count (0, 1 or 2) followed by that many 0-based columns
//   weights  out: one weight per column (linear interpolation, sum 1)
// A target within 0.1 of a column sits on it (moved one column aside when a
// survey electrode is there); between columns it takes both neighbours, or
// the one that carries no survey electrode. A column below 4 or above
// lastcol - 3 gives count 0.
void elecnode(int ne, int nodesper, int iss, int lastcol, float xremote, float x1, const float* xcol, int* nodes,
              float* weights);

// Places C2, and for placement type 4 (pole-pole) P2 too, with elecnode.
// nodelist (6 ints): [count of C2, C2's node numbers, count of P2, P2's node
// numbers], node number nodez x column + 1 (the surface node of the 0-based
// column); weights (4 floats): C2's, then P2's. nc2 and np2 get the counts.
void remotenodes(int nodesper, int iss, int placetype, int ne, int nodez, int nodex, const float* xcol, float xc2,
                 float xp2, int* nodelist, float* weights, int& nc2, int& np2);
