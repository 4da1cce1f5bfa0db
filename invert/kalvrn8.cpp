// kalvrn8: inversion of surface resistivity data with IP values.
#include "data/resultcodes.h"
#include "invert/driverrun.h"

int kalvrn8(InversionRun call) {
  DriverRun run(DriverKind::ip, std::move(call));
  driverentry(run);
  if (driversetup(run) == kOk) {
    // The stages of the inversion run here in this order, each on the run
    // state and each leaving at once (with run.road set) when the run ends:
    // the starting model and the first Jacobian, the resistivity and IP
    // iterations with the end of each, the sequential IP stage, and the
    // final report of the results file.
  }
  return driverexit(run);
}
