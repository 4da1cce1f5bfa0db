// The hand-over flags of the RMS error statistics window.
#include "display/rmsflags.h"

int rmswinopen = 0;
int saveedited = 0;
std::vector<int> keepflags;
