// Setmodel: layers and blocks of the inversion model of a data set sorted into levels.
//
// Sections: 1 reports, 2 number of layers, 3 boundaries from the data levels,
// 4 Setmodel. The block-shaping rules are in forward/blockrules.cpp.
#include "forward/setmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/pseudodepth.h"
#include "data/resultcodes.h"
#include "data/survey.h"
#include "data/tracelog.h"
#include "forward/blockrules.h"
#include "forward/layerdepths.h"
#include "platform/dialogs.h"
#include "state/inversionsettings.h"

SetmodelPlotFn setmodelplot = nullptr;

ModelDataSet modeldataset(const SurveyData& s) {
  ModelDataSet d;
  d.iss = s.iss;
  d.earray = s.earray;
  d.earray2 = s.earray2;
  d.mdata = s.mdata;
  d.firstelec = s.firstelec.data();
  d.spac = s.spacunits.data();
  d.nfac = s.nfac.data();
  d.levcount = s.levcount.data();
  d.nlevels = s.nlevels;
  d.dipratio = s.unitspac > 0 ? s.dipolelen / s.unitspac : 0.0f;
  return d;
}

namespace {

// ---- 1. reports ----------------------------------------------------------------------

void report(const SetmodelCall& call, const std::string& boxtext, const std::string& line) {
  reportmodelfailure(call.batch, call.mainwin, boxtext, line);
}

// A boundary table that is too small for the layout (setlayer's result 1 or 2).
void reporttable(const SetmodelCall& call, int rc, int layer, int pos, int xbmax) {
  char box[512], line[160];
  if (rc == 1) {
    std::snprintf(box, sizeof box,
                  "Insufficient memory space for xblock in layer %d.\nix %d xbmax %d\n"
                  "Please check your input data file.\n\n"
                  "If the data file is correct, please run vorandel again\n"
                  "so that the support files allow more electrodes and layers.",
                  layer, pos, xbmax);
    std::snprintf(line, sizeof line, "Insufficient memory space for xblock in layer %d. Possible input file error.",
                  layer);
  } else {
    std::snprintf(box, sizeof box,
                  "Insufficient memory space for model blocks generation.\nPlease check your input data file");
    std::snprintf(line, sizeof line,
                  "Insufficient memory space for model blocks generation. Please check your input data file");
  }
  report(call, box, line);
}

// ---- 2. number of layers ---------------------------------------------------------------

// Layers needed to reach the target depth T (steps A to F); may switch incrm
// to 2 and raise nlayersm.
int countlayers(const float* zd, float T, float depthrange, int code, int extralayer, int allowmore,
                int nlayersmax, int& nlayersm, int& incrm, int nlayersmax1) {
  int N = 1;
  while (T > (zd[N - 1] + zd[N]) / 2.0f && (N < nlayersm || allowmore) && N < nlayersmax - 1) ++N;
  tracelogf(traceflag, "A nlayers %d nlayersm %d nlayersmax %d nlayersmax1 %d\n", N, nlayersm, nlayersmax, nlayersmax1);
  if (N >= 2 && T < 0.4f * zd[N - 2] + 0.6f * zd[N - 1] && depthrange <= 1.0f) --N;
  tracelogf(traceflag, "B nlayers %d nlayersm %d nlayersmax %d nlayersmax1 %d\n", N, nlayersm, nlayersmax, nlayersmax1);
  if (N < ((code == 5 || code == 8) ? 5 : 6)) ++N;
  tracelogf(traceflag, "C nlayers %d nlayersm %d nlayersmax %d nlayersmax1 %d\n", N, nlayersm, nlayersmax, nlayersmax1);
  if (N >= 2 && T < 0.01f * zd[N - 2] + 0.99f * zd[N - 1] && depthrange <= 1.0f) --N;
  tracelogf(traceflag, "D nlayers %d nlayersm %d nlayersmax %d nlayersmax1 %d\n", N, nlayersm, nlayersmax, nlayersmax1);
  if (extralayer == 1 && N < nlayersmax) ++N;
  tracelogf(traceflag, "E nlayers %d nlayersm %d nlayersmax %d nlayersmax1 %d\n", N, nlayersm, nlayersmax, nlayersmax1);
  if (N > nlayersm) {
    if (incrm == 0 || incrm == 1) {
      // The file's list is too short: its extrapolated depths are used as given.
      nlayersm = nlayersmax;
      incrm = 2;
      N = std::min(N, nlayersmax);
    } else {
      N = nlayersm;
    }
  }
  // However shallow the data, the mesh needs its two top layers.
  N = std::max(N, kMinModelLayers);
  tracelogf(traceflag, "F nlayers %d nlayersm %d nlayersmax %d nlayersmax1 %d\n", N, nlayersm, nlayersmax, nlayersmax1);
  return N;
}

// ---- 3. boundaries from the data levels ------------------------------------------------------

// First pseudodepth and x range of each level, and the x range of each level
// together with all deeper ones.
struct Levels {
  int n = 0;                                  // levels
  std::vector<float> firstpsd, xmin, xmax;    // 0-based by level - 1
  std::vector<float> deepmin, deepmax;        // range of level l and all deeper levels
  std::vector<int> count;                     // datum points per level
};

Levels levelsof(const ModelDataSet& d, const float* xloc, const float* psd) {
  Levels L;
  // A set without levels counts as one level of all its data.
  L.n = d.nlevels > 0 ? d.nlevels : 1;
  L.firstpsd.assign(L.n, 0.0f);
  L.xmin.assign(L.n, 0.0f);
  L.xmax.assign(L.n, 0.0f);
  L.count.assign(L.n, 0);
  int start = 0;
  for (int l = 0; l < L.n; ++l) {
    int cnt = d.nlevels > 0 ? d.levcount[l] : d.mdata;
    cnt = std::clamp(cnt, 0, d.mdata - start);
    L.count[l] = cnt;
    const int i0 = std::min(start, d.mdata - 1);
    L.firstpsd[l] = psd[i0];
    L.xmin[l] = L.xmax[l] = xloc[i0];
    for (int i = start; i < start + cnt; ++i) {
      L.xmin[l] = std::min(L.xmin[l], xloc[i]);
      L.xmax[l] = std::max(L.xmax[l], xloc[i]);
    }
    start += cnt;
  }
  L.deepmin = L.xmin;
  L.deepmax = L.xmax;
  for (int l = L.n - 2; l >= 0; --l) {
    L.deepmin[l] = std::min(L.deepmin[l], L.deepmin[l + 1]);
    L.deepmax[l] = std::max(L.deepmax[l], L.deepmax[l + 1]);
  }
  return L;
}

// Inner boundaries at the whole electrode numbers of [lo, hi]; with
// oneatleast, one at ceil(lo) when no whole number lies inside.
std::vector<int> boundariesof(float lo, float hi, bool oneatleast) {
  std::vector<int> in;
  if (!(hi > lo)) return in;
  const int a = static_cast<int>(std::ceil(lo)), b = static_cast<int>(std::floor(hi));
  for (int x = a; x <= b; ++x) in.push_back(x);
  if (in.empty() && oneatleast) in.push_back(a);
  return in;
}

// Layers 2 .. N from the levels whose pseudodepths fall near each layer;
// counts[k - 1] gets the datum points of the levels of layer k. Result as
// BlockTable::setlayer, *failk the layer.
int levellayers(BlockTable& t, const float* zd, int N, const Levels& L, int allowmore, std::vector<int>& counts,
                int* failk, int* pos) {
  float prevmin = L.xmin[L.n - 1], prevmax = L.xmax[L.n - 1];
  int prevlb1 = 1, prevlb2 = 1;
  for (int k = 2; k <= N; ++k) {
    const float top = zd[k - 1], bottom = zd[k];
    const float w = (bottom - top) * (k <= 3 ? 0.15f : k <= 5 ? 0.1f : 0.05f);
    const float d1 = top - w, d2 = bottom + w;
    int lb1 = 0, lb2 = 0;
    for (int l = 1; l <= L.n; ++l)
      if (L.firstpsd[l - 1] >= d1) {
        lb1 = l;
        break;
      }
    if (lb1 > 0) {
      lb2 = lb1;
      for (int l = lb1 + 1; l <= L.n; ++l)
        if (L.firstpsd[l - 1] < d2) lb2 = l;
      int n = 0;
      for (int l = lb1; l <= lb2; ++l) n += L.count[l - 1];
      counts[k - 1] = n;
    } else {
      lb1 = prevlb2 < L.n ? prevlb2 + 1 : prevlb2;
      lb2 = lb1;
      counts[k - 1] = 0;
    }
    if (k >= 3) {
      lb1 = std::max(lb1, prevlb1);
      lb2 = std::max(lb2, prevlb2);
    }
    float xmn = L.deepmin[lb1 - 1], xmx = L.deepmax[lb1 - 1];
    tracelogf(traceflag, "psxmin %.2f psxmax %.2f lb1 %d lb2 %d  zd %.2f %.2f\n", static_cast<double>(xmn),
              static_cast<double>(xmx), lb1, lb2, static_cast<double>(top), static_cast<double>(bottom));
    if (xmn == xmx && allowmore) {
      // A single point gives the layer no width: it takes that of the layer above.
      xmn = prevmin;
      xmx = prevmax;
      if (xmx - xmn > 3.0f) {
        xmn += 1.0f;
        xmx -= 1.0f;
      }
    }
    tracelogf(traceflag, "layer %d psxmin %.2f psxmax %.2f   d1 %.2f d2 %.2f\n", k, static_cast<double>(xmn),
              static_cast<double>(xmx), static_cast<double>(d1), static_cast<double>(d2));
    const int rc = t.setlayer(k, boundariesof(xmn, xmx, true), pos);
    if (rc) {
      *failk = k;
      return rc;
    }
    prevmin = xmn;
    prevmax = xmx;
    prevlb1 = lb1;
    prevlb2 = lb2;
  }
  return 0;
}

}  // namespace

