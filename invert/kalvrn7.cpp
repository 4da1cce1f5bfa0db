// kalvrn7: inversion of surface resistivity data, also of time-lapse series.
#include "data/resultcodes.h"
#include "invert/ipstage.h"
#include "invert/stages.h"
#include "invert/timelapse.h"

int kalvrn7(InversionRun call) {
  DriverRun run(DriverKind::resistivity, std::move(call));
  TimeLapseState series;
  timelapsebegin(run, series);
  driverentry(run);
  if (driversetup(run) == kOk && startstage(run) == kOk) {
    setuptrace(run, "kalvrn7 1.7\n");
    setuptrace(run, "kalvrn7 1.7c\n");
    setuptrace(run, "kalvrn7 1.7d\n");
    iterate(run);
    // The later series of a sequential time-lapse set, then the IP stage,
    // before the end of the run.
    sequentialstage(run);
    ipstage(run);
    finishrun(run);
  }
  return driverexit(run);
}
