// Bytes the process has read and written through system calls (/proc/self/io),
// for benchmarks that report what went through the file layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace benchio {

struct IoBytes {
  int64_t read = 0, written = 0;
};

// The counts so far; zeros where the system does not report them.
inline IoBytes iobytes() {
  IoBytes io;
  if (std::FILE* f = std::fopen("/proc/self/io", "r")) {
    char key[32];
    long long value;
    while (std::fscanf(f, "%31[^:]: %lld\n", key, &value) == 2) {
      if (std::strcmp(key, "rchar") == 0) io.read = value;
      if (std::strcmp(key, "wchar") == 0) io.written = value;
    }
    std::fclose(f);
  }
  return io;
}

// Whether the field-scale cases were asked for (KAL_BENCH_FIELD=1).
inline bool fieldscale() {
  const char* f = std::getenv("KAL_BENCH_FIELD");
  return f && std::strcmp(f, "1") == 0;
}

}  // namespace benchio
