// The settings commands of the main menu: each opens its settings dialog and does what the dialog's choice needs afterwards.
//
// Sections: 1 the commands and their dialogs, 2 the work after a dialog,
// 3 the Yes/No commands, 4 the handler and its installer.
//
// The dispatch has already refused a command while a window owns the main
// window, cleared it and set lastcmd; opensettingsdialog refuses by the
// kind of data set, writes the present-setting lines, opens the dialog and
// takes the typed value after OK. What is left here is the work of the
// commands whose dialogs change the model that is laid out.
#include <string>

#include "data/progress.h"
#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "frame/blocklayout.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "platform/platform.h"
#include "settings/dialogtable.h"
#include "state/inversionsettings.h"

namespace {

InversionSettings& s = invset;

void refuse(plat::Window w, const char* text) {
  plat::messagebox(w, text, "Message", plat::kMbOk | plat::kMbIconWarning);
}

bool hasdata() { return mainframe.dataok != 0 && mainframe.datacount > 0; }

// ---- 2. the work after a dialog ------------------------------------------------------------------

// Robust inversion may let the blocks outnumber the datum points, or asks
// for blocks of one width: a layout made before no longer fits, and the
// user may have it made anew.
void afterrobust(plat::Window w, intptr_t result) {
  if (result != 1 || modelgeom.nblocks < 1) return;
  const bool more = s.robustallow == 1 && survey.mdata > modelgeom.nblocks && survey.cylflag == 0;
  if (s.samewidth != 1 && !more) return;
  const int answer = plat::messagebox(w,
                                      "You have chosen the option to automatically\nallow the number blocks to "
                                      "exceed the number\nof data points. Would you like the program\nto "
                                      "automatically rearrange the configuration\nof the model blocks?",
                                      "Rearrange model blocks", plat::kMbYesNo | plat::kMbIconQuestion);
  if (answer == plat::kIdYes) forgetblocklayout();
}

bool generalarray() { return survey.earray == kGeneralArray; }

// The cross-borehole model choice also sets the block size of a general
// array. Its arrangement is shown whatever the answer; a layout made with
// the other block size is made anew first, so that what is shown (and
// inverted next) follows the choice.
int boremodelbefore = 0;
void afterboremodel(plat::Window w, intptr_t result) {
  if (result == 1) {
    dataset.senscomputed = 0;
    if (generalarray() && s.boremodel != boremodelbefore) forgetblocklayout();
  }
  if (!generalarray() || !hasdata()) return;
  clearpaint(w);
  showblocklayout(w);
}

// The depth-of-investigation presets change the layers and the blocks.
void afterreference(plat::Window, intptr_t) {
  if (s.doiparams == 1) forgetblocklayout();
}

// ---- 1. the commands and their dialogs -------------------------------------------------------------

struct SettingsCommand {
  int id;
  const char* templatename;
  void (*after)(plat::Window w, intptr_t result) = nullptr;  // after the dialog closed (OK or Cancel)
};

const SettingsCommand kCommands[] = {
    {305, "RoundPosDiaBox"},
    {306, "AutoSwitchDiaBox"},
    {402, "DampDiaBox"},
    {1050, "DampVertDiaBox"},
    {510, "TypeConvDiaBox"},
    {418, "RangeDiaBox"},
    {408, "VhfDiaBox"},
    {410, "FgsDiaBox"},
    {506, "FemDiaBox"},
    {507, "MeshDiaBox"},
    {404, "LinescDiaBox"},
    {405, "LinespDiaBox"},
    {406, "ClmDiaBox"},
    {1910, "ConvRMSDiaBox"},
    {407, "NitDiaBox"},
    {1280, "BcutDiaBox"},
    {413, "OciDiaBox"},
    {1029, "ShowSectionsBox"},
    {412, "SMRDiaBox"},
    {511, "SensConvDiaBox"},
    {1430, "DataConstrainDiaBox", afterrobust},
    {1580, "OhminvADiaBox"},
    {504, "JacDiaBox"},
    {1920, "CGDiaBox"},
    {415, "XBoreModelBox", afterboremodel},
    {1330, "IPInvDiaBox"},
    {1340, "RRGDiaBox"},
    {1470, "IPDampDiaBox"},
    {1300, "UseAsmDiaBox"},
    {1053, "DampBoreDiaBox"},
    {1441, "TimeConstrainDiaBox"},
    {1900, "InvRefModDiaBox", afterreference},
};

// Refusals of a command by the kind of data set that its dialog's row does
// not make itself; nullptr when the command may go on.
const char* refusal(int id) {
  if (id == 415 && survey.earray != kCrossBorehole && !generalarray())
    return "This option is not applicable\nto the current data set";
  if (id == 1900 && generalarray()) return "This feature is not yet available\nfor the general array.";
  return nullptr;
}

// ---- 3. the Yes/No commands --------------------------------------------------------------------------

// The model resistivity check after an inversion (411).
void resistivitycheck(plat::Window w) {
  std::string text = "The present setting is :-\n";
  text += s.checkres == 1 ? "Checks the model resistivity values." : "Does not check the model resistivity values.";
  text +=
      "\nYou can set the program to check for\n"
      "unusually high or low resistivity values\n"
      "in model produced by the inversion\n"
      "subroutine. If you wish, you can disable\n"
      "this check. Please click Yes to\n"
      "automatically check the model resistivity\n"
      "values or click No to disable this check.";
  const int answer =
      plat::messagebox(w, text.c_str(), "Model resistivity check choice", plat::kMbYesNo | plat::kMbIconWarning);
  s.checkres = answer == plat::kIdYes ? 1 : 0;
}

// Whether the reader reduces long topography lists without asking (414).
void topographyreduction(plat::Window w) {
  if (survey.earray == kCrossBorehole) {
    refuse(w, "Hello, this option is not relevant\nfor cross-borehole data.");
    return;
  }
  std::string text = "The present setting:-\n\n";
  text += s.topreduce == 1 ? "Number of points is automatically reduced."
                           : "Number of points is not automatically reduced.";
  text +=
      "\n\nWhen a data set has many topographical\n"
      "datum points (at least 33, none more than\n"
      "5 unit electrode spacings from the next),\n"
      "the program can reduce their number to\n"
      "cut the time taken to calculate the\n"
      "topographic correction factors.\n"
      "Please click Yes to reduce the number of\n"
      "points automatically, or click No to\n"
      "use every point.";
  const int answer =
      plat::messagebox(w, text.c_str(), "Reduce number of topo datum points", plat::kMbYesNo | plat::kMbIconWarning);
  s.topreduce = answer == plat::kIdYes ? 1 : 0;
}

// ---- 4. the handler and its installer ------------------------------------------------------------------

void settingscommand(plat::Window w) {
  const int id = runningcommand();
  for (const SettingsCommand& c : kCommands) {
    if (c.id != id) continue;
    if (const char* text = refusal(id)) {
      refuse(w, text);
      return;
    }
    boremodelbefore = s.boremodel;
    const intptr_t result = opensettingsdialog(w, c.templatename);
    if (result >= 0 && c.after) c.after(w, result);
    return;
  }
}

}  // namespace

void installsettingscommands() {
  for (const SettingsCommand& c : kCommands) setcommandhandler(c.id, &settingscommand);
  setcommandhandler(411, &resistivitycheck);
  setcommandhandler(414, &topographyreduction);
}
