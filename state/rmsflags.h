// The hand-over between the display windows and the RMS error statistics window: the misfits it shows, and the keep flags and save request it leaves behind.
#pragma once

#include <vector>

// Set by the opener before it creates the statistics window, which reads them
// when it is created.
extern const float* statmisfit;  // per datum |ln(measured / calculated)|, statcount entries
extern int statcount;            // N, the number of datum points
extern const char* stattitle;    // title drawn at the top of the chart

// Written by the statistics window.
extern int rmswinopen;              // 1 while the statistics window exists
extern int saveedited;              // 1 when the user kept an edited data set there, to be saved
extern std::vector<int> keepflags;  // per datum: 1 keep, 0 remove (for that save); owned by the opener
