// Commands 522 and 523 of the Cylindrical Sections Window. One routine per
// kind of file or display chooses the iteration, writes the value range,
// asks for the levels and then draws through the compositions the redraw
// keys use.
//
// Sections: 1 ranges and levels, 2 surface files, 3 cross-borehole files,
// 4 the entry.
#include "cyldisplay/cylshowsections.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cyldisplay/cylcompositions.h"
#include "cyldisplay/cylredraw.h"
#include "data/colourtable.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "display/rangelevels.h"
#include "display/sectionrecords.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "settings/displaysettings.h"

namespace {

// What the contour dialogs head their page with.
enum : int { kResistivityLevels = 0, kIpLevels = 1 };

// ---- 1. ranges and levels ------------------------------------------------------------------------

struct Range {
  float lo = 0, hi = 0;
};

Range rangeof(const float* v, int n) {
  Range r;
  r.lo = rminmax(n, v, r.hi);
  return r;
}

void widen(Range& r, const float* v, int n) {
  if (n <= 0) return;
  const Range m = rangeof(v, n);
  r.lo = std::min(r.lo, m.lo);
  r.hi = std::max(r.hi, m.hi);
}

// The range of the conductivities of resistivities in r.
Range reciprocal(const Range& r) { return {1.0f / r.hi, 1.0f / r.lo}; }

// The range written at (2, 2) with the words given, and the user's levels
// for it into levels: nclass, 0 when the user gave up.
bool levelsfor(CylWindowState& w, plat::Window hwnd, const Range& r, float* levels, const char* what = "") {
  w.nclass = chooselevels(TextRows{w.hdc, w.lineh, &w.texty}, hwnd, r.lo, r.hi, levels, what);
  return w.nclass > 0;
}

size_t datashown(const CylWindowState& w) { return static_cast<size_t>(w.tsindex) * static_cast<size_t>(w.res.mdata); }
size_t modelshown(const CylWindowState& w) {
  return static_cast<size_t>(w.tsindex) * static_cast<size_t>(w.res.nblocks);
}

// The resistivity iteration (asked for when iteration is 0) into the shown tables.
void resistivityiteration(CylWindowState& w, plat::Window hwnd, int iteration) {
  w.iterreq = static_cast<float>(iteration);
  w.itershown = cylreaditer(w, hwnd, false, &w.rmsshown, &w.rmsshown2);
}

void ipiteration(CylWindowState& w, plat::Window hwnd, int iteration) {
  w.iterreq = static_cast<float>(iteration);
  w.itershown = cylreaditer(w, hwnd, true, &w.rmsipshown, &w.rmsshown2);
}

// The measured resistivities widened by the model of the iteration the
// user picks (when the file has a model), as conductivities when shown so.
// False when the user cancelled the iteration dialog: the command then ends.
bool resistivityrange(CylWindowState& w, plat::Window hwnd, Range& range) {
  const CylDisplayState& r = w.res;
  dispset.contourtype = kResistivityLevels;
  range = rangeof(r.measval.data(), r.mdata);
  std::copy_n(r.measval.begin(), r.mdata, w.calcval.data());
  if (r.nlayers > 0) {
    resistivityiteration(w, hwnd, 0);
    if (w.itercancel) return false;
    widen(range, w.modelval.data() + modelshown(w), r.nblocks);
  }
  if (w.condflag == 1) range = reciprocal(range);
  return true;
}

// The measured IP values widened by the IP model of the iteration
// (0: the user picks it); the series shown copied for the IP sections.
// False when the user cancelled the iteration dialog.
bool iprange(CylWindowState& w, plat::Window hwnd, int iteration, Range& range) {
  const CylDisplayState& r = w.res;
  dispset.contourtype = kIpLevels;
  range = rangeof(r.measip.data(), r.mdata);
  std::copy_n(r.measip.begin(), r.mdata, w.calcipval.data());
  if (r.nlayers > 0) {
    ipiteration(w, hwnd, iteration);
    if (w.itercancel) return false;
    widen(range, w.modelipval.data() + modelshown(w), r.nblocks);
  }
  cylcopyipseries(w);
  return true;
}

void settitle(CylWindowState& w) {
  std::snprintf(w.plottitle, sizeof w.plottitle, "%s", w.res.filetitle);
  if (w.tsindex > 0) {
    const std::string suffix = strf(" - Time series %d", w.tsindex + 1);
    std::strncat(w.plottitle, suffix.c_str(), sizeof w.plottitle - std::strlen(w.plottitle) - 1);
  }
}

// The levels of the difference pseudosection into contsec2 (522 with the
// difference display only); false when the user gave up (nclass is then 0).
bool differencelevels(CylWindowState& w, plat::Window hwnd, int cmd, bool ip) {
  if (w.difftype != 1 || cmd != kCylSectionsDisplay) return true;
  DifferenceRange range;
  const int n = choosedifferencelevels(hwnd, w.hdc, w.lineh, w.misfit.data() + datashown(w), w.res.mdata, ip,
                                       w.contsec2, &range);
  w.diffmin = range.min;
  w.diffmax = range.max;
  w.texty = range.texty;
  w.nclass = n > 0 ? nclasses(dispset.colourmode) : 0;
  return n > 0;
}

// The deepest point, the margins and the RMS fractions of the surface displays.
void surfacelayout(CylWindowState& w) {
  const CylDisplayState& r = w.res;
  w.maxdepth = w.daty[static_cast<size_t>(r.mdata - 1)];
  // The rings of a cylinder model have no place under the pseudosections.
  if (r.cylflag == 0 && r.nlayers > 0 && r.nblocks > 0)
    w.maxdepth = std::max(w.maxdepth, w.blkz[static_cast<size_t>(r.nblocks - 1)]);
  w.leftmargin = w.leftmargin0;
  w.rmsfrac = 0.01f * w.rmsshown;
  w.rmsfrac2 = 0.01f * w.rmsshown2;
  w.fontheight3 = 5.0f * static_cast<float>(w.lineh);
}

// ---- 2. surface files ----------------------------------------------------------------------------

void resistivitydisplay(CylWindowState& w, plat::Window hwnd, int cmd) {
  Range range;
  if (!resistivityrange(w, hwnd, range)) return;
  const bool chosen = levelsfor(w, hwnd, range, w.contsec);
  settitle(w);
  if (!chosen || !differencelevels(w, hwnd, cmd, false)) return;
  surfacelayout(w);
  clearpaint(hwnd);
  if (cmd == kCylSectionsDisplay) cyldrawresistivitysections(w, hwnd, w.secflags, w.ndisp);
  else if (!cyldrawtopography(w, hwnd, false)) cylnotopography(hwnd);
  w.dispmode = cmd;
}

void ipdisplay(CylWindowState& w, plat::Window hwnd, int cmd) {
  Range range;
  if (!iprange(w, hwnd, 0, range)) return;
  const bool chosen = levelsfor(w, hwnd, range, w.contsec);
  settitle(w);
  if (!chosen || !differencelevels(w, hwnd, cmd, true)) return;
  surfacelayout(w);
  clearpaint(hwnd);
  if (cmd == kCylSectionsDisplay) cyldrawipsections(w, hwnd);
  else cyldrawtopography(w, hwnd, true);
  w.dispmode = cmd;
}

// The resistivity and IP models of one iteration, the IP model below.
void combineddisplay(CylWindowState& w, plat::Window hwnd, int cmd) {
  w.leftmargin = 8 * w.charw + 4;
  w.difftype = 0;
  w.fontheight3 = 5.0f * static_cast<float>(w.lineh);
  Range resistivity;
  if (!resistivityrange(w, hwnd, resistivity) || !levelsfor(w, hwnd, resistivity, w.contsec)) return;
  settitle(w);
  // The IP model of the iteration already picked: one question is enough.
  Range range;
  iprange(w, hwnd, w.itershown, range);  // the iteration given: nothing is asked
  clearpaint(hwnd);
  if (!levelsfor(w, hwnd, range, w.contipm)) return;
  surfacelayout(w);
  w.leftmargin = 8 * w.charw + 4;
  clearpaint(hwnd);
  if (cmd == kCylSectionsDisplay) {
    w.secflags2 = {0, 0, 1};
    cyldrawresistivitysections(w, hwnd, w.secflags2, 1);
    cyldrawipmodelbelow(w, hwnd);
  } else {
    cyldrawbothtopography(w, hwnd);
  }
  w.dispmode = cmd;
}

// ---- 3. cross-borehole files ---------------------------------------------------------------------

// The model range of the resistivity iteration the user picks; conductivities when shown so.
bool boreholeresistivitylevels(CylWindowState& w, plat::Window hwnd) {
  const CylDisplayState& r = w.res;
  dispset.contourtype = kResistivityLevels;
  std::copy_n(r.measval.begin(), r.mdata, w.calcval.data());
  Range range{dispset.contmin, dispset.contmax};
  if (r.nlayers > 0) {
    resistivityiteration(w, hwnd, 0);
    if (w.itercancel) return false;
    range = rangeof(w.modelval.data() + modelshown(w), r.nblocks);
  }
  if (w.condflag == 1) range = reciprocal(range);
  return levelsfor(w, hwnd, range, w.contsec, "resistivity ");
}

// The IP model range of the iteration (0: the user picks it); its levels
// always start from -0.001.
bool boreholeiplevels(CylWindowState& w, plat::Window hwnd, int iteration, float* levels) {
  const CylDisplayState& r = w.res;
  dispset.contourtype = kIpLevels;
  std::copy_n(r.measip.begin(), r.mdata, w.calcipval.data());
  Range range{dispset.contmin, dispset.contmax};
  if (r.nlayers > 0) {
    ipiteration(w, hwnd, iteration);
    if (w.itercancel) return false;
    range = rangeof(w.modelipval.data() + modelshown(w), r.nblocks);
  }
  cylcopyipseries(w);
  rangelines(TextRows{w.hdc, w.lineh, &w.texty}, 2, 2, range.hi, range.lo, "I.P. ");
  range.lo = -0.001f;
  dispset.contmin = range.lo;
  dispset.contmax = range.hi;
  w.nclass = choosecontour(range.lo, range.hi, levels, dispset.colourmode, hwnd);
  return w.nclass > 0;
}

// Two sections side by side: half the horizontal scale (held to the room
// below the titles) and the second section's left edge.
void sidebyside(CylWindowState& w) {
  w.pxspac *= 0.5f;
  w.secscalez = w.pxspac;
  w.secorig = 5 * w.lineh;
  const float room = static_cast<float>(w.clienth - 16 * w.lineh + 16);
  const float height = w.maxdepth - w.seczmin;
  if (w.pxspac * height > room) w.pxspac = w.secscalez = room / height;
  w.xlength = static_cast<float>(iround((w.secxmax - w.secxmin) * w.pxspac));
  w.leftmargin = w.leftmargin0;
  w.seccentre = w.leftmargin0 + w.clientw / 2;
}

void boreholedisplay(CylWindowState& w, plat::Window hwnd, int cmd) {
  const CylDisplayState& r = w.res;
  if (r.nitfile < 1 || r.nblocks < 1) {
    plat::messagebox(hwnd, "Hello, there is no inversion model to display!", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  const bool ipshown = dispset.ipdisplay != 0 && r.iptype != 0;
  const bool iponly = ipshown && dispset.ipdisplay == 1 && r.iptype > 0;
  const bool both = ipshown && dispset.ipdisplay == 2;
  if (ipshown && !iponly && !both) return;
  if (both) sidebyside(w);
  if (!iponly && !boreholeresistivitylevels(w, hwnd)) return;
  if (iponly || both) {
    if (both) clearpaint(hwnd);
    if (!boreholeiplevels(w, hwnd, both ? w.itershown : 0, both ? w.contipm : w.contsec)) return;
  }
  w.sectop = w.clienth - 2 * w.lineh;
  w.secdrawn = 1;
  clearpaint(hwnd);
  if (both) {
    cyldrawboreholesection(w, hwnd, false, w.leftmargin, w.contsec);
    cyldrawboreholesection(w, hwnd, true, w.seccentre, w.contipm);
  } else {
    cyldrawboreholesection(w, hwnd, iponly, w.leftmargin, w.contsec);
  }
  w.dispmode = cmd;
}

}  // namespace

// ---- 4. the entry --------------------------------------------------------------------------------

void cylshowsections(CylWindowState& w, plat::Window hwnd, int cmd) {
  CylDisplayState& r = w.res;
  w.curcmd = cmd;
  if (cmd == kCylTopoDisplay && !cylhastopography(w)) {
    cylnotopography(hwnd);
    return;
  }
  w.dispmode = cmd;
  clearpaint(hwnd);
  const plat::Dc outer = w.hdc;
  w.hdc = plat::getdc(hwnd);
  w.nclass = nclasses(dispset.colourmode);
  const bool ipshown = dispset.ipdisplay != 0 && r.iptype != 0;
  if (r.boreflag) {
    boreholedisplay(w, hwnd, cmd);
  } else {
    if (r.cylflag == 1) {
      // A cylinder file's model is shown by its own command: pseudosections only.
      w.secflags = {1, r.nlayers > 0 ? 1 : 0, 0};
      w.ndisp = r.nlayers > 0 ? 2 : 1;
    }
    if (r.mdata < 1) {
      plat::messagebox(hwnd, "Hello, there is no data to display!", "Message", plat::kMbOk | plat::kMbIconWarning);
    } else if (!ipshown) {
      resistivitydisplay(w, hwnd, cmd);
    } else if (dispset.ipdisplay == 1 && r.iptype > 0) {
      ipdisplay(w, hwnd, cmd);
    } else if (dispset.ipdisplay == 2) {
      combineddisplay(w, hwnd, cmd);
    }
    if (r.cylflag == 1) {
      w.secflags = {1, 0, 0};
      w.ndisp = 1;
    }
  }
  plat::releasedc(hwnd, w.hdc);
  w.hdc = outer;
}
