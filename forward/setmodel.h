// Block layout of the inversion model: Setmodel for data sets laid out by
// data levels, setmodelgen for general-array data without a stated
// arrangement, and setgroups, the block groups of sharp boundaries.
//
// All three fill a ModelGeometry (forward/modelgeometry.h). Lengths and depths
// are in unit electrode spacings; electrode numbers are 1-based.
#pragma once

#include <cstddef>

#include "forward/modelgeometry.h"
#include "platform/types.h"

struct InversionSettings;
struct SurveyData;

// ---- Setmodel ----------------------------------------------------------------------
// What Setmodel reads of the data set. Per-datum arrays have mdata entries
// (0-based), sorted into levels (shallowest first, each level ordered along
// the line).
struct ModelDataSet {
  int iss = 0;                       // number of electrode positions
  int earray = 0;                    // internal array code
  int earray2 = 0;                   // general array: stated arrangement
  int mdata = 0;                     // number of datum points
  const int* firstelec = nullptr;    // first (leftmost) electrode, 1-based
  const int* spac = nullptr;         // spacing a, electrode intervals
  const float* nfac = nullptr;       // n factor
  const int* levcount = nullptr;     // size nlevels, 0-based by level - 1: datum points per level
  int nlevels = 0;                   // number of data levels
  float dipratio = 0;                // equatorial dipole length, unit spacings
};
// The view of a survey data set (dipratio = dipolelen / unitspac).
ModelDataSet modeldataset(const SurveyData& s);

// Inputs of the drawing of a block layout (plotblocks of the section
// drawing), handed on by Setmodel and given by the block displays.
struct SetmodelPlot {
  int plotflag = 0;              // 1 or more: draw the layout when done; the display type of the
                                 // drawing (1 layout, 2 sensitivity, 3 uncertainty)
  const char* title = nullptr;   // title of the data set
  float xfirst = 0;              // x of the first electrode, file length unit
  float unitspac = 1;            // unit electrode spacing, file length unit
  int nbounds = 1;               // sharp boundaries + 1
  const int* bndtype = nullptr;  // the sharp-boundary tables of SurveyData
  const int* bndnpts = nullptr;
  const float* bndx = nullptr;
  const float* bndz = nullptr;
  const float* bndweight = nullptr;
  const float* values = nullptr;   // display types 2 and 3: one value per block (nblocks, layer by
                                   // layer, left to right)
  int nregions = 0;                // fixed regions of SurveyData
  const int* regnvert = nullptr;   // size nregions: corners of each region (3 or 4)
  const float* regx = nullptr;     // size 4 x nregions, 4 slots per region: corner x, file length unit
  const float* regz = nullptr;     // size 4 x nregions: corner depth, file length unit
};
// The drawing of a new layout, called with plot flag 1 or more (xdata and
// psd: plotting x, electrode 1 at x = 1, and pseudodepth of every datum).
// The section drawing installs it; while it is nullptr nothing is drawn.
using SetmodelPlotFn = void (*)(const SetmodelPlot& plot, const ModelGeometry& g, const ModelDataSet& d,
                                const float* xdata, const float* psd, plat::Window mainwin);
extern SetmodelPlotFn setmodelplot;

// How Setmodel is called.
struct SetmodelCall {
  int extralayer = 0;               // 1 adds one layer (the block display)
  int batch = 0;                    // 1: failures as status lines with a pause, not boxes
  const char* progdir = "";         // folder of the support files, ending with '/'
  char* pdfilename = nullptr;       // out: path of the support file read (pdsize bytes)
  size_t pdsize = 0;
  plat::Window mainwin = nullptr;   // owner of the message boxes
  SetmodelPlot plot;                // drawing of the layout
};

// Lays out the layers (the depth step lives in forward/layerdepths.h) and
// the blocks of every layer into g (zd, xblock, nblay, nlayers, nblocks,
// stride = iss + 2; for a general-array data set also xblockf); at least
// kMinModelLayers layers. Reads of set:
// depthfactor (the depth range), blockwidth, extmod, allowmore, blockratio,
// samewidth and incrm; incrm may become 2 and allowmore 1 (a retry), and
// both stay so. Result: 0 laid out; 1 no suitable arrangement, or the
// boundary table is too small; 2 the support file is missing or unreadable.
// Every failure beeps and reports itself; nblocks is then 0.
int Setmodel(ModelGeometry& g, InversionSettings& set, const ModelDataSet& d, const SetmodelCall& call);

// ---- setmodelgen -----------------------------------------------------------------
// Layout of a general-array data set without a stated arrangement: layer
// depths from set.firstlayer growing by set.layerfactor down to
// depthfactor x psdmax, at least kMinModelLayers of them (set.incrm read
// only), and the same blocks in every layer: one per electrode interval, two
// with boremodel, or one per blockwidth intervals; boundaries as fractional electrode numbers in
// xblockf (open edges -40 and last + 40), stride B + 2. Result: 0; 1 when the
// layout has more than maxblocks blocks, or does not fit the boundary table
// (then nothing is written beyond the table). Shows no message.
int setmodelgen(ModelGeometry& g, const InversionSettings& set, int iss, float psdmax);

// ---- setgroups -------------------------------------------------------------------
// Group of every block (number of sharp boundaries above its centre), block
// after block, layer after layer, into group (size nblocks). iss and earray
// are the data set's; xelec is its electrode x table (general array,
// descending, unit spacings). nbounds = boundaries + 1; npts (0-based by
// boundary) points per boundary; bx, bz the points of all boundaries in
// order (unit spacings from the first electrode, depth downwards).
void setgroups(const ModelGeometry& g, int iss, int earray, const float* xelec, int nbounds, const int* npts,
               const float* bx, const float* bz, int* group);
// Number of boundaries that pass above the point (x, z).
int groupofpoint(float x, float z, int nbounds, const int* npts, const float* bx, const float* bz);
