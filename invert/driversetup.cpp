// Set-up of the surface inversion drivers: data weights, work arrays and the
// memory count, the work files, the data cut-off and the disk check, in the
// order driversetup runs them.
//
// Sections: 1 the set-up in order, 2 data weights, 3 work arrays, 4 work
// files, 5 data cut-off and disk space, 6 services.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/capacities.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "invert/driverrun.h"
#include "lsq/messages.h"
#include "platform/platform.h"

namespace {

// Mode "wb" creates the file or cuts an existing one to zero length. A path that can't be opened
// is passed over silently, so callers get no sign of it.
void createempty(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

}  // namespace

// ---- 1. the set-up in order -------------------------------------------------------------------

int driversetup(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  if (run.kind == DriverKind::ip)
    tracelogf(traceflag, "kalvrn8 1  earray %d  earray2 %d tcal %d\n", s.earray, s.earray2, run.set.tcal);
  else
    setuptrace(run, "kalvrn7 1  earray %d  earray2 %d\n", s.earray, s.earray2);

  // Resistances and apparent resistivities are measured by the mean of their
  // weighted misfits, and the robust data constraint stays on for the rest
  // of the program run.
  if (run.set.invvariable != 0) {
    run.meanabs = 1;
    setforgood(run, &InversionSettings::dataconstr, 1);
  }
  // Allocation comes before prepareweights, which returns without doing anything when dataweight
  // has no entries. It follows the change to dataconstr above because robustweight is requested
  // only when dataconstr is above 0.
  if (allocatearrays(run) != kOk) return 1;
  prepareweights(run);
  if (setupmesh(run) != kOk) return 1;
  // Emptying the work files before checkdisk means that what an earlier run left in them no longer
  // takes up space when the free space is measured.
  createworkfiles(run);
  if (createresults(run) != kOk) return 1;
  // Must follow the invvariable step, which can switch on the constraint tested here, and precede
  // the IP cut-offs below, which are ten times the clamped value. With aresposmin 0.2, a
  // datacutoff of 0.03 drops to 0.01 and ipdatacutoff becomes 0.1.
  clampcutoff(run);
  setuptrace(run, "kalvrn7 1.2g\n");
  if (run.kind == DriverKind::resistivity && checkdisk(run) != kOk) return 1;
  if (run.kind == DriverKind::ip) {
    run.ipdatacutoff = 10.0f * run.set.datacutoff;
    run.ipmodelcutoff = 10.0f * run.set.modelcutoff;
  }
  return sectionlayout(run);
}

// ---- 2. data weights ----------------------------------------------------------------------------
void prepareweights(DriverRun& run) {
  // The array can also exist with invvariable 0, when cylflag asked for it. It is not filled here
  // in that case.
  if (run.set.invvariable == 0 || run.a.dataweight.size() == 0) return;
  const float* d = run.call.data->ares.data();  // the first series
  const int m = run.mdata;
  float dmin = std::fabs(d[0]);
  double sum = 0;
  for (int i = 0; i < m; ++i) {
    dmin = std::min(dmin, std::fabs(d[i]));
    sum += std::fabs(d[i]);
  }
  float* w = run.a.dataweight.data();
  // The smallest magnitude picks one formula for the whole data set, so weights within a run stay
  // comparable. Plain reciprocals are used only above 0.001, which keeps each weight below 1000.
  if (dmin > 0.001f) {
    for (int i = 0; i < m; ++i) w[i] = 1.0f / std::fabs(d[i]);
  } else if (run.kind == DriverKind::sip) {
    // The fixed offset limits the weight of a zero value to 1000, whatever the size of the other
    // data.
    for (int i = 0; i < m; ++i) w[i] = 1.0f / (0.001f + std::fabs(d[i]));
  } else {
    // Values near zero would get huge weights: the mean keeps them bounded.
    const float mean = static_cast<float>(sum / m);
    // For data 0, 1 and 2 the mean is 1, which gives weights of 1, 0.5 and about 0.33.
    for (int i = 0; i < m; ++i) w[i] = 1.0f / (mean + std::fabs(d[i]));
  }
}

// ---- 3. work arrays ----------------------------------------------------------------------------
int allocatearrays(DriverRun& run) {
  // The ip kind leaves memused as it stands, and countcommitted skips it for that kind too.
  // run.committed restarts from zero for all kinds.
  if (run.kind != DriverKind::ip) memused = membaseline();
  run.committed = 0;
  const InversionSettings& c = run.set;
  DriverArrays& a = run.a;
  const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
  const size_t T = static_cast<size_t>(run.ntimes), E = static_cast<size_t>(run.iss);
  // Arrays sized by M have room for one entry per datum or one per block, whichever count is
  // larger.
  const size_t M = std::max(m, n);

  bool ok = true;
  // After the first failed request ok stays false and later requests do nothing, so a single test
  // at the end is enough. The trace lines stop as well, so the last one written shows which group
  // of arrays failed.
  auto need = [&](auto& buf, size_t count, bool wanted = true) {
    if (ok && wanted) ok = commit(run, buf, count);
  };
  need(a.dataweight, m, c.invvariable != 0 || run.call.data->cylflag != 0);
  need(a.rangelimit, T * n, c.limitres == 1);
  need(a.robustweight, T * M, c.dataconstr > 0);
  need(a.resfactor, m, c.invvariable == 1);
  need(a.waterrows, E);
  need(a.itertime, 64);
  if (ok) setuptrace(run, "kalvrn7 2");
  need(a.calc, m);
  need(a.calcwork, m);
  need(a.model, n);
  need(a.dmodel, n);
  need(a.modelwork, n);
  need(a.blockint, n);
  need(a.filterrow, n + 1);
  if (ok) setuptrace(run, "kalvrn7 1.1\n");
  // The spectral-IP driver's filter also holds the later multi-parameter stages' entries.
  const size_t filtercap = run.kind == DriverKind::sip ? 24 * n : 6 * n;
  need(a.filterval, filtercap);
  need(a.filtercol, filtercap);
  need(a.rhs, n * T);
  need(a.residwork, M);
  if (ok) setuptrace(run, "kalvrn7 1.1a\n");
  need(a.seriesrms, T);
  need(a.obs, M * T);
  need(a.seriescalc, M * T);
  need(a.resid, M * T);
  need(a.seriesweight, M * T);
  need(a.seriesdata, m * T);
  // The second size matters for small data sets: with 20 data, one series and iss 30 the array
  // gets 31 entries, not 20.
  need(a.serieswork, std::max(m * T, E + 1));
  if (ok) setuptrace(run, "kalvrn7 1.1aa\n");
  need(a.seriesvalues, static_cast<size_t>(capacities.maxtimes), T > 1);
  need(a.filterval2, 6 * n, T > 1);
  need(a.tlblockweight, n + 1, T > 1 && run.call.nregions > 0);
  need(a.waterdepth, E + 1);
  need(a.blockweight, n + 1);
  need(a.waterdata, m, run.wkflag > 1);
  need(a.elecwork, E + 1);
  need(a.meshshift, E * (static_cast<size_t>(run.nlayers) + 1), c.tcal == 2 || c.tcal == 4 || c.tcal == 5);
  if (!ok) return arraysmissing(run);
  setuptrace(run, "kalvrn7 1.1b\n");

  run.layerstride = run.call.data->earray == kGeneralArray ? run.call.model->stride : run.iss + 2;
  if (run.call.blocksens)
    for (size_t j = 0; j < 2 * n; ++j) run.call.blocksens[j] = 1.0f;
  const float h = std::fabs(run.call.data->welev);
  // Index E is included because waterdepth was requested with E + 1 entries; blockweight likewise
  // has n + 1.
  for (size_t i = 0; i <= E; ++i) a.waterdepth[i] = h;
  for (size_t j = 0; j <= n; ++j) a.blockweight[j] = 1.0f;
  return kOk;
}

// ---- 4. work files ---------------------------------------------------------------------------------
// The Jacobian and normal-equation files start empty; a time-lapse set gets
// its per-series pair of each series after the first.
void createworkfiles(DriverRun& run) {
  const InversionRun& c = run.call;
  // Series 0 uses the run's own jacfile and hessfile, so a run with one series creates no extra
  // pairs.
  for (int k = 1; k < run.ntimes; ++k)
    for (const std::string& p : seriesfiles(run, k)) createempty(p);
  for (const std::string* p : {&c.jacfile, &c.jacnewfile, &c.hessfile}) createempty(*p);
}

std::array<std::string, 2> seriesfiles(const DriverRun& run, int k) {
  const InversionRun& c = run.call;
  // Each buffer holds as many characters as the source path plus the terminator, and tsfilename is
  // given no sizes. The names it builds must therefore be no longer than the paths they come from.
  std::vector<char> j(c.jacfile.size() + 1), h(c.hessfile.size() + 1);
  tsfilename(k, c.jacfile.c_str(), c.hessfile.c_str(), j.data(), h.data());
  return {std::string(j.data()), std::string(h.data())};
}

// ---- 5. data cut-off and disk space -------------------------------------------------------------------
void clampcutoff(DriverRun& run) {
  // The cap is 5 percent of aresposmin: with aresposmin 2, a cut-off of 0.2 becomes 0.1 while 0.05
  // stays. An aresposmin of zero or less leaves the setting alone.
  const float cap = 0.05f * aresposmin;
  if (run.set.dataconstr == 1 && aresposmin > 0.0f && run.set.datacutoff > cap)
    setforgood(run, &InversionSettings::datacutoff, cap);
}

int64_t diskneeded(int64_t m, int64_t n, int64_t T) {
  // 64-bit arithmetic matters here: m 10000 and n 20000 already give about 2.4e9 bytes, beyond a
  // signed 32-bit integer. For m 100, n 50 and T 1 the result is 30200 + 250000 = 280200, and T 2
  // adds 15100.
  int64_t need = ((m + n) * 4 + 4) * n + 250000;
  if (T > 1) need += 2 * (T - 1) * n * (m + n + 1);
  return need;
}

int checkdisk(DriverRun& run) {
  const int64_t need = diskneeded(run.mdata, run.nblocks, run.ntimes);
  if (diskfreebytes() >= static_cast<uint64_t>(need)) return kOk;
  char text[kLsqMessageSize];
  msgdisktl(run.ntimes, text, sizeof text);
  plat::messagebox(run.call.hwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

// ---- 6. services ------------------------------------------------------------------------------------------
void countcommitted(DriverRun& run, int64_t bytes) {
  // committed counts this run's arrays for every kind, while memused is the program-wide total
  // that allocatearrays resets for the same kinds that add to it here.
  run.committed += bytes;
  if (run.kind != DriverKind::ip) memused += bytes;
}

// Sets the error road and returns 1, so a caller can hand the result straight on as its own
// failure code.
int arraysmissing(DriverRun& run) {
  msgbeep();
  plat::messagebox(run.call.hwnd,
                   "Insufficient memory for the work arrays\nof the inversion. Please close other\n"
                   "programs or use a smaller model, and\ntry again.",
                   "Error Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

int levelonemissing(DriverRun& run, bool jacobian) {
  // Only the sip kind with lsqmethod 1 gets the short message naming the missing array; the rest
  // share the general one.
  if (run.kind != DriverKind::sip || run.lsqmethod != 1) return arraysmissing(run);
  msgbeep();
  plat::messagebox(run.call.hwnd, jacobian ? "gr NULL" : "a NULL", "Error Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

std::string swaptail(const std::string& path, const char* tail) {
  std::string p = path;
  // Works backwards from the last character, so tail needs two characters: "run.dat" with "xy"
  // becomes "run.dxy". A one-character path takes only the second of them, and an empty path stays
  // empty.
  for (size_t i = 0; i < 2 && i < p.size(); ++i) p[p.size() - 1 - i] = tail[1 - i];
  return p;
}

void dropworkfile(const std::string& path) {
  if (path.empty() || !plat::fileexists(path.c_str())) return;
  // Emptied first, so that if the deletion fails the file left behind no longer takes up its
  // former space.
  createempty(path);
  plat::deletefile(path.c_str());
}
