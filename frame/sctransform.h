// The Schwarz-Christoffel transformation of the working topography, which the inversion of tcal 1 and 5 needs and the batch jobs and topography commands repeat.
#pragma once

#include <vector>

#include "forward/scmap.h"
#include "frame/mainframe.h"
#include "platform/types.h"
#include "state/inversionsettings.h"

// How the transformation ended.
enum class ScOutcome {
  done,           // every electrode mapped, positions increasing
  outside,        // an electrode lies beyond the topography
  notincreasing,  // an electrode's position is not beyond the one before
  nofit,          // the map could not be fitted (fitsc has said why)
};

// Refreshes the working topography of topo and the working electrode
// positions elecx, elecz (last electrode first) from the kept copies and
// removes the trend (toptrend of set); fits the map to the working
// topography and maps every electrode, stopping at the first that fails.
// done: map holds the fit, elec (last electrode first), elecnorm (first
// electrode first, from 0 to iss - 1) and sfac, and scelecx receives
// elecnorm. Otherwise map is cleared. With status set each electrode is
// named on the status line.
ScOutcome sctransform(const InversionSettings& set, TopographyState& topo, std::vector<float>& elecx,
                      std::vector<float>& elecz, ScMap& map, std::vector<float>& scelecx, bool status);

// Removes the trend of the working topography (toptrend of set) and turns the
// working electrodes by the same rotation; the trend and the rotation go to
// topo. Nothing changes with fewer than two points.
void removetrend(const InversionSettings& set, TopographyState& topo, std::vector<float>& elecx,
                 std::vector<float>& elecz);

// The text shown when an electrode lies beyond the topography.
inline constexpr const char* kScOutsideText =
    "The first or last (or both) electrode(s)\nis outside the range of the survey line covered\n"
    "by the topographical datum points.\nPlease check and modify your topographical data.";
