// Shared pieces of the engine's out-of-core routines (normal equations and
// Cholesky solves in work files): scratch-file paths, progress lines that may
// end the work, the memory message, and byte offsets of matrix rows in files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The weighted-Jacobian scratch file "rjxxxxxx.dat" in the buffer folder.
std::string rjscratchpath();

// Formats a progress line and shows it; true when the user has asked to stop
// (quitflag, which the pump of the line itself may have set).
__attribute__((format(printf, 1, 2))) bool progressquit(const char* format, ...);
// As progressquit, with one more pump of the messages before the answer.
__attribute__((format(printf, 1, 2))) bool progresspump(const char* format, ...);

// Beeps and shows "Error in memory allocation. Press Q to continue.".
void lsqmemoryerror();

// Byte offset of row `row` (0-based) of a parameter-major float32 matrix with
// `width` values per row: 64-bit, as the files pass 2 GB on large models.
inline int64_t floatrowbyte(int64_t row, int64_t width) { return row * width * 4; }

// A stdio stream closed by scope.
struct StreamFile {
  std::FILE* f = nullptr;
  StreamFile() = default;
  StreamFile(const char* path, const char* mode) : f(std::fopen(path, mode)) {}
  ~StreamFile() {
    if (f) std::fclose(f);
  }
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;
  // Closes now; false when buffered data could not be written (a short write).
  bool close() {
    std::FILE* open = f;
    f = nullptr;
    return !open || std::fclose(open) == 0;
  }
};

// Deletes the file when it goes out of scope: scratch files that must not
// outlive the call, whatever its exit.
struct ScratchRemover {
  std::string path;
  ~ScratchRemover();
};
