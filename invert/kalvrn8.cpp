// kalvrn8: inversion of surface resistivity data with IP values.
#include "data/resultcodes.h"
#include "invert/ipstep.h"
#include "invert/stages.h"

int kalvrn8(InversionRun call) {
  DriverRun run(DriverKind::ip, std::move(call));
  driverentry(run);
  if (driversetup(run) == kOk && startstage(run) == kOk && (!ipdata(run) || startipmodel(run) == kOk)) {
    iterate(run);    // with the IP step in every iteration (simultaneous method)
    sequentialipstage(run);  // the sequential method's IP iterations
    finishrun(run);
  }
  return driverexit(run);
}
