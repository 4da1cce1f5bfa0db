// The water under the electrodes as the modelling lays it: the reader's
// judgement of a water layer's depth and of floating electrodes, once the
// electrodes are counted.
//
// Sections: 1 electrode elevations, 2 messages, 3 the stage.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "data/readstate.h"

namespace {

// ---- 1. electrode elevations --------------------------------------------------------------
// Elevation at p of a profile (placement coordinate d, elevation z, n >= 2
// points) as the topography set-up of a standard-array line takes it: the
// end point's beyond either end, else linear in the first interval that
// holds p.
float alongprofile(float p, int n, const float* d, const float* z) {
  if (p <= d[0]) return z[0];
  if (p >= d[n - 1]) return z[n - 1];
  int j = 0;
  while (j < n - 2 && !(d[j] <= p && p <= d[j + 1])) ++j;
  const float f = (p - d[j]) / (d[j + 1] - d[j]);
  return z[j] + f * (z[j + 1] - z[j]);
}

// The same for floating electrodes of a general array, which are placed on
// the water-depth points by x: two points at one x give the first one's
// elevation, and an electrode is never extrapolated.
float alongx(float p, int n, const float* x, const float* z) {
  if (p <= x[0]) return z[0];
  if (p >= x[n - 1]) return z[n - 1];
  int j = 0;
  while (j < n - 2 && !(x[j] <= p && p <= x[j + 1])) ++j;
  const float dx = x[j + 1] - x[j];
  const float f = dx > 0.0f ? std::clamp((p - x[j]) / dx, 0.0f, 1.0f) : 0.0f;
  return f == 0.0f ? z[j] : z[j] + f * (z[j + 1] - z[j]);
}

// The elevation of every electrode of the line (file units, first
// electrode first) on the topography or water-bottom profile, where the
// modelling puts it. A standard-array line stands from the point of its
// first electrode on, one unit spacing further for each electrode, along
// its placement coordinate: the surface distances as read, for floating
// electrodes the length along the water-bottom profile, else x. Floating
// electrodes of a general array stand at the first electrode's x plus one
// unit spacing for each electrode; a general array's own electrodes are
// the points of its profile, first electrode first.
std::vector<float> electrodeelevations(const ReadState& r) {
  const SurveyData& s = r.s;
  const int iss = s.iss, n = s.ntopo;
  const float us = s.unitspac;
  const float* x = s.xtopo.data();
  const float* z = s.ztopo.data();
  std::vector<float> elev(static_cast<size_t>(iss));
  if (s.earray == kGeneralArray) {
    for (int k = 0; k < iss; ++k) {
      const size_t e = static_cast<size_t>(k);
      elev[e] = s.wkflag == 3 ? alongx(s.xfirst + us * static_cast<float>(k), n, x, z) : z[e];
    }
    return elev;
  }
  std::vector<float> d(x, x + n);
  if (s.tflag != 2 && s.wkflag == 3) {
    d[0] = 0.0f;
    for (int i = 1; i < n; ++i) {
      const float dx = x[i] - x[i - 1], dz = z[i] - z[i - 1];
      d[static_cast<size_t>(i)] = d[static_cast<size_t>(i) - 1] + std::sqrt(dx * dx + dz * dz);
    }
  }
  const float d0 = d[static_cast<size_t>(s.xtelec1 - 1)];
  for (int k = 0; k < iss; ++k)
    elev[static_cast<size_t>(k)] = alongprofile(d0 + static_cast<float>(k) * us, n, d.data(), z);
  return elev;
}

// True when a water column of depth (file units) is thinner than least. A
// depth written at the limit reads whatever the rounding of the two
// elevations it is the difference of, whose larger size is scale.
bool thinner(float depth, float least, float scale) {
  return std::fabs(depth) < least - 4.0f * FLT_EPSILON * scale;
}

// ---- 2. messages ----------------------------------------------------------------------------
bool refuse(ReadState& r, const std::string& box, const std::string& line) {
  readererror(r, box, "Data Error", {line});
  return false;
}

// The thinnest water column the modelling takes (file units): deeper under
// water of less than kConductiveWater times the readings' mean (the first
// series' readings present; floating electrodes: the most conductive
// point's water).
struct WaterLimit {
  float least = 0;
  float spacings = 0;
  std::string water;  // under conductive water: the water, and why it counts
  std::string why;
};

WaterLimit thinnestwater(const SurveyData& s) {
  double sum = 0;
  int count = 0;
  for (int i = 0; i < s.mdata; ++i) {
    const float v = std::fabs(s.ares[static_cast<size_t>(i)]);
    if (v > 0.0f && std::isfinite(v)) {
      sum += v;
      ++count;
    }
  }
  float water = s.rwater;
  if (s.wkflag == 3)
    for (int k = 0; k < s.ntopo; ++k) water = std::min(water, s.wdres[static_cast<size_t>(k)]);
  const double mean = count > 0 ? sum / count : 0.0;
  WaterLimit w;
  w.spacings = kThinnestWater;
  if (water < kConductiveWater * mean) {
    w.spacings = kThinnestConductiveWater;
    w.water = strf(" under water of %.4g ohm.m", static_cast<double>(water));
    static_assert(kConductiveWater == 0.5f, "the message says twice");
    w.why = strf("That water is more than twice as conductive as the readings (mean %.4g ohm.m).", mean);
  }
  w.least = w.spacings * s.unitspac;
  return w;
}

// A water column thinner than the modelling's least: what (its first
// line), where (nothing for the water layer over a flat line, else the
// electrode over the deepest water), the depth and the limit.
bool thinwater(ReadState& r, const char* what, const std::string& where, float depth, const WaterLimit& limit) {
  const std::string depthtext = strf("It is %.4g deep%s,", depth, where.c_str());
  const std::string limittext =
      strf("%.4g (%.2f unit spacings)%s.", limit.least, static_cast<double>(limit.spacings), limit.water.c_str());
  const std::string box = std::string(what) + "\n" + depthtext + "\nand the modelling needs at least " + limittext;
  const std::string line = std::string(what) + " " + depthtext + " and the modelling needs at least " + limittext;
  if (limit.why.empty()) return refuse(r, box, line);
  return refuse(r, box + "\n" + limit.why, line + " " + limit.why);
}

}  // namespace

