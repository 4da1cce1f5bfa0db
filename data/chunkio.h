// Chunked binary file input and output: float and double arrays moved to
// and from work files in pieces of at most 512 KB per underlying call.
//
// Values are stored exactly as in memory (little-endian IEEE), no header.
// Every routine takes the open file, the buffer and the element count n, in
// that order, and works at the file's current position. n <= 0 transfers
// nothing and returns 0 (writers then do not flush). A failed or short
// piece does not stop the routine: the later pieces are still attempted and
// the shortfall shows only in the result, which the caller compares with n.
#pragma once

#include <cstdint>
#include <cstdio>

// Elements per piece: 131072 floats or 65536 doubles (524288 bytes).
constexpr int kChunkFloats = 131072;
constexpr int kChunkDoubles = 65536;

// Buffered streams (opened in binary mode by the caller); results are
// numbers of elements. The writers flush the stream after the last piece;
// when that flush fails the result is 0, since nothing is known to be written.
int freadfloats(std::FILE* f, float* buf, int n);
int fwritefloats(std::FILE* f, const float* buf, int n);
int freaddoubles(std::FILE* f, double* buf, int n);
int fwritedoubles(std::FILE* f, const double* buf, int n);

// The same for counts beyond the range of int: pieces of at most
// kChunkFloats through freadfloats and fwritefloats; the number of floats moved.
int64_t freadfloats64(std::FILE* f, float* buf, int64_t n);
int64_t fwritefloats64(std::FILE* f, const float* buf, int64_t n);

// POSIX file descriptors; results are numbers of bytes. The writers flush
// the file's data to disk (fdatasync) after the last piece; when that fails
// for a file that can be synced the result is 0.
int64_t readfloatsw(int fd, float* buf, int n);
int64_t writefloatsw(int fd, const float* buf, int n);
int64_t readdoublesw(int fd, double* buf, int n);
int64_t writedoublesw(int fd, const double* buf, int n);

// Test hooks. chunkfailafter(n) lets the next n piece transfers go through
// and makes every later one transfer nothing until chunkfailafter(-1).
void chunkfailafter(long n);
// Piece transfers attempted and flushes done since the start (for tests).
long chunkcallcount();
long chunkflushcount();
