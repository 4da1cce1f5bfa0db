// The Jacobian of the spectral-IP iterations.
#include "sip/sipjacobian.h"

#include <cstddef>

#include "sip/colecole.h"

// params holds four groups of n values: tau, c, chargeability, rho0. ninvert takes the first
// groups, at most 4, so 3 leaves rho0 out.
void sipjacobian(int ninvert, int n, int m, int nf, const float* freq, const float* params, const float* dcjac,
                 const float* rhodc, float* jac) {
  const size_t nn = static_cast<size_t>(n), mm = static_cast<size_t>(m);
  const size_t fm = static_cast<size_t>(nf) * mm, width = 2 * fm;
  for (size_t j = 0; j < nn; ++j) {
    const float tau = params[j], c = params[nn + j], chg = params[2 * nn + j], rho0 = params[3 * nn + j];
    const float value[4] = {tau, c, chg, rho0};
    for (int k = 0; k < nf; ++k) {
      ColeColeDerivs d;
      colecolederiv(rho0, chg, tau, c, freq[k], &d);
      const float dre[4] = {d.dre_dtau, d.dre_dc, d.dre_dm, d.dre_drho0};
      const float dim[4] = {d.dim_dtau, d.dim_dc, d.dim_dm, d.dim_drho0};
      for (size_t i = 0; i < mm; ++i) {
        const float sens = dcjac[j * mm + i];
        const size_t col = static_cast<size_t>(k) * mm + i;
        for (int g = 0; g < ninvert; ++g) {
          // One row per parameter, real parts first, then imaginary. With n 10, m 50 and nf 3, a
          // row has 300 entries and the imaginary half starts at 150.
          float* row = jac + (static_cast<size_t>(g) * nn + j) * width;
          // Multiplying by the parameter gives the derivative by its logarithm; rhodc must not be
          // zero.
          row[col] = -sens * dre[g] * value[g] / rhodc[i];
          row[fm + col] = -sens * dim[g] * value[g] / rhodc[i];
        }
      }
    }
  }
}

void sipdcsensitivity(int n, int m, const float* model, const float* rhodc, int logarithmic, float* dcjac) {
  const size_t mm = static_cast<size_t>(m);
  for (size_t j = 0; j < static_cast<size_t>(n); ++j)
    for (size_t i = 0; i < mm; ++i) {
      float& e = dcjac[j * mm + i];
      // Converted in place, so a second call would divide again. With e 0.5, rhodc 100 and model
      // 50, the logarithmic case gives 1.
      e = logarithmic ? e * rhodc[i] / model[j] : e / model[j];
    }
}
