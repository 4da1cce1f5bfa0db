// Offsets into the packed storage of a symmetric matrix of order n.
#pragma once

#include <cstdint>

// Offset (0-based) of element (i, k), 1 <= i <= k <= n, in the upper form
// (rows i..n of the upper triangle one after the other).
inline int64_t packedupper(int64_t i, int64_t k, int64_t n) {
  return (i - 1) * n - (i - 1) * (i - 2) / 2 + (k - i);
}
// Offset (0-based) of the diagonal of row i in the upper form.
inline int64_t packeddiag(int64_t i, int64_t n) { return packedupper(i, i, n); }
// Offset (0-based) of element (i, k), 1 <= k <= i <= n, in the lower form.
inline int64_t packedlower(int64_t i, int64_t k) { return i * (i - 1) / 2 + (k - 1); }
// Number of values of a packed symmetric matrix of order n.
inline int64_t packedsize(int64_t n) { return n * (n + 1) / 2; }
