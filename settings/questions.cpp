// The questions a running inversion asks: their rows of the settings table and the routines the drivers call.
#include "settings/questions.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/textscan.h"
#include "lsq/messages.h"
#include "settings/dialogtable.h"
#include "state/inversionsettings.h"

float presentrms = 0;

std::vector<SettingsDialog> inversionquestionrows() {
  return {
      // The number typed comes back in dlgvalue; Cancel leaves 0, which stops the run.
      {.templatename = kIterDiaBox,
       .edits = {{kIterNumber, &dlgvalue, nullptr, EditKind::whole}},
       .opened = [](plat::Window) { dlgvalue = 0; },
       .cancelled = [](plat::Window) { dlgvalue = 0; }},

      // The caller writes the present limit into msgline2; the text typed comes back in msgline1.
      {.templatename = kRmsDiaBox,
       .present = {{kRmsPresentLine, From::msgline2, nullptr}},
       .edits = {{kRmsNewLimit, {}, nullptr, EditKind::real, {}, EditUse::msgline1, 14}}},

      {.templatename = kNewRmsDiaBox,
       .present = {{kNewRmsPresent, From::dialog,
                    [] { return strf("The present RMS error is %.2f%%", static_cast<double>(presentrms)); }}},
       .edits = {{kNewRmsLimit, &invset.rmslimit, "%.2f", EditKind::real, range(0.1, 30)}}},
  };
}

bool askmoreiterations(plat::Window owner, int& limit) {
  dlgvalue = 0;
  settingsdialogbox(kIterDiaBox, owner);
  if (dlgvalue <= 0) return false;
  limit = static_cast<int>(std::min<int64_t>(int64_t{limit} + dlgvalue, kMostIterations));
  return true;
}

bool askconvergence(plat::Window owner, float change, float& convlimit, bool quiet) {
  if (quiet) return false;
  char text[kLsqMessageSize];
  msgrmschange(text, sizeof text, change, convlimit);
  if (plat::messagebox(owner, text, "Convergence Warning", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes)
    return false;
  msgline2 = strf("Present convergence limit is %.2f percent.", static_cast<double>(convlimit));
  msgline1 = strf("%.2f", static_cast<double>(convlimit));
  if (settingsdialogbox(kRmsDiaBox, owner) != 1) return false;
  // The number at the start of the text, cut as the scanners cut a token.
  const std::string token = msgline1.substr(std::min(msgline1.find_first_not_of(" \t"), msgline1.size()), 80);
  const FieldRef field(&convlimit);
  double v = 0;
  if (clampvalue(range(0.1, 20), field, decimalvalue(token.c_str()), &v)) field.set(v);
  return true;
}

bool asknewrmslimit(plat::Window owner, float rmspercent) {
  presentrms = rmspercent;
  settingsdialogbox(kNewRmsDiaBox, owner);
  return !(rmspercent < invset.rmslimit);
}
