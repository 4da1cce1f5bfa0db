// setmodelsens: a block arrangement made from the sensitivities of the model cells, with the block
// sensitivities, drawn as a relative-sensitivity display.
//
// Sections: 1 the blocks of one layer, 2 block sums, 3 setmodelsens.
//
// Cell i of a layer (1-based) spans electrodes i and i + 1. Where the data
// see much every cell is a block; towards the ends of the line, where the
// cells are weak, blocks grow to two cells, and the weakest cells join the
// open edge blocks.
#include <algorithm>
#include <cmath>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/pseudodepth.h"
#include "data/tracelog.h"
#include "draw/plotblocks.h"
#include "forward/blockrules.h"

namespace {

// ---- 1. the blocks of one layer ----------------------------------------------------------------

// One layer column of the boundary table being written: entry 1 the open
// left edge, then the inner boundaries; close() adds the open right edge.
class Column {
 public:
  Column(int* col, int stride, int iss) : col_(col), stride_(stride), iss_(iss) { col_[0] = -29; }
  void add(int b) {
    if (n_ < stride_ - 1) col_[n_++] = b;
  }
  int blocks() const { return n_; }  // entries before the closing one
  void close() { col_[n_] = iss_ + 30; }

 private:
  int* col_;
  int stride_, iss_;
  int n_ = 1;
};

// The cells of one layer (ncell values, cell i at c[i - 1]).
struct Cells {
  const float* c;
  int ncell;
  bool weak(int i, float threshold) const { return std::fabs(c[i - 1]) < threshold; }
  // 1 + the last cell of the leading run below threshold among cells 1..last (2 without a run).
  int leftrun(int last, float threshold) const {
    int l = 2;
    for (int i = 1; i <= last && weak(i, threshold); ++i) l = i + 1;
    return l;
  }
  // The first cell of the trailing run below threshold among cells ncell down to first (ncell without a run).
  int rightrun(int first, float threshold) const {
    int r = ncell;
    for (int i = ncell; i >= first && weak(i, threshold); --i) r = i;
    return r;
  }
};

// Two-cell blocks from l to r, at most cap boundaries; an odd number of
// pairs above 2 gives its last electrode to the right edge block.
void twocellblocks(Column& col, int l, int r, int cap) {
  const int pairs = (r - l) / 2;
  if (pairs > 2 && pairs % 2 == 1) --r;
  for (int b = l, n = 0; b <= r && n < cap; b += 2, ++n) col.add(b);
}

// The boundaries of one layer from its cells; th and tl are the upper and
// lower thresholds and tw the threshold of a weak layer.
void layerblocks(Column& col, const Cells& cells, int iss, float th, float tl, float tw) {
  const int half = cells.ncell / 2;
  const int cap = iss / 2;
  int l1 = cells.leftrun(half - 1, th), l2 = cells.leftrun(half - 1, tl);
  int r1 = cells.rightrun(half + 1, th), r2 = cells.rightrun(half + 1, tl);
  if (r2 - l2 < 3) {
    // A weak layer: the runs are sought again with a lower threshold.
    l2 = cells.leftrun(half, tw);
    r2 = cells.rightrun(half, tw);
    twocellblocks(col, l2, r2, cap);
    return;
  }
  if (r1 - l1 <= 1) {
    twocellblocks(col, l2, r2, cap);
    return;
  }
  // Left margin zone of two-cell blocks (an odd length above 2 starts one electrode later).
  if (l1 - l2 > 2 && (l1 - l2) % 2 == 1) ++l2;
  int nleft = 0, lastleft = 0;
  for (int b = l2; b < l1 && nleft < cap; b += 2, ++nleft) {
    col.add(b);
    lastleft = b;
  }
  // One-cell blocks where the data see much.
  for (int b = l1; b <= r1; ++b) col.add(b);
  // Right margin zone; it starts one electrode earlier when the left zone
  // is missing or ends in a block narrower than two cells.
  if (r2 - r1 > 2 && (r2 - r1) % 2 == 1) --r2;
  const int start = nleft == 0 || l1 - lastleft < 2 ? r1 + 1 : r1 + 2;
  for (int b = start, n = 0; b <= r2 && n < cap; b += 2, ++n) col.add(b);
}

// ---- 2. block sums ----------------------------------------------------------------------------------

// Sum of the cells of every block of layer k into out (nblay[k - 1] values);
// a block runs from its left boundary (electrode 1 for the first) to its
// right one (electrode iss for the last), clamped to the line.
void blocksums(const BlockTable& t, int k, const float* cells, int iss, float* out) {
  const int nb = t.nblay[k - 1];
  for (int b = 1; b <= nb; ++b) {
    const int from = std::clamp(b == 1 ? 1 : t.at(b, k), 1, iss);
    const int to = std::clamp(b == nb ? iss : t.at(b + 1, k), 1, iss);
    double sum = 0;
    for (int i = from; i < to; ++i) sum += cells[i - 1];
    out[b - 1] = static_cast<float>(sum);
  }
}

}  // namespace

