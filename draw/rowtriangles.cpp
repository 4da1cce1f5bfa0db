// Triangles between neighbouring rows of section points, each long-row segment joined to the nearest point of the short row.
#include <cmath>

#include "draw/draw.h"

bool rowtriangles(const float* fx, const int* rowstart, const int* rowcount, int nrows,
                  const std::function<bool(int, int, int)>& tri) {
  for (int r = 0; r + 1 < nrows; ++r) {
    // A: the row with more points (the upper one on a tie), B the other.
    const bool upperlong = rowcount[r] >= rowcount[r + 1];
    const int a0 = rowstart[upperlong ? r : r + 1] - 1, na = rowcount[upperlong ? r : r + 1];
    const int b0 = rowstart[upperlong ? r + 1 : r] - 1, nb = rowcount[upperlong ? r + 1 : r];
    if (na < 2 || nb < 1) continue;
    // Points are numbered from 1 within their row.
    auto A = [&](int k) { return a0 + k - 1; };
    auto B = [&](int j) { return b0 + j - 1; };
    int m = 1, mfirst = 1;
    for (int k = 1; k < na; ++k) {
      const int mprev = m;
      // The nearest point of B to the segment's mid-point, searched forward;
      // of two equally near points the earlier stays.
      const float mid = 0.5f * (fx[A(k)] + fx[A(k + 1)]);
      while (m < nb && std::fabs(fx[B(m + 1)] - mid) < std::fabs(fx[B(m)] - mid)) ++m;
      if (!tri(A(k), A(k + 1), B(m))) return false;
      if (k == 1) {
        mfirst = m;
      } else {
        // Points of B passed between two matches hang from the shared point of A.
        for (int j = mprev; j < m; ++j)
          if (!tri(A(k), B(j), B(j + 1))) return false;
      }
    }
    // Points of B before the first match and after the last one hang from
    // the ends of A.
    for (int j = 1; j < mfirst; ++j)
      if (!tri(A(1), B(j), B(j + 1))) return false;
    for (int j = m; j < nb; ++j)
      if (!tri(A(na), B(j), B(j + 1))) return false;
  }
  return true;
}
