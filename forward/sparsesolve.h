// Sparse symmetric solver of the finite-difference modelling (and of the
// cross-borehole modelling's finite elements): nested-dissection ordering of
// the five-point grid, compressed symbolic factorisation, numeric Cholesky
// factorisation in double precision and single-source solves.
//
// The method is the general sparse method of George and Liu: GENND ordering,
// SMBFCT symbolic factorisation, GSFCT factorisation and GSSLV solution.
//
// Array conventions: every array below is 1-based with an unused slot 0, and
// every value that names a node or a position is 1-based. neqns = nx * nz;
// node (column c, row r) of the mesh is c + nx (r - 1), row 1 at the surface.
//   perm    size neqns+1: position -> node
//   invp    size neqns+1: node -> position
//   xlnz    size neqns+2: start of column j's below-diagonal values in lnz;
//           xlnz[neqns+1] = maxlnz + 1
//   xnzsub  size neqns+2: start of column j's row subscripts in nzsub
//   nzsub   size capacity+1: compressed row subscripts (positions)
//   lnz     size maxlnz+1: below-diagonal values of A, then of L (A = L L^T)
//   diag    size neqns+1: diagonal of A, then of L (lnz and diag double)
//   rhs     size neqns+1: right-hand side in position order, then the solution
#pragma once

// ---- graph and ordering -------------------------------------------------------

// Adjacency of the five-point grid: the neighbours of a node in increasing
// node number (node - nx, node - 1, node + 1, node + nx, those that exist).
//   xadj   size neqns+2, 1-based: node i's neighbours are adjncy[xadj[i] ..
//          xadj[i+1]-1]
//   adjncy size 4 neqns + 1, 1-based
void gridgraph(int nx, int nz, int* xadj, int* adjncy);

// Nested-dissection ordering of a graph (all nodes start unmasked).
// Work vectors mask, xls and ls: size neqns+2.
// perm: size neqns+1, 1-based, out.
void gennd(int neqns, const int* xadj, const int* adjncy, int* mask, int* perm, int* xls, int* ls);

// invp[perm[i]] = i for i = 1..neqns.
void invperm(int neqns, const int* perm, int* invp);

// ---- symbolic factorisation ------------------------------------------------------

// Compressed structure of the Cholesky factor of the graph in the order perm.
// *maxsub: in, the capacity of nzsub; out, the number of subscripts used.
// Work vectors rchlnk, mrglnk, marker: size neqns+1.
// Returns 0, or 1 when the subscripts exceed the capacity.
int smbfct(int neqns, const int* xadj, const int* adjncy, const int* perm, const int* invp, int* xlnz,
           int* maxlnz, int* xnzsub, int* nzsub, int* maxsub, int* rchlnk, int* mrglnk, int* marker);

// Nested-dissection order and symbolic factorisation of a graph (xadj and
// adjncy as gridgraph's, neighbours in increasing order): perm, invp, xlnz,
// xnzsub, nzsub, *maxlnz and *nsub as below; capacity of nzsub. Returns 0;
// 1 when the work memory cannot be had, 2 when nzsub is too small. Shows
// nothing.
int ndsymbolic(int neqns, const int* xadj, const int* adjncy, int capacity, int* perm, int* invp, int* xlnz,
               int* xnzsub, int* nzsub, int* maxlnz, int* nsub);

// The symbolic set-up of one modelling run: graph, ordering, symbolic
// factorisation and the electrode data.
//   elecrow  size iss, 0-based by electrode: 0-based node row of electrode i+1
//   firstcol node column (1-based) of electrode 1; colstep columns per electrode
//   capacity of nzsub (the callers give 8 nx nz)
//   elecnode size iss, 0-based by electrode: node of electrode i+1
//   firstpos size iss, 0-based by electrode: first solve position: electrode 1
//            its own position, electrode j > 1 the smallest position of the
//            electrodes 1..j-1 (whose potentials source j must deliver)
//   *maxlnz  number of below-diagonal factor values; *nsub subscripts used
// Returns 0; 1 when nzsub is too small ("Insufficient memory for subscript
// array.") or when the work memory cannot be had ("Error in memory
// allocation."), both shown on the status window.
int fdsymbolic(int nx, int nz, const int* elecrow, int firstcol, int colstep, int iss, int capacity,
               int* perm, int* invp, int* xlnz, int* xnzsub, int* nzsub, int* maxlnz, int* nsub, int* elecnode,
               int* firstpos);

