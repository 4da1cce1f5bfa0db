// The Cole-Cole response of a block with its derivatives, and the
// normalisation and misfit of complex apparent values.
#include "sip/colecole.h"

#include <cmath>
#include <cstddef>

namespace {

using ld = long double;

// The derived values of a response: amplitude, phase and conductivity.
void derived(ld re, ld im, float* amp, float* phase, float* sigre, float* sigim) {
  // The conductivity is 1 / rho = conj(rho) / A^2, hence the minus sign on its imaginary part. For
  // rho = 80 - 60i, A is 100, the phase about +643.5 mrad and the conductivity 0.008 + 0.006i.
  const ld a2 = re * re + im * im;
  const ld a = std::sqrt(a2);
  *amp = static_cast<float>(a);
  *phase = static_cast<float>(-1000.0L * std::atan(im / re));
  // colecolederiv passes null for both conductivity parts, as it returns none.
  if (sigre) *sigre = static_cast<float>(re / a2);
  if (sigim) *sigim = static_cast<float>(-im / a2);
}

}  // namespace

float colecole(float rho0, float m, float tau, float c, float f, float* im, float* amp, float* phase,
               float* sigre, float* sigim) {
  ld re = rho0, imag = 0;
  // At f <= 0 the response stays rho0 + 0i, and the amplitude, phase and conductivity still follow
  // from it below.
  if (f > 0.0f) {
    const ld omega = static_cast<ld>(6.2831855f) * f;
    // (i w tau)^c is split into its modulus z = (w tau)^c and its angle c pi / 2, so that u + iv =
    // 1 + (i w tau)^c.
    const ld theta = static_cast<ld>(c) * static_cast<ld>(1.5707964f);
    const ld z = std::pow(omega * tau, static_cast<ld>(c));
    const ld u = 1 + z * std::cos(theta);
    const ld v = z * std::sin(theta);
    const ld q = u * u + v * v;
    // Uses 1 / (u + iv) = (u - iv) / q. With rho0 = 100, m = 0.2, c = 1 and w tau = 1, u = v = 1
    // and q = 2, which gives 90 - 10i.
    re = rho0 - static_cast<ld>(rho0) * m * (1 - u / q);
    imag = -static_cast<ld>(rho0) * m * v / q;
  }
  *im = static_cast<float>(imag);
  derived(re, imag, amp, phase, sigre, sigim);
  return static_cast<float>(re);
}

float colecolederiv(float rho0, float m, float tau, float c, float f, ColeColeDerivs* d) {
  *d = ColeColeDerivs{};
  // The DC case must leave before the logarithm of w tau below, which needs a positive argument.
  // The fields not set here keep the zeros of the reset.
  if (f <= 0.0f) {
    d->amp = std::fabs(rho0);
    d->dre_drho0 = 1.0f;
    return rho0;
  }
  // These constants have fewer digits than those of colecole, so the two routines need not agree
  // to the last bit.
  const ld halfpi = 1.5707963;
  const ld omega = static_cast<ld>(6.283185) * f;
  const ld theta = static_cast<ld>(c) * halfpi;
  const ld wt = omega * tau;
  const ld z = std::pow(wt, static_cast<ld>(c));
  const ld cs = std::cos(theta), sn = std::sin(theta);
  const ld u = 1 + z * cs, v = z * sn, q = u * u + v * v;
  const ld p = static_cast<ld>(rho0) * m;
  const ld l = std::log(wt);
  const ld re = rho0 - p * (1 - u / q);
  const ld im = -p * v / q;
  const ld a2 = re * re + im * im, a = std::sqrt(a2);

  // d(u/Q)/dx and d(v/Q)/dx through u_x and v_x.
  const ld uv2 = u * u - v * v, uv = 2 * u * v, q2 = q * q;
  // Quotient rule with q = u^2 + v^2. Re contains +p u/q and Im is -p v/q, so one pair of lambdas
  // serves both tau and c, given the slopes of u and v.
  auto dre = [&](ld ux, ld vx) { return p * (-uv2 * ux - uv * vx) / q2; };
  auto dim = [&](ld ux, ld vx) { return -p * (uv2 * vx - uv * ux) / q2; };
  // tau changes only the modulus z, with dz/dtau = c z / tau; the angle stays.
  const ld ktau = c * z / tau;
  const ld ut = ktau * cs, vt = ktau * sn;
  // c changes both the modulus (dz/dc = z ln(w tau)) and the angle (by pi / 2 per unit of c),
  // hence two terms in each slope.
  const ld uc = z * l * cs - z * sn * halfpi, vc = z * l * sn + z * cs * halfpi;
  const ld rt = dre(ut, vt), rc = dre(uc, vc), it = dim(ut, vt), ic = dim(uc, vc);

  d->im = static_cast<float>(im);
  derived(re, im, &d->amp, &d->phase, nullptr, nullptr);
  d->dre_dtau = static_cast<float>(rt);
  d->dre_dc = static_cast<float>(rc);
  d->dim_dtau = static_cast<float>(it);
  d->dim_dc = static_cast<float>(ic);
  // Chain rule from the Re and Im slopes: dA = (Re dRe + Im dIm) / A, and for the phase d
  // arctan(Im / Re) = (Re dIm - Im dRe) / A^2.
  d->damp_dtau = static_cast<float>((re * rt + im * it) / a);
  d->damp_dc = static_cast<float>((re * rc + im * ic) / a);
  d->dphase_dtau = static_cast<float>(-1000 * (re * it - im * rt) / a2);
  d->dphase_dc = static_cast<float>(-1000 * (re * ic - im * rc) / a2);
  // Re and Im are linear in m and in rho0, so these slopes are simply their factors.
  d->dre_dm = static_cast<float>(-static_cast<ld>(rho0) * (1 - u / q));
  d->dim_dm = static_cast<float>(-static_cast<ld>(rho0) * v / q);
  d->dre_drho0 = static_cast<float>(1 - m * (1 - u / q));
  d->dim_drho0 = static_cast<float>(-m * v / q);
  return static_cast<float>(re);
}

void chargesip(int mdata, const float* re, const float* im, float* nre, float* nim, const float* rhodc,
               int nfreq) {
  for (int k = 0; k < nfreq; ++k) {
    for (int i = 0; i < mdata; ++i) {
      const size_t at = static_cast<size_t>(k) * static_cast<size_t>(mdata) + static_cast<size_t>(i);
      // One DC value serves a datum at every frequency and must not be 0. With b = 100, the value
      // 90 - 10i becomes 0.1 and 0.1.
      const float b = rhodc[i];
      nre[at] = (b - re[at]) / b;
      nim[at] = -im[at] / b;
    }
  }
}

float calrmsip(int mdata, int nfreq, const float* obsre, const float* obsim, const float* calre,
               const float* calim, float* resid) {
  // A negative nfreq counts as 0, which leaves resid untouched and the misfit 0.
  const size_t count = static_cast<size_t>(mdata) * static_cast<size_t>(nfreq > 0 ? nfreq : 0);
  double sum = 0;
  for (size_t i = 0; i < count; ++i) {
    resid[i] = obsre[i] - calre[i];
    resid[count + i] = obsim[i] - calim[i];
    sum += static_cast<double>(resid[i]) * resid[i] + static_cast<double>(resid[count + i]) * resid[count + i];
  }
  // Written as a negated test so that a sum that is not a number also returns 0; it also keeps an
  // empty data set from dividing by 0. Residuals 3 and 4 of a single value give sqrt(25 / 2),
  // about 3.54.
  if (!(sum > 0)) return 0.0f;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(2 * count)));
}
