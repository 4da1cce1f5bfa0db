// The settings that a freshly read data set needs, and the topography set-up of a read.
#include "frame/readdata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/capacities.h"
#include "data/numeric.h"
#include "borehole/boreholemodel.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "forward/layerdepths.h"
#include "forward/setmodel.h"
#include "platform/platform.h"
#include "forward/topoprep.h"
#include "invert/drivers.h"

// Clears the state of the previous data set, reads a survey file, fits the inversion settings to
// the data, prepares the topography and requests the model layout. readsurveyfile resets the
// shared dataset, topostate and block count before the reader runs. adjustfordata takes its layer
// series from spacemax and spacemin, so the values of levelspacings must be in place by then. Both
// topography routes end in keeptopography, and layoutsurvey leaves its result in
// dataset.layoutstatus for later commands.
DataSetState dataset;
CylinderLayoutFn setmodelcylhook;
BoreholeLayoutFn setmodelbor4hook = [](SurveyData& s, int boremodel) { return setmodelbor4(s, boremodel); };

// ---- settings adapted to the data ----------------------------------------------------------

void levelspacings(const SurveyData& s, float& spacemax, float& spacemin) {
  spacemax = spacemin = 0;
  if (s.mdata <= 0) return;
  if (s.earray == kGeneralArray) {
    // General arrays have no spacing of their own; the widest spread of a
    // datum stands for it, on the half-spacing grid when the model uses one.
    const float unit = s.halfspac == 1 ? 0.5f : 1.0f;
    // A maxspread of 12 on the half-spacing grid gives spacemax 6 and spacemin 0.5; a maxspread of
    // 0 gives 0 for both, as spacemin may not exceed spacemax.
    spacemax = unit * static_cast<float>(s.maxspread);
    spacemin = std::min(spacemax, unit);
    return;
  }
  spacemin = 1e30f;
  for (int i = 0; i < s.mdata; ++i) {
    const float a = std::fabs(static_cast<float>(s.spacunits[static_cast<size_t>(i)]));
    spacemax = std::max(spacemax, a);
    spacemin = std::min(spacemin, a);
  }
}

// Zeros are passed over and signs dropped, so -3, 0 and 5 give 3; with n at 0 the starting value
// comes back.
float smallestpositive(const float* a, int n) {
  float low = 1000000.0f;
  for (int i = 0; i < n; ++i) {
    const float v = std::fabs(a[i]);
    if (v < low && v > 0) low = v;
  }
  return low;
}

namespace {

// One-sided limits: a setting already beyond the limit keeps its value, so atleast with 6 turns 4
// into 6 but leaves 10.
void atleast(int32_t& v, int low) { v = std::max(v, static_cast<int32_t>(low)); }
void atleast(float& v, float low) { v = std::max(v, low); }
void atmost(float& v, float high) { v = std::min(v, high); }

}  // namespace

bool boreholedata(const SurveyData& s) { return s.nbore > 0 || s.earray == kCrossBorehole; }

// Has to run after adjustfordata when both are used, because that function puts boreflag back to 0
// and sets jactype and nodesper to values of its own.
void boreholesettings(InversionSettings& set, DataSetState& ds) {
  ds.boreflag = 1;
  set.filtertype = 1;
  set.usefem = 1;
  set.jactype = 1;
  set.nodesper = 4;
  atmost(set.dampmin, 0.01f);
  set.dataconstr = 1;
  set.allowmore = 1;
}

