// The cylinder modelling of a deconsip run.
#include "sip/cylforward.h"

#include <vector>

#include "data/numeric.h"
#include "data/progress.h"
#include "invert/runmodelling.h"
#include "lsq/ipstage.h"
#include "sip/cylelec.h"

// Runs the cylinder modelling for an inversion run: cylforwardcall gathers the run's tables into
// one record, and cylmodelblocks checks the resistivities, models them, checks the values and
// applies the run's polarity. A filled hook takes the place of calresfemcyl, but the checks and
// the sign change around it still apply.
std::function<int(const CylForward&, const float*, float*)> cylforwardhook;

// The record points into the tables of the run and its survey data, so these must not be resized
// or freed while it is in use.
CylForward cylforwardcall(DriverRun& run, int jacreq, const char* jacpath) {
  const SurveyData& s = *run.call.data;
  CylForward c;
  c.elec = run.a.cylelec.data();
  c.factor = run.a.cylfactor.data();
  c.jacpath = jacpath ? jacpath : run.call.jacfile.c_str();
  c.jacreq = jacreq;
  c.mdata = run.mdata;
  c.nblocks = run.nblocks;
  c.x = s.firstelec.data();
  c.a = s.spacunits.data();
  c.nf = s.nfac.data();
  c.cylradius = s.cylradius;
  c.perspacing = 2;
  c.n = run.iss;
  c.array = s.earray;
  c.nodex = run.a.cylnodex.data();
  c.nodey = run.a.cylnodey.data();
  // Two sectors per electrode, matching the 2n blocks per ring of setmodelcyl.
  c.s = 2 * run.iss;
  c.r = run.nlayers;
  c.mainwnd = run.call.hwnd;
  c.statuswnd = statuswnd.wnd;
  return c;
}

int cylmodelblocks(DriverRun& run, const float* resist, int jacreq, float* appres, const char* jacpath) {
  if (!allpositive(resist, run.nblocks)) return kModelNotFinite;
  const CylForward c = cylforwardcall(run, jacreq, jacpath);
  int rc = cylforwardhook ? cylforwardhook(c, resist, appres) : calresfemcyl(c, resist, appres);
  // Tested only after a successful modelling, so that a failure code of its own is passed on
  // unchanged.
  if (rc == 0 && !allfinite(appres, run.mdata)) rc = kModelNotFinite;
  if (rc != 0 || run.cylsign == 1) return rc;
  const int m = run.mdata;
  if (jacreq == 1) {
    // The Jacobian file turned round with the values (the two vectors are
    // turned with it).
    const std::vector<float> sign(static_cast<size_t>(m), -1.0f);
    std::vector<float> scratch(static_cast<size_t>(m));
    // Values and derivatives must change sign together, or the next step would work with a
    // Jacobian of the opposite polarity.
    if (jacobscale(run.nblocks, m, appres, scratch.data(), c.jacpath, sign.data()) != 0) return 1;
    return 0;
  }
  for (int i = 0; i < m; ++i) appres[i] = -appres[i];
  return 0;
}
