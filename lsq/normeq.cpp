// Normal equations in memory (storage levels 1 and 2).
#include "lsq/normeq.h"

#include <algorithm>
#include <cstdio>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "lsq/dotteam.h"
#include "lsq/engineservices.h"
#include "lsq/packed.h"
#include "lsq/workfiles.h"
#include "platform/memory.h"
#include "state/inversionsettings.h"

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
  DotTeam team;
  if (!team.start(m, kernel)) {
    lsqbeep();
    showstatus("Error in memory allocation. Press Q to continue.");
    return 1;
  }

  // Rows in blocks that end before each multiple of 64, where the progress
  // line is shown and a stop request ends the call; the rows of a block are
  // formed by all threads together.
  for (int i0 = 1; i0 <= n;) {
    if (i0 % 64 == 0 && progressstop(format, i0, n)) return kStopped;
    const int i1 = std::min(n, (i0 / 64 + 1) * 64 - 1);
    DotBlock b;
    b.m = m;
    b.left = jacobian + (i0 - 1) * m;
    b.nleft = i1 - i0 + 1;
    b.right = right + (i0 - 1) * m;
    b.nright = n - i0 + 1;
    b.shape = DotShape::upper;
    team.run(b, [&](int64_t r, int64_t t, double v) { matrix[packedupper(i0 + r, i0 + t, n)] = v; });
    i0 = i1 + 1;
  }
  scaled.reset();
  showstatus("Saving normal equations.");
  return savehess(hesspath, matrix, n);
}
