// The end of an iteration of a surface driver.
#include "invert/stages.h"

int enditeration(DriverRun&) { return 1; }
