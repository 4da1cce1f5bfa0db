// The end of a surface driver's run after its iterations: the final report
// on the main window, the block sensitivities of the final model and the
// trailer of the results file. A run on the error road gets none of them.
#include <vector>

#include "invert/finalreport.h"
#include "invert/iterstep.h"
#include "invert/stages.h"
#include "lsq/flatfilter.h"
#include "platform/platform.h"
#include "state/mainframe.h"

namespace {

// The resistivity kind alone takes kalvrn7; any other kind, sip included, takes kalvrn8. finishrun
// works this out once, so the report, the sensitivities and the trailer agree.
TrailerVariant variantof(const DriverRun& run) {
  return run.kind == DriverKind::resistivity ? TrailerVariant::kalvrn7 : TrailerVariant::kalvrn8;
}

// A positive height held by the run wins, then that of the device context's font, then 16, so the
// result is positive even without a device context.
int lineheight(const DriverRun& run) {
  if (run.textheight > 0) return run.textheight;
  plat::TextMetrics tm;
  if (run.call.hdc && plat::gettextmetrics(run.call.hdc, &tm) && tm.height > 0) return tm.height;
  return 16;
}

// The run's roughness filter as the sensitivity routine takes it; empty
// when the run built none.
FlatFilter runfilter(const DriverRun& run) {
  FlatFilter f;
  const DriverArrays& a = run.a;
  // The row index needs one entry more than there are blocks: 200 blocks need 201. With a shorter
  // one the filter goes back empty, and finishrun takes its empty frow as the sign to skip the
  // sensitivities.
  if (a.filterrow.size() < static_cast<size_t>(run.nblocks) + 1) return f;
  f.frow.assign(a.filterrow.data(), a.filterrow.data() + a.filterrow.size());
  f.fval.assign(a.filterval.data(), a.filterval.data() + a.filterval.size());
  f.fcol.assign(a.filtercol.data(), a.filtercol.data() + a.filtercol.size());
  f.fcap = static_cast<int>(f.fval.size());
  return f;
}

}  // namespace

// The arrays of the map and of the run are passed as bare pointers, not copied. They must be
// neither resized nor released between this call and printtrailer.
TrailerModelling trailermodelling(const DriverRun& run) {
  const InversionRun& c = run.call;
  TrailerModelling m;
  m.elecx = c.elecx;
  m.elecz = c.elecz;
  m.trendx0 = c.trendx0;
  m.trendz0 = c.trendz0;
  m.trendangle = c.trendangle;
  // Without a map these fields keep the defaults of TrailerModelling.
  if (c.scmap) {
    m.xtopow = c.scmap->wx.data();
    m.ztopow = c.scmap->wy.data();
    m.sctable1 = c.scmap->x.data();
    m.sctable2 = c.scmap->ang.data();
    m.scparam1 = c.scmap->ax;
    m.scparam2 = c.scmap->ay;
    m.scscale = c.scmap->sfac;
    m.scelec = c.scmap->elec.data();
  }
  m.shift = run.a.meshshift.data();
  m.meshdamp = run.meshdamp;
  m.waterelec = run.a.waterdepth.data();
  return m;
}

void finishrun(DriverRun& run) {
  if (run.road == kRoadError) return;
  const InversionRun& c = run.call;
  const TrailerVariant variant = variantof(run);

  FinalReportCall fr;
  fr.variant = variant;
  fr.mainwnd = c.hwnd;
  fr.dc = c.hdc;
  fr.questionasked = run.questionasked;
  fr.iter = run.iter;
  // A lastresiter of 0 or less is no iteration number, so the present iteration stands in for it.
  fr.lastresiter = run.lastresiter > 0 ? run.lastresiter : run.iter;
  fr.rmslog = run.rmslog;
  fr.showsections = run.set.showsections;
  fr.ipiterations = run.ipiterations;
  // Passed by address, so the report works on the run's own text row.
  fr.textrow = &run.textrow;
  fr.lineheight = lineheight(run);
  fr.drawsections = run.drawsections;
  fr.ipmisfit = run.ip.blockmisfit;
  // The trailer takes its iteration number from this result and not from run.iter, so the report
  // has to come before it.
  const int reported = finalreport(fr);

  std::vector<float> ownsens;
  float* blocksens = c.blocksens;
  if (!blocksens) {
    // Two floats for each block, 400 for 200 blocks. The vector is declared outside the branch
    // because the trailer still reads it through blocksens, and the zeros give defined values when
    // the sensitivities are skipped.
    ownsens.assign(2 * static_cast<size_t>(run.nblocks), 0.0f);
    blocksens = ownsens.data();
  }
  const FlatFilter filter = runfilter(run);
  if (!filter.frow.empty()) {
    FinalSensCall fs;
    fs.variant = variant;
    fs.mainwnd = c.hwnd;
    fs.iter = run.iter;
    fs.jacfile = c.jacfile.c_str();
    fs.fmarqlast = run.fmarqlast;
    fs.filter = &filter;
    fs.normsens = run.set.normsens;
    fs.rmslog = run.rmslog;
    fs.mdata = run.mdata;
    fs.nblocks = run.nblocks;
    fs.blocksens = blocksens;
    fs.avgsens = &run.avgsens;
    fs.senscomputed = &run.sensdone;
    finalblocksens(fs);
  }
  // Handed on only now because finalblocksens gets the addresses of these two run fields. When it
  // is skipped, the caller receives what the run held before.
  if (c.senscomputed) *c.senscomputed = run.sensdone;
  if (c.avgsens) *c.avgsens = run.avgsens;

  char title[256] = "";
  if (c.hwnd) plat::getwindowtext(c.hwnd, title, sizeof title);
  TrailerCall t;
  t.path = run.resultpath.c_str();
  t.variant = variant;
  t.sensonly = c.sensonly;
  t.s = c.data;
  t.g = c.model;
  t.set = &run.set;
  t.topo = trailermodelling(run);
  t.tcal = run.set.tcal;
  t.wkflag = run.wkflag;
  t.iptype = run.kind == DriverKind::ip ? c.data->iptype : 0;
  t.ntime = run.ntimes;
  t.usefem = run.set.usefem;
  t.filtertype = run.set.filtertype;
  t.jacmode = run.set.jactype;
  // A resistivity run reports the floor held in the run, the other kinds the minimum from the
  // settings.
  t.dampfloor = run.kind == DriverKind::resistivity ? run.dampfloor : run.set.dampmin;
  t.convlimit = run.set.convlimit;
  t.iter = reported;
  t.itertime = run.a.itertime.data();
  t.iterrms = run.iterrms.data();
  t.residual = run.a.resid.data();
  // Kept in a named local because t.present points into it until printtrailer returns. An empty
  // result leaves t.present at its default.
  const std::vector<float> present = steppresence(run);
  if (!present.empty()) t.present = present.data();
  t.calc = run.a.calc.data();
  // The size of calcip tells whether the run has IP results; without them both IP pointers stay at
  // their defaults.
  if (run.ip.calcip.size() > 0) {
    t.calcip = run.ip.calcip.data();
    t.iterrmsip = run.ip.iterrms.data();
  }
  t.senscomputed = run.sensdone;
  t.blocksens = blocksens;
  t.avgsens = run.avgsens;
  t.programtitle = title;
  t.winversion = mainframe.winversion.c_str();
  if (printtrailer(t) != 0) resultswritefailed(run, nullptr);
}
