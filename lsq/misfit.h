// Data misfit of a model and the small model-vector routines of an iteration.
//
// All vectors are float32 arrays of the count given, 0-based. Residuals are
// observed minus calculated throughout the engine (in the logarithmic form the
// natural logarithm of observed over calculated). None of these routines keeps
// state, allocates memory or reports errors. A count of 0 or less gives a
// misfit of 0.
#pragma once

// Misfit forms (the setting invvariable).
enum MisfitForm : int {
  kMisfitLogResistivity = 0,  // ln(observed / calculated)
  kMisfitResistance = 1,      // weighted difference, scaled by the mean magnitude
  kMisfitResistivity = 2,     // weighted difference
};

// Misfit of calculated against observed values; norm 0 = root mean square,
// non-zero = mean absolute value (L1). Fills residual (count values: the
// logarithmic residual, or (d - c) x weight for forms 1 and 2) and percent
// (100 x misfit, or -1 when the logarithmic form met a calculated value that
// is not positive; that datum's residual is then (d - c) / d). weights are read
// by forms 1 and 2 only. Sums are single precision, as the misfit is reported.
float calrms(const float* weights, int form, int norm, int count, float* residual,
             const float* observed, const float* calculated, float* percent);

// difference = target - value; the L2 (norm 0) or L1 misfit of the differences.
float calrmsdiff(int norm, int count, const float* value, float* difference, const float* target);

// Apparent chargeability m = 1 - rho_dc / rho_ip and residual = observed - m;
// returns the RMS of the residuals (sum in extended precision).
float calrmsipm(int count, const float* rhoip, float* m, const float* rhodc, float* residual,
                const float* observed);
// As calrmsipm with an L1 choice; when noscale is 0, rhoip is first multiplied
// by scale in place (the caller's array changes).
float calrmsipm2(int norm, int noscale, int count, float* rhoip, const float* scale, float* m,
                 const float* rhodc, float* residual, const float* observed);
// As calrmsipm with an L1 choice.
float calrmsipm3(int norm, int count, const float* rhoip, float* m, const float* rhodc,
                 float* residual, const float* observed);

// out = rho / (1 - m): the resistivity including the IP effect.
void resipeff(int count, float* out, const float* rho, const float* m);
// m += dm, then limited to 0 .. 0.9.
void ipupdate(int count, float* m, const float* dm);
// out = sqrt(in) where in is above 0, else out = in.
void sqrtpos(int count, const float* in, float* out);
// Limits every change to -limit .. +limit.
void clampchange(int count, float* dx, float limit);
// Water-node heights of one mesh column, out of n values (0-based). When b + c
// is above 0: out[0] = out[1] = (b + c) / 2 and the other n - 2 values a / (n - 2),
// result 0 (n is then at least 3); otherwise all n values (a + b + c) / n, result 1.
int setlayervals(int n, float* out, float a, float b, float c);
// RMS over n of d = ln(model / reference) for the reference values above 0
// (the others count as 0); meanabs receives the mean absolute d over n.
float moddiff(int n, const float* model, const float* reference, float* meanabs);
// The built-in test model: n values of background value with two embedded
// bodies (entries counted from 0: 125-137, 258-270, 174, 186, 218, 230 become
// 70.0; 175-185 and 219-229 become 500.0; entries beyond n are left out).
void testmodel(int n, float* out, float value);
