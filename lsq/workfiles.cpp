// Saving and loading the Jacobian and Hessian work files in 512 KB pieces.
#include "lsq/workfiles.h"

#include <cstdio>

#include "data/progress.h"
#include "lsq/engineservices.h"
#include "lsq/floatio.h"

namespace {

// Moves count values of T between the array and the file: save writes the
// array, otherwise the file is read into it. matrix names the messages
// ("Jacobian" or "Hessian").
template <class T>
int transfer(const char* path, T* values, int64_t count, const char* matrix, bool save) {
  EnginePriority priority;
  std::FILE* f = std::fopen(path, save ? "wb" : "rb");
  if (!f) {
    lsqreportf(save ? "Error in creating %s matrix file %s." : "Error in opening %s matrix file %s.",
                matrix, path);
    return 2;
  }
  int64_t moved;
  if constexpr (sizeof(T) == 4)
    moved = save ? lsqwritefloats(f, values, count) : lsqreadfloats(f, values, count);
  else
    moved = save ? lsqwritedoubles(f, values, count) : lsqreaddoubles(f, values, count);
  // A close that fails may have lost buffered values: nothing is confirmed then.
  if (std::fclose(f) != 0 && save && count > 0) moved = moved < count ? moved : 0;
  if (moved != count) {
    lsqreportf(save ? "Error in saving %s matrix file %s. %lld/%lld"
                     : "Error in reading %s matrix file %s. %lld/%lld",
                matrix, path, static_cast<long long>(moved), static_cast<long long>(count));
    return 1;
  }
  return 0;
}

}  // namespace

int savejacob(const char* path, const float* jacobian, int64_t a, int64_t b) {
  return transfer(path, const_cast<float*>(jacobian), a * b, "Jacobian", true);
}

int loadjacob(const char* path, float* jacobian, int64_t a, int64_t b) {
  return transfer(path, jacobian, a * b, "Jacobian", false);
}

int savehess(const char* path, const double* matrix, int64_t n) {
  return transfer(path, const_cast<double*>(matrix), packedsize(n), "Hessian", true);
}

int loadhess(const char* path, double* matrix, int64_t n) {
  return transfer(path, matrix, packedsize(n), "Hessian", false);
}
