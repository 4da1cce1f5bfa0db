// deconbor4: the set-up of the cross-borehole driver and its two display modes.
#include "borehole/deconbor4.h"

#include <cmath>
#include <string>
#include <vector>

#include "borehole/blockcornerfile.h"
#include "borehole/boreholemodel.h"
#include "borehole/borerun.h"
#include "borehole/elecnobor.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "forward/clippoly.h"
#include "forward/topoprep.h"
#include "invert/driverrun.h"
#include "platform/platform.h"
#include "state/mainframe.h"

namespace {

struct Bore4DriverRun : BoreDriverRun {
  using BoreDriverRun::BoreDriverRun;
  std::string resultpath;  // the results file created for the inversion
};

bool blocklayout(const BoreDriverRun& r) { return r.call.drawblocks == 1; }

// The smallest |value| above 0 and below limit; limit when there is none.
float smallestbelow(const SurveyData& s, float limit) {
  float best = limit;
  for (int i = 0; i < s.mdata; ++i) {
    const float a = std::fabs(s.ares[static_cast<size_t>(i)]);
    if (a > 0 && a < best) best = a;
  }
  return best;
}

int checkelectrodes(BoreDriverRun& r) {
  char msg[1024];
  ElectrodeCheckReport report;
  report.unitspac = r.s.unitspac, report.xfirst = r.s.xfirst;
  report.ares = r.s.ares.data();
  report.msg = msg, report.msgsize = sizeof msg;
  report.owner = r.call.hwnd;
  return checkelecbor4(datumpositions(r.s), r.e, r.c1.data(), r.c2.data(), r.p1.data(), r.p2.data(), report);
}

// Damping beside the boreholes: x 2.0 for the blocks whose edge is the
// borehole, x 1.4 for the next ones out, for every borehole in turn.
void boreholedamping(BoreDriverRun& r) {
  if (r.set.boredamp <= 0) return;
  int b0 = 0;
  for (int l = 0; l < r.m.nlayers; ++l) {
    const int nb = r.m.nblay[static_cast<size_t>(l)];
    for (int k = 0; k < nb; ++k) {
      const int c = r.set.boremodel == 1 ? k / 2 : k;
      float& d = r.blockdamp[static_cast<size_t>(b0 + k)];
      for (int b = 0; b < r.e.nbore; ++b) {
        const int x = r.m.xlocbor[static_cast<size_t>(b)];
        if (c == x || c == x - 1) d *= 2.0f;
        else if (c == x + 1 || c == x - 2) d *= 1.4f;
      }
    }
    b0 += nb;
  }
}

// The fixed regions one after the other, each on what the previous left:
// the area-weighted geometric mean of resistivity and the area-weighted
// damping weight.
void fixedregions(BoreDriverRun& r) {
  const SurveyData& s = r.s;
  if (s.nregions <= 0) return;
  std::vector<float> rx, rz;
  int first = 0;
  float ox[32], oz[32];
  for (int reg = 0; reg < s.nregions; ++reg) {
    const int nv = s.regnvert[static_cast<size_t>(reg)];
    rx.assign(static_cast<size_t>(nv), 0), rz.assign(static_cast<size_t>(nv), 0);
    for (int v = 0; v < nv; ++v) {
      rx[static_cast<size_t>(v)] = (s.regx[static_cast<size_t>(first + v)] - s.xfirst) / s.unitspac;
      rz[static_cast<size_t>(v)] = s.regz[static_cast<size_t>(first + v)] / s.unitspac;
    }
    first += nv;
    if (nv < 3) continue;
    polyorient(nv, rx.data(), rz.data());
    for (int b = 0; b < r.nblocks; ++b) {
      float qx[4], qz[4];
      for (int j = 0; j < 4; ++j)
        qx[j] = r.m.cornerx[4 * static_cast<size_t>(b) + j], qz[j] = r.m.cornerz[4 * static_cast<size_t>(b) + j];
      polyorient(4, qx, qz);
      const int nc = clippoly(1, nv, rx.data(), rz.data(), 4, qx, qz, ox, oz);
      if (nc <= 2) continue;
      const float area = polyarea(4, qx, qz);
      if (area <= 0) continue;
      const double f = polyarea(nc, ox, oz) / area;
      float& rho = r.model[static_cast<size_t>(b)];
      rho = static_cast<float>(std::exp((1 - f) * std::log(double{rho}) +
                                        f * std::log(double{s.regres[static_cast<size_t>(reg)]})));
      float& w = r.blockdamp[static_cast<size_t>(b)];
      w = static_cast<float>((1 - f) * w + f * s.regweight[static_cast<size_t>(reg)]);
    }
  }
  screenline(r, strfmt("%d fixed zones set.", s.nregions));
}

// Steps 2 to 22 of the set-up; the end of every run is the caller's.
void setup(Bore4DriverRun& r, std::vector<float>& surfx, std::vector<float>& surfz, std::vector<float>& borex) {
  if (r.e.nbore < 2 || r.mdata < 1 || r.nblocks < 1) return;
  if (!allocate(r)) {
    plat::messagebox(r.call.hwnd, kBoreNoMemory, "Error Message", plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  // The check sees the surface electrodes at depth 0.
  BoreholeElectrodes checked = r.e;
  checked.surfz = r.zeros.data();
  std::swap(checked, r.e);
  const int bad = checkelectrodes(r);
  std::swap(checked, r.e);
  if (bad != 0) return;

  tracelogf(traceflag, "settopobor tflag %d\n", r.s.tflag);
  const int nbe = r.e.nborelectot();
  surfx.assign(static_cast<size_t>(r.e.isstop), 0), surfz.assign(static_cast<size_t>(r.e.isstop), 0);
  borex.assign(static_cast<size_t>(nbe), 0);
  int zeroout = 0;
  settopodist(r.s.tflag, r.e.isstop, r.e.surfx, r.e.surfz, surfx.data(), surfz.data(), zeroout, nbe, r.e.borex,
              borex.data());
  r.e.surfx = surfx.data();
  r.e.surfz = surfz.data();
  r.e.borex = borex.data();
  dataweights(r);

  r.m = boreholemodel;
  boreholedamping(r);
  // The results file: a batch job's is named, the display modes need none,
  // an interactive inversion asks for it.
  if (r.call.batchjobs > 0 || (r.call.sensonly != 1 && !blocklayout(r))) {
    bool error = false;
    if (chooseresults(r.call, r.call.batchjobs > 0, false, r.resultpath, error) != 0) return;
  }
  const char* mode = blocklayout(r)          ? "Setting model boundaries."
                     : r.call.sensonly == 1 ? "Calculating sensitivity values for cross-borehole data set."
                                            : "Inverting cross-borehole data set.";
  statuslines(r, mode, true);
  if (r.set.dataconstr == 1 && aresposmin > 0 && 0.05f * aresposmin < invset.datacutoff)
    invset.datacutoff = 0.05f * aresposmin;

  setmeshbor(r.e, r.set.nodesper, r.set.boremodel, BoreholeMeshKind::general, r.s.tflag, surfz.data(), r.m);
  if (!geofactors(r)) return;
  startmodel(r);
  if (r.s.nregions > 0) fixedregions(r);
  bool jacobian = false;
  if (!firstmodelling(r, jacobian, true)) return;
  writeblockcorners(mainframe.workfiles.dumpcorn, r.m);
  tracelogf(traceflag, "drawblocks %d\n", r.call.drawblocks);
  if (blocklayout(r)) {
    tracelogf(traceflag, "drawblocks 1, skipdeconb\n");
    return;
  }
  if (r.call.sensonly == 1) sensitivities(r, jacobian);
}

}  // namespace

int deconbor4(InversionRun call) {
  tracelogf(traceflag, "deconbor4 tflag %d\n", call.data->tflag);
  boreentry();
  const float cutoff = invset.datacutoff;
  if (call.settings.invvariable > 0) {
    invset.dataconstr = 1;
    call.settings.dataconstr = 1;
    invset.datacutoff = smallestbelow(*call.data, invset.datacutoff);
  }
  float misfit = 0;
  {
    Bore4DriverRun r(call);
    r.mdata = r.s.mdata;
    r.nblocks = boreholemodel.nblocks;
    std::vector<float> surfx, surfz, borex;
    setup(r, surfx, surfz, borex);
    misfit = r.misfit;
    // Until the iterations are built no results are written: the file made
    // for the run is not handed back as the most recent results.
    if (call.resultfile && call.sensonly != 1 && call.drawblocks != 1) call.resultfile->clear();
  }
  tracelogf(traceflag, "skipdeconb:\n");
  invset.datacutoff = cutoff;
  if (call.finalrms) *call.finalrms = misfit;
  tracelogf(traceflag, "skip 2\n");
  if (call.drawblocks != 1) dropworkfile(call.jacnewfile);
  tracelogf(traceflag, "skip 3\n");
  boreexit();
  tracelogf(traceflag, "skip 5\n");
  return 0;
}
