// Progress text and cancellation: the one way long computations report what
// they do and learn that the user wants them to stop or go on.
#pragma once

extern int quitflag;  // 1 once the user asked to stop
extern int nextflag;  // 1 once the user asked for the next stage

// Shows text in the Status window and pumps pending messages; 1 when the user
// pressed Esc or Q (or a quit message arrived) during this pump, else 0.
int showstatus(const char* text);
// As showstatus, with the width in pixels of the coloured bar (0 = whole window).
int setstatus(const char* text, int barwidth);
// Pumps pending messages without waiting; 1 on a stop request of its own.
int pumpmsg();

// The text the Status window shows (at most 251 characters).
const char* currentstatustext();