// ---- 3. setmodelsens ------------------------------------------------------------------------------------

int setmodelsens(ModelGeometry& g, float* sens, float fraction, const ModelDataSet& d, const SetmodelPlot& plot,
                 const float* epos, const float* gendata, plat::Window w, plat::Dc hdc, const plat::Brush* brushes,
                 const plat::Pen* pens) {
  const int iss = d.iss, nl = g.nlayers, ncell = iss - 1;
  const int mdata = std::max(d.mdata, 0);
  if (ncell < 2 || nl < 1) return 2;  // no line or no model: the first layer cannot have 2 blocks
  const int stride = iss + 2;
  if (int64_t{stride} * nl > g.xbmax || static_cast<size_t>(nl) > g.nblay.size()) return 1;
  const int code = d.earray == 11 && d.earray2 != 0 ? d.earray2 : d.earray;
  const bool general = code == 11;
  if (general && !gendata) return 1;

  // Work storage first, so that a failure changes nothing.
  const size_t ncells = static_cast<size_t>(nl) * static_cast<size_t>(ncell);
  plat::WorkBuffer<float> saved(ncells), sums(ncells);
  plat::WorkBuffer<int> xb(static_cast<size_t>(stride) * static_cast<size_t>(nl), true);
  plat::WorkBuffer<int> nblay(static_cast<size_t>(nl), true);
  plat::WorkBuffer<float> xloc(general ? 0 : static_cast<size_t>(mdata)), psd(general ? 0 : static_cast<size_t>(mdata));
  if (!saved.ok() || !sums.ok() || !xb.ok() || !nblay.ok() || !xloc.ok() || !psd.ok()) return 1;
  std::copy(sens, sens + ncells, saved.data());

  // Datum pseudodepths and positions (electrode numbers) of the drawing.
  const float* datumx = general ? gendata + mdata : xloc.data();
  const float* datumz = general ? gendata : psd.data();
  if (!general)
    calpslocx(mdata, xloc.data(), psd.data(), d.firstelec, d.spac, d.nfac, code, d.dipratio, d.nlevels);

  double total = 0;
  for (size_t i = 0; i < ncells; ++i) total += std::fabs(saved[i]);
  const float avg = static_cast<float>(total / static_cast<double>(ncells));
  const float th = fraction * avg, tl = fraction * avg / 2.0f, tw = 0.375f * fraction * avg;

  // The boundaries layer by layer; a layer of fewer than 2 blocks, or one
  // that would carry the model beyond its block capacity, ends the model.
  BlockTable t;
  t.xb = xb.data();
  t.nblay = nblay.data();
  t.stride = stride;
  t.xbmax = stride * nl;
  t.iss = iss;
  int nlayers = 0, nblocks = 0;
  for (int j = 1; j <= nl; ++j) {
    Column col(xb.data() + static_cast<size_t>(stride) * (j - 1), stride, iss);
    layerblocks(col, Cells{saved.data() + static_cast<size_t>(ncell) * (j - 1), ncell}, iss, th, tl, tw);
    col.close();
    const bool full = g.maxblocks > 0 && nblocks + col.blocks() > g.maxblocks;
    if (col.blocks() < 2 || full) break;
    nblay[j - 1] = col.blocks();
    nblocks += col.blocks();
    nlayers = j;
  }
  if (nlayers == 0) return 2;
  smoothlayers(t, nlayers);

  int at = 0;
  for (int k = 1; k <= nlayers; ++k) {
    blocksums(t, k, saved.data() + static_cast<size_t>(ncell) * (k - 1), iss, sums.data() + at);
    at += nblay[k - 1];
  }

  // The new layout into the model tables.
  std::copy(xb.data(), xb.data() + static_cast<size_t>(stride) * nlayers, g.xblock.begin());
  std::copy(nblay.data(), nblay.data() + nlayers, g.nblay.begin());
  if (general) {
    // The general array draws from the float table: the same entries, and
    // after each layer's last block the first layer's last boundary + 31.
    const float closing = static_cast<float>(t.at(nblay[0], 1) + 31);
    for (int k = 1; k <= nlayers; ++k) {
      for (int j = 1; j <= nblay[k - 1]; ++j) g.xblockf[cmidx(j, k, stride)] = static_cast<float>(t.at(j, k));
      g.xblockf[cmidx(nblay[k - 1] + 1, k, stride)] = closing;
    }
  }
  g.nlayers = nlayers;
  g.nblocks = nblocks;
  g.stride = stride;
  std::copy(sums.data(), sums.data() + nblocks, sens);

  clearpaint(w);
  tracelogf(traceflag, "plotblocks in setmodelsens\n");
  tracelogf(traceflag, "enter plotblocks in setmodelsens\n");
  SetmodelPlot p = plot;
  p.plotflag = kBlockSensitivity;
  p.values = sens;
  plotblocks(p, 1, 0.0f, g, d, epos, datumx, datumz, w, hdc, brushes, pens);
  tracelogf(traceflag, "exit plotblocks in setmodelsens\n");
  return 0;
}
