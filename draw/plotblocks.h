// Block layout and sensitivity display: plotblocks draws the layers and blocks of a model with the datum
// points (or the blocks coloured by their sensitivity or uncertainty); setmodelsens makes a new block
// arrangement from the sensitivities of the model cells.
//
// Positions along the line are in unit electrode spacings, depths likewise
// (positive downwards). Electrode numbers are 1-based. Both routines draw
// straight into the window's device context with the tool set given
// (kToolCount brushes and pens by palette index).
#pragma once

#include "forward/modelgeometry.h"
#include "forward/setmodel.h"
#include "platform/platform.h"

// Display types of plotblocks (SetmodelPlot::plotflag).
enum : int { kBlockLayout = 1, kBlockSensitivity = 2, kBlockUncertainty = 3 };

// Draws the block section of g in the client area of w:
//   plot      display type (plotflag), title, x of the first electrode, unit
//             spacing, sharp boundaries, fixed regions and, for types 2 and
//             3, the block values (g.nblocks of them; without them the
//             layout is drawn)
//   relative  type 2: 1 relative sensitivity, else absolute
//   avgsens   type 2: the average sensitivity written under the colour bar
//   d         iss, earray, earray2 and mdata are read
//   epos      electrode positions (iss, ascending, 0-based) in unit spacings
//             from the first electrode; read only when earray2 is 0 (a
//             general array without a stated arrangement); nullptr: equal steps
//   xdata     per datum (mdata): x as electrode number (electrode 1 at 1)
//             when earray2 is non-zero, else in unit spacings from the first electrode
//   psd       per datum (mdata): pseudodepth, ordered by level (the last the deepest)
//   g         nlayers, nblocks, zd, nblay, stride and the boundaries: xblock
//             when earray2 is non-zero, else xblockf
// Types 2 and 3 store the range of the values in dispset.contmin and
// contmax, set dispset.contourtype to 7, let the user choose the levels
// (choosecontour) and ask whether the datum points are drawn. Works without
// storage of its own; returns 0.
int plotblocks(const SetmodelPlot& plot, int relative, float avgsens, const ModelGeometry& g,
               const ModelDataSet& d, const float* epos, const float* xdata, const float* psd, plat::Window w,
               plat::Dc hdc, const plat::Brush* brushes, const plat::Pen* pens);

// Makes a block arrangement of g (the program-wide modelgeom) from the cell
// sensitivities and draws it as a relative-sensitivity display:
//   sens      size g.nlayers x (d.iss - 1), layer by layer, one per electrode
//             interval; overwritten with the block sensitivities (the sums of
//             the cells of each block, g.nblocks of them, in block order)
//   fraction  share of the average |sensitivity| below which a cell counts
//             as weak (the main frame passes 0.25)
//   d         the data set (iss, earray, earray2, mdata, per datum first
//             electrode, spacing and n factor, dipratio)
//   plot      title, first electrode, unit spacing, sharp boundaries and
//             fixed regions (plotflag and values are not read)
//   epos      as plotblocks (nullptr: equal steps)
//   gendata   general array without a stated arrangement: pseudodepths in
//             its first mdata entries, datum x (unit spacings from the first
//             electrode) in the next mdata; not read otherwise
// Writes xblock (and, for that general array, xblockf), nblay, nblocks,
// nlayers (possibly fewer) and stride = iss + 2 of g; zd and incrm are left
// as they are. A layer of fewer than 2 blocks, or one that would take the
// model beyond g.maxblocks, ends the model at the layer above. The window is
// cleared before the drawing. Result: 0 done; 1 its work storage cannot be
// had, the arrangement does not fit the boundary table, or gendata is
// missing where it is needed; 2 the first layer would have fewer than 2
// blocks. On a non-zero result nothing is drawn and g and sens are untouched.
int setmodelsens(ModelGeometry& g, float* sens, float fraction, const ModelDataSet& d, const SetmodelPlot& plot,
                 const float* epos, const float* gendata, plat::Window w, plat::Dc hdc, const plat::Brush* brushes,
                 const plat::Pen* pens);

// The drawing of a new layout by Setmodel (setmodelplot): plotblocks in the
// main window with the main frame's tool set, equally spaced electrodes, no
// relative flag and no average.
void plotsetmodel(const SetmodelPlot& plot, const ModelGeometry& g, const ModelDataSet& d, const float* xdata,
                  const float* psd, plat::Window mainwin);
// Installs plotsetmodel in the hook of Setmodel (at the main window's creation).
void installblockplot();
