// The records the Display Sections Window hands plotsections, plotst,
// plotmodsec and plotsectionsbor4, and its iteration extraction.
#include "display/sectionrecords.h"

#include <algorithm>
#include <vector>

#include "data/numeric.h"
#include "data/textscan.h"
#include "display/rangelevels.h"
#include "display/sectiondrawers.h"
#include "display/topomodel.h"
#include "draw/draw.h"
#include "platform/draw.h"
#include "state/mainframe.h"

namespace {

plat::Font fixedfont() { return plat::stockfont(plat::StockFont::systemfixed); }

}  // namespace

// A count of zero or below gives empty labels. The result owns its vectors, so a caller that
// passes their data pointers on must keep it until the drawer returns.
RowLabels rowlabels(const float* nfactor, const int* spacing, int count) {
  RowLabels r;
  const size_t n = static_cast<size_t>(std::max(count, 0));
  r.n.resize(n);
  r.a.resize(n);
  for (size_t i = 0; i < n; ++i) {
    r.n[i] = iround(nfactor[i]);
    r.a[i] = static_cast<float>(spacing[i]);
  }
  return r;
}

int drawsurfacesections(DisplayWindowState& w, plat::Window hwnd, const SurfaceCall& c, DataPart part) {
  // The forward data come first in the arrays and the reverse data follow. With 60 forward data on
  // 6 levels, the reverse part starts at datum 60 and row 6. Per-datum pointers below move by
  // first and the row counts by row0; mixing the two would pair data with the wrong rows.
  size_t first = 0;
  int count = w.mdata, row0 = 0, rows = w.nlev;
  if (part == DataPart::forward) {
    count = w.ndatafwd;
    rows = w.nlevfwd;
  } else if (part == DataPart::reverse) {
    first = static_cast<size_t>(w.ndatafwd);
    count = w.ndatarev;
    row0 = w.nlevfwd;
    rows = w.nlevrev;
  }
  const RowLabels labels = rowlabels(w.nfactor.data() + first, w.ispac.data() + first, count);
  // Chooses the coordinates of the model: xbc and zbc for the block display, xblock and zblock for
  // the contoured one. The number of blocks is the same for both.
  const bool blocks = dispset.modeldisplay != 0;
  SectionSet s;
  s.kind = w.difftype != 0 ? kDifferenceDisplay : kNormalDisplay;
  for (int k = 0; k < 3; ++k) s.shown[k] = c.shown[k];
  s.ndisp = c.nsections;
  s.top = c.top;
  s.left = w.xleft;
  s.clientwidth = w.clientw;
  s.charwidth = w.charw;
  s.charheight = w.lineh;
  s.xspac = w.xscale;
  s.vexag = w.vscaleinv;
  s.depthextent = w.zplot;
  s.title = w.titleline;
  s.contlines = dispset.contlines;
  s.mode = w.dispopt;
  s.markdata = w.showdots;
  s.conductivity = c.conductivity;
  s.abserr = abserror;
  s.iptype = c.iptype;
  s.ipunit = w.ipunit;
  s.errvalue = c.errvalue;
  s.errvalue1 = c.errvalue1;
  s.iteration = w.iteration;
  s.colourmode = dispset.colourmode;
  // This count comes from the last level dialog. differencelevels sets it to the number of colour
  // classes, so levels and levels2 must both be filled that far for a difference display.
  s.nlevels = w.ncontour;
  s.levels = c.levels;
  s.levels2 = w.levelsdiff;
  s.xelec = c.xline;
  s.nelectrodes = w.nelec;
  s.xfirst = w.xfirst;
  s.spacing = w.unitspac;
  s.arraytype = w.earray;
  s.ndata = count;
  s.datx = w.xdatum.data() + first;
  s.datdepth = w.zdatum.data() + first;
  s.nrows = rows;
  s.rowcount = w.nperlev.data() + row0;
  // The pointers in c already stand at the series shown, and the direction is added on top: series
  // 1 of 100 data with first = 60 reads from value 160. The datum positions above take first
  // alone, as all series share them.
  s.measured = c.measured + first;
  s.calculated = c.calculated + first;
  s.diffvalues = c.misfit + first;
  s.nfactor = labels.n.data();
  s.afactor = labels.a.data();
  s.pseudokind = w.showpdepth != 0 ? kPseudoDepth : kPseudoRows;
  s.modelx = blocks ? w.xbc.data() : w.xblock.data();
  s.modeldepth = blocks ? w.zbc.data() : w.zblock.data();
  s.blocksperlayer = w.geom.nblay.data();
  s.nlayers = w.geom.nlayers;
  s.nmodel = w.geom.nblocks;
  // No direction offset here, because one model belongs to both directions; the caller has already
  // chosen the series.
  s.model = c.model;
  s.linex = w.levx;
  s.linedepth = w.levz;
  s.nline = 0;
  s.hwnd = hwnd;
  s.hdc = w.hdc;
  s.brushes = dispset.brushes;
  s.pens = dispset.pens;
  s.textfont = dispset.textfont;
  s.exitfont = fixedfont();
  return displaydrawers.plotsections(s);
}

