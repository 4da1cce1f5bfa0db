// The check of what a read and the model layout promise an inversion driver.
#include "invert/readpromise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/electroderoles.h"
#include "data/reader.h"
#include "data/textscan.h"

namespace {

// The first of count values of v from entry from that is not a finite
// number, named by what and its place (entry k, 1-based, of count); empty
// when all are. Entries beyond the array are no stored values.
std::string finite(const char* what, const std::vector<float>& v, size_t from, int count) {
  // The second bound ends the scan at the end of the array, so an empty or short array passes and
  // a count of 0 checks nothing.
  for (int k = 0; k < count && from + static_cast<size_t>(k) < v.size(); ++k) {
    const float x = v[from + static_cast<size_t>(k)];
    if (!std::isfinite(x)) return strf("a stored %s is not finite (%d of %d: %g)", what, k + 1, count, x);
  }
  return {};
}

std::string finite(const char* what, float x) {
  return std::isfinite(x) ? std::string() : strf("a stored %s is not finite (%g)", what, x);
}

// The values of every series (or frequency: unit) k of an array that holds
// them one after another.
std::string finiteseries(const char* what, const char* unit, const std::vector<float>& v, int series, int mdata) {
  // Series k starts at entry k x mdata, but the message counts within the series: with mdata 100,
  // a bad entry at index 105 is reported as number 6 of 100 of series 2. The offset is multiplied
  // as size_t, so a large product does not overflow an int.
  for (int k = 0; k < series; ++k) {
    const std::string named = strf("%s of %s %d", what, unit, k + 1);
    const std::string broken =
        finite(named.c_str(), v, static_cast<size_t>(k) * static_cast<size_t>(mdata), mdata);
    if (!broken.empty()) return broken;
  }
  return {};
}

// The coordinates of the electrodes each datum has (general array and
// boreholes): C1 and P1 always, P2 with three, C2 with four.
std::string finitedatumelectrodes(const SurveyData& s) {
  // The table refers to the survey's arrays without copying them, so it is valid only while s is.
  struct Coordinate {
    const char* what;
    const std::vector<float>& v;
    int fewest;  // the datum's electrodes from which it has this one
  };
  const Coordinate coordinates[] = {{"C1 x", s.xc1, 2}, {"C1 z", s.zc1, 2}, {"P1 x", s.xp1, 2},
                                    {"P1 z", s.zp1, 2}, {"P2 x", s.xp2, 3}, {"P2 z", s.zp2, 3},
                                    {"C2 x", s.xc2, 4}, {"C2 z", s.zc2, 4}};
  // Data are the outer loop, so the lowest-numbered broken datum is reported, and within it the
  // first coordinate in table order.
  for (int i = 0; i < s.mdata && static_cast<size_t>(i) < s.nelec.size(); ++i)
    for (const Coordinate& c : coordinates) {
      const size_t d = static_cast<size_t>(i);
      // Skips a coordinate the datum does not have or the array does not store. With nelec 3 the
      // P2 entries are tested and the C2 entries are passed over, whatever they hold.
      if (s.nelec[d] < c.fewest || d >= c.v.size() || std::isfinite(c.v[d])) continue;
      return strf("a stored electrode position is not finite (%s of datum %d: %g)", c.what, i + 1, c.v[d]);
    }
  return {};
}

// Every value a driver models or fits.
std::string brokenvalues(const SurveyData& s) {
  const int m = s.mdata;
  const bool general = s.earray == kGeneralArray, borehole = s.earray == kCrossBorehole || s.nbore > 0;
  // Every check that applies adds its result, empty or not, and the first text that is not empty
  // is returned at the end. The order of the calls is therefore the order of precedence among
  // several faults.
  std::vector<std::string> found;
  found.push_back(finite("unit electrode spacing", s.unitspac));
  found.push_back(finite("first electrode position", s.xfirst));
  found.push_back(finiteseries("apparent resistivity", "series", s.ares, s.ntime, m));
  if (s.ipflag == 1 || s.iptype > 0) found.push_back(finiteseries("IP value", "series", s.ipdata, s.ntime, m));
  if (s.sipform != 0) {
    found.push_back(finiteseries("in-phase component", "frequency", s.sipre, s.nfreq, m));
    found.push_back(finiteseries("quadrature component", "frequency", s.sipim, s.nfreq, m));
  }
  // A general array has 2 x mdata factors tested here, with or without remote electrodes. Other
  // arrays have mdata of them tested, and only when farflag is set.
  if (general) found.push_back(finite("geometric factor", s.gfactor, 0, 2 * m));
  else if (s.farflag != 0) found.push_back(finite("geometric factor ratio", s.gfactor, 0, m));
  if (s.farflag != 0) {
    const float remote[6] = {s.xfarc2, s.yfarc2, s.zfarc2, s.xfarp2, s.yfarp2, s.zfarp2};
    // k runs over x, y, z of C2 and then of P2: k = 4 gives P2 and 4 % 3 = 1, hence "P2 y".
    for (int k = 0; k < 6; ++k)
      if (!std::isfinite(remote[k]))
        found.push_back(strf("a stored remote electrode position is not finite (%s %c: %g)", k < 3 ? "C2" : "P2",
                             "xyz"[k % 3], remote[k]));
  }
  if (general || borehole) found.push_back(finitedatumelectrodes(s));
  if (!borehole) found.push_back(finite("electrode position", s.xelec, 0, s.iss));
  if (borehole) {
    found.push_back(finite("surface electrode x", s.xsurf, 0, s.nsurfelec));
    found.push_back(finite("surface electrode z", s.zsurf, 0, s.nsurfelec));
    found.push_back(finite("borehole electrode x", s.xbore, 0, s.nbelectot));
    found.push_back(finite("borehole electrode z", s.zbore, 0, s.nbelectot));
  }
  if (s.tflag != 0 || s.ntopo > 0) {
    found.push_back(finite("topography x", s.xtopo, 0, s.ntopo));
    found.push_back(finite("topography elevation", s.ztopo, 0, s.ntopo));
  }
  if (s.wkflag != 0) {
    found.push_back(finite("water resistivity", s.rwater));
    found.push_back(finite("water chargeability", s.ipwater));
    // With wkflag 3 the water resistivity is tested per topography point, and the layer lengths
    // and surface elevation are not looked at.
    if (s.wkflag == 3) {
      found.push_back(finite("water resistivity of a floating electrode", s.wdres, 0, s.ntopo));
    } else {
      found.push_back(finite("water layer length", s.wposa));
      found.push_back(finite("water layer length", s.wposb));
      found.push_back(finite("water surface elevation", s.welev));
    }
  }
  for (const std::string& broken : found)
    if (!broken.empty()) return broken;
  return {};
}

}  // namespace

