// kalvrn8: inversion of surface resistivity data with IP values.
#include "data/resultcodes.h"
#include "invert/stages.h"

int kalvrn8(InversionRun call) {
  DriverRun run(DriverKind::ip, std::move(call));
  driverentry(run);
  if (driversetup(run) == kOk && startstage(run) == kOk) {
    // The resistivity and IP iterations with the end of each, and the
    // sequential IP stage, come here, before the end of the run.
    finishrun(run);
  }
  return driverexit(run);
}
