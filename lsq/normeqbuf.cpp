// Normal equations of a Jacobian in memory streamed to the HessianFile in
// pieces of 32 packed rows (storage level 2).
#include <algorithm>

#include "data/resultcodes.h"
#include "lsq/dotteam.h"
#include "lsq/engineservices.h"
#include "lsq/floatio.h"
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
  DotTeam team;
  if (!out.ok() || !team.start(m, true)) {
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

  // Pieces of kPieceRows rows, each formed by all threads and written whole.
  int64_t start[kPieceRows + 1];  // offset of each packed row of the piece in out
  for (int p0 = 1; p0 <= n; p0 += kPieceRows) {
    const int p1 = std::min(n, p0 + kPieceRows - 1);
    const float* left = jacobian + (p0 - 1) * m;
    if (weighted) {
      const int64_t rows = p1 - p0 + 1;
      if (lsqreadfloatsw(jac.descriptor(), unweighted.data(), rows * m) != rows * m) return 1;
      if (progresspump("Calculating normal equations %d/%d", p0, n)) return kStopped;
      left = unweighted.data();
    } else if (p1 % kPieceRows == 0 && progresspump("Calculating normal equations %d/%d", p1, n)) {
      return kStopped;
    }
    start[0] = 0;
    for (int i = p0; i <= p1; ++i) start[i - p0 + 1] = start[i - p0] + (n - i + 1);
    DotBlock b;
    b.m = m;
    b.left = left;
    b.nleft = p1 - p0 + 1;
    b.right = jacobian + (p0 - 1) * m;
    b.nright = n - p0 + 1;
    b.shape = DotShape::upper;
    team.run(b, [&](int64_t r, int64_t t, double v) { out[start[r] + (t - r)] = v; });
    const int64_t filled = start[p1 - p0 + 1];
    if (lsqwritedoublesw(hess.descriptor(), out.data(), filled) != filled) return 1;
  }
  return hess.close() ? 0 : 1;
}
