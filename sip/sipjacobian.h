// The Jacobian of the spectral-IP iterations: derivatives of the normalised
// complex response by ln of each inverted Cole-Cole value, from the DC
// sensitivity of every block.
#pragma once

// For the first ninvert groups of params ([tau | c | m | rho0], n each) the
// rows of jac (ninvert n rows of 2 F m float32, parameter-major: row
// g n + j for value v of group g and block j): in column d = k m + i (F
// frequencies freq, m data) -J(j, i) dRe/dv v / rhodc(i), and in column
// F m + d the same with dIm/dv, where dRe and dIm are the derivatives of
// block j's Cole-Cole response at freq[k] and J (dcjac, n x m,
// parameter-major) is d rho_a(i) / d rho(j).
void sipjacobian(int ninvert, int n, int m, int nf, const float* freq, const float* params, const float* dcjac,
                 const float* rhodc, float* jac);

// Turns the DC Jacobian of the modelling (n x m, parameter-major) into
// d rho_a / d rho_block in place: each entry divided by the block's
// resistivity model[j], and also times rhodc(i) when the modelling's
// Jacobian is of ln rho_a (logarithmic 1).
void sipdcsensitivity(int n, int m, const float* model, const float* rhodc, int logarithmic, float* dcjac);
