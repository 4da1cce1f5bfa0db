// The out-of-core quasi-Newton update of the JacobianFile and the two-term
// correction of the normal equations in memory and in the HessianFile.
#include "invert/qncorrect.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>

#include "data/progress.h"
#include "lsq/engineservices.h"
#include "lsq/floatio.h"
#include "lsq/outofcore.h"
#include "lsq/packed.h"

namespace {

bool seekto(std::FILE* f, int64_t byte) { return fseeko(f, static_cast<off_t>(byte), SEEK_SET) == 0; }

// Reads `count` values of the file into the buffer; reports a short read.
bool readrows(std::FILE* f, float* block, int64_t count, const char* path) {
  const int64_t got = lsqreadfloats(f, block, count);
  if (got == count) return true;
  lsqreportf("Error in reading Jacobian matrix file %s. %lld/%lld", path, static_cast<long long>(got),
             static_cast<long long>(count));
  return false;
}

// Walks the Jacobian file in blocks of `rows` rows (the last block holds the
// rest), handing each block to visit(first row, row count).
template <class Visit>
bool everyblock(std::FILE* f, const char* path, int n, int mdata, float* block, int64_t rows, Visit visit) {
  for (int64_t first = 0; first < n; first += rows) {
    const int64_t count = std::min<int64_t>(rows, n - first);
    if (!readrows(f, block, count * mdata, path)) return false;
    visit(first, count);
  }
  return true;
}

// Element (i, k) of the corrected matrix (0-based indices).
inline double corrected(double h, int64_t i, int64_t k, const double* p, const double* u, const double* v) {
  return h + p[i] * u[k] + v[i] * p[k];
}

// Corrects `rows` packed rows starting at row `first` (1-based) in place.
void correctrows(double* values, int64_t first, int64_t rows, int n, bool lower, const double* p,
                 const double* u, const double* v) {
  for (int64_t i = first; i < first + rows; ++i) {
    const int64_t from = lower ? 1 : i, to = lower ? i : n;
    for (int64_t k = from; k <= to; ++k, ++values) *values = corrected(*values, i - 1, k - 1, p, u, v);
  }
}

}  // namespace

int64_t qnblockrows(int64_t freebytes, int mdata, int n) {
  if (freebytes < 0) freebytes = 0;
  int64_t rows = ((3 * (freebytes / 4)) / 4) / std::max(mdata, 1) - 1;
  rows = std::min<int64_t>(rows, n / 3);
  // Fewer than three parameters, or almost no memory: one row at a time.
  return std::clamp<int64_t>(rows, 1, std::max(n, 1));
}

int64_t qnchunkvalues(int64_t freebytes, int n) {
  if (freebytes < 0) freebytes = 0;
  const int64_t values = std::min<int64_t>(3 * (freebytes / 8) / 4, packedsize(n) / 2 + 1);
  return std::max<int64_t>(values, n);
}

