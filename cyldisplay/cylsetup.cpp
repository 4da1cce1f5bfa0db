// Results set-up and layout of the Cylindrical Sections Window.
//
// Sections: 1 measures and the model layout, 2 plotting positions and the
// vertical scale, 3 the set-up by kind of file, 4 the layout.
#include "cyldisplay/cylsetup.h"

#include <algorithm>
#include <cstdio>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/pseudodepth.h"
#include "data/survey.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "settings/dialogs.h"
#include "sip/cylmodel.h"

namespace {

// ---- 1. measures and the model layout ------------------------------------------------------------

void standardmargins(CylWindowState& w) {
  w.leftmargin = w.leftmargin0 = 8 * w.charw + 4;
  w.rightmargin = 2 * w.charw;
}

// The general array keeps its boundaries in metres: as fractional electrode
// numbers along the electrodes sorted by x (eleccx holds them last to first).
float fractionalelectrode(const CylDisplayState& r, float x) {
  const int n = r.iss;
  const auto at = [&](int k) { return r.eleccx[static_cast<size_t>(n - k)]; };  // electrode k, 1-based
  if (n < 2 || x <= at(1)) return 1.0f;
  for (int k = 1; k < n; ++k)
    if (x < at(k + 1)) {
      const float span = at(k + 1) - at(k);
      return static_cast<float>(k) + (span > 0 ? (x - at(k)) / span : 0.0f);
    }
  return static_cast<float>(n);
}

// ---- 2. plotting positions and the vertical scale ------------------------------------------------

float pixelsperspacing(CylWindowState& w, plat::Window hwnd) {
  const CylDisplayState& r = w.res;
  SectionScale sc;
  const float px = calxspac(0, r.earray, r.earray2, r.eleccx.data(), r.unitspac, r.iss, w.leftmargin, w.rightmargin,
                            sc, hwnd, w.hdc);
  w.xspac = sc.xspac;
  w.xlength = static_cast<float>(sc.xlength);
  return px;
}

// The refusal of a model whose blocks are not those its electrodes make.
void blocksdonotfit(plat::Window hwnd) {
  msgbeep();
  plat::messagebox(hwnd,
                   "The model blocks in this file do not fit its electrodes.\n"
                   "The inversion output file might have been accidently altered.\n",
                   "File Format Error", plat::kMbOk | plat::kMbIconWarning);
}

// Plotting positions of data and blocks, the deepest point and the corners
// of the display cells. Result: false when the block layout was refused (it
// is then dropped).
bool positions(CylWindowState& w, plat::Window hwnd) {
  CylDisplayState& r = w.res;
  cylgeometry(w);
  ModelGeometry& g = w.geom;
  if (g.nlayers > 0) {
    int64_t ncells = 0, nrects = 0;
    if (checkblockgeometry(g, r.iss, r.earray, &ncells, &nrects) != 0 || nrects != r.nblocks) {
      blocksdonotfit(hwnd);
      r.nlayers = g.nlayers = 0;
      r.nblocks = g.nblocks = 0;
    }
  }
  setpsdepth(r.psdepth.data(), r.iss, g.stride, g.zd.data(), r.unitspac, r.mdata, r.datpos.data(), r.earray,
             r.earray2, r.datspac.data(), r.nfac.data(), g.nlayers, g.nblay.data(), r.xfirst, w.datx.data(),
             w.daty.data(), w.blkx.data(), w.blkz.data(), g.xblock.data(), g.xblockf.data(), r.eleccx.data(),
             w.dipfac);
  w.maxdepth = w.daty[static_cast<size_t>(r.mdata - 1)];
  if (g.nlayers > 0 && r.nblocks > 0) w.maxdepth = std::max(w.maxdepth, w.blkz[static_cast<size_t>(r.nblocks - 1)]);
  if (g.nlayers > 0)
    setblockxz(w.blkcornx.data(), w.blkcornz.data(), w.blkedgex.data(), w.blkedgez.data(), g, r.iss, r.earray);
  return g.nlayers > 0;
}

// Plotting positions of the data of a cylinder file and its deepest point.
// The pseudosections unroll the ring: electrode e, at the angle
// 2 pi (e - 1) / iss, stands e - 1 unit spacings from the first, and a datum
// whose electrodes pass the last one goes on past it. The rings of the model
// are no layers under a line, so no block gets a position here.
void cylinderdatapositions(CylWindowState& w) {
  const CylDisplayState& r = w.res;
  setpsdepth(r.psdepth.data(), r.iss, 0, r.layerdepth.data(), r.unitspac, r.mdata, r.datpos.data(), r.earray,
             r.earray2, r.datspac.data(), r.nfac.data(), 0, nullptr, r.xfirst, w.datx.data(), w.daty.data(),
             w.blkx.data(), w.blkz.data(), nullptr, nullptr, r.eleccx.data(), w.dipfac);
  w.maxdepth = w.daty[static_cast<size_t>(r.mdata - 1)];
}

// A cylinder model is the ring layout of its electrodes: 2 iss blocks in
// every ring, two per electrode interval. A file whose model is anything
// else (or more than the window's tables hold) would have the sections
// read blocks the file does not have.
bool ringlayout(const CylWindowState& w, int nringblk) {
  const CylDisplayState& r = w.res;
  const int64_t blocks = int64_t{nringblk} * r.nlayers;
  if (r.iss < 1 || r.iss > r.cap.maxelec || blocks != r.nblocks || blocks > r.maxdata) return false;
  if (8 * static_cast<size_t>(blocks) > w.cylpolyy.size() || static_cast<size_t>(blocks) > w.cylnvert.size())
    return false;
  for (int l = 0; l < r.nlayers; ++l)
    if (r.layerblk[static_cast<size_t>(l)] != nringblk) return false;
  return true;
}


// ---- 3. the set-up by kind of file ---------------------------------------------------------------

void setflags(CylWindowState& w, SectionFlags f, int ndisp) {
  w.secflags = f;
  w.ndisp = ndisp;
}

void boreholesetup(CylWindowState& w, plat::Window hwnd, int leftchars) {
  CylDisplayState& r = w.res;
  if (w.status != 0 || r.nitfile <= 0) {
    r.mdata = 0;
    return;
  }
  setflags(w, {0, 0, 1}, 1);
  dispset.modeldisplay = 1;
  w.dipfac = r.dipolefac / r.unitspac;
  w.leftmargin = w.leftmargin0 = leftchars * w.charw + 4;
  w.rightmargin = 2 * w.charw;
  if (r.nsurfelec <= 0 || r.nblocks <= 0) {
    r.mdata = 0;
    return;
  }
  const auto n = static_cast<long>(4 * r.nblocks);
  const auto [x0, x1] = std::minmax_element(r.blkcx.begin(), r.blkcx.begin() + n);
  const auto [z0, z1] = std::minmax_element(r.blkcz.begin(), r.blkcz.begin() + n);
  w.secxmin = *x0;
  w.secxmax = *x1;
  w.seczmin = *z0;
  w.maxdepth = *z1;
  SecScale sc;
  w.pxspac = secscale(w.seczmin, w.maxdepth, w.secxmin, w.secxmax, w.leftmargin, w.rightmargin, sc, hwnd, w.hdc);
  w.secscalez = w.pxspac;
  w.secorig = sc.top;
}

void cylindersetup(CylWindowState& w, plat::Window hwnd) {
  CylDisplayState& r = w.res;
  if (r.cylflag != 1) {
    r.mdata = r.nblocks = 0;
    return;
  }
  r.layerdepth[0] = 1.0f;
  standardmargins(w);
  dispset.modeldisplay = 1;
  w.dipfac = r.unitspac > 0 ? r.dipolefac / r.unitspac : 0;
  w.pxspac = pixelsperspacing(w, hwnd);
  if (r.mdata > 0) {
    cylinderdatapositions(w);
    fitvscale(w, 14 * w.lineh + 24);
  }
  w.relayout = 1;
  if (r.nlayers <= 1) return;
  w.nringblk = 2 * r.iss;
  if (!ringlayout(w, w.nringblk)) {
    blocksdonotfit(hwnd);
    r.nlayers = r.nblocks = 0;
    return;
  }
  w.nrings = r.nlayers;
  w.cylopt = 2;
  w.status = cylcorners(w.cylmarky.data(), w.cylmarkx.data(), w.cylpolyy.data(), w.cylpolyx.data(),
                        w.cylnvert.data(), w.nringblk, w.nrings, 2, w.cylnodey.data(), w.cylnodex.data(),
                        r.layerdepth.data());
}

// Surface files: standard arrays with an arrangement, and the general array
// without one (general), which shows only what it has.
void surfacesetup(CylWindowState& w, plat::Window hwnd, bool general) {
  CylDisplayState& r = w.res;
  if (general) {
    w.nlevrev = 0;
    dispset.pdreverse = 0;
    w.ndatfwd = r.mdata;
  } else {
    w.ndatfwd = r.mdata - r.ndatrev;
    w.nlevrev = r.nlevels - r.nlevfwd;
    if (dispset.pdreverse == 0 && r.nlevfwd < 1) dispset.pdreverse = 1;
    if (dispset.pdreverse == 1 && w.nlevrev < 1) dispset.pdreverse = 0;
  }
  dispset.ipdisplay = 0;
  if (w.status != 0 || r.iss <= 0) {
    r.nitfile = r.iss = r.mdata = r.ntopo = r.nlayers = 0;
    return;
  }
  w.dipfac = r.dipolefac / r.unitspac;
  if (r.nitfile == 0) r.nlayers = 0;
  standardmargins(w);
  w.pxspac = pixelsperspacing(w, hwnd);
  w.topostate = w.topostate2 = 0;
  if (r.mdata > 0) {
    positions(w, hwnd);
    fitvscale(w, 14 * w.lineh + 24);
  }
  if (!general) setflags(w, r.nlayers > 0 ? SectionFlags{1, 1, 1} : SectionFlags{1, 0, 0}, r.nlayers > 0 ? 3 : 1);
  else if (r.nlayers > 0 && r.nlevels > 0) setflags(w, {1, 1, 1}, 3);
  else if (r.nlayers > 0) setflags(w, {0, 0, 1}, 1);
  else setflags(w, {0, 0, 0}, 0);
  w.relayout = 1;
  if (general && w.ndisp == 0) {
    plat::messagebox(hwnd,
                     "Hello, this general array data\nset does not have inversion results.\nSo, there is nothing to "
                     "display.",
                     "Message", plat::kMbOk | plat::kMbIconInformation);
    r.nlayers = r.nitfile = r.iss = r.mdata = r.ntopo = 0;
  }
}

}  // namespace

