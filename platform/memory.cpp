// Work-buffer allocation with its failure hook, and the physical-memory query.
#include "platform/memory.h"

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace plat {
namespace {
// Atomic: worker threads of a computation allocate too.
std::atomic<uint64_t> g_totalmemory_override{0};
std::atomic<long> g_fail_after{-1};  // -1: never fail
std::atomic<long> g_alloc_count{0};
std::atomic<long> g_fail_one{-1};    // -1: no single failure pending
std::atomic<long> g_fail_run{1};     // failures in a row from the one pending
std::atomic<uint64_t> g_live_bytes{0};
std::atomic<uint64_t> g_peak_bytes{0};

// Every block carries its size in a header in front of it, so that the free
// can take it out of the live count.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);

void* track(void* base, size_t bytes) {
  if (!base) return nullptr;
  *static_cast<size_t*>(base) = bytes;
  const uint64_t now = g_live_bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  uint64_t peak = g_peak_bytes.load(std::memory_order_relaxed);
  while (now > peak && !g_peak_bytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(base) + kHeader;
}

bool allocation_allowed() {
  g_alloc_count.fetch_add(1, std::memory_order_relaxed);
  for (long one = g_fail_one.load(std::memory_order_relaxed); one >= 0;)
    if (g_fail_one.compare_exchange_weak(one, one - 1, std::memory_order_relaxed)) {
      if (one == 0) {
        if (g_fail_run.fetch_sub(1, std::memory_order_relaxed) > 1) g_fail_one.store(0, std::memory_order_relaxed);
        return false;
      }
      break;
    }
  long left = g_fail_after.load(std::memory_order_relaxed);
  for (;;) {
    if (left < 0) return true;
    if (left == 0) return false;
    if (g_fail_after.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
  }
}
}  // namespace

uint64_t totalmemory() {
  if (const uint64_t forced = g_totalmemory_override.load(std::memory_order_relaxed)) return forced;
  long pages = sysconf(_SC_PHYS_PAGES);
  long pagesize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pagesize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pagesize);
}

void* workalloc(size_t bytes) {
  if (!allocation_allowed() || bytes > SIZE_MAX - kHeader) return nullptr;
  return track(std::malloc(kHeader + bytes), bytes);
}

void* workcalloc(size_t bytes) {
  if (!allocation_allowed() || bytes > SIZE_MAX - kHeader) return nullptr;
  return track(std::calloc(kHeader + bytes, 1), bytes);
}

void workfree(void* p) {
  if (!p) return;
  void* base = static_cast<char*>(p) - kHeader;
  g_live_bytes.fetch_sub(*static_cast<size_t*>(base), std::memory_order_relaxed);
  std::free(base);
}

void settotalmemory(uint64_t bytes) { g_totalmemory_override = bytes; }
void failallocsafter(long n) { g_fail_after = n; }
void failonealloc(long n) { failallocrun(n, 1); }
void failallocrun(long n, long count) {
  g_fail_run = count;
  g_fail_one = count > 0 ? n : -1;
}
long workalloccount() { return g_alloc_count; }
uint64_t workbyteslive() { return g_live_bytes; }
uint64_t workbytespeak() { return g_peak_bytes; }
void resetworkpeak() { g_peak_bytes = g_live_bytes.load(); }

}  // namespace plat
