// Line search along a model update: the predicted misfit of a step length, its
// bracketing and refinement, and the vertex of a parabola through three trials.
//
// All step lengths and misfits are float32, and every intermediate value that
// mnbrak and brent keep is rounded to float32.
#pragma once

// Predicted RMS misfit at step x from the residual of the current model r0, the
// residual after the full trial step r1 and the first-order change per unit step
// t (count float32 values each): the quadratic r0 + x t + x^2 (r1 - r0 - t).
float rmsstep(float x, int count, const float* r0, const float* r1, const float* t);

// Brackets a minimum of rmsstep downhill from a towards b (exchanging them when
// the misfit rises from a to b, so negative steps are possible). On return a, b,
// c bracket a minimum with fb not above fa and fc; fa, fb, fc are the misfits.
void mnbrak(float* a, float* b, float* c, float* fa, float* fb, float* fc, int count,
            const float* r0, const float* r1, const float* t);

// Brent's method inside the bracket a, b, c (b between them, f(b) below the
// ends) to relative tolerance tol; at most 100 iterations, after which the best
// point is returned silently. xmin receives the step; the result is its misfit.
float brent(float a, float b, float c, float tol, float* xmin, int count, const float* r0,
            const float* r1, const float* t);

// Abscissa of the vertex of the parabola through (x1, y1), (x2, y2), (x3, y3),
// minimum or maximum alike, not clamped. For three collinear points (no vertex)
// it returns the abscissa of the lowest of them (the first on ties).
float parabmin(float y1, float x1, float y2, float x2, float y3, float x3);

// Vertex of the parabola through (0, y0), (x1, y1), (x2, y2), the trial points
// taken in ascending order, clamped to -x1 .. 2 x2 (x1 the smaller step). For
// collinear points it returns the step of the lowest of the three (0 first on ties).
float parabstep(float y0, float x1, float y1, float x2, float y2);
