// The starting IP model of kalvrn8, and the IP-affected forward model with
// its apparent chargeabilities and misfit.
#include <cmath>
#include <vector>

#include "data/resultcodes.h"
#include "invert/ipparam.h"
#include "invert/ipstep.h"
#include "invert/iterstep.h"
#include "lsq/misfit.h"

// Gives the IP inversion its uniform starting model and evaluates any later set of
// chargeabilities. startipmodel sizes the arrays in run.ip and fills them with the first residuals
// and misfit, so it has to run before the IP steps read them. ipforward then models the
// chargeabilities as raised resistivities, and ipmeasure sets the result against run.a.calc to get
// apparent chargeabilities, residuals and the misfit, so the two are called in that order.
bool ipdata(const DriverRun& run) { return run.kind == DriverKind::ip && run.call.data->iptype > 0; }

// Absolute values are averaged, so negative readings raise the start instead of cancelling: -10
// and 30 give 20, not 10. With no data the mean is 0 and the floor decides.
float startingip(const SurveyData& s, int m, float floor) {
  double sum = 0;
  for (int i = 0; i < m; ++i) sum += std::fabs(s.ipdata[static_cast<size_t>(i)]);
  const float mean = m > 0 ? static_cast<float>(sum / m) : 0.0f;
  return mean > floor ? mean : floor;
}

int startipmodel(DriverRun& run) {
  IPState& ip = run.ip;
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  if (!commit(run, ip.ipchg, n) || !commit(run, ip.ippar, n) || !commit(run, ip.calcip, m) ||
      !commit(run, ip.resid, m))
    return arraysmissing(run);
  ip.iptransform = run.set.iptransform;
  const SurveyData& s = *run.call.data;
  const float start = startingip(s, run.mdata);
  for (size_t j = 0; j < n; ++j) ip.ipchg[j] = start;
  ipparam(ip.iptransform, run.nblocks, ip.ipchg.data(), ip.ippar.data());
  double sum = 0;
  for (size_t i = 0; i < m; ++i) {
    ip.calcip[i] = start;
    ip.resid[i] = s.ipdata[i] - start;
    sum += static_cast<double>(ip.resid[i]) * ip.resid[i];
  }
  ip.rmslogip = m > 0 ? static_cast<float>(std::sqrt(sum / static_cast<double>(m))) : 0.0f;
  ip.rmspreip = ip.rmslogip;
  ip.dampratio = run.set.ipdamp;
  ip.optdamp = run.set.ipdamp * run.set.dampinit;
  ip.maxiter = 7;
  return kOk;
}

int ipforward(DriverRun& run, const float* chg, float* rhoip) {
  SurveyData& s = *run.call.data;
  std::vector<float> blocks(static_cast<size_t>(run.nblocks));
  resipeff(run.nblocks, blocks.data(), run.a.model.data(), chg);
  // The water layer is chargeable too; its resistivity is put back at once.
  const float rwater = s.rwater;
  // From 1 upwards the divisor would be zero or negative, so the water then keeps its resistivity.
  // Resistivity 10 with chargeability 0.2 is modelled as 12.5.
  if (s.ipwater < 1.0f) s.rwater = rwater / (1.0f - s.ipwater);
  const int rc = stepforward(run, blocks.data(), rhoip);
  s.rwater = rwater;
  return rc;
}

float ipmeasure(const DriverRun& run, const float* rhoip, float* ma, float* resid) {
  // The norm depends on run.iter and a setting alone, so misfits compared within one iteration are
  // on the same measure.
  const int norm = run.iter >= 2 && run.set.dataconstr > 0 ? 1 : 0;
  return calrmsipm3(norm, run.mdata, rhoip, ma, run.a.calc.data(), resid, run.call.data->ipdata.data());
}
