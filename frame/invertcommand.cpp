// The inversion command (501): the model set-up, the topography preparation and the driver dispatch, which the batch run and the layout and topography commands share.
#include "frame/invertcommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/capacities.h"
#include "data/ipconvert.h"
#include "data/numeric.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/pseudodepth.h"
#include "data/reader.h"
#include "data/tracelog.h"
#include "forward/layerdepths.h"
#include "forward/setmodel.h"
#include "forward/topoprep.h"
#include "frame/commands.h"
#include "frame/readdata.h"
#include "frame/sctransform.h"
#include "platform/memory.h"
#include "settings/dialogs.h"
#include "platform/platform.h"

InversionDrivers inversiondrivers;

// ---- the drivers ----------------------------------------------------------------------------

DriverChoice choosedriver(const SurveyData& s, int boreflag, const InversionSettings& set) {
  if (boreflag != 0) return DriverChoice::deconbor4;
  if (s.iptype == 0 && s.sipform <= 0 && s.cylflag == 0 && set.refmodel == 0) return DriverChoice::kalvrn7;
  if (s.sipform > 0 || s.cylflag != 0 || set.refmodel != 0) return DriverChoice::deconsip;
  // kalvrn8 has no time-lapse inversion: time-lapse IP data keep all their
  // series with kalvrn7, which inverts the IP values in its own stage.
  if (s.ntime >= 2) return DriverChoice::kalvrn7;
  return DriverChoice::kalvrn8;
}

// ---- the model set-up -------------------------------------------------------------------------

int sortedsetupsize(int mdata, int ntimes) {
  const int n = std::max(mdata, 150);
  return ntimes >= 2 ? n * ntimes : n;
}

bool sortedlevels(const SurveyData& s, SortedLevels& out, plat::Window w) {
  const int n = s.mdata;
  const size_t size = static_cast<size_t>(sortedsetupsize(n, s.ntime));
  out.nlevels = 0;
  SortedLevels& c = out;
  plat::WorkBuffer<int> perm(size), itmp(size);
  plat::WorkBuffer<float> key(size), gf(size), gftmp(size), values(size), vtmp(size), iptmp(size);
  if (!c.first.allocate(size) || !c.spac.allocate(size) || !c.counts.allocate(size) || !c.nfac.allocate(size) ||
      !perm.ok() || !itmp.ok() || !key.ok() || !gf.ok() || !gftmp.ok() || !values.ok() || !vtmp.ok() ||
      !iptmp.ok()) {
    // No layout on missing arrays.
    msgbeep();
    plat::messagebox(w, "Insufficient memory to use this option.", "Message", plat::kMbOk | plat::kMbIconWarning);
    return false;
  }
  float table[kDoiBufferSize];
  if (s.earray == kPoleDipole)
    doitabpd(table);
  else if (s.earray == kWennerSchlumberger)
    doitabws(table);
  else
    doitabdd(table);
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    c.first[k] = s.firstelec[k];
    c.spac[k] = s.spacunits[k];
    c.nfac[k] = s.nfac[k];
    gf[k] = s.gfactor[k];
    values[k] = s.ares[k];
    key[k] = round3(doifac(table, std::fabs(c.nfac[k])) * static_cast<float>(c.spac[k]));
  }
  LevelReport rep;
  rep.batch = dataset.batchjobs > 0 ? 1 : 0;
  int ypos = 8;
  rep.ypos = &ypos;
  rep.lineheight = mainframe.lineheight > 0 ? mainframe.lineheight : 16;
  rep.owner = w;
  rep.dc = mainframe.maindc;
  c.nlevels = sortlevels(1, gf.data(), gftmp.data(), 1, 0, capacities.maxlev, c.counts.data(), key.data(),
                         perm.data(), n, itmp.data(), vtmp.data(), iptmp.data(), c.first.data(), c.spac.data(),
                         c.nfac.data(), values.data(), nullptr, rep);
  if (c.nlevels <= 0 || c.nlevels >= capacities.maxlev) return true;
  // Readings of different geometry can round to one pseudodepth: each
  // geometry gets a level of its own, as the reader gives it.
  SplitLevels split;
  split.nlevels = c.nlevels;
  split.counts = c.counts.data();
  split.spac = c.spac.data();
  split.nfac = c.nfac.data();
  split.bothways = true;
  split.carry = [&](const int* p, int start, int count) {
    const auto reorder = [&](auto* v, auto* tmp) {
      for (int q = 0; q < count; ++q) tmp[q] = v[start + p[q] - 1];
      // copy_n, not copy: GCC cannot see that count is positive (only a
      // level of two points or more is carried) and warns of a negative size.
      std::copy_n(tmp, count, v + start);
    };
    reorder(c.first.data(), itmp.data());
    reorder(c.spac.data(), itmp.data());
    reorder(c.nfac.data(), vtmp.data());
  };
  c.nlevels = splitlevelruns(split, capacities.maxlev, perm.data(), rep, false);
  return true;
}

