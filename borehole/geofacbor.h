// Geometric factors of data with buried electrodes (geofacbor).
#pragma once

// The potential difference each datum's arrangement measures over a
// half-space of 1 ohm.m for a unit current, with the ground surface as a
// mirror (an electrode at z <= 0 is on the surface and has no image): into g
// (size mdata) from the C1, C2, P1, P2 positions (unit spacings, z down) and
// the electrode count of every datum (2: C1 P1; 3: C1 P1 P2; else all four).
// Returns 1 when some datum's factor vanishes (|4 pi G| < 1e-6) and the data
// are inverted as logarithms (invvariable 0), else 0; every G is stored.
int geofacbor(float* g, const float* xc1, const float* zc1, const float* xc2, const float* zc2, const float* xp1,
              const float* zp1, const float* xp2, const float* zp2, const int* nelec, int mdata, int invvariable);
