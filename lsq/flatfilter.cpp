// The flatness filter of the regular block model: first-difference rows
// (vertical and horizontal), their robust and per-block weights, and the
// product F = Cv^T Wv Cv + Ch^T Wh Ch in one triangle of the row form.
//
// Sections: 1 difference rows, 2 reference weights, 3 block places and the
// build, 4 the builders of the drivers (the shared product: flatfilterrows.h).
#include "lsq/flatfilter.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/survey.h"
#include "lsq/engineservices.h"
#include "lsq/flatfilterrows.h"
#include "state/inversionsettings.h"

namespace {

// ---- 1. difference rows ------------------------------------------------------


// Side factor of row k (1-based) of a layer of m blocks whose rows run from 1
// to last (m vertical rows, m - 1 horizontal pairs): f[0] for the two end rows
// outright, else f[1] to f[3] for the second to fourth row from either end
// (a later rule overriding an earlier one), else 1.
float sidefactor(const float (&f)[4], int k, int last, int m) {
  if (k == 1 || k == last) return f[0];
  float e = 1.0f;
  if (m >= 5 && (k == 2 || k == last - 1)) e = f[1];
  if (m > 6 && (k == 3 || k == last - 2)) e = f[2];
  if (m > 8 && (k == 4 || k == last - 3)) e = f[3];
  return e;
}

// The stronger weights of the rows next to the bottom of the model (rows
// reaching the bottom layer, pairs of the bottom layer): outer on the end rows,
// inner on the second from either end, applied in this order.
float bottomfactor(float e, int k, int last, float inner, float outer) {
  if (k == 2) e = inner;
  if (k == 1) e = outer;
  if (k == last) e = outer;
  if (k == last - 1) e = inner;
  return e;
}

// Side factor of the vertical row of block k in layer `layer` of m blocks.
float verticalside(const FlatFilterModel& g, int k, int m, int layer) {
  static const float surface[4] = {1.1f, 1.05f, 1.025f, 1.01f};
  static const float row[4] = {1.025f, 1.05f, 1.025f, 1.01f};
  static const float group[4] = {1.05f, 1.15f, 1.12f, 1.1f};
  if (g.sides == FlatFilterSides::surface) return sidefactor(surface, k, m, m);
  const float e = sidefactor(g.sides == FlatFilterSides::row ? row : group, k, m, m);
  return layer == g.nlayers - 1 ? bottomfactor(e, k, m, 1.25f, 1.5f) : e;
}

// Side factor of the horizontal row of the pair (k, k + 1) in layer `layer` of
// m blocks.
float horizontalside(const FlatFilterModel& g, int k, int m, int layer) {
  static const float surface[4] = {1.2f, 1.15f, 1.12f, 1.1f};
  static const float inner[4] = {1.15f, 1.15f, 1.12f, 1.1f};
  static const float bottom[4] = {1.25f, 1.15f, 1.12f, 1.1f};
  if (g.sides == FlatFilterSides::surface) return sidefactor(surface, k, m - 1, m);
  if (layer < g.nlayers) return sidefactor(inner, k, m - 1, m);
  return bottomfactor(sidefactor(bottom, k, m - 1, m), k, m - 1, 1.5f, 2.5f);
}

// Layer weights D(1) = 1, D(2), ... (index l - 1 for layer l).
std::vector<float> layerweights(const FlatFilterModel& g) {
  std::vector<float> d(static_cast<size_t>(g.nlayers > 0 ? g.nlayers : 0), 1.0f);
  const float growth = std::sqrt(g.dampdepth);
  for (int l = 1; l < g.nlayers; ++l) {
    if (g.dampdepthauto == 0) {
      d[l] = d[l - 1] * growth;
    } else {
      const float depths = g.zd[l - 1] + g.zd[l];
      d[l] = g.psdepthmin > 0.0f ? 1.0f + 0.025f * depths / (2.0f * g.psdepthmin)
                                 : 1.0f + 0.025f * depths;
    }
  }
  return d;
}

// Boundary k of a layer; electrode numbers are exact as floats.
float boundary(const FlatFilterModel& g, int k, int layer) {
  const int64_t at = cmidx(k, layer, g.xbstride);
  return g.xblockf ? g.xblockf[at] : static_cast<float>(g.xblock[at]);
}

bool samegroup(const FlatFilterModel& g, int a, int b) {  // 1-based block numbers
  return !g.group || g.group[a - 1] == g.group[b - 1];
}

// Vertical rows: each block against the blocks of the next layer (of its own
// group) that overlap it. False when the rows need more than
// diffcapacity (n + 1) entries.
bool verticalrows(const FlatFilterModel& g, const std::vector<float>& d, float av, FlatDiffRows& cv) {
  const int64_t cap = g.diffcapacity * (int64_t{g.n} + 1);
  cv.start.assign(static_cast<size_t>(g.n) + 1, 0);
  int b = 0;  // blocks numbered before the current one
  std::vector<int> below;
  for (int layer = 1; layer <= g.nlayers; ++layer) {
    const int m = g.nblay[layer - 1];
    const int firstbelow = b + m + 1;  // number of the first block of the next layer
    for (int k = 1; k <= m; ++k, ++b) {
      cv.start[b] = static_cast<int>(cv.col.size());
      if (layer == g.nlayers) continue;
      const float x0 = boundary(g, k, layer), x1 = boundary(g, k + 1, layer);
      below.clear();
      for (int kk = 1; kk <= g.nblay[layer]; ++kk) {
        const float y0 = boundary(g, kk, layer + 1), y1 = boundary(g, kk + 1, layer + 1);
        if (((x0 <= y0 && y0 < x1) || (x0 < y1 && y1 <= x1) || (y0 <= x0 && x0 < y1) ||
             (y0 < x1 && x1 <= y1)) &&
            samegroup(g, b + 1, firstbelow + kk - 1))
          below.push_back(firstbelow + kk - 1);
      }
      const float value = verticalside(g, k, m, layer) * av * d[layer - 1];
      cv.col.push_back(b + 1);
      // Without a block of its group below, the row keeps its diagonal place
      // with the value 0.
      cv.val.push_back(g.group && below.empty() ? 0.0f : -value);
      const float share = value / static_cast<float>(below.size() > 0 ? below.size() : 1);
      for (int c : below) {
        cv.col.push_back(c);
        cv.val.push_back(share);
        if (static_cast<int64_t>(cv.col.size()) + 1 >= cap) return false;
      }
    }
  }
  cv.start[g.n] = static_cast<int>(cv.col.size());
  return true;
}

// Horizontal rows: each block against its right-hand neighbour; a pair of two
// groups keeps its two places with the value 0.
bool horizontalrows(const FlatFilterModel& g, const std::vector<float>& d, float ah, FlatDiffRows& ch) {
  const int64_t cap = g.diffcapacity * (int64_t{g.n} + 1);
  ch.start.assign(static_cast<size_t>(g.n) + 1, 0);
  int b = 0;
  for (int layer = 1; layer <= g.nlayers; ++layer) {
    const int m = g.nblay[layer - 1];
    for (int k = 1; k <= m; ++k, ++b) {
      ch.start[b] = static_cast<int>(ch.col.size());
      if (k == m) continue;
      const float value =
          samegroup(g, b + 1, b + 2) ? horizontalside(g, k, m, layer) * ah * d[layer - 1] : 0.0f;
      ch.col.push_back(b + 1);
      ch.val.push_back(-value);
      ch.col.push_back(b + 2);
      ch.val.push_back(value);
    }
    if (static_cast<int64_t>(ch.col.size()) + 1 >= cap) return false;
  }
  ch.start[g.n] = static_cast<int>(ch.col.size());
  return true;
}

// ---- 2. reference weights ------------------------------------------------------

// The reference-model term of every block's diagonal, by block - 1: refdamp,
// or with robust weights refdamp / sqrt(c^2 + (model - refvalue)^2). Empty
// without the term (refdamp 0).
std::vector<float> referenceterms(const FlatFilterWeights& wt, int n) {
  std::vector<float> terms;
  if (wt.refdamp == 0.0f) return terms;
  terms.assign(static_cast<size_t>(n), wt.refdamp);
  if (wt.robusttype == 0) return terms;
  const float c2 = wt.cutoff * wt.cutoff;
  for (int i = 0; i < n; ++i) {
    const float diff = wt.model[i] - wt.refvalue;
    const float s = c2 + diff * diff;
    if (s > 0.0f) terms[i] = wt.refdamp * (1.0f / std::sqrt(s));
  }
  return terms;
}

// ---- 3. block places -----------------------------------------------------------

// Layer (1-based) and position within it of every block, by block number - 1.
void blockplaces(const FlatFilterModel& g, std::vector<int>& layer, std::vector<int>& pos) {
  layer.resize(static_cast<size_t>(g.n));
  pos.resize(static_cast<size_t>(g.n));
  int b = 0;
  for (int l = 1; l <= g.nlayers; ++l)
    for (int k = 1; k <= g.nblay[l - 1] && b < g.n; ++k, ++b) {
      layer[b] = l;
      pos[b] = k;
    }
}

void fail(const char* text) {
  lsqbeep();
  showstatus(text);
}

}  // namespace