int qnupdatefile(const char* path, int n, int mdata, double scale, double* dm, double* u, double* v,
                 double* w, float* block, int64_t rows) {
  EnginePriority priority;
  StreamFile in(path, "rb");
  if (!in.f) {
    lsqreportf("Error in opening Jacobian matrix file %s.", path);
    return 1;
  }
  // Pass 1: the prediction error e = d - J dm, row by row in order.
  const bool pass1 = everyblock(in.f, path, n, mdata, block, rows, [&](int64_t first, int64_t count) {
    for (int64_t r = 0; r < count; ++r) {
      const float* row = block + r * mdata;
      const double change = dm[first + r];
      for (int j = 0; j < mdata; ++j) w[j] -= static_cast<double>(row[j]) * change;
    }
  });
  if (!pass1) return 1;
  for (int i = 0; i < n; ++i) dm[i] *= scale;
  long double ee = 0;
  for (int j = 0; j < mdata; ++j) ee += static_cast<long double>(w[j]) * w[j];
  const double ww = static_cast<double>(ee);

  // Pass 2: u = J^T e and v = u + (e^T e) p with the Jacobian before the update.
  if (!seekto(in.f, 0)) {
    lsqreportf("Error in reading Jacobian matrix file %s. %lld/%lld", path, 0LL,
               static_cast<long long>(n) * mdata);
    return 1;
  }
  const bool pass2 = everyblock(in.f, path, n, mdata, block, rows, [&](int64_t first, int64_t count) {
    for (int64_t r = 0; r < count; ++r) {
      const float* row = block + r * mdata;
      long double sum = 0;
      for (int j = 0; j < mdata; ++j) sum += static_cast<long double>(row[j]) * w[j];
      const int64_t i = first + r;
      u[i] = static_cast<double>(sum);
      v[i] = ww * dm[i] + u[i];
    }
  });
  if (!pass2) return 1;
  in.close();

  // Pass 3: every block rewritten over itself with J + p e^T.
  StreamFile io(path, "rb+");
  if (!io.f) {
    lsqreportf("Error in opening Jacobian matrix file %s.", path);
    return 1;
  }
  for (int64_t first = 0; first < n; first += rows) {
    const int64_t count = std::min<int64_t>(rows, n - first);
    const int64_t values = count * mdata;
    if (!readrows(io.f, block, values, path)) return 1;
    for (int64_t r = 0; r < count; ++r) {
      float* row = block + r * mdata;
      const double pi = dm[first + r];
      for (int j = 0; j < mdata; ++j) row[j] = static_cast<float>(w[j] * pi + row[j]);
    }
    const bool written = seekto(io.f, floatrowbyte(first, mdata)) && lsqwritefloats(io.f, block, values) == values &&
                         std::fflush(io.f) == 0;
    // The next read follows a write: the stream needs a positioning call between.
    if (!written || !seekto(io.f, floatrowbyte(first + count, mdata))) {
      lsqreportf("Error in saving Jacobian matrix file %s.", path);
      return 1;
    }
  }
  if (!io.close()) {
    lsqreportf("Error in saving Jacobian matrix file %s.", path);
    return 1;
  }
  return 0;
}

void qncorrectpacked(double* matrix, int n, const double* p, const double* u, const double* v) {
  correctrows(matrix, 1, n, n, false, p, u, v);
}

int qncorrecthessfile(const char* path, int n, bool lower, const double* p, const double* u, const double* v,
                      double* buffer, int64_t values) {
  EnginePriority priority;
  StreamFile io(path, "rb+");
  if (!io.f) {
    lsqreportf("Error in opening Hessian matrix file %s.", path);
    return 1;
  }
  auto rowlength = [&](int64_t i) -> int64_t { return lower ? i : n - i + 1; };
  int64_t start = 0;  // values before the chunk
  for (int64_t first = 1; first <= n;) {
    // Whole rows while the count stays below the chunk size; at least one.
    int64_t rows = 1, count = rowlength(first);
    while (first + rows <= n && count + rowlength(first + rows) < values) count += rowlength(first + rows++);
    const int64_t got = lsqreaddoubles(io.f, buffer, count);
    if (got != count) {
      lsqreportf("Error in reading Hessian matrix file %s. %lld/%lld", path, static_cast<long long>(start + got),
                 static_cast<long long>(packedsize(n)));
      return 1;
    }
    correctrows(buffer, first, rows, n, lower, p, u, v);
    const bool written = seekto(io.f, start * 8) && lsqwritedoubles(io.f, buffer, count) == count &&
                         std::fflush(io.f) == 0 && seekto(io.f, (start + count) * 8);
    if (!written) {
      lsqreportf("Error in saving Hessian matrix file %s.", path);
      return 1;
    }
    start += count;
    first += rows;
  }
  if (!io.close()) {
    lsqreportf("Error in saving Hessian matrix file %s.", path);
    return 1;
  }
  return 0;
}
