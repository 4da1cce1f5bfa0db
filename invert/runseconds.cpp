// The time an inversion reports at its end, counted from its start: its
// iterations' seconds and, after a stop, the stretch of work the stop cut
// short.
#include <algorithm>

#include "invert/driverrun.h"
#include "platform/platform.h"

double runseconds(const double* itertime, int n, int iter, double stopseconds) {
  double total = 0;
  for (int k = 1; k <= iter && k < n; ++k) total += itertime[k];
  return total + std::max(stopseconds, 0.0);
}

void notestop(double& stopseconds, uint32_t clockstart) {
  if (stopseconds < 0) stopseconds = static_cast<double>(plat::tickcount() - clockstart) / 1000.0;
}

void pauseclock(uint32_t& clockstart, uint32_t asked) { clockstart += plat::tickcount() - asked; }