int flatfilbuild(const FlatFilterModel& g, const FlatFilterWeights& wt, int lsqmethod, float* fval,
                 int* frow, int* fcol, int* fcap) {
  const int n = g.n;
  const float h2 = g.vhratio * g.vhratio;
  const float av = std::sqrt(h2 / (h2 + 1.0f));
  const float ah = std::sqrt(1.0f / (h2 + 1.0f));
  const std::vector<float> d = layerweights(g);

  auto empty = [&](const char* text) {
    for (int i = 0; i <= n; ++i) frow[i] = 1;
    *fcap = 2;
    fail(text);
    return 1;
  };
  FlatDiffRows cv, ch;
  if (!verticalrows(g, d, av, cv)) return empty("Insufficient space for vertical filter!");
  if (!horizontalrows(g, d, ah, ch)) return empty("Insufficient space for horizontal filter!");
  flatrowweights(wt, n, cv);
  flatrowweights(wt, n, ch);
  const FlatColumns colv = flatcolumns(cv, n);
  const FlatColumns colh = flatcolumns(ch, n);

  std::vector<int> layer, pos;
  blockplaces(g, layer, pos);
  const std::vector<float> reference = referenceterms(wt, n);
  const bool wideband = g.robustband && wt.robusttype != 0;
  int widest = 0;  // the largest number of blocks of a layer
  for (int l = 0; l < g.nlayers; ++l) widest = g.nblay[l] > widest ? g.nblay[l] : widest;
  // The upper form reaches the blocks a row can share a difference with: its
  // own layer to the right and the next layer (a band of at least 2), or with
  // the general array's robust weights the whole row.
  auto span = [&](int i) {
    FlatRowSpan s;
    if (wideband) {
      s.to = n;
      s.vband = widest;
      s.hband = n;
      return s;
    }
    const int l = layer[i - 1];
    s.vband = (g.nblay[l - 1] - pos[i - 1] + 1) + (l < g.nlayers ? g.nblay[l] : 0);
    s.to = i + (s.vband > 2 ? s.vband : 2);
    if (s.to > n) s.to = n;
    s.hband = 2;
    return s;
  };
  return flatemit(colv, colh, n, lsqmethod, span, reference, FlatCapacityCheck::percolumn, fval,
                  frow, fcol, fcap);
}

