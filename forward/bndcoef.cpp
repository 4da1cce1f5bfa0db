// The mixed boundary coefficient k K1(kr)/K0(kr) of the transformed point
// source, with the modified Bessel functions from polynomial approximations.
#include <cmath>

#include "forward/assemfd.h"

namespace {

// I0(t), |t| <= 3.75: polynomial in (t/3.75)^2.
long double besseli0(long double t) {
  long double y = (t / 3.75L) * (t / 3.75L);
  return 1.0L + y * (3.5156229L + y * (3.0899424L + y * (1.2067492L + y * (0.2659732L + y * (0.0360768L +
                                                                                            y * 0.0045813L)))));
}

// I1(t), |t| <= 3.75: t times a polynomial in (t/3.75)^2.
long double besseli1(long double t) {
  long double y = (t / 3.75L) * (t / 3.75L);
  return t * (0.5L + y * (0.87890594L + y * (0.51498869L + y * (0.15084934L + y * (0.02658733L +
                                                                                 y * (0.00301532L +
                                                                                      y * 0.00032411L))))));
}

// K0(t), 0 < t <= 2: -ln(t/2) I0(t) plus a polynomial in (t/2)^2.
long double besselk0(long double t) {
  long double y = 0.25L * t * t;
  return -std::log(0.5L * t) * besseli0(t) +
         (-0.57721566L +
          y * (0.42278420L + y * (0.23069756L + y * (0.03488590L + y * (0.00262698L + y * (0.00010750L +
                                                                                          y * 0.00000740L))))));
}

// K1(t), 0 < t <= 2, from t K1(t) = t ln(t/2) I1(t) plus a polynomial in (t/2)^2.
long double besselk1(long double t) {
  long double y = 0.25L * t * t;
  long double poly =
      1.0L + y * (0.15443144L + y * (-0.67278579L + y * (-0.18156897L + y * (-0.01919402L +
                                                                            y * (-0.00110404L +
                                                                                 y * -0.00004686L)))));
  return std::log(0.5L * t) * besseli1(t) + poly / t;
}

}  // namespace

long double bndcoef(float xs, float x, float z, float* hdist, float* r, double k) {
  const float dx = std::fabs(x - xs);
  const float rr = std::sqrt(dx * dx + z * z);
  *hdist = dx;
  *r = rr;
  const long double t = static_cast<long double>(k) * rr;
  if (t >= 2.0L || !(t > 0.0L)) return static_cast<long double>(k);
  return static_cast<long double>(k) * besselk1(t) / besselk0(t);
}
