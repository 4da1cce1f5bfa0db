// Numeric and array helpers.
#include "data/numeric.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The Shell sort shared by the float and int versions. Descending order is
// the ascending sort of the negated keys; comparing with <= instead of
// negating gives the same exchanges without overflowing the smallest int.
template <class T>
void shellsort(int order, T* a, int* perm, int n) {
  // perm starts as 1 to n whatever it held before, so a caller's earlier order is lost.
  for (int i = 0; i < n; ++i) perm[i] = i + 1;
  // The gap halves down to 1: for n = 5 the gaps are 2 and 1.
  for (int g = n / 2; g > 0; g /= 2) {
    for (int j = 1; j <= n - g; ++j) {
      for (int k = j; k >= 1; k -= g) {
        T& lo = a[k - 1];
        T& hi = a[k - 1 + g];
        // Equal keys are exchanged too, so the sort is not stable: two equal keys come out as perm
        // 2,1.
        const bool exchange = order == 1 ? lo >= hi : lo <= hi;
        if (!exchange) break;
        std::swap(lo, hi);
        std::swap(perm[k - 1], perm[k - 1 + g]);
      }
    }
  }
}

template <class T>
void permute(T* a, T* scratch, const int* perm, int n) {
  for (int i = 0; i < n; ++i) scratch[i] = a[perm[i] - 1];
  for (int i = 0; i < n; ++i) a[i] = scratch[i];
}

}  // namespace

void sortfidx(int order, float* a, int* perm, int n) { shellsort(order, a, perm, n); }
void sortiidx(int order, int* a, int* perm, int n) { shellsort(order, a, perm, n); }

void permint(int* a, int* scratch, const int* perm, int n) { permute(a, scratch, perm, n); }
void permfloat(float* a, float* scratch, const int* perm, int n) { permute(a, scratch, perm, n); }

// The inverse of permfloat: entry i goes to position perm[i], so it restores the order that
// permfloat changed.
void scatfloat(float* scratch, float* a, const int* perm, int n) {
  for (int i = 0; i < n; ++i) scratch[perm[i] - 1] = a[i];
  for (int i = 0; i < n; ++i) a[i] = scratch[i];
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives 0.
int iround(float x) {
  if (std::isnan(x)) return 0;
  const float a = std::fabs(x);
  float i = std::floor(a);
  if (a - i >= 0.5f) i += 1.0f;
  // 2^31 is exactly representable; anything at or above it saturates.
  if (i >= 2147483648.0f) return x < 0 ? INT_MIN : INT_MAX;
  const int r = static_cast<int>(i);
  return x < 0 ? -r : r;
}

// Needs n of at least 1, since a[0] seeds both extremes.
float rminmax(int n, const float* a, float& amax) {
  float amin = a[0];
  amax = a[0];
  for (int i = 1; i < n; ++i) {
    if (a[i] < amin) amin = a[i];
    else if (a[i] > amax) amax = a[i];
  }
  return amin;
}

// Works for rising and falling tables and returns the 1-based number of the first interval holding
// x. In 10,20,30 the value 25 gives 2 and 20 gives 1; outside the table the result is -9999.
int findinterval(const float* t, int n, float x) {
  const auto between = [](float p, float q, float v) { return (p >= v && v >= q) || (p <= v && v <= q); };
  if (n < 1 || !between(t[0], t[n - 1], x)) return -9999;
  for (int i = 1; i < n; ++i)
    if (between(t[i - 1], t[i], x)) return i;
  return n - 1;
}

void reversef(int n, float* a) {
  for (int k = 0; k < n / 2; ++k) std::swap(a[k], a[n - 1 - k]);
}

// An empty array counts as finite.
bool allfinite(const float* v, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

bool allfinite(const double* v, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

bool allpositive(const float* v, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i]) || v[i] <= 0.0f) return false;
  return true;
}

double logdifference(double m, double c) {
  if (m > 0 && c > 0) return std::log(m / c);
  if (m == 0 && c == 0) return 0.0;
  // Used when the logarithm is undefined. The result stays within -2 and 2: m = 3 and c = -1 give
  // 2.
  return 2.0 * (m - c) / (std::fabs(m) + std::fabs(c));
}

// One pair of 110 and 100 gives ln 1.1 = 0.0953, so about 9.53 percent.
float logrmspercent(const float* measured, const float* calculated, int n) {
  if (n < 1) return 0.0f;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double e = logdifference(measured[i], calculated[i]);
    sum += e * e;
  }
  return static_cast<float>(100.0 * std::sqrt(sum / static_cast<double>(n)));
}
