// The flags through which the RMS error statistics window and the display windows hand an edited data set over.
#pragma once

#include <vector>

extern int rmswinopen;              // 1 while the statistics window exists
extern int saveedited;              // 1 when the user kept an edited data set there, to be saved
extern std::vector<int> keepflags;  // per datum: 1 keep, 0 remove (for that save)
