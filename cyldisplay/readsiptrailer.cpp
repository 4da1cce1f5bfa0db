// readifilesip, fourth stage: the trailer sections the display needs: the
// topography with its modelling, the fixed regions (passed over), the water
// layer and the block sensitivities.
#include <cstring>

#include "cyldisplay/sipreader.h"
#include "data/numeric.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "platform/dialogs.h"

namespace {

constexpr unsigned kWarn = plat::kMbIconWarning;
constexpr int kLine = SipReader::kResultsLine;

bool starts(const std::string& l, const char* word) { return l.compare(0, 4, word, 4) == 0; }

int trailerrefusal(SipReader& r, const std::string& why) {
  r.w.topotype = 0;
  r.w.topomethod = 0;
  return r.refuse(0, true, "Problem in reading topographical data.\n" + why, "File Format Error", kWarn);
}

// A row count of the topography or electrode tables beyond their capacity.
int toomanyrows(SipReader& r, const char* what, int count) {
  return trailerrefusal(r, strf("There are %d %s; the maximum number allowed is %d.\n", count, what, r.w.cap.maxelec));
}

// iss rows of x and z into eleccx and eleccz.
void electroderows(SipReader& r, bool third) {
  CylDisplayState& w = r.w;
  for (int k = 0; k < w.iss; ++k) {
    const size_t e = static_cast<size_t>(k);
    w.eleccx[e] = r.real();
    w.eleccz[e] = r.real();
    if (third) w.elecct[e] = r.real();
  }
}

void readtrend(SipReader& r) {
  r.w.trend1 = r.real();
  r.w.trend2 = r.real();
  r.w.trend3 = r.real();
}

// The trend removal with the Schwarz-Christoffel map.
void readscmap(SipReader& r) {
  CylDisplayState& w = r.w;
  r.show("Topographical corrections was calculated with SC transformation.");
  w.topomethod = 1;
  readtrend(r);
  r.line(kLine);
  for (int k = 0; k < w.ntopo; ++k) {
    const size_t p = static_cast<size_t>(k);
    w.sctopo1[p] = r.real();
    w.sctopo2[p] = r.real();
    w.sctopo3[p] = r.real();
    w.sctopo4[p] = r.real();
  }
  r.line(kLine);
  w.scpar1 = r.real();
  w.scpar2 = r.real();
  r.line(kLine);
  w.scscale = r.real();
  r.line(kLine);
  electroderows(r, true);
  if (w.iss > 0 && w.eleccx[0] > w.eleccx[static_cast<size_t>(w.iss - 1)]) {
    reversef(w.iss, w.eleccx.data());
    reversef(w.iss, w.eleccz.data());
  }
}

// The distorted mesh of the damped and transformed finite-element methods.
void readshifts(SipReader& r) {
  CylDisplayState& w = r.w;
  const size_t cols = static_cast<size_t>(w.nlayers) + 1;
  readtrend(r);
  r.line(kLine);
  electroderows(r, false);
  if (w.earray == kGeneralArray) {
    reversef(w.iss, w.eleccx.data());
    reversef(w.iss, w.eleccz.data());
  }
  r.line(kLine);
  r.integer();
  for (size_t j = 0; j < cols; ++j) w.shiftmat[static_cast<size_t>(w.iss) * cols + j] = r.real();
  for (int e = 0; e < w.iss; ++e) {
    r.integer();
    for (size_t j = 0; j < cols; ++j) w.shiftmat[static_cast<size_t>(e) * cols + j] = r.real();
  }
  r.line(kLine);
  w.topodamp = r.real();
}

int readtopography(SipReader& r) {
  CylDisplayState& w = r.w;
  r.show("Topographical data present.");
  w.topotype = r.integer();
  const int ntopo = r.integer();
  if (ntopo > w.cap.maxelec) return toomanyrows(r, "topography points", ntopo);
  if (w.iss > w.cap.maxelec) return toomanyrows(r, "electrodes", w.iss);
  w.ntopo = ntopo > 0 ? ntopo : 0;
  for (int k = 0; k < w.ntopo; ++k) {
    w.topoptx[static_cast<size_t>(k)] = r.real();
    w.topoptz[static_cast<size_t>(k)] = r.real();
  }
  w.topoextra = r.integer();
  const std::string l = r.line(kLine);
  w.trend1 = w.trend2 = w.trend3 = 0;
  if (starts(l, "PARA")) {
    readscmap(r);
  } else if (starts(l, "DAMP") || starts(l, "SCHW")) {
    const bool damped = starts(l, "DAMP");
    r.show(damped ? "Damped topography was incorporated into inversion model."
                  : "Schwartz-Christoffel transformation topography modelling was used.");
    w.topomethod = damped ? 4 : 5;
    readshifts(r);
  } else if (starts(l, "FINI")) {
    r.show("Topography was incorporated into inversion model.");
    w.topomethod = 2;
    readtrend(r);
    r.line(kLine);
    electroderows(r, false);
    if (w.earray == kGeneralArray) {
      reversef(w.iss, w.eleccx.data());
      reversef(w.iss, w.eleccz.data());
    }
  } else if (starts(l, "WATE")) {
    r.show("Water layer with underwater topography.");
    w.topomethod = 3;
    r.line(kLine);
    electroderows(r, false);
  }
  return kSipGoOn;
}

// The reference-model section the spectral-IP driver writes first: passed over.
void skipreference(SipReader& r) {
  const int mark = r.cur;
  if (!starts(r.line(kLine), "REFE")) {
    r.cur = mark;
    return;
  }
  r.line(kLine);  // the method
  r.line(kLine);  // "Reference resistivity is"
  r.real();
  const int ip = r.cur;
  if (r.line(kLine).compare(0, 12, "Reference IP") == 0) r.real();
  else r.cur = ip;
}

void skipregions(SipReader& r) {
  r.show("Model parameters fixed.");
  r.line(kLine);
  const int count = r.integer();
  for (int k = 0; k < count && !r.atend(); ++k) {
    const std::string l = r.line(kLine);
    const bool rectangle = (l.size() > 0 && l[0] == 'R') || (l.size() > 1 && l[1] == 'R');
    for (int v = 0; v < (rectangle ? 6 : 8); ++v) r.real();
  }
}

void readwater(SipReader& r) {
  CylDisplayState& w = r.w;
  r.show("Water layer parameters.");
  r.line(kLine);
  w.waterflag = r.integer();
  w.waterv1 = r.real();
  w.waterv2 = r.real() / w.unitspac;
  w.waterv3 = r.real() / w.unitspac;
  w.waterv4 = r.real() / w.unitspac;
  // The line ends with the geometric-factor flag: passed over, so that the
  // heading after it is seen.
  while (!r.atend() && r.buf[r.cur] != 13 && r.buf[r.cur] != 10) ++r.cur;
}

// What the trailer overwrites of the preparation's tables.
struct ElectrodeTables {
  int ntopo, topoextra;
  std::vector<float> topoptx, topoptz, eleccx, eleccz;
  explicit ElectrodeTables(const CylDisplayState& w)
      : ntopo(w.ntopo), topoextra(w.topoextra), topoptx(w.topoptx), topoptz(w.topoptz), eleccx(w.eleccx),
        eleccz(w.eleccz) {}
  // As a trailer without any of its sections leaves the window.
  void restore(CylDisplayState& w) const {
    w.ntopo = ntopo;
    w.topotype = 0;
    w.topoextra = topoextra;
    w.topoptx = topoptx;
    w.topoptz = topoptz;
    w.eleccx = eleccx;
    w.eleccz = eleccz;
    w.topomethod = 0;
    w.waterflag = 0;
    w.sensflag = 0;
  }
};

}  // namespace