namespace {

// The sorted set-up of data with reverse pole-dipole points: the model is
// laid out from the level table of sortedlevels. The data set itself keeps
// the order of the file, pseudodepths and geometric factors included, so
// nothing read later by datum number is misaligned.
int sortedsetup(SurveyData& s, plat::Window w) {
  SortedLevels c;
  if (!sortedlevels(s, c, w)) {
    dataset.layoutstatus = 1;
    return 1;
  }
  ModelDataSet d = modeldataset(s);
  d.firstelec = c.first.data();
  d.spac = c.spac.data();
  d.nfac = c.nfac.data();
  d.levcount = c.counts.data();
  d.nlevels = c.nlevels;
  return layoutsurvey(s, d, w);
}

}  // namespace

int modelsetup(plat::Window w) {
  SurveyData& s = survey;
  // A cylinder's layout is its rings, laid out as the read lays them out;
  // the surface layout cannot take its electrodes round the ring.
  if (s.cylflag != 0) {
    if (setmodelcylhook) modelgeom.nlayers = setmodelcylhook(s, invset.firstlayer, invset.layerfactor);
    dataset.layoutstatus = modelgeom.nblocks < 1 ? 1 : 0;
    return dataset.layoutstatus;
  }
  if (s.earray == kGeneralArray && s.earray2 == 0) {
    dataset.layoutstatus = setmodelgen(modelgeom, invset, s.iss, s.psdmax);
    return dataset.layoutstatus;
  }
  if (s.nreverse != 0) return sortedsetup(s, w);
  return layoutsurvey(s, modeldataset(s), w);
}

int boreholelayout(plat::Window w) {
  SurveyData& s = survey;
  InversionSettings& set = invset;
  // Until the borehole layout is there, the data set keeps the layout it has.
  const int result = setmodelbor4hook ? setmodelbor4hook(s, set.boremodel) : 0;
  dataset.layoutstatus = result;
  if ((s.mdata < modelgeom.nblocks && set.allowmore == 0) || capacities.maxdatamem < modelgeom.nblocks ||
      result == 1) {
    dataset.layoutstatus = 1;
    const bool halfsize = set.boremodel == 1;
    if (halfsize) set.boremodel = 0;
    // In a batch run the cause goes on the status line, as the surface
    // layouts' failures do, and the job ends by an error.
    reportmodelfailure(runningcommand() == kCmdBatch ? 1 : 0, w,
                       halfsize ? "Insufficient number of datum\npoints for halfsize option!"
                                : "Insufficient number of datum points!",
                       halfsize ? "Insufficient number of datum points for halfsize option!"
                                : "Insufficient number of datum points!",
                       "Message");
  }
  return dataset.layoutstatus;
}

// ---- the topography preparation ------------------------------------------------------------------

