// kalvrn7: inversion of surface resistivity data, also of time-lapse series.
#include "data/resultcodes.h"
#include "invert/ipstage.h"
#include "invert/stages.h"

int kalvrn7(InversionRun call) {
  DriverRun run(DriverKind::resistivity, std::move(call));
  driverentry(run);
  if (driversetup(run) == kOk && startstage(run) == kOk) {
    iterate(run);
    // The later series of a sequential time-lapse set and the IP stage come
    // here, before the end of the run.
    ipstage(run);
    finishrun(run);
  }
  return driverexit(run);
}