int drawtoposection(DisplayWindowState& w, plat::Window hwnd, const TopoCall& c) {
  // plotst fits the scale it is handed to the true length of the line; the
  // window keeps its own, so that every redraw starts from the same scale
  // and draws the same section.
  float xscale = w.xscale;
  // Declared in this scope so that the table still exists when plotst runs at the end.
  std::vector<float> distortion;
  TopoModel m;
  formtopomodel(displaytopotables(w, distortion), c.values, m);
  // Comes after formtopomodel so that the caller's flag replaces the one already in m. With a null
  // pointer the flag from formtopomodel stays.
  if (c.transformed) m.transformed = c.transformed;
  m.maintitle = w.titleline;
  m.errvalue = c.errvalue;
  m.iteration = w.iteration;
  m.iptype = c.iptype;
  m.ipunit = w.ipunit;
  m.conductivity = c.conductivity;
  m.info = c.info;
  m.markpoints = w.showdots;
  m.nlevels = w.ncontour;
  m.levels = c.levels;
  m.top = c.top;
  m.xscale = &xscale;
  m.vexag = w.vscaleinv;
  m.charwidth = w.charw;
  m.charheight = w.lineh;
  m.clientwidth = w.clientw;
  m.clientheight = c.clientheight;
  // plotst reports the row below the section straight into the window, where drawbothtopography
  // reads it to place the second section.
  m.nexty = &w.ybottom;
  m.hwnd = hwnd;
  m.hdc = w.hdc;
  return displaydrawers.plotst(m);
}

