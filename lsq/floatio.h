// Chunked transfer of float32 and float64 arrays whose counts may exceed the
// int range of the shared chunked routines (a Jacobian of n x mdata values).
#pragma once

#include <cstdint>
#include <cstdio>

// Each moves n values through freadfloats/fwritefloats/freaddoubles/
// fwritedoubles (pieces of 512 KB) and returns how many values moved; a count
// below n is the only sign of a failure.
int64_t lsqreadfloats(std::FILE* f, float* a, int64_t n);
int64_t lsqwritefloats(std::FILE* f, const float* a, int64_t n);
int64_t lsqreaddoubles(std::FILE* f, double* a, int64_t n);
int64_t lsqwritedoubles(std::FILE* f, const double* a, int64_t n);

// The same through a file descriptor (readfloatsw/writefloatsw/readdoublesw/
// writedoublesw, whose writers flush with fdatasync); results are values
// moved, a count below n the only sign of a failure.
int64_t lsqreadfloatsw(int fd, float* a, int64_t n);
int64_t lsqwritefloatsw(int fd, const float* a, int64_t n);
int64_t lsqreaddoublesw(int fd, double* a, int64_t n);
int64_t lsqwritedoublesw(int fd, const double* a, int64_t n);
