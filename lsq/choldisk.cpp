// Cholesky solve out of core with stdio files (storage level 4): the upper-
// form HessianFile is copied with its terms into cholarr1.xxx, factorised
// there row by row (16 rows at a time while 16 remain) with the remainders of
// the finished rows in memory, and solved by forward and backward substitution.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/paths.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "lsq/choldisk.h"
#include "lsq/choldiskterms.h"
#include "lsq/engineservices.h"
#include "lsq/filterdiag.h"
#include "lsq/floatio.h"
#include "lsq/outofcore.h"
#include "lsq/packed.h"
#include "platform/memory.h"
#include "platform/system.h"

namespace {

constexpr int64_t kGroup = 16;  // rows read, factorised and written together

// Start (0-based value) of row i in the upper form; row n + 1 starts at the end.
int64_t upperstart(int64_t i, int64_t n) { return packeddiag(i, n); }

// The remainders R(1..k, k+1..n) of the k factor rows finished so far, held by
// columns: column c (k < c <= n) holds R(1..k, c) at values + (c - k - 1) k.
// They number k (n - k), never more than (n + 1)^2 / 4.
struct Remainders {
  double* values;
  int64_t n;
  int64_t k = 0;

  const double* column(int64_t c) const { return values + (c - k - 1) * k; }

  // Subtracts from the h rows k + 1 .. k + h, held in rows with width n - k
  // values each (row t holds columns k + 1 .. n, t = 0 .. h - 1), the products
  // R(j, k + 1 + t) R(j, c) of every finished row j, in the order of j, for
  // the columns from each row's diagonal on. Four rows by four columns share
  // their loads.
  void reduce(double* rows, int64_t h) const {
    if (k == 0) return;
    const int64_t width = n - k;
    int64_t t = 0;
    for (; t + 4 <= h; t += 4) {
      const double* y0 = values + t * k;
      const double* y1 = y0 + k;
      const double* y2 = y1 + k;
      const double* y3 = y2 + k;
      double* r0 = rows + t * width;
      double* r1 = r0 + width;
      double* r2 = r1 + width;
      double* r3 = r2 + width;
      int64_t c = t;
      for (; c + 4 <= width; c += 4) {
        const double* x0 = values + c * k;
        const double* x1 = x0 + k;
        const double* x2 = x1 + k;
        const double* x3 = x2 + k;
        double s00 = r0[c], s01 = r0[c + 1], s02 = r0[c + 2], s03 = r0[c + 3];
        double s10 = r1[c], s11 = r1[c + 1], s12 = r1[c + 2], s13 = r1[c + 3];
        double s20 = r2[c], s21 = r2[c + 1], s22 = r2[c + 2], s23 = r2[c + 3];
        double s30 = r3[c], s31 = r3[c + 1], s32 = r3[c + 2], s33 = r3[c + 3];
        for (int64_t j = 0; j < k; ++j) {
          const double a0 = y0[j], a1 = y1[j], a2 = y2[j], a3 = y3[j];
          const double b0 = x0[j], b1 = x1[j], b2 = x2[j], b3 = x3[j];
          s00 -= a0 * b0; s01 -= a0 * b1; s02 -= a0 * b2; s03 -= a0 * b3;
          s10 -= a1 * b0; s11 -= a1 * b1; s12 -= a1 * b2; s13 -= a1 * b3;
          s20 -= a2 * b0; s21 -= a2 * b1; s22 -= a2 * b2; s23 -= a2 * b3;
          s30 -= a3 * b0; s31 -= a3 * b1; s32 -= a3 * b2; s33 -= a3 * b3;
        }
        r0[c] = s00; r0[c + 1] = s01; r0[c + 2] = s02; r0[c + 3] = s03;
        r1[c] = s10; r1[c + 1] = s11; r1[c + 2] = s12; r1[c + 3] = s13;
        r2[c] = s20; r2[c + 1] = s21; r2[c + 2] = s22; r2[c + 3] = s23;
        r3[c] = s30; r3[c + 1] = s31; r3[c + 2] = s32; r3[c + 3] = s33;
      }
      for (; c < width; ++c) {
        const double* x = values + c * k;
        double s0 = r0[c], s1 = r1[c], s2 = r2[c], s3 = r3[c];
        for (int64_t j = 0; j < k; ++j) {
          s0 -= y0[j] * x[j];
          s1 -= y1[j] * x[j];
          s2 -= y2[j] * x[j];
          s3 -= y3[j] * x[j];
        }
        r0[c] = s0; r1[c] = s1; r2[c] = s2; r3[c] = s3;
      }
    }
    for (; t < h; ++t) {
      const double* y = values + t * k;
      double* r = rows + t * width;
      for (int64_t c = t; c < width; ++c) {
        const double* x = values + c * k;
        double s = r[c];
        for (int64_t j = 0; j < k; ++j) s -= y[j] * x[j];
        r[c] = s;
      }
    }
  }

