// The topography commands: the topography with its trend removed (523), the choice of the trend (541) and of the topographic modelling with its set-up (543).
//
// Sections: 1 the trend plot, 2 the Schwarz-Christoffel transformation, 3 the commands.
#include "frame/topocommands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "forward/topoprep.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"
#include "settings/settings.h"

ScMap topomap;

namespace {

void warn(plat::Window w, const char* text) {
  plat::messagebox(w, text, "Message", plat::kMbOk | plat::kMbIconWarning);
}

// Points of the kept topography the trend and the map work on.
int toponpoints() {
  const TopographyState& t = topostate;
  return std::min({t.ntopo0, static_cast<int>(t.xtopo0.size()), static_cast<int>(t.ztopo0.size())});
}

}  // namespace

// ---- 1. the trend plot ------------------------------------------------------------------------------

// Every plot starts from the kept copies, so trends never pile up.
void plottopotrend(plat::Window w) {
  TopographyState& t = topostate;
  const int n = toponpoints();
  t.xtopow = t.xtopo0;
  t.ztopow = t.ztopo0;
  dataset.elecxw = t.xelec0;
  dataset.eleczw = t.zelec0;
  const int iss = static_cast<int>(std::min(dataset.elecxw.size(), dataset.eleczw.size()));
  if (n >= 2) {
    t.trendlevel = fittrend(t.xtopow.data(), t.ztopow.data(), n, t.trendslope, invset.toptrend);
    remtrend(0, t.trendx0, t.trendz0, t.trendangle, t.trendlevel, t.xtopow.data(), t.ztopow.data(), n, t.trendslope,
             invset.toptrend);
    remtrend(1, t.trendx0, t.trendz0, t.trendangle, t.trendlevel, dataset.elecxw.data(), dataset.eleczw.data(), iss,
             t.trendslope, invset.toptrend);
  }
  plottrend(survey.title, n, t.xtopo0.data(), t.ztopo0.data(), n, t.xtopow.data(), t.ztopow.data(), survey.unitspac,
            invset.toptrend, w, mainframe.maindc);
}

// ---- 2. the Schwarz-Christoffel transformation ----------------------------------------------------------

int sctransform(plat::Window w) {
  const TopographyState& t = topostate;
  ScMap& m = topomap;
  const int n = std::min({toponpoints(), static_cast<int>(t.xtopow.size()), static_cast<int>(t.ztopow.size())});
  const int iss = static_cast<int>(dataset.elecxw.size());
  if (n < 2 || iss < 1) return 1;
  showstatus("Calculating Schwarz-Christoffel transformation...");
  plat::setcursor(plat::Cursor::wait);
  m = ScMap{};
  m.ntopo = n;
  m.wx.assign(t.xtopow.begin(), t.xtopow.begin() + n);
  m.wy.assign(t.ztopow.begin(), t.ztopow.begin() + n);
  m.x.assign(static_cast<size_t>(n), 0.0f);
  m.ang.assign(static_cast<size_t>(n), 0.0f);
  m.sidelen.assign(static_cast<size_t>(n - 1), 0.0);
  if (fitsc(m.wx.data(), m.wy.data(), m.x.data(), m.ang.data(), m.ax, m.ay, n, m.sidelen.data()) != 0) {
    // fitsc has said why; nothing is mapped with a map it could not fit.
    plat::setcursor(plat::Cursor::arrow);
    return 1;
  }
  std::vector<float>& sc = dataset.scelecx;
  sc.resize(static_cast<size_t>(iss));
  m.elec.assign(static_cast<size_t>(iss), 0.0f);
  for (int i = 0; i < iss; ++i) {
    const size_t k = static_cast<size_t>(i);
    showstatus(strf("Calculating transformed coordinate for electrode %d", i + 1).c_str());
    const float u = mapsc(dataset.elecxw[k], m.x.data(), m.wx.data(), m.wy.data(), m.ang.data(), m.ax, m.ay, n);
    m.elec[k] = u;
    sc[k] = u;
    if (u == kMapscOutside) {
      msgbeep();
      plat::setcursor(plat::Cursor::arrow);
      plat::messagebox(w,
                       "The first or last (or both) electrode(s)\nis outside the range of the survey line covered\n"
                       "by the topographical datum points.\nPlease check and modify your topographical data.",
                       "Error Message", plat::kMbOk | plat::kMbIconWarning);
      invset.tcal = 0;
      return 1;
    }
    if (i >= 1 && !(u > m.elec[k - 1])) {
      std::string text;
      topoerrmsg(w, text);
      invset.tcal = 2;
      return 1;
    }
  }
  // Rescaled so that the electrodes run from 0 to iss - 1 along the
  // transformed surface, first electrode first.
  const float last = m.elec[static_cast<size_t>(iss - 1)];
  m.sfac = iss > 1 ? static_cast<float>(iss - 1) / (last - m.elec[0]) : 1.0f;
  for (int i = 0; i < iss; ++i) sc[static_cast<size_t>(i)] = m.sfac * (last - m.elec[static_cast<size_t>(i)]);
  reversef(iss, sc.data());
  m.elecnorm = sc;
  invset.usefem = 1;
  msgbeep();
  showstatus("Topographic calculations with S-C trans. completed!");
  plat::setcursor(plat::Cursor::arrow);
  return 0;
}

