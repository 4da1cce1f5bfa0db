// The Schwarz-Christoffel transformation of the working topography and the trend removal it starts from.
#include "frame/sctransform.h"

#include <algorithm>
#include <cstdio>

#include "data/numeric.h"
#include "data/progress.h"
#include "forward/topoprep.h"

// Takes the trend out of the topography and electrodes, fits the Schwarz-Christoffel map to the
// result and sends the electrodes through it. The trend is fitted to the topography points alone;
// the electrodes are then turned with the same trend values in topo, so the topography's remtrend
// call comes first. sctransform refreshes the working copies before calling removetrend and builds
// the map in a local, handing it over only once every electrode has passed.
void removetrend(const InversionSettings& set, TopographyState& topo, std::vector<float>& elecx,
                 std::vector<float>& elecz) {
  // A trend needs two points.
  const int n = std::min<int>(topo.ntopo0, static_cast<int>(topo.xtopow.size()));
  if (n < 2) return;
  const int iss = static_cast<int>(std::min(elecx.size(), elecz.size()));
  topo.trendlevel = fittrend(topo.xtopow.data(), topo.ztopow.data(), n, topo.trendslope, set.toptrend);
  remtrend(0, topo.trendx0, topo.trendz0, topo.trendangle, topo.trendlevel, topo.xtopow.data(), topo.ztopow.data(),
           n, topo.trendslope, set.toptrend);
  remtrend(1, topo.trendx0, topo.trendz0, topo.trendangle, topo.trendlevel, elecx.data(), elecz.data(), iss,
           topo.trendslope, set.toptrend);
}

ScOutcome sctransform(const InversionSettings& set, TopographyState& topo, std::vector<float>& elecx,
                      std::vector<float>& elecz, ScMap& map, std::vector<float>& scelecx, bool status) {
  // Starting from the kept copies keeps a repeated call from removing the trend twice.
  topo.xtopow = topo.xtopo0;
  topo.ztopow = topo.ztopo0;
  elecx = topo.xelec0;
  elecz = topo.zelec0;
  removetrend(set, topo, elecx, elecz);
  // Cleared early so that each failing return leaves an empty map; scelecx keeps its old values
  // then.
  map = ScMap{};
  const int n = std::min<int>(topo.ntopo0, static_cast<int>(topo.xtopow.size()));
  const int iss = static_cast<int>(elecx.size());
  if (n < 2 || iss < 2) return ScOutcome::nofit;

  ScMap m;
  m.ntopo = n;
  m.wx.assign(topo.xtopow.begin(), topo.xtopow.begin() + n);
  m.wy.assign(topo.ztopow.begin(), topo.ztopow.begin() + n);
  m.x.assign(static_cast<size_t>(n), 0.0f);
  m.ang.assign(static_cast<size_t>(n), 0.0f);
  m.sidelen.assign(static_cast<size_t>(n - 1), 0.0);
  if (status) showstatus("Calculating Schwarz-Christoffel transformation...");
  if (fitsc(m.wx.data(), m.wy.data(), m.x.data(), m.ang.data(), m.ax, m.ay, n, m.sidelen.data()) != 0)
    return ScOutcome::nofit;

  // The electrodes run last first, so their transformed positions increase.
  m.elec.assign(static_cast<size_t>(iss), 0.0f);
  for (int i = 0; i < iss; ++i) {
    if (status) {
      char line[80];
      std::snprintf(line, sizeof line, "Calculating transformed coordinate for electrode %d", i + 1);
      showstatus(line);
    }
    const float t = mapsc(elecx[static_cast<size_t>(i)], m.x.data(), m.wx.data(), m.wy.data(), m.ang.data(), m.ax,
                          m.ay, n);
    if (t <= kMapscOutside) return ScOutcome::outside;
    // The negated test also stops on equal positions and on NaN, which keeps the divisor of sfac
    // above 0.
    if (i >= 1 && !(t > m.elec[static_cast<size_t>(i - 1)])) return ScOutcome::notincreasing;
    m.elec[static_cast<size_t>(i)] = t;
  }
  // Rescaled to run from 0 at the first electrode to iss - 1 at the last.
  const float first = m.elec[static_cast<size_t>(iss - 1)];
  // Positions 2, 4 and 10 give sfac 2 / 8 = 0.25 and elecnorm 2, 1.5, 0, which the reversal turns
  // into 0, 1.5, 2.
  m.sfac = static_cast<float>(iss - 1) / (first - m.elec[0]);
  m.elecnorm.resize(static_cast<size_t>(iss));
  for (int i = 0; i < iss; ++i) m.elecnorm[static_cast<size_t>(i)] = m.sfac * (first - m.elec[static_cast<size_t>(i)]);
  reversef(iss, m.elecnorm.data());
  scelecx = m.elecnorm;
  map = std::move(m);
  return ScOutcome::done;
}