// ---- 4. Setmodel ---------------------------------------------------------------------------

int Setmodel(ModelGeometry& g, InversionSettings& set, const ModelDataSet& d, const SetmodelCall& call) {
  const int code = d.earray == 11 ? d.earray2 : d.earray;
  tracelogf(traceflag, "Setmodel %d extmod %d\n", code, set.extmod);
  g.nblocks = 0;
  if (d.mdata < 1 || d.iss < 2 || g.xbmax < 1 || static_cast<int>(g.zd.size()) < g.nlayersmax + 5) {
    report(call, "Insufficient memory space for model blocks generation.\nPlease check your input data file",
           "Insufficient memory space for model blocks generation. Please check your input data file");
    return 1;
  }
  const int nlayersmax = g.nlayersmax;
  const float depthrange = set.depthfactor;

  // Step 1: the block limit.
  float r = 1.0f;
  if (set.allowmore) {
    r = set.blockratio;
    if (static_cast<float>(g.maxblocks) < set.blockratio * static_cast<float>(d.mdata))
      r = static_cast<float>(g.maxblocks - 4) / static_cast<float>(d.mdata);
  }
  const float limit = r * static_cast<float>(d.mdata);

  // Steps 3, 5, 7: pseudodepth and plotting x of the data, and the levels.
  std::vector<float> psd(d.mdata), xloc(d.mdata);
  calpslocx(d.mdata, xloc.data(), psd.data(), d.firstelec, d.spac, d.nfac, code, d.dipratio, d.nlevels);
  const float P = *std::max_element(psd.begin(), psd.end());
  const float T = depthrange * P;
  const float xmin = *std::min_element(xloc.begin(), xloc.end());
  const float xmax = *std::max_element(xloc.begin(), xloc.end());
  tracelogf(traceflag, "psxmin %.2f psxmax %.2f iss %d\n", static_cast<double>(xmin), static_cast<double>(xmax), d.iss);
  const Levels L = levelsof(d, xloc.data(), psd.data());
  tracelogf(traceflag, "psxmin %.2f psxmax %.2f 1 lev %d\n", static_cast<double>(L.xmin[L.n - 1]),
            static_cast<double>(L.xmax[L.n - 1]), L.n);

  BlockTable t;
  t.xb = g.xblock.data();
  t.nblay = g.nblay.data();
  t.stride = d.iss + 2;
  t.xbmax = std::min(g.xbmax, static_cast<int>(g.xblock.size()));
  t.iss = d.iss;

  DepthStepInfo info;
  int N = 0, V = 0;
  for (int attempt = 0;; ++attempt) {
    // Step 2: the depths.
    if (modeldepths(set.incrm, code, call.progdir, call.pdfilename, call.pdsize, g.zd.data(), nlayersmax, call.batch,
                    call.mainwin, info) != 0)
      return 2;
    // Step 4: the number of layers.
    N = countlayers(g.zd.data(), T, depthrange, code, call.extralayer, set.allowmore, nlayersmax, info.nlayersm,
                    set.incrm, info.nlayersmax1);

    // Steps 6 and 8: the first layer from all data, the others from their levels.
    std::vector<int> counts(static_cast<size_t>(N) + 1, 0);
    int failk = 1, pos = 0;
    int rc = t.setlayer(1, boundariesof(xmin, xmax, false), &pos);
    if (rc == 0) rc = levellayers(t, g.zd.data(), N, L, set.allowmore, counts, &failk, &pos);
    // Step 9: block widths.
    if (rc == 0) rc = applyblockwidth(t, N, set.extmod, set.blockwidth, &failk, &pos);
    if (rc) {
      reporttable(call, rc, failk, pos, g.xbmax);
      return 1;
    }
    V = t.total(N);

    // Step 10: the last layer.
    if (N >= 2 && static_cast<float>(V) <= limit && !set.allowmore && depthrange <= 1.0f && r <= 1.0f &&
        t.nblay[N - 1] == 1 && t.nblay[N - 2] > 3) {
      t.setlayer(N, {d.iss / 2, d.iss / 2 + 1});
      V += 2;
    } else if (static_cast<float>(V) > limit && !set.allowmore && depthrange <= 1.0f && counts[N - 1] == 0 &&
               N > 6) {
      V -= t.nblay[N - 1];
      --N;
    }
    // Steps 11 to 13: coarsening from the bottom up.
    coarsenpass1(t, N, d.mdata, limit, V);
    if (static_cast<float>(V) > limit && N > kMinModelLayers && g.zd[N - 1] > T) {
      V -= t.nblay[N - 1];
      --N;
    }
    coarsenpass23(t, N, d.mdata, limit, r, V);

    // Step 14: acceptance, with one retry that allows more blocks than data.
    if ((static_cast<float>(V) > limit && !set.allowmore) || V > g.maxblocks) {
      plat::messagebeep(0);
      if (attempt == 0) {
        set.allowmore = 1;
        continue;
      }
      char box[320];
      std::snprintf(box, sizeof box,
                    "Cannot find a suitable arrangement for the\n model blocks. There are probably too many\n"
                    "missing datum points.\nTotal number of blocks is %d.\nTotal number of datum points %d.",
                    V, d.mdata);
      report(call, box,
             "Cannot find a suitable arrangement for the model blocks. Probably too many missing datum points.");
      return 1;
    }
    break;
  }

  // Steps 15 and 16: smoothing between layers and equal widths.
  smoothlayers(t, N);
  if (set.allowmore && set.samewidth) V = equalwidths(t, N, set.blockwidth, g.maxblocks);
  V = t.total(N);

  // Steps 17 and 18.
  tracelogf(traceflag, "Final nlayers %d nblocks %d nlayersm %d nlayersmax %d nlayersmax1 %d\n", N, V, info.nlayersm,
            nlayersmax, info.nlayersmax1);
  g.nlayers = N;
  g.nblocks = V;
  g.stride = t.stride;
  if (call.plot.plotflag >= 1 && setmodelplot) setmodelplot(call.plot, g, d, xloc.data(), psd.data(), call.mainwin);
  if (d.earray == 11 && g.xblockf.size() >= g.xblock.size()) {
    // The float table of a general array: every entry of each layer, the
    // closing one included, so that the last block has its right edge.
    for (int k = 1; k <= N; ++k)
      for (int j = 1; j <= t.nblay[k - 1] + 1; ++j) g.xblockf[cmidx(j, k, t.stride)] = static_cast<float>(t.at(j, k));
  }
  return kOk;
}
