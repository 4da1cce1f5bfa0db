// readifilesip, third stage: the inversion results of a results file: the
// header, the iteration blocks (model, calculated data, RMS errors, kept up
// to the iteration capacity), the recomputed RMS errors and the sections of
// the later series of a sequential time-lapse inversion.
#include <algorithm>
#include <cmath>

#include "cyldisplay/sipreader.h"
#include "data/numeric.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "display/readerchecks.h"
#include "platform/dialogs.h"

size_t iterentry(const CylDisplayState& w, int b, int it, int k) {
  return static_cast<size_t>(b - 1) + static_cast<size_t>(w.maxdata) * static_cast<size_t>(it - 1) +
         static_cast<size_t>(w.itercap) * static_cast<size_t>(w.maxdata) * static_cast<size_t>(k);
}
// Resistivity RMS (percent) of series k of iteration it.
float resistivityrms(const CylDisplayState& w, int it, int k) {
  double sum = 0;
  const size_t m = static_cast<size_t>(w.mdata);
  for (size_t i = 0; i < m; ++i) {
    const double meas = w.measval[i + m * static_cast<size_t>(k)];
    const double calc = w.calcall[iterentry(w, static_cast<int>(i) + 1, it, k)];
    double e;
    if (k == 0 || (meas > 0 && calc > 0)) e = logdifference(meas, calc);
    else e = meas != 0 && calc != 0 ? 2 * (meas - calc) / (std::fabs(meas) + std::fabs(calc)) : 0.0;
    sum += e * e;
  }
  return static_cast<float>(100.0 * std::sqrt(sum / static_cast<double>(m)));
}

// IP RMS of series k of iteration it (not in percent).
float iprmsof(const CylDisplayState& w, int it, int k) {
  double sum = 0;
  const size_t m = static_cast<size_t>(w.mdata);
  for (size_t i = 0; i < m; ++i) {
    const double e = double{w.measip[i + m * static_cast<size_t>(k)]} - w.calcip[iterentry(w, static_cast<int>(i) + 1, it, k)];
    sum += e * e;
  }
  return static_cast<float>(std::sqrt(sum / static_cast<double>(m)));
}

