// The electrodes and factors of the data of a cylinder data set, the wrapping
// of electrode numbers round the ring, and the apparent values of the data
// from the potentials between the ring electrodes.
#pragma once

// Factor of every cylinder datum. The modelling's potentials are those of a
// unit current in ohms (the inverse wavenumber transform holds its own 1 /
// pi), and the data reader hands cylinder data over as resistances with the
// geometric factor 1: the modelled value of a datum is its transfer
// resistance as it stands, so that a homogeneous core of rho gives measured /
// modelled = rho.
constexpr float kCylFactor = 1.0f;

// The electrode number e brought onto the ring of n electrodes (1..n), however
// many times a datum's span goes round it: a reading whose electrodes reach
// past 2n still names electrodes of the ring, not positions beyond the
// potential tables.
inline int wrapelec(int e, int n) { return n > 0 ? ((e - 1) % n + n) % n + 1 : e; }

// Electrodes C1, C2, P1, P2 of every datum (4 ints a datum, 0 for an absent
// electrode) of internal array type `array` from the first electrode x,
// spacing a and n factor nf, and the factor of every datum (kCylFactor).
// Returns the electrodes a datum of this type has (2, 3 or 4).
int cylelec(int array, int mdata, const int* x, const int* a, const float* nf, int* elec, float* factor);

// As cylelec, every electrode number wrapped round the ring of n electrodes
// with wrapelec; an absent electrode stays 0.
int cylelecfem(int array, int mdata, const int* x, const int* a, const float* nf, int* elec, float* factor,
               int n);

// The apparent value of every datum: g_d [(V[C1][P1] - V[C2][P1]) - (V[C1][P2]
// - V[C2][P2])] over the electrodes of cylelecfem, V the n x n potential
// matrix (column-major), an absent electrode (or one outside 1..n) adding
// nothing.
void calappcyl(const float* factor, int n, const float* v, float* out, int mdata, const int* x, const int* a,
               const float* nf, int array);