ScOutcome scforinversion(InversionSettings& set, TopographyState& topo, std::vector<float>& elecx,
                         std::vector<float>& elecz, ScMap& map, plat::Window w, bool foreground) {
  const ScOutcome r = sctransform(set, topo, elecx, elecz, map, dataset.scelecx, foreground);
  switch (r) {
    case ScOutcome::done: break;
    case ScOutcome::outside:
      msgbeep();
      plat::setcursor(plat::Cursor::arrow);
      plat::messagebox(w, kScOutsideText, "Error Message", plat::kMbOk | plat::kMbIconWarning);
      break;
    case ScOutcome::notincreasing:
      if (foreground) {
        std::string advice;
        topoerrmsg(w, advice);
      } else {
        msgline1 = std::string("KALVORIN ver. ") + kMajorVersion;
        msgline2 = "Batch file option";
        msgline3 = "Error in topography corrections.";
        showmessagedialog(w);
      }
      break;
    case ScOutcome::nofit: break;  // fitsc has reported it
  }
  // Without a map the grid is distorted uniformly instead.
  if (r != ScOutcome::done) set.tcal = 2;
  return r;
}

void preparetopography(const SurveyData& s, InversionSettings& set, TopographyState& topo, std::vector<float>& elecx,
                       std::vector<float>& elecz, ScMap& map, plat::Window w) {
  if (s.tflag != 0 && s.wkflag != 0) set.tcal = 3;
  if (s.ntopo > 0 && set.tcal == 0) {
    const int answer = plat::messagebox(w,
                                        "Your data set has topography but\nfor some reason the topopgraphic\n"
                                        "modelling option has been disabled.\nDo you want to incorporate the\n"
                                        "topography in the inversion model?\nIf you do, click YES.",
                                        "Quit batch routine?", plat::kMbYesNo | plat::kMbIconWarning);
    if (answer == plat::kIdYes) set.tcal = 2;
  }
  // The Schwarz-Christoffel methods need the map of the topography as it is
  // now; it is made anew from the kept copies, like the working copies.
  map = ScMap{};
  if ((set.tcal == 1 || set.tcal == 5) && topo.ntopo0 >= 2) {
    if (scforinversion(set, topo, elecx, elecz, map, w, true) == ScOutcome::done) set.usefem = 1;
  }
  if (set.tcal < 2 || set.tcal > 5) return;
  topo.xtopow = topo.xtopo0;
  topo.ztopow = topo.ztopo0;
  elecx = topo.xelec0;
  elecz = topo.zelec0;
  set.usefem = 1;
  // Water over topography is modelled as it stands.
  if (set.tcal != 3) removetrend(set, topo, elecx, elecz);
}

// ---- the driver dispatch ---------------------------------------------------------------------------

namespace {

InversionRun buildrun(plat::Window w) {
  MainFrame& mf = mainframe;
  InversionRun run;
  run.data = &survey;
  run.model = &modelgeom;
  run.settings = invset;
  // Every topographic method hands over the working electrode tables: the
  // Schwarz-Christoffel method (tcal 1) meshes by its map, but its results
  // trailer lists the electrodes as they stand.
  const bool topographic = invset.tcal >= 1 && invset.tcal <= 5 && !dataset.elecxw.empty();
  run.elecx = topographic ? dataset.elecxw.data() : survey.xelec.data();
  run.elecz = topographic ? dataset.eleczw.data() : nullptr;
  const int iss = survey.iss;
  const bool mapped = invset.tcal == 1 || invset.tcal == 5;
  run.scmap = mapped && static_cast<int>(dataset.scmap.elec.size()) == iss ? &dataset.scmap : nullptr;
  run.trendx0 = topostate.trendx0;
  run.trendz0 = topostate.trendz0;
  run.trendangle = topostate.trendangle;
  run.datafile = mf.datafile;
  run.jacfile = mf.workfiles.jacfile;
  run.hessfile = mf.workfiles.hessfile;
  run.jacnewfile = mf.workfiles.jacnewfile;
  run.pdfile = dataset.pdfile.empty() ? std::string() : datafilepath(dataset.pdfile);
  run.usesupport = dataset.usesupport;
  // The drivers find the largest separation of the standard arrays
  // themselves; a general array's comes from the reader's electrode indices.
  run.sepmax = survey.earray == kGeneralArray ? survey.maxspread : 0;
  run.resultfile = &mf.resultfile;
  run.batchjobs = dataset.batchjobs;
  run.charwidth = mf.avecharwidth > 0 ? mf.avecharwidth : 8;
  run.hwnd = w;
  run.hdc = mf.maindc;
  run.senscomputed = &dataset.senscomputed;
  return run;
}

void starttrace() {
  if (traceflag != 1) return;
  if (FILE* f = std::fopen(tracefile.c_str(), "w")) {
    std::fputs("2D trace\n", f);
    std::fclose(f);
  }
}

}  // namespace

