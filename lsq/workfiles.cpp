// Saving and loading the Jacobian and Hessian work files in 512 KB pieces.
#include "lsq/workfiles.h"

#include <cstdio>

#include "data/progress.h"
#include "lsq/engineservices.h"
#include "lsq/floatio.h"

namespace {

// Formats the error text, beeps and shows it in the status line.
template <class... Args>
void reporterror(const char* format, Args... args) {
  char text[4352];
  std::snprintf(text, sizeof text, format, args...);
  lsqbeep();
  showstatus(text);
}

// Moves count values of T between the array and the file; matrix names the
// messages ("Jacobian" or "Hessian").
template <class T>
int savearray(const char* path, const T* values, int64_t count, const char* matrix) {
  EnginePriority priority;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) {
    reporterror("Error in creating %s matrix file %s.", matrix, path);
    return 2;
  }
  int64_t moved;
  if constexpr (sizeof(T) == 4)
    moved = lsqwritefloats(f, values, count);
  else
    moved = lsqwritedoubles(f, values, count);
  // A close that fails may have lost buffered values: nothing is confirmed then.
  if (std::fclose(f) != 0 && count > 0) moved = moved < count ? moved : 0;
  if (moved != count) {
    reporterror("Error in saving %s matrix file %s. %lld/%lld", matrix, path,
                static_cast<long long>(moved), static_cast<long long>(count));
    return 1;
  }
  return 0;
}

template <class T>
int loadarray(const char* path, T* values, int64_t count, const char* matrix) {
  EnginePriority priority;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    reporterror("Error in opening %s matrix file %s.", matrix, path);
    return 2;
  }
  int64_t moved;
  if constexpr (sizeof(T) == 4)
    moved = lsqreadfloats(f, values, count);
  else
    moved = lsqreaddoubles(f, values, count);
  std::fclose(f);
  if (moved != count) {
    reporterror("Error in reading %s matrix file %s. %lld/%lld", matrix, path,
                static_cast<long long>(moved), static_cast<long long>(count));
    return 1;
  }
  return 0;
}

}  // namespace

int savejacob(const char* path, const float* jacobian, int64_t a, int64_t b) {
  return savearray(path, jacobian, a * b, "Jacobian");
}

int loadjacob(const char* path, float* jacobian, int64_t a, int64_t b) {
  return loadarray(path, jacobian, a * b, "Jacobian");
}

int savehess(const char* path, const double* matrix, int64_t n) {
  return savearray(path, matrix, packedsize(n), "Hessian");
}

int loadhess(const char* path, double* matrix, int64_t n) {
  return loadarray(path, matrix, packedsize(n), "Hessian");
}
