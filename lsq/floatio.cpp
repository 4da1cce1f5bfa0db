// Chunked stdio transfer of float32 and float64 arrays (512 KB per call).
#include "lsq/floatio.h"

namespace {

constexpr int64_t kChunkBytes = 512 * 1024;

template <class T>
int64_t readchunks(std::FILE* f, T* a, int64_t n) {
  const int64_t piece = kChunkBytes / static_cast<int64_t>(sizeof(T));
  int64_t done = 0;
  while (done < n) {
    int64_t want = n - done < piece ? n - done : piece;
    size_t got = std::fread(a + done, sizeof(T), static_cast<size_t>(want), f);
    done += static_cast<int64_t>(got);
    if (static_cast<int64_t>(got) < want) break;
  }
  return done;
}

template <class T>
int64_t writechunks(std::FILE* f, const T* a, int64_t n) {
  const int64_t piece = kChunkBytes / static_cast<int64_t>(sizeof(T));
  int64_t done = 0;
  while (done < n) {
    int64_t want = n - done < piece ? n - done : piece;
    size_t put = std::fwrite(a + done, sizeof(T), static_cast<size_t>(want), f);
    done += static_cast<int64_t>(put);
    if (static_cast<int64_t>(put) < want) break;
  }
  // Values still in the stream's buffer are not written until the flush works.
  if (std::fflush(f) != 0) return 0;
  return done;
}

}  // namespace

int64_t lsqreadfloats(std::FILE* f, float* a, int64_t n) { return n > 0 ? readchunks(f, a, n) : 0; }
int64_t lsqwritefloats(std::FILE* f, const float* a, int64_t n) { return n > 0 ? writechunks(f, a, n) : 0; }
int64_t lsqreaddoubles(std::FILE* f, double* a, int64_t n) { return n > 0 ? readchunks(f, a, n) : 0; }
int64_t lsqwritedoubles(std::FILE* f, const double* a, int64_t n) { return n > 0 ? writechunks(f, a, n) : 0; }
