// The program-wide InversionSettings instance and its start-up defaults.
#include "state/inversionsettings.h"

InversionSettings invset;

// Overwrites every field except tcal, so a later call on the same instance discards the user's
// choices but keeps the topographic modelling type.
void setinvdefaults(InversionSettings& s) {
  s.dampinit = 0.16f;
  s.dampmin = 0.015f;
  s.linesearch = 2;
  s.convlimit = 5.0f;
  s.lsrmschange = 0.4f;
  s.niter = 5;
  s.vhratio = 1.0f;
  s.incrm = 0;
  s.nodesper = 2;
  s.filtertype = 0;
  s.topreduce = 0;
  s.topomodel = 1;
  s.toptrend = 1;
  // Works together with jaciter below: with 2 there and niter 5, the Jacobian is recalculated in
  // iterations 1 and 2 and no longer by this rule in 3 to 5.
  s.jactype = 2;
  s.dampdepth = 1.05f;
  // tcal: no default is stored; it stays 0 from program start.
  s.dataconstr = 0;
  s.datacutoff = 0.05f;
  s.robustmodel = 0;
  s.modelcutoff = 0.005f;
  s.allowmore = 0;
  s.extmod = 0;
  s.reduceside = 0;
  s.meshtype = 0;
  s.optdamp = 0;
  s.timeconstr = 2;
  s.timemethod = 0;
  s.firstlayer = 0.5f;
  s.layerfactor = 1.1f;
  s.usefem = 0;
  s.blockwidth = 1;
  s.samewidth = 0;
  s.rmslimit = 1.0f;
  s.invvariable = 0;
  s.ipmethod = 0;
  s.ipauto = 0;
  s.ipdamp = 0.15f;
  s.ipdampauto = 0;
  s.borecutoff = 0.00075f;
  s.boremodel = 0;
  s.limitres = 0;
  s.upperlimit = 20.0f;
  // The reciprocal of upperlimit, 1 / 20, so the range is symmetric on a log scale: a reference of
  // 100 ohm.m gives 5 to 2000. Neither limit applies while limitres is 0.
  s.lowerlimit = 0.05f;
  s.reftype = 0;

  s.jaciter = 2;
  s.jacrestart = 0;
  s.jacrestartiter = 0;
  s.incomplete_solve = 0;
  s.cg_convlim = 0.01f;
  s.cgflag = 0;
  s.marqoccam = 0;
  s.marqlev = 0;
  s.useasm = 0;
  s.showsections = 1;
  s.boredamp = 0;
  s.priority = 0;
  s.priorityclass = 32;
  s.normsens = 1;
  s.checkres = 1;
  s.refmodel = 0;
  s.refmodfactor = 1.0f;
  s.refdamp = 0.0f;
  s.doiparams = 0;
  s.dampdepthauto = 0;
  s.depthfactor = 1.0f;
  s.depthscale = 1.0f;
  s.blockratio = 10.0f;
  s.robustallow = 1;
  s.timeweight = 5.0f;
  s.timeref = 0;
  s.topodamp = 0.75f;
  s.contouropt = 2;
  s.roundpos = 1;
  s.autoswitch = 1;
  s.iptransform = 1;
  s.maxchange = 75.0f;

  s.nwavenum = 10;
  s.kmin = 0.002f;
  s.kmax = 8.0f;
}
