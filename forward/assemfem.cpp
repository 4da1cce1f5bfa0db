// Element values, reference point and assembly of the finite-element matrix.
#include "forward/assemfem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/tracelog.h"
#include "forward/assemfd.h"
#include "forward/bandsolve.h"

namespace {

// Every cell's element values times its conductivity, added to the matrix
// entries at(i, j) gives (nodes i, j) in one fixed order, whatever the storage,
// every value formed and summed in the precision T.
template <class T, class At>
void cells(int nx, int nz, const float* x, const float* depth, const float* sigma, T kf, const At& at,
           float* coef, bool tracefirst) {
  for (int col = 1; col <= nx - 1; ++col) {
    const T h = static_cast<T>(x[col]) - static_cast<T>(x[col - 1]);
    const float* dl = depth + static_cast<size_t>(col - 1) * nz;  // depths of column col
    const float* dr = dl + nz;                                     // and of column col + 1
    for (int r = 1; r <= nz - 1; ++r) {
      // With nz = 5, cell (2, 3) has n1 = 8, n2 = 13, n3 = 9 and n4 = 14. The widest pairs added
      // below lie nz apart; n1 and n4, nz + 1 apart, do not couple, which is why a half-bandwidth
      // of nz is enough.
      const int n1 = (col - 1) * nz + r, n2 = n1 + nz, n3 = n1 + 1, n4 = n2 + 1;
      const FemElementOf<T> v = femelementof<T>(h, dl[r - 1], dr[r - 1], dl[r], dr[r], kf);
      // Conductivities run row by row while the nodes run column by column, so the cell needs its
      // own index.
      const T s = sigma[(col - 1) + static_cast<size_t>(nx - 1) * (r - 1)];
      at(n1, n1) += s * v.v11;
      at(n1, n2) += s * v.v12;
      at(n1, n3) += s * v.v13;
      at(n2, n2) += s * v.v22;
      at(n2, n3) += s * v.v23;
      at(n2, n4) += s * v.v24;
      at(n3, n3) += s * v.v33;
      at(n3, n4) += s * v.v34;
      at(n4, n4) += s * v.v44;
      // The record takes v without the factor s. This copy must come before edges, which adds to
      // the records of the bottom cells.
      if (coef) {
        float* rec = coef + 9 * (static_cast<size_t>(col - 1) * (nz - 1) + (r - 1));
        const float vals[9] = {static_cast<float>(v.v11), static_cast<float>(v.v12), static_cast<float>(v.v13),
                               static_cast<float>(v.v22), static_cast<float>(v.v23), static_cast<float>(v.v24),
                               static_cast<float>(v.v33), static_cast<float>(v.v34), static_cast<float>(v.v44)};
        std::memcpy(rec, vals, sizeof vals);
      }
      if (tracefirst && col == 1 && r == 1) tracelogf(traceflag, "v24 %12.8f\n", static_cast<double>(s * v.v24));
    }
  }
}

// Adds the terms of the left, bottom and right edges to what cells has summed. The top edge gets
// none, which leaves it the natural condition of no flow. A bottom corner node takes terms from
// both edges that meet there.
template <class T, class At>
void edges(int nx, int nz, const float* x, const float* depth, const float* sigma, T kf, float x0, float z0,
           const At& at, float* coef) {
  auto cond = [&](int col, int r) { return sigma[(col - 1) + static_cast<size_t>(nx - 1) * (r - 1)]; };
  // The mixed condition on the edge between nodes na and nb; returns the
  // coupling term t at unit conductivity.
  auto edge = [&](int na, int nb, float X, float Z, float G, float L, float s) {
    float hdist = 0.0f, r = 0.0f;
    const long double alpha = bndcoef(0.0f, X, Z, &hdist, &r, static_cast<double>(kf));
    // G is the distance from the reference point along the edge's normal, so |G| / r is the cosine
    // and t = alpha s cos L / 6; each end node gets twice that. With alpha = s = 1, G = r and L =
    // 6, t is 1, and 2 + 2 plus the coupling counted both ways gives L. The edge's midpoint must
    // not be the reference point, or r is 0.
    const T t = static_cast<T>(alpha * s * std::fabs(T(2) * G * L) / (T(12) * r));
    at(na, na) += T(2) * t;
    at(nb, nb) += T(2) * t;
    at(na, nb) += t;
    // Only the bottom loop uses this result. With zero conductivity t is 0 too, so the unit value
    // is formed directly instead of as 0 / 0.
    if (s != 0.0f) return static_cast<float>(t / s);
    return static_cast<float>(alpha * std::fabs(T(2) * G * L) / (T(12) * r));
  };
  // Left edges.
  for (int r = 1; r <= nz - 1; ++r) {
    const float da = depth[r - 1], db = depth[r];
    const float X = x[0] - x0, Z = 0.5f * (da + db) - z0;
    edge(r, r + 1, X, Z, X, db - da, cond(1, r));
  }
  // Bottom edges (the bottom is level: one depth serves every column).
  const float zb = depth[nz - 1] - z0;
  for (int col = 1; col <= nx - 1; ++col) {
    const float h = x[col] - x[col - 1];
    const float X = 0.5f * (x[col - 1] + x[col]) - x0;
    const int na = (col - 1) * nz + nz;
    const float tu = edge(na, na + nz, X, zb, zb, h, cond(col, nz - 1));
    if (coef) {
      // The column's last cell lies above this edge and has na and na + nz as its corners 3 and 4,
      // so the terms go to v33, v34 and v44. The side edges leave coef alone.
      float* rec = coef + 9 * (static_cast<size_t>(col - 1) * (nz - 1) + (nz - 2));
      rec[6] += 2.0f * tu;
      rec[7] += tu;
      rec[8] += 2.0f * tu;
    }
  }
  // Right edges.
  const float* dr = depth + static_cast<size_t>(nx - 1) * nz;
  for (int r = 1; r <= nz - 1; ++r) {
    const float da = dr[r - 1], db = dr[r];
    const float X = x[nx - 1] - x0, Z = 0.5f * (da + db) - z0;
    const int na = (nx - 1) * nz + r;
    edge(na, na + 1, X, Z, X, db - da, cond(nx - 1, r));
  }
}

}  // namespace

