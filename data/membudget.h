// The memory budget: how much physical memory the program allows itself, and
// how much of it work arrays hold at present. All sizes are 64-bit bytes.
#pragma once

#include <cstdint>

extern int64_t memlimit;      // total physical memory at start-up less 2 MB
extern int64_t memcommitted;  // bytes of work memory held at present

// memlimit - memcommitted, never negative.
int64_t memavailable();