int calldriver(DriverChoice choice, plat::Window w, const std::function<void(InversionRun&)>& adjust) {
  const std::function<int(InversionRun)>* driver = nullptr;
  switch (choice) {
    case DriverChoice::deconbor4: driver = &inversiondrivers.deconbor4; break;
    case DriverChoice::deconbor: driver = &inversiondrivers.deconbor; break;
    case DriverChoice::kalvrn7: driver = &inversiondrivers.kalvrn7; break;
    case DriverChoice::deconsip: driver = &inversiondrivers.deconsip; break;
    case DriverChoice::kalvrn8: driver = &inversiondrivers.kalvrn8; break;
  }
  if (choice != DriverChoice::deconbor4 && choice != DriverChoice::deconbor) plat::setfocus(w);
  if (!*driver) return 0;
  InversionRun run = buildrun(w);
  if (adjust) adjust(run);
  return (*driver)(run);
}

int calldriver(DriverChoice choice, plat::Window w) { return calldriver(choice, w, nullptr); }

int dispatchdriver(plat::Window w) {
  const DriverChoice choice = choosedriver(survey, dataset.boreflag, invset);
  if (choice == DriverChoice::deconsip || choice == DriverChoice::kalvrn8) starttrace();
  const int result = calldriver(choice, w);
  MainFrame& mf = mainframe;
  if (!mf.resultfile.empty()) {
    const PathParts parts = splitpath(mf.resultfile);
    mf.outputdir = parts.drive + parts.folder;
    mf.recentfile = mf.resultfile;
  }
  return result;
}

// ---- the command -----------------------------------------------------------------------------------

void invertcommand(plat::Window w) {
  MainFrame& mf = mainframe;
  SurveyData& s = survey;
  if (mf.dataok == 0 || mf.datacount == 0) {
    plat::messagebox(w, "You must first read in a data file!", "Message", plat::kMbOk | plat::kMbIconInformation);
    return;
  }
  if (s.repstate == 1) {
    plat::messagebox(w,
                     "Hello, your data sets has one or\nmore doubling of datum points!\n"
                     "Please correct this before inverting the data.",
                     "Message", plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  resetstatus();
  dataset.drawmode = 0;
  if (dataset.boreflag != 0) {
    boreholelayout(w);
  } else if (modelgeom.nblocks < 1) {
    modelsetup(w);
  }
  if (dataset.layoutstatus != 0) {
    plat::setcursor(plat::Cursor::arrow);
    return;
  }
  if (dataset.boreflag == 0) {
    if (s.cylflag != 0) {
      if (setmodelcylhook) modelgeom.nlayers = setmodelcylhook(s, invset.firstlayer, invset.layerfactor);
    } else {
      preparetopography(s, invset, topostate, dataset.elecxw, dataset.eleczw, dataset.scmap, w);
    }
  }
  plat::setcursor(plat::Cursor::wait);
  mf.resultfile.clear();
  dispatchdriver(w);
  plat::setcursor(plat::Cursor::arrow);
}

void installinvertcommands() { setcommandhandler(501, &invertcommand); }