namespace {

constexpr unsigned kWarn = plat::kMbIconWarning;
constexpr int kLine = SipReader::kResultsLine;

// The first four characters of l are those of word.
bool starts(const std::string& l, const char* word) { return l.compare(0, 4, word, 4) == 0; }

// What one iteration block holds besides the first series.
struct BlockKind {
  int it;           // iteration (1-based) of the series read
  int firstseries;  // series of the first value of a block: 0, or 1 for a sequential section
  int nseries;      // series written per value
  int ipvalues;     // 0 none, else IP values follow, one per series
  bool cole;        // two Cole-Cole values follow the IP value
};

size_t rmsentry(const CylDisplayState& w, int it, int k) { return static_cast<size_t>(it - 1 + w.itercap * k); }

int toomanyblocks(SipReader& r, int layer, int count, int limit) {
  r.w.nblocks = 0;
  return r.refuse(0, true,
                  strf("Too many blocks in layer %d.\n", layer) + strf("Number of blocks in model is %d.\n", count) +
                      strf("Maximum number allowed in a layer is %d.\n", limit) +
                      "This problem could be caused by accidently changing the\n" +
                      "format of the file while viewing it with a text editor.\n",
                  "File Format Error", kWarn);
}

// A model larger than the window's tables: refused like too many blocks in a layer.
int beyondtables(SipReader& r, const char* what, int count, int limit) {
  r.w.nblocks = 0;
  return r.refuse(0, true,
                  strf("%s is %d.\n", what, count) + strf("Maximum number allowed is %d.\n", limit) +
                      "This problem could be caused by accidently changing the\n" +
                      "format of the file while viewing it with a text editor.\n",
                  "File Format Error", kWarn);
}

// The layout tables a block rewrites, kept so that a block the text ends
// inside leaves those of the last complete block.
struct LayoutCopy {
  std::vector<int> layerblk, blkindex;
  std::vector<float> layerdepth, genbound;
  explicit LayoutCopy(const CylDisplayState& w)
      : layerblk(w.layerblk), blkindex(w.blkindex), layerdepth(w.layerdepth), genbound(w.genbound) {}
  void restore(CylDisplayState& w) const {
    w.layerblk = layerblk;
    w.blkindex = blkindex;
    w.layerdepth = layerdepth;
    w.genbound = genbound;
  }
};

// The bottom of the last layer l from the three above it; where that rule
// has no value (fewer layers, or two equal depths above) the layer gets the
// thickness of the one above, a single layer one unit spacing (metres here).
float lastdepth(const CylDisplayState& w, int l) {
  const auto d = [&](int k) { return w.layerdepth[static_cast<size_t>(k)]; };
  if (l >= 3 && d(l - 2) != d(l - 3)) {
    const float step = d(l - 1) - d(l - 2);
    return d(l - 1) + step * step / (d(l - 2) - d(l - 3));
  }
  if (l >= 2) return d(l - 1) + (d(l - 1) - d(l - 2));
  return w.unitspac;
}

// The model part of a block: layers, depths, boundaries and values.
// kSipCut when the text ends inside it, kSipBadValue when a value cannot be
// shown.
int readmodel(SipReader& r, const BlockKind& kind) {
  CylDisplayState& w = r.w;
  const bool keep = kind.it <= w.itercap;
  int b = 0;
  for (int l = 1; l <= w.nlayers; ++l) {
    r.line(kLine);
    const int count = r.integer();
    if (r.reachedend) return kSipCut;
    if (count > w.maxlayerblk) return toomanyblocks(r, l, count, w.maxlayerblk);
    w.layerblk[static_cast<size_t>(l - 1)] = count;
    w.layerdepth[static_cast<size_t>(l)] = l < w.nlayers ? r.real() : lastdepth(w, l);
    for (int j = 1; j <= count; ++j) {
      if (++b > w.maxdata) return beyondtables(r, "Number of blocks in model", b, w.maxdata);
      if (j < count) {
        const float x = r.real();
        const size_t at = static_cast<size_t>(j + w.maxlayerblk * (l - 1));
        if (keep && w.earray == kGeneralArray) w.genbound[at] = x;
        else if (keep) w.blkindex[at] = iround((x - w.xfirst) / w.unitspac + 1.0f);
      }
      for (int k = kind.firstseries; k < kind.firstseries + kind.nseries; ++k) {
        const float v = r.real();
        if (r.reachedend) return kSipCut;
        if ((k == kind.firstseries && !(v > 0)) || !std::isfinite(v)) {
          r.badtext = badmodeltext(l, v);
          return kSipBadValue;
        }
        if (keep) w.modelall[iterentry(w, b, kind.it, k)] = v;
      }
      if (kind.ipvalues)
        for (int k = kind.firstseries; k < kind.firstseries + kind.nseries; ++k) {
          const float v = r.real();
          if (keep) w.modelip[iterentry(w, b, kind.it, k)] = v;
        }
      if (kind.cole) {
        const float tau = r.real(), c = r.real();
        if (keep) {
          w.ccmodel1[iterentry(w, b, kind.it, 0)] = tau;
          w.ccmodel2[iterentry(w, b, kind.it, 0)] = c;
        }
      }
    }
  }
  return r.reachedend ? kSipCut : kSipGoOn;
}

// The position fields of a row of calculated data, passed over.
void skipposition(SipReader& r) {
  if (r.w.earray == kGeneralArray) {
    const int ne = r.integer();
    for (int k = 0; k < 2 * std::clamp(ne, 2, 4); ++k) r.real();
    return;
  }
  r.real();
  r.real();
  if (r.rowsn) r.integer();
}

// The calculated data of a block; the values of the datum written j-th go
// to the entry where the preparation put that datum.
void readcalculated(SipReader& r, const BlockKind& kind) {
  CylDisplayState& w = r.w;
  const bool keep = kind.it <= w.itercap;
  const size_t m = static_cast<size_t>(w.mdata);
  std::vector<int> slot(m);
  for (size_t p = 0; p < m; ++p) slot[static_cast<size_t>(r.origin[p])] = static_cast<int>(p);
  const size_t sipld = static_cast<size_t>(w.cap.maxfreq) * static_cast<size_t>(w.maxdata);
  r.line(kLine);
  for (size_t j = 0; j < m; ++j) {
    const int i = slot[j];
    skipposition(r);
    for (int k = kind.firstseries; k < kind.firstseries + kind.nseries; ++k) {
      const float v = r.real();
      if (keep) w.calcall[iterentry(w, i + 1, kind.it, k)] = v;
    }
    if (w.ipflag == 1 && kind.ipvalues)
      for (int k = kind.firstseries; k < kind.firstseries + kind.nseries; ++k) {
        const float v = r.real();
        if (keep) w.calcip[iterentry(w, i + 1, kind.it, k)] = v;
      }
    if (w.ipflag == 2 && kind.ipvalues) {
      float smallest = 0;
      for (int f = 0; f < w.nfreq; ++f) {
        const float c1 = r.real(), c2 = r.real();
        if (keep) {
          const size_t at = static_cast<size_t>(i) + static_cast<size_t>(f) * m + sipld * static_cast<size_t>(kind.it - 1);
          w.sipcalc1[at] = c1;
          w.sipcalc2[at] = c2;
        }
        const float amp = std::sqrt(c1 * c1 + c2 * c2);
        if (f == 0 || amp < smallest) smallest = amp;
      }
      if (keep)
        w.calcip[iterentry(w, i + 1, kind.it, 0)] = (w.measval[static_cast<size_t>(i)] - smallest) / smallest;
    }
  }
}

// Spectral-IP RMS of iteration it over every datum and frequency.
float spectralrms(const CylDisplayState& w, int it) {
  double sum = 0;
  const size_t m = static_cast<size_t>(w.mdata);
  const size_t base = static_cast<size_t>(w.cap.maxfreq) * static_cast<size_t>(w.maxdata) * static_cast<size_t>(it - 1);
  for (size_t at = 0; at < m * static_cast<size_t>(w.nfreq); ++at) {
    const double e1 = double{w.sipmeas1[at]} - w.sipcalc1[base + at];
    const double e2 = double{w.sipmeas2[at]} - w.sipcalc2[base + at];
    sum += e1 * e1 + e2 * e2;
  }
  return static_cast<float>(std::sqrt(sum / static_cast<double>(m * static_cast<size_t>(w.nfreq))));
}

void divide(CylDisplayState& w) {
  for (int l = 0; l <= w.nlayers; ++l) w.layerdepth[static_cast<size_t>(l)] /= w.unitspac;
}

void showiteration(SipReader& r, int it, float rms, float ip, int ipflag) {
  if (ipflag == 1) r.overwrite(strf("Iteration %2d : RMS error %6.2f  %6.2f.    ", it, rms, ip));
  else if (ipflag == 2) r.overwrite(strf("Iteration %2d : RMS error %6.2f  %.6f.    ", it, rms, ip));
  else r.overwrite(strf("Iteration %2d : RMS error %6.2f.    ", it, rms));
}

// The model heading of a block says whether its rows carry the Cole-Cole
// time constant and exponent (with one frequency too, whatever the IP flag).
bool colecolerows(const std::string& heading) { return heading.find("COLE-COLE") != std::string::npos; }

// One block of the first series (and, simultaneous, of every later one);
// it: its number. kSipCut when the text ends inside it, kSipBadValue when
// it holds a model value that cannot be shown.
int readblock(SipReader& r, bool simultaneous, int it) {
  CylDisplayState& w = r.w;
  const bool keep = it <= w.itercap;
  const bool cole = colecolerows(r.line(kLine));
  const BlockKind kind{it, 0, simultaneous ? w.ntime : 1, w.ipflag == 1 || w.ipflag == 2, cole};
  int rc = readmodel(r, kind);
  if (rc != kSipGoOn) return rc;
  readcalculated(r, kind);
  const int later = simultaneous ? w.ntime - 1 : 0;
  std::vector<float> filerms, fileip;
  for (int k = 0; k <= later; ++k) filerms.push_back(r.real());
  if (kind.ipvalues)
    for (int k = 0; k <= later; ++k) fileip.push_back(r.real());
  // The last number of a complete block is followed by its line end.
  if (r.reachedend) return kSipCut;
  divide(w);
  float shownrms = 0, shownip = 0;
  for (int k = 0; k <= later; ++k) {
    const float file = filerms[static_cast<size_t>(k)];
    const float rms = r.resistance() ? file : resistivityrms(w, it, k);
    if (keep) w.rmsiter[rmsentry(w, it, k)] = rms;
    if (k == 0) shownrms = keep ? rms : file;
  }
  if (kind.ipvalues)
    for (int k = 0; k <= later; ++k) {
      const float file = fileip[static_cast<size_t>(k)];
      const float ip = w.ipflag == 2 ? spectralrms(w, it) : iprmsof(w, it, k);
      if (keep) w.iprms[rmsentry(w, it, k)] = ip;
      if (k == 0) shownip = keep ? ip : file;
    }
  showiteration(r, it, shownrms, shownip, w.ipflag);
  return kSipGoOn;
}

// One section of the later series of a sequential inversion; it: its
// number. kSipCut when the text ends inside it, kSipBadValue as a block.
int readsection(SipReader& r, int it) {
  CylDisplayState& w = r.w;
  const bool keep = it <= w.itercap;
  r.line(kLine);
  const BlockKind kind{it, 1, w.ntime - 1, w.ipflag == 1, false};
  int rc = readmodel(r, kind);
  if (rc != kSipGoOn) return rc;
  readcalculated(r, kind);
  std::vector<float> rms, ip;
  for (int k = 1; k < w.ntime; ++k) rms.push_back(r.real());
  if (kind.ipvalues)
    for (int k = 1; k < w.ntime; ++k) ip.push_back(r.real());
  if (r.reachedend) return kSipCut;
  divide(w);
  for (int k = 1; k < w.ntime; ++k) {
    if (keep) w.rmsiter[rmsentry(w, it, k)] = rms[static_cast<size_t>(k - 1)];
    if (keep && kind.ipvalues) w.iprms[rmsentry(w, it, k)] = ip[static_cast<size_t>(k - 1)];
  }
  showiteration(r, it, rms.empty() ? 0.0f : rms[0], ip.empty() ? 0.0f : ip[0], w.ipflag == 1 ? 1 : 0);
  return kSipGoOn;
}

int readsequential(SipReader& r) {
  CylDisplayState& w = r.w;
  w.seqiter = 0;
  int mark = r.cur;
  std::string l = r.line(kLine);
  if (starts(l, "SEQU")) {
    l = r.line(kLine);
    mark = r.cur;
    r.show("Checking sequential time series inversion results.");
    while (starts(l, "ITER")) {
      const LayoutCopy layout(w);
      const int rc = readsection(r, w.seqiter + 1);
      if (rc == kSipCut || rc == kSipBadValue) {
        layout.restore(w);
        const int inside = w.seqiter + 1;
        w.seqiter = std::min(w.seqiter, w.itercap);
        return rc == kSipCut ? r.cutinside(inside, true) : r.badinside(inside, true);
      }
      if (rc != kSipGoOn) return rc;
      ++w.seqiter;
      mark = r.cur;
      const std::string title = r.line(kLine);
      l = r.line(kLine);
      // A section title that ends the text: the run stopped before its
      // section, and no closing section follows it.
      if (starts(title, "SEQU") && l.empty()) mark = r.cur;
    }
    r.newline();
    r.lastsection = w.seqiter;
    w.seqiter = std::min(w.seqiter, w.itercap);
  }
  r.cur = mark;
  return kSipGoOn;
}

}  // namespace

