// readifilei, last stage of a surface or general-array file: the closing
// sections (reference model, topography and how it was modelled, fixed
// regions, water layer, block sensitivities) and the completion line.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/fieldlimits.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "display/resultsreader.h"
#include "draw/draw.h"
#include "platform/dialogs.h"

namespace {

constexpr unsigned kWarn = plat::kMbIconWarning;

void readreference(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  if (!r.testline([](const std::string& l) { return startswith(l, "REFE"); }, kResultsLine)) {
    w.resmref = 1.0f;
    w.ipref = 0;
    return;
  }
  r.line(kResultsLine);
  r.line(kResultsLine);
  w.resmref = r.real();
  r.show(strf("Reference resisivity used is %.3f", w.resmref));
  if (w.iptype >= 1) {
    r.line(kResultsLine);
    w.ipref = r.real();
    r.show(strf("Reference IP used is %.3f", w.ipref));
  }
}

// Electrode lines of a method section: x and elevation, with global
// coordinates two more columns; extra columns (per electrode) go to third.
void readelectrodes(ResultsReader& r, std::vector<float>* third, bool trace) {
  DisplayWindowState& w = r.w;
  for (int j = 0; j < w.nelec; ++j) {
    const size_t e = static_cast<size_t>(j);
    w.xelec[e] = r.real();
    w.yelec[e] = r.real();
    if (third) (*third)[e] = r.real();
    if (trace) tracelogf(traceflag, "%4d %8.2f %8.2f\n", j + 1, w.xelec[e], w.yelec[e]);
    if (w.globalflag == 1) {
      w.longitude[e] = r.real();
      w.latitude[e] = r.real();
      if (trace) tracelogf(traceflag, "%4d %8.2f %8.2f\n", j + 1, w.longitude[e], w.latitude[e]);
    }
  }
}

// The electrode table turned end for end: x, elevation, the global
// coordinates read with them and, when given, a further column (the
// half-plane x of the Schwarz-Christoffel section), so that every value
// stays with its electrode.
void reverseelectrodes(DisplayWindowState& w, std::vector<float>* third) {
  reversef2(w.nelec, w.xelec.data());
  reversef2(w.nelec, w.yelec.data());
  if (third) reversef2(w.nelec, third->data());
  if (w.globalflag == 1) {
    reversef2(w.nelec, w.longitude.data());
    reversef2(w.nelec, w.latitude.data());
  }
}

void readtopoc(ResultsReader& r) {
  r.w.topoc1 = r.real();
  r.w.topoc2 = r.real();
  r.w.topoc3 = r.real();
}

void traceelectrodes(const DisplayWindowState& w, const char* head) {
  tracelogf(traceflag, "%s", head);
  for (int j = 0; j < w.nelec; ++j)
    tracelogf(traceflag, "%3d %8.2f %8.2f\n", j + 1, w.xelec[static_cast<size_t>(j)], w.yelec[static_cast<size_t>(j)]);
}

// The shift table of the damped methods: the depth row (stored as the extra
// row after the electrodes), then one row per electrode.
void readshifts(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const int ld = displayshiftld(w.cap), nl = w.geom.nlayers;
  auto row = [&](int j) {
    r.integer();
    for (int c = 1; c <= nl + 1; ++c) w.shiftmat[static_cast<size_t>(cmidx(j, c, ld))] = r.real();
  };
  r.line(kResultsLine);
  row(w.nelec + 1);
  for (int j = 1; j <= w.nelec; ++j) row(j);
  r.line(kResultsLine);
  w.topodamp = r.real();
}

// The method line after the topography points and its section. A line that
// names no method is left to the sections that follow.
void readmethod(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  std::string l;
  const int start = r.cur;
  l = r.line(kResultsLine);
  const bool general = w.earray == kGeneralArray;
  if (startswith(l, "PARA")) {
    r.show("Topographical corrections was calculated with SC transformation.");
    w.topomethod = 1;
    readtopoc(r);
    r.line(kResultsLine);
    for (int k = 0; k < w.ntopo; ++k) {
      const size_t p = static_cast<size_t>(k);
      w.topot1[p] = r.real();
      w.topot2[p] = r.real();
      w.topot3[p] = r.real();
      w.topot4[p] = r.real();
    }
    r.line(kResultsLine);
    w.trenda = r.real();
    w.trendb = r.real();
    r.line(kResultsLine);
    w.scscale = r.real();
    r.line(kResultsLine);
    readelectrodes(r, &w.elect3, false);
    if (w.nelec > 1 && w.xelec[static_cast<size_t>(w.nelec - 1)] < w.xelec[0]) reverseelectrodes(w, &w.elect3);
  } else if (startswith(l, "DAMP") || startswith(l, "SCHW")) {
    if (l[0] == 'S') {
      w.topomethod = 5;
      r.show("Schwartz-Christoffel transformation topography modelling was used.");
    } else {
      w.topomethod = 4;
      r.show("Damped topography was incorporated into inversion model.");
    }
    readtopoc(r);
    tracelogf(traceflag, "%s\n", r.line(kResultsLine).c_str());
    readelectrodes(r, nullptr, true);
    traceelectrodes(w, "xelec and yelec in readifilei, after reading damped topography parameters,before reversing\n");
    if (general) reverseelectrodes(w, nullptr);
    readshifts(r);
  } else if (startswith(l, "FINI")) {
    r.show("Topography was incorporated into inversion model.");
    w.topomethod = 2;
    readtopoc(r);
    r.line(kResultsLine);
    readelectrodes(r, nullptr, false);
    if (general) reverseelectrodes(w, nullptr);
  } else if (startswith(l, "WATE") && !startswith(l, "WATER LAYER PRESENT")) {
    r.show("Water layer with underwater topography.");
    w.topomethod = 3;
    r.line(kResultsLine);
    readelectrodes(r, nullptr, false);
    w.topoc1 = w.topoc2 = w.topoc3 = 0;
  } else {
    // No method line (topography that was not modelled): the line belongs
    // to the next section.
    w.topoc1 = w.topoc2 = w.topoc3 = 0;
    r.cur = start;
  }
}

int readtopography(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  w.tflag = 0;
  w.topomethod = 0;
  if (!r.testline([](const std::string& l) { return startswith(l, "TOPO"); }, kResultsLine)) return kReadGoOn;
  r.show("Topographical data present.");
  w.tflag = r.integer();
  w.ntopo = r.integer();
  if (w.ntopo < 0 || w.ntopo > w.maxelec + 1) return r.toomany("Number of topography points", w.ntopo, w.maxelec + 1);
  if (r.testline([](const std::string& l) { return !l.empty() && (l[0] == 'G' || l[0] == 'g'); }, kResultsLine)) {
    w.globalflag = 1;
    r.show("Global coordinates data present.");
  } else {
    w.globalflag = 0;
  }
  for (int k = 0; k < w.ntopo; ++k) {
    const size_t p = static_cast<size_t>(k);
    w.xtopo[p] = r.real();
    w.ztopo[p] = r.real();
    if (w.globalflag == 1) {
      w.longitude[p] = r.real();
      w.latitude[p] = r.real();
    }
  }
  w.topoint = r.integer();
  readmethod(r);
  return kReadGoOn;
}

void readregions(ResultsReader& r) {
  if (!r.nextbytes('M')) return;
  r.show("Model parameters fixed.");
  r.line(kResultsLine);
  const int n = r.integer();
  for (int k = 0; k < n && !r.atend(); ++k) {
    const std::string l = r.line(kResultsLine);
    const bool rect = (l.size() > 0 && l[0] == 'R') || (l.size() > 1 && l[1] == 'R');
    for (int v = 0; v < (rect ? 6 : 8); ++v) r.real();
  }
}

// The numbers of one line of text.
std::vector<float> numbersof(const std::string& l) {
  std::vector<float> out;
  int c = 0;
  const int n = static_cast<int>(l.size());
  for (;;) {
    while (c < n && !std::strchr("+-.0123456789", l[static_cast<size_t>(c)])) ++c;
    if (c >= n) return out;
    out.push_back(static_cast<float>(readfloat(l.data(), c, n)));
  }
}

void readwater(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  if (!r.nextbytes('W')) {
    w.wkflag = 0;
    return;
  }
  r.show("Water layer parameters.");
  r.line(kResultsLine);
  w.wkflag = r.integer();
  if (w.wkflag == 3) {
    tracelogf(traceflag, "%s\n", r.line(kResultsLine).c_str());
    for (int k = 0; k < w.ntopo; ++k) {
      const size_t p = static_cast<size_t>(k);
      w.xtopo[p] = r.real();
      w.ztopo[p] = r.real();
      if (w.globalflag == 1) {
        w.longitude[p] = r.real();
        w.latitude[p] = r.real();
      }
      w.waterz[p] = r.real();
    }
    w.rwater = w.waterz[0];
    w.waterp4 = 0;
    r.line(kResultsLine);
    for (int j = 0; j < w.nelec; ++j) {
      r.real();
      r.real();
      if (w.globalflag == 1) {
        r.real();
        r.real();
      }
      w.waterelec[static_cast<size_t>(j)] = r.real();
    }
    return;
  }
  // One line: the resistivity, with IP data the water's IP value, the three
  // lengths, and the type flag of the geometric factor.
  const std::vector<float> v = numbersof(r.line(kResultsLine));
  const size_t lengths = v.size() >= 6 ? 2 : 1;
  auto at = [&](size_t k) { return k < v.size() ? v[k] : 0.0f; };
  w.rwater = at(0);
  w.waterp2 = at(lengths) / w.unitspac;
  w.waterp3 = at(lengths + 1) / w.unitspac;
  w.waterp4 = at(lengths + 2) / w.unitspac;
  if (w.tflag >= 1) {
    const int n = std::min(w.nelec, w.ntopo);
    for (int k = 0; k < n; ++k)
      if (w.ztopo[static_cast<size_t>(k)] > w.waterp4 * w.unitspac) w.abovewater = 1;
  }
}

void readsensitivities(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  if (!r.nextbytes('B')) return;
  r.show("Blocks sensitivity information present.");
  for (int k = 0; k < 3; ++k) r.line(kResultsLine);
  const size_t nb = static_cast<size_t>(w.geom.nblocks);
  for (size_t b = 0; b < nb; ++b) {
    r.integer();
    w.sensunc[b] = r.real();
    w.sensunc[nb + b] = r.real();
  }
  w.senspresent = 1;
}

// What the closing sections overwrite of the data part's tables.
struct ElectrodeTables {
  int ntopo;
  std::vector<float> xtopo, ztopo, xelec, yelec;
  explicit ElectrodeTables(const DisplayWindowState& w)
      : ntopo(w.ntopo), xtopo(w.xtopo), ztopo(w.ztopo), xelec(w.xelec), yelec(w.yelec) {}
  void restore(DisplayWindowState& w) const {
    w.ntopo = ntopo;
    w.xtopo = xtopo;
    w.ztopo = ztopo;
    w.xelec = xelec;
    w.yelec = yelec;
  }
};

}  // namespace

