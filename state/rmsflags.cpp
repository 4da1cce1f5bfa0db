// The hand-over values of the RMS error statistics window.
#include "state/rmsflags.h"

const float* statmisfit = nullptr;
int statcount = 0;
const char* stattitle = "";

int rmswinopen = 0;
int saveedited = 0;
std::vector<int> keepflags;
