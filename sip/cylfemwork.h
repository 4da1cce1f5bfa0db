// The pieces the real and the complex cylinder modelling share: the mesh
// with its envelope and element matrices, the element values of one
// wavenumber, their assembly into one part of the system, and the transform
// of the electrode-pair potentials back to space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/memory.h"
#include "sip/cylfem.h"

// Values kept per element: the packed upper triangle of an 8 x 8 matrix (a
// central sector uses the first 10 for its 4 x 4 matrix).
constexpr int kCylPacked = 36;

// Position (0-based) of entry (a, b), a <= b, of the packed upper triangle of
// an m x m matrix stored row by row.
inline int packedat(int a, int b, int m) { return a * m - a * (a - 1) / 2 + (b - a); }

// Position (0-based) of electrode pair (l, m), l < m, in the order (1, 2),
// (1, 3), ..., (1, n), (2, 3), ...
inline size_t cylpairat(int l, int m, int n) {
  return static_cast<size_t>(l - 1) * static_cast<size_t>(2 * n - l) / 2 + static_cast<size_t>(m - l - 1);
}

// The nodes of element e (0-based, in block order) of a mesh of s sectors and
// t rings: 8 for a ring element, or 4 for a central sector (arc midpoint,
// centre, corner at the near ray, corner at the far ray). Returns the count.
int cylelement(int s, int t, int e, int nodes[8]);

// The stiffness and mass parts of a central sector's 4 x 4 matrix (row-major),
// in the node order of sectormat.
void sectorparts(const float p[4], const float q[4], double stiff[16], double mass[16]);

// The mesh of one modelling call, its envelope in the natural node order and
// the stiffness and mass parts of every element.
struct CylMeshSetup {
  int n = 0, s = 0, t = 0;
  int nnodes = 0, nelem = 0;
  int envsize = 0, maxband = 0;
  plat::WorkBuffer<int> xenv;        // nnodes + 1, 1-based positions into env
  plat::WorkBuffer<int> order;       // nnodes: the identity (perm and invp)
  plat::WorkBuffer<int> elecnode;    // n, by electrode - 1: node number
  plat::WorkBuffer<int> nodes;       // 8 per element
  plat::WorkBuffer<int> counts;      // per element: 8 or 4
  plat::WorkBuffer<double> stiff;    // kCylPacked per element, packed K
  plat::WorkBuffer<double> mass;     // kCylPacked per element, packed M

  // Builds everything from the call's mesh sizes and node coordinates.
  // Returns 0 or kCylNoMemory.
  int build(const CylForward& c);
};

// The unscaled element matrices K + k2 M of every element (kCylPacked float32 each).
void cylelemvalues(const CylMeshSetup& m, double k2, float* mats);

// Adds sigma[block] (K + k2 M) of every element to one part of the system
// (diag nnodes, env envsize; both cleared first). Returns 0, or the number of
// entries outside the envelope, with *tri set when the first such entry came
// from a central sector.
int cylassemble(const CylMeshSetup& m, const float* mats, const float* sigma, float* diag, float* env, bool* tri);

// Potentials in space of every electrode pair from its kCylWaves transform-
// domain values (pair p of wavenumber i at p + npairs i, in the order of
// cylpairat): v (n x n, column-major) gets integral sign / (cylradius
// 3.141593) in both (l, m) and (m, l), and a zero diagonal.
void cylpairtransform(const float* table, int n, const double* k, float cylradius, float* v);

// The buffers of one wavenumber: its element matrices, the system (with the
// imaginary parts for the complex modelling) and a right-hand side.
struct CylWaveBuffers {
  plat::WorkBuffer<float> mats;           // kCylPacked per element
  plat::WorkBuffer<float> diag, env, rhs; // nnodes, envsize, nnodes
  plat::WorkBuffer<float> diagim, envim, rhsim;
  const char* message = nullptr;          // set by a failed wavenumber: the text to show
  bool allocate(const CylMeshSetup& m, bool complex);
};

// One wavenumber i (0-based) computed in the buffers b; 0 or a failure code
// with b.message set (nullptr: already shown).
using CylWave = std::function<int(int i, CylWaveBuffers& b)>;

// Runs wave for the kCylWaves wavenumbers: in order on the calling thread
// when threads is 1, else side by side on a team of up to threads threads,
// each with buffers of its own (first serves the calling thread; a thread
// whose buffers cannot be had is left out). progress(i) runs on the calling
// thread before each wavenumber it computes. Returns 0, or the code of the
// lowest failed wavenumber after showing its message.
int cylrunwaves(const CylMeshSetup& m, bool complex, int threads, CylWaveBuffers& first, const CylWave& wave,
                const std::function<void(int)>& progress, plat::Window owner);

// Shows a failure of the modelling in a box "Error Message" with the warning icon.
void cylfemerror(plat::Window owner, const char* text);
