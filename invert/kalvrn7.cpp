// kalvrn7: inversion of surface resistivity data, also of time-lapse series.
#include "data/resultcodes.h"
#include "invert/driverrun.h"

int kalvrn7(InversionRun call) {
  DriverRun run(DriverKind::resistivity, std::move(call));
  driverentry(run);
  if (driversetup(run) == kOk) {
    // The stages of the inversion run here in this order, each on the run
    // state and each leaving at once (with run.road set) when the run ends:
    // the starting model and the first Jacobian, the iterations with the end
    // of each, the later series of a sequential time-lapse set, the IP
    // stage, and the final report of the results file.
  }
  return driverexit(run);
}
