// Reading a results file into the Display Sections Window and laying the
// results out for display.
//
// Sections: 1 levels, 2 surface layout, 3 cross-borehole layout, 4 entries.
#include "display/readintowindow.h"

#include <algorithm>
#include <string>

#include "data/filedialogs.h"
#include "data/numeric.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/pseudodepth.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "display/readifilei.h"
#include "draw/draw.h"
#include "forward/topoprep.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/dialogs.h"
#include "settings/displaysettings.h"
#include "state/inversionsettings.h"
#include "state/mainframe.h"

namespace {

// ---- 1. levels -----------------------------------------------------------------------------------

// Automatic levels of n values: logarithmic when all are above 0 (log), else linear.
void levelsof(DisplayWindowState& w, plat::Window hwnd, const float* v, int n, float* levels, bool log) {
  // rminmax returns the smallest value and hands the largest back through vmax, so one scan serves
  // both the scale choice and colorlim.
  float vmax = 0;
  const float vmin = rminmax(n, v, vmax);
  // A single zero or negative value makes the whole set linear, since a logarithm needs vmin above
  // 0: values from 0.5 to 900 can be logarithmic, values from -2 to 900 cannot.
  const int type = log && vmin > 0 ? kLogLevels : kLinearLevels;
  colorlim(w.ncontour, levels, type, vmax, vmin, hwnd);
  // The pointer comparison tells the main levels from the IP levels. The displayed range and scale
  // type belong to w.levels alone, so filling w.levels2 afterwards must not overwrite them.
  if (levels == w.levels) {
    w.dispmin = vmin;
    w.dispmax = vmax;
    w.lastcolorlimtype = type;
  }
}

// Relies on the reader zeroing its counts on refusal: with no model and no data neither branch
// runs, and the earlier levels stay. Data without iterations takes its levels from the observed
// values instead.
void latestlevels(DisplayWindowState& w, plat::Window hwnd) {
  const ModelGeometry& g = w.geom;
  if (g.nblocks > 0 && w.niter > 0) {
    invset.doiparams = 0;
    lastiter = w.niter;
    w.gawarn = 1;
    if (w.nit2 > 0) w.iterdefault2 = w.nit2;
    // Blocks count from 1 in cmidx but from 0 in modelres. The copy takes the column of iteration
    // w.niter, the last one kept, so it must follow the read.
    for (int b = 1; b <= g.nblocks; ++b) {
      const size_t at = static_cast<size_t>(cmidx(b, w.niter, w.maxdata));
      w.modelres[static_cast<size_t>(b - 1)] = w.modeliter[at];
      if (w.ipflag > 0) w.modelip[static_cast<size_t>(b - 1)] = w.modelipiter[at];
    }
    levelsof(w, hwnd, w.modelres.data(), g.nblocks, w.levels, true);
    if (w.ipflag > 0) levelsof(w, hwnd, w.modelip.data(), g.nblocks, w.levels2, false);
  } else if (w.mdata > 0) {
    levelsof(w, hwnd, w.obsres.data(), w.mdata, w.levels, true);
    if (w.ipflag > 0) levelsof(w, hwnd, w.obsip.data(), w.mdata, w.levels2, false);
  }
}

// ---- 2. surface layout ---------------------------------------------------------------------------

void nothingshown(DisplayWindowState& w) {
  // nblocks is left alone here; the layout code decides whether there is a model by nlayers. mdata
  // at 0 also keeps the file name out of the caption.
  w.niter = w.nelec = w.mdata = w.ntopo = 0;
  w.geom.nlayers = 0;
}

// Each argument is 0 or 1, which is what makes the sum the number of sections shown: 1, 0, 1 gives
// ndisp 2.
void sections(DisplayWindowState& w, int a, int b, int c) {
  w.showsec[0] = a;
  w.showsec[1] = b;
  w.showsec[2] = c;
  w.ndisp = a + b + c;
}

// Steps shared by both kinds of surface array before the sections are chosen.
// Result: false when there is nothing to lay out.
bool scales(DisplayWindowState& w, plat::Window hwnd, bool general, int readrc) {
  // A failed read and a file without electrodes end the same way, before the division by the unit
  // spacing and the scale calculation.
  if (readrc != 0 || w.nelec <= 0) {
    nothingshown(w);
    return false;
  }
  w.eqdipoleu = w.eqdipole / w.unitspac;
  if (w.niter == 0) w.geom.nlayers = 0;
  w.xleft = w.charw * 8 + 4;
  w.xright = w.charw * 2;
  w.xleft0 = w.xleft;
  SectionScale sc;
  w.xscale = calxspac(w.tflag, w.earray, w.array2, w.xelec.data(), w.unitspac, w.nelec, w.xleft, w.xright, sc, hwnd,
                      w.hdc);
  // The width per interval before rounding and the line's length in pixels.
  w.xmin = sc.xspac;
  w.xoff = sc.xlength;
  if (general) tracelogf(traceflag, "tflag %d  xscale %.1f\n", w.tflag, w.xscale);
  else tracelogf(traceflag, "xscale %.1f\n", w.xscale);
  w.topodisp = w.topodisp2 = 0;
  return true;
}

// Plotting positions, the default vertical scale and the block corners.
// Result: false when the model's geometry is refused.
bool positions(DisplayWindowState& w, plat::Window hwnd) {
  const ModelGeometry& g = w.geom;
  // The order matters: setpsdepth gets the zdatum and zblock arrays that defaultverticalscale then
  // reads for the deepest point, and that scale also needs w.xscale from scales(). Callers make
  // sure mdata is above 0.
  setpsdepth(w.gdepth.data(), w.nelec, g.stride, g.zd.data(), w.unitspac, w.mdata, w.ielec1.data(), w.earray,
             w.array2, w.ispac.data(), w.nfactor.data(), g.nlayers, g.nblay.data(), w.xfirst, w.xdatum.data(),
             w.zdatum.data(), w.xblock.data(), w.zblock.data(), g.xblock.data(), g.xblockf.data(), w.xelec.data(),
             w.eqdipoleu);
  defaultverticalscale(w, 14 * w.lineh + 24);
  if (g.nlayers > 0 &&
      setblockxz(w.xcorn.data(), w.zcorn.data(), w.xbc.data(), w.zbc.data(), g, w.nelec, w.earray) != 0) {
    msgbeep();
    plat::messagebox(hwnd,
                     "The model blocks in this file do not fit its electrodes.\n"
                     "The inversion output file might have been accidently altered.\n",
                     "File Format Error", plat::kMbOk | plat::kMbIconWarning);
    nothingshown(w);
    return false;
  }
  return true;
}

void surfacelayout(DisplayWindowState& w, plat::Window hwnd, bool firstpaint, int readrc) {
  tracelogf(traceflag, "array2 %d wkflag %d\n", w.array2, w.wkflag);
  // With array2 set, the data hold a forward and a reverse part, and the reverse counts follow by
  // subtraction: nlev 9 with nlevfwd 5 leaves nlevrev 4.
  if (w.array2 != 0) {
    w.ndatafwd = w.mdata - w.ndatarev;
    w.nlevrev = w.nlev - w.nlevfwd;
    // Moves the display to the part that has levels. The second test runs on the result of the
    // first, so when both parts are empty the setting ends at 0, forward.
    if (dispset.pdreverse == 0 && w.nlevfwd < 1) dispset.pdreverse = 1;
    if (dispset.pdreverse == 1 && w.nlevrev < 1) dispset.pdreverse = 0;
    dispset.ipdisplay = 0;
    if (!scales(w, hwnd, false, readrc)) return;
    if (w.geom.nlayers > 0) sections(w, 1, 1, 1);
    else sections(w, 1, 0, 0);
    if (w.mdata > 0 && !positions(w, hwnd)) return;
    w.layoutok = 1;
    return;
  }
  w.ndatafwd = w.mdata;
  w.nlevrev = 0;
  dispset.pdreverse = 0;
  dispset.ipdisplay = 0;
  if (!scales(w, hwnd, true, readrc)) return;
  const bool model = w.geom.nlayers > 0;
  // On the first paint a file without a model gets ndisp 0, which leads to the message at the end.
  // A later read shows section 1 at least, so it never gets there.
  if (firstpaint) sections(w, 0, 0, model ? 1 : 0);
  else sections(w, 1, model ? 1 : 0, model ? 1 : 0);
  if (w.mdata > 0) {
    if (!firstpaint && w.wkflag == 3) {
      // Has to run before positions(), which reads xelec. The return value replaces the topography
      // point count.
      w.ntopo = set_float_topo(w.nelec, w.ntopo, w.topoint, w.xfirst, w.unitspac, w.waterelec.data(), w.xelec.data(),
                               w.yelec.data(), w.waterz.data(), w.xtopo.data(), w.ztopo.data());
      // The signs are reversed in place, once per read; a second pass over the same arrays would
      // undo it. topot1 and topot2 receive the values after the reversal.
      for (size_t j = 0; j < static_cast<size_t>(w.nelec); ++j) {
        w.yelec[j] = -w.yelec[j];
        w.ztopo[j] = -w.ztopo[j];
        w.topot1[j] = w.xtopo[j];
        w.topot2[j] = w.ztopo[j];
      }
    }
    if (!positions(w, hwnd)) return;
  }
  w.layoutok = 1;
  if (w.ndisp == 0) {
    plat::messagebox(hwnd,
                     "Hello, this general array data\nset does not have inversion results.\nSo, there is nothing to "
                     "display.",
                     "Message", plat::kMbOk | plat::kMbIconInformation);
    nothingshown(w);
  }
}

// ---- 3. cross-borehole layout --------------------------------------------------------------------

void boreholelayout(DisplayWindowState& w, plat::Window hwnd, int readrc) {
  dispset.ipdisplay = 0;
  // Only model results can be laid out here, so a file without iterations is treated like a failed
  // read. Clearing mdata makes the caption drop the file name.
  if (readrc != 0 || w.niter <= 0) {
    w.mdata = 0;
    return;
  }
  sections(w, 0, 0, 1);
  w.eqdipoleu = w.eqdipole / w.unitspac;
  dispset.modeldisplay = 1;
  w.xleft = w.charw * 9 + 4;
  w.xright = w.charw * 2;
  w.xleft0 = w.xleft;
  if (w.nsurf <= 0) {
    w.mdata = 0;
    return;
  }
  // The range of every corner of the model.
  const size_t n = 4 * static_cast<size_t>(w.geom.nblocks);
  const auto [x0, x1] = std::minmax_element(w.xcorn4.begin(), w.xcorn4.begin() + static_cast<long>(n));
  const auto [z0, z1] = std::minmax_element(w.zcorn4.begin(), w.zcorn4.begin() + static_cast<long>(n));
  w.bhx0 = *x0;
  w.bhx1 = *x1;
  w.bhz0 = *z0;
  w.zplot = *z1;
  SecScale sc;
  w.xscale = w.bhxscale = secscale(w.bhz0, w.zplot, w.bhx0, w.bhx1, w.xleft, w.xright, sc, hwnd, w.hdc);
  w.ytop = sc.top;
  // The margin from the scale calculation replaces the one based on character width, which stays
  // available in xleft0.
  w.xleft = sc.left;
  w.xoff = sc.left;
}

}  // namespace