// ---- 4. the builders of the drivers -----------------------------------------

namespace {

// The layout of a driver's call with the setting dampdepth; the variants
// leave the layer weight to dampdepth alone.
FlatFilterModel layoutof(int n, int nlayers, const int* nblay, int xbstride, const float* zd,
                         float vhratio) {
  FlatFilterModel g;
  g.n = n;
  g.nlayers = nlayers;
  g.nblay = nblay;
  g.xbstride = xbstride;
  g.zd = zd;
  g.vhratio = vhratio;
  g.dampdepth = invset.dampdepth;
  return g;
}

// The variants know one robust weight: any robust type gives 1 / sqrt(c^2 + rho^2).
FlatFilterWeights variantweights(const float* model, float cutoff, int robusttype) {
  FlatFilterWeights wt;
  wt.model = model;
  wt.cutoff = cutoff;
  wt.robusttype = robusttype != 0 ? 1 : 0;
  return wt;
}

}  // namespace

int flatfil(int regioncount, const float* regweight, const float* model, float cutoff,
            int robusttype, int lsqmethod, const int* xblock, const int* nblay, float* fval,
            int* frow, int* fcol, int n, const float* zd, int nlayers, float vhratio, int xbstride,
            int* fcap) {
  FlatFilterModel g = layoutof(n, nlayers, nblay, xbstride, zd, vhratio);
  g.xblock = xblock;
  g.dampdepthauto = invset.dampdepthauto;
  g.psdepthmin = survey.psdmin;
  FlatFilterWeights wt{regioncount, regweight, model, cutoff, robusttype};
  return flatfilbuild(g, wt, lsqmethod, fval, frow, fcol, fcap);
}

