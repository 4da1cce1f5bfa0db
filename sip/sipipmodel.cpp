// The modelling and the IP Jacobian of deconsip's IP stage.
#include <vector>

#include "data/resultcodes.h"
#include "invert/ipjacobian.h"
#include "invert/ipparam.h"
#include "invert/runmodelling.h"
#include "lsq/workfiles.h"
#include "sip/cylforward.h"
#include "sip/sipipstage.h"

int sipipforward(DriverRun& run, const float* effres, float* appres) {
  if (run.call.data->cylflag == 0) {
    int jacreq = 0;
    return modelblocks(run, effres, jacreq, appres);
  }
  // The resistivity stage's values are in the data's scale: the effective
  // model's must be too, or m_a = 1 - rho_a,dc / rho_a,ip compares unlike
  // values.
  const int rc = cylmodelblocks(run, effres, 0, appres);
  if (rc == 0)
    for (int i = 0; i < run.mdata; ++i) appres[i] *= run.a.datfac[static_cast<size_t>(i)];
  return rc;
}

int sipipjacobian(DriverRun& run, float* jacobian, double& ratio) {
  const int m = run.mdata, n = run.nblocks;
  const int rc = loadjacob(run.call.jacfile.c_str(), jacobian, m, n);
  if (rc != 0) return rc;
  const IPState& ip = run.ip;
  const DriverArrays& a = run.a;
  std::vector<float> chain(static_cast<size_t>(n)), factor(static_cast<size_t>(m));
  ipchainfactors(ip.iptransform, n, ip.ipchg.data(), ip.ippar.data(), chain.data());
  // Values fitted directly: the Jacobian carries the datum weight, which
  // the factor takes back (cylinder weights are 1).
  const bool weighted = run.set.invvariable != 0 && a.dataweight.size() >= static_cast<size_t>(m);
  ipdatafactors(run.set.invvariable, m, a.calc.data(), a.ipeffapp.data(), weighted ? a.dataweight.data() : nullptr,
                factor.data());
  double sumres = 0, sumip = 0;
  ipturnrows(n, 0, m, chain.data(), factor.data(), jacobian, sumres, sumip);
  ratio = sumres > 0 ? sumip / sumres : 0.0;
  return kOk;
}
