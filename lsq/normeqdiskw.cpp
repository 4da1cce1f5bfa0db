// Normal equations out of core through file descriptors: blocks of rows sized
// from the free budget, written in the lower form (storage level 5).
#include <cstdint>

#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "lsq/dotteam.h"
#include "lsq/engineservices.h"
#include "lsq/floatio.h"
#include "lsq/normeqdisk.h"
#include "lsq/outofcore.h"
#include "lsq/packed.h"
#include "platform/memory.h"
#include "platform/system.h"

int64_t normeqblockrows(int64_t available, int n, int mdata) {
  if (available < 0) available = 0;
  if (available > INT64_MAX / 3) available = INT64_MAX / 3;
  const int64_t width = 2 * (int64_t{n} + mdata);
  int64_t c = width > 0 ? ((3 * available) / 16) / width - 2 : 0;
  if (c > n / 2 - 1) c = n / 2 - 1;
  return c < 2 ? 2 : c;  // blocks of c - 1 rows need at least one row
}

namespace {

// Seeks to row `first` of a float32 file of m values per row and reads count rows.
bool readrows(plat::File& f, float* to, int64_t first, int64_t count, int64_t m) {
  if (f.seek(floatrowbyte(first, m)) < 0) return false;
  return lsqreadfloatsw(f.descriptor(), to, count * m) == count * m;
}

// Writes count values of the lower form; a short write beeps.
bool writevalues(plat::File& f, const double* v, int64_t count) {
  if (lsqwritedoublesw(f.descriptor(), v, count) == count) return true;
  lsqbeep();
  return false;
}

// Copies the Jacobian to the scratch file with every row multiplied by the
// weights, `rows` rows at a time through buf.
bool writeweighted(const char* jacobianpath, const char* rjpath, const float* w, int n, int64_t m,
                   int64_t rows, float* buf) {
  plat::File jac, rj;
  if (!jac.open(jacobianpath, plat::kFileRead, plat::Disposition::openexisting, plat::kFileSequential) ||
      !rj.open(rjpath, plat::kFileWrite, plat::Disposition::createalways))
    return false;
  for (int64_t first = 0; first < n; first += rows) {
    const int64_t count = n - first < rows ? n - first : rows;
    if (lsqreadfloatsw(jac.descriptor(), buf, count * m) != count * m) return false;
    for (int64_t k = 0; k < count; ++k)
      for (int64_t j = 0; j < m; ++j) buf[k * m + j] = w[j] * buf[k * m + j];
    if (lsqwritefloatsw(rj.descriptor(), buf, count * m) != count * m) {
      lsqbeep();
      return false;
    }
  }
  return rj.close();
}

int formblocks(const float* weights, int weighted, int n, int64_t m, const char* hesspath,
               const char* jacobianpath, const char* rjpath) {
  const int64_t c = normeqblockrows(memavailable(), n, static_cast<int>(m));
  plat::WorkBuffer<double> out(static_cast<size_t>(int64_t{n} * c));
  plat::WorkBuffer<float> work(static_cast<size_t>(2 * c * m));
  if (!out.ok() || !work.ok()) {
    lsqmemoryerror();
    return 1;
  }
  // Two halves of c rows: the rows of a block, and the earlier rows paired with them.
  float* blockrows = work.data();
  float* pairrows = work.data() + c * m;

  if (weighted && !writeweighted(jacobianpath, rjpath, weights, n, m, 2 * (c - 1), work.data())) return 1;
  plat::File jac, rj;
  if (!jac.open(jacobianpath, plat::kFileRead, plat::Disposition::openexisting)) return 1;
  if (weighted && !rj.open(rjpath, plat::kFileRead, plat::Disposition::openexisting)) return 1;

  // Every piece is formed by all threads. Element (j, k), k <= j, is a sum
  // over the data of products of row k and row j, and a product does not
  // depend on the order of its factors: the blocks take the rows of k as
  // left rows and the rows of j as right rows (panels), so that the progress
  // line follows j. The calling thread shows it after each of its panels.
  DotTeam team;
  if (!team.start(m, true)) {
    lsqmemoryerror();
    return 1;
  }
  auto stopcode = [](bool stop) { return stop ? kStopped : 0; };

  // First block, formed in memory before the HessianFile is opened. Element
  // (j, k) is row k times row j; in the weighted form the unweighted row k
  // times the weighted row j, which is calnormeq's product for (k, j).
  int64_t first = weighted ? c - 1 : 2 * (c - 1);
  if (first > n) first = n;
  if (!readrows(jac, blockrows, 0, first, m)) return 1;
  if (weighted && !readrows(rj, pairrows, 0, first, m)) return 1;
  if (progressquit("Calculating normal equations.. - %% completed %5.1f", 100.0 / n)) return kStopped;
  DotBlock head;
  head.m = m;
  head.left = blockrows;
  head.nleft = first;
  head.right = weighted ? pairrows : blockrows;
  head.nright = first;
  head.shape = DotShape::upper;
  int rc = team.run(
      head, [&](int64_t k, int64_t j, double v) { out[packedlower(j + 1, k + 1)] = v; },
      [&](int64_t done) {
        if (done < 0) return stopcode(quitflag == 1);
        const int64_t j = head.panelend(done) + 1;
        return stopcode(j <= first && progressquit("Calculating normal equations.. - %% completed %5.1f",
                                                   100.0 * static_cast<double>(j) / n));
      });
  if (rc != 0) return rc;
  plat::File hess;
  if (!hess.open(hesspath, plat::kFileWrite, plat::Disposition::createalways, plat::kFileWriteThrough)) return 1;
  if (!writevalues(hess, out.data(), packedsize(first))) return 1;

  // Later blocks of c - 1 rows: the unweighted block rows against every
  // earlier row (weighted in the weighted form), then among themselves.
  plat::File& earlier = weighted ? rj : jac;
  for (int64_t k0 = first + 1; k0 <= n; k0 += c - 1) {
    const int64_t k1 = k0 + c - 2 < n ? k0 + c - 2 : n;
    const int64_t height = k1 - k0 + 1;
    const double percent = 100.0 * static_cast<double>(k0) / n;
    const int64_t base = packedlower(k0, 1);  // the block's first value in the file
    if (progresspump("Calculating normal equations.. - %% completed %5.1f", percent)) return kStopped;
    if (!readrows(jac, blockrows, k0 - 1, height, m)) return 1;

    const int64_t chunks = (k0 - 1 + c - 2) / (c - 1);
    for (int64_t q = 0; q < chunks; ++q) {
      const int64_t m0 = 1 + q * (c - 1);
      const int64_t count = k0 - m0 < c - 1 ? k0 - m0 : c - 1;
      if (progresspump("Calculating normal equations.. - %% completed %5.1f  %d/%dR", percent,
                       static_cast<int>(q + 1), static_cast<int>(chunks)))
        return kStopped;
      if (!readrows(earlier, pairrows, m0 - 1, count, m)) return 1;
      DotBlock chunk;
      chunk.m = m;
      chunk.left = pairrows;
      chunk.nleft = count;
      chunk.right = blockrows;
      chunk.nright = height;
      team.run(chunk, [&](int64_t k, int64_t i, double v) { out[packedlower(k0 + i, m0 + k) - base] = v; });
    }

    const float* own = blockrows;
    if (weighted) {
      if (!readrows(rj, pairrows, k0 - 1, height, m)) return 1;
      own = pairrows;
    }
    if (progressquit("Calculating normal equations.. - %% completed %5.1f  %d/%dN", percent, 0,
                     static_cast<int>(height)))
      return kStopped;
    DotBlock tri;
    tri.m = m;
    tri.left = own;
    tri.nleft = height;
    tri.right = blockrows;
    tri.nright = height;
    tri.shape = DotShape::upper;
    rc = team.run(
        tri, [&](int64_t k, int64_t i, double v) { out[packedlower(k0 + i, k0 + k) - base] = v; },
        [&](int64_t done) {
          if (done < 0) return stopcode(quitflag == 1);
          const int64_t i = tri.panelend(done);
          return stopcode(i < height && progressquit("Calculating normal equations.. - %% completed %5.1f  %d/%dN",
                                                     percent, static_cast<int>(i), static_cast<int>(height)));
        });
    if (rc != 0) return rc;
    if (!writevalues(hess, out.data(), packedlower(k1 + 1, 1) - base)) return 1;
  }
  return hess.close() ? 0 : 1;
}

}  // namespace

int calnormeqdiskw(const float* weights, int weighted, int n, int mdata, const char* hesspath,
                   const char* jacobianpath) {
  EnginePriority priority;
  const std::string rjpath = rjscratchpath();
  const int result = formblocks(weights, weighted, n, mdata, hesspath, jacobianpath, rjpath.c_str());
  // A weighted copy of a call that did not finish stays for the main frame.
  if (result == 0 && weighted) plat::deletefile(rjpath.c_str());
  return result;
}
