// The IP Jacobian and the IP normal equations of the cross-borehole IP step,
// in the work files named after the JacobianFile and the HessianFile with
// "pp" as the last two characters.
#include <string>
#include <vector>

#include "borehole/bore4iter.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/driverrun.h"
#include "invert/ipjacobian.h"
#include "invert/ipparam.h"
#include "invert/ipstep.h"
#include "invert/normeqjob.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

namespace {

int ending(Bore4DriverRun& r) {
  r.road = kRoadError;
  return 1;
}

}  // namespace

int boreipjacobian(Bore4DriverRun& r, const float* rhoip) {
  const int n = r.nblocks, m = r.mdata;
  std::vector<float> chain(static_cast<size_t>(n)), factor(static_cast<size_t>(m));
  ipchainfactors(kIpSqrt, n, r.ipmodel.data(), r.iproot.data(), chain.data());
  // The borehole Jacobian of resistances carries no datum weight: the
  // factor stays rho_dc / rho_ip^2.
  ipdatafactors(r.set.invvariable, m, r.calc.data(), rhoip, nullptr, factor.data());
  const std::string ipjac = swaptail(r.call.jacfile, "pp");
  IpJacobianCall c;
  c.jacfile = r.call.jacfile.c_str();
  c.ipjacfile = ipjac.c_str();
  c.n = n;
  c.m = m;
  c.chain = chain.data();
  c.factor = factor.data();
  c.whole = r.storage.level <= 2;
  int rc = ipjacobian(c);
  // Without room for the whole matrix the rows go through in blocks.
  if (rc == kIpJacMemory && c.whole) {
    c.whole = false;
    rc = ipjacobian(c);
  }
  if (rc == kIpJacOk) return kOk;
  if (rc == kIpJacMemory) {
    ipmemorymessage(r.call.batchjobs, r.call.hwnd);
  } else {
    msgbeep();
    showstatus(("Error in reading Jacobian matrix file " + ipjac + ".").c_str());
  }
  return ending(r);
}

int boreipnormeq(Bore4DriverRun& r, double* rhs, float* weights) {
  const int n = r.nblocks, m = r.mdata;
  const std::string ipjac = swaptail(r.call.jacfile, "pp"), iphess = swaptail(r.call.hessfile, "pp");
  const int level = r.storage.level;
  const bool forms = r.set.incomplete_solve < 2;
  const size_t packed = static_cast<size_t>(n) * (static_cast<size_t>(n) + 1) / 2 + 1;
  NormEqJob j;
  j.lsqmethod = level;
  // Level 1 without room for its matrix streams it as level 2 does.
  if (forms && level == 1 && r.normeq.size() < packed && !r.normeq.allocate(packed)) j.lsqmethod = 2;
  float* jacobian = nullptr;
  if (j.lsqmethod <= 2) {
    const size_t size = static_cast<size_t>(m) * static_cast<size_t>(n) + 1;
    if (r.jacmem.size() < size && !r.jacmem.allocate(size)) {
      nomemory(r);
      return ending(r);
    }
    if (loadjacob(ipjac.c_str(), r.jacmem.data(), m, n) != 0) {
      r.jacmem.reset();
      return ending(r);
    }
    jacobian = r.jacmem.data();
  }
  const int robust = r.set.dataconstr > 0 ? 1 : 0;
  if (calrhs(robust ? weights : nullptr, r.ipdatacutoff, robust, ipjac.c_str(), n, m, jacobian, r.ipresid.data(),
             rhs, borebudget()) != 0) {
    r.jacmem.reset();
    return ending(r);
  }
  j.jacinmemory = r.storage.keepmatrix && j.lsqmethod == level ? 1 : 0;
  j.mdata = m;
  j.nblocks = n;
  j.incomplete_solve = r.set.incomplete_solve;
  j.jacfile = ipjac.c_str();
  j.hessfile = iphess.c_str();
  j.weighted = robust;
  j.weights = robust ? weights : nullptr;
  j.jacobian = &r.jacmem;
  j.normeq = &r.normeq;
  j.owner = r.call.hwnd;
  j.texts.start = "Calculating normal equations.";
  j.texts.streamed = "Calculating normal equations..";
  j.texts.disk = "Calculating normal equations...";
  j.texts.lower = "Calculating normal equations.....";
  j.texts.loadfailed = "Error in loading normal equations";
  // Only the disk level with its matrix read back says what failed, on the
  // status line for 3 s.
  j.failure = [level = j.lsqmethod](const char* text) {
    if (level != 3) return;
    showstatus(text);
    delayms(3000);
  };
  return boreformed(r, j, formfirstnormeq(j));
}
