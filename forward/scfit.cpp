// Fit of the Schwarz-Christoffel map to the trend-free topography: the
// exponents at the vertices, Newton steps on the prevertices that make the
// images of the prevertex intervals proportional to the sides of the
// polygon, and the complex scale.
#include <cassert>
#include <cmath>

#include "data/progress.h"
#include "forward/scmap.h"
#include "forward/scquad.h"
#include "platform/memory.h"

namespace {

using scquad::kPi;

// Exponent kept only within +-0.999999.
float clampexponent(double e) { return std::fabs(e) >= 0.999999 ? 0.0f : static_cast<float>(e); }

// The turning angle of the boundary at every vertex divided by pi. The end
// vertices turn from the horizontal rays onto the first and the last side.
void exponents(const float* wx, const float* wy, float* ang, int n) {
  auto endangle = [](double dx, double dz) { return std::atan2(std::fabs(dz), std::fabs(dx)) / kPi; };
  {
    const double dx = wx[1] - wx[0], dz = wy[1] - wy[0];
    ang[0] = clampexponent(dz > 0 ? -endangle(dx, dz) : dz < 0 ? endangle(dx, dz) : 0.0);
  }
  {
    const double dx = wx[n - 1] - wx[n - 2], dz = wy[n - 1] - wy[n - 2];
    ang[n - 1] = clampexponent(dz > 0 ? endangle(dx, dz) : dz < 0 ? -endangle(dx, dz) : 0.0);
  }
  for (int k = 1; k < n - 1; ++k) {
    const double dx1 = wx[k] - wx[k - 1], dz1 = wy[k] - wy[k - 1];
    const double dx2 = wx[k + 1] - wx[k], dz2 = wy[k + 1] - wy[k];
    const double dx3 = wx[k + 1] - wx[k - 1], dz3 = wy[k + 1] - wy[k - 1];
    const double a2 = dx1 * dx1 + dz1 * dz1, b2 = dx2 * dx2 + dz2 * dz2, c2 = dx3 * dx3 + dz3 * dz3;
    const double cosb = (a2 + b2 - c2) * 0.5 / std::sqrt(a2 * b2);
    const double q = dx1 * dz2 - dx2 * dz1;
    double e = 0.0;
    if (cosb > -1.0 && cosb < 1.0) {
      const double beta = std::acos(cosb);
      e = q > 0 ? (kPi - beta) / kPi : q < 0 ? (beta - kPi) / kPi : 0.0;
    }
    ang[k] = clampexponent(e);
  }
}

// Image lengths L[j] of the n - 1 prevertex intervals with the integrand at
// their nodes (keep, 10 per interval), the residuals E[j] = rho[j] L[j + 1] -
// L[j] of the n - 2 ratio equations, and their root-mean-square misfit.
double images(const float* x, const float* ang, int n, const double* rho, double* L, double* keep, double* E) {
  for (int j = 0; j < n - 1; ++j) L[j] = scquad::integral(x[j], x[j + 1], x, ang, n, keep + scquad::kNodes * j);
  const int m = n - 2;
  if (m <= 0) return 0.0;
  double sum = 0.0;
  for (int j = 0; j < m; ++j) {
    E[j] = rho[j] * L[j + 1] - L[j];
    sum += E[j] * E[j];
  }
  return std::sqrt(sum / m);
}

// Derivatives dL[j] of the image lengths by prevertex k (2 .. n - 1). The two
// intervals that end at x_k are integrated afresh with x_k raised by 0.001;
// every other one differentiates its kept integrand values analytically.
// The difference is divided by the step the float prevertex actually took:
// beyond x = 256 a float cannot move by exactly 0.001, and dividing by the
// nominal step gives columns a few per cent off, enough for the Newton step
// on a line of several hundred points to raise the misfit and put
// prevertices out of order.
void imagederivs(float* x, const float* ang, int n, int k, const double* L, const double* keep, double* dL) {
  const float xk = x[k];
  x[k] = xk + 0.001f;
  const double h = static_cast<double>(x[k]) - xk;
  for (int j = 0; j < n - 1; ++j) {
    if (j == k - 1 || j == k) {
      dL[j] = (scquad::integral(x[j], x[j + 1], x, ang, n) - L[j]) / h;
      continue;
    }
    const double a = x[j], b = x[j + 1];
    const double* f = keep + scquad::kNodes * j;
    double sum = 0.0;
    for (int i = 0; i < scquad::kNodes; ++i) sum += scquad::kGaussW[i] * f[i] / (scquad::node(a, b, i) - xk);
    dL[j] = ang[k] * 0.5 * (b - a) * sum;
  }
  x[k] = xk;
}

void memoryfailure() {
  msgbeep();
  showstatus("Insufficient memory for Schwarz-Christoffel transformation.");
}

}  // namespace