// ---- 4. entries ----------------------------------------------------------------------------------
void defaultverticalscale(DisplayWindowState& w, int allowance) {
  const ModelGeometry& g = w.geom;
  // Needs mdata of at least 1, as the last datum is indexed directly.
  w.zplot = w.zdatum[static_cast<size_t>(w.mdata - 1)];
  if (g.nblocks > 0 && g.nlayers > 0) w.zplot = std::max(w.zplot, w.zblock[static_cast<size_t>(g.nblocks - 1)]);
  // A client area lower than the allowance would turn the layout upside
  // down: the scale then stays as it was.
  if (w.ntimes > 1) allowance += w.lineh + w.lineh / 3;
  // Example: client height 800, allowance 248, zplot 5 and xscale 10 give 552 / 150 = 3.68. With
  // 60 electrodes this is cut to 3, so vscaledef becomes 0.33.
  float v = (static_cast<float>(w.clienth) - static_cast<float>(allowance)) / (3.0f * w.zplot * w.xscale);
  if (v > 10.0f) v = 10.0f;
  if (v > 5.0f && w.nelec < 200) v = 5.0f;
  if (v > 3.0f && w.nelec < 100) v = 3.0f;
  if (v > 0) w.vscaledef = w.vscaleinv = 1.0f / v;
}

