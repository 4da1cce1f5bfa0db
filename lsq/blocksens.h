// Block sensitivities and uncertainties from the Jacobian, and the damping
// weight that keeps a model value within a range around its reference.
#pragma once

// For every parameter i (row i of the JacobianFile, n rows of mdata float32):
// out[i] = sum over the data of |J(i, j)| (divided by the mean of these sums
// when normalise is 1), and out[n + i] the uncertainty u = c / sqrt(S), with S
// the sum of J(i, j)^2 plus fmarqlast times the stored diagonal filter entry of
// row i when fmarqlast is above 0; u above 4.606 becomes 4.605 (on the streamed
// path only when fmarqlast is not above 0); with notransform 0 it is given in
// percent, 100 (e^u - 1). meanout receives the mean sensitivity.
//
// The whole Jacobian is read at once when it fits in 5/6 of the free memory
// budget (its rows then shared among the worker threads, with the same
// values), else streamed four rows at a time. With a mean of 0 (an all-zero
// Jacobian) normalisation leaves the sensitivities as they are.
// Results: 0 done; 1 mdata or n below 1 (mean 0), or the streamed path cannot
// have its buffer, open the file or read all rows; 1 or 2 from loadjacob.
int calblocksens(float fmarqlast, const float* fval, const int* frow, const int* fcol, int normalise,
                 int notransform, float c, float* meanout, const char* jacobianpath, float* out,
                 int mdata, int n);

// Damping weight of the range limit for value against reference, with
// x = value / reference:
// 200 (1 - (1 - 1 / (1 + (x / lower)^4)) / (1 + (x / upper)^4)).
// Near 0 while x stays well between lower and upper, towards 200 outside.
float limitweight(float upper, float lower, float reference, float value);
