// Work-buffer allocation with its failure hook, and the physical-memory query.
#include "platform/memory.h"

#include <unistd.h>

#include <cstdlib>

namespace plat {
namespace {
uint64_t g_totalmemory_override = 0;
long g_fail_after = -1;  // -1: never fail
long g_alloc_count = 0;

bool allocation_allowed() {
  ++g_alloc_count;
  if (g_fail_after < 0) return true;
  if (g_fail_after == 0) return false;
  --g_fail_after;
  return true;
}
}  // namespace

uint64_t totalmemory() {
  if (g_totalmemory_override) return g_totalmemory_override;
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
long workalloccount() { return g_alloc_count; }

}  // namespace plat
