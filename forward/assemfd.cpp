// Five-point finite-difference matrix of one wavenumber with the mixed
// boundary condition on the left, right and bottom edges of the mesh.
#include "forward/assemfd.h"
#include "forward/sparsesolve.h"

namespace {

// The mesh of one assembly, 1-based accessors over the caller's arrays.
struct FdMesh {
  const float* sigma;
  const float* dz;
  const float* hdz;
  const float* dx;
  const float* hdx;
  const float* X;
  const float* Z;
  int nx;
  int nz;
  double k2over64;  // k^2 / 64
  float xs;         // source point at the surface, node column nx/2

  bool hascell(int c, int r) const { return c >= 1 && c <= nx - 1 && r >= 1 && r <= nz - 1; }
  double s(int c, int r) const { return sigma[(c - 1) + static_cast<long>(nx - 1) * (r - 1)]; }
  // Horizontal coupling s dz / (2 dx), vertical coupling s dx / (2 dz) and the
  // mass term s dx dz k^2 / 64 of cell (c, r).
  double horiz(int c, int r) const { return s(c, r) * dz[r - 1] * hdx[c - 1]; }
  double vert(int c, int r) const { return s(c, r) * dx[c - 1] * hdz[r - 1]; }
  double mass(int c, int r) const { return s(c, r) * dx[c - 1] * dz[r - 1] * k2over64; }

  // Boundary term b = s L q cos / 8 of the side edge of cell (c, r) on node
  // column col (1 or nx) and of the bottom edge of cell (c, nz - 1).
  double sideedge(int c, int r, int col) const {
    float zmid = 0.5f * (Z[r - 1] + Z[r]);
    float hd = 0.0f, rad = 0.0f;
    long double q = bndcoef(xs, X[col - 1], zmid, &hd, &rad, kvalue);
    double cosv = rad > 0.0f ? static_cast<double>(hd) / rad : 0.0;
    return s(c, r) * dz[r - 1] * static_cast<double>(q) * cosv * 0.125;
  }
  double bottomedge(int c) const {
    float xmid = 0.5f * (X[c - 1] + X[c]);
    float hd = 0.0f, rad = 0.0f;
    long double q = bndcoef(xs, xmid, Z[nz - 1], &hd, &rad, kvalue);
    double cosv = rad > 0.0f ? static_cast<double>(Z[nz - 1]) / rad : 0.0;
    return s(c, nz - 1) * dx[c - 1] * static_cast<double>(q) * cosv * 0.125;
  }
  double kvalue;
};

}  // namespace

int assemfd(int nlnz, double* lnz, double* diag, const int* xlnz, const int* nzsub, const int* xnzsub,
            const int* invp, const float* sigma, const float* dz, const float* hdz, const float* dx,
            const float* hdx, int nx, int nz, double k, const float* X, const float* Z) {
  for (int i = 1; i <= nlnz; ++i) lnz[i] = 0.0;
  FdMesh g{sigma, dz, hdz, dx, hdx, X, Z, nx, nz, k * k * 0.015625, 0.0f, k};
  if (nx >= 2) g.xs = X[nx / 2 - 1];

  int result = 0;
  auto store = [&](int a, int b, double v) {
    if (setentry(lnz, a, b, v, diag, xlnz, nzsub, xnzsub, invp) != 0) result = 1;
  };

  for (int c = 1; c <= nx; ++c) {
    for (int r = 1; r <= nz; ++r) {
      const int node = c + nx * (r - 1);
      // The cells around the node: upper left, upper right, lower left, lower right.
      double d = 0.0;
      if (g.hascell(c - 1, r - 1)) d += g.horiz(c - 1, r - 1) + g.vert(c - 1, r - 1) + 8.0 * g.mass(c - 1, r - 1);
      if (g.hascell(c, r - 1)) d += g.horiz(c, r - 1) + g.vert(c, r - 1) + 8.0 * g.mass(c, r - 1);
      if (g.hascell(c - 1, r)) d += g.horiz(c - 1, r) + g.vert(c - 1, r) + 8.0 * g.mass(c - 1, r);
      if (g.hascell(c, r)) d += g.horiz(c, r) + g.vert(c, r) + 8.0 * g.mass(c, r);
      // Mixed condition: three times each boundary edge's term at its ends.
      if (c == 1 || c == nx) {
        const int cell = c == 1 ? 1 : nx - 1;
        if (g.hascell(cell, r - 1)) d += 3.0 * g.sideedge(cell, r - 1, c);
        if (g.hascell(cell, r)) d += 3.0 * g.sideedge(cell, r, c);
      }
      if (r == nz) {
        if (g.hascell(c - 1, nz - 1)) d += 3.0 * g.bottomedge(c - 1);
        if (g.hascell(c, nz - 1)) d += 3.0 * g.bottomedge(c);
      }
      store(node, node, d);

      // Left neighbour: the cells above and below the horizontal edge.
      if (c > 1) {
        double e = 0.0;
        if (g.hascell(c - 1, r - 1)) e += -g.horiz(c - 1, r - 1) + 4.0 * g.mass(c - 1, r - 1);
        if (g.hascell(c - 1, r)) e += -g.horiz(c - 1, r) + 4.0 * g.mass(c - 1, r);
        if (r == nz && g.hascell(c - 1, nz - 1)) e += g.bottomedge(c - 1);
        store(node, node - 1, e);
      }
      // Upper neighbour: the cells left and right of the vertical edge.
      if (r > 1) {
        double e = 0.0;
        if (g.hascell(c - 1, r - 1)) e += -g.vert(c - 1, r - 1) + 4.0 * g.mass(c - 1, r - 1);
        if (g.hascell(c, r - 1)) e += -g.vert(c, r - 1) + 4.0 * g.mass(c, r - 1);
        if (c == 1 && g.hascell(1, r - 1)) e += g.sideedge(1, r - 1, 1);
        if (c == nx && g.hascell(nx - 1, r - 1)) e += g.sideedge(nx - 1, r - 1, nx);
        store(node, node - nx, e);
      }
    }
  }
  return result;
}
