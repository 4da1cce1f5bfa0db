// DisplayWindowState: the private state of the Display Sections Window, and the commit and release of its arrays.
//
// One display window exists at a time, so the state is one program-wide
// record (displaywin). Its arrays are committed when the window is created,
// sized by the capacities of that moment, and released when it is destroyed.
// Fields marked "read" are filled by the results-file reader (readifilei).
// Per-datum arrays are 0-based; iteration stores hold block (or datum) b,
// kept iteration k and time series t at (b - 1) + maxdata (k - 1) +
// itslots maxdata t, the layout of IterStores (draw/draw.h).
//
// Capacity names: maxdata is cap.maxdatamem, maxseries cap.maxtimes and
// maxbhelec cap.maxbelec.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "data/capacities.h"
#include "forward/modelgeometry.h"
#include "platform/draw.h"
#include "platform/types.h"
#include "platform/window.h"

constexpr int kItSlots = 25;   // iterations kept per time series in the iteration stores
constexpr int kLevArrays = 40; // length of the two per-level arrays levx, levz

struct DisplayWindowState {
  Capacities cap;                 // the capacities the arrays were committed with
  bool committed = false;         // true between commitdisplaystate and releasedisplaystate

  // Drawing context of the paint or command running now.
  plat::Dc hdc = nullptr;
  plat::PaintInfo ps;
  int curcmd = -1;                // -1 before the first paint, 15 during it, then 0 or the command

