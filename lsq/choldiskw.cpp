// Cholesky solve out of core through file descriptors written through
// (storage level 5): the lower-form HessianFile is copied with its terms into
// cholarrb.xxx; the leading rows that fit in the buffer are factorised in
// memory, the others in blocks against every earlier row read back in chunks
// (bordering), and the system is solved by forward and backward substitution.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/membudget.h"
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

int64_t choldiskwbuffer(int64_t available, int n) {
  if (available < 0) available = 0;
  if (available > INT64_MAX / 3) available = INT64_MAX / 3;
  int64_t nbuf = 3 * available / 32;
  const int64_t third = packedsize(n) / 3 - 1, least = 16 * int64_t{n};
  // A third of the packed matrix is enough; 16 rows of the lower form must fit.
  if (nbuf > third && nbuf > least) nbuf = third > least ? third : least;
  return nbuf;
}

namespace {

constexpr int64_t kCopyRows = 16;  // rows copied per transfer

// Value offset of lower-form row k (1-based); row n + 1 starts at the end.
int64_t lowerstart(int64_t k) { return packedlower(k, 1); }

// L(k, j) for j = j0 .. j1 (1-based) of the lower-form row k, from the factor
// rows j held from `rows` on, row `first` at its start.
void eliminate(double* rowk, int64_t j0, int64_t j1, const double* rows, int64_t first) {
  for (int64_t j = j0; j <= j1; ++j) {
    const double* rowj = rows + lowerstart(j) - lowerstart(first);
    rowk[j - 1] = (rowk[j - 1] - dotpartial(rowk, rowj, j - 1)) / rowj[j - 1];
  }
}

class LevelFiveSolve {
 public:
  LevelFiveSolve(const LsqSystem& s, const char* hesspath, const char* scratch, plat::Window window)
      : s_(s), n_(s.n), hesspath_(hesspath), scratch_(scratch), window_(window) {}

  int run() {
    nbuf_ = choldiskwbuffer(memavailable(), static_cast<int>(n_));
    if (nbuf_ < 16 * n_) {
      showstatus("CB - Too little memory!");
      return 1;
    }
    if (!buf_.allocate(static_cast<size_t>(nbuf_))) return allocerror(nbuf_);
    if (!b_.allocate(static_cast<size_t>(n_))) return allocerror(n_);
    if (!filterdiagonal(static_cast<int>(n_), s_.fval, s_.frow, s_.fcol, fdiag_)) return allocerror(n_);
    plat::File empty;
    if (!empty.open(scratch_, plat::kFileWrite, plat::Disposition::createalways) || !empty.close()) {
      diskerrorbox(window_, "Error in accessing temporary file\n%s.", scratch_);
      return 3;
    }
    if (!diskrhs(s_, fdiag_.data(), b_.data())) return allocerror(n_);
    if (int code = copyterms()) return code;
    if (int code = firstphase()) return code;
    if (rows_ < n_)
      if (int code = secondphase()) return code;
    if (int code = substitute()) return code;
    for (int64_t i = 0; i < n_; ++i) s_.dx[i] = static_cast<float>(b_[i]);
    return 0;
  }

 private:
  int allocerror(int64_t values) {
    char text[80];
    std::snprintf(text, sizeof text, "CB - Error in allocation of memory for a %d", static_cast<int>(values));
    showstatus(text);
    return 1;
  }
  int accesserror(const char* path, int code) {
    diskerrorbox(window_, "Error in accessing temporary file\n%s.", path);
    return code;
  }
  int readerror(int which, const char* path) {
    diskerrorbox(window_, "Error %d in reading temporary file\n%s.", which, path);
    return 3;
  }
  bool readat(plat::File& f, int64_t at, double* to, int64_t count) {
    return f.seek(at * 8) >= 0 && lsqreaddoublesw(f.descriptor(), to, count) == count;
  }