// Later steps overwrite earlier ones, so their order decides the outcome: jactype starts at 2 and
// IP, water or cylinder data then turn it to 1. ds.spacemax and ds.spacemin are read here, not
// computed.
void adjustfordata(const SurveyData& s, InversionSettings& set, DataSetState& ds, ModelGeometry& g) {
  const bool timelapse = s.ntime >= 2;
  if (timelapse) {
    atleast(set.niter, 6);
    set.filtertype = 1;
  }
  ds.eqdipole = s.unitspac > 0 ? s.dipolelen / s.unitspac : 0;
  set.boremodel = 0;
  ds.usesupport = 1;
  set.jactype = 2;
  set.extmod = 0;
  if (s.earray == kDipoleDipole) set.allowmore = 1;
  if (s.ipflag >= 1) {
    set.filtertype = 1;
    set.optdamp = 1;
    atleast(set.niter, 6);
    set.allowmore = 1;
    set.jactype = 1;
    if (s.iss < 50) set.samewidth = 1;
  }
  ds.waterlayer = 0;
  if (s.wkflag != 0) {
    set.jactype = 1;
    atmost(set.dampmin, 0.03f);
    set.dataconstr = 1;
    set.filtertype = 1;
    // The cut-off changes only when the robust constraint is switched on here; if it was on
    // already, its present cut-off stays.
    if (set.robustmodel == 0) {
      set.robustmodel = 1;
      set.modelcutoff = 0.02f;
    }
    set.cg_convlim = 0.006f;
    atleast(set.dampdepth, 1.1f);
  }
  // 75 electrodes still get 4 nodes and 76 get 2. The two dipole arrays get 4 at any length, but
  // the half-spacing test comes last and brings even those down to 2.
  set.nodesper = s.iss <= 75 ? 4 : 2;
  if (s.earray == kEquatorialDipole || s.earray == kDipoleDipole) set.nodesper = 4;
  if (s.halfspac == 1) {
    set.nodesper = 2;
    set.dampdepthauto = 1;
  }
  if (s.earray == kGeneralArray) set.allowmore = 1;
  ds.boreflag = 0;
  set.incrm = 0;

  // The layer series.
  if (s.cylflag == 1) {
    set.filtertype = 1;
    set.dataconstr = 1;
    set.usefem = 1;
    set.nodesper = 2;
    atleast(set.niter, 6);
    set.jactype = 1;
    set.allowmore = 1;
    atleast(set.dampinit, 0.5f);
    atleast(set.dampmin, 0.05f);
  } else if (boreholedata(s) || s.earray == kGeneralArray) {
    // A general array with earray2 set, like a cross-borehole array, keeps its layer factor and
    // first layer; incrm stays at the 0 set above.
    if (s.earray == kGeneralArray && s.earray2 == 0) {
      set.incrm = 2;
      set.layerfactor = 1.1f;
      atmost(set.firstlayer, ds.spacemin);
      // The floor comes after the upper limit and so wins: with spacemin 0, a firstlayer of 0.6
      // drops to 0 and ends at 0.25.
      atleast(set.firstlayer, 0.25f);
      if (ds.spacemax > 4.5f) set.layerfactor = 1.25f;
      if (timelapse) set.layerfactor = 1.1f;
    }
  } else {
    set.boredamp = 0;
    set.layerfactor = 1.1f;
    if (ds.spacemax > 4.5f) {
      set.layerfactor = 1.25f;
      set.incrm = 1;
    }
    // Must follow the spacing test, since time-lapse data take the 1.1 series however large
    // spacemax is.
    if (timelapse) {
      set.layerfactor = 1.1f;
      set.incrm = 0;
    }
    // setdepths rewrites the depth table for the chosen series, and firstlayer is then taken from
    // it so that the two agree. Without a table firstlayer keeps its value.
    if (!g.zd.empty()) {
      setdepths(set.incrm, s.earray, g.zd.data(), capacities.nlayersmax);
      set.firstlayer = g.zd[1];
    }
    // Named last because the file depends on the final incrm, after the time-lapse step may have
    // put it back to 0.
    ds.pdfile = supportfilename(s.earray, set.incrm);
  }
}