  // Data set and model (read).
  float xfirst = 0;               // read: x of the first electrode, metres
  float unitspac = 0;             // read: unit electrode spacing, metres
  float vscaleinv = 1.0f;         // reciprocal of the vertical/horizontal display scaling factor
  float diffmax = 0, diffmin = 0;
  float rmsshown = 0;
  float secmax = 0, secmin = 0;
  std::vector<float> nfactor;     // read: size maxdata; n factor of every datum (1 without one)
  int tmp1 = 0, tmp2 = 0, loopi = 0;
  int itslots = kItSlots;
  int ipflag = 0;                 // read: 1 when the data carry IP values
  int nelec = 0;                  // read: electrode positions
  int earray = 0;                 // read: internal array code (11 general array)
  int nlev = 0;                   // read: data levels
  int mdata = 0;                  // read: datum points; 0 = nothing to display
  int niter = 0;                  // read: iterations kept (at most itslots)
  int maxelec = 0;                // copy of the capacity maxelec (largest blocks in a layer)
  int topodisp = 0;
  int conductivity = 0;
  int dispopt = 0;
  int difftype = 0;
  int showdots = 0;
  int maxlevc = 0, maxelec2 = 0;  // copies of maxlev and maxelec
  int ncontour = 0;
  int iteration = 0;
  int nlevmax = kLevArrays;
  int maxdata2 = 0;               // copy of the capacity maxdata
  std::vector<int> ielec1;        // read: size maxdata; 1-based first electrode of every datum
  std::vector<int> ispac;         // read: size maxdata; spacing in unit spacings
  std::vector<int> nperlev;       // read: size maxdata; data on every level
  // read: the model layout. nlayers, nblocks, nblay, zd (layer depths, unit
  // spacings after reading) and the block boundaries: xblock (electrode
  // numbers) or, for the general array, xblockf (fractional electrode
  // numbers as written); entry k + 1 of a layer's column holds the boundary
  // of its row k. Stride maxelec + 2.
  ModelGeometry geom;
  int showsec[3] = {1, 0, 0};
  int showsec2[3] = {0, 0, 1};
  std::vector<float> obsres;      // read: size maxdata x maxseries; series t of datum i at t mdata + i
  std::vector<float> obsip;       // read: the same for the IP values
  std::vector<float> xdatum, zdatum;          // size maxdata: plotting x and pseudodepth
  std::vector<float> modeliter, caliter;      // read: size maxdata x itslots x maxseries (iteration stores)
  std::vector<float> modelres, calcres, misfit;  // size maxdata x maxseries: the iteration shown
  float levx[kLevArrays] = {}, levz[kLevArrays] = {};
  float levels[32] = {}, levelsdiff[32] = {};
  std::vector<float> rmsiter;     // read: size itslots x maxseries; element (k - 1) + itslots t
  std::vector<float> xtopo, ztopo;            // read: size maxelec + 1; topography points, metres
  std::vector<float> topot1, topot2, topot3, topot4;  // read: size maxelec + 1
  std::vector<float> elect3;      // read: size maxelec + 1
  std::vector<float> xelec, yelec;            // read: size maxelec + 1; electrodes, unit spacings
  std::vector<float> xelectopo, zelectopo;    // size maxelec + 1
  std::vector<float> xblocktopo, zblocktopo;  // size maxdata
  std::vector<float> xblock, zblock;          // size maxdata: block centres, unit spacings
  std::vector<float> xgrid;       // size maxelec x nlayersmax
  char titleline[256] = {};
  char msg[512] = {};
  char resultsname[256] = {};     // path of the results file read, or to be read
  std::FILE* fp = nullptr;
  int ntopo = 0;                  // read
  int tflag = 0;                  // read: topography flag (0 none)
  int topomethod = 0;             // read
  float trenda = 0, trendb = 0;   // read
  float scscale = 0;              // read
  float topoc1 = 0, topoc2 = 0, topoc3 = 0;  // read
  float eqdipoleu = 0;
  char lastfile[256] = {};
  float xmin = 0;                 // surface results: calxspac's pixels per interval before rounding
  float eqdipole = 0;             // read: dipole-length factor of the equatorial dipole-dipole array
  float zplot = 0, vscaledef = 0, iterreq = 0;
  int xoff = 0;                   // surface results: calxspac's line length in pixels; borehole: secscale's left
  int itercancel = 0;             // 1 when the user cancelled the last iteration dialog
  int showpdepth = 1;
  int lineh = 0, charw = 0;       // text line height and average character width
  int texty = 0;                  // y of the next progress line
  int clientw = 0, clienth = 0;
  plat::Rect clientrect;
  plat::TextMetrics tm;
  char filter[256] = {}, dlgtitle[256] = {};
  char ipunit[256] = {};          // read
  char workdir[256] = {};
  int tmp3 = 0;
  int xleft = 0, xright = 0, xleft0 = 0;
  int dispkind = 0;
  int sizeok = 1;
  uint32_t logpal[32] = {};       // logical palette entries (0x00BBGGRR)
  plat::Palette winpalette = nullptr, oldpal = nullptr;
  int wkflag = 0;                 // read: water-layer type
  int topodisp2 = 0;
  int topoint = 0;                // read
  float rwater = 0;               // read
  float waterp2 = 0, waterp3 = 0, waterp4 = 0;  // read: unit spacings
  float ytitle = 0;
  std::vector<float> calcip, modelip;         // size maxdata x maxseries
  std::vector<float> calipiter, modelipiter;  // read: iteration stores
  std::vector<float> rmsipiter;   // read: size itslots x maxseries
  std::vector<float> blockvals;   // size maxdata
  std::vector<float> calcipd, obsipd;         // size maxdata
  float ippar1 = 0, ippar2 = 0;   // read
  float levels2[32] = {};
  float rmsipshown = 0;
  int iptype = 0;                 // read: 0 none, 1 chargeability, 2 metal factor, 3 PFE, 4 phase angle
  int layoutok = 1;
  int nlevfwd = 0, ndatarev = 0;  // read
  int ndatafwd = 0, nlevrev = 0;
  std::vector<float> xbc, zbc;    // size 2 x maxdata
  std::vector<float> xcorn, zcorn;            // size 4 x maxelec x nlayersmax
  std::vector<float> resblk;      // size 2 x max(maxdata, nlayersmax x maxelec)
  std::vector<float> xcorntopo, zcorntopo;    // size 4 x maxelec x nlayersmax
  int nsurf = 0;                  // read
  int nbh1 = 0, nbh2 = 0;         // read
  std::vector<int> nelecd;        // read: size maxdata + 1; electrodes of every datum
  int rebuildgdi = 0;
  std::vector<float> xsurf, zsurf, xsurf0, zsurf0;  // read: size maxbhelec + 1
  std::vector<float> xbh, ybh, zbh;           // read: size maxbore x (maxbhelec + 1)
  std::vector<float> xbh2, zbh2;              // read: size maxbhelec + 1
  std::vector<float> dc1x, dc1z, dc2x, dc2z, dp1x, dp1z, dp2x, dp2z;  // read: size maxdata + 1
  int top1 = 0, top2 = 0;         // read
  int xborehole = 0;              // read: 1 for cross-borehole results
  int ybottom = 0, ytop = 0, xleft2 = 0;
  int senspresent = 0;            // read
  int ndisp = 1;
  std::vector<float> xcorn4, zcorn4;          // read: size 4 x maxdata
  float bhxscale = 0, bhz0 = 0, bhx0 = 0, bhx1 = 0;
  float rmsipbore = 0;
  std::vector<float> absmisfit;   // size maxdata
  std::vector<float> sensunc;     // read: size 2 x maxdata
  plat::Window hstat = nullptr;
  int remote = 0;                 // read
  int maxdata = 0;                // copy of the capacity maxdata
  int array2 = 0;                 // read: second array code (general-array arrangement; 0 none)
  int xloc = 0;                   // read: kind of x location
  int ntimes = 1;                 // read
  int seqinv = 0, timecon = 0, nit2 = 0;  // read
  int tindex = 0;
  int globalflag = 0;             // read
  int readrc = 0;
  float c2x = 0, c2y = 0, c2z = 0, p2x = 0, p2y = 0, p2z = 0;  // read
  char timeunit[256] = {};        // read
  char datatitle[256] = {};       // read
  std::vector<float> timeval;     // read: size maxseries
  std::vector<float> pctchange, ratio100, desat;  // size maxdata x maxseries
  float rmsfirst = 0, rmsipfirst = 0;
  float topodamp = 0;             // read
  std::vector<float> shiftmat;    // read: column-major, leading dimension displayshiftld (maxelec + 2 rows) x
                                  // (nlayersmax + 1) columns: row j (1-based) electrode j, row nelec + 1 the
                                  // extra (depth) row of the file; column c the layer boundary c - 1
  std::vector<float> gdepth;      // read: size 2 x maxdata
  std::vector<float> longitude, latitude;     // read: size maxelec + 1
  float resmref = 1.0f, ipref = 0;            // read
  int abovewater = 0;             // read
  std::vector<float> dti;         // size maxdata
  int nbore = 0;                  // read
  std::vector<int> nbe, bhtop;    // read: size maxbore
  int btopotype = 0;              // read
  std::vector<float> waterz, waterelec;       // read: size maxelec + 1
  int gawarn = 1;
  int saveddtiready = 0;

