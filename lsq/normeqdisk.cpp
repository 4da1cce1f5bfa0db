// Normal equations out of core with stdio files: panels of rows sized from the
// whole memory budget, written in the upper form (storage levels 3 and 4).
#include <cstring>

#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "lsq/dotteam.h"
#include "lsq/engineservices.h"
#include "lsq/floatio.h"
#include "lsq/normeqdisk.h"
#include "lsq/outofcore.h"
#include "platform/memory.h"
#include "platform/system.h"

int64_t normeqpanelrows(int64_t budget, int n, int mdata) {
  const int64_t width = 2 * (int64_t{n} + mdata);
  int64_t p = width > 0 ? ((budget - 256) / 4) / width : 0;
  if (p > n / 2) p = n / 2;
  return p < 1 ? 1 : p;  // one row at a time still forms the matrix
}

namespace {

// Seeks to row `first` of a float32 file of m values per row and reads count rows.
bool readrows(std::FILE* f, float* to, int64_t first, int64_t count, int64_t m) {
  if (plat::fseek64(f, floatrowbyte(first, m), SEEK_SET) != 0) return false;
  return lsqreadfloats(f, to, count * m) == count * m;
}

// Writes the weighted copy w(j) J(k, j) of the Jacobian to the scratch file,
// p rows at a time; buf holds p rows.
bool writeweighted(std::FILE* jac, const char* rjpath, const float* w, int n, int64_t m, int64_t p,
                   float* buf) {
  StreamFile rj(rjpath, "wb");
  if (!rj.f) return false;
  for (int64_t first = 0; first < n; first += p) {
    const int64_t rows = n - first < p ? n - first : p;
    if (lsqreadfloats(jac, buf, rows * m) != rows * m) return false;
    for (int64_t k = 0; k < rows; ++k)
      for (int64_t j = 0; j < m; ++j) buf[k * m + j] = w[j] * buf[k * m + j];
    if (lsqwritefloats(rj.f, buf, rows * m) != rows * m) return false;
  }
  return rj.close();
}

// Offset of row a (0-based) within the packed rows of a panel whose first row
// has `len` values: len + (len - 1) + ... over the rows before it.
int64_t panelrow(int64_t a, int64_t len) { return a * len - a * (a - 1) / 2; }

int formpanels(const float* weights, int weighted, int n, int64_t m, const char* hesspath,
               const char* jacobianpath) {
  StreamFile hess(hesspath, "wb");
  StreamFile jac(jacobianpath, "rb");
  if (!hess.f || !jac.f) return 1;

  const int64_t p = normeqpanelrows(getmemlimit(), n, static_cast<int>(m));
  plat::WorkBuffer<float> a(static_cast<size_t>(p * m + 1)), b(static_cast<size_t>(p * m + 1));
  plat::WorkBuffer<double> out(static_cast<size_t>(p * n));
  if (!a.ok() || !b.ok() || !out.ok()) {
    lsqmemoryerror();
    return 1;
  }

  // The stream of later rows: the weighted copy in the weighted form, where
  // the panel rows b stay unweighted; the Jacobian itself in the plain form.
  const std::string rjpath = rjscratchpath();
  StreamFile rj;
  if (weighted) {
    if (!writeweighted(jac.f, rjpath.c_str(), weights, n, m, p, a.data())) return 1;
    rj.f = std::fopen(rjpath.c_str(), "rb");
    if (!rj.f) return 1;
  }
  std::FILE* stream = weighted ? rj.f : jac.f;

  // Reads rows first .. first + count - 1 into a (from the stream) and b
  // (unweighted), which for the plain form is a copy of a.
  auto readpanel = [&](int64_t first, int64_t count) {
    if (weighted) return readrows(jac.f, b.data(), first, count, m) && readrows(rj.f, a.data(), first, count, m);
    if (!readrows(jac.f, a.data(), first, count, m)) return false;
    std::memcpy(b.data(), a.data(), static_cast<size_t>(count * m) * sizeof(float));
    return true;
  };

  // Each piece of work is formed by all threads; the calling thread shows the
  // progress line after each of its panels, as a single thread does row by row.
  DotTeam team;
  if (!team.start(m, true)) {
    lsqmemoryerror();
    return 1;
  }
  auto stopcode = [](bool stop) { return stop ? kStopped : 0; };

  const int64_t full = n / p;
  for (int64_t q = 0; q < full; ++q) {
    const int64_t i0 = q * p;
    const double percent = 100.0 * static_cast<double>(i0) / n;
    if (progresspump("Calculating normal equations. - %% completed %5.1f", percent)) return kStopped;
    if (!readpanel(i0, p)) return 1;
    const int64_t len = n - i0;  // values of the panel's first packed row
    // The panel's own triangle.
    DotBlock own;
    own.m = m;
    own.left = b.data();
    own.nleft = p;
    own.right = a.data();
    own.nright = p;
    own.shape = DotShape::upper;
    team.run(own, [&](int64_t r, int64_t t, double v) { out[panelrow(r, len) + (t - r)] = v; });
    // Every later row against the panel rows, read in order p rows at a time.
    for (int64_t c0 = i0 + p; c0 < n; c0 += p) {
      const int64_t rows = n - c0 < p ? n - c0 : p;
      if (lsqreadfloats(stream, a.data(), rows * m) != rows * m) return 1;
      if (progressquit("Calculating normal equations. - %% completed %5.1f  %d/%d", percent, static_cast<int>(c0),
                       n))
        return kStopped;
      DotBlock later;
      later.m = m;
      later.left = b.data();
      later.nleft = p;
      later.right = a.data();
      later.nright = rows;
      const int rc = team.run(
          later, [&](int64_t r, int64_t t, double v) { out[panelrow(r, len) + (c0 + t - i0 - r)] = v; },
          [&](int64_t done) {
            if (done < 0) return stopcode(quitflag == 1);
            const int c = static_cast<int>(c0 + later.panelend(done));
            return stopcode(c < c0 + rows &&
                            progressquit("Calculating normal equations. - %% completed %5.1f  %d/%d", percent, c, n));
          });
      if (rc != 0) return rc;
    }
    const int64_t values = panelrow(p, len);
    if (lsqwritedoubles(hess.f, out.data(), values) != values) return 1;
  }

  // The rows after the last full panel, fewer than p, formed among themselves.
  const int64_t r0 = full * p, rest = n - r0;
  if (rest > 0) {
    if (!readpanel(r0, rest)) return 1;
    if (progressquit("Calculating normal equations. - %% completed %5.1f", 100.0 * static_cast<double>(r0) / n))
      return kStopped;
    DotBlock tail;
    tail.m = m;
    tail.left = b.data();
    tail.nleft = rest;
    tail.right = a.data();
    tail.nright = rest;
    tail.shape = DotShape::upper;
    const int rc = team.run(
        tail, [&](int64_t r, int64_t t, double v) { out[panelrow(r, rest) + (t - r)] = v; },
        [&](int64_t done) {
          if (done < 0) return stopcode(quitflag == 1);
          const int64_t r = tail.panelend(done);
          return stopcode(r < rest && progressquit("Calculating normal equations. - %% completed %5.1f",
                                                   100.0 * static_cast<double>(r0 + r) / n));
        });
    if (rc != 0) return rc;
    const int64_t values = panelrow(rest, rest);
    if (lsqwritedoubles(hess.f, out.data(), values) != values) return 1;
  }
  return hess.close() ? 0 : 1;
}

}  // namespace

int calnormeqdisk(const float* weights, int weighted, int n, int mdata, const char* hesspath,
                  const char* jacobianpath) {
  EnginePriority priority;
  ScratchRemover scratch{rjscratchpath()};  // in both forms, on every exit
  return formpanels(weights, weighted, n, mdata, hesspath, jacobianpath);
}
