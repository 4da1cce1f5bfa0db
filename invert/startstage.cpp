// Starting model and first Jacobian of a surface driver.
#include "data/resultcodes.h"
#include "invert/stages.h"

int startstage(DriverRun&) { return kOk; }
