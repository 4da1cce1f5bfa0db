// readifilei, third stage: the inversion results of a surface or
// general-array file: the header, one block per iteration, the sections of
// a sequential time-lapse inversion, and the IP blocks of the IP stage,
// which are read and dropped wherever they stand.
//
// Sections: 1 block layouts and stores, 2 one block, 3 the stage.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/numeric.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "display/readerchecks.h"
#include "display/resultsreader.h"
#include "platform/dialogs.h"

namespace {

constexpr unsigned kWarn = plat::kMbIconWarning;

// ---- 1. block layouts and stores ---------------------------------------------------------------

// What the rows of a block carry.
struct BlockKind {
  int firstseries = 0;  // series of the first value of a row (1 in a sequential section)
  int nseries = 1;      // resistivity values per row
  bool ip = false;      // the IP values of the same series follow
  bool ipstage = false; // a "MODEL I.P." block: one value per row, read and dropped
  bool section = false; // a sequential section: one misfit per series, kept as read
};

// Depth of the deepest layer boundary from those above it (metres): the
// thickness ratio of the two layers above carried on; with fewer than three
// depths above, or layers that do not thin, the last thickness repeated; a
// model of one layer gets one unit spacing.
float extrapolated(const std::vector<float>& z, int l, float unitspac) {
  if (l < 2) return unitspac;
  const float d1 = z[static_cast<size_t>(l - 1)], d2 = z[static_cast<size_t>(l - 2)];
  if (l >= 3) {
    const float d3 = z[static_cast<size_t>(l - 3)];
    if (d2 - d3 > 0) return d1 + (d1 - d2) * (d1 - d2) / (d2 - d3);
  }
  return 2 * d1 - d2;
}

// The RMS of the logarithmic differences of series 1 recomputed from the
// file's values (percent); false when a datum has no finite difference.
bool recomputedrms(const DisplayWindowState& w, int k, double& rms) {
  double sum = 0;
  for (int i = 0; i < w.mdata; ++i) {
    const double m = w.obsres[static_cast<size_t>(i)], c = w.caliter[iterstore(w, i + 1, k, 0)];
    double d;
    if (m > 0 && c > 0) d = std::log(m / c);
    else if (m == 0 && c == 0) d = 0;
    else if (m + c != 0) d = 2 * (m - c) / (m + c);
    else return false;
    sum += d * d;
  }
  rms = 100.0 * std::sqrt(sum / w.mdata);
  return true;
}

double ipmisfit(const DisplayWindowState& w, int k, int t) {
  double sum = 0;
  for (int i = 0; i < w.mdata; ++i) {
    const double d = double{w.obsip[static_cast<size_t>(int64_t{t} * w.mdata + i)]} -
                     w.calipiter[iterstore(w, i + 1, k, t)];
    sum += d * d;
  }
  return std::sqrt(sum / w.mdata);
}

// ---- 2. one block --------------------------------------------------------------------------------

// The electrode columns of a calculated-values row, read and dropped.
void dropcolumns(ResultsReader& r) {
  if (r.filearray == kGeneralArray) {
    const int ne = r.integer();
    const int pairs = 2 + (ne == 4 ? 1 : 0) + (ne >= 3 ? 1 : 0);
    for (int p = 0; p < 2 * pairs; ++p) r.real();
    return;
  }
  r.real();
  r.real();
  if (arrayhasnfac(r.filearray)) r.integer();
}

// The layout a block gives: block counts, boundaries and depths, taken over
// by the window only once the whole block has been read.
struct BlockLayout {
  std::vector<int> nblay;     // blocks of each layer, 0-based by layer - 1
  std::vector<float> bounds;  // boundaries as read, layer after layer (blocks - 1 per layer)
  std::vector<float> depth;   // layer bottoms as read (or extrapolated), metres; entry 0 = 0
};

void commitlayout(DisplayWindowState& w, const BlockLayout& b) {
  ModelGeometry& g = w.geom;
  size_t k = 0;
  for (int l = 1; l <= g.nlayers; ++l) {
    const int nb = b.nblay[static_cast<size_t>(l - 1)];
    g.nblay[static_cast<size_t>(l - 1)] = nb;
    for (int row = 1; row < nb; ++row, ++k) {
      const size_t at = static_cast<size_t>(cmidx(row + 1, l, g.stride));
      if (w.earray == kGeneralArray) g.xblockf[at] = b.bounds[k];
      else g.xblock[at] = iround((b.bounds[k] - w.xfirst) / w.unitspac + 1);
    }
  }
  for (int l = 0; l <= g.nlayers; ++l) g.zd[static_cast<size_t>(l)] = b.depth[static_cast<size_t>(l)] / w.unitspac;
}

// The model part of a block (its label already read). kept: the iteration
// slot (0 drops the values). Boundaries and depths go to layout (resistivity
// blocks only). kReadCut when the text ends inside it: a value read there
// is no fault of the file; kReadBadValue when a kept value cannot be shown.
int readmodel(ResultsReader& r, const BlockKind& kind, int kept, BlockLayout& layout) {
  DisplayWindowState& w = r.w;
  ModelGeometry& g = w.geom;
  std::vector<float>& depth = layout.depth;
  depth.assign(static_cast<size_t>(g.nlayers) + 1, 0.0f);
  layout.nblay.assign(static_cast<size_t>(g.nlayers), 0);
  layout.bounds.clear();
  int block = 0;
  for (int l = 1; l <= g.nlayers; ++l) {
    r.line(kResultsLine);  // the layer label
    const int nb = r.integer();
    if (r.reachedend) return kReadCut;
    if (nb > w.maxelec) {
      const std::string text = strf("Too many blocks in layer %d.\n", l) +
                               strf("Number of blocks in model is %d.\n", nb) +
                               strf("Maximum number allowed in a layer is %d.\n", w.maxelec) +
                               "This problem could be caused by accidently changing the\n" +
                               "format of the file while viewing it with a text editor.\n";
      return r.refuse(0, true, text, "File Format Error", kWarn);
    }
    if (nb < 1 || nb > g.nblocks - block) return r.toomany("Number of blocks in the layers", block + nb, g.nblocks);
    const size_t lz = static_cast<size_t>(l);
    depth[lz] = l < g.nlayers ? r.real() : extrapolated(depth, l, w.unitspac);
    layout.nblay[lz - 1] = nb;
    for (int row = 1; row <= nb; ++row, ++block) {
      if (row < nb) layout.bounds.push_back(r.real());
      if (kind.ipstage) {
        r.real();
        continue;
      }
      for (int s = 0; s < kind.nseries; ++s) {
        const float v = r.real();
        if (r.reachedend) return kReadCut;
        if (!kept) continue;
        if (!modelvalueok(v)) {
          r.badtext = badmodeltext(l, v);
          return kReadBadValue;
        }
        w.modeliter[iterstore(w, block + 1, kept, kind.firstseries + s)] = v;
      }
      if (kind.ip)
        for (int s = 0; s < kind.nseries; ++s) {
          const float v = r.real();
          if (kept) w.modelipiter[iterstore(w, block + 1, kept, kind.firstseries + s)] = v;
        }
    }
  }
  return r.reachedend ? kReadCut : kReadGoOn;
}

// The calculated values of a block.
void readcalculated(ResultsReader& r, const BlockKind& kind, int kept) {
  DisplayWindowState& w = r.w;
  r.line(kResultsLine);  // the label
  for (int i = 0; i < w.mdata; ++i) {
    dropcolumns(r);
    if (kind.ipstage) {
      r.real();
      continue;
    }
    for (int s = 0; s < kind.nseries; ++s) {
      const float v = r.real();
      if (kept) w.caliter[iterstore(w, i + 1, kept, kind.firstseries + s)] = v;
    }
    if (kind.ip)
      for (int s = 0; s < kind.nseries; ++s) {
        const float v = r.real();
        if (kept) w.calipiter[iterstore(w, i + 1, kept, kind.firstseries + s)] = v;
      }
  }
}

// One block after its iteration line and model label. shown: the misfit
// and IP misfit for the progress line. kReadCut when the text ends before
// the block does, kReadBadValue when it holds a model value that cannot be
// shown: what was read of it is left unused.
int readblock(ResultsReader& r, const BlockKind& kind, int kept, float shown[2]) {
  DisplayWindowState& w = r.w;
  BlockLayout layout;
  int rc = readmodel(r, kind, kept, layout);
  if (rc != kReadGoOn) return rc;
  readcalculated(r, kind, kept);
  shown[0] = shown[1] = 0;
  const int nseries = kind.ipstage ? 1 : kind.nseries;
  std::vector<float> misfit[2];
  for (int s = 0; s < nseries; ++s) misfit[0].push_back(r.real());
  if (kind.ip && !kind.ipstage)
    for (int s = 0; s < nseries; ++s) misfit[1].push_back(r.real());
  // The last number of a complete block is followed by its line end.
  if (r.reachedend) return kReadCut;
  if (kind.ipstage) return kReadGoOn;
  commitlayout(w, layout);
  shown[0] = misfit[0][0];
  for (int s = 0; s < nseries; ++s)
    if (kept) w.rmsiter[static_cast<size_t>(kept - 1 + w.itslots * (kind.firstseries + s))] = misfit[0][static_cast<size_t>(s)];
  if (kind.ip)
    for (int s = 0; s < nseries; ++s) {
      const float v = misfit[1][static_cast<size_t>(s)];
      const int t = kind.firstseries + s;
      const float kepton = kept && !kind.section ? static_cast<float>(ipmisfit(w, kept, t)) : v;
      if (s == 0) shown[1] = kept ? kepton : v;
      if (kept) w.rmsipiter[static_cast<size_t>(kept - 1 + w.itslots * t)] = kepton;
    }
  if (kept && !kind.section) {
    double rms = 0;
    if (!recomputedrms(w, kept, rms) || std::fabs(rms - shown[0]) > 0.01) r.abserror = 1;
  }
  return kReadGoOn;
}

bool isipstage(const std::string& label) { return startswith(label, "MODEL I.P."); }

// IP-stage blocks ahead of the cursor, read and dropped. A cut inside one
// loses nothing that is shown: the caller is told as of a cut trailer.
int dropipblocks(ResultsReader& r) {
  for (;;) {
    const int start = r.cur;
    if (!startswith(r.line(kResultsLine), "ITER") || !isipstage(r.line(kResultsLine))) {
      r.cur = start;
      return kReadGoOn;
    }
    BlockKind kind;
    kind.ipstage = true;
    float shown[2];
    const int rc = readblock(r, kind, 0, shown);
    if (rc != kReadGoOn) return rc;
  }
}

std::string iterationline(const ResultsReader& r, int number, const float shown[2]) {
  const bool ip = r.w.ipflag == 1;
  if (r.abserror == 1)
    return ip ? strf("Iteration %2d : Abs. error %6.2f  %6.2f.    ", number, shown[0], shown[1])
              : strf("Iteration %2d : Abs. error %6.2f.  ", number, shown[0]);
  return ip ? strf("Iteration %2d : RMS error %6.2f  %6.2f.    ", number, shown[0], shown[1])
            : strf("Iteration %2d : RMS error %6.2f. ", number, shown[0]);
}

// The sequential time-lapse sections.
int readsequential(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  w.nit2 = 0;
  const int start = r.cur;
  if (!startswith(r.line(kResultsLine), "SEQU")) {
    r.cur = start;
    return kReadGoOn;
  }
  std::string l = r.line(kResultsLine);
  r.show("Checking sequential time series inversion results.");
  BlockKind kind;
  kind.firstseries = 1;
  kind.nseries = w.ntimes - 1;
  kind.ip = w.ipflag == 1;
  kind.section = true;
  int back = r.cur;
  int sections = 0;
  while (startswith(l, "ITER")) {
    ++sections;
    const int kept = sections <= w.itslots ? sections : 0;
    r.line(kResultsLine);  // the model label
    float shown[2];
    const int rc = readblock(r, kind, kept, shown);
    if (rc == kReadCut || rc == kReadBadValue) {
      w.nit2 = std::min(sections - 1, w.itslots);
      return rc == kReadCut ? r.cutinside(sections, true) : r.badinside(sections, true);
    }
    if (rc != kReadGoOn) return rc;
    w.nit2 = sections;
    const std::string text = w.ipflag == 1 ? strf("Iteration %2d : RMS error %6.2f  %6.2f.    ", w.nit2, shown[0], shown[1])
                                           : strf("Iteration %2d : RMS error %6.2f.    ", w.nit2, shown[0]);
    if (r.ctx.hdc) plat::textout(r.ctx.hdc, 8, w.texty, text.c_str());
    back = r.cur;
    const std::string title = r.line(kResultsLine);
    l = r.line(kResultsLine);
    // A section title that ends the text: the run stopped before its
    // section, and no closing section follows it.
    if (startswith(title, "SEQU") && l.empty()) back = r.cur;
  }
  r.cur = back;
  r.newline();
  r.lastsection = w.nit2;
  w.nit2 = std::min(w.nit2, w.itslots);
  return kReadGoOn;
}

}  // namespace