  // Takes in the h rows just finished (layout of reduce): columns k + 1 ..
  // k + h leave, every later column gains the h values of those rows. The
  // columns move within the buffer to the larger spacing k + h: those whose
  // place moves up from the last down, then the others from the first up, so
  // that no column is overwritten before it has moved.
  void advance(const double* rows, int64_t h) {
    const int64_t width = n - k, columns = n - k - h, pitch = k + h;
    auto place = [&](int64_t i) {  // column k + h + 1 + i
      if (k > 0) std::memmove(values + i * pitch, values + (i + h) * k, static_cast<size_t>(k) * sizeof(double));
      for (int64_t t = 0; t < h; ++t) values[i * pitch + k + t] = rows[t * width + h + i];
    };
    for (int64_t i = columns - 1; i >= k; --i) place(i);
    for (int64_t i = 0; i < columns && i < k; ++i) place(i);
    k += h;
  }
};

class LevelFourSolve {
 public:
  LevelFourSolve(const LsqSystem& s, const char* hesspath, const char* scratch, plat::Window window)
      : s_(s), n_(s.n), hesspath_(hesspath), scratch_(scratch), window_(window) {}

  int run() {
    const int64_t cap = (n_ + 1) * (n_ + 1) / 4 + 1;
    if (!rem_.allocate(static_cast<size_t>(cap)) || !b_.allocate(static_cast<size_t>(n_)) ||
        !raw_.allocate(static_cast<size_t>(kGroup * n_)) || !rows_.allocate(static_cast<size_t>(kGroup * n_)) ||
        !filterdiagonal(static_cast<int>(n_), s_.fval, s_.frow, s_.fcol, fdiag_))
      return 1;
    StreamFile empty(scratch_, "wb");
    if (!empty.f || !empty.close()) return openerror(scratch_);
    if (s_.filtertype == 1) showstatus("Adding model flatness filter");
    if (!diskrhs(s_, fdiag_.data(), b_.data())) return 1;
    if (int code = copyterms(cap)) return code;
    if (quitflag == 1) return 1;
    StreamFile f(scratch_, "rb+");
    if (!f.f) {
      diskerrorbox(window_, "Error 3 in opening temporary file\n%s.", scratch_);
      return 2;
    }
    if (int code = factor(f.f)) return code;
    if (int code = substitute(f.f, cap)) return code;
    for (int64_t i = 0; i < n_; ++i) s_.dx[i] = static_cast<float>(b_[i]);
    return 0;
  }

 private:
  int openerror(const char* path) {
    diskerrorbox(window_, "Error in opening temporary file\n%s.", path);
    return 2;
  }

  // The HessianFile into the scratch file with lambda B added, in blocks of
  // whole rows as large as the remainder buffer.
  int copyterms(int64_t cap) {
    StreamFile hess(hesspath_, "rb");
    if (!hess.f) return openerror(hesspath_);
    StreamFile out(scratch_, "wb");
    if (!out.f) return openerror(scratch_);
    showstatus("Adding flatness filter");
    for (int64_t i0 = 1; i0 <= n_;) {
      int64_t i1 = i0;
      while (i1 < n_ && upperstart(i1 + 2, n_) - upperstart(i0, n_) <= cap) ++i1;
      const int64_t count = upperstart(i1 + 1, n_) - upperstart(i0, n_);
      const bool first = i0 == 1;
      if (lsqreaddoubles(hess.f, rem_.data(), count) != count) {
        diskerrorbox(window_, first ? "Error in reading temporary file\n%s." : "Error 1 in reading temporary file\n%s.",
                     hesspath_);
        return 2;
      }
      for (int64_t i = i0; i <= i1; ++i) adddiskterms(s_, fdiag_.data(), i, rem_.data() + upperstart(i, n_) - upperstart(i0, n_), i, n_);
      if (lsqwritedoubles(out.f, rem_.data(), count) != count) return saveerror(first ? 1 : 2);
      i0 = i1 + 1;
    }
    return out.close() ? 0 : saveerror(2);
  }

  int saveerror(int which) {
    diskerrorbox(window_, "Error %d in saving to temporary file\n%s.", which, scratch_);
    return 2;
  }

  int factor(std::FILE* f) {
    if (progresspump("Solving least-squares equation....")) return kStopped;
    Remainders r{rem_.data(), n_};
    const int64_t groups = n_ / kGroup;
    for (int64_t g = 0; g < groups; ++g) {
      if (g > 0 && g % 32 == 0 &&
          progresspump("Solving least-squares equation. %% completed %.1f", 100.0 * static_cast<double>(r.k) / n_))
        return kStopped;
      if (int code = step(f, r, kGroup)) return code;
    }
    while (r.k < n_) {
      const int64_t row = r.k + 1;
      if (row % 32 == 0 &&
          progressquit("Solving least-squares equation. %% completed %.1f", 100.0 * static_cast<double>(row) / n_))
        return kStopped;
      if (int code = step(f, r, 1)) return code;
    }
    return 0;
  }