// ---- 1. measures and the model layout ------------------------------------------------------------

void cylmeasure(CylWindowState& w, plat::Window hwnd) {
  plat::gettextmetrics(w.hdc, &w.textmetric);
  w.lineh = w.textmetric.height;
  w.charw = w.textmetric.avecharwidth;
  plat::getclientrect(hwnd, &w.clientrect);
  w.clientw = w.clientrect.width();
  w.clienth = w.clientrect.height();
}

void cylgeometry(CylWindowState& w) {
  const CylDisplayState& r = w.res;
  ModelGeometry& g = w.geom;
  g.nlayers = std::clamp(r.nlayers, 0, g.nlayersmax);
  g.nblocks = r.nblocks;
  g.stride = r.maxlayerblk + 2;
  for (int l = 0; l <= g.nlayers; ++l) g.zd[static_cast<size_t>(l)] = r.layerdepth[static_cast<size_t>(l)];
  for (int l = 1; l <= g.nlayers; ++l) {
    const int nb = r.layerblk[static_cast<size_t>(l - 1)];
    g.nblay[static_cast<size_t>(l - 1)] = nb;
    if (nb < 1 || nb + 1 > g.stride) continue;  // refused by checkblockgeometry
    g.xblock[static_cast<size_t>(cmidx(1, l, g.stride))] = -29;
    g.xblock[static_cast<size_t>(cmidx(nb + 1, l, g.stride))] = r.iss + 30;
    g.xblockf[static_cast<size_t>(cmidx(1, l, g.stride))] = -29.0f;
    g.xblockf[static_cast<size_t>(cmidx(nb + 1, l, g.stride))] = static_cast<float>(r.iss + 30);
    for (int j = 1; j < nb; ++j) {
      const size_t from = static_cast<size_t>(j + r.maxlayerblk * (l - 1));
      const size_t to = static_cast<size_t>(cmidx(j + 1, l, g.stride));
      g.xblock[to] = r.blkindex[from];
      g.xblockf[to] = r.earray == kGeneralArray ? fractionalelectrode(r, r.genbound[from])
                                                : static_cast<float>(r.blkindex[from]);
    }
  }
}