int fitsc(const float* wx, const float* wy, float* xout, float* angout, float& ax, float& ay, int n, double* sidelen) {
  assert(n >= 2 && "fitsc: the map needs two vertices");
  const size_t nn = static_cast<size_t>(n), ni = nn - 1, m = nn - 2;  // unknowns x[2 .. n-1], as many equations
  plat::WorkBuffer<float> x(nn), ang(nn), jac(m * m), step(m);
  plat::WorkBuffer<double> side(ni), rho(m), L(ni), keep(ni * scquad::kNodes), E(m), dL(ni);
  for (bool ok : {x.ok(), ang.ok(), jac.ok(), step.ok(), side.ok(), rho.ok(), L.ok(), keep.ok(), E.ok(), dL.ok()})
    if (!ok) {
      memoryfailure();
      return 1;
    }

  for (size_t j = 0; j < ni; ++j) {
    const double dx = wx[j + 1] - wx[j], dz = wy[j + 1] - wy[j];
    side[j] = std::sqrt(dx * dx + dz * dz);
  }
  for (size_t j = 0; j < m; ++j) rho[j] = side[j] / side[j + 1];
  exponents(wx, wy, ang.data(), n);

  // Start from prevertices spaced as the vertices' horizontal positions.
  x[0] = 0.0f;
  x[1] = 1.0f;
  for (int j = 2; j < n; ++j) x[j] = x[j - 1] + (wx[j] - wx[j - 1]) / (wx[1] - wx[0]);

  double r = images(x.data(), ang.data(), n, rho.data(), L.data(), keep.data(), E.data());
  double improvement = 1.0;
  for (int iter = 0; iter < 5 && improvement > 0.001 && r > 0.0001; ++iter) {
    for (int k = 2; k < n; ++k) {
      imagederivs(x.data(), ang.data(), n, k, L.data(), keep.data(), dL.data());
      float* col = jac.data() + m * static_cast<size_t>(k - 2);
      for (size_t j = 0; j < m; ++j) col[j] = static_cast<float>(rho[j] * dL[j + 1] - dL[j]);
    }
    const int rc = lschold(jac.data(), static_cast<int>(m), static_cast<int>(m), E.data(), step.data(), 0.0f);
    if (rc == 1) return 1;
    // A singular step ends the fit with the prevertices reached so far, in
    // every iteration: the scale below always belongs to them.
    if (rc != 0) break;
    for (int k = 2; k < n; ++k) x[k] += step[k - 2];
    const double rnew = images(x.data(), ang.data(), n, rho.data(), L.data(), keep.data(), E.data());
    improvement = (r - rnew) / r;
    r = rnew;
  }

  // Scale from the last side that is not horizontal (the first when all are):
  // C = (dx + i dz) e^(i theta) / L, theta the turning of the ends beyond it.
  int s = 1;
  for (int k = n - 1; k >= 1; --k)
    if (wy[k] - wy[k - 1] != 0.0f) {
      s = k;
      break;
    }
  double turn = 0.0;
  for (int k = s; k < n; ++k) turn += ang[k];
  const double theta = kPi * turn;
  const double dx = wx[s] - wx[s - 1], dz = wy[s] - wy[s - 1], len = L[s - 1];
  ax = static_cast<float>((dx * std::cos(theta) - dz * std::sin(theta)) / len);
  ay = static_cast<float>((dx * std::sin(theta) + dz * std::cos(theta)) / len);
  for (int j = 0; j < n; ++j) {
    xout[j] = x[j];
    angout[j] = ang[j];
  }
  for (size_t j = 0; j < ni; ++j) sidelen[j] = L[j];
  return 0;
}
