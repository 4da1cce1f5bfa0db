// deconsip: the call, the set-up and the starting model of the spectral-IP
// and cylinder inversion.
#include "sip/deconsip.h"

#include <cmath>
#include <cstdio>

#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "invert/iterstep.h"
#include "invert/startmodel.h"
#include "lsq/flatfilter.h"
#include "lsq/messages.h"
#include "platform/platform.h"
#include "sip/cylfilter.h"
#include "sip/deconsipcyl.h"
#include "sip/sipipstage.h"
#include "sip/colecolestage.h"

SipStages sipstages;

namespace {

constexpr const char* kSipResultsTitle = "File Name for Inversion Results 2";

// The free-disk check: too little space is reported and the run goes to its
// final sections, still returning 0.
int sipdiskcheck(DriverRun& run) {
  const int64_t need = diskneeded(run.mdata, run.nblocks, 1);
  if (diskfreebytes() >= static_cast<uint64_t>(need)) return kOk;
  char text[kLsqMessageSize];
  msgdisktl(1, text, sizeof text);
  plat::messagebox(run.call.hwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  if (sipstages.finalsections) sipstages.finalsections(run);
  return 1;
}

// The storage levels without normal equations in memory: level 5 has no
// road to the in-memory solve of the iterations.
int sipstoragelevel(DriverRun& run, int64_t tablesize) {
  if (lsqmethod(run, tablesize) != kOk) return 1;
  if (run.lsqmethod != 5) return kOk;
  plat::messagebox(run.call.hwnd, "Insufficient memory to use this option.", "Message",
                   plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

}  // namespace

int sipbuildfilter(DriverRun& run, const float* model, int robust) {
  const SurveyData& s = *run.call.data;
  ModelGeometry& g = *run.call.model;
  const InversionSettings& c = run.set;
  const int n = run.nblocks;
  const int regioncount = s.nregions > 0 ? 1 : 0;
  int fcap = static_cast<int>(run.a.filterval.size());
  if (s.cylflag == 0) showstatus("Calculating flatness filter");
  const int rc =
      s.cylflag != 0
          ? flatfilcmixcyl(model, c.modelcutoff, robust, run.lsqmethod, g.xblockf.data(), g.stride,
                           g.nblay.data(), run.a.filterval.data(), run.a.filterrow.data(), run.a.filtercol.data(), n,
                           run.nlayers, c.vhratio, &fcap)
      : s.earray == kGeneralArray
          ? flatfilrow(regioncount, run.a.blockweight.data(), model, c.modelcutoff, robust, run.lsqmethod,
                       g.xblockf.data(), g.nblay.data(), run.a.filterval.data(), run.a.filterrow.data(),
                       run.a.filtercol.data(), n, g.zd.data(), run.nlayers, c.vhratio, g.stride, &fcap)
          : flatfilsip(regioncount, run.a.blockweight.data(), run.refres, model, c.modelcutoff, robust,
                       run.lsqmethod, g.xblock.data(), g.nblay.data(), run.a.filterval.data(),
                       run.a.filterrow.data(), run.a.filtercol.data(), n, g.zd.data(), run.nlayers, c.vhratio,
                       g.stride, &fcap);
  run.filtercap = fcap;
  if (rc != 0) {
    run.road = kRoadError;  // the builder reported it
    return 1;
  }
  return kOk;
}

namespace {

// The roughness filter of the starting model, without robust weights.
int sipfilter(DriverRun& run) {
  if (sipbuildfilter(run, run.a.model.data(), 0) != kOk) return 1;
  return stopcheck(run);
}

// The first Jacobian, its right-hand side and the first normal equations,
// then the data part of the results file.
int siplinearise(DriverRun& run) {
  const bool cylinder = run.call.data->cylflag != 0;
  int rhsresult = 0;
  if ((cylinder ? cylfirstjacobian(run, rhsresult) : firstjacobian(run, rhsresult)) != kOk) return 1;
  if (rhsresult != 0) return rhsfailed(run);
  if (stopcheck(run) != kOk) return 1;
  const int formed = firstnormeq(run);
  release(run, run.a.jacobian);
  if (formed == kStopped) return userstop(run);
  if (formed != 0) return 1;
  // Spectral-IP data get theirs from the spectral-IP stage.
  if (run.call.data->sipform != 0) return kOk;
  // writedatapart reports its own failure.
  if (cylinder && cylresults(run, 0) != 0) {
    resultswritefailed(run, diskerrortext(run));
    return 1;
  }
  if (!cylinder && writedatapart(run) != 0) return 1;
  run.filestarted = 1;
  return kOk;
}

// The damping and the reference model the resistivity stage starts from.
void sipreference(DriverRun& run) {
  run.fmarq = run.set.dampinit;
  const float mean = geometricmean(run.a.model.data(), run.nblocks);
  run.refres = std::log(run.set.refmodfactor * mean);
  for (size_t j = 0; j < run.a.rangelimit.size(); ++j) run.a.rangelimit[j] = mean;
  tracelogf(traceflag, "RES section\n");
}

}  // namespace

int sipsetup(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  // Resistances and apparent resistivities: their mean absolute misfit, and
  // the robust data constraint while the run lasts.
  if (run.set.invvariable > 0) {
    run.meanabs = 1;
    setforgood(run, &InversionSettings::dataconstr, 1);
  }
  run.raisedcutoff = 10.0f * run.set.datacutoff;
  run.layerstride = s.earray == kGeneralArray ? run.call.model->stride : run.iss + 2;
  tracelogf(traceflag, "deconsip\n");
  if (allocatearrays(run) != kOk) return 1;
  if (s.cylflag != 0) {
    for (size_t i = 0; i < run.a.dataweight.size(); ++i) run.a.dataweight[i] = 1.0f;
    if (cylsetup(run) != kOk) return 1;
  } else {
    prepareweights(run);
    if (run.iss >= 1 && setupmesh(run) != kOk) return 1;
  }
  createworkfiles(run);
  if (createresults(run, kSipResultsTitle) != kOk) return 1;
  clampcutoff(run);
  if (sipdiskcheck(run) != kOk) return 1;
  return sectionlayout(run);
}

int sipstart(DriverRun& run) {
  if (plotpositions(run) != kOk) return 1;
  initialdisplay(run);
  int64_t tablesize = 2 * static_cast<int64_t>(run.mdata);
  if (run.call.data->cylflag != 0) {
    // The support files describe surface lines: a cylinder has no use for
    // their estimate.
    cylstart(run);
  } else {
    findsepmax(run);
    homogeneousstart(run, waterstart(run));
    applyfixedregions(run);
    if (supporttable(run, tablesize) != kOk) return 1;
  }
  if (sipstoragelevel(run, tablesize) != kOk) return 1;
  if (sipfilter(run) != kOk || siplinearise(run) != kOk) return 1;
  sipreference(run);
  return kOk;
}

int deconsip(InversionRun call) {
  DriverRun run(DriverKind::sip, std::move(call));
  driverentry(run);
  if (sipsetup(run) == kOk && sipstart(run) == kOk && sipstages.stages) sipstages.stages(run);
  return driverexit(run);
}