  // The layout of the results read (the window's own).
  float xscale = 0;               // pixels per unit electrode spacing, or the scale of a borehole section
  float dispmax = 0, dispmin = 0; // range of the last automatic levels
  int lastcolorlimtype = 0;       // type of the last automatic levels: 2 logarithmic, 1 linear
  int iterdefault2 = 0;           // iteration the choice dialog proposes for the later time series

  // The displays of the window.
  float archieexp = 2.0f;         // Archie exponent of the desaturation of time-lapse models
  float bhfullscale = 0;          // cross-borehole side-by-side display: the scale it halved last,
  float bhhalfscale = 0;          // and the halved scale it left in xscale
};

extern DisplayWindowState displaywin;

// Layer stride of the window's block boundaries.
inline int displaystride(const Capacities& cap) { return cap.maxelec + 2; }
// Rows of the shift matrix: every electrode of the line (at most maxelec + 1)
// and the extra row after them.
inline int displayshiftld(const Capacities& cap) { return cap.maxelec + 2; }

// Commits every array of w for the capacities (all zero), sets the capacity
// copies and the creation values of the fields the commit owns. Result: 0;
// 1 when the memory cannot be had (w then holds no arrays).
int commitdisplaystate(DisplayWindowState& w, const Capacities& cap);
// Releases every array of w (a state never committed is left as it is).
void releasedisplaystate(DisplayWindowState& w);