// The division truncates: nx = 9 takes column 4, x[3]. nx must be at least 2, or the index becomes
// -1.
void femrefpoint(int nx, int nz, const float* x, const float* depth, int row0, float* x0, float* z0) {
  *x0 = x[nx / 2 - 1];
  double zsum = 0.0;
  for (int col = 0; col < nx; ++col) zsum += depth[static_cast<size_t>(col) * nz + row0];
  *z0 = static_cast<float>(zsum / nx);
}

namespace {

template <class T>
void assemband(int nx, int nz, const float* x, const float* depth, const float* sigma, T k, float x0, float z0,
               T* band, float* coef, bool tracefirst) {
  const int rowlen = nz + 1;
  // bandidx accepts a node pair in either order, so cells and edges need not know that only the
  // upper triangle is stored.
  auto at = [band, rowlen](int i, int j) -> T& { return band[bandidx(i, j, rowlen)]; };
  cells<T>(nx, nz, x, depth, sigma, k, at, coef, tracefirst);
  edges<T>(nx, nz, x, depth, sigma, k, x0, z0, at, coef);
}

}  // namespace

void assemfem(int nx, int nz, const float* x, const float* depth, const float* sigma, double k, float x0, float z0,
              double* band, float* coef, bool tracefirst) {
  assemband<double>(nx, nz, x, depth, sigma, k, x0, z0, band, coef, tracefirst);
}

void assemfemsparse(const FemPattern& p, const float* x, const float* depth, const float* sigma, double k, float x0,
                    float z0, double* lnz, double* diag) {
  // cells and edges only add, so both arrays must start from 0.
  std::fill(lnz, lnz + static_cast<size_t>(p.maxlnz) + 1, 0.0);
  std::fill(diag, diag + static_cast<size_t>(p.neqns) + 1, 0.0);
  auto at = [&p, lnz, diag](int i, int j) -> double& { return p.at(i, j, lnz, diag); };
  cells<double>(p.nx, p.nz, x, depth, sigma, k, at, nullptr, false);
  edges<double>(p.nx, p.nz, x, depth, sigma, k, x0, z0, at, nullptr);
}