// ---- numeric factorisation ---------------------------------------------------------
//
// The factor values are double. The finite-difference modelling assembles
// and factorises in double: a thin conductive water layer couples its bottom
// row to the ground below 1e6 to 1e7 times as strongly as the ground couples
// within itself, beyond what a float holds (1 / eps = 1.7e7), so the
// ground's pivot, the small difference of those huge couplings, is lost in
// single precision. The cross-borehole modelling's meshes, whose cells grow
// from a tenth of a unit spacing beside a borehole to thousands where an
// electrode lies far out, lose their pivots in float the same way.

// Stores one value of the matrix (replacing the slot's value): rows and columns
// are nodes, mapped to positions by invp; equal positions go to diag, others to
// column min(positions) at the subscript max(positions). Returns 0, or 1 after
// showing "Error at point %d %d\n" (the two nodes) when the pair has no slot.
int setentry(double* lnz, int rownode, int colnode, double value, double* diag, const int* xlnz, const int* nzsub,
             const int* xnzsub, const int* invp);

// In-place Cholesky factorisation, every update summed in double in temp.
// Work: link, first size neqns+1 (int), temp size neqns+1.
// Returns 0, or the position j whose pivot is not positive (diag[j] then
// still holds the assembled value).
int gsfct(int neqns, const int* xlnz, double* lnz, const int* xnzsub, const int* nzsub, double* diag, int* link,
          int* first, double* temp);

// ---- solves ------------------------------------------------------------------------
//
// Solve L L^T x = b in place for a b whose non-zeros start at position start:
// forward substitution over start..neqns, back substitution over neqns..stop.
// Entries below stop are not computed; every entry at or after stop is exact.
// Requires 1 <= start <= neqns and 1 <= stop <= neqns. The double factor's
// values enter the arithmetic of the solve's own precision.

// Float right-hand side, float updates and divisions.
void gsslv(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
           const double* diag, float* rhs);

// Float right-hand side solved in a float64 work vector (updates in double) and
// copied back. work: size neqns+1, or null to commit one for this call.
// Returns 0, or 1 when the work vector cannot be had (rhs untouched).
int gsslvd(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
           const double* diag, float* rhs, double* work = nullptr);

// Hand-written kernel, float: updates stored as float, back-substitution sums
// in extended precision.
void spsolveasmf(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub,
                 const int* nzsub, const double* diag, float* rhs);

// Hand-written kernel, double: a float64 work vector (updates stored as
// float64), back-substitution sums in extended precision, copied back.
// work as for gsslvd. Returns 0, or 1 when the work vector cannot be had.
int spsolveasm(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub,
               const int* nzsub, const double* diag, float* rhs, double* work = nullptr);

// ---- several sources at once ---------------------------------------------------------
//
// The same solves for kSolveBatch right-hand sides side by side: each column
// is visited once for all of them, so the independent sums overlap and the
// loops over the batch vectorise. Every right-hand side gets, bit for bit, the
// values the one-at-a-time solve gives it at positions >= its own stop (at
// positions below that the batch may hold finished values instead of
// intermediate ones).
//   rhs    size (neqns+1) * kSolveBatch: position j of right-hand side b
//          (0 <= b < kSolveBatch) at rhs[j * kSolveBatch + b]; unused ones zero
//   start  the smallest start of the batch; stop the smallest stop
constexpr int kSolveBatch = 8;

void gsslvb(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
            const double* diag, float* rhs);

// Float64 version of gsslvb (as gsslvd). work: size (neqns+1) * kSolveBatch,
// or null to commit one for this call. Returns 0, or 1 when the work vector
// cannot be had (rhs untouched).
int gsslvdb(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
            const double* diag, float* rhs, double* work = nullptr);
