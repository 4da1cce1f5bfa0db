// readifilesip, cross-borehole files: the surface and borehole electrodes,
// the data with their electrodes, the block corners, the iterations with
// resistivity and IP models, the sensitivities and the closing line.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cyldisplay/sipreader.h"
#include "data/progress.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "platform/dialogs.h"
#include "platform/draw.h"

namespace {

constexpr unsigned kWarn = plat::kMbIconWarning;
constexpr int kLine = SipReader::kResultsLine;

bool starts(const std::string& l, const char* word) { return l.compare(0, 4, word, 4) == 0; }

int dataerror(SipReader& r, const std::string& text) { return r.refuse(0, true, text, "Data Error", kWarn); }

// count x, z pairs into x and z.
void pairs(SipReader& r, int count, std::vector<float>& x, std::vector<float>& z) {
  for (int k = 0; k < count; ++k) {
    x[static_cast<size_t>(k)] = r.real();
    z[static_cast<size_t>(k)] = r.real();
  }
}

// The electrode lists; kSipGoOn or a refusal.
int readlayout(SipReader& r) {
  CylDisplayState& w = r.w;
  const int limit = w.cap.maxbelec;
  // The topography block of a line with topography: mode and x-distance kind, not used here.
  if (starts(r.peek(kLine), "Topo")) {
    r.line(kLine);
    r.line(kLine);
    r.integer();
    r.line(kLine);
    r.integer();
  }
  r.line(kLine);
  w.nsurfelec = r.integer();
  r.show(strf("Number of surface electrodes is %d.", w.nsurfelec));
  if (w.nsurfelec > limit || w.nsurfelec < 0)
    return dataerror(r, strf("Maximum number of surface\nelectrodes for borehole measurements\nis %d.", limit));
  pairs(r, w.nsurfelec, w.surfelx, w.surfelz);
  // The borehole count line, when the file has one, comes before the first borehole.
  int nboreholes = 2;
  std::string l = r.line(kLine);
  if (starts(l, "Numb")) {
    nboreholes = r.integer();
    r.line(kLine);
  }
  w.nbore1 = r.integer();
  r.show(strf("Number of electrodes in first borehole is %d.", w.nbore1));
  if (w.nbore1 > limit || w.nbore1 < 0)
    return dataerror(r, strf("Maximum number of electrodes\nin first borehole is %d.", limit));
  pairs(r, w.nbore1, w.bore1x, w.bore1z);
  w.nbore2 = 0;
  if (nboreholes >= 2) {
    r.line(kLine);
    w.nbore2 = r.integer();
    r.show(strf("Number of electrodes in second borehole is %d.", w.nbore2));
    if (w.nbore2 > limit || w.nbore2 < 0)
      return dataerror(r, strf("Maximum number of electrodes\nin second borehole is %d.", limit));
    pairs(r, w.nbore2, w.bore2x, w.bore2z);
  }
  return kSipGoOn;
}

int readdata(SipReader& r) {
  CylDisplayState& w = r.w;
  r.line(kLine);
  for (int i = 0; i < w.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = w.nelecdat[d] = r.integer();
    if (ne < 2 || ne > 4)
      return dataerror(
          r, strf("Error in data point %d!\nNumber of electrodes is %d.\nThere can only be 2 to 4 electrodes.", i + 1, ne));
    auto pair = [&](std::vector<float>& x, std::vector<float>& z) {
      x[d] = r.real();
      z[d] = r.real();
    };
    pair(w.datc1x, w.datc1z);
    if (ne == 4) pair(w.datc2x, w.datc2z);
    pair(w.datp1x, w.datp1z);
    if (ne >= 3) pair(w.datp2x, w.datp2z);
    w.measval[d] = r.real();
    r.overwrite(strf("%d  %.2f", i + 1, w.measval[d]));
    if (w.ipflag == 1) w.measip[d] = r.real();
    // A row the text ends inside is not data: the data part is not whole.
    if (r.reachedend) return cutdatum(r, i);
  }
  r.newline();
  return kSipGoOn;
}

// Coordinates to unit spacings from the first surface electrode.
void normalise(CylDisplayState& w) {
  w.xfirst = w.nsurfelec > 0 ? w.surfelx[0] : 0.0f;
  auto scale = [&](float& x, float& z) {
    x = (x - w.xfirst) / w.unitspac;
    z = z / w.unitspac;
  };
  for (int k = 0; k < w.nsurfelec; ++k) scale(w.surfelx[static_cast<size_t>(k)], w.surfelz[static_cast<size_t>(k)]);
  for (int k = 0; k < w.nbore1; ++k) scale(w.bore1x[static_cast<size_t>(k)], w.bore1z[static_cast<size_t>(k)]);
  for (int k = 0; k < w.nbore2; ++k) scale(w.bore2x[static_cast<size_t>(k)], w.bore2z[static_cast<size_t>(k)]);
  for (int i = 0; i < w.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = w.nelecdat[d];
    scale(w.datc1x[d], w.datc1z[d]);
    scale(w.datp1x[d], w.datp1z[d]);
    if (ne >= 3) scale(w.datp2x[d], w.datp2z[d]);
    if (ne == 4) scale(w.datc2x[d], w.datc2z[d]);
  }
}

// 0-based surface electrode nearest to x (the first of equally near ones).
int nearest(const CylDisplayState& w, float x) {
  int best = 0;
  for (int k = 1; k < w.nsurfelec; ++k)
    if (std::fabs(w.surfelx[static_cast<size_t>(k)] - x) < std::fabs(w.surfelx[static_cast<size_t>(best)] - x)) best = k;
  return best;
}

// A model value that cannot be shown: its refusal text kept for the caller.
int modelerror(SipReader& r, int layer, float v, bool ip) {
  const std::string text =
      ip ? strf("A model block in layer %d has an I.P. value of %.2f.\n", layer, v) + "You cannot have a negative I.P. value.\n"
         : strf("A model block in layer %d has resistivity value of %.2f.\n", layer, v) +
               "You cannot have a zero or negative resistivity value.\n";
  r.badtext = text + "The inversion output file might have been accidently altered.\n";
  return kSipBadValue;
}

int beyond(SipReader& r, const char* what, int count, int limit) {
  r.w.nblocks = 0;
  return dataerror(r, strf("%s is %d.\nThe maximum number allowed is %d.", what, count, limit));
}

// One model table (resistivity or IP) of iteration it. kSipCut when the
// text ends inside it, kSipBadValue when a value cannot be shown.
int readmodeltable(SipReader& r, int it, bool ip) {
  CylDisplayState& w = r.w;
  int b = 0;
  for (int l = 1; l <= w.nlayers; ++l) {
    r.integer();
    const int count = r.integer();
    if (r.reachedend) return kSipCut;
    w.layerblk[static_cast<size_t>(l - 1)] = count;
    for (int j = 0; j < count; ++j) {
      if (++b > w.maxdata) return beyond(r, "Number of blocks in model", b, w.maxdata);
      const float v = r.real();
      if (r.reachedend) return kSipCut;
      if (ip ? v < 0 : !(v > 0)) return modelerror(r, l, v, ip);
      if (it <= w.itercap) (ip ? w.modelip : w.modelall)[iterentry(w, b, it, 0)] = v;
    }
  }
  return kSipGoOn;
}

int readiterations(SipReader& r) {
  CylDisplayState& w = r.w;
  int mark = r.cur;
  std::string l = r.line(kLine);
  bool any = false;
  while (starts(l, "ITER")) {
    any = true;
    const int it = w.nitfile + 1;
    const bool keep = it <= w.itercap;
    const std::vector<int> layerblk(w.layerblk);
    r.line(kLine);
    int rc = readmodeltable(r, it, false);
    if (rc == kSipGoOn && w.ipflag == 1) {
      r.line(kLine);
      rc = readmodeltable(r, it, true);
    }
    if (rc == kSipGoOn) {
      r.line(kLine);
      for (int i = 1; i <= w.mdata; ++i) {
        r.integer();
        const float v = r.real();
        if (keep) w.calcall[iterentry(w, i, it, 0)] = v;
        if (w.ipflag == 1) {
          const float ip = r.real();
          if (keep) w.calcip[iterentry(w, i, it, 0)] = ip;
        }
      }
    }
    float rms = rc == kSipGoOn ? r.real() : 0.0f;
    float ip = rc == kSipGoOn && w.ipflag == 1 ? r.real() : 0.0f;
    // The last number of a complete block is followed by its line end.
    if (rc == kSipCut || rc == kSipBadValue || (rc == kSipGoOn && r.reachedend)) {
      w.layerblk = layerblk;
      w.nitfile = std::min(w.nitfile, w.itercap);
      return rc == kSipBadValue ? r.badinside(it) : r.cutinside(it);
    }
    if (rc != kSipGoOn) return rc;
    w.nitfile = it;
    if (keep) {
      if (!r.resistance()) {
        rms = resistivityrms(w, it, 0);
        if (w.ipflag == 1) ip = iprmsof(w, it, 0);
      }
      w.rmsiter[static_cast<size_t>(it - 1)] = rms;
      if (w.ipflag == 1) w.iprms[static_cast<size_t>(it - 1)] = ip;
    }
    r.overwrite(w.ipflag == 1 ? strf("Iteration %2d : RMS error %6.2f  %6.2f.    ", it, rms, ip)
                              : strf("Iteration %2d : RMS error %6.2f.    ", it, rms));
    mark = r.cur;
    l = r.line(kLine);
  }
  if (any) r.cur = mark;
  r.newline();
  r.lastiteration = w.nitfile;
  w.nitfile = std::min(w.nitfile, w.itercap);
  return kSipGoOn;
}

int readresults(SipReader& r) {
  CylDisplayState& w = r.w;
  std::string l = r.line(kLine);
  if (!starts(l, "INVER")) {
    msgbeep();
    r.show("No inversion results.");
    w.nblocks = 0;
    return kSipGoOn;
  }
  w.nitfile = 0;
  std::vector<char> text(l.begin(), l.end());
  text.push_back(0);
  if (colonvalue(text.data()) >= 2 && text[0] == 'R' && r.ctx.resistflag) *r.ctx.resistflag = 1;
  r.show("Reading inversion results.");
  for (int k = 0; k < 3; ++k) r.line(kLine);
  const int nlayers = r.integer();
  r.line(kLine);
  w.nblocks = r.integer();
  r.show(strf("The model has %d layers and %d blocks.", nlayers, w.nblocks));
  if (r.reachedend) return r.cutinside(0);
  if (w.nblocks > w.maxdata || w.nblocks < 0) return beyond(r, "Number of blocks in model", w.nblocks, w.maxdata);
  if (nlayers > w.cap.nlayersmax) return beyond(r, "Number of layers in model", nlayers, w.cap.nlayersmax);
  w.nlayers = std::max(nlayers, 0);
  r.line(kLine);
  r.line(kLine);
  for (int b = 0; b < w.nblocks; ++b) {
    r.integer();
    for (int k = 0; k < 4; ++k) {
      const size_t at = static_cast<size_t>(4 * b + k);
      w.blkcx[at] = (r.real() - w.xfirst) / w.unitspac;
      w.blkcz[at] = r.real() / w.unitspac;
    }
  }
  // Corners read past the end would draw blocks of nothing.
  if (r.reachedend) return r.cutinside(0);
  int rc = readiterations(r);
  if (rc != kSipGoOn) return rc;
  // A run that ended without it (an error, a kill) leaves no closing part.
  if (r.endsafter()) {
    r.unfinished = true;
  } else {
    if (r.nextbytes('B')) readsensitivities(r);
    // The text ends inside the sensitivity table: it is not shown.
    if (r.reachedend) w.sensflag = 0;
    if (r.reachedend || r.endsinline()) r.unfinished = true;
  }
  if (r.resistance()) r.show("Resistance values used in inversion.");
  return kSipGoOn;
}

}  // namespace

