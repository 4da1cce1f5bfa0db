// Chunked stdio transfer of float32 and float64 arrays for the engine's work files.
#pragma once

#include <cstdint>
#include <cstdio>

// Each moves n values in pieces of at most 512 KB and returns how many values
// moved; a count below n is the only sign of a failure. The writers flush the
// stream at the end and count nothing as written when the flush fails.
int64_t lsqreadfloats(std::FILE* f, float* a, int64_t n);
int64_t lsqwritefloats(std::FILE* f, const float* a, int64_t n);
int64_t lsqreaddoubles(std::FILE* f, double* a, int64_t n);
int64_t lsqwritedoubles(std::FILE* f, const double* a, int64_t n);
