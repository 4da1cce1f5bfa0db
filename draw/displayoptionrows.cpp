// The rows of the display windows' display-option dialogs: model display type, data shown, pole-dipole direction and colour mode.
//
// Each follows the shape of the settings dialogs: a radio button sets its
// field at once, Cancel puts the field back; the display window acts on the
// new value afterwards (rebuilding its tools after a colour-mode change,
// redrawing).
#include <string>

#include "draw/draw.h"
#include "settings/dialogtable.h"

namespace {

DisplaySettings& ds = dispset;

std::string modelsentence() {
  return ds.modeldisplay == 1 ? "The model section is show in block form." : "The model section is contoured.";
}

std::string datasentence() {
  return ds.ipdisplay == 0   ? "Resistivity data is displayed"
         : ds.ipdisplay == 1 ? "IP data is displayed"
                             : "Resistivity and IP models are displayed";
}

std::string directionsentence() {
  return ds.pdreverse == 0 ? "Measurements in forward direction is displayed"
                           : "Measurements in reverse direction is displayed";
}

std::string coloursentence() {
  switch (ds.colourmode) {
    case kBlackWhiteMode: return "Sections drawn in Black and White";
    case kHalftoneMode: return "Sections drawn halftones Black/White";
    case kGreyMode: return "Sections are drawn Grey Scale";
    default: return "Sections are drawn in Colour";
  }
}

// Halftone has no button of its own: command 1014 chooses it and leaves no
// button checked (1011 + 3 is that missing button).
constexpr int kHalftoneCommand = 1014;

bool halftonecommand(plat::Window dlg, int id) {
  if (id != kHalftoneCommand) return false;
  ds.colourmode = kHalftoneMode;
  plat::checkradiobutton(dlg, 1012, 1015, 1011 + ds.colourmode);
  return true;
}

}  // namespace

std::vector<SettingsDialog> displayoptionrows() {
  return {
      {.templatename = "DisplayModelBox",
       .present = {{1031, From::msgline1, modelsentence}},
       .radios = {{&ds.modeldisplay, {{1032, 0}, {1033, 1}}, [](int v) { return 1032 + v; }}}},

      {.templatename = "IPChoiceBox",
       .present = {{978, From::msgline1, datasentence}},
       .radios = {{&ds.ipdisplay, {{979, 0}, {980, 1}, {981, 2}}, [](int v) { return v == 0 ? 979 : v == 1 ? 980 : 981; }}}},

      {.templatename = "DispNegDiaBox",
       .present = {{996, From::msgline1, directionsentence}},
       .radios = {{&ds.pdreverse, {{997, 0}, {998, 1}}, [](int v) { return v == 0 ? 997 : 998; }}}},

      {.templatename = "BWChoiceBox",
       .present = {{1011, From::dialog, coloursentence}},
       .radios = {{&ds.colourmode, {{1012, 1}, {1013, 2}, {1015, 4}}, [](int v) { return 1011 + v; }}},
       .command = halftonecommand},
  };
}
