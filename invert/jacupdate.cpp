// The Jacobian and normal equations between iterations: the path by jacmode
// and the recalculation path.
#include "data/resultcodes.h"
#include "invert/stages.h"

int updatejacobian(DriverRun&) { return kOk; }
