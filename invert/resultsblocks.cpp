// Iteration blocks of the results file: the model of one iteration layer by
// layer, the apparent resistivities (and IP values) calculated for it and
// its misfit; and the sections of a sequential time-lapse inversion.
//
// Sections: 1 shared pieces, 2 printres, 3 printresip.
#include <cmath>

#include "data/ipconvert.h"
#include "data/numeric.h"
#include "invert/resultsrows.h"

namespace {

// ---- 1. shared pieces -----------------------------------------------------------------------
bool isgeneral(const SurveyData& s) { return s.earray == kGeneralArray; }

// x written before block b (1-based) of a layer: its right-hand boundary, the
// x of the boundary electrode for standard arrays and the stored boundary
// (a fractional electrode number) for the general array.
float boundaryx(const SurveyData& s, const ModelGeometry& g, int b, int layer) {
  const size_t at = static_cast<size_t>(cmidx(b + 1, layer, g.stride));
  if (isgeneral(s)) return g.xblockf[at];
  return s.xfirst + s.unitspac * static_cast<float>(g.xblock[at] - 1);
}

// Walks the model layer by layer: the layer head, then for each block the
// boundary x (or blanks for the last block of the layer) and the values that
// value(t, block) writes, block counted from 0 in model order.
template <class Values>
void putmodel(ResultsText& t, const SurveyData& s, const ModelGeometry& g, const char* lastblank, Values value) {
  int block = 0;
  for (int layer = 1; layer <= g.nlayers; ++layer) {
    const int m = g.nblay[static_cast<size_t>(layer - 1)];
    putlayerhead(t, layer, g.nlayers, m, s.unitspac * g.zd[static_cast<size_t>(layer)]);
    for (int b = 1; b <= m; ++b, ++block) {
      if (b < m) t.put("%7.1f, ", boundaryx(s, g, b, layer));
      else t.put("%s", lastblank);
      value(t, block);
    }
  }
}

// The position columns of a calculated-values row (block style).
void putdatumcolumns(ResultsText& t, const SurveyData& s, int i, bool fivedecimals) {
  const size_t d = static_cast<size_t>(i);
  if (isgeneral(s)) putelectrodes(t, s, i, 0.0f, true);
  else putposition(t, false, fivedecimals, s.earray, s.xfirst, s.unitspac, s.firstelec[d], s.spacunits[d], s.nfac[d]);
}

}  // namespace

// ---- 2. printres ------------------------------------------------------------------------------
void printresblock(const PrintResCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const ModelGeometry& g = *c.g;
  const size_t n = static_cast<size_t>(s.mdata), nb = static_cast<size_t>(g.nblocks);
  const bool section = c.tsmode == kTimeSection;
  // Series 1 leads a block; a section holds only the later series, and a
  // simultaneous block has them after the first.
  const int first = section ? 1 : 0;
  const int last = c.ntime > 1 && (section || c.tsmode == kTimeSimultaneous) ? c.ntime - 1 : 0;

  if (section) t.put("SEQUENTIAL TIME SERIES INVERSION\n");
  t.put("ITERATION %d\nMODEL RESISTIVITY\n", c.iteration);
  putmodel(t, s, g, "         ", [&](ResultsText& out, int block) {
    for (int k = first; k <= last; ++k) {
      const float r = c.model[static_cast<size_t>(k) * nb + static_cast<size_t>(block)];
      if (k == 0) putfixed(out, r >= 1000.0f ? "%10.1f" : r >= 10.0f ? "%10.2f" : "%10.3f", r);
      else putfixed(out, r >= 1000.0f ? " %10.1f" : r >= 10.0f ? " %10.2f" : " %10.3f", r);
    }
    out.put("\n");
  });

  t.put("CALCULATED APPARENT RESISTIVITY\n");
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    putdatumcolumns(t, s, i, true);
    // Calculated values carry the remote-electrode factors off like the
    // observed ones in the data part, so that the two compare.
    const float ratio = fileratio(s, i);
    for (int k = first; k <= last; ++k) {
      const float v = c.calc[static_cast<size_t>(k) * n + d] / ratio;
      if (k == 0) putfixed(t, isgeneral(s) ? "%10.3f " : "%10.3f", v);
      else putfixed(t, " %10.3f", v);
    }
    t.put("\n");
  }
  if (!section) t.put("%7.2f\n", 100.0f * c.rms);
  for (int k = 1; k <= last; ++k) t.put("%7.2f\n", 100.0f * c.rmslater[k - 1]);
}

// ---- 3. printresip ----------------------------------------------------------------------------
float printresipblock(const PrintResIpCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const ModelGeometry& g = *c.g;
  const bool ip = c.iptype != 0;
  auto toip = [&](float m, float rho) { return chgtoip(m, rho, c.iptype, s.ipparam1, s.ipparam2, s.ipscale); };

  t.put("ITERATION %d\n", c.iteration);
  t.put(ip ? "MODEL RESISTIVITY AND IP\n" : "MODEL RESISTIVITY\n");
  putmodel(t, s, g, "        ", [&](ResultsText& out, int block) {
    const size_t b = static_cast<size_t>(block);
    const float r = c.model[b];
    if (!ip) {
      putfixed(out, r >= 1000.0f ? "%.1f\n" : r >= 10.0f ? "%.2f\n" : "%.3f\n", r);
      return;
    }
    putfixed(out, r >= 1000.0f ? "%.1f " : r >= 10.0f ? "%.2f " : "%.3f ", r);
    const float v = toip(c.modelip[b], r);
    putfixed(out, v <= 1.0f ? "%.4f\n" : "%.2f\n", v);
  });

  t.put(ip ? "CALCULATED APPARENT RESISTIVITY AND IP\n" : "CALCULATED APPARENT RESISTIVITY\n");
  double sum = 0;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    putdatumcolumns(t, s, i, false);
    if (!ip) {
      putfixed(t, "%10.2f\n", c.calc[d]);
      continue;
    }
    const float cal = toip(c.calcip[d], c.calc[d]);
    const float obs = toip(s.ipdata[d], s.ares[d]);
    const double diff = static_cast<double>(cal) - static_cast<double>(obs);
    sum += c.absmisfit ? std::fabs(diff) : diff * diff;
    putfixed(t, "%10.2f", c.calc[d]);
    t.put(" %10.3f\n", cal);
  }
  if (!ip) {
    t.put("%7.2f\n", 100.0f * c.rms);
    return 0.0f;
  }
  const double mean = s.mdata > 0 ? sum / s.mdata : 0.0;
  const float misfit = static_cast<float>(c.absmisfit ? mean : std::sqrt(mean));
  t.put("%7.2f %7.2f\n", 100.0f * c.rms, misfit);
  return misfit;
}
