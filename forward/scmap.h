// The Schwarz-Christoffel map of the surface topography: the map record, its
// fit to the trend-free topography (fitsc, with the least-squares step
// lschold), the transformed coordinate of a point of the ground (mapsc), the
// map at a point of the transformed plane (invsc), and the node shifts of the
// distorted mesh under every electrode (invscelec).
//
// The topography, with its end sides continued as horizontal rays, is a
// polygon with vertices (wx[j], wy[j]), j = 0 .. n-1, last topography point
// first. The map z(w) = z_j + C * integral from x_j to w of
// prod_k (w' - x_k)^(-ang[k]) dw' sends the real axis of the plane
// w = u + iv onto the polygon, prevertex x_j onto vertex j, and the half-plane
// v > 0 onto the ground. C = ax + i ay.
#pragma once

#include <vector>

// What mapsc returns for a point outside the topography; callers compare with it.
constexpr float kMapscOutside = -29999.0f;

// The map as the main frame keeps it between commands.
struct ScMap {
  int ntopo = 0;                  // vertices n, at least 2
  std::vector<float> wx, wy;      // n, last topography point first: the trend-free vertices
  std::vector<float> x;           // n: prevertices, x[0] = 0, x[1] = 1, increasing
  std::vector<float> ang;         // n: turning angle at each vertex / pi, within +-0.999999
  float ax = 0.0f, ay = 0.0f;     // real and imaginary part of the scale C
  std::vector<double> sidelen;    // n - 1: integral of |F| over each prevertex interval, from the fit
  std::vector<float> elec;        // iss, last electrode first: transformed coordinate u of each electrode
  std::vector<float> elecnorm;    // iss, first electrode first: u rescaled to run from 0 to iss - 1
  float sfac = 0.0f;              // (iss - 1) / (u of the first electrode - u of the last)
};

// Fits the map to the n >= 2 vertices (wx, wy): the exponents ang, the
// prevertices x (Newton steps on the ratios of neighbouring side lengths, at
// most 5), the image lengths sidelen (n - 1) and the scale (ax, ay) from the
// last side that is not horizontal. A least-squares step that fails
// (lschold 2) ends the fit with the prevertices reached so far.
// Result: 0; 1 when work memory cannot be had ("Insufficient memory for
// Schwarz-Christoffel transformation." or lschold's message, after a beep),
// every output then unchanged.
int fitsc(const float* wx, const float* wy, float* x, float* ang, float& ax, float& ay, int n, double* sidelen);

// Least-squares solution of jac * sol = -resid with damping lambda on the
// diagonal of the normal equations, by Cholesky factorisation in double
// precision. jac: m rows by p columns, column by column. Result: 0; 1 when
// work memory cannot be had ("Insufficient memory for least-squares
// matrix."); 2 when a pivot is not positive (or not a number): beep and
// "Least-squares matrix not positive definite!". sol is written only on 0.
int lschold(const float* jac, int m, int p, const double* resid, float* sol, float lambda);

// Transformed coordinate u of the point of the ground at horizontal position
// X (trend-free); kMapscOutside when X lies beyond the vertices. A point
// within 1e-6 of a vertex gets its prevertex; any other point a guess along
// its side corrected at most 5 times with the side's mean slope.
float mapsc(float X, const float* x, const float* wx, const float* wy, const float* ang, float ax, float ay, int n);

// The map at w = (u, v), integrated in 15 midpoint steps from the prevertex
// nearest to u: returns the image's horizontal position, its elevation goes
// to zout. At a prevertex (v = 0) the vertex itself.
float invsc(float u, float v, const float* x, const float* wx, const float* wy, const float* ang, float ax, float ay,
            int n, float& zout);

// Shift table of the distorted mesh (tcal 5) for iss electrodes with
// transformed coordinates elec (last electrode first) and the layer depths
// zd[0 .. nlayers] (unit spacings): entry (i, j) at i (nlayers + 1) + j, for
// electrode i (0-based, first electrode first) and boundary j, is
// zd[j] + (elevation of the image of (u_i, zd[j] / sfac)) / unitspac, the
// layout setmeshz reads. Shows "Calculating inverse Schwarz-Christoffel
// transformation for electrode %d." per electrode.
void invscelec(float sfac, int iss, float unitspac, const float* elec, int nlayers, const float* zd, float* shift,
               const float* x, const float* wx, const float* wy, const float* ang, float ax, float ay, int n);
