// Work-buffer allocation with its failure hook, and the physical-memory query.
#include "platform/memory.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace plat {
namespace {
// Atomic: worker threads of a computation allocate too.
std::atomic<uint64_t> g_totalmemory_override{0};
std::atomic<long> g_fail_after{-1};  // -1: never fail
std::atomic<long> g_alloc_count{0};
std::atomic<long> g_fail_one{-1};    // -1: no single failure pending

bool allocation_allowed() {
  g_alloc_count.fetch_add(1, std::memory_order_relaxed);
  for (long one = g_fail_one.load(std::memory_order_relaxed); one >= 0;)
    if (g_fail_one.compare_exchange_weak(one, one - 1, std::memory_order_relaxed)) {
      if (one == 0) return false;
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
  if (!allocation_allowed()) return nullptr;
  return std::malloc(bytes ? bytes : 1);
}

void* workcalloc(size_t bytes) {
  if (!allocation_allowed()) return nullptr;
  return std::calloc(bytes ? bytes : 1, 1);
}

void workfree(void* p) { std::free(p); }

void settotalmemory(uint64_t bytes) { g_totalmemory_override = bytes; }
void failallocsafter(long n) { g_fail_after = n; }
void failonealloc(long n) { g_fail_one = n; }
long workalloccount() { return g_alloc_count; }

}  // namespace plat
