// The quasi-Newton path between iterations.
#include "data/resultcodes.h"
#include "invert/stages.h"

int quasinewtonupdate(DriverRun&) { return kOk; }