  // The HessianFile into the scratch file with lambda B added, 16 rows at a
  // time, then the remaining rows one by one.
  int copyterms() {
    plat::File hess, out;
    if (!hess.open(hesspath_, plat::kFileRead, plat::Disposition::openexisting, plat::kFileSequential))
      return accesserror(hesspath_, 2);
    if (!out.open(scratch_, plat::kFileWrite, plat::Disposition::createalways, plat::kFileWriteThrough))
      return accesserror(scratch_, 3);
    for (int64_t i = 1; i <= n_;) {
      const bool grouped = i + kCopyRows - 1 <= n_;
      const int64_t rows = grouped ? kCopyRows : 1;
      if (grouped && progresspump("Adding flatness filter %d/%d", static_cast<int>(i), static_cast<int>(n_)))
        return kStopped;
      const int64_t count = lowerstart(i + rows) - lowerstart(i);
      if (lsqreaddoublesw(hess.descriptor(), buf_.data(), count) != count) return readerror(grouped ? 1 : 2, hesspath_);
      for (int64_t r = i; r < i + rows; ++r) adddiskterms(s_, fdiag_.data(), r, buf_.data() + lowerstart(r) - lowerstart(i), 1, r);
      if (lsqwritedoublesw(out.descriptor(), buf_.data(), count) != count) {
        if (grouped) showstatus("CB - Error 1 in saving to temporary file.");
        diskerrorbox(window_, "Error %d in saving to temporary file\n%s.", grouped ? 1 : 2, scratch_);
        return 3;
      }
      i += rows;
    }
    if (!out.flush() || !out.close()) {
      diskerrorbox(window_, "Error 2 in saving to temporary file\n%s.", scratch_);
      return 3;
    }
    return 0;
  }

  // Pivot of row k after its elements left of the diagonal are done: a value
  // not above 0 or above 1e32 ends the solve with the phase's message.
  bool pivot(double* rowk, int64_t k, int phase) {
    const double element = rowk[k - 1];
    const double d = element - dotpartial(rowk, rowk, k - 1);
    if (d > 0.0 && d <= 1e32) {
      rowk[k - 1] = std::sqrt(d);
      return true;
    }
    char text[120];
    std::snprintf(text, sizeof text,
                  phase == 1 ? "CB-Matrix not positive definite 1 :- %4d %6lld %8.4f %8.4f"
                             : "CB-Matrix not positive definite 2 :- %4d %5lld %8.4f %8.4f\n",
                  static_cast<int>(k), static_cast<long long>(lowerstart(k + 1)), element, d);
    showstatus(text);
    return false;
  }

  // Writes a block of factor rows back where it was read, once more when the
  // first attempt falls short; a second failure shows what was reached.
  int writeback(plat::File& f, const double* v, int64_t row1, int64_t row2, int phase) {
    const int64_t count = lowerstart(row2 + 1) - lowerstart(row1);
    int64_t written = -1;
    int error = 0;
    for (int attempt = 0; attempt < 2 && written != count; ++attempt) {
      errno = 0;
      written = f.seek(lowerstart(row1) * 8) >= 0 ? lsqwritedoublesw(f.descriptor(), v, count) : 0;
      error = errno;
    }
    if (written == count) return 0;
    const char* format =
        phase == 1 ? "Error 3 in saving to temporary file\n%s.\nCompleted %d out of %d steps.\nrow1 %d  row2 %d  nbuf %d  "
                     "iread1 %d\nbytes to write %d  bytes written %d\nError number %d"
                   : "Error 4 in saving to temporary file\n%s.\nCompleted %d out of %d steps.\row1 %d  row2 %d  nbuf %d  "
                     "iread1 %d\nbytes to write %d  bytes written %d\nError number %d";
    showstatus(phase == 1 ? "CB-Error 3 in saving to temporary file. Failed again"
                          : "CB-Error 4 in saving to temporary file. Failed again");
    diskerrorbox(window_, format, scratch_, static_cast<int>(row2), static_cast<int>(n_), static_cast<int>(row1),
                 static_cast<int>(row2), static_cast<int>(nbuf_), static_cast<int>(count), static_cast<int>(count * 8),
                 static_cast<int>(written * 8), error);
    return 3;
  }

  // The leading rows whose lower form fits in the buffer, factorised in memory.
  int firstphase() {
    plat::File f;
    if (!f.open(scratch_, plat::kFileReadWrite, plat::Disposition::openexisting, plat::kFileWriteThrough))
      return accesserror(scratch_, 4);
    rows_ = 1;
    while (rows_ < n_ && packedsize(rows_ + 1) <= nbuf_) ++rows_;
    if (!readat(f, 0, buf_.data(), packedsize(rows_))) return readerror(4, scratch_);
    for (int64_t k = 1; k <= rows_; ++k) {
      if (k % 64 == 0 &&
          progresspump("Solving least-squares equation.. %% completed %6.1f", 100.0 * static_cast<double>(k) / n_))
        return kStopped;
      double* rowk = buf_.data() + lowerstart(k);
      eliminate(rowk, 1, k - 1, buf_.data(), 1);
      if (!pivot(rowk, k, 1)) return 2;
    }
    return writeback(f, buf_.data(), 1, rows_, 1);
  }

