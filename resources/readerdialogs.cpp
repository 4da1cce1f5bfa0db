// Dialog templates of the survey data file reader: OhmInvDiaBox, RepeatDataDiaBox and TrimdataDiaBox.
#include "data/reader.h"
#include "platform/dialogs.h"

namespace {

using plat::ControlKind;
using plat::ControlTemplate;
using plat::DialogTemplate;

// The group flag on 1481 opens the radio group and the one on OK ends it, so choosing one button
// clears just the other. If OK lost its flag, the group would run on into the push buttons.
const ControlTemplate kOhmInvControls[] = {
    {ControlKind::statictext, -1, "You can choose to invert the data set using the", 10, 8, 200, 10},
    {ControlKind::statictext, -1, "apparent resistivity values, or directly using", 10, 18, 200, 10},
    {ControlKind::statictext, -1, "the resistance values.", 10, 28, 200, 10},
    {ControlKind::groupbox, -1, "Select type of inversion variable", 10, 44, 200, 40},
    {ControlKind::radiobutton, 1481, "Use apparent resistivity", 18, 56, 180, 10, plat::kCtlGroup | plat::kCtlTabStop},
    {ControlKind::radiobutton, 1482, "Use resistance values", 18, 68, 180, 10},
    {ControlKind::defpushbutton, plat::kIdOk, "OK", 40, 92, 50, 14, plat::kCtlGroup | plat::kCtlTabStop},
    {ControlKind::pushbutton, plat::kIdCancel, "Cancel", 130, 92, 50, 14, plat::kCtlTabStop},
};
// The buttons leave 40 units free on both sides: 40 + 50 + 40 + 50 + 40 = 220. The height is 92 +
// 14 + 8 = 114.
const DialogTemplate kOhmInvTemplate = {kOhmInvDiaBox, "Select inversion variable", 40, 40, 220, 114,
                                        kOhmInvControls, static_cast<int>(std::size(kOhmInvControls))};

const ControlTemplate kRepeatControls[] = {
    {ControlKind::statictext, 1490, "", 10, 8, 220, 10},
    {ControlKind::statictext, 1491, "", 10, 18, 220, 10},
    {ControlKind::statictext, 1492, "", 10, 28, 220, 10},
    {ControlKind::radiobutton, 1493, "Leave data as it is and edit later", 18, 46, 200, 10,
     plat::kCtlGroup | plat::kCtlTabStop},
    {ControlKind::radiobutton, 1494, "Remove repeated data points now", 18, 58, 200, 10},
    {ControlKind::defpushbutton, plat::kIdOk, "OK", 50, 80, 50, 14, plat::kCtlGroup | plat::kCtlTabStop},
    {ControlKind::pushbutton, plat::kIdCancel, "Cancel", 140, 80, 50, 14, plat::kCtlTabStop},
};
const DialogTemplate kRepeatTemplate = {kRepeatDataDiaBox, "Repeated data points", 40, 40, 240, 102,
                                        kRepeatControls, static_cast<int>(std::size(kRepeatControls))};

// Labels and boxes alternate, so Tab goes from the first electrode to the last and then to OK.
// Each label is 2 units lower than its box, which lines up text of height 10 with a box of height
// 12.
const ControlTemplate kTrimControls[] = {
    {ControlKind::statictext, 1570, "", 10, 8, 200, 10},
    {ControlKind::statictext, 1571, "", 10, 18, 200, 10},
    {ControlKind::statictext, -1, "First electrode  -", 10, 36, 80, 10},
    {ControlKind::edit, 1572, "", 100, 34, 50, 12, plat::kCtlTabStop},
    {ControlKind::statictext, -1, "Last electrode  -", 10, 52, 80, 10},
    {ControlKind::edit, 1573, "", 100, 50, 50, 12, plat::kCtlTabStop},
    {ControlKind::defpushbutton, plat::kIdOk, "OK", 40, 74, 50, 14, plat::kCtlGroup | plat::kCtlTabStop},
    {ControlKind::pushbutton, plat::kIdCancel, "Cancel", 120, 74, 50, 14, plat::kCtlTabStop},
};
const DialogTemplate kTrimTemplate = {kTrimdataDiaBox, "Trim general array data set", 40, 40, 220, 96,
                                      kTrimControls, static_cast<int>(std::size(kTrimControls))};

}  // namespace

// Registers once in a run, unlike registermessagetemplates(), so a later call does not put these
// templates back if others of the same name have been registered since.
void registerreaderdialogs() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a call made while they run returns at once.
  done = true;
  plat::registerdialogtemplate(&kOhmInvTemplate);
  plat::registerdialogtemplate(&kRepeatTemplate);
  plat::registerdialogtemplate(&kTrimTemplate);
}
