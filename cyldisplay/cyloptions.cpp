// The display-settings commands of the Cylindrical Sections Window.
#include "cyldisplay/cyloptions.h"

#include <algorithm>

#include "cyldisplay/cylsetup.h"
#include "display/colourscheme.h"
#include "display/displayoptions.h"
#include "draw/draw.h"
#include "platform/draw.h"
#include "settings/displaysettings.h"

namespace {

constexpr float kMaxTypedScale = 100.0f;  // pixels per electrode spacing

// The deepest datum or block (a cylinder's rings have no depth under the
// data), then the scale fitted to it.
void rescale(CylWindowState& w, int reserve) {
  const CylDisplayState& r = w.res;
  w.maxdepth = w.daty[static_cast<size_t>(r.mdata - 1)];
  if (r.cylflag == 0 && r.nblocks > 0) w.maxdepth = std::max(w.maxdepth, w.blkz[static_cast<size_t>(r.nblocks - 1)]);
  fitvscale(w, reserve);
}

// The main window's fonts for this window's height; with the system font
// the window's text metrics follow it.
void makefonts(CylWindowState& w, plat::Window hwnd, plat::Dc hdc) {
  remakefonts(hwnd, hdc);
  if (dispset.fontchoice != 1) return;
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);  // the system fixed font is selected again
  w.lineh = tm.height;
  w.charw = tm.avecharwidth;
}

bool iscolourcommand(int id) {
  return id == kCmdDefaultColours || id == kCmdReadColours || id == kCmdReverseColours || id == kCmdCustomColours ||
         id == kCmdColourMode;
}

}  // namespace

bool iscyloption(int id) {
  // The contour-line item of the shared menu is not an option here.
  return iscolourcommand(id) || (isdisplayoption(id) && id != kCmdContourLines);
}

int cyloption(CylWindowState& w, plat::Window hwnd, int id) {
  if (iscolourcommand(id)) {
    colourcommand(ColourWindow{&w.curcmd, &w.nclass, &w.hpal}, hwnd, id);
    for (int i = 0; i < kToolCount; ++i) w.logpal[i] = dispset.colourtable[i] & 0x00FFFFFF;
    return 0;
  }
  const CylDisplayState& r = w.res;
  if (isipoption(id)) {
    IpOptionWindow ip;
    ip.curcmd = &w.curcmd;
    ip.iptype = r.iptype;
    ip.nlayers = r.nlayers;
    ip.earray = r.earray;
    ip.ndatfwd = w.ndatfwd;
    ip.ndatrev = r.ndatrev;
    ip.borehole = r.boreflag == 1;
    return ipoption(ip, hwnd, id);
  }
  OptionWindow v;
  v.curcmd = &w.curcmd;
  v.xborehole = r.boreflag != 0;
  v.nlayers = r.nlayers;
  v.mdata = r.mdata;
  v.lineh = w.lineh;
  v.ndisp = &w.ndisp;
  v.secflags[0] = &w.secflags.measured, v.secflags[1] = &w.secflags.calculated, v.secflags[2] = &w.secflags.model;
  v.fewestsections = 2;
  v.difftype = &w.difftype;
  v.vscale = &w.vscale;
  v.vscaledef = &w.vscaledef;
  v.showdatum = &w.showdatum;
  v.condflag = &w.condflag;
  v.pxspac = &w.pxspac;
  v.typedscalemax = kMaxTypedScale;
  v.showpsd = &w.showpsd;
  v.rescale = [&w](int reserve) { rescale(w, reserve); };
  v.makefonts = [&w, hwnd](plat::Dc hdc) { makefonts(w, hwnd, hdc); };
  return displayoption(v, hwnd, id);
}
