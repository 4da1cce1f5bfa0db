// The Schwarz-Christoffel integrand along the real axis and its 10-point
// Gauss-Legendre quadrature.
#include "forward/scquad.h"

#include <cmath>

namespace scquad {

// Roots of the Legendre polynomial of degree 10 and their weights.
const double kGaussT[kNodes] = {-0.9739065285171717, -0.8650633666889845, -0.6794095682990244, -0.4333953941292472,
                                -0.1488743389816312, 0.1488743389816312,  0.4333953941292472,  0.6794095682990244,
                                0.8650633666889845,  0.9739065285171717};
const double kGaussW[kNodes] = {0.0666713443086881, 0.1494513491505806, 0.2190863625159820, 0.2692667193099963,
                                0.2955242247147529, 0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                0.1494513491505806, 0.0666713443086881};

double integrand(double w, const float* x, const float* ang, int n) {
  // The product as the exponential of a sum of logarithms: one logarithm per
  // factor, and no overflow of partial products.
  double e = 0.0;
  for (int k = 0; k < n; ++k) {
    const double a = ang[k];
    const double d = std::fabs(w - x[k]);
    if (d <= 1e-7 || std::fabs(a) <= 1e-7) continue;
    e -= a * std::log(d);
  }
  return e == 0.0 ? 1.0 : std::exp(e);
}

double integral(double a, double b, const float* x, const float* ang, int n, double* keep) {
  double sum = 0.0;
  for (int i = 0; i < kNodes; ++i) {
    const double f = integrand(node(a, b, i), x, ang, n);
    if (keep) keep[i] = f;
    sum += kGaussW[i] * f;
  }
  return 0.5 * (b - a) * sum;
}

}  // namespace scquad
