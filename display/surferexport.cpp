// The SURFER export's writers: the sections, their names, values and levels, for surface and cross-borehole results.
#include "display/surferexport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/paths.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "display/surferfiles.h"
#include "platform/dialogs.h"
#include "settings/displaysettings.h"

int surfersel[kSurferSections] = {};
int surferavail[kSurferSections] = {};
int surferlog = 1;
int surfermethod = 1;

namespace {

// The points of one section (or one part of a pseudosection).
struct SectionPoints {
  int kind = kSurferDataKind;
  // One entry per row, in the same order as the points. x, z and v run in parallel, one entry per
  // point.
  std::vector<int> counts;
  std::vector<float> x, z, v;
  // The result only borrows the vectors' memory. It is valid while this object lives and no point
  // or row is added.
  SurferSection view() const {
    SurferSection s;
    s.kind = kind;
    s.npoints = static_cast<int>(x.size());
    s.nrows = static_cast<int>(counts.size());
    s.counts = counts.data();
    s.x = x.data();
    s.z = z.data();
    s.value = v.data();
    return s;
  }
};

struct Names {
  std::string data, outline, level, post;
};

// The four files of a section share one base name. Logarithmic output adds "log" to it, so
// "_modres" becomes "_modreslog.dat" and does not overwrite the files with plain values.
Names namesof(const char* resultsname, const char* suffix, bool withlog) {
  const std::string base = newext(resultsname, suffix) + (withlog ? "log" : "");
  return {base + ".dat", base + ".bln", base + ".lvl", base + "_post.dat"};
}

float logof(float v, bool withlog) { return withlog ? std::log10(v) : v; }

// The levels a section is contoured with.
struct Levels {
  std::vector<float> v;
  // Tells surferlevels how to find the line below the first level: by extrapolating the first step
  // when set, otherwise from 0.
  int logflag = 0;
};

// Resistivity levels as the files take them, the conductivity levels (the
// resistivity levels reversed, as reciprocals or negated logarithms) and
// the IP levels.
struct LevelSets {
  Levels res, con, ip;
};

// Conductivity levels are built from the last resistivity level down, so that they ascend as
// surferlevels needs. Levels 10, 100, 1000 give 0.001, 0.01, 0.1, or -3, -2, -1 as logarithms. IP
// levels come from levels2 and are never turned into logarithms, so their logflag stays 0.
LevelSets levelsets(const DisplayWindowState& w, bool withlog) {
  LevelSets l;
  // A negative count is treated as none. The sets are then empty, and surferlevels refuses them
  // with a message.
  const int n = std::max(w.ncontour, 0);
  for (int i = 0; i < n; ++i) l.res.v.push_back(logof(w.levels[i], withlog));
  for (int i = n - 1; i >= 0; --i) l.con.v.push_back(withlog ? -std::log10(w.levels[i]) : 1 / w.levels[i]);
  l.ip.v.assign(w.levels2, w.levels2 + n);
  l.res.logflag = l.con.logflag = withlog ? 1 : 0;
  return l;
}

// Logarithms need positive values: a value or level of 0 or below switches
// them off for the rest of the run, before any name is made.
void checklogarithms(const float* values, int n, const float* values2, int n2, const DisplayWindowState& w) {
  // low starts at 1, so an empty array cannot switch the logarithms off. rminmax returns the
  // minimum and puts the maximum in top, which is not used here.
  float low = 1, top = 0;
  if (n > 0) low = std::min(low, rminmax(n, values, top));
  if (n2 > 0) low = std::min(low, rminmax(n2, values2, top));
  const float lowlevel = w.ncontour > 0 ? rminmax(w.ncontour, w.levels, top) : 1.0f;
  // This changes the global itself, so the writers must read surferlog after this call. The next
  // dialog also opens with plain values selected.
  if (low <= 0 || lowlevel <= 0) surferlog = 0;
}

// Model values of the layers as rows (nblay as counts).
void layerrows(const DisplayWindowState& w, SectionPoints& p) {
  // The caller must add its points in block order, layer by layer, because rows are told apart by
  // these counts alone.
  for (int l = 0; l < w.geom.nlayers; ++l) p.counts.push_back(w.geom.nblay[static_cast<size_t>(l)]);
}

// The data file, outline, level file and (with post) the post file of a
// section or part, then its message. A file that cannot be written ends
// that section or part (the next one is still written).
bool writesection(const SectionPoints& p, const std::string& header, const Names& n, const Levels& lv, float vmin,
                  float vmax, const char* message, const std::vector<float>* post, plat::Window hwnd) {
  // Each step returns at once on failure, so the closing message appears only when every file it
  // names has been written. Files finished before the failure stay on disk.
  if (surfergrid(surfermethod, p.view(), n.data, n.outline, header, hwnd) != 0) return false;
  if (surferlevels(lv.logflag, lv.v.data(), static_cast<int>(lv.v.size()), dispset.colourtable, vmin, vmax, n.level,
                   hwnd) != 0)
    return false;
  if (post) {
    // post holds three equal blocks one after another: x, z and label position. Nine numbers mean
    // three electrodes, with the blocks starting at 0, 3 and 6.
    const size_t k = post->size() / 3;
    if (surferpost(static_cast<int>(k), post->data(), post->data() + k, post->data() + 2 * k, n.post, hwnd) != 0)
      return false;
    // With post the message text must take four names, without it three. The caller has to pair
    // the text with the post argument.
    plat::messagebox(hwnd,
                     strf(message, n.data.c_str(), n.outline.c_str(), n.level.c_str(), n.post.c_str()).c_str(),
                     "Message", plat::kMbOk | plat::kMbIconInformation);
  } else {
    plat::messagebox(hwnd, strf(message, n.data.c_str(), n.outline.c_str(), n.level.c_str()).c_str(), "Message",
                     plat::kMbOk | plat::kMbIconInformation);
  }
  return true;
}

// Returns the minimum and puts the maximum in top; both are 0 for an empty section.
float rangeof(const std::vector<float>& v, float& top) {
  top = 0;
  return v.empty() ? 0.0f : rminmax(static_cast<int>(v.size()), v.data(), top);
}

// ---- surface results -----------------------------------------------------------------------------

constexpr const char* kSaved = "Model values saved in SURFER format files\n%s,\n%s,\n%s\nand %s.";
// It must keep four places for names, as model sections with topography always pass a post file.
constexpr const char* kSavedTopo = "Model values saved in SURFER format files\n%s,\n%s\n%s\nand %s.";

// What distinguishes one section's files: the name suffixes and the column titles of the data
// file.
struct SurfaceSection {
  const char* suffix;
  const char* revsuffix;  // pseudosections: the reverse part
  const char* zname;
  const char* value;
  const char* logvalue;
};

// Indexed by section number, so the order must follow surfersel. Model sections have no reverse
// suffix because only pseudosection reads it. IP rows repeat their plain title, since IP values
// are never written as logarithms.
const SurfaceSection kSurface[kSurferSections] = {
    {"_appres", "_appresneg", "Z-location", "App. Resistivity", "Log App. Resistivity"},
    {"_calappres", "_calappresneg", "Z-location", "App. Resistivity", "Log App. Resistivity"},
    {"_modres", nullptr, "Z-location", "Resistivity", "Log Resistivity"},
    {"_modcon", nullptr, "Z-location", "Resistivity", "Log Resistivity"},
    {"_topres", nullptr, "Elevation", "Resistivity", "Log Resistivity"},
    {"_topcon", nullptr, "Elevation", "Resistivity", "Log Resistivity"},
    {"_appip", "_appipneg", "Z-location", "App. IP", "App. IP"},
    {"_calappip", "_calappipneg", "Z-location", "App. IP", "App. IP"},
    {"_modip", nullptr, "Z-location", "IP", "IP"},
    {"_topip", nullptr, "Elevation", "IP", "IP"},
};

// These are the same sections that setavailability withdraws when topomethod is 0.
bool withtopography(int section) { return section == 4 || section == 5 || section == 9; }

// The post file's rows: label position, and where the electrode stands.
std::vector<float> postrows(const DisplayWindowState& w, bool topo) {
  // Builds the three blocks that writesection takes apart again. For arrays other than 11, xfirst
  // 0 and unitspac 5 put electrode index 3 at 15.
  const int n = w.nelec;
  std::vector<float> rows(3 * static_cast<size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) {
    const size_t e = static_cast<size_t>(k);
    // xtopo of the general array already holds the position in metres.
    const float p = w.earray == 11 ? w.xtopo[e] : w.xfirst + w.unitspac * static_cast<float>(k);
    // With topography the label is drawn at the electrode's place on the surface, but its text in
    // the third block remains the position p.
    rows[e] = topo ? w.xelectopo[e] : p;
    rows[static_cast<size_t>(n) + e] = topo ? w.zelectopo[e] : 0.0f;
    rows[2 * static_cast<size_t>(n) + e] = p;
  }
  return rows;
}

// A part of a pseudosection: levels [lev0, lev1) starting at datum first.
SectionPoints pseudopart(const DisplayWindowState& w, const float* values, bool withlog, int lev0, int lev1,
                         int first) {
  SectionPoints p;
  // i runs on across the levels, so first must be the index of the first datum of level lev0.
  // Otherwise values and positions would be filed under the wrong level.
  int i = first;
  for (int l = lev0; l < lev1; ++l) {
    const int c = w.nperlev[static_cast<size_t>(l)];
    p.counts.push_back(c);
    for (int k = 0; k < c; ++k, ++i) {
      const size_t d = static_cast<size_t>(i);
      // Datum positions are in units of the electrode spacing, and depths are negated so that z
      // points up: with unitspac 2, a zdatum of 0.5 gives z = -1.
      p.x.push_back(w.xfirst + w.unitspac * w.xdatum[d]);
      p.z.push_back(-w.unitspac * w.zdatum[d]);
      p.v.push_back(logof(values[d], withlog));
    }
  }
  return p;
}

// Writes one set of files, or two when the data has a reverse part. Both sets share header, levels
// and electrodes.
void pseudosection(const DisplayWindowState& w, int sec, const Levels& lv, bool withlog, plat::Window hwnd) {
  const bool ip = sec >= 6;
  const float* values = sec == 0 ? w.obsres.data() : sec == 1 ? w.calcres.data() : sec == 6 ? w.obsip.data()
                                                                                         : w.calcip.data();
  // Both conditions are needed: there must be reverse data, and levels left over after the forward
  // ones. Otherwise all levels go into the forward files.
  const bool split = w.ndatarev > 0 && w.nlevfwd < w.nlev;
  const int fwdlevels = split ? w.nlevfwd : w.nlev;
  if (sec == 0) tracelogf(traceflag, "surferprint nlevpos %d nlevneg %d\n", fwdlevels, split ? w.nlev - w.nlevfwd : 0);
  const bool logs = withlog && !ip;
  // The value range is taken over all levels, so the forward and reverse level files get the same
  // end levels and can be compared.
  SectionPoints all = pseudopart(w, values, logs, 0, w.nlev, 0);
  float vmax = 0;
  const float vmin = rangeof(all.v, vmax);
  const SurfaceSection& s = kSurface[sec];
  const std::string header = surferheader("X-location", "Z-location", logs ? s.logvalue : s.value);
  const std::vector<float> post = postrows(w, false);
  // With nlevfwd 0 in a split data set there is no forward part, and only the reverse files are
  // written.
  if (fwdlevels > 0) {
    const SectionPoints first = split ? pseudopart(w, values, logs, 0, fwdlevels, 0) : all;
    writesection(first, header, namesof(w.resultsname, s.suffix, logs), lv, vmin, vmax, kSaved, &post, hwnd);
  }
  if (!split) return;
  if (sec == 0) tracelogf(traceflag, "surferprint nlevneg %d\n", w.nlev - w.nlevfwd);
  // The reverse data are the last ndatarev entries: with mdata 100 and ndatarev 40 they start at
  // index 60. With 10 levels and nlevfwd 6 this part holds levels 6 to 9.
  const SectionPoints rev = pseudopart(w, values, logs, w.nlevfwd, w.nlev, w.mdata - w.ndatarev);
  writesection(rev, header, namesof(w.resultsname, s.revsuffix, logs), lv, vmin, vmax, kSaved, &post, hwnd);
}

// Writes one model section, one point per block, from the iteration now in the window state.
void modelsection(const DisplayWindowState& w, int sec, const Levels& lv, bool withlog, plat::Window hwnd) {
  const bool topo = withtopography(sec);
  const bool ip = sec >= 8;
  const bool conductivity = sec == 3 || sec == 5;
  const bool logs = withlog && !ip;
  SectionPoints p;
  // Topographic sections use the data kind because the model kind makes surfergrid add edge points
  // at height 0, which is not the ground surface when elevations are written.
  p.kind = topo ? kSurferDataKind : kSurferModelKind;
  layerrows(w, p);
  for (int b = 0; b < w.geom.nblocks; ++b) {
    const size_t i = static_cast<size_t>(b);
    // Topographic block coordinates are written as they stand, while the plain ones are in
    // electrode spacings and need scaling.
    p.x.push_back(topo ? w.xblocktopo[i] : w.xfirst + w.unitspac * w.xblock[i]);
    p.z.push_back(topo ? w.zblocktopo[i] : -w.unitspac * w.zblock[i]);
    // The reciprocal is taken before the logarithm, so a resistivity of 100 becomes 0.01 and then
    // -2. That agrees with the negated logarithms in the conductivity levels.
    const float value = ip ? w.modelip[i] : conductivity ? 1 / w.modelres[i] : w.modelres[i];
    p.v.push_back(logof(value, logs));
  }
  float vmax = 0;
  const float vmin = rangeof(p.v, vmax);
  const SurfaceSection& s = kSurface[sec];
  const std::string header = surferheader("X-location", s.zname, logs ? s.logvalue : s.value);
  const std::vector<float> post = postrows(w, topo);
  writesection(p, header, namesof(w.resultsname, s.suffix, logs), lv, vmin, vmax, topo ? kSavedTopo : kSaved, &post,
               hwnd);
}

// ---- cross-borehole results ----------------------------------------------------------------------

constexpr const char* kSavedBore = "Model values saved in SURFER format files\n%s,\n%s,\nand %s.";
constexpr const char* kSavedBoreTopres = "Model values saved in SURFER format files\n%s,\n%s\nand %s.";

// The counterpart of modelsection for cross-borehole models. tflag decides on topography for the
// whole result, and no post file is written.
void boreholesection(const DisplayWindowState& w, const char* suffix, int quantity, const Levels& lv, bool withlog,
                     plat::Window hwnd) {
  // quantity: 0 resistivity, 1 conductivity, 2 IP.
  const bool topo = w.tflag != 0;
  const bool logs = withlog && quantity != 2;
  SectionPoints p;
  p.kind = topo ? kSurferDataKind : kSurferModelKind;
  layerrows(w, p);
  const float x0 = w.xfirst, J = w.unitspac;
  for (int b = 0; b < w.geom.nblocks; ++b) {
    const size_t i = static_cast<size_t>(b);
    // Unlike in modelsection, the topographic coordinates here are also in electrode spacings, so
    // both cases are scaled.
    p.x.push_back(x0 + J * (topo ? w.xblocktopo[i] : w.xblock[i]));
    // Elevation is counted down from topoc2: with a spacing of 2, topoc2 10 and zblocktopo 3 the
    // point lies at 14.
    p.z.push_back(topo ? J * (w.topoc2 - w.zblocktopo[i]) : -J * w.zblock[i]);
    const float value = quantity == 2 ? w.modelip[i] : quantity == 1 ? 1 / w.modelres[i] : w.modelres[i];
    p.v.push_back(logof(value, logs));
  }
  float vmax = 0;
  const float vmin = rangeof(p.v, vmax);
  const char* zname = topo ? "Elevation" : "Z-location";
  const char* value = quantity == 2 ? "IP" : logs ? "Log Resistivity" : "Resistivity";
  // The suffix selects only the wording of the message; both texts take three names, as the null
  // post argument requires.
  const bool topres = std::string(suffix) == "_topres";
  writesection(p, surferheader("X-location", zname, value), namesof(w.resultsname, suffix, logs), lv, vmin, vmax,
               topres ? kSavedBoreTopres : kSavedBore, nullptr, hwnd);
}

}  // namespace