int readsipresults(SipReader& r) {
  CylDisplayState& w = r.w;
  r.datapart = false;
  w.nlayers = 0;
  w.nitfile = 0;
  w.seqiter = 0;
  w.timeinv = w.timeconst = 0;
  if (!starts(r.line(kLine), "INVER")) {
    r.show("No inversion results.");
    w.nblocks = 0;
    return kSipGoOn;
  }
  r.results = true;
  r.show("Reading inversion results.");
  for (int k = 0; k < 3; ++k) r.line(kLine);
  const int nlayers = r.integer();
  r.line(kLine);
  w.nblocks = r.integer();
  r.show(strf("The model has %d layers and %d blocks.", nlayers, w.nblocks));
  if (r.reachedend) return r.cutinside(0);
  // Counts beyond the window's tables are refused before anything is stored.
  if (nlayers > w.cap.nlayersmax) return beyondtables(r, "Number of layers in model", nlayers, w.cap.nlayersmax);
  if (w.nblocks > w.maxdata) return beyondtables(r, "Number of blocks in model", w.nblocks, w.maxdata);
  w.nlayers = std::max(nlayers, 0);
  if (w.ntime >= 2) {
    r.line(kLine);
    w.timeinv = r.integer();
    r.show(w.timeinv != 0 ? "Sequential inversion of time series." : "Simultaneous inversion of time series.");
    r.line(kLine);
    w.timeconst = r.integer();
    if (r.reachedend) return r.cutinside(0);
  }
  w.layerdepth[0] = 0;
  const bool simultaneous = w.ntime >= 2 && w.timeinv == 0;
  int mark = r.cur;
  std::string l = r.line(kLine);
  bool any = false;
  while (starts(l, "ITER")) {
    any = true;
    const LayoutCopy layout(w);
    const int rc = readblock(r, simultaneous, w.nitfile + 1);
    if (rc == kSipCut || rc == kSipBadValue) {
      layout.restore(w);
      const int inside = w.nitfile + 1;
      w.nitfile = std::min(w.nitfile, w.itercap);
      if (simultaneous) w.seqiter = w.nitfile;
      return rc == kSipCut ? r.cutinside(inside) : r.badinside(inside);
    }
    if (rc != kSipGoOn) return rc;
    ++w.nitfile;
    mark = r.cur;
    l = r.line(kLine);
  }
  if (any) r.cur = mark;
  r.newline();
  r.lastiteration = w.nitfile;
  w.nitfile = std::min(w.nitfile, w.itercap);
  if (simultaneous) w.seqiter = w.nitfile;
  if (r.sequential()) return readsequential(r);
  return kSipGoOn;
}