// ---- 3. the commands --------------------------------------------------------------------------------------

namespace {

constexpr const char* kNotBorehole = "Hello, this option is not relevant\nfor cross-borehole data.";

// 523: a cross-borehole data set shows its surface electrodes as a profile
// without a trend.
void displaytopography(plat::Window w) {
  const SurveyData& s = survey;
  if (s.earray == kCrossBorehole) {
    invset.toptrend = 0;
    const int n = std::min({s.nsurfelec, static_cast<int>(s.xsurf.size()), static_cast<int>(s.zsurf.size())});
    plottrend(s.title, n, s.xsurf.data(), s.zsurf.data(), n, s.xsurf.data(), s.zsurf.data(), s.unitspac, 0, w,
              mainframe.maindc);
    return;
  }
  if (s.ntopo >= 2) {
    plottopotrend(w);
    return;
  }
  msgbeep();
  warn(w, "Hello! This data set does not have\ntopography information.");
}

// 543: the trend plot after the dialog, then the set-up the chosen tcal needs.
void topographicmodelling(plat::Window w) {
  setstatustext("Topographic modelling");
  showprogresswindows(false);
  if (survey.ntopo < 2) {
    msgbeep();
    warn(w, "Hello! This data set does not have\ntopography information.");
  } else if (survey.earray == kCrossBorehole) {
    warn(w, kNotBorehole);
  } else {
    opensettingsdialog(w, "TopoDiaBox");
    plottopotrend(w);
    if (invset.tcal == 2 || invset.tcal == 4) {
      invset.usefem = 1;
      msgbeep();
      showstatus("Topographic modelling calculations completed!");
    } else {
      sctransform(w);
    }
  }
  hideprogresswindows();
}

// 541: the trend chosen is plotted (also after Cancel); with topographic
// modelling on, its parameters are computed again through 543.
void trendremoval(plat::Window w) {
  if (survey.earray == kCrossBorehole) {
    warn(w, kNotBorehole);
    return;
  }
  if (survey.ntopo < 2) {
    msgbeep();
    warn(w, "Hello! This data set does not\nhave topography information.");
    return;
  }
  opensettingsdialog(w, "StopoDiaBox");
  plottopotrend(w);
  if (invset.tcal <= 0) return;
  plat::messagebox(w, "The program will now recalculate the\ntopographic modelling parameters.", "Message",
                   plat::kMbOk | plat::kMbIconInformation);
  runcommand(w, 543);
}

}  // namespace

void installtopographycommands() {
  setcommandhandler(523, &displaytopography);
  setcommandhandler(541, &trendremoval);
  setcommandhandler(543, &topographicmodelling);
}
