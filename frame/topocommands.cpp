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
#include "frame/sctransform.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"
#include "state/inversionsettings.h"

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
  removetrend(invset, t, dataset.elecxw, dataset.eleczw);
  plottrend(survey.title, n, t.xtopo0.data(), t.ztopo0.data(), n, t.xtopow.data(), t.ztopow.data(), survey.unitspac,
            invset.toptrend, w, mainframe.maindc);
}

// ---- 2. the Schwarz-Christoffel transformation ----------------------------------------------------------

int sctransform(plat::Window w) {
  plat::setcursor(plat::Cursor::wait);
  const ScOutcome outcome =
      sctransform(invset, topostate, dataset.elecxw, dataset.eleczw, dataset.scmap, dataset.scelecx, true);
  plat::setcursor(plat::Cursor::arrow);
  switch (outcome) {
    case ScOutcome::done:
      invset.usefem = 1;
      msgbeep();
      showstatus("Topographic calculations with S-C trans. completed!");
      return 0;
    case ScOutcome::outside:
      msgbeep();
      plat::messagebox(w, kScOutsideText, "Error Message", plat::kMbOk | plat::kMbIconWarning);
      invset.tcal = 0;
      return 1;
    case ScOutcome::notincreasing: {
      std::string text;
      topoerrmsg(w, text);
      invset.tcal = 2;
      return 1;
    }
    case ScOutcome::nofit:
      break;  // fitsc has said why
  }
  return 1;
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