void readandlayout(DisplayWindowState& w, plat::Window hwnd, bool firstpaint) {
  w.senspresent = 0;
  ResultsReadContext ctx;
  ctx.window = hwnd;
  ctx.hdc = w.hdc;
  ctx.abserror = &abserror;
  ctx.resvalues = &resvalues;
  const int readrc = w.readrc = readifilei(w, ctx);
  if (!firstpaint) {
    tracelogf(traceflag, "xelec and yelec after readifilei\n");
    for (int j = 0; j < w.nelec && j <= w.maxelec; ++j)
      tracelogf(traceflag, "%3d %8.2f %8.2f\n", j + 1, w.xelec[static_cast<size_t>(j)], w.yelec[static_cast<size_t>(j)]);
    if (w.nbore > 0)
      for (size_t j = 0; j < static_cast<size_t>(w.nsurf) && j < w.xsurf0.size(); ++j)
        tracelogf(traceflag, "%3d %8.2f %8.2f   %8.2f %8.2f\n", static_cast<int>(j) + 1, w.xsurf[j], w.zsurf[j],
                  w.xsurf0[j], w.zsurf0[j]);
  }
  // Levels come before the layout, while the counts are still as the reader left them; a layout
  // that fails may clear them.
  latestlevels(w, hwnd);
  w.tindex = 0;
  std::snprintf(w.titleline, sizeof w.titleline, "%s", w.datatitle);
  if (w.xborehole) boreholelayout(w, hwnd, readrc);
  else surfacelayout(w, hwnd, firstpaint, readrc);
  // The caption names the file the window shows: none after a file that
  // was refused, or whose layout left nothing to show.
  std::string caption = " KALVORIN : Display Sections Window";
  if (w.mdata > 0) caption += std::string(" - ") + w.resultsname;
  plat::setwindowtext(hwnd, caption.c_str());
}

