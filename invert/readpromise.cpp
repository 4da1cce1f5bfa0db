// The check of what a read and the model layout promise an inversion driver.
#include "invert/readpromise.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "data/electroderoles.h"
#include "data/reader.h"

namespace {

[[noreturn]] void broken(const char* what, long long a, long long b) {
  std::fprintf(stderr, "checkreadpromise: %s (%lld, %lld)\n", what, a, b);
  std::abort();
}

}  // namespace

ElectrodeSpan electrodespan(const SurveyData& s) {
  ElectrodeSpan span;
  bool any = false;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    DatumElectrodes e;
    if (s.earray == kGeneralArray)
      e = {s.elecidx[4 * d], s.elecidx[4 * d + 1], s.elecidx[4 * d + 2], s.elecidx[4 * d + 3], s.nelec[d]};
    else
      e = standardelectrodes(s.earray, s.firstelec[d], s.spacunits[d], s.nfac[d]);
    // The electrodes the datum has: C1 and P1 always, P2 with three, C2 with four.
    const int has[4] = {e.c1, e.p1, e.count >= 3 ? e.p2 : e.c1, e.count >= 4 ? e.c2 : e.c1};
    for (const int k : has) {
      span.first = any ? std::min(span.first, k) : k;
      span.last = any ? std::max(span.last, k) : k;
      any = true;
    }
  }
  return span;
}

void checkreadpromise(const SurveyData& s, const ModelGeometry& g) {
  if (s.mdata < kMinDatumPoints) broken("fewer datum points than the reader's minimum", s.mdata, kMinDatumPoints);
  if (s.earray == kCrossBorehole || s.nbore > 0) return;
  const ElectrodeSpan span = electrodespan(s);
  if (span.first < 1) broken("a datum uses an electrode before the first", span.first, s.iss);
  // Round a cylinder the electrode numbers wrap at its ring count.
  if (s.cylflag != 0) return;
  if (span.last > s.iss) broken("a datum uses an electrode beyond the line", span.last, s.iss);
  if (span.last < s.iss) broken("the line reaches beyond every datum", span.last, s.iss);
  if (g.nlayers < kMinModelLayers || g.nlayers > g.nlayersmax)
    broken("a model with fewer layers than the mesh needs, or more than the tables hold", g.nlayers, g.nlayersmax);
  long long blocks = 0;
  for (int k = 0; k < g.nlayers; ++k) {
    if (g.nblay[static_cast<size_t>(k)] < 1) broken("a layer without a block", k + 1, g.nblay[static_cast<size_t>(k)]);
    blocks += g.nblay[static_cast<size_t>(k)];
  }
  if (blocks != g.nblocks) broken("the blocks of the layers do not add up to nblocks", blocks, g.nblocks);
}
