// Geometric factors of the data: by the method of images for electrodes
// below the surface (water layer, floating electrodes) or resistance data,
// and the reciprocal surface factor of the standard arrays.
//
// Distances and depths in unit electrode spacings. Per-datum arrays have
// mdata entries, 0-based; E (first electrode, 1-based), a (spacing) and n
// (n factor) as in SurveyData.
#pragma once

// For every datum: the factor K = 4 pi / S of its electrodes with their
// images above the surface, S the signed sum over the electrode pairs of
// 1/r + 1/R (r horizontal distance, R the distance to the image at the mean
// depth of the pair), and its surface factor Ks. Standard arrays take the
// electrode depths from edepth (edepth[e - 1] for electrode e); the general
// array (earray 11) its coordinates xc1 .. zp2 and nelec (2, 3 or 4), with r
// never below 0.001 (electrodes at one position). d is the equatorial
// dipole length.
//   mode 1 (resistance data): sfac[i] = pi S / 4, second[i] = ares[i] K (an
//     apparent resistivity; floating electrodes, wkflag 3, leave the images of
//     the standard arrays out); a general-array datum with |S| <= 1e-6 is
//     skipped. Returns the geometric mean of the second results (1 when none).
//   other modes: wkflag 1 second[i] = ares[i] K / Ks; wkflag 3 second[i] =
//     ares[i]; otherwise second[i] = K / Ks and ares[i] is divided by it.
//     Returns 0.
// Wenner-Schlumberger data sound one beep first.
float calgeofac(int mode, float* sfac, const int* nelec, const float* xc1, const float* zc1, const float* xc2,
                const float* zc2, const float* xp1, const float* zp1, const float* xp2, const float* zp2, int wkflag,
                float* second, const float* edepth, float* ares, int mdata, const int* E, const int* a, const float* n,
                int earray, float d);

// out[i] = 1 / Ks of datum i of a standard array (pi in single precision,
// products in extended precision).
void calinvgeofac(float* out, int mdata, const int* E, const int* a, const float* n, int earray, float d);