std::string checkvaluerange(const SurveyData& s, int datacount, InversionSettings& set, DataSetState& ds) {
  if (s.mdata <= 0) return {};
  float high = 0;
  ds.rangemin = rminmax(s.mdata, s.ares.data(), high);
  ds.rangemax = high;
  const float low = std::fabs(ds.rangemin), top = std::fabs(ds.rangemax);
  // With a low of 2 and a top of 250 the first test holds (250 > 200) and jaciter is raised, but
  // the second does not (250 < 600), so no message results. A low of 0 lets any top above 0 pass
  // both ratios.
  if (top > 100 * low && datacount > 0) atleast(set.jaciter, 4);
  if (!(top > 300 * low && datacount > 0 && set.invvariable != 1 && s.cylflag != 1)) return {};
  atleast(set.dampinit, 0.3f);
  atleast(set.dampmin, 0.03f);
  set.filtertype = 1;
  char head[160];
  std::snprintf(head, sizeof head, "Minimum and maximum apparent resistivity\nvalues are %.3f and %.3f.\n", ds.rangemin,
                ds.rangemax);
  return std::string(head) +
         "The maximum apprent resistivity value is\nmore than 300 times the minimum value.\n"
         "As a precaution, the option to include\ndirect smoothing of the model resistivity\n"
         "values has been enabled. However, if you\nwish, you can still disable this option by\n"
         "using the 'Change Settings' option.";
}

// ---- the topography of a read ---------------------------------------------------------------

namespace {

void tracepoints(const SurveyData& s) {
  char line[64];
  for (int i = 0; i < s.ntopo; ++i) {
    std::snprintf(line, sizeof line, "%4d %8.3f %8.3f\n", i + 1, s.xtopo[static_cast<size_t>(i)],
                  s.ztopo[static_cast<size_t>(i)]);
    tracelog(line, 1);
  }
}

// The kept copies of a topography set-up, which are also the first working copies.
void keeptopography(const ModelTopo& mt, int n, int iss, TopographyState& topo) {
  // n must not be negative, as the ranges below end at begin() + n; both callers return on a
  // negative count first, which also leaves the earlier copies in topo.
  topo.ntopo0 = n;
  topo.xtopo0.assign(mt.xcopy.begin(), mt.xcopy.begin() + n);
  topo.ztopo0.assign(mt.zcopy.begin(), mt.zcopy.begin() + n);
  topo.xelec0.assign(mt.elecxcopy.begin(), mt.elecxcopy.begin() + iss);
  topo.zelec0.assign(mt.eleczcopy.begin(), mt.eleczcopy.begin() + iss);
  topo.xtopow = topo.xtopo0;
  topo.ztopow = topo.ztopo0;
}

// setopomix into the model topography arrays, whose kept copies become topo's.
int generaltopography(SurveyData& s, InversionSettings& set, TopographyState& topo) {
  const bool trace = traceflag == 1;
  char line[96];
  if (trace) {
    std::snprintf(line, sizeof line, "before setopomix ntopo %d  xtopo ztopo\n", s.ntopo);
    tracelog(line, 1);
    tracepoints(s);
  }
  ModelTopo mt;
  const int topocap = static_cast<int>(s.xtopo.size());
  mt.allocate(std::max(topocap, s.iss));
  const int n = setopomix(s.wkflag, s.xfirst, s.unitspac, s.iss, s.tflag, s.xtelec1, s.ntopo, s.xtopo.data(),
                          s.ztopo.data(), s.wdres.empty() ? nullptr : s.wdres.data(), topocap, nullptr, mt);
  if (n < 0) return n;
  keeptopography(mt, n, s.iss, topo);
  if (trace) {
    std::snprintf(line, sizeof line, "after setopomix xelec tcal %d\n", set.tcal);
    tracelog(line, 1);
    for (int i = 0; i < s.iss; ++i) {
      std::snprintf(line, sizeof line, "%4d %8.3f\n", i + 1, topo.zelec0[static_cast<size_t>(i)]);
      tracelog(line, 1);
    }
    std::snprintf(line, sizeof line, "after setopomix ntopo %d  xtopo ztopo\n", s.ntopo);
    tracelog(line, 1);
    tracepoints(s);
  }
  return n;
}

}  // namespace

