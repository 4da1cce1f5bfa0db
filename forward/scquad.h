// Quadrature of the Schwarz-Christoffel integrand along the real axis; shared
// by the fit and by mapsc.
#pragma once

namespace scquad {

// pi as the map uses it throughout.
constexpr double kPi = 3.141593;

// The 10-point Gauss-Legendre rule on [-1, 1], nodes ascending.
constexpr int kNodes = 10;
extern const double kGaussT[kNodes];
extern const double kGaussW[kNodes];

// |F| on the real axis: prod_k |w - x_k|^(-ang[k]) over the n prevertices;
// a factor with |w - x_k| <= 1e-7 or |ang[k]| <= 1e-7 counts as 1.
double integrand(double w, const float* x, const float* ang, int n);

// Integral of the integrand from a to b (b < a gives the negative) by the
// 10-point rule; keep, when given, receives the integrand at the 10 nodes.
double integral(double a, double b, const float* x, const float* ang, int n, double* keep = nullptr);

// Node i of the rule on [a, b].
inline double node(double a, double b, int i) { return a + (kGaussT[i] + 1.0) * 0.5 * (b - a); }

}  // namespace scquad