int flatfilrow(int /*regioncount*/, const float* /*regweight*/, const float* model, float cutoff,
               int robusttype, int lsqmethod, float* xblockf, const int* nblay, float* fval,
               int* frow, int* fcol, int n, const float* zd, int nlayers, float vhratio,
               int xbstride, int* fcap) {
  // The open right ends of all layers move to one position, 31 past the left
  // boundary of the last block of layer 1.
  if (nlayers >= 1) {
    const float right = xblockf[cmidx(nblay[0], 1, xbstride)] + 31.0f;
    for (int l = 1; l <= nlayers; ++l) xblockf[cmidx(nblay[l - 1] + 1, l, xbstride)] = right;
  }
  FlatFilterModel g = layoutof(n, nlayers, nblay, xbstride, zd, vhratio);
  g.xblockf = xblockf;
  g.sides = FlatFilterSides::row;
  g.diffcapacity = 8;
  g.robustband = true;
  if (robusttype != 0 && lsqmethod > 4) showstatus("Flatness filter in row format");
  return flatfilbuild(g, variantweights(model, cutoff, robusttype), lsqmethod, fval, frow, fcol,
                      fcap);
}

int flatfilgroup(const int* blockgroup, int regioncount, const float* regweight,
                 const float* model, float cutoff, int robusttype, int lsqmethod,
                 const int* xblock, const int* nblay, float* fval, int* frow, int* fcol, int n,
                 const float* zd, int nlayers, float vhratio, int xbstride, int* fcap) {
  FlatFilterModel g = layoutof(n, nlayers, nblay, xbstride, zd, vhratio);
  g.xblock = xblock;
  g.group = blockgroup;
  g.sides = FlatFilterSides::group;
  FlatFilterWeights wt = variantweights(model, cutoff, robusttype);
  wt.regioncount = regioncount;
  wt.regweight = regweight;
  return flatfilbuild(g, wt, lsqmethod, fval, frow, fcol, fcap);
}

int flatfilsip(int regioncount, const float* regweight, float refvalue, const float* model,
               float cutoff, int robusttype, int lsqmethod, const int* xblock, const int* nblay,
               float* fval, int* frow, int* fcol, int n, const float* zd, int nlayers,
               float vhratio, int xbstride, int* fcap) {
  FlatFilterModel g = layoutof(n, nlayers, nblay, xbstride, zd, vhratio);
  g.xblock = xblock;
  FlatFilterWeights wt = variantweights(model, cutoff, robusttype);
  wt.regioncount = regioncount;
  wt.regweight = regweight;
  wt.refdamp = invset.refdamp;
  wt.refvalue = refvalue;
  return flatfilbuild(g, wt, lsqmethod, fval, frow, fcol, fcap);
}