int readsipborehole(SipReader& r) {
  CylDisplayState& w = r.w;
  w.boreflag = 1;
  int rc = readlayout(r);
  if (rc == kSipGoOn) rc = readdata(r);
  if (rc != kSipGoOn) return rc;
  w.iss = w.nsurfelec + w.nbore1 + w.nbore2;
  w.waterflag = 0;
  normalise(w);
  w.bore1near = w.nbore1 > 0 ? nearest(w, w.bore1x[0]) : 0;
  w.bore2near = w.nbore2 > 0 ? nearest(w, w.bore2x[0]) : 0;
  r.show(strf("Total number of electrodes is %d.", w.iss));
  for (int k = 0; k < 5; ++k) r.integer();
  // The line of five numbers closes the data part.
  if (r.reachedend) return cutdatum(r, w.mdata - 1);
  r.datapart = false;
  rc = readresults(r);
  if (rc != kSipGoOn) return rc;
  msgbeep();
  const char* done = "Reading of borehole data file completed";
  const std::string line = r.unfinished ? unfinishedtext(done, r.lastiteration) : std::string(done);
  if (r.ctx.hdc) {
    plat::settextcolor(r.ctx.hdc, plat::rgb(0, 255, 0));
    plat::textout(r.ctx.hdc, 8, w.texty, line.c_str());
    plat::settextcolor(r.ctx.hdc, plat::kBlack);
  }
  r.newline();
  return 0;
}
