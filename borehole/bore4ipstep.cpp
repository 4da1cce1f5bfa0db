// The IP step of the cross-borehole inversion: with the resistivities of the
// iteration held fixed, one damped least-squares step on the square roots of
// the block chargeabilities, its damping trial, golden step and line search,
// then the iteration's block with IP values and the IP section.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "borehole/bore4iter.h"
#include "borehole/flatfilbor.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/driverrun.h"
#include "invert/ipparam.h"
#include "invert/ipstep.h"
#include "invert/iterstep.h"
#include "lsq/misfit.h"
#include "platform/platform.h"

float boreipdamping(int optdamp, float ipdamp, float fmarq, float carried) {
  return optdamp == 1 ? carried : ipdamp * fmarq;
}

float boreipcarried(float carried, float ipdamp, float dampmin, int filtertype, int iter) {
  const float floor = ipdamp * dampmin;
  const float next = 0.55f * carried;
  if (next > floor) return next;
  return filtertype == 1 ? floor * std::pow(0.975f, static_cast<float>(iter)) : floor;
}

int64_t boreiplinerows(int64_t budget, int mdata, int nblocks) {
  // (budget / 4) / mdata - 4 is the shared rule's - 1 on 12 mdata bytes less.
  const int64_t less = std::max<int64_t>(budget - 12 * static_cast<int64_t>(std::max(mdata, 1)), 0);
  return linesearchrows(less, mdata, nblocks, nblocks / 2);
}

