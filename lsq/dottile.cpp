// The tile kernel for any processor (GCC vector types on the baseline
// instruction set), and the choice among the builds at run time.
#include "lsq/dottile.h"

#include <cstring>

// The baseline lanes are a 64-byte vector type, which the compiler warns may
// pass differently between builds with and without AVX-512; it never crosses
// a function boundary here (everything is inlined into dottilebaseline). The
// warning for returned lanes is off; the operations take their lanes by
// reference, as the note on lanes passed by value is given whatever the
// warning setting.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "lsq/dottilebody.h"

namespace {

struct BaselineLanes {
  typedef double V __attribute__((vector_size(kDotCols * sizeof(double))));
  typedef float F __attribute__((vector_size(kDotCols * sizeof(float))));
  static V zero() { return V{}; }
  static V frompanel(const float* p) {
    F f;
    std::memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, V);
  }
  static V broadcast(float x) { return V{} + static_cast<double>(x); }
  static V mul(const V& a, const V& b) { return a * b; }
  static V add(const V& a, const V& b) { return a + b; }
  static V sub(const V& a, const V& b) { return a - b; }
  static V addalt(const V& a, const V& b) { return a + b; }
  static V subalt(const V& a, const V& b) { return a - b; }
  static void store(double* to, const V& v) { std::memcpy(to, &v, sizeof v); }
};

void dottilebaseline(int64_t m, const float* left, int64_t ld, int nleft, const float* panel, double* tile) {
  tilegroups<BaselineLanes, 2>(m, left, ld, nleft, panel, tile);
}

using TileKernel = void (*)(int64_t, const float*, int64_t, int, const float*, double*);
struct Build {
  const char* name;
  TileKernel kernel;
  bool usable;
};

// The builds, the fastest first, with what this processor can run.
const Build* builds(int* count) {
  static const Build all[] = {
#if defined(__x86_64__)
      {"avx512", &dottileavx512, __builtin_cpu_supports("avx512f") != 0},
      {"avx2", &dottileavx2, __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")},
#endif
      {"baseline", &dottilebaseline, true},
  };
  *count = static_cast<int>(sizeof all / sizeof all[0]);
  return all;
}

TileKernel fastest() {
  int count;
  const Build* b = builds(&count);
  for (int i = 0; i < count; ++i)
    if (b[i].usable) return b[i].kernel;
  return &dottilebaseline;
}

TileKernel& chosen() {
  static TileKernel k = fastest();
  return k;
}

}  // namespace

void dottile(int64_t m, const float* left, int64_t ld, int nleft, const float* panel, double* tile) {
  chosen()(m, left, ld, nleft, panel, tile);
}

const char* const* dottilevariants() {
  static const char* names[4] = {};
  int count, k = 0;
  const Build* b = builds(&count);
  for (int i = 0; i < count; ++i)
    if (b[i].usable) names[k++] = b[i].name;
  names[k] = nullptr;
  return names;
}

bool dottileforce(const char* name) {
  if (!name) {
    chosen() = fastest();
    return true;
  }
  int count;
  const Build* b = builds(&count);
  for (int i = 0; i < count; ++i)
    if (b[i].usable && std::strcmp(b[i].name, name) == 0) {
      chosen() = b[i].kernel;
      return true;
    }
  return false;
}
