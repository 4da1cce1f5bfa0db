// Broyden's secant update of the Jacobian in the JacobianFile, for the
// iterations that correct the Jacobian instead of recomputing it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Loads the JacobianFile at jacobianpath (n rows of mdata float32) into
// jacobian (n x mdata + 1 values), turns y (mdata float64, the change of the
// modelled data, ln(c_new / c_old)) into the prediction error e = y - J s,
// scales s (n float64, the model change) to s' = s x scale (scale = 1 / s^T s),
// writes a = J^T e with the Jacobian before the update and b = (e^T e) s' + a
// (= J'^T e), replaces J by J' = J + e s'^T, forms the right-hand side of the
// next iteration with calrhs on J' in memory (weights, cutoff, robust,
// residual, rhs and freebytes as calrhs takes them; its result is not part of
// this one) and saves J' to the file. Sums over the data are in extended
// precision.
//
// A model change whose scaled form is not finite (s = 0 and an infinite scale)
// carries no secant information: the Jacobian and its file stay as they are, s
// is not scaled, y still becomes e, a = J^T e, b = a, and rhs is calrhs on the
// unchanged Jacobian.
//
// Results: 0 updated (or left as it was) and saved; the code of loadjacob (1 or
// 2, with its message) before anything is changed; the code of savejacob (1 or
// 2) after the box "Error %d in saving Jacobian matrix after QN update!"
// (caption "Error Message", owned by window), whose text is formatted into msg
// (msgsize bytes); the updated Jacobian and the right-hand side are then in
// memory, and the file is empty or partly written.
// rhscode, when given, receives the result of calrhs (0 formed; 1 failed, after
// its message; untouched when the Jacobian could not be loaded).
int qnupdate(char* msg, size_t msgsize, double scale, double* s, double* a, double* b, double* y,
             float* weights, float cutoff, int robust, const char* jacobianpath, int n, int mdata,
             float* jacobian, const float* residual, double* rhs, int64_t freebytes,
             plat::Window window, int* rhscode = nullptr);