namespace {

// One IP model with what its forward modelling gave.
struct IpState {
  std::vector<float> chg, root;    // nblocks: m and p
  std::vector<float> calc, resid;  // mdata: calculated apparent chargeability and observed - calculated
  float misfit = 0;
};

// The work of one IP step.
struct IpWork {
  IpState saved;               // the IP model of the start of the step
  std::vector<float> rhoip;    // mdata: values of the IP-affected model
  std::vector<float> dp;       // nblocks: the change of p
  std::vector<double> rhs;     // nblocks
  std::vector<float> weights;  // mdata: robust data weights
  std::vector<float> damp;     // nblocks: damping weights beside the boreholes, no fixed regions
  float damping = 0;           // the IP damping of this step
};

IpState present(const Bore4DriverRun& r) {
  const size_t n = static_cast<size_t>(r.nblocks), m = static_cast<size_t>(r.mdata);
  IpState s;
  s.chg.assign(r.ipmodel.data(), r.ipmodel.data() + n);
  s.root.assign(r.iproot.data(), r.iproot.data() + n);
  s.calc.assign(r.ipcalc.data(), r.ipcalc.data() + m);
  s.resid.assign(r.ipresid.data(), r.ipresid.data() + m);
  s.misfit = r.ipmisfit;
  return s;
}

void restore(Bore4DriverRun& r, const IpState& s) {
  std::copy(s.chg.begin(), s.chg.end(), r.ipmodel.data());
  std::copy(s.root.begin(), s.root.end(), r.iproot.data());
  std::copy(s.calc.begin(), s.calc.end(), r.ipcalc.data());
  std::copy(s.resid.begin(), s.resid.end(), r.ipresid.data());
  r.ipmisfit = s.misfit;
}

// The forward modelling of the IP model chg (rho / (1 - m) per block over
// the present resistivities) into rhoip, and its apparent chargeabilities
// ma = 1 - rho_dc / rho_ip, residuals and misfit (mean |residual| with the
// robust data constraint, else root mean square).
int ipmodelled(Bore4DriverRun& r, const float* chg, float* rhoip, float* ma, float* resid, float& misfit) {
  std::vector<float> effective(static_cast<size_t>(r.nblocks));
  resipeff(r.nblocks, effective.data(), r.model.data(), chg);
  if (boreforward(r, effective.data(), rhoip) != kOk) return 1;
  misfit = calrmsipm2(r.set.dataconstr > 0 ? 1 : 0, 1, r.mdata, rhoip, nullptr, ma, r.calc.data(), resid,
                      r.s.ipdata.data());
  return kOk;
}

// The model of the saved one plus scale x dp (p bounded to +-0.85, m = p^2)
// becomes the present one with its modelling.
int trystep(Bore4DriverRun& r, IpWork& w, float scale) {
  const size_t n = static_cast<size_t>(r.nblocks);
  std::vector<float> change(n);
  for (size_t j = 0; j < n; ++j) change[j] = scale * w.dp[j];
  std::copy(w.saved.chg.begin(), w.saved.chg.end(), r.ipmodel.data());
  std::copy(w.saved.root.begin(), w.saved.root.end(), r.iproot.data());
  ipupdatebor(r.nblocks, r.ipmodel.data(), r.iproot.data(), change.data());
  return ipmodelled(r, r.ipmodel.data(), w.rhoip.data(), r.ipcalc.data(), r.ipresid.data(), r.ipmisfit);
}

BoreSolveInputs ipinputs(const Bore4DriverRun& r, const IpWork& w, const std::string& ipjac,
                         const std::string& iphess) {
  BoreSolveInputs in;
  in.rhs = w.rhs.data();
  in.fval = r.fvalip.data();
  in.frow = r.frowip.data();
  in.fcol = r.fcolip.data();
  in.model = w.saved.chg.data();
  in.jacfile = ipjac.c_str();
  in.hessfile = iphess.c_str();
  in.robust = r.set.dataconstr > 0 ? 1 : 0;
  in.weights = w.weights.data();
  in.extradamp = w.damp.data();
  in.ip = true;
  return in;
}

void ipstatus(const Bore4DriverRun& r) {
  char text[96];
  std::snprintf(text, sizeof text, "Iteration %d  RMS error %6.2f", r.iter, static_cast<double>(100.0f * r.ipmisfit));
  showstatus(text);
}

// Steps 1 to 3: the damping, the saved model, and the misfit of the IP
// model under the resistivities of this iteration.
int startipstep(Bore4DriverRun& r, IpWork& w) {
  const size_t n = static_cast<size_t>(r.nblocks), m = static_cast<size_t>(r.mdata);
  if (r.ipresid.size() < m && !takebuffer(r.ipresid, m, 0.0f)) {
    nomemory(r);
    r.road = kRoadError;
    return 1;
  }
  w.damping = boreipdamping(r.set.optdamp, r.set.ipdamp, r.fmarq, r.ipdamping);
  w.rhoip.assign(m, 0.0f);
  w.rhs.assign(n, 0.0);
  w.weights.assign(m, 1.0f);
  w.damp.assign(n, 1.0f);
  boreholedamping(r, w.damp.data());
  if (ipmodelled(r, r.ipmodel.data(), w.rhoip.data(), r.ipcalc.data(), r.ipresid.data(), r.ipmisfit) != kOk)
    return 1;
  for (size_t j = 0; j < n; ++j) r.iproot[j] = r.ipmodel[j] > 0 ? std::sqrt(r.ipmodel[j]) : 0.0f;
  w.saved = present(r);
  return kOk;
}

// Step 6: the robust model constraint's IP filter from p, from the second
// iteration on.
int ipfilter(Bore4DriverRun& r) {
  if (r.iter < 2 || r.set.robustmodel <= 0) return kOk;
  int cap = static_cast<int>(r.fvalip.size());
  if (flatfilbor(r.iproot.data(), r.ipmodelcutoff, r.set.robustmodel, r.set.boremodel, r.set.boredamp, r.e.nbore,
                 r.m.xlocbor.data(), r.storage.level, r.m.nblay.data(), r.nblocks, r.m.nlayers, r.set.vhratio,
                 r.fvalip.data(), r.frowip.data(), r.fcolip.data(), &cap) == 0)
    return kOk;
  r.road = kRoadError;
  return 1;
}

// Step 8: the second damping factor, taken when its misfit is lower.
int iptrial(Bore4DriverRun& r, IpWork& w, const BoreSolveInputs& in) {
  const float damping = iptrialdamping(w.damping, r.ipmisfit, w.saved.misfit);
  const IpState full = present(r);
  const std::vector<float> fulldp = w.dp;
  if (boresolve(r, damping, w.dp.data(), true, in) != kOk) return 1;
  if (trystep(r, w, 1.0f) != kOk) return 1;
  if (r.ipmisfit < full.misfit) {
    r.ipdamping = damping;
  } else {
    restore(r, full);
    w.dp = fulldp;
  }
  r.ipdamping = boreipcarried(r.ipdamping, r.set.ipdamp, r.set.dampmin, r.filtertype, r.iter);
  return kOk;
}

// Step 10: the line search along dp from the saved model. A failure puts
// back the model with its calculated values, residuals and misfit.
int iplinesearch(Bore4DriverRun& r, IpWork& w, const std::string& ipjac) {
  const size_t m = static_cast<size_t>(r.mdata);
  std::vector<float> t(m);
  if (borejacobianproduct(r, ipjac.c_str(), boreiplinerows(borebudget(), r.mdata, r.nblocks), w.dp.data(),
                          t.data()) != kOk)
    return 1;
  std::vector<float> r1(r.ipresid.data(), r.ipresid.data() + m);
  float best = 1.0f;
  IpLineCase c;
  c.fmin = linesearchminimum(r.mdata, w.saved.resid.data(), r1.data(), t.data(), &best);
  c.xmin = best;
  c.rmslogip = r.ipmisfit;
  c.startmisfit = w.saved.misfit;
  c.iter = r.iter;
  c.linesearch = r.set.linesearch;
  c.lsrmschange = r.set.lsrmschange;
  const float step = iplinestep(c);
  if (step == 0.0f) return kOk;
  const IpState before = present(r);
  if (trystep(r, w, step) != kOk) return 1;
  if (r.ipmisfit <= before.misfit) return kOk;
  showstatus("Line search failed!");
  restore(r, before);
  return kOk;
}

// Step 11: the block with IP values, the IP section, and the iteration's
// IP misfit (print4 enters it in the IP type).
int endipstep(Bore4DriverRun& r) {
  if (bore4results(r) != kOk) return 1;
  if (r.set.showsections == 1) drawboresection(r, true);
  return kOk;
}

}  // namespace

