// The water under the electrodes as the modelling lays it: the reader's
// judgement of a water layer's depth and of floating electrodes, once the
// electrodes are counted.
//
// Sections: 1 electrode places, 2 messages, 3 the stage.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "data/readstate.h"

namespace {

// ---- 1. electrode places ------------------------------------------------------------------
// x and elevation at p of a profile (placement coordinate d, horizontal x,
// elevation z, n >= 2 points) as the topography set-up of a standard-array
// line places an electrode: linear in the first interval that holds p; beyond
// either end the end point's elevation, and x carried on along the end
// interval (the end point's x when that interval has no length).
struct Place {
  float x = 0, z = 0;
};

Place alongprofile(float p, int n, const float* d, const float* x, const float* z) {
  auto beyond = [&](int end, int inner) {
    const float dd = d[inner] - d[end];
    return Place{dd != 0.0f ? x[end] + (p - d[end]) * (x[inner] - x[end]) / dd : x[end], z[end]};
  };
  if (p <= d[0]) return beyond(0, 1);
  if (p >= d[n - 1]) return beyond(n - 1, n - 2);
  int j = 0;
  while (j < n - 2 && !(d[j] <= p && p <= d[j + 1])) ++j;
  const float f = (p - d[j]) / (d[j + 1] - d[j]);
  return {x[j] + f * (x[j + 1] - x[j]), z[j] + f * (z[j + 1] - z[j])};
}

// The elevation at x = p of floating electrodes of a general array, which
// are placed on the water-depth points by x: two points at one x give the
// first one's elevation, and an electrode is never extrapolated.
float alongx(float p, int n, const float* x, const float* z) {
  if (p <= x[0]) return z[0];
  if (p >= x[n - 1]) return z[n - 1];
  int j = 0;
  while (j < n - 2 && !(x[j] <= p && p <= x[j + 1])) ++j;
  const float dx = x[j + 1] - x[j];
  const float f = dx > 0.0f ? std::clamp((p - x[j]) / dx, 0.0f, 1.0f) : 0.0f;
  return f == 0.0f ? z[j] : z[j] + f * (z[j + 1] - z[j]);
}

// Where the modelling puts every electrode of the line (file units, first
// electrode first): its horizontal x and its elevation on the topography
// or water-bottom profile. A standard-array line stands from the point of
// its first electrode on, one unit spacing further for each electrode,
// along its placement coordinate: the surface distances as read (their
// horizontal x by the slope of each interval), for floating electrodes the
// length along the water-bottom profile, else x. Floating electrodes of a
// general array stand at the first electrode's x plus one unit spacing for
// each electrode; a general array's own electrodes are the points of its
// profile, first electrode first.
std::vector<Place> electrodeplaces(const ReadState& r) {
  const SurveyData& s = r.s;
  const int iss = s.iss, n = s.ntopo;
  const float us = s.unitspac;
  const float* x = s.xtopo.data();
  const float* z = s.ztopo.data();
  std::vector<Place> at(static_cast<size_t>(iss));
  if (s.earray == kGeneralArray) {
    for (int k = 0; k < iss; ++k) {
      const size_t e = static_cast<size_t>(k);
      const float xk = s.wkflag == 3 ? s.xfirst + us * static_cast<float>(k) : x[e];
      at[e] = {xk, s.wkflag == 3 ? alongx(xk, n, x, z) : z[e]};
    }
    return at;
  }
  std::vector<float> d(x, x + n), h(x, x + n);
  if (s.tflag == 2) {
    // Surface distances as read: each interval's horizontal run.
    for (int i = 1; i < n; ++i) {
      const float ds = x[i] - x[i - 1], dz = z[i] - z[i - 1], h2 = ds * ds - dz * dz;
      h[static_cast<size_t>(i)] = h[static_cast<size_t>(i) - 1] + (h2 > 0.0f ? std::sqrt(h2) : ds);
    }
  } else if (s.wkflag == 3) {
    d[0] = 0.0f;
    for (int i = 1; i < n; ++i) {
      const float dx = x[i] - x[i - 1], dz = z[i] - z[i - 1];
      d[static_cast<size_t>(i)] = d[static_cast<size_t>(i) - 1] + std::sqrt(dx * dx + dz * dz);
    }
  }
  const float d0 = d[static_cast<size_t>(s.xtelec1 - 1)];
  for (int k = 0; k < iss; ++k)
    at[static_cast<size_t>(k)] = alongprofile(d0 + static_cast<float>(k) * us, n, d.data(), h.data(), z);
  return at;
}

// True when a water column of depth (file units) is thinner than least. A
// depth written at the limit reads whatever the rounding of the two
// elevations it is the difference of, whose larger size is scale (at most
// half the limit, so that elevations of thousands keep the rule).
bool thinner(float depth, float least, float scale) {
  return std::fabs(depth) < least - std::min(4.0f * FLT_EPSILON * scale, 0.5f * least);
}

// ---- 2. messages ----------------------------------------------------------------------------
bool refuse(ReadState& r, const std::string& box, const std::string& line) {
  readererror(r, box, "Data Error", {line});
  return false;
}

// A water column thinner than the modelling's least: what (its first
// line), where (nothing for the water layer over a flat line, else the
// electrode over the deepest water), the depth and the limit.
bool thinwater(ReadState& r, const char* what, const std::string& where, float depth) {
  const float least = kThinnestWater * r.s.unitspac;
  const std::string depthtext = strf("It is %.4g deep%s,", static_cast<double>(depth), where.c_str());
  const std::string limittext = strf("%.4g (%.4g unit spacings).", static_cast<double>(least),
                                     static_cast<double>(kThinnestWater));
  return refuse(r, std::string(what) + "\n" + depthtext + "\nand the modelling needs at least " + limittext,
                std::string(what) + " " + depthtext + " and the modelling needs at least " + limittext);
}

}  // namespace