// ---- 3. the stage -----------------------------------------------------------------------------
bool waterdepths(ReadState& r) {
  const SurveyData& s = r.s;
  if (s.wkflag == 0 || s.iss < 1) return true;
  const bool general = s.earray == kGeneralArray;
  const float us = s.unitspac;
  const WaterLimit limit = thinnestwater(s);
  const float least = limit.least;

  // A water layer over a flat line: the water rows take the distance from
  // the surface to the line.
  const bool flat = s.wkflag != 3 && (general ? r.topotype == 0 : (s.tflag <= 0 || s.ntopo < 2));
  const float surface = s.wkflag == 3 ? 0.0f : s.welev * us;
  if (flat) {
    const float ground = general ? *std::min_element(s.ztopo.begin(), s.ztopo.begin() + s.iss) : 0.0f;
    const float depth = surface - ground;
    if (thinner(depth, least, std::max(std::fabs(surface), std::fabs(ground))))
      return thinwater(r, "The water layer is too thin to model!", "", depth, limit);
    return true;
  }

  // Over topography and under floating electrodes the water rows are as
  // deep as the water over the deepest electrode.
  const std::vector<float> elev = electrodeelevations(r);
  int deep = 0;
  for (int k = 1; k < s.iss; ++k)
    if (elev[static_cast<size_t>(k)] < elev[static_cast<size_t>(deep)]) deep = k;
  const float bottom = elev[static_cast<size_t>(deep)];
  const float depth = surface - bottom;
  const float scale = std::max(std::fabs(surface), std::fabs(bottom));
  const std::string over = strf(" over electrode %d, the deepest", deep + 1);
  if (s.wkflag != 3) {
    if (thinner(depth, least, scale)) return thinwater(r, "The water layer is too thin to model!", over, depth, limit);
    return true;
  }

  // Floating electrodes: water under one of them at least, none on land.
  if (!(depth > 0.0f))
    return refuse(r,
                  "No electrode has water under it!\nThe water bottom lies at or above the water\nsurface at "
                  "elevation 0 under every electrode.",
                  "No electrode has water under it! The water bottom lies at or above the water surface at "
                  "elevation 0 under every electrode.");
  for (int k = 0; k < s.iss; ++k) {
    const float z = elev[static_cast<size_t>(k)];
    if (z > 0.0f)
      return refuse(r,
                    strf("Electrode %d stands on land!\nThe water bottom under it lies at elevation %.4g,\nabove "
                         "the water surface at elevation 0.",
                         k + 1, z),
                    strf("Electrode %d stands on land! The water bottom under it lies at elevation %.4g, above the "
                         "water surface at elevation 0.",
                         k + 1, z));
  }
  if (thinner(depth, least, scale))
    return thinwater(r, "The water is too shallow to model!", strf(" under electrode %d, the deepest", deep + 1),
                     depth, limit);
  return true;
}
