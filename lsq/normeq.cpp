// Normal equations in memory (storage levels 1 and 2).
#include "lsq/normeq.h"

#include <cstdio>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "lsq/engineservices.h"
#include "lsq/kernels.h"
#include "lsq/workfiles.h"
#include "platform/memory.h"
#include "settings/settings.h"

namespace {

// Shows the progress line of row i and tells whether the user asked to stop.
bool progressstop(const char* format, int i, int n) {
  char text[96];
  std::snprintf(text, sizeof text, format, i, n);
  showstatus(text);
  return quitflag == 1 || pumpmsg() == 1;
}

}  // namespace

int calnormeq(const float* weights, int weighted, double* matrix, int n, const float* jacobian,
              int mdata, const char* hesspath) {
  EnginePriority priority;
  const int64_t m = mdata;
  const bool kernel = invset.useasm != 0;
  const char* format = weighted ? "Calculating constrained normal equations %d/%d"
                       : kernel ? "Calculating normal equations %d/%d"
                                : "Calculating normal equations %d/%d.";

  // The weighted form multiplies the right-hand factor: rows of w(j) J(k, j).
  plat::WorkBuffer<float> scaled;
  const float* right = jacobian;
  if (weighted) {
    if (!scaled.allocate(static_cast<size_t>(int64_t{n} * m))) {
      lsqbeep();
      showstatus("Error in memory allocation. Press Q to continue.");
      return 1;
    }
    for (int64_t k = 0; k < n; ++k)
      for (int64_t j = 0; j < m; ++j) scaled[k * m + j] = weights[j] * jacobian[k * m + j];
    right = scaled.data();
  }

  double* out = matrix;  // start of packed row i
  for (int i = 1; i <= n; ++i) {
    if (i % 64 == 0 && progressstop(format, i, n)) return kStopped;
    const float* row = jacobian + (i - 1) * m;
    const float* rows = right + (i - 1) * m;
    const int64_t count = n - i + 1;
    if (kernel) {
      dotrowsasm(m, row, rows, out, count);
    } else {
      for (int64_t t = 0; t < count; ++t) out[t] = dotfloatsx(row, rows + t * m, m);
    }
    out += count;
  }
  scaled.reset();
  showstatus("Saving normal equations.");
  return savehess(hesspath, matrix, n);
}
