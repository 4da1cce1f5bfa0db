// Transfers of arrays beyond the int range, in portions for the chunked routines.
#include "lsq/floatio.h"

#include "data/chunkio.h"

namespace {

// Largest portion handed to one chunked call: a whole number of pieces.
constexpr int64_t kPortion = int64_t{1} << 30;

// move(file, values, count) returns the values it moved.
template <class File, class T, class Move>
int64_t inportions(File f, T* a, int64_t n, Move move) {
  int64_t done = 0;
  while (done < n) {
    const int want = static_cast<int>(n - done < kPortion ? n - done : kPortion);
    const int64_t got = move(f, a + done, want);
    done += got > 0 ? got : 0;
    if (got < want) break;
  }
  return done;
}

// The descriptor routines count bytes; a value moved in part does not count.
template <class T, int64_t (*Move)(int, T*, int)>
int64_t values(int fd, T* a, int n) {
  return Move(fd, a, n) / static_cast<int64_t>(sizeof(T));
}

}  // namespace

int64_t lsqreadfloats(std::FILE* f, float* a, int64_t n) { return inportions(f, a, n, freadfloats); }
int64_t lsqwritefloats(std::FILE* f, const float* a, int64_t n) { return inportions(f, a, n, fwritefloats); }
int64_t lsqreaddoubles(std::FILE* f, double* a, int64_t n) { return inportions(f, a, n, freaddoubles); }
int64_t lsqwritedoubles(std::FILE* f, const double* a, int64_t n) { return inportions(f, a, n, fwritedoubles); }

int64_t lsqreadfloatsw(int fd, float* a, int64_t n) { return inportions(fd, a, n, values<float, readfloatsw>); }
int64_t lsqwritefloatsw(int fd, const float* a, int64_t n) {
  return inportions(fd, a, n, values<const float, writefloatsw>);
}
int64_t lsqreaddoublesw(int fd, double* a, int64_t n) { return inportions(fd, a, n, values<double, readdoublesw>); }
int64_t lsqwritedoublesw(int fd, const double* a, int64_t n) {
  return inportions(fd, a, n, values<const double, writedoublesw>);
}
