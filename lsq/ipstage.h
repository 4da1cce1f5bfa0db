// The routines of the bounded IP stage of the spectral-IP inversion: scaling
// of the data equations in the JacobianFile, the objective with the barrier
// term, and the barrier weight.
#pragma once

// Multiplies the two data vectors a and b (mdata float32 each) and every row of
// the JacobianFile at path (nparam rows of mdata float32) element by element by
// the datum weights, and saves the file again. Results: 0; 2 when the whole
// Jacobian does not fit in memory; else the code of loadjacob or savejacob
// (with its message). On every failure a and b are left as they were, and the
// file too unless its save failed.
int jacobscale(int nparam, int mdata, float* a, float* b, const char* path, const float* weights);

// Divides every element of the JacobianFile by its datum weight, undoing
// jacobscale with the same weights. Results as jacobscale.
int jacobunscale(int nparam, int mdata, const float* weights, const char* path);

// The objective of the bounded IP stage, also written to objtot: with x = ln m
// (m under the linear switch), objd = sum of the squared residuals (each times
// its datum weight when dataweighted is set), objm = x^T F x over the
// symmetric filter (upper form), objtot = c objm + objd, and with the barrier
// on -2 gamma sum(ln(x / umax) + ln(1 - x / umax)) added. Traces its terms
// while the trace log is on.
float objbarrier(int barrier, float gamma, float umax, float* objtot, float* objd, float* objm, int linear,
                 float c, int mdata, int n, int dataweighted, const float* dataweights, const float* residuals,
                 const float* model, const float* fval, const int* frow, const int* fcol);

// The barrier weight gamma = -0.5 objt / S, S = sum over the n model values of
// ln(m / umax) + ln(1 - m / umax), in single precision.
float calgamma(int n, const float* model, float umax, float objt);