int bore4ipstep(Bore4DriverRun& r) {
  IpWork w;
  if (startipstep(r, w) != kOk) return 1;
  if (boreipjacobian(r, w.rhoip.data()) != kOk) return 1;
  if (boreipnormeq(r, w.rhs.data(), w.weights.data()) != kOk) return 1;
  if (ipfilter(r) != kOk) return 1;

  const std::string ipjac = swaptail(r.call.jacfile, "pp"), iphess = swaptail(r.call.hessfile, "pp");
  const BoreSolveInputs in = ipinputs(r, w, ipjac, iphess);
  w.dp.assign(static_cast<size_t>(r.nblocks), 0.0f);
  showstatus("Solving IP least-squares equation.");
  if (boresolve(r, w.damping, w.dp.data(), false, in) != kOk) return 1;
  if (trystep(r, w, 1.0f) != kOk) return 1;
  const bool robustmodel = r.set.robustmodel > 0 && r.iter > 1;
  if ((r.set.optdamp == 1 || robustmodel) && iptrial(r, w, in) != kOk) return 1;

  if (r.ipmisfit > w.saved.misfit) {
    msgbeep();
    if (trystep(r, w, kGoldenRatio) != kOk) return 1;
    for (float& d : w.dp) d *= kGoldenRatio;
    ipstatus(r);
  }
  if (iplinesearchwanted(r.ipmisfit, w.saved.misfit, r.set.optdamp, r.set.linesearch, r.iter) &&
      iplinesearch(r, w, ipjac) != kOk)
    return 1;
  return endipstep(r);
}
