// Forward modelling of a model of the run.
#include "invert/runforward.h"

#include "data/progress.h"
#include "forward/calresisfem.h"
#include "forward/mapxczl.h"

// While set, it takes the place of both solvers in forwardmodel, and its return value becomes the
// result.
std::function<int(FwdCall&)> forwardhook;

int forwardmodel(DriverRun& run, const float* model, float* calc, int jacreq, const char* jacpath) {
  SurveyData& s = *run.call.data;
  ModelGeometry& g = *run.call.model;
  FwdMesh& m = run.mesh;
  const bool fem = run.set.usefem != 0;
  // The mapping comes before c is filled because c takes raw pointers into the arrays of m, which
  // a later resize would leave dangling.
  mapxczl(m, g, model, run.iss, s.earray, run.set.boremodel, run.wkflag, s.wdres.data(), s.rwater, s.wabove);

  FwdCall c;
  c.vfactor = 1.0f;
  c.meastype = 0;
  if (s.earray == kGeneralArray) {
    c.gennelec = s.nelec.data();
    // With remote electrodes the factors start after the first mdata values: with 200 data at
    // gfactor[200], so the array must then hold at least 400.
    c.gengeofac = s.gfactor.data() + (s.farflag > 0 ? s.mdata : 0);
    c.genelec = s.elecidx.data();
  }
  c.remote = s.farflag > 0 ? 1 : 0;
  c.remcx = s.xfarc2;
  c.remcy = s.yfarc2;
  c.rempx = s.xfarp2;
  c.rempy = s.yfarp2;
  c.elecrow = run.a.waterrows.data();
  c.sepmax = run.sepmax;
  c.jacpath = jacpath ? jacpath : run.call.jacfile.c_str();
  c.blockres = model;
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
  // dz changes meaning with the solver: node depths for finite elements, row spacings for finite
  // differences.
  c.dz = fem ? m.nodedepth.data() : m.rowsp.data();
  c.dx = m.colsp.data();
  c.nx = m.nodex;
  c.nz = m.nodez;
  c.appres = calc;
  // The dipole length in unit spacings: 10 over a spacing of 5 gives 2. The test on unitspac
  // prevents a division by zero.
  c.lineoffset = s.earray == kEquatorialDipole && s.unitspac > 0 ? s.dipolelen / s.unitspac : 0.0f;
  c.mainwnd = run.call.hwnd;
  c.statuswnd = statuswnd.wnd;
  c.batch = run.call.batchjobs != 0 ? 1 : 0;
  if (forwardhook) return forwardhook(c);
  return fem ? calresisfem(c) : calresis(c);
}
