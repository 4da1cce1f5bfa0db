// The elements of the cylinder mesh: the Gauss rule, the serendipity shape
// functions, the 8-node element matrices and the central sector's triangles.
#include <cmath>

#include "sip/cylfem.h"
#include "sip/cylfemwork.h"

// Integrates the stiffness and mass of one mesh element at a time, keeping them apart until a k^2
// is given. For an 8-node element, elemmat takes points and weights from gausspts5 and calls
// shapequad8 at each of the 25 points for shape values, metric and det J. Central sectors need no
// quadrature: sectorparts sums closed formulas over two linear triangles, and sectormat joins its
// two results. No state is kept between calls; results go to the caller's arrays.
void gausspts5(float x[5], float w[5]) {
  static constexpr float kx[5] = {-0.9061798f, -0.5384693f, 0.0f, 0.5384693f, 0.9061798f};
  static constexpr float kw[5] = {0.2369269f, 0.4786287f, 0.5688889f, 0.4786287f, 0.2369269f};
  for (int i = 0; i < 5; ++i) x[i] = kx[i], w[i] = kw[i];
}

// Each shape function is 1 at its own node and 0 at the other seven: at (1, 1) the first corner
// gives 0.25 * 2 * 2 * (1 + 1 - 1) = 1, while the midside node (0, 1) gives 0.5 * (1 - 1) * 2 = 0.
double shapequad8(const float p[8], const float q[8], double xi, double eta, Quad8Shape* out) {
  static constexpr int kXi[8] = {1, 0, -1, -1, -1, 0, 1, 1};
  static constexpr int kEta[8] = {1, 1, 1, 0, -1, -1, -1, 0};
  Quad8Shape& s = *out;
  for (int a = 0; a < 8; ++a) {
    const double xa = kXi[a], ea = kEta[a];
    if (xa != 0 && ea != 0) {
      s.n[a] = 0.25 * (1 + xi * xa) * (1 + eta * ea) * (xi * xa + eta * ea - 1);
      s.dxi[a] = 0.25 * xa * (1 + eta * ea) * (2 * xi * xa + eta * ea);
      s.deta[a] = 0.25 * ea * (1 + xi * xa) * (xi * xa + 2 * eta * ea);
    } else if (xa == 0) {
      s.n[a] = 0.5 * (1 - xi * xi) * (1 + eta * ea);
      s.dxi[a] = -xi * (1 + eta * ea);
      s.deta[a] = 0.5 * (1 - xi * xi) * ea;
    } else {
      s.n[a] = 0.5 * (1 + xi * xa) * (1 - eta * eta);
      s.dxi[a] = 0.5 * xa * (1 - eta * eta);
      s.deta[a] = -eta * (1 + xi * xa);
    }
  }
  double j00 = 0, j01 = 0, j10 = 0, j11 = 0;
  for (int a = 0; a < 8; ++a) {
    j00 += p[a] * s.dxi[a];
    j01 += q[a] * s.dxi[a];
    j10 += p[a] * s.deta[a];
    j11 += q[a] * s.deta[a];
  }
  s.jac[0][0] = j00, s.jac[0][1] = j01, s.jac[1][0] = j10, s.jac[1][1] = j11;
  const double det = j00 * j11 - j01 * j10;
  s.inv[0][0] = s.inv[0][1] = s.inv[1][0] = s.inv[1][1] = 0;
  s.g[0][0] = s.g[0][1] = s.g[1][0] = s.g[1][1] = 0;
  if (det == 0) return det;
  s.inv[0][0] = j11 / det, s.inv[0][1] = -j01 / det;
  s.inv[1][0] = -j10 / det, s.inv[1][1] = j00 / det;
  // G = J^-T J^-1: the gradient in space is J^-1 (dN/dxi, dN/deta).
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) s.g[i][j] = s.inv[0][i] * s.inv[0][j] + s.inv[1][i] * s.inv[1][j];
  return det;
}

void elemmat(const float p[8], const float q[8], double k[64], double m[64]) {
  float x[5], w[5];
  gausspts5(x, w);
  for (int i = 0; i < 64; ++i) k[i] = m[i] = 0;
  Quad8Shape s;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const double det = shapequad8(p, q, x[i], x[j], &s);
      const double f = static_cast<double>(w[i]) * w[j] * det;
      // Symmetry allows summing b <= a only; the loop after the quadrature mirrors it. ga and gb
      // are the metric times the local gradient of N_b, so gradients in space are never formed.
      for (int a = 0; a < 8; ++a)
        for (int b = 0; b <= a; ++b) {
          const double ga = s.g[0][0] * s.dxi[b] + s.g[0][1] * s.deta[b];
          const double gb = s.g[1][0] * s.dxi[b] + s.g[1][1] * s.deta[b];
          k[a * 8 + b] += f * (s.dxi[a] * ga + s.deta[a] * gb);
          m[a * 8 + b] += f * s.n[a] * s.n[b];
        }
    }
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < a; ++b) k[b * 8 + a] = k[a * 8 + b], m[b * 8 + a] = m[a * 8 + b];
}

void sectorparts(const float p[4], const float q[4], double stiff[16], double mass[16]) {
  for (int i = 0; i < 16; ++i) stiff[i] = mass[i] = 0;
  static constexpr int kTri[2][3] = {{0, 1, 2}, {3, 1, 0}};
  for (const auto& tri : kTri) {
    double bx[3], cy[3];
    for (int i = 0; i < 3; ++i) {
      const int j = tri[(i + 1) % 3], l = tri[(i + 2) % 3];
      bx[i] = static_cast<double>(q[j]) - q[l];
      cy[i] = static_cast<double>(p[l]) - p[j];
    }
    // The absolute value makes the area independent of the triangle's turning sense. Corners (0,
    // 0), (1, 0), (0, 1) give 0.5 * |(-1) * 0 - 1 * (-1)| = 0.5.
    const double area = 0.5 * std::fabs(bx[0] * cy[1] - bx[1] * cy[0]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Both triangles add to the entries of midpoint and centre, which they share; the two
        // corners never meet in one triangle, so their entry stays 0.
        const int at = tri[i] * 4 + tri[j];
        stiff[at] += (bx[i] * bx[j] + cy[i] * cy[j]) / (4 * area);
        mass[at] += i == j ? area / 6 : area / 12;
      }
  }
}

void sectormat(const float p[4], const float q[4], double k2, double out[16]) {
  double stiff[16], mass[16];
  sectorparts(p, q, stiff, mass);
  for (int i = 0; i < 16; ++i) out[i] = stiff[i] + k2 * mass[i];
}