void drawboreholesection(DisplayWindowState& w, plat::Window hwnd, const BoreholeCall& c) {
  const ModelGeometry& g = w.geom;
  if (dispset.modeldisplay == 0) {
    // The contoured section runs through the block centres, each the mean of its four corners.
    for (int b = 0; b < g.nblocks; ++b) {
      // The corners of a block lie side by side, four to a block, so block 2 uses entries 8 to 11.
      // Corners at x 0, 2, 2 and 0 give a centre of 1. The centres overwrite the window's xblock
      // and zblock at each contoured drawing.
      const size_t at = 4 * static_cast<size_t>(b), k = static_cast<size_t>(b);
      w.xblock[k] = 0.25f * (w.xcorn4[at] + w.xcorn4[at + 1] + w.xcorn4[at + 2] + w.xcorn4[at + 3]);
      w.zblock[k] = 0.25f * (w.zcorn4[at] + w.zcorn4[at + 1] + w.zcorn4[at + 2] + w.zcorn4[at + 3]);
    }
    ContourBoreholeSection s;
    s.title = w.titleline;
    s.caption = c.unittext;
    s.contlines = dispset.contlines;
    s.layout = c.second ? 2 : 1;
    s.iteration = w.iteration;
    s.misfit = c.errvalue;
    s.percent = c.iptype != 0 ? 1 : 0;
    s.conductivity = c.conductivity;
    s.nsurface = w.nsurf;
    s.sx = w.xsurf.data();
    s.sz = w.zsurf.data();
    s.sdist = w.xsurf0.data();
    s.nboreholes = w.nbore;
    s.heads = w.bhtop.data();
    s.nbelec = w.nbe.data();
    s.bx = w.xbh.data();
    s.bxtopo = w.xbh.data();
    s.bz = w.zbh.data();
    s.topography = w.tflag;
    s.refelev = w.topoc2;
    s.hscale = w.xscale;
    s.vscale = w.bhxscale;
    s.xmin = w.bhx0;
    s.xmax = w.bhx1;
    s.zmin = w.bhz0;
    s.zmax = w.zplot;
    s.top = w.ytop;
    s.left = c.left;
    s.nrows = g.nlayers;
    // Takes the blocks as evenly spread over the layers: 120 blocks in 10 layers give 12 columns.
    // The test keeps a model without layers from dividing by zero.
    s.ncols = g.nlayers > 0 ? g.nblocks / g.nlayers : 0;
    s.cx = w.xblock.data();
    s.cz = w.zblock.data();
    s.values = c.values;
    s.nlevels = w.ncontour;
    s.levels = c.levels;
    s.colourmode = dispset.colourmode;
    s.xfirst = w.xfirst;
    s.spacing = w.unitspac;
    s.hwnd = hwnd;
    s.hdc = w.hdc;
    s.brushes = dispset.brushes;
    s.pens = dispset.pens;
    displaydrawers.plotmodsec(s);
    // The contoured display ends here, and w.ybottom keeps the value the caller set. The block
    // display below hands its address to the drawer instead.
    return;
  }
  BoreholeSection b;
  // A reference into b, so filling q fills the section that b carries to the drawer.
  QuadSection& q = b.section;
  q.abserr = abserror;
  q.centring = c.second ? kBarTwoRows : kBarCentred;
  q.electrodes[0] = {w.nsurf, w.xsurf.data(), w.zsurf.data()};
  q.corners = 4;
  q.title = w.titleline;
  q.plainerror = c.iptype != 0 ? 1 : 0;
  q.iteration = w.iteration;
  q.rms = c.errvalue;
  q.caption = c.sectiontitle;
  q.unittext = c.unittext;
  q.conductivity = c.conductivity;
  q.nlevels = w.ncontour;
  q.levels = c.levels;
  q.values = c.values;
  q.xfirst = w.xfirst;
  q.spacing = w.unitspac;
  q.nlayers = g.nlayers;
  q.blocksperlayer = g.nblay.data();
  q.nblocks = g.nblocks;
  q.cornerx = w.xcorn4.data();
  q.cornerz = w.zcorn4.data();
  q.left = c.left;
  q.top = w.ytop;
  q.scale = w.xscale;
  // Fixed at 1, whereas the surface sections take the window's own factor, vscaleinv.
  q.vexag = 1.0f;
  q.hwnd = hwnd;
  q.hdc = w.hdc;
  q.brushes = dispset.brushes;
  q.pens = dispset.pens;
  // Any nonzero flag is passed on as 1; the contoured section above gets the flag unchanged.
  b.topography = w.tflag != 0 ? 1 : 0;
  b.zref = w.topoc2;
  b.labelx = w.xsurf0.data();
  b.nboreholes = w.nbore;
  b.headelectrode = w.bhtop.data();
  b.perborehole = w.nbe.data();
  b.boreholex = w.xbh.data();
  b.boreholextopo = w.xbh.data();
  b.boreholez = w.zbh.data();
  displaydrawers.plotsectionsbor4(b, &w.ybottom);
}

namespace {

int extract(DisplayWindowState& w, plat::Window hwnd, int iteration, int diffmode, const IterStores& st,
            IterOutputs& out) {
  // The cancel flag lives in the window, where the commands test it after the call. The series
  // index is handed over by value and by address, so it may be different on return, and offsets
  // from datashown or modelshown must be taken afterwards.
  out.cancelled = &w.itercancel;
  return readiter(w.nit2, w.seqinv, w.archieexp, w.itslots, w.tindex, w.ntimes, &w.tindex, diffmode, iteration, st,
                  out, hwnd);
}

// The record holds bare pointers, so the vectors must be the window's own and keep their size
// until readiter returns; a temporary would leave the pointers dangling.
IterStores stores(DisplayWindowState& w, const std::vector<float>& model, const std::vector<float>& calc,
                  const std::vector<float>& measured, const std::vector<float>& rms) {
  IterStores st;
  st.model = model.data();
  st.calculated = calc.data();
  st.ld = w.maxdata;
  st.nblocks = w.geom.nblocks;
  st.ndata = w.mdata;
  st.niter = w.niter;
  st.measured = measured.data();
  st.itermisfit = rms.data();
  return st;
}

}  // namespace