void readsensitivities(SipReader& r) {
  CylDisplayState& w = r.w;
  r.show("Blocks sensitivity information present.");
  for (int k = 0; k < 3; ++k) r.line(kLine);
  const size_t nb = static_cast<size_t>(w.nblocks);
  for (size_t b = 0; b < nb; ++b) {
    r.integer();
    w.sensval[b] = r.real();
    w.sensval[nb + b] = r.real();
  }
  w.sensflag = 1;
}

int readsiptrailer(SipReader& r) {
  CylDisplayState& w = r.w;
  const ElectrodeTables before(w);
  w.topotype = 0;
  w.topomethod = 0;
  w.waterflag = 0;
  // A run that ended without them (an error, a kill) leaves none.
  if (r.endsafter()) {
    r.unfinished = true;
    return kSipGoOn;
  }
  skipreference(r);
  const int mark = r.cur;
  if (starts(r.line(kLine), "TOPO")) {
    const int rc = readtopography(r);
    if (rc != kSipGoOn) return rc;
  } else {
    r.cur = mark;
  }
  if (!r.atend() && !r.reachedend) {
    if (r.nextbytes('M')) skipregions(r);
    if (r.nextbytes('W')) readwater(r);
    if (r.nextbytes('B')) readsensitivities(r);
  }
  if (r.atend() || r.reachedend) {
    // The text ends inside the trailer: none of its sections is shown.
    before.restore(w);
    r.unfinished = true;
  }
  // Cut after the sections that are shown: they stand, and the line says so.
  if (r.endsinline()) r.unfinished = true;
  return kSipGoOn;
}