int surfacetopography(const SurveyData& s, TopographyState& topo) {
  if (s.iss < 0 || s.ntopo > static_cast<int>(s.xtopo.size()) || s.ntopo > static_cast<int>(s.ztopo.size())) return -1;
  ModelTopo mt;
  mt.allocate(std::max(s.ntopo, s.iss));
  // Water depths are handed over only when there is one for each topography point; a shorter list
  // counts as none.
  const bool water = static_cast<int>(s.wdres.size()) >= s.ntopo;
  // The line's electrodes are counted from its own first electrode.
  const int n = setopo(s.wkflag, water ? s.wdres.data() : nullptr, s.unitspac, s.xtelec1, 1, s.iss, s.ntopo, s.tflag,
                       s.xtopo.data(), s.ztopo.data(), mt);
  if (n < 0) return n;
  keeptopography(mt, n, s.iss, topo);
  return n;
}

// Callers that use this directly must set tcal and toptrend themselves: the reversal command picks
// tcal 2 without water, where readtopography picks 4.
int topographysetup(SurveyData& s, InversionSettings& set, TopographyState& topo) {
  return s.earray != kGeneralArray ? surfacetopography(s, topo) : generaltopography(s, set, topo);
}

int readtopography(SurveyData& s, InversionSettings& set, TopographyState& topo) {
  // Cleared before the set-up, so a set-up that fails leaves tcal at 0 and toptrend as it was.
  set.tcal = 0;
  const int n = topographysetup(s, set, topo);
  if (n < 0) return n;
  const bool water = s.wkflag != 0;
  set.toptrend = water ? 0 : 1;
  set.tcal = water ? 3 : 4;
  return n;
}

// ---- the reads of the main frame --------------------------------------------------------------

int readsurveyfile(const std::string& path, ReadContext& ctx) {
  // Carried across the reset because layoutsurvey derives its batch flag from this count.
  const int jobs = dataset.batchjobs;
  dataset = DataSetState{};
  dataset.batchjobs = jobs;
  topostate = TopographyState{};
  // A block count below 1 means no layout, which makes the sensitivity commands lay out the model
  // anew.
  modelgeom.nblocks = 0;
  // aresposmin is set whatever the result; a read that ends with mdata at 0 or below gives
  // 1,000,000.
  const int result = kalv5w(path.c_str(), ctx);
  // The data cut-off of the robust constraint follows the data read, on
  // every road (a borehole job's among them).
  aresposmin = smallestpositive(ctx.s->ares.data(), std::max(ctx.s->mdata, 0));
  return result;
}

// ---- the layout of a surface data set ----------------------------------------------------------

int layoutsurvey(const SurveyData& s, const ModelDataSet& d, plat::Window w) {
  // The support files lie in the data folder, where the support-file generator writes them.
  std::string progdir = plat::datafolder();
  if (!progdir.empty() && progdir.back() != '/') progdir += '/';
  // The call holds bare pointers to this buffer and to progdir, so both must live until Setmodel
  // returns, and progdir must not change once c_str() is taken.
  char pdpath[1024] = {};
  SetmodelCall call;
  call.batch = dataset.batchjobs > 0 ? 1 : 0;
  call.progdir = progdir.c_str();
  call.pdfilename = pdpath;
  call.pdsize = sizeof pdpath;
  call.mainwin = w;
  call.plot.plotflag = dataset.drawmode;
  call.plot.title = s.title;
  call.plot.xfirst = s.xfirst;
  call.plot.unitspac = s.unitspac;
  call.plot.nbounds = s.nbounds;
  call.plot.bndtype = s.bndtype.data();
  call.plot.bndnpts = s.bndnpts.data();
  call.plot.bndx = s.bndx.data();
  call.plot.bndz = s.bndz.data();
  call.plot.bndweight = s.bndweight.data();
  dataset.layoutstatus = Setmodel(modelgeom, invset, d, call);
  return dataset.layoutstatus;
}
