// Finite-element modelling of a cylinder with ring electrodes: the element
// matrices, the node adjacency, the real modelling with its Jacobian and the
// complex (spectral-IP) modelling.
//
// The cylinder is infinitely long; one 2-D problem per axial wavenumber k is
// solved on the cross-section (radius 1), whose surface is insulating:
// (K + k^2 M) u = source, with 8-node serendipity quadrilaterals for the ring
// blocks and two linear triangles per sector of the central disk. The mesh
// is that of elemnodes and cylcorners (sip/cylmodel.h): s = 2N sectors, t = R
// rings, s (3t - 1) + 1 nodes, block s (j - 1) + k the element of sector k in
// ring j. Coordinates of an element come in the mesh's (y, x) order, as
// cylcorners keeps them: the element's local xi runs with the angle and eta
// outwards, which keeps det J positive in that frame.
//
// Sections: 1 elements, 2 adjacency, 3 the modelling calls.
#pragma once

#include <cstdint>

#include "platform/types.h"

// ---- 1. elements ---------------------------------------------------------------------------

// The 5-point Gauss-Legendre rule on [-1, 1]: abscissas x and weights w.
void gausspts5(float x[5], float w[5]);

// The serendipity shape functions of one point of an 8-node element.
struct Quad8Shape {
  double n[8];            // shape values
  double dxi[8], deta[8]; // derivatives by xi and eta
  double jac[2][2];       // J: row 0 by xi, row 1 by eta; column 0 the first coordinate
  double inv[2][2];       // J^-1
  double g[2][2];         // the metric J^-T J^-1
};

// Shape functions at (xi, eta) of the element with node coordinates (p, q)
// in the local order (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1),
// (1, -1), (1, 0). Returns det J (the inverse and the metric are left 0 when
// it is 0).
double shapequad8(const float p[8], const float q[8], double xi, double eta, Quad8Shape* out);

// Stiffness K_ab = integral of grad N_a . grad N_b and mass M_ab = integral of
// N_a N_b of the element (8 x 8 each, row-major, symmetric), by 5 x 5 Gauss
// points.
void elemmat(const float p[8], const float q[8], double k[64], double m[64]);

// The 4 x 4 matrix (row-major, symmetric) of a central sector with k2 = k^2:
// nodes (arc midpoint, centre, corner at the near ray, corner at the far
// ray), triangles (1, 2, 3) and (4, 2, 1), each adding (b_a b_b + c_a c_b) /
// (4A) + k^2 A / 12 (A / 6 on the diagonal).
void sectormat(const float p[4], const float q[4], double k2, double out[16]);

// ---- 2. adjacency ------------------------------------------------------------------------------

// The nodes sharing an element with each node of the mesh of s sectors and t
// rings (the 8 nodes of a ring element, the 4 of a central sector), each row
// in increasing node order without the node itself: xadj (neqns + 1 entries,
// 1-based positions into adjncy), adjncy node numbers. With adjncy null only
// xadj is filled. Returns the number of entries (xadj[neqns] - 1).
int64_t nodeadj(int s, int t, int* xadj, int* adjncy);

// ---- 3. the modelling calls --------------------------------------------------------------------

// Results of the modelling: 0; kCylNoMemory when a work array cannot be had
// ("Insufficient memory!."); kCylFileError when a work file cannot be written
// or read back; a count of entries outside the envelope ("Error in envij
// quad" / "Error in envij tri"); the row of a failed factorisation ("Error in
// envfac" / "Error in envfac sip"). Every failure is shown in a box "Error
// Message" with the warning icon before the call returns.
constexpr int kCylNoMemory = -1;
constexpr int kCylFileError = -2;

// Wavenumbers of the modelling (per unit cylinder radius).
constexpr int kCylWaves = 15;

// k (size kCylWaves) geometric from n 0.03 0.0625 to n 16.5 0.0625.
void cylwavenumbers(int n, double* k);

// One modelling call.
struct CylForward {
  int* elec = nullptr;            // out (real modelling), 4 mdata: C1, C2, P1, P2 of every datum,
                                  // wrapped round the ring (cylelecfem); 0 for an absent electrode
  float* factor = nullptr;        // mdata: per-datum factors (the real modelling sets kCylFactor)
  const char* jacpath = nullptr;  // the JacobianFile
  int jacreq = 0;                 // 1: also compute and save the Jacobian (real modelling)
  int mdata = 0, nblocks = 0;
  const int* x = nullptr;         // mdata: first electrode of every datum
  const int* a = nullptr;         // mdata: spacing
  const float* nf = nullptr;      // mdata: n factor
  float cylradius = 1;            // in the data's length unit
  int perspacing = 2;             // blocks per electrode spacing
  int n = 0;                      // ring electrodes N
  int array = 0;                  // internal array type
  const float* nodex = nullptr;   // s (3r - 1) + 1 node coordinates (cylcorners)
  const float* nodey = nullptr;
  int s = 0, r = 0;               // sectors (2N) and rings
  plat::Window mainwnd = nullptr; // owner of the error boxes
  plat::Window statuswnd = nullptr;
};

// Apparent values of every datum (appres, mdata) of the block resistivities
// (nblocks = s r), and with jacreq the JacobianFile: nblocks rows of mdata
// float32, d value / d ln rho_block. The work files "jtemp1.bin",
// "jtemp2.bin" and "jtemp3.bin" live in the buffer folder only during the
// call. On a failure the values are still computed from what the potentials
// hold and the JacobianFile is written with what was accumulated (when its
// array could be had); the caller ignores both.
int calresfemcyl(const CylForward& c, const float* resist, float* appres);

// The driver under calresfemcyl with conductivities sigma (nblocks): the N x N
// potential matrix v (column-major, symmetric, zero diagonal, divided by
// cylradius) and the node of every electrode (elecnode, N).
int femcyl(const CylForward& c, const float* sigma, float* v, int* elecnode);

// Adds one wavenumber's part to the Jacobian jac (mdata x nblocks, parameter-
// major): weight w, wavenumber k, the element matrices mats (36 float32 per
// element: the packed upper triangle of K + k^2 M by rows, or 10 values of a
// central sector), their nodes (8 per element) and node counts (8 or 4), the
// potentials pot (N vectors of nnodes, one per source electrode) and the
// conductivities sigma.
void gradfemcyl(const CylForward& c, double w, double k, const float* mats, const int* nodes, const int* counts,
                const float* pot, int nnodes, const float* sigma, float* jac);

// The complex apparent values (appre, appim, mdata) of complex block
// resistivities resre + i resim (nblocks each) at one frequency.
int calresfemcylsip(const CylForward& c, const float* resre, const float* resim, float* appre, float* appim);

// The driver under calresfemcylsip with the complex conductivities sigre +
// i sigim: the real and imaginary potential matrices vre and vim (N x N,
// column-major, symmetric, zero diagonal) and the node of every electrode.
int femcylsip(const CylForward& c, const float* sigre, const float* sigim, float* vre, float* vim, int* elecnode);

// Both parts of the apparent values from both potential matrices, over the
// electrodes of calappcyl.
void calappcylsip(const float* factor, int n, const float* vre, const float* vim, float* appre, float* appim,
                  int mdata, const int* x, const int* a, const float* nf, int array);