// ---- 3. the stage -----------------------------------------------------------------------------
bool waterdepths(ReadState& r) {
  const SurveyData& s = r.s;
  if (s.wkflag == 0 || s.iss < 1) return true;
  const bool general = s.earray == kGeneralArray;
  const float us = s.unitspac;
  const float least = kThinnestWater * us;

  // A water layer over a flat line: the water rows take the distance from
  // the surface to the line.
  const bool flat = s.wkflag != 3 && (general ? r.topotype == 0 : (s.tflag <= 0 || s.ntopo < 2));
  const float surface = s.wkflag == 3 ? 0.0f : s.welev * us;
  if (flat) {
    const float ground = general ? *std::min_element(s.ztopo.begin(), s.ztopo.begin() + s.iss) : 0.0f;
    const float depth = surface - ground;
    if (thinner(depth, least, std::max(std::fabs(surface), std::fabs(ground))))
      return thinwater(r, "The water layer is too thin to model!", "", depth);
    return true;
  }

  // Over topography and under floating electrodes the water rows are as
  // deep as the water over the deepest electrode: that column is the one
  // the rule judges, whatever the water-depth points beyond the line hold.
  const std::vector<Place> at = electrodeplaces(r);
  int deep = 0;
  for (int k = 1; k < s.iss; ++k)
    if (at[static_cast<size_t>(k)].z < at[static_cast<size_t>(deep)].z) deep = k;
  const float bottom = at[static_cast<size_t>(deep)].z;
  const float depth = surface - bottom;
  const float scale = std::max(std::fabs(surface), std::fabs(bottom));
  if (s.wkflag != 3) {
    if (thinner(depth, least, scale))
      return thinwater(r, "The water layer is too thin to model!", strf(" over electrode %d, the deepest", deep + 1),
                       depth);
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
    const Place& e = at[static_cast<size_t>(k)];
    if (e.z > 0.0f) {
      const double x = e.x, z = e.z;
      return refuse(r,
                    strf("Electrode %d stands on land at x = %.6g!\nThe water bottom under it lies at elevation "
                         "%.4g,\nabove the water surface at elevation 0.",
                         k + 1, x, z),
                    strf("Electrode %d stands on land at x = %.6g! The water bottom under it lies at elevation "
                         "%.4g, above the water surface at elevation 0.",
                         k + 1, x, z));
    }
  }
  if (thinner(depth, least, scale))
    return thinwater(r, "The water is too shallow to model!", strf(" under electrode %d, the deepest", deep + 1),
                     depth);
  return true;
}