  // Blocks of the later rows, each taking every earlier row in chunks, then
  // its own rows; the buffer is given up for two halves.
  int secondphase() {
    if (quitflag == 1 || pumpmsg() == 1) return kStopped;
    buf_.reset();
    half_ = nbuf_ / 2;
    if (!block_.allocate(static_cast<size_t>(half_ + 1)) || !chunk_.allocate(static_cast<size_t>(half_ + 1))) {
      lsqbeep();
      char text[80];
      std::snprintf(text, sizeof text, "CB-Error in allocation of memory for arow %d", static_cast<int>(half_ + 1));
      showstatus(text);
      return block_.ok() ? 6 : 5;
    }
    plat::File f;
    if (!f.open(scratch_, plat::kFileReadWrite, plat::Disposition::openexisting, plat::kFileWriteThrough))
      return accesserror(scratch_, 7);
    for (int64_t k0 = rows_ + 1; k0 <= n_;) {
      int64_t k1 = k0;
      while (k1 < n_ && lowerstart(k1 + 2) - lowerstart(k0) < half_) ++k1;
      const double percent = 100.0 * static_cast<double>(k0) / n_;
      if (!readat(f, lowerstart(k0), block_.data(), lowerstart(k1 + 1) - lowerstart(k0))) return readerror(5, scratch_);
      for (int64_t j0 = 1; j0 < k0;) {
        int64_t j1 = j0;
        while (j1 + 1 < k0 && lowerstart(j1 + 2) - lowerstart(j0) < half_) ++j1;
        if (!readat(f, lowerstart(j0), chunk_.data(), lowerstart(j1 + 1) - lowerstart(j0))) return readerror(5, scratch_);
        for (int64_t j = j0; j <= j1; ++j) {
          if (j % 32 == 0 &&
              progressquit("Solving least-squares equation.. %% completed %6.1f  %d/%dj", percent, static_cast<int>(j),
                           static_cast<int>(k0 - 1)))
            return kStopped;
          for (int64_t k = k0; k <= k1; ++k) eliminate(block_.data() + lowerstart(k) - lowerstart(k0), j, j, chunk_.data(), j0);
        }
        j0 = j1 + 1;
      }
      for (int64_t k = k0; k <= k1; ++k) {
        if (progressquit("Solving least-squares equation.. %% completed %6.1f  %d/%dr", percent, static_cast<int>(k),
                         static_cast<int>(k1)))
          return kStopped;
        double* rowk = block_.data() + lowerstart(k) - lowerstart(k0);
        eliminate(rowk, k0, k - 1, block_.data(), k0);
        if (!pivot(rowk, k, 2)) return 2;
      }
      if (int code = writeback(f, block_.data(), k0, k1, 2)) return code;
      k0 = k1 + 1;
    }
    return 0;
  }

  int substitute() {
    plat::File f;
    if (!f.open(scratch_, plat::kFileRead, plat::Disposition::openexisting)) return accesserror(scratch_, 8);
    // The buffer of the first phase, or the first half when the second ran.
    double* buf = buf_.data() ? buf_.data() : block_.data();
    const int64_t cap = buf_.data() ? nbuf_ : half_;
    const LowerRowReader read = [&](int64_t k0, int64_t k1, double* to) {
      return readat(f, lowerstart(k0), to, lowerstart(k1 + 1) - lowerstart(k0));
    };
    if (progresspump("Forwards Substitution")) return kStopped;
    if (!forwardlower(n_, b_.data(), buf, cap, read)) return readerror(5, scratch_);
    if (progresspump("Backwards Substitution")) return kStopped;
    if (!backwardlower(n_, b_.data(), buf, cap, read)) return readerror(5, scratch_);
    return 0;
  }

  const LsqSystem& s_;
  const int64_t n_;
  const char* hesspath_;
  const char* scratch_;
  plat::Window window_;
  int64_t nbuf_ = 0, half_ = 0;
  int64_t rows_ = 0;  // leading rows factorised in memory
  plat::WorkBuffer<double> buf_, b_, block_, chunk_;
  plat::WorkBuffer<double> fdiag_;  // the filter's diagonal balanced against its rows
};

}  // namespace

int lsqcholdiskw(const LsqSystem& s, const char* hesspath, plat::Window window) {
  // The matrix stays on disk; the right-hand side is checked here.
  if (!lsqfinite(s)) return kLsqNotFinite;
  EnginePriority priority;
  const std::string scratch = workfilepath("cholarrb.xxx");
  ScratchRemover remover{scratch};
  return LevelFiveSolve(s, hesspath, scratch.c_str(), window).run();
}
