// The memory budget (how much physical memory the program allows itself and
// how much of it is counted as in use) and the free disk space of the buffer
// folder. All sizes are 64-bit bytes; 1 MB is 1,048,576 bytes.
#pragma once

#include <cstdint>

extern int64_t memlimit;  // total physical memory at start-up less 2 MB; fixed for the run
extern int64_t memused;   // bytes counted as in use: the fixed holding set at start-up plus
                          // the work arrays each inversion driver adds while it runs
extern double memtotalmb; // total physical memory at start-up, MB (for the start message)
extern double memlimitmb; // memlimit, MB (for the start message)

// Sets memlimit, memtotalmb and memlimitmb from the total physical memory.
void setmemlimit();
// memlimit.
int64_t getmemlimit();
// memlimit - memused, never negative.
int64_t memavailable();

// Free bytes of the file system that holds the buffer folder at the time of
// the call; 0 when the query fails (callers treat that as too little space).
// diskfree is the start-up figure, diskfreebytes the check before work files
// are written: one quantity under the two names the callers know it by.
uint64_t diskfree();
uint64_t diskfreebytes();
