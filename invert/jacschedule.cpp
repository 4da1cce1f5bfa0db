// The Jacobian mode of the next iteration of kalvrn7: recalculated Jacobians
// for the first jaciter iterations, then quasi-Newton estimates, with one
// more recalculation when the restart option asks for it.
#include "invert/stages.h"

void schedulejacmode(DriverRun& run) {
  const InversionSettings& c = run.set;
  if (run.iter == 1) run.firstjacmode = run.jacmode;
  if (run.iter == c.jaciter && run.jacmode == 2 && run.wkflag == 0) run.jacmode = 0;
  if (c.jacrestart == 1 && run.iter == c.jacrestartiter) run.jacmode = 1;
  if (c.jacrestart == 1 && run.iter == c.jacrestartiter + 1 && run.firstjacmode != 1) run.jacmode = 0;
}
