// Commands 522 and 523 of the Display Sections Window, and the redraw of the
// paging keys. A command chooses the iteration, writes the value range,
// asks for the contour levels and then draws; the redraw extracts the
// iteration it is given and draws with what the last command chose. Both
// draw through the same routines (section 2), so that they draw the same.
//
// Sections: 1 helpers, 2 drawing, 3 the value ranges and levels, 4 the
// displays of the commands, 5 entries.
#include "display/sectiondisplay.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "display/rangelevels.h"
#include "display/sectionrecords.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "settings/displaysettings.h"

namespace {

// ---- 1. helpers ----------------------------------------------------------------------------------

constexpr unsigned kWarnBox = plat::kMbOk | plat::kMbIconWarning;
constexpr unsigned kInfoBox = plat::kMbOk | plat::kMbIconInformation;

// The callers test showsip, then showsboth, and take resistivity otherwise. A setting of 1 (IP
// alone) or 2 (both) therefore has no effect on data with iptype 0, which fall through to the
// resistivity branch.
bool hasip(const DisplayWindowState& w) { return w.iptype > 0; }
bool showsip(const DisplayWindowState& w) { return dispset.ipdisplay == 1 && hasip(w); }
bool showsboth(const DisplayWindowState& w) { return dispset.ipdisplay == 2 && hasip(w); }
// Both the elevation points and a method of 1 or more are needed. The command tests this before it
// touches the window, and drawtopography tests it again because the redraw gets there without the
// first test.
bool hastopography(const DisplayWindowState& w) { return w.ntopo > 0 && w.topomethod >= 1; }


void notopography(plat::Window hwnd) {
  msgbeep();
  plat::messagebox(hwnd,
                   "Hello! The current input file does not\nseem to have the necessary topographical\ninformation.",
                   "Message", kWarnBox);
}

// The display copies of the IP values: the measured and calculated values
// and the model from datum (block) offset d (b).
void ipcopies(DisplayWindowState& w, size_t d, size_t b) {
  // The copies begin at index 0 whatever series is shown, which is why ipcall hands them on
  // without an offset while resistivitycall adds d and b. With 100 data and d = 200, values 200 to
  // 299 land in 0 to 99. The IP drawing routines read blockvals, so this must run after each IP
  // extraction and before the drawing.
  std::copy_n(w.obsip.begin() + static_cast<long>(d), w.mdata, w.obsipd.begin());
  std::copy_n(w.calcip.begin() + static_cast<long>(d), w.mdata, w.calcipd.begin());
  std::copy_n(w.modelip.begin() + static_cast<long>(b), w.geom.nblocks, w.blockvals.begin());
}

// ---- 2. drawing ----------------------------------------------------------------------------------

// The pole-dipole direction drawn; false when nothing is. The resistivity
// display draws the reverse data only when they have more than one level.
bool partshown(const DisplayWindowState& w, bool resistivity, DataPart* part) {
  // With reverse data present, a forward part of one level is passed over even when forward is
  // asked for, and the reverse part is tried instead. *part stays unset on the false return, but
  // that return needs resistivity to be true, so callers passing false may ignore the result.
  if (w.ndatarev <= 0) *part = DataPart::all;
  else if (dispset.pdreverse == 0 && w.nlevfwd > 1) *part = DataPart::forward;
  else if (!resistivity || w.nlevrev > 1) *part = DataPart::reverse;
  else return false;
  return true;
}

// The record points into the window's arrays and copies nothing, so they must not be resized
// before the drawing returns. iptype keeps its default of 0, which marks the section as
// resistivity.
SurfaceCall resistivitycall(DisplayWindowState& w, size_t d, size_t b) {
  SurfaceCall c;
  c.nsections = w.ndisp;
  c.shown = w.showsec;
  c.top = iround(w.ytitle);
  c.levels = w.levels;
  c.misfit = w.misfit.data() + d;
  c.measured = w.obsres.data() + d;
  c.calculated = w.calcres.data() + d;
  c.model = w.modelres.data() + b;
  // The resistivity errors go out as fractions, so an RMS of 5 becomes 0.05. ipcall passes its
  // errors unscaled.
  c.errvalue = w.rmsshown * 0.01f;
  c.errvalue1 = w.rmsfirst * 0.01f;
  c.conductivity = w.conductivity;
  c.xline = w.xtopo.data();
  return c;
}

// The measured, calculated and model values come from the display copies, so ipcopies must have
// run for the iteration shown. Conductivity keeps its default of 0, since the reciprocal display
// belongs to resistivity alone.
SurfaceCall ipcall(DisplayWindowState& w) {
  SurfaceCall c;
  c.iptype = w.iptype;
  c.nsections = w.ndisp;
  c.shown = w.showsec;
  c.top = iround(w.ytitle);
  c.levels = w.levels;
  c.misfit = w.misfit.data();
  c.measured = w.obsipd.data();
  c.calculated = w.calcipd.data();
  c.model = w.blockvals.data();
  c.errvalue = w.rmsshown;
  c.errvalue1 = w.rmsfirst;
  c.xline = w.xtopo.data();
  return c;
}

// Clearing comes before the test of the direction, so the window is left empty, not showing an old
// section, when there is nothing to draw.
void drawresistivity(DisplayWindowState& w, plat::Window hwnd) {
  clearpaint(hwnd);
  DataPart part;
  if (!partshown(w, true, &part)) return;
  SurfaceCall c = resistivitycall(w, datashown(w), modelshown(w));
  // The x of the line come from the electrode positions in place of xtopo in this one case, which
  // excludes data with a reverse part.
  if (w.ndatarev <= 0 && w.wkflag == 3) c.xline = w.xelec.data();
  drawsurfacesections(w, hwnd, c, part);
}

void drawip(DisplayWindowState& w, plat::Window hwnd) {
  clearpaint(hwnd);
  DataPart part;
  partshown(w, false, &part);
  drawsurfacesections(w, hwnd, ipcall(w), part);
}

// The resistivity model section of the resistivity-and-IP display; its
// lowest row goes to ybottom.
void drawbothresistivity(DisplayWindowState& w, plat::Window hwnd) {
  // These flags leave just the third section, the model, switched on. drawbothip reads the same
  // flags and the ybottom set below, so this routine has to run first. It does not clear the
  // window; the callers do that once for both sections.
  w.showsec2[0] = w.showsec2[1] = 0;
  w.showsec2[2] = 1;
  DataPart part;
  partshown(w, false, &part);
  SurfaceCall c = resistivitycall(w, 0, 0);
  c.nsections = 1;
  c.shown = w.showsec2;
  w.ybottom = drawsurfacesections(w, hwnd, c, part);
}

// Starts two text lines below the resistivity section: with ybottom 300 and a line height of 16
// the top is 332. It must not clear the window, or the upper section would be lost. Its own levels
// and RMS errors replace those ipcall filled in, which belong to a single-section display.
void drawbothip(DisplayWindowState& w, plat::Window hwnd) {
  SurfaceCall c = ipcall(w);
  c.nsections = 1;
  c.shown = w.showsec2;
  c.top = w.ybottom + 2 * w.lineh;
  c.levels = w.levels2;
  c.errvalue = w.rmsipshown;
  c.errvalue1 = w.rmsipfirst;
  drawsurfacesections(w, hwnd, c, w.ndatarev > 0 ? DataPart::reverse : DataPart::all);
}

// One model section with topography: resistivity, or the IP model.
void drawtopography(DisplayWindowState& w, plat::Window hwnd, bool ip) {
  if (!hastopography(w)) {
    notopography(hwnd);
    return;
  }
  // Without model layers there is nothing to draw, and leaving before clearpaint keeps what is on
  // the screen.
  if (w.geom.nlayers <= 0) return;
  clearpaint(hwnd);
  TopoCall c;
  c.iptype = ip ? w.iptype : 0;
  c.levels = w.levels;
  c.values = ip ? w.blockvals.data() : w.modelres.data();
  c.errvalue = w.rmsshown;
  // The IP model is never drawn as a reciprocal, so the conductivity flag is held at 0 for it
  // whatever the window's setting.
  c.conductivity = ip ? 0 : w.conductivity;
  c.clientheight = w.clienth;
  // The result of plotst becomes the topography flag of the window, and the second flag follows it
  // only for methods above 1.
  w.topodisp = drawtoposection(w, hwnd, c);
  if (w.topomethod > 1) w.topodisp2 = w.topodisp;
}

// The resistivity and IP models with topography, one above the other. The
// topography flag of the window stays as it was.
void drawbothtopography(DisplayWindowState& w, plat::Window hwnd) {
  if (w.geom.nlayers <= 0) return;
  // plotst gets the address of this local copy, so what it writes there does not reach w.topodisp.
  // Both calls share the copy, and the lower section starts from the state the upper one left.
  int transformed = w.topodisp;
  w.ytop = 3 * w.lineh;
  clearpaint(hwnd);
  TopoCall c;
  c.nsections = 2;
  c.top = w.ytop;
  c.levels = w.levels;
  c.values = w.modelres.data();
  c.errvalue = w.rmsshown;
  c.info = 0;
  c.conductivity = w.conductivity;
  c.clientheight = w.clienth / 2;
  c.transformed = &transformed;
  drawtoposection(w, hwnd, c);
  // The first drawtoposection has put the row below its section into w.ybottom, so this line must
  // stay between the two calls. With ybottom 300 and a line height of 16 the IP section starts at
  // 380.
  w.ytop = 5 * w.lineh + w.ybottom;
  c.top = w.ytop;
  c.iptype = w.iptype;
  c.levels = w.levels2;
  c.values = w.blockvals.data();
  c.errvalue = w.rmsipshown;
  c.info = 1;
  c.conductivity = 0;
  drawtoposection(w, hwnd, c);
}

// Sets the lower limit w.ybottom and takes the left edge from w.xleft, but leaves w.ytop, the top
// of the section, as the caller or an earlier step set it.
void drawboreholeresistivity(DisplayWindowState& w, plat::Window hwnd) {
  BoreholeCall c;
  const bool cond = w.conductivity == 1;
  c.sectiontitle = cond ? "Model conductivity section" : "Model resistivity section";
  c.unittext = cond ? "Conductivity in 0.001 Siemen/M" : "Resistivity in ohm.m";
  c.values = w.modelres.data();
  c.levels = w.levels;
  c.errvalue = w.rmsshown;
  c.conductivity = w.conductivity;
  c.left = w.xleft;
  w.ybottom = w.clienth - 2 * w.lineh;
  drawboreholesection(w, hwnd, c);
}

void drawboreholeip(DisplayWindowState& w, plat::Window hwnd, float* levels, int left, int second) {
  // The text needs a named string because the record keeps just a pointer to its characters, which
  // must stay valid until drawboreholesection returns.
  const std::string unit = strf("I.P. in %s", w.ipunit);
  BoreholeCall c;
  c.sectiontitle = "Model I.P. section";
  c.unittext = unit.c_str();
  c.values = w.blockvals.data();
  c.levels = levels;
  c.iptype = w.iptype;
  c.errvalue = w.rmsipbore;
  c.left = left;
  c.second = second;
  w.ybottom = w.clienth - 2 * w.lineh;
  drawboreholesection(w, hwnd, c);
}

void drawboreholeboth(DisplayWindowState& w, plat::Window hwnd) {
  drawboreholeresistivity(w, hwnd);
  // The IP section begins at the middle of the window plus the left margin: a width of 1000 and a
  // margin of 40 give 540. The resistivity section keeps w.xleft, and neither routine clears, so
  // both stay visible.
  w.xleft2 = w.clientw / 2 + w.xleft0;
  drawboreholeip(w, hwnd, w.levels2, w.xleft2, 1);
}

// ---- 3. the value ranges and levels --------------------------------------------------------------

// Steps shared by the resistivity displays: the range of the measured values
// widened by the model of the iteration the user picks, as conductivity when
// that is shown. False when the user cancelled the iteration dialog: the
// command then ends.
bool resistivityrange(DisplayWindowState& w, plat::Window hwnd, float& lo, float& hi) {
  dispset.contourtype = 0;
  lo = rminmax(w.mdata, w.obsres.data(), hi);
  // The measured values stand in for the calculated ones until an iteration has been read, so a
  // data set without a model still has something to draw.
  std::copy_n(w.obsres.begin(), w.mdata, w.calcres.begin());
  if (w.geom.nlayers > 0) {
    w.iterreq = 0;
    // Iteration 0 makes the reader ask the user. The model offset below is taken after the call
    // because the reader may also change the series shown.
    w.iteration = readresistivity(w, hwnd, 0);
    if (w.itercancel) return false;
    w.secmin = rminmax(w.geom.nblocks, w.modelres.data() + modelshown(w), w.secmax);
    hi = std::max(hi, w.secmax);
    lo = std::min(lo, w.secmin);
  }
  if (w.conductivity == 1) {
    // The reciprocal turns the order round, so the two ends change places: 10 to 100 becomes 0.01
    // to 0.1. Both are worked out before either is stored, as lo is needed for the new hi.
    const float a = 1.0f / hi, b = 1.0f / lo;
    lo = a;
    hi = b;
  }
  return true;
}

// The levels of the difference pseudosection (levelsdiff) for the misfit
// values; false when the user cancelled (ncontour is then 0).
bool differencelevels(DisplayWindowState& w, plat::Window hwnd, const float* misfit, bool ip) {
  // Runs after chooselevels and replaces the w.ncontour set there by the number of colour classes,
  // so the main levels are then drawn with that count too. It writes through w.hdc and must be
  // called while the command holds the device context.
  DifferenceRange range;
  const int n = choosedifferencelevels(hwnd, w.hdc, w.lineh, misfit, w.mdata, ip, w.levelsdiff, &range);
  w.diffmin = range.min;
  w.diffmax = range.max;
  w.texty = range.texty;
  w.ncontour = n > 0 ? nclasses(dispset.colourmode) : 0;
  return n > 0;
}

// The section layout of the surface displays.
void surfacelayout(DisplayWindowState& w) {
  // The index needs at least one datum, which showsectionscommand makes sure of before it enters a
  // surface display. The depth drawn is the larger of the last datum and the last model block.
  w.zplot = w.zdatum[static_cast<size_t>(w.mdata - 1)];
  const int nb = w.geom.nblocks;
  if (nb > 0) w.zplot = std::max(w.zplot, w.zblock[static_cast<size_t>(nb - 1)]);
  w.xleft = w.xleft0;
  w.ytitle = 5.0f * static_cast<float>(w.lineh);
}

// ---- 4. the displays of the commands -------------------------------------------------------------

void resistivitydisplay(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  if (w.array2 == 0 && w.gawarn == 1 && w.ndisp > 1) {
    plat::messagebox(hwnd,
                     "This data set has a general array data\nformat with a sub-array type of 0. In\nsome cases, the "
                     "apparent resistivity\npseudosection might not be displayed\ncorrectly. If this happens, set the "
                     "number\nof sections to be displayed to 1.",
                     "Message", kInfoBox);
    // Clearing the flag makes the message appear once, not at every display.
    w.gawarn = 0;
  }
  float lo = 0, hi = 0;
  if (!resistivityrange(w, hwnd, lo, hi)) return;
  // The result is kept and tested further down, so that the title is formed even when the user
  // cancels the levels.
  const bool chosen = chooselevels(w, hwnd, lo, hi, w.levels);
  std::snprintf(w.titleline, sizeof w.titleline, "%s", w.datatitle);
  if (w.tindex > 0) {
    // The index counts from 0 and the text from 1, so tindex 1 reads "Time series 2". The first
    // series, index 0, gets no suffix. The length given to strncat leaves one byte for the closing
    // zero, so a long title is cut and not overrun.
    const std::string suffix = strf(" - Time series %d", w.tindex + 1);
    std::strncat(w.titleline, suffix.c_str(), sizeof w.titleline - std::strlen(w.titleline) - 1);
  }
  if (!chosen) return;
  // The second dialog is needed only for a difference section, which the topography display does
  // not have. The misfits are read at the offset of the series shown.
  if (cmd == kCmdShowSections && w.difftype == 1 && !differencelevels(w, hwnd, w.misfit.data() + datashown(w), false))
    return;
  surfacelayout(w);
  if (cmd == kCmdShowSections) drawresistivity(w, hwnd);
  else drawtopography(w, hwnd, false);
  w.dispkind = cmd;
}

void ipdisplay(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  // The contour type is 1 while the IP dialogs and drawing run. Both ways out set it back to 0, so
  // that later resistivity dialogs do not find the IP setting.
  dispset.contourtype = 1;
  float hi = 0, lo = rminmax(w.mdata, w.obsip.data(), hi);
  std::copy_n(w.obsip.begin(), w.mdata, w.calcip.begin());
  if (w.geom.nlayers > 0) {
    w.iterreq = 0;
    w.iteration = readipvalues(w, hwnd, 0, &w.rmsshown, &w.rmsfirst);
    if (w.itercancel) {
      dispset.contourtype = 0;
      return;
    }
    widenrange(lo, hi, w.modelip.data() + modelshown(w), w.geom.nblocks);
    for (int i = 0; i < w.niter; ++i)
      tracelogf(traceflag, "%d rmsip %.6f\n", i, static_cast<double>(w.rmsipiter[static_cast<size_t>(i)]));
    tracelogf(traceflag, "%d rms %.6f %.6f\n", w.iteration, static_cast<double>(w.rmsshown),
              static_cast<double>(w.rmsfirst));
  }
  // Has to follow the extraction, which may change the series, and come before the drawing, which
  // reads the copies.
  ipcopies(w, datashown(w), modelshown(w));
  // The difference levels are asked for after the main levels have been accepted. Cancelling
  // either dialog skips the drawing but still reaches the reset of the contour type below.
  const bool chosen = chooselevels(w, hwnd, lo, hi, w.levels) &&
                      !(cmd == kCmdShowSections && w.difftype == 1 && !differencelevels(w, hwnd, w.misfit.data(), true));
  if (chosen) {
    surfacelayout(w);
    if (cmd == kCmdShowSections) drawip(w, hwnd);
    else drawtopography(w, hwnd, true);
    w.dispkind = cmd;
  }
  dispset.contourtype = 0;
}

void bothdisplay(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  plat::messagebox(hwnd,
                   "The model resistivity and IP sections will be displayed.\nIf the 2 sections do not fit into the "
                   "screen, please\nreduce the vertical display scaling factor.",
                   "Message", kWarnBox);
  w.xleft = w.charw * 8 + 4;
  // The two model sections are drawn as a normal display, so a difference display chosen earlier
  // is switched off here and stays off.
  w.difftype = 0;
  dispset.contourtype = 0;
  w.ytitle = 5.0f * static_cast<float>(w.lineh);
  float lo = 0, hi = 0;
  if (!resistivityrange(w, hwnd, lo, hi) || !chooselevels(w, hwnd, lo, hi, w.levels)) return;

  dispset.contourtype = 1;
  lo = rminmax(w.mdata, w.obsip.data(), hi);
  std::copy_n(w.obsip.begin(), w.mdata, w.calcip.begin());
  if (w.geom.nlayers > 0) {
    w.iterreq = static_cast<float>(w.iteration);
    // The iteration picked for resistivity is passed on, so both sections show the same one and a
    // number above 0 raises no second question. The RMS errors go to the rmsip fields and leave
    // those of the resistivity section alone.
    w.iteration = readipvalues(w, hwnd, w.iteration, &w.rmsipshown, &w.rmsipfirst);
    widenrange(lo, hi, w.modelip.data() + modelshown(w), w.geom.nblocks);
  }
  ipcopies(w, 0, 0);
  // Removes the resistivity range lines before the IP ones are written at the same place. The IP
  // levels go to levels2, so the resistivity levels survive for this drawing and for later
  // redraws.
  clearpaint(hwnd);
  const bool chosen = chooselevels(w, hwnd, lo, hi, w.levels2);
  if (chosen) {
    clearpaint(hwnd);
    if (cmd == kCmdShowSections) {
      drawbothresistivity(w, hwnd);
      w.dispkind = cmd;
      drawbothip(w, hwnd);
    } else {
      drawbothtopography(w, hwnd);
    }
  }
  dispset.contourtype = 0;
}

// The cross-borehole displays: the model section, resistivity or IP, or both side by side.
bool boreholeresistivitylevels(DisplayWindowState& w, plat::Window hwnd, const char* what) {
  std::copy_n(w.obsres.begin(), w.mdata, w.calcres.begin());
  // dispmin and dispmax serve when there is no model. With one, its range replaces them and is not
  // merged with them, unlike the surface displays, which widen the range of the data.
  float lo = w.dispmin, hi = w.dispmax;
  if (w.geom.nlayers > 0) {
    w.iterreq = 0;
    w.iteration = readresistivity(w, hwnd, 0);
    if (w.itercancel) return false;
    lo = rminmax(w.geom.nblocks, w.modelres.data() + modelshown(w), hi);
  }
  if (w.conductivity == 1) {
    const float a = 1.0f / hi, b = 1.0f / lo;
    lo = a;
    hi = b;
  }
  return chooselevels(w, hwnd, lo, hi, w.levels, what);
}

// The IP model of the iteration (0: the user picks it); its levels always
// from the dialog for values that reach zero or below.
bool boreholeiplevels(DisplayWindowState& w, plat::Window hwnd, int iteration, float* levels, const char* what) {
  dispset.contourtype = 1;
  std::copy_n(w.obsip.begin(), w.mdata, w.calcip.begin());
  float lo = w.dispmin, hi = w.dispmax;
  if (w.geom.nlayers > 0) {
    w.iterreq = static_cast<float>(iteration);
    w.iteration = readipvalues(w, hwnd, iteration, &w.rmsipbore, &w.rmsipfirst);
    if (w.itercancel) return false;
    lo = rminmax(w.geom.nblocks, w.modelip.data() + modelshown(w), hi);
  }
  ipcopies(w, 0, 0);
  // The text on the screen gives the true minimum, while the dialog starts from -0.001: for a
  // model from 2.5 to 40 the lines show 2.50 and 40.00 and the dialog gets -0.001 to 40.
  rangelines(w, w.hdc, 2, 2, hi, lo, what);
  dispset.contmin = -0.001f;
  dispset.contmax = hi;
  w.ncontour = choosecontour(-0.001f, hi, levels, dispset.colourmode, hwnd);
  return w.ncontour >= 1;
}

// The side-by-side display halves the scale. It halves the scale it was
// given, not one it halved before, so that a repeat draws the same section.
void halveboreholescale(DisplayWindowState& w) {
  // An xscale equal to the last halved value was left by this routine, so the full scale is kept.
  // Scale 2 gives 1, and a repeat finds 1 and gives 1 again. A scale newly set to 3 differs,
  // becomes the full scale and gives 1.5.
  if (!(w.bhhalfscale > 0 && w.xscale == w.bhhalfscale)) w.bhfullscale = w.xscale;
  w.xscale = w.bhfullscale * 0.5f;
  w.ytop = 5 * w.lineh;
  w.bhxscale = w.xscale;
  const float room = static_cast<float>(w.clienth - 16 * w.lineh + 16);
  // Shrinks both scales alike until the depth fits. A client height of 600 and lines of 16 leave
  // 360; a depth of 50 at scale 8 would need 400, so the scale becomes 7.2.
  if ((w.zplot - w.bhz0) * w.bhxscale > room) w.bhxscale = w.xscale = room / (w.zplot - w.bhz0);
  // Stored after the fit to the window, because the test at the top compares xscale with the value
  // finally used.
  w.bhhalfscale = w.xscale;
  w.xleft = w.xleft0;
}

void boreholedisplay(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  if (w.niter <= 0 || w.geom.nblocks <= 0) {
    plat::messagebox(hwnd, "Hello, there is no inversion model to display!", "Message", kWarnBox);
    return;
  }
  dispset.contourtype = 0;
  if (showsip(w)) {
    if (!boreholeiplevels(w, hwnd, 0, w.levels, "")) return;
    w.conductivity = 0;
    clearpaint(hwnd);
    drawboreholeip(w, hwnd, w.levels, w.xleft, 0);
  } else if (showsboth(w)) {
    // Sets the scale, the top and the left edge that drawboreholeboth relies on, so it comes
    // before any drawing.
    halveboreholescale(w);
    if (!boreholeresistivitylevels(w, hwnd, "resistivity ")) return;
    clearpaint(hwnd);
    // Takes the iteration the resistivity step has just stored, so the user picks once for both
    // models. The window is cleared before and after, since each step writes its range lines at
    // the same corner.
    if (!boreholeiplevels(w, hwnd, w.iteration, w.levels2, "I.P. ")) return;
    clearpaint(hwnd);
    drawboreholeboth(w, hwnd);
  } else {
    if (!boreholeresistivitylevels(w, hwnd, "")) return;
    clearpaint(hwnd);
    drawboreholeresistivity(w, hwnd);
  }
  w.dispkind = cmd;
}

}  // namespace

