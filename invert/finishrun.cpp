// The end of a surface driver's run: final report, sensitivities, trailer.
#include "invert/stages.h"

void finishrun(DriverRun&) {}
