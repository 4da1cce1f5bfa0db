// Distances along a topography profile: horizontal positions from distances
// measured along the ground, and distances along the ground from horizontal
// positions. One rule for the model topography, the borehole surface
// electrodes and the sections drawn with topography.
#pragma once

// Horizontal positions x[0 .. n-1] of the points of a profile given by their
// distances s along the ground surface and their elevations z (file length
// unit). x[0] = s[0]; each further point lies sqrt(ds^2 - dz^2) beyond the
// one before, ds and dz being the increases of s and z from that point, or
// ds beyond it when ds^2 - dz^2 <= 0 (a rise as large as the distance). x may
// be the same array as s (converted in place).
void surftohoriz(int n, const float* s, const float* z, float* x);

// Distances d[0 .. n-1] along the ground of the points of a profile with
// horizontal positions x and elevations z: 0 at the first point, each further
// point the distance of the one before plus the straight length between them.
void horiztosurf(int n, const float* x, const float* z, float* d);