// ---- 5. entries ----------------------------------------------------------------------------------

int showsectionscommand(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  w.curcmd = cmd;
  // Tested before dispkind changes and the window is cleared, so a refused command leaves the
  // picture and the redraw state alone.
  if (cmd == kCmdShowTopography && !hastopography(w)) {
    notopography(hwnd);
    return 0;
  }
  w.dispkind = cmd;
  clearpaint(hwnd);
  // The device context is held just for this call. The displays may return early on a cancel but
  // come back here, so it is released on each path and w.hdc does not keep a dead handle.
  w.hdc = plat::getdc(hwnd);
  w.ncontour = nclasses(dispset.colourmode);
  if (w.xborehole) boreholedisplay(w, hwnd, cmd);
  else if (w.mdata <= 0) plat::messagebox(hwnd, "Hello, there is no data to display!", "Message", kWarnBox);
  else if (showsip(w)) ipdisplay(w, hwnd, cmd);
  else if (showsboth(w)) bothdisplay(w, hwnd, cmd);
  else resistivitydisplay(w, hwnd, cmd);
  plat::releasedc(hwnd, w.hdc);
  w.hdc = nullptr;
  return 0;
}

void redrawsections(DisplayWindowState& w, plat::Window hwnd) {
  if (w.ntimes >= 2) {
    // A time-lapse file's keys only step the iteration or series.
    if (!w.xborehole && !(dispset.ipdisplay != 0 && hasip(w))) clearpaint(hwnd);
    return;
  }
  // The readers take 0 as a request to ask the user, which a redraw must not do, so the iteration
  // is at least 1: an iterreq of 0 becomes 1.
  const int asked = std::max(1, iround(w.iterreq));
  const bool sections = w.dispkind == kCmdShowSections;
  if (w.xborehole) {
    if (showsip(w)) {
      w.iteration = readipvalues(w, hwnd, asked, &w.rmsipbore, &w.rmsipfirst);
      ipcopies(w, 0, 0);
      w.conductivity = 0;
      clearpaint(hwnd);
      drawboreholeip(w, hwnd, w.levels, w.xleft, 0);
    } else if (showsboth(w)) {
      w.iteration = readresistivity(w, hwnd, asked);
      // Reads the IP values for the iteration the resistivity reader returned, not the one asked
      // for, so the two sections cannot differ.
      w.iteration = readipvalues(w, hwnd, w.iteration, &w.rmsipbore, &w.rmsipfirst);
      ipcopies(w, 0, 0);
      clearpaint(hwnd);
      drawboreholeboth(w, hwnd);
    } else {
      w.iteration = readresistivity(w, hwnd, asked);
      clearpaint(hwnd);
      drawboreholeresistivity(w, hwnd);
    }
    return;
  }
  if (showsip(w)) {
    w.iteration = readipvalues(w, hwnd, asked, &w.rmsshown, &w.rmsfirst);
    ipcopies(w, datashown(w), modelshown(w));
    if (sections) drawip(w, hwnd);
    else drawtopography(w, hwnd, true);
  } else if (showsboth(w)) {
    w.iteration = readresistivity(w, hwnd, asked);
    // The sections are drawn one by one, the resistivity section first because it sets the row and
    // flags for the IP section. With topography nothing is drawn until both models are read, as
    // drawbothtopography clears the window and draws the two together.
    if (sections) {
      clearpaint(hwnd);
      drawbothresistivity(w, hwnd);
    }
    w.iteration = readipvalues(w, hwnd, w.iteration, &w.rmsipshown, &w.rmsipfirst);
    ipcopies(w, 0, 0);
    if (sections) drawbothip(w, hwnd);
    else drawbothtopography(w, hwnd);
  } else {
    w.iteration = readresistivity(w, hwnd, asked);
    if (sections) drawresistivity(w, hwnd);
    else drawtopography(w, hwnd, false);
  }
}
