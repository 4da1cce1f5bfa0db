// Chunked binary file input and output through streams and file descriptors.
#include "data/chunkio.h"

#include <cerrno>
#include <unistd.h>

namespace {

long failafter = -1;  // transfers still allowed; -1 = no failures
long calls = 0;
long flushes = 0;

// Counts one piece transfer; false when the test hook makes it fail.
bool allowtransfer() {
  ++calls;
  if (failafter < 0) return true;
  if (failafter == 0) return false;
  --failafter;
  return true;
}

template <class T>
int streamread(std::FILE* f, T* buf, int n, int chunk) {
  if (n <= 0) return 0;
  int total = 0;
  for (int64_t done = 0; done < n; done += chunk) {
    const int count = n - done < chunk ? static_cast<int>(n - done) : chunk;
    if (allowtransfer()) total += static_cast<int>(std::fread(buf + done, sizeof(T), static_cast<size_t>(count), f));
  }
  return total;
}

template <class T>
int streamwrite(std::FILE* f, const T* buf, int n, int chunk) {
  if (n <= 0) return 0;
  int total = 0;
  for (int64_t done = 0; done < n; done += chunk) {
    const int count = n - done < chunk ? static_cast<int>(n - done) : chunk;
    if (allowtransfer()) total += static_cast<int>(std::fwrite(buf + done, sizeof(T), static_cast<size_t>(count), f));
  }
  ++flushes;
  // What stays in the stream buffer is only written by the flush; a failed
  // flush (a full disk) means the data did not all arrive.
  if (std::fflush(f) != 0) return 0;
  return total;
}

template <class T>
int64_t handleread(int fd, T* buf, int n, int chunk) {
  if (n <= 0) return 0;
  int64_t total = 0;
  for (int64_t done = 0; done < n; done += chunk) {
    const int count = n - done < chunk ? static_cast<int>(n - done) : chunk;
    if (!allowtransfer()) continue;
    ssize_t got;
    do got = ::read(fd, buf + done, sizeof(T) * static_cast<size_t>(count));
    while (got < 0 && errno == EINTR);
    if (got > 0) total += got;
  }
  return total;
}

template <class T>
int64_t handlewrite(int fd, const T* buf, int n, int chunk) {
  if (n <= 0) return 0;
  int64_t total = 0;
  for (int64_t done = 0; done < n; done += chunk) {
    const int count = n - done < chunk ? static_cast<int>(n - done) : chunk;
    if (!allowtransfer()) continue;
    ssize_t put;
    do put = ::write(fd, buf + done, sizeof(T) * static_cast<size_t>(count));
    while (put < 0 && errno == EINTR);
    if (put > 0) total += put;
  }
  ++flushes;
  // Files that cannot be synced (pipes, character devices) report EINVAL;
  // their data went to the device with the write itself.
  if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) return 0;
  return total;
}

}  // namespace

int freadfloats(std::FILE* f, float* buf, int n) { return streamread(f, buf, n, kChunkFloats); }
int fwritefloats(std::FILE* f, const float* buf, int n) { return streamwrite(f, buf, n, kChunkFloats); }
int freaddoubles(std::FILE* f, double* buf, int n) { return streamread(f, buf, n, kChunkDoubles); }
int fwritedoubles(std::FILE* f, const double* buf, int n) { return streamwrite(f, buf, n, kChunkDoubles); }

int64_t readfloatsw(int fd, float* buf, int n) { return handleread(fd, buf, n, kChunkFloats); }
int64_t writefloatsw(int fd, const float* buf, int n) { return handlewrite(fd, buf, n, kChunkFloats); }
int64_t readdoublesw(int fd, double* buf, int n) { return handleread(fd, buf, n, kChunkDoubles); }
int64_t writedoublesw(int fd, const double* buf, int n) { return handlewrite(fd, buf, n, kChunkDoubles); }

void chunkfailafter(long n) { failafter = n < 0 ? -1 : n; }
long chunkcallcount() { return calls; }
long chunkflushcount() { return flushes; }

int64_t freadfloats64(std::FILE* f, float* buf, int64_t n) {
  int64_t moved = 0;
  for (int64_t done = 0; done < n; done += kChunkFloats)
    moved += freadfloats(f, buf + done, static_cast<int>(n - done < kChunkFloats ? n - done : kChunkFloats));
  return moved;
}

int64_t fwritefloats64(std::FILE* f, const float* buf, int64_t n) {
  int64_t moved = 0;
  for (int64_t done = 0; done < n; done += kChunkFloats)
    moved += fwritefloats(f, buf + done, static_cast<int>(n - done < kChunkFloats ? n - done : kChunkFloats));
  return moved;
}
