// One resistivity iteration of a surface driver.
#include "data/resultcodes.h"
#include "invert/stages.h"

int iterationstep(DriverRun&) { return kOk; }
