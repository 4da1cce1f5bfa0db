// The loop of iterations of a surface driver.
#include "invert/stages.h"

void iterate(DriverRun&) {}
