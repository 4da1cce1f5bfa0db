// Block sensitivities and uncertainties, and the range-limit damping weight.
#include "lsq/blocksens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "data/membudget.h"
#include "data/tracelog.h"
#include "lsq/floatio.h"
#include "lsq/workfiles.h"
#include "platform/memory.h"
#include "platform/workers.h"

namespace {

constexpr float kUncertaintyCap = 4.606f;
constexpr float kUncertaintyCapped = 4.605f;

constexpr int64_t kRowsPerItem = 16;  // rows of a worker thread's item

// Sensitivity and uncertainty of parameter i (0-based) from its row.
void rowsens(const float* row, int mdata, int i, int n, float fmarqlast, const float* fval,
             const int* frow, const int* fcol, float c, bool cap, int notransform, float* out) {
  // The sums run in long double and are narrowed only once complete, which limits rounding over
  // many data.
  long double absum = 0.0L, squares = 0.0L;
  for (int j = 0; j < mdata; ++j) {
    const long double v = row[j];
    absum += std::fabs(v);
    squares += v * v;
  }
  const float s = static_cast<float>(absum);
  double sq = static_cast<double>(squares);
  // frow and fcol count from 1 while the arrays start at 0: with frow[0] = 1 and frow[1] = 3, row
  // 0 visits fval[0] and fval[1]. Only the entry whose column is i + 1, the diagonal, adds to sq.
  if (fmarqlast > 0.0f)
    for (int k = frow[i]; k < frow[i + 1]; ++k)
      if (fcol[k - 1] == i + 1) sq += static_cast<double>(fmarqlast) * fval[k - 1];
  double u = c / std::sqrt(sq);
  // An all-zero row without damping gives u infinite for positive c, which the cap also catches.
  // Capping comes before the percent form, so a capped row reports 100 (e^4.605 - 1), about 9898.
  if (cap && u > kUncertaintyCap) u = kUncertaintyCapped;
  if (notransform == 0) u = 100.0 * (std::exp(u) - 1.0);
  // Each row writes only its own two slots of the 2n values in out, so the workers need no lock.
  out[i] = s;
  out[n + i] = static_cast<float>(u);
}

}  // namespace

int calblocksens(float fmarqlast, const float* fval, const int* frow, const int* fcol, int normalise,
                 int notransform, float c, float* meanout, const char* jacobianpath, float* out,
                 int mdata, int n) {
  tracelogf(traceflag, "fmarqlast %.4f\n", fmarqlast);
  *meanout = 0.0f;
  if (mdata < 1 || n < 1) return 1;

  float total = 0.0f;
  // Widened before multiplying, since n times mdata can exceed 32 bits.
  const int64_t values = int64_t{n} * mdata;
  plat::WorkBuffer<float> whole;
  if (values * 4 + 4 < memavailable() / 6 * 5) whole.allocate(static_cast<size_t>(values + 1));
  // Without a buffer the streamed path takes over; a failed load below returns its code instead of
  // falling back.
  if (whole.data()) {
    const int code = loadjacob(jacobianpath, whole.data(), mdata, n);
    if (code != 0) return code;
    // The rows are independent: the worker threads take them in blocks.
    plat::WorkerTeam team(plat::workerthreads());
    // Rounds up so a short last item is included: n = 40 gives 3 items, rows 0-15, 16-31 and
    // 32-39.
    team.run((n + kRowsPerItem - 1) / kRowsPerItem, [&](int64_t item, int) {
      const int first = static_cast<int>(item * kRowsPerItem);
      const int last = static_cast<int>(std::min<int64_t>(n, first + kRowsPerItem));
      for (int i = first; i < last; ++i)
        rowsens(whole.data() + int64_t{i} * mdata, mdata, i, n, fmarqlast, fval, frow, fcol, c, true,
                notransform, out);
      return 0;
    });
  } else {
    // Streamed: four rows per read, then the remaining rows one at a time.
    plat::WorkBuffer<float> rows(static_cast<size_t>(16) * mdata);
    if (!rows.ok()) return 1;
    std::FILE* f = std::fopen(jacobianpath, "rb");
    if (!f) return 1;
    const bool cap = !(fmarqlast > 0.0f);
    int i = 0;
    bool complete = true;
    while (i < n && complete) {
      // For n = 10 the reads take 4, 4, 1 and 1 rows.
      const int count = n - i >= 4 ? 4 : 1;
      if (lsqreadfloats(f, rows.data(), int64_t{count} * mdata) != int64_t{count} * mdata) {
        complete = false;
        break;
      }
      for (int r = 0; r < count; ++r, ++i)
        rowsens(rows.data() + int64_t{r} * mdata, mdata, i, n, fmarqlast, fval, frow, fcol, c, cap,
                notransform, out);
    }
    std::fclose(f);
    if (!complete) return 1;
  }
  // The total in the order of the rows, as one thread adds them.
  for (int i = 0; i < n; ++i) total += out[i];
  const float mean = total / static_cast<float>(n);
  // Only the first n values are scaled; the uncertainties stay as computed, and meanout gets the
  // mean from before scaling.
  if (normalise == 1 && mean != 0.0f)
    for (int i = 0; i < n; ++i) out[i] /= mean;
  *meanout = mean;
  return 0;
}

// With lower 0.1, upper 10 and value equal to reference, lo4 is 10000 and up4 is 0.0001, giving
// about 0.04. At x = 0.1 lo4 is 1 and the weight is about 100. Even powers make the sign of x
// irrelevant.
float limitweight(float upper, float lower, float reference, float value) {
  const float x = value / reference;
  const double lo = static_cast<float>(x / lower);
  const double up = static_cast<float>(x / upper);
  const double lo4 = lo * lo * lo * lo;
  const double up4 = up * up * up * up;
  return static_cast<float>(200.0 * (1.0 - (1.0 - 1.0 / (1.0 + lo4)) / (1.0 + up4)));
}
