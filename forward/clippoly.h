// Polygons of the fixed regions: orientation, clipping of a model block
// against a region, and areas. Coordinates in unit electrode spacings (x, z).
#pragma once

// +1 above 1e-6, -1 below -1e-6, 0 in between.
int signtol(float v);

// Clips the subject polygon (m vertices sx, sz) against each edge of the
// convex clip polygon (n vertices cx, cz, positive order when a is +1) and
// writes the result to ox, oz (room for m + n vertices). Returns its number
// of vertices; 0, 1 or 2 when nothing of area remains (the output is then
// not written); 0 when work memory cannot be had or when the result would
// not fit in m + n vertices.
int clippoly(int a, int m, const float* sx, const float* sz, int n, const float* cx, const float* cz, float* ox,
             float* oz);

// Area of a polygon of n vertices (never negative).
float polyarea(int n, const float* x, const float* z);

// Puts a polygon of n (3 .. 8) vertices into positive order in place: when
// the turn at vertex 1 (or, when that truncates to 0, at vertex 2) is
// negative, vertices 1 .. n - 1 are reversed; vertex 0 stays first.
void polyorient(int n, float* x, float* z);