void readsensitivitytable(ResultsReader& r) { readsensitivities(r); }

void finishread(ResultsReader& r, const char* text) {
  msgbeep();
  r.showgreen(text);
}

// A survey data file read as a file without inversion results: the count
// of its topography section is held to the survey data file reader's
// limits and a bad one is said as that reader says it. The read goes on
// either way; the section itself is not used here.
void checkdatatopography(ResultsReader& r) {
  const DisplayWindowState& w = r.w;
  if (w.earray == kGeneralArray) return;  // its topography is that of the electrodes
  for (int k = r.cur; k < r.cur + 5 && k < r.end; ++k)
    if (r.buf[k] == 'I') return;  // a water layer without topography
  const int start = r.cur;
  const bool reachedend = r.reachedend;
  if (r.integer() > 0) {
    const int count = r.integer();
    if (!topocountok(count, w.cap.maxtopo))
      refusalbox(r.ctx.window, true, topocounttext(count, w.cap.maxtopo), "Topo Error", kWarn);
  }
  r.cur = start;  // only looked at: the scan goes on from where it was
  r.reachedend = reachedend;
}

void closingdefaults(DisplayWindowState& w) {
  w.resmref = 1.0f;
  w.ipref = 0;
  w.tflag = w.topomethod = 0;
  w.topoc1 = w.topoc2 = w.topoc3 = 0;
  w.globalflag = 0;
  w.wkflag = 0;
  w.abovewater = 0;
  w.senspresent = 0;
}

int readclosing(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  if (r.noresults) {
    checkdatatopography(r);
  } else {
    // A run that ended without them (an error, a kill) leaves none.
    if (r.endsafter()) return r.cuttrailer();
    const ElectrodeTables before(w);
    readreference(r);
    const int rc = readtopography(r);
    if (rc != kReadGoOn) return rc;
    traceelectrodes(w, "xelec and yelec in readifilei, after reading topography parameters\n");
    if (!r.atend() && !r.reachedend) {
      readregions(r);
      readwater(r);
      readsensitivities(r);
    }
    if (r.atend() || r.reachedend) {
      // The text ends inside the closing sections: none of them is shown.
      before.restore(w);
      return r.cuttrailer();
    }
    // Cut after the sections that are shown: they stand, and the line says so.
    if (r.endsinline()) {
      finishread(r, r.unfinishedline().c_str());
      return 0;
    }
  }
  finishread(r, "Reading of file has been completed.");
  return 0;
}
