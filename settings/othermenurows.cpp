// The rows of the settings dialogs of the File, Edit and Topography Options menus: buffer folder, priority, electrode positions, first electrode, font, trend removal and topographic modelling.
#include <algorithm>
#include <cctype>

#include "data/survey.h"
#include "data/textscan.h"
#include "data/workfolder.h"
#include "settings/dialogtable.h"
#include "settings/displaysettings.h"
#include "state/inversionsettings.h"

namespace {

InversionSettings& s = invset;

// ---- BufferDiaBox ---------------------------------------------------------------------------------

constexpr int kBufferFolder = 1041;      // the folder in use
constexpr int kBufferFirstChoice = 1043;  // 1043.. one line per candidate

// Each candidate with its letter, its folder and its free space.
void showcandidates(plat::Window dlg) {
  int id = kBufferFirstChoice;
  for (const plat::BufferCandidate& c : plat::buffercandidates()) {
    double mb = static_cast<double>(c.freebytes) / (1024.0 * 1024.0);
    plat::setdlgitemtext(dlg, id++, strf("%c:  %s  (%.0f MB free)", c.letter, c.folder.c_str(), mb).c_str());
  }
}

// A letter from c to z (either case) picks that candidate, and the work
// files follow; a letter without one, or a candidate that refuses a test
// file, leaves the folder.
void acceptbuffer(plat::Window) {
  unsigned char letter = msgline2.empty() ? 0 : static_cast<unsigned char>(std::tolower(msgline2[0]));
  if (letter < 'c' || letter > 'z') return;
  changebufferfolder(static_cast<char>(letter));
}

void reportbuffer(plat::Window owner) {
  plat::messagebox(owner, strf("Buffer drive is %s", plat::bufferfolder().c_str()).c_str(), "Message",
                   plat::kMbOk | plat::kMbIconWarning);
}

// ---- StopoDiaBox and TopoDiaBox ---------------------------------------------------------------------

void accepttrend(plat::Window) { s.toptrend = std::clamp(s.toptrend, 0, 2); }

// 1500 + tcal up to 3 (1 and 3 have no button, so none is checked), 1504
// for 4, 1505 above 4.
int topocheck(int tcal) { return tcal <= 3 ? 1500 + tcal : tcal == 4 ? 1504 : 1505; }

}  // namespace

std::vector<SettingsDialog> othermenurows() {
  return {
      {.templatename = "BufferDiaBox",
       .present = {{kBufferFolder, From::dialog, [] { return plat::bufferfolder(); }}},
       .edits = {{1042, {}, nullptr, EditKind::real, {}, EditUse::msgline2, 3}},
       .painted = showcandidates,
       .accepted = acceptbuffer,
       .frameafter = reportbuffer},

      {.templatename = "ProgPriDiaBox",
       .radios = {{&s.priority,
                   {{1381, 0}, {1382, 1}},
                   nullptr,
                   [](int v) { s.priorityclass = v ? plat::kPriorityHigh : plat::kPriorityNormal; }}},
       .alsosaved = {&s.priorityclass}},

      {.templatename = "RoundPosDiaBox", .radios = {{&s.roundpos, {{1561, 0}, {1562, 1}}}}},

      {.templatename = "AutoSwitchDiaBox", .radios = {{&s.autoswitch, {{11565, 0}, {11566, 1}}}}},

      // The command moves the survey by the difference from the number typed.
      {.templatename = "NeweDiaBox",
       .present = {{2834, From::msgline2,
                    [] { return strf("The first electrode is located at %.1f.", survey.xfirst); }}},
       .edits = {{2835, {}, nullptr, EditKind::real, {}, EditUse::msgline1, 19}},
       .frame = {FrameRule::parsetext, {}, {}, true}},

      {.templatename = "FontChoiceBox",
       .radios = {{&dispset.fontchoice, {{1422, 0}, {1423, 1}, {1424, 2}, {1425, 3}}},
                  {&dispset.fontbold, {{1426, 0}, {1427, 1}}}}},

      {.templatename = "StopoDiaBox",
       .present = {{2829, From::msgline1,
                    [] {
                      return std::string(s.toptrend == 0   ? "Average elevation is removed."
                                         : s.toptrend == 1 ? "Least-squares straight line is removed."
                                                           : "End-to-end straight line is removed.");
                    }}},
       .radios = {{&s.toptrend, {{2830, 0}, {2831, 1}, {2832, 2}}}},
       .accepted = accepttrend},

      {.templatename = "TopoDiaBox",
       .radios = {{&s.tcal, {{1500, 0}, {1502, 2}, {1504, 4}, {1505, 5}}, topocheck}},
       .edits = {{1506, &s.topodamp, "%.2f", EditKind::real, range(0.5, 10)}}},
  };
}
