// The memory budget shared by every step that sizes its work arrays, and the
// free-space query of the buffer folder.
#include "data/membudget.h"

#include "platform/memory.h"
#include "platform/system.h"

int64_t memlimit = 0;
int64_t memused = 0;
double memtotalmb = 0;
double memlimitmb = 0;

namespace {
constexpr int64_t kMB = 1048576;
}

void setmemlimit() {
  const uint64_t total = plat::totalmemory();
  // A machine beyond 2^63 bytes is not a concern; clamp rather than wrap.
  const int64_t t = total > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(total);
  memlimit = t - 2 * kMB;
  memtotalmb = static_cast<double>(t) / kMB;
  memlimitmb = static_cast<double>(memlimit) / kMB;
}

int64_t getmemlimit() { return memlimit; }

int64_t memavailable() {
  const int64_t a = memlimit - memused;
  return a > 0 ? a : 0;
}

uint64_t diskfree() { return plat::diskfree(plat::bufferfolder().c_str()); }

uint64_t diskfreebytes() { return diskfree(); }