void cylresultssetup(CylWindowState& w, plat::Window hwnd) {
  CylDisplayState& r = w.res;
  std::snprintf(w.plottitle, sizeof w.plottitle, "%s", r.filetitle);
  w.tsindex = 0;
  if (r.nblocks > 0 && r.nitfile > 0) {
    lastiter = r.nitfile;
    if (r.seqiter > 0) lastseries = r.seqiter;
  }
  if (r.boreflag) {
    dispset.ipdisplay = 0;
    boreholesetup(w, hwnd, 9);
  }
  else if (r.cylflag != 0) cylindersetup(w, hwnd);
  else surfacesetup(w, hwnd, r.earray2 == 0);
}

// A client no higher than the reserve, or a section without depth, keeps
// the scale as it was.
void fitvscale(CylWindowState& w, int reserve) {
  if (w.res.ntime > 1) reserve += w.lineh + w.lineh / 3;
  const int room = w.clienth - reserve;
  const float v = 3.0f * w.maxdepth * w.pxspac / static_cast<float>(room);
  if (room > 0 && v > 0) w.vscale = w.vscaledef = v;
}

// ---- 4. the layout -------------------------------------------------------------------------------

void cyllayout(CylWindowState& w, plat::Window hwnd) {
  CylDisplayState& r = w.res;
  cylmeasure(w, hwnd);
  if (!r.boreflag) {
    if (r.mdata > 0 && r.cylflag == 0) positions(w, hwnd);
    if (r.mdata > 0 && r.cylflag == 1) cylinderdatapositions(w);
    if (r.iss > 0) w.pxspac = w.pxspac0 = pixelsperspacing(w, hwnd);
    if (r.mdata > 0) fitvscale(w, 12 * w.lineh + (w.difftype ? 48 + 4 * w.lineh : 24 + 2 * w.lineh));
  } else if (w.status == 0 && r.nitfile > 0) {
    boreholesetup(w, hwnd, 8);
  }
  // One warning while the window stays too small; a window large enough again re-arms it.
  if (w.clientw >= 600 && w.clienth >= 400) {
    w.roomok = 1;
  } else if (w.roomok == 1) {
    msgbeep();
    plat::messagebox(hwnd,
                     "Hello. I am runing out of space\nto display the pseudosections.\nPlease restore the window to "
                     "full size.",
                     "Error Message", plat::kMbOk | plat::kMbIconInformation);
    w.roomok = 0;
  }
  w.relayout = 0;
}