int readresistivity(DisplayWindowState& w, plat::Window hwnd, int iteration) {
  const IterStores st = stores(w, w.modeliter, w.caliter, w.obsres, w.rmsiter);
  IterOutputs out;
  // These three arrays are shared with readipvalues, so they hold the results of whichever reader
  // ran last.
  out.desaturation = w.desat.data();
  out.ratio = w.ratio100.data();
  out.change = w.pctchange.data();
  out.model = w.modelres.data();
  out.calculated = w.calcres.data();
  out.misfit = w.misfit.data();
  out.itermisfit = &w.rmsshown;
  out.refmisfit = &w.rmsfirst;
  return extract(w, hwnd, iteration, 0, st, out);
}

// The caller chooses where the RMS errors go: the single IP display uses the main pair, while the
// combined and borehole displays use IP fields so that the resistivity errors stay. Without
// ipmisfit the misfits in w.misfit are overwritten.
int readipvalues(DisplayWindowState& w, plat::Window hwnd, int iteration, float* rms, float* rmsref, float* ipmisfit) {
  const IterStores st = stores(w, w.modelipiter, w.calipiter, w.obsip, w.rmsipiter);
  IterOutputs out;
  out.desaturation = w.desat.data();
  out.ratio = w.ratio100.data();
  out.change = w.pctchange.data();
  out.model = w.modelip.data();
  out.calculated = w.calcip.data();
  out.misfit = ipmisfit ? ipmisfit : w.misfit.data();
  out.itermisfit = rms;
  out.refmisfit = rmsref;
  return extract(w, hwnd, iteration, w.iptype, st, out);
}

void rangelines(const TextRows& t, int x, int y, float vmax, float vmin, const char* what) {
  *t.texty = y;
  plat::textout(t.hdc, x, *t.texty, strf("Maximum %svalue %.2f", what, static_cast<double>(vmax)).c_str());
  *t.texty += t.lineh;
  plat::textout(t.hdc, x, *t.texty, strf("Minimum %svalue %.2f", what, static_cast<double>(vmin)).c_str());
  *t.texty += t.lineh;
}

void rangelines(DisplayWindowState& w, plat::Dc hdc, int x, int y, float vmax, float vmin, const char* what) {
  rangelines(TextRows{hdc, w.lineh, &w.texty}, x, y, vmax, vmin, what);
}

// Both factors are widened before they are multiplied, so a large product does not overflow an
// int. Series 2 with 100 data starts at 200. The index must not be negative, since the cast would
// turn it into a huge offset.
size_t datashown(const DisplayWindowState& w) { return static_cast<size_t>(w.tindex) * static_cast<size_t>(w.mdata); }
size_t modelshown(const DisplayWindowState& w) {
  return static_cast<size_t>(w.tindex) * static_cast<size_t>(w.geom.nblocks);
}

// The range can grow but not shrink: 5 to 50 with values from 2 to 40 becomes 2 to 50. With no
// values it stays as it is.
void widenrange(float& lo, float& hi, const float* v, int n) {
  if (n <= 0) return;
  float vmax = 0;
  const float vmin = rminmax(n, v, vmax);
  lo = std::min(lo, vmin);
  hi = std::max(hi, vmax);
}

int chooselevels(const TextRows& t, plat::Window hwnd, float lo, float hi, float* levels, const char* what) {
  // The range goes into the shared settings before the dialog opens, so the contour dialogs work
  // with the same two numbers that are shown on the screen.
  dispset.contmin = lo;
  dispset.contmax = hi;
  rangelines(t, 2, 2, hi, lo, what);
  return choosecontour(lo, hi, levels, dispset.colourmode, hwnd);
}

bool chooselevels(DisplayWindowState& w, plat::Window hwnd, float lo, float hi, float* levels, const char* what) {
  // The count is stored on a cancel too, as 0, so a caller has to stop on false and not go on to
  // draw with it.
  w.ncontour = chooselevels(TextRows{w.hdc, w.lineh, &w.texty}, hwnd, lo, hi, levels, what);
  return w.ncontour > 0;
}
