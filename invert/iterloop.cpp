// The loop of iterations of a surface driver: each iteration's step, the end
// of the iteration with the preparation of the next, until the limit, an
// answer, the Next key, a stop or an error ends them.
#include "data/resultcodes.h"
#include "invert/ipstep.h"
#include "invert/stages.h"

namespace {

// No run goes beyond this many iterations, whatever niter says.
constexpr int kIterationCap = 30;

}  // namespace

void iterate(DriverRun& run) {
  // The first iteration's clock runs from the start of the inversion (driverentry).
  while (run.iter < run.set.niter && run.iter < kIterationCap) {
    // A water layer or data other than the logarithm of apparent resistivity
    // need the Jacobian anew in every iteration.
    if (run.kind == DriverKind::resistivity && (run.wkflag != 0 || run.set.invvariable != 0)) run.jacmode = 1;
    const int started = run.iter;
    // A step that started no iteration has nothing to end.
    if (iterationstep(run) != kOk || run.iter == started) return;
    if (run.kind == DriverKind::ip && afterresistivitystep(run) != kOk) return;
    if (enditeration(run) != kOk) return;
  }
}
