// Transfers of arrays beyond the int range, in portions for the chunked routines.
#include "lsq/floatio.h"

#include "data/chunkio.h"

namespace {

// Largest portion handed to one chunked call: a whole number of pieces.
constexpr int64_t kPortion = int64_t{1} << 30;

template <class T, class Move>
int64_t inportions(std::FILE* f, T* a, int64_t n, Move move) {
  int64_t done = 0;
  while (done < n) {
    const int want = static_cast<int>(n - done < kPortion ? n - done : kPortion);
    const int got = move(f, a + done, want);
    done += got > 0 ? got : 0;
    if (got < want) break;
  }
  return done;
}

}  // namespace

int64_t lsqreadfloats(std::FILE* f, float* a, int64_t n) { return inportions(f, a, n, freadfloats); }
int64_t lsqwritefloats(std::FILE* f, const float* a, int64_t n) { return inportions(f, a, n, fwritefloats); }
int64_t lsqreaddoubles(std::FILE* f, double* a, int64_t n) { return inportions(f, a, n, freaddoubles); }
int64_t lsqwritedoubles(std::FILE* f, const double* a, int64_t n) { return inportions(f, a, n, fwritedoubles); }
