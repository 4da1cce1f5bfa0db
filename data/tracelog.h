// The trace log: one line appended per important step while tracing is on.
#pragma once

#include <string>

extern int traceflag;          // 1 = tracing on; any other value = off
extern std::string tracefile;  // path of the trace log (in the data folder)

// Appends text unchanged (no line end added) when sw is 1 and returns 0;
// returns 1 and touches nothing otherwise. A log that cannot be opened drops
// the line silently: tracing never stops a computation.
int tracelog(const char* text, int sw);