void readrecentfile(DisplayWindowState& w, plat::Window hwnd) {
  std::snprintf(w.lastfile, sizeof w.lastfile, "%s", w.resultsname);
  if (w.hdc) plat::textout(w.hdc, 8, w.texty, strf("Reading most recent file %s", w.resultsname).c_str());
  // Two line heights leave a gap between this heading and the reader's progress lines, which start
  // at w.texty.
  w.texty += 2 * w.lineh;
  readandlayout(w, hwnd, true);
}

int readresultscommand(DisplayWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdReadResults;
  clearpaint(hwnd);
  w.hdc = plat::getdc(hwnd);
  // Must precede the new name being stored in resultsname. With nothing on display, lastfile keeps
  // its older name.
  if (w.mdata > 0) std::snprintf(w.lastfile, sizeof w.lastfile, "%s", w.resultsname);
  if (w.workdir[0]) plat::setcurrentfolder(w.workdir);
  std::string file = "*.inv", title = "Input file with inversion results";
  // Cancelling leaves the results and file name untouched. The device context is still released,
  // and the window is invalidated so that it gets painted again.
  if (!openfiledlg(hwnd, file, title, 1)) {
    plat::releasedc(hwnd, w.hdc);
    w.hdc = nullptr;
    plat::invalidaterect(hwnd, nullptr, false);
    return 0;
  }
  w.geom.nlayers = 0;
  std::snprintf(w.resultsname, sizeof w.resultsname, "%s", getfilename().c_str());
  w.texty = 8;
  plat::textout(w.hdc, 8, 8, strf("Reading file %s", w.resultsname).c_str());
  w.texty += 2 * w.lineh;
  readandlayout(w, hwnd, false);
  std::snprintf(w.workdir, sizeof w.workdir, "%s", splitpath(w.resultsname).folder.c_str());
  w.dispkind = 0;
  // The handle is cleared along with its release, because other code tests or draws through w.hdc.
  // The repaint then replaces the progress lines with the sections.
  plat::releasedc(hwnd, w.hdc);
  w.hdc = nullptr;
  plat::invalidaterect(hwnd, nullptr, false);
  return 0;
}
