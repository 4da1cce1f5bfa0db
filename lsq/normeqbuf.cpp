// Normal equations of a Jacobian in memory streamed to the HessianFile in
// pieces of 32 packed rows (storage level 2).
#include "data/resultcodes.h"
#include "lsq/engineservices.h"
#include "lsq/floatio.h"
#include "lsq/kernels.h"
#include "lsq/normeqdisk.h"
#include "lsq/outofcore.h"
#include "platform/memory.h"
#include "platform/system.h"

namespace {

constexpr int kPieceRows = 32;  // packed rows per write, and unweighted rows per read

}  // namespace

int calnormeqbuf(const char* jacobianpath, const float* weights, int weighted, int n, float* jacobian,
                 int mdata, const char* hesspath) {
  EnginePriority priority;
  const int64_t m = mdata;
  plat::File hess;
  if (!hess.open(hesspath, plat::kFileWrite, plat::Disposition::createalways, plat::kFileWriteThrough))
    return 1;
  plat::WorkBuffer<double> out(static_cast<size_t>(int64_t{kPieceRows} * n));
  if (!out.ok()) {
    lsqmemoryerror();
    return 1;
  }

  // The weighted form pairs unweighted rows read back from the JacobianFile
  // with the weighted rows in memory. The file and the buffer are had before
  // the caller's Jacobian is changed, so a failure here leaves it as it was.
  plat::WorkBuffer<float> unweighted;
  plat::File jac;
  if (weighted) {
    if (!unweighted.allocate(static_cast<size_t>(kPieceRows * m + 1))) {
      lsqmemoryerror();
      return 1;
    }
    if (!jac.open(jacobianpath, plat::kFileRead, plat::Disposition::openexisting, plat::kFileSequential))
      return 1;
    for (int64_t k = 0; k < n; ++k)
      for (int64_t j = 0; j < m; ++j) jacobian[k * m + j] = weights[j] * jacobian[k * m + j];
  }

  int64_t filled = 0;  // values of packed rows waiting in out
  for (int i = 1; i <= n; ++i) {
    const float* left = jacobian + (i - 1) * m;
    if (weighted) {
      if ((i - 1) % kPieceRows == 0) {
        const int64_t rows = n - i + 1 < kPieceRows ? n - i + 1 : kPieceRows;
        if (lsqreadfloatsw(jac.descriptor(), unweighted.data(), rows * m) != rows * m) return 1;
        if (progresspump("Calculating normal equations %d/%d", i, n)) return kStopped;
      }
      left = unweighted.data() + ((i - 1) % kPieceRows) * m;
    } else if (i % kPieceRows == 0 && progresspump("Calculating normal equations %d/%d", i, n)) {
      return kStopped;
    }
    const int64_t count = n - i + 1;
    dotrowsasm(m, left, jacobian + (i - 1) * m, out.data() + filled, count);
    filled += count;
    if (i % kPieceRows == 0 || i == n) {
      if (lsqwritedoublesw(hess.descriptor(), out.data(), filled) != filled) return 1;
      filled = 0;
    }
  }
  return hess.close() ? 0 : 1;
}