// Finds the lowest and highest electrode number that the data use. The index arrays are read
// without a size test, so they must hold mdata entries each, and elecidx four per datum. Without
// data the span keeps its initial values.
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
    // A missing electrode is replaced by C1, which is already counted, so it cannot widen the
    // span. Three electrodes 4, 5 and 7 give {4, 5, 7, 4}, hence first 4 and last 7.
    for (const int k : has) {
      // The first number seen sets both ends, so the span's initial values never enter the minimum
      // or maximum.
      span.first = any ? std::min(span.first, k) : k;
      span.last = any ? std::max(span.last, k) : k;
      any = true;
    }
  }
  return span;
}

// Returns the first broken promise as text, or an empty string. Cross-borehole surveys, others
// with boreholes and cylinders return before the layer and block checks.
std::string brokenreadpromise(const SurveyData& s, const ModelGeometry& g) {
  if (s.mdata < kMinDatumPoints)
    return strf("fewer datum points than the reader's minimum (%d, %d)", s.mdata, kMinDatumPoints);
  const std::string values = brokenvalues(s);
  if (!values.empty()) return values;
  if (s.earray == kCrossBorehole || s.nbore > 0) return {};
  const ElectrodeSpan span = electrodespan(s);
  if (span.first < 1) return strf("a datum uses an electrode before the first (%d, %d)", span.first, s.iss);
  // Round a cylinder the electrode numbers wrap at its ring count.
  if (s.cylflag != 0) return {};
  // Together with the next test this requires the highest electrode used to be exactly iss: for
  // iss = 25, a last electrode of 26 fails here and one of 24 fails below.
  if (span.last > s.iss) return strf("a datum uses an electrode beyond the line (%d, %d)", span.last, s.iss);
  if (span.last < s.iss) return strf("the line reaches beyond every datum (%d, %d)", span.last, s.iss);
  // Must come before the loop over the layers, which uses nlayers to index nblay.
  if (g.nlayers < kMinModelLayers || g.nlayers > g.nlayersmax)
    return strf("a model with fewer layers than the mesh needs, or more than the tables hold (%d, %d)", g.nlayers,
                g.nlayersmax);
  long long blocks = 0;
  for (int k = 0; k < g.nlayers; ++k) {
    const int inlayer = g.nblay[static_cast<size_t>(k)];
    // Tested layer by layer because a wrong count could cancel out in the sum: 10, -2 and 12 add
    // up to 20 like a sound layout.
    if (inlayer < 1) return strf("a layer without a block (%d, %d)", k + 1, inlayer);
    blocks += inlayer;
  }
  if (blocks != g.nblocks)
    return strf("the blocks of the layers do not add up to nblocks (%lld, %d)", blocks, g.nblocks);
  return {};
}

// The result code is tested first, so appres is not read after a failed modelling. Otherwise it
// must hold mdata values.
std::string brokenmodelpromise(const float* appres, int mdata, int result) {
  if (result != 0) return strf("the first forward modelling failed (result %d)", result);
  for (int i = 0; i < mdata; ++i)
    if (!std::isfinite(appres[i]))
      return strf("a modelled apparent resistivity is not finite (datum %d of %d: %g)", i + 1, mdata, appres[i]);
  return {};
}

namespace {

// An empty text means the promise holds and the run goes on. Otherwise the message goes to stderr
// before abort, which ends the process without running destructors or exit handlers.
void stopif(const std::string& broken, const char* check) {
  if (broken.empty()) return;
  std::fprintf(stderr, "%s: %s\n", check, broken.c_str());
  std::abort();
}

}  // namespace

// Returns only when the promise holds. A caller that must survive a broken one can use
// brokenreadpromise and handle its text.
void checkreadpromise(const SurveyData& s, const ModelGeometry& g) {
  stopif(brokenreadpromise(s, g), "checkreadpromise");
}

void checkmodelpromise(const float* appres, int mdata, int result) {
  stopif(brokenmodelpromise(appres, mdata, result), "checkmodelpromise");
}