  // Reads, reduces, factorises and writes the h rows after the finished ones.
  int step(std::FILE* f, Remainders& r, int64_t h) {
    const bool grouped = h == kGroup;
    const int64_t k = r.k, width = n_ - k;
    const int64_t count = upperstart(k + h + 1, n_) - upperstart(k + 1, n_);
    if (plat::fseek64(f, upperstart(k + 1, n_) * 8, SEEK_SET) != 0 || lsqreaddoubles(f, raw_.data(), count) != count) {
      diskerrorbox(window_, grouped ? "Error 3 in reading temporary file\n%s." : "Error 4 in reading to temporary file\n%s.",
                   scratch_);
      return 2;
    }
    // Row t holds columns k + 1 + t .. n; placed at its column positions.
    for (int64_t t = 0; t < h; ++t) {
      double* row = rows_.data() + t * width;
      std::fill(row, row + t, 0.0);
      std::memcpy(row + t, raw_.data() + upperstart(k + 1 + t, n_) - upperstart(k + 1, n_),
                  static_cast<size_t>(width - t) * sizeof(double));
    }
    r.reduce(rows_.data(), h);
    for (int64_t t = 0; t < h; ++t) {
      double* rt = rows_.data() + t * width;
      for (int64_t j = 0; j < t; ++j) {
        const double* rj = rows_.data() + j * width;
        const double factor = rj[t];
        for (int64_t c = t; c < width; ++c) rt[c] -= factor * rj[c];
      }
      const double pivot = rt[t];
      if (!(pivot > 0.0)) {
        lsqbeep();
        if (grouped) {
          showstatus("Matrix not positive definite");
        } else {
          char text[96];
          std::snprintf(text, sizeof text, "%4d %6lld %8.4f   Matrix not positive definite", static_cast<int>(k + 1 + t),
                        static_cast<long long>(packeddiag(k + 1 + t, n_) + 1), pivot);
          showstatus(text);
        }
        return 2;
      }
      const double d = std::sqrt(pivot);
      rt[t] = d;
      for (int64_t c = t + 1; c < width; ++c) rt[c] /= d;
    }
    // Rows k + 1 .. k + h of L: column k + 1 + t of R, from the remainders and
    // from the rows just finished; written over the copy already read.
    double* out = raw_.data();
    for (int64_t t = 0; t < h; ++t) {
      std::memcpy(out, r.column(k + 1 + t), static_cast<size_t>(k) * sizeof(double));
      for (int64_t j = 0; j <= t; ++j) out[k + j] = rows_[j * width + t];
      out += k + t + 1;
    }
    const int64_t values = out - raw_.data();
    if (plat::fseek64(f, packedlower(k + 1, 1) * 8, SEEK_SET) != 0 || lsqwritedoubles(f, raw_.data(), values) != values) {
      diskerrorbox(window_, grouped ? "Error 3 in saving to temporary file\n%s." : "Error 4 in saving to temporary file\n%s.",
                   scratch_);
      return 2;
    }
    r.advance(rows_.data(), h);
    return 0;
  }

  int substitute(std::FILE* f, int64_t cap) {
    const LowerRowReader read = [&](int64_t k0, int64_t k1, double* buf) {
      const int64_t count = packedlower(k1 + 1, 1) - packedlower(k0, 1);
      return plat::fseek64(f, packedlower(k0, 1) * 8, SEEK_SET) == 0 && lsqreaddoubles(f, buf, count) == count;
    };
    if (progresspump("Solving least-squares equation. Forward Substitution")) return kStopped;
    if (!forwardlower(n_, b_.data(), rem_.data(), cap, read)) return readerror();
    if (progresspump("Solving least-squares equation. Backward Substitution")) return kStopped;
    if (!backwardlower(n_, b_.data(), rem_.data(), cap, read)) return readerror();
    return 0;
  }

  int readerror() {
    diskerrorbox(window_, "Error 3 in reading temporary file\n%s.", scratch_);
    return 2;
  }

  const LsqSystem& s_;
  const int64_t n_;
  const char* hesspath_;
  const char* scratch_;
  plat::Window window_;
  plat::WorkBuffer<double> rem_, b_, raw_, rows_;
  plat::WorkBuffer<double> fdiag_;  // the filter's diagonal balanced against its rows
};

}  // namespace

int lsqcholdisk(const LsqSystem& s, const char* hesspath, plat::Window window) {
  // The matrix stays on disk; the right-hand side is checked here.
  if (!lsqfinite(s)) return kLsqNotFinite;
  EnginePriority priority;
  const std::string scratch = workfilepath("cholarr1.xxx");
  ScratchRemover remover{scratch};
  return LevelFourSolve(s, hesspath, scratch.c_str(), window).run();
}
