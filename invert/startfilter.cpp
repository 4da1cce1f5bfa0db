// The flatness filter of a run's starting model.
#include <algorithm>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "forward/setmodel.h"
#include "invert/startmodel.h"
#include "lsq/flatfilter.h"

// Fills the run's filter arrays (value, row, column) from the starting model through one of three
// builders: the row filter for the general array, otherwise the plain or the grouped filter,
// depending on nbounds and the run's kind. The model and block weights are read here, so they must
// be set beforehand. A non-zero builder result puts the run on the error road and gives 1.
int flatnessfilter(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  ModelGeometry& g = *run.call.model;
  const InversionSettings& c = run.set;
  const int n = run.nblocks;
  // A caller that supplies blockgroup receives the group numbers in its own array; otherwise they
  // stay in the run's.
  int* group = run.call.blockgroup ? run.call.blockgroup : run.a.blockint.data();
  float* fval = run.a.filterval.data();
  int* frow = run.a.filterrow.data();
  int* fcol = run.a.filtercol.data();
  // Six entries per block, so 200 blocks give 1200; the builder gets the address and may change
  // the count.
  int fcap = 6 * n;
  // Blocks inside fixed regions weight their filter rows by their damping weight.
  const int regioncount = s.nregions > 0 ? 1 : 0;
  const float* regweight = run.a.blockweight.data();
  const float* model = run.a.model.data();
  const bool general = s.earray == kGeneralArray;
  auto rowfilter = [&] {
    return flatfilrow(regioncount, regweight, model, c.modelcutoff, c.robustmodel, run.lsqmethod, g.xblockf.data(),
                      g.nblay.data(), fval, frow, fcol, n, g.zd.data(), run.nlayers, c.vhratio, g.stride, &fcap);
  };
  int rc;
  if (s.nbounds < 2 || run.kind == DriverKind::ip) {
    // Without grouping every block gets group 0, which also clears whatever the caller's array
    // held.
    std::fill(group, group + n, 0);
    showstatus("Calculating flatness filter");
    rc = general ? rowfilter()
                 : flatfil(regioncount, regweight, model, c.modelcutoff, c.robustmodel, run.lsqmethod,
                           g.xblock.data(), g.nblay.data(), fval, frow, fcol, n, g.zd.data(), run.nlayers,
                           c.vhratio, g.stride, &fcap);
  } else {
    setuptrace(run, "kalvrn7 1.4\n");
    // The groups must be in place before flatfilgroup takes them below.
    setgroups(g, run.iss, s.earray, s.xelec.data(), s.nbounds, s.bndnpts.data(), s.bndx.data(), s.bndz.data(),
              group);
    if (general) {
      setuptrace(run, "kalvrn7 1.6\n");
      rc = rowfilter();
    } else {
      setuptrace(run, "kalvrn7 1.5a\n");
      rc = flatfilgroup(group, regioncount, regweight, model, c.modelcutoff, c.robustmodel, run.lsqmethod,
                        g.xblock.data(), g.nblay.data(), fval, frow, fcol, n, g.zd.data(), run.nlayers, c.vhratio,
                        g.stride, &fcap);
    }
  }
  setuptrace(run, "kalvrn7 1.4\n");
  run.filtercap = fcap;
  // The time constraint of a time-lapse set starts from the same values.
  if (run.ntimes > 1 && run.a.filterval2.size() > 0)
    std::copy(fval, fval + 6 * static_cast<size_t>(n), run.a.filterval2.data());
  if (rc != 0) {
    run.road = kRoadError;  // the filter build reported it
    return 1;
  }
  return kOk;
}
