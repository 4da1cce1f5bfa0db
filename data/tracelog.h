// The trace log: one line appended per important step while tracing is on.
#pragma once

#include <string>

extern int traceflag;          // 1 = tracing on; any other value = off; 0 at start
extern std::string tracefile;  // path of the trace log, "kaltrace.txt" in the data folder

// Sets tracefile to "kaltrace.txt" in the data folder (start-up; tracelog
// does it itself when tracefile is still empty).
void settracefile();

// Empties the trace log and starts it with the line "2D trace": when tracing
// is switched on, and when an inversion starts while it is on. A log that
// cannot be created is left alone, as tracelog leaves it.
void starttracelog();

// Appends text unchanged (no line end added) when sw is 1 and returns 0;
// returns 1 and touches nothing otherwise. The file is opened and closed for
// every line, so the log is complete up to the last line even when the
// program ends abnormally. A log that cannot be opened drops the line
// silently: tracing never stops a computation.
int tracelog(const char* text, int sw);

// Formats a line as printf does and appends it as tracelog does; formats
// nothing while sw is not 1. Lines of any length are written whole.
int tracelogf(int sw, const char* format, ...) __attribute__((format(printf, 2, 3)));
