// The storage level of the cross-borehole inversion.
#include "borehole/borestorage.h"

BoreStoragePlan borestorageplan(int64_t budget, int64_t m, int64_t n, int jacflag, int dataconstr,
                                int incompletesolve, const StorageCommits& commits) {
  // The per-datum term of the surface drivers' table (4 m) is this plan's own 4 m.
  const StorageSizes s = storagesizes(m, n, m);
  const int64_t b = budget - 524288;
  BoreStoragePlan plan;
  if (68 * m + 4 * s.P > b) return plan;
  const bool fits = s.A < b && (dataconstr <= 0 || s.A + s.J < b);
  StorageChoice all;
  if (fits && jacflag == 0 && commitallinmemory(incompletesolve, commits, all)) {
    plan.level = all.level;
    plan.keepmatrix = all.level == 2;
  } else if (s.C < b && commits.jacobian()) {
    plan.level = 2;
    plan.keepmatrix = fits;
  } else {
    plan.level = s.B > b ? 5 : 3;
  }
  if (incompletesolve > 1 && plan.level > 3) plan.level = 3;
  return plan;
}