// Writes the chosen sections in order of their number. A failed section does not stop the rest,
// and the result is 0 regardless.
int surferprint(DisplayWindowState& w, plat::Window hwnd) {
  checklogarithms(w.modelres.data(), w.geom.nblocks, w.obsres.data(), w.mdata, w);
  // Read only after checklogarithms, which may just have cleared surferlog. Names, values and
  // levels must all follow the same flag.
  const bool withlog = surferlog == 1;
  const LevelSets l = levelsets(w, withlog);
  for (int sec = 0; sec < kSurferSections; ++sec) {
    if (surfersel[sec] != 1) continue;
    // A chosen section is passed over without a message when the window does not show topography
    // or, below, when the results have no IP.
    if (withtopography(sec) && w.topodisp != 1) continue;
    if (sec >= 6 && w.iptype < 1) continue;
    // Sections 6 and up are IP, 3 and 5 conductivity, the rest resistivity. The levels must suit
    // the quantity, as conductivity levels are reciprocals.
    const Levels& lv = sec >= 6 ? l.ip : (sec == 3 || sec == 5) ? l.con : l.res;
    if (sec == 0 || sec == 1 || sec == 6 || sec == 7) pseudosection(w, sec, lv, withlog, hwnd);
    else modelsection(w, sec, lv, withlog, hwnd);
  }
  return 0;
}

