// Forward modelling of a run's present model.
#include "invert/runmodelling.h"

#include <vector>

#include "data/numeric.h"
#include "data/progress.h"
#include "forward/calresisfem.h"
#include "forward/mapxczl.h"

std::function<int(FwdCall&)> forwardhook;

FwdCall runfwdcall(DriverRun& run, const float* blockres, int jacreq, float* appres) {
  SurveyData& s = *run.call.data;
  const ModelGeometry& g = *run.call.model;
  FwdMesh& m = run.mesh;
  FwdCall c;
  // Resistances are the potential difference over the unit spacing; their
  // Jacobian (and that of apparent resistivities) is scaled by the data weights.
  c.vfactor = run.rspac;
  c.jacfactor = run.a.dataweight.size() > 0 ? run.a.dataweight.data() : nullptr;
  c.meastype = run.set.invvariable;
  c.gennelec = s.nelec.data();
  c.gengeofac = s.gfactor.data();
  c.genelec = s.elecidx.data();
  c.remote = s.farflag;
  c.remcx = s.xfarc2;
  c.remcy = s.yfarc2;
  c.rempx = s.xfarp2;
  c.rempy = s.yfarp2;
  c.elecrow = run.a.waterrows.data();
  c.sepmax = run.sepmax;
  c.jacpath = run.call.jacfile.c_str();
  c.blockres = blockres;
  c.blockcol = m.blockstart.data();
  c.nlayers = run.nlayers;
  c.nblay = g.nblay.data();
  c.layertop = m.layerrow.data();
  c.nblocks = run.nblocks;
  c.jacreq = jacreq;
  c.firstcol = m.ne;
  c.colstep = m.nodesper;
  c.firstelec = s.firstelec.data();
  c.spacing = s.spacunits.data();
  c.nfac = s.nfac.data();
  c.mdata = run.mdata;
  c.iss = run.iss;
  c.earray = s.earray;
  c.sigma = m.cellcond.data();
  // The finite elements take the depth of every node, the finite differences
  // the row spacings.
  c.dz = run.set.usefem ? m.nodedepth.data() : m.rowsp.data();
  c.dx = m.colsp.data();
  c.nx = m.nodex;
  c.nz = m.nodez;
  c.appres = appres;
  c.lineoffset = s.dipolelen * run.rspac;
  c.mainwnd = run.call.hwnd;
  c.statuswnd = statuswnd.wnd;
  c.batch = run.call.batchjobs != 0 ? 1 : 0;
  return c;
}

int modelblocks(DriverRun& run, const float* blockres, int& jacreq, float* appres, const char* jacpath,
                float waterfactor) {
  // A model value that is not a positive number has no modelling; a value
  // the modelling could not make a number of fails the modelling.
  if (!allpositive(blockres, run.nblocks)) return kModelNotFinite;
  SurveyData& s = *run.call.data;
  // Floating electrodes take the water resistivity of the line at each
  // electrode; the data set keeps their mean.
  const float rwater = s.rwater * waterfactor;
  std::vector<float> welecres(static_cast<size_t>(run.iss), rwater);
  mapxczl(run.mesh, *run.call.model, blockres, run.iss, s.earray, run.set.boremodel, run.wkflag, welecres.data(),
          rwater, s.wabove);
  FwdCall c = runfwdcall(run, blockres, jacreq, appres);
  if (jacpath) c.jacpath = jacpath;
  const int rc = forwardhook ? forwardhook(c) : run.set.usefem ? calresisfem(c) : calresis(c);
  jacreq = c.jacreq;
  if (rc == 0 && !allfinite(appres, run.mdata)) return kModelNotFinite;
  return rc;
}
