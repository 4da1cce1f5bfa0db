// The order of deconsip's stages after its set-up, and the end of a run that
// leaves them in an orderly way: the final redraw, the block sensitivities of
// the final model and the trailer of the results file.
#include <string>
#include <vector>

#include "data/progress.h"
#include "invert/finalreport.h"
#include "invert/stages.h"
#include "lsq/flatfilter.h"
#include "platform/platform.h"
#include "sip/deconsip.h"
#include "sip/sipdrawing.h"
#include "sip/siptrailer.h"
#include "state/mainframe.h"

namespace {

bool cylinder(const DriverRun& run) { return run.call.data->cylflag != 0; }

int lineheight(const DriverRun& run) {
  if (run.textheight > 0) return run.textheight;
  plat::TextMetrics tm;
  if (run.call.hdc && plat::gettextmetrics(run.call.hdc, &tm) && tm.height > 0) return tm.height;
  return 16;
}

// The final model shown again when a question covered the main window at the
// end of the last iteration: the sections of the stage that ran last.
void finalredraw(DriverRun& run) {
  FinalReportCall fr;
  fr.variant = TrailerVariant::deconsip;
  fr.mainwnd = run.call.hwnd;
  fr.dc = run.call.hdc;
  fr.questionasked = run.questionasked;
  fr.iter = run.iter;
  fr.lastresiter = run.iter;
  fr.rmslog = run.rmslog;
  fr.showsections = run.set.showsections;
  fr.textrow = &run.textrow;
  fr.lineheight = lineheight(run);
  fr.drawsections = [&run](bool) {
    if (sipstages.stagesections && sipstages.stagesections(run)) return;
    if (cylinder(run))
      sipdrawcylinder(run, run.a.model.data(), "Resistivity in ohm.m", run.iter);
    else if (run.drawsections)
      run.drawsections(false);
  };
  finalreport(fr);
  if (run.questionasked == 1 && run.iter > 1 && plat::getforegroundwindow() == run.call.hwnd) run.questionasked = 0;
}

// The block sensitivities of the final model into blocksens (the main
// frame's array) without the roughness filter (damping 0); the main frame's
// flag follows.
void finalsensitivities(DriverRun& run, float* blocksens) {
  const InversionRun& c = run.call;
  const FlatFilter nofilter;
  int flag = c.senscomputed ? *c.senscomputed : 0;
  FinalSensCall fs;
  fs.variant = TrailerVariant::deconsip;
  fs.mainwnd = c.hwnd;
  fs.iter = run.iter;
  fs.jacfile = c.jacfile.c_str();
  fs.fmarqlast = 0;
  fs.filter = &nofilter;
  fs.normsens = 0;
  fs.rmslog = run.rmslog;
  fs.mdata = run.mdata;
  fs.nblocks = run.nblocks;
  fs.blocksens = blocksens;
  fs.avgsens = &run.avgsens;
  fs.senscomputed = &flag;
  finalblocksens(fs);
  if (run.iter <= 1) return;  // nothing was touched
  run.sensdone = flag;
  if (c.senscomputed) *c.senscomputed = flag;
  if (c.avgsens && flag == 1) *c.avgsens = run.avgsens;
}

// The trailer; one that cannot be written whole puts the run on the error
// road (what was written stays).
void trailer(DriverRun& run, const float* blocksens) {
  const InversionRun& c = run.call;
  char title[256] = "";
  if (c.hwnd) plat::getwindowtext(c.hwnd, title, sizeof title);
  SipTrailerCall t;
  TrailerCall& b = t.base;
  b.path = run.resultpath.c_str();
  // Without a data part (a stop before the stage that writes it) the
  // trailer starts a file of its own, which holds no iteration and so never
  // replaces the name.
  b.startsfile = run.filestarted ? 0 : 1;
  b.variant = TrailerVariant::deconsip;
  b.s = c.data;
  b.g = c.model;
  b.set = &run.set;
  b.topo = trailermodelling(run);
  b.tcal = run.set.tcal;
  b.wkflag = run.wkflag;
  b.filtertype = run.set.filtertype;
  b.jacmode = run.set.jactype;
  b.dampfloor = run.set.dampmin;
  b.convlimit = run.set.convlimit;
  b.iter = run.lastresiter;
  b.itertime = run.a.itertime.data();
  b.iterrms = run.iterrms.data();
  b.residual = run.a.resid.data();
  b.calc = run.a.calc.data();
  b.senscomputed = run.sensdone;
  b.blocksens = blocksens;
  b.avgsens = run.avgsens;
  b.programtitle = title;
  b.winversion = mainframe.winversion.c_str();
  t.counter = run.iter;
  t.refweight = run.set.refmodel > 0 ? 0.01f : 0.0f;
  t.refres = run.refres;
  t.refmult = run.set.refmodfactor;
  t.hasip = c.data->iptype != 0 ? 1 : 0;
  t.ipstart = run.ip.startpar;
  t.cylinder = cylinder(run) ? 1 : 0;
  t.obsres = sipobserved(run);
  t.calres = run.a.calc.data();
  t.residual = run.a.resid.data();
  t.datfac = run.a.datfac.size() > 0 ? run.a.datfac.data() : nullptr;
  if (printtrailersip(t) != 0) {
    run.trailerlost = 1;
    resultswritefailed(run, nullptr);
  }
}

}  // namespace

void sipstagesequence(DriverRun& run) {
  sipresstage(run);
  if (run.road == kRoadError) return;
  const SurveyData& s = *run.call.data;
  if (run.road == kRoadEnd && siphasip(run) && sipstages.ipstage && sipstages.ipstage(run) != 0 &&
      run.road == kRoadError)
    return;
  if (run.road == kRoadEnd && s.sipform != 0 && sipstages.spectralstage && sipstages.spectralstage(run) != 0 &&
      run.road == kRoadError)
    return;
  if (sipstages.finalsections) sipstages.finalsections(run);
}

void sipfinalsections(DriverRun& run) {
  setforgood(run, &InversionSettings::dataconstr, run.dataconstrentry);
  finalredraw(run);
  // A block the redraw could not write leaves no place for a trailer.
  if (run.road == kRoadError) return;
  // Without the main frame's array the values serve the trailer alone.
  std::vector<float> own;
  float* blocksens = run.call.blocksens;
  if (!blocksens) {
    own.assign(2 * static_cast<size_t>(run.nblocks), 0.0f);
    blocksens = own.data();
  }
  finalsensitivities(run, blocksens);
  trailer(run, blocksens);
}