// Writes model sections only; choices 0, 1, 6 and 7 are not looked at, and setavailability
// withdraws them for cross-borehole results.
int surferprintbor(DisplayWindowState& w, plat::Window hwnd) {
  // No measured data are passed, because none are written here and they should not switch the
  // logarithms off.
  checklogarithms(w.modelres.data(), w.geom.nblocks, nullptr, 0, w);
  const bool withlog = surferlog == 1;
  const LevelSets l = levelsets(w, withlog);
  const bool ip = w.iptype > 0;
  if (w.tflag == 0) {
    if (surfersel[2] == 1) boreholesection(w, "_modres", 0, l.res, withlog, hwnd);
    if (surfersel[3] == 1) boreholesection(w, "_modcon", 1, l.con, withlog, hwnd);
    if (ip && surfersel[8] == 1) boreholesection(w, "_modip", 2, l.ip, withlog, hwnd);
  } else {
    // With topography the plain and the topographic choice lead to the same files, written once
    // even if both 2 and 4 are chosen.
    if (surfersel[4] == 1 || surfersel[2] == 1) boreholesection(w, "_topres", 0, l.res, withlog, hwnd);
    if (surfersel[5] == 1 || surfersel[3] == 1) boreholesection(w, "_topcon", 1, l.con, withlog, hwnd);
    if (ip && (surfersel[9] == 1 || surfersel[8] == 1)) boreholesection(w, "_topip", 2, l.ip, withlog, hwnd);
  }
  tracelog("surfer bore free arrays", traceflag);
  return 0;
}