// ---- 3. the stage --------------------------------------------------------------------------------
int readiterations(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  ModelGeometry& g = w.geom;
  g.nlayers = 0;
  w.niter = 0;
  w.nit2 = 0;  // the later series hold nothing until blocks or sections give them iterations
  const int start = r.cur;
  if (!startswith(r.line(kResultsLine), "INVE")) {
    r.cur = start;
    r.show("No inversion results.");
    g.nblocks = 0;
    r.noresults = true;
    return kReadGoOn;
  }
  r.show("Reading inversion results.");
  for (int k = 0; k < 3; ++k) r.line(kResultsLine);
  g.nlayers = r.integer();
  r.line(kResultsLine);
  g.nblocks = r.integer();
  r.show(strf("The model has %d layers and %d blocks.", g.nlayers, g.nblocks));
  if (r.reachedend) return r.cutinside(0);
  if (g.nlayers < 1 || g.nlayers > g.nlayersmax) return r.toomany("Number of layers", g.nlayers, g.nlayersmax);
  if (g.nblocks < 1 || g.nblocks > w.maxdata) return r.toomany("Number of blocks", g.nblocks, w.maxdata);
  if (w.ntimes >= 2) {
    r.line(kResultsLine);
    w.seqinv = r.integer();
    r.show(w.seqinv != 0 ? "Sequential inversion of time series." : "Simultaneous inversion of time series.");
    r.line(kResultsLine);
    w.timecon = r.integer();
    if (r.reachedend) return r.cutinside(0);
  }
  g.zd[0] = 0;

  BlockKind kind;
  kind.nseries = simultaneous(w) ? w.ntimes : 1;
  kind.ip = w.ipflag == 1;
  int back = r.cur;
  int blocks = 0;  // resistivity blocks read whole
  // The blocks read whole are the iterations kept.
  auto settle = [&] {
    r.lastiteration = blocks;
    w.niter = std::min(blocks, w.itslots);
    if (simultaneous(w)) w.nit2 = w.niter;
  };
  std::string l = r.line(kResultsLine);
  while (startswith(l, "ITER")) {
    if (isipstage(r.line(kResultsLine))) {
      BlockKind ipkind;
      ipkind.ipstage = true;
      float shown[2];
      const int rc = readblock(r, ipkind, 0, shown);
      if (rc == kReadCut) {
        settle();
        return r.cuttrailer();
      }
      if (rc != kReadGoOn) return rc;
    } else {
      const int kept = blocks + 1 <= w.itslots ? blocks + 1 : 0;
      float shown[2];
      const int rc = readblock(r, kind, kept, shown);
      if (rc == kReadCut || rc == kReadBadValue) {
        settle();
        return rc == kReadCut ? r.cutinside(blocks + 1) : r.badinside(blocks + 1);
      }
      if (rc != kReadGoOn) return rc;
      w.niter = ++blocks;
      r.show(iterationline(r, w.niter, shown));
    }
    back = r.cur;
    l = r.line(kResultsLine);
  }
  r.cur = back;
  r.newline();
  settle();
  if (sequential(w)) {
    const int rc = readsequential(r);
    if (rc != kReadGoOn) return rc;
  }
  const int rc = dropipblocks(r);
  return rc == kReadCut ? r.cuttrailer() : rc;
}
