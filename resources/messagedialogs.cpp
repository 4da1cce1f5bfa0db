// Dialog templates of the message dialog and the advice boxes: MesspDiaBox, RprogDiaBox, AboutDiaBox, TSupportDiaBox and SpliceHelpDiaBox.
#include <iterator>

#include "settings/dialogs.h"

namespace {

using plat::ControlKind;
using plat::ControlTemplate;
using plat::DialogTemplate;
using plat::kCtlCentre;
using plat::kCtlGroup;
using plat::kCtlTabStop;

// The parameter is a reference, so an array keeps its length and std::size can read it. A pointer
// would not compile, and a control added to a list is counted without further change.
constexpr int count(const auto& controls) { return static_cast<int>(std::size(controls)); }

// Three centred lines and no button: the box closes by itself.
const ControlTemplate kMesspControls[] = {
    {ControlKind::statictext, kMesspLine1, "", 8, 10, 264, 10, kCtlCentre},
    {ControlKind::statictext, kMesspLine2, "", 8, 22, 264, 10, kCtlCentre},
    {ControlKind::statictext, kMesspLine3, "", 8, 34, 264, 10, kCtlCentre},
};
// The width is the text width plus a margin of 8 on both sides: 8 + 264 + 8 = 280. The three lines
// are empty in the template and have ids, through which their text can be set.
const DialogTemplate kMesspTemplate = {kMesspDiaBox, "Message", 40, 40, 280, 54,
                                       kMesspControls, count(kMesspControls)};

// Tab goes from the name to OK, Browse and Cancel, in the order of the array. OK and Cancel use
// the platform's ids, Browse one of its own, so the dialog's code can tell a search for a file
// from an answer. The buttons are 56 wide with gaps of 16 and margins of 20: 20 + 3 * 56 + 2 * 16
// + 20 = 240.
const ControlTemplate kRprogControls[] = {
    {ControlKind::statictext, -1, "Type the name of the program you want to run,", 10, 8, 220, 10},
    {ControlKind::statictext, -1, "or click \"Browse\" to look for it.", 10, 18, 220, 10},
    {ControlKind::statictext, -1, "&Program :", 10, 36, 40, 10},
    {ControlKind::edit, kRprogName, "", 52, 34, 178, 12, kCtlTabStop},
    {ControlKind::defpushbutton, plat::kIdOk, "OK", 20, 56, 56, 14, kCtlGroup | kCtlTabStop},
    {ControlKind::pushbutton, kRprogBrowse, "&Browse", 92, 56, 56, 14, kCtlTabStop},
    {ControlKind::pushbutton, plat::kIdCancel, "Cancel", 164, 56, 56, 14, kCtlTabStop},
};
// The height is the top of the buttons plus their height and 8 units of margin: 56 + 14 + 8 = 78.
// The three dialogs below keep the same rule, so moving their OK button means changing the height
// too.
const DialogTemplate kRprogTemplate = {kRprogDiaBox, "Run another program", 40, 40, 240, 78,
                                       kRprogControls, count(kRprogControls)};

// KAL_VERSION is joined to the text by the compiler, so it must be a macro that gives a string
// literal; a number or a variable would not compile. The icon frame ends at 12 + 20 = 32, and the
// name and version start at 44 to stay clear of it.
const ControlTemplate kAboutControls[] = {
    {ControlKind::staticframe, kAboutIcon, "", 12, 10, 20, 20},
    {ControlKind::statictext, -1, "kalvorin", 44, 10, 170, 10},
    {ControlKind::statictext, -1, "Version " KAL_VERSION, 44, 20, 170, 10},
    {ControlKind::statictext, -1, "2-D inversion of electrical imaging surveys.", 12, 38, 210, 10},
    {ControlKind::statictext, -1, "The README file that comes with the program", 12, 52, 210, 10},
    {ControlKind::statictext, -1, "tells how to run it and what it does.", 12, 62, 210, 10},
    {ControlKind::defpushbutton, plat::kIdOk, "OK", 88, 80, 56, 14, kCtlGroup | kCtlTabStop},
};
const DialogTemplate kAboutTemplate = {kAboutDiaBox, "Program Information", 40, 40, 232, 102,
                                       kAboutControls, count(kAboutControls)};

// OK is centred: 92 + 56 / 2 = 120, half of the width of 240.
const ControlTemplate kSupportControls[] = {
    {ControlKind::statictext, -1, "kalvorin, version " KAL_VERSION, 10, 8, 220, 10},
    {ControlKind::statictext, -1, "For help, please read the README file that comes", 10, 24, 220, 10},
    {ControlKind::statictext, -1, "with the program. It tells how to build, run and", 10, 34, 220, 10},
    {ControlKind::statictext, -1, "test kalvorin, how to drive it without a screen,", 10, 44, 220, 10},
    {ControlKind::statictext, -1, "and what it does not do.", 10, 54, 220, 10},
    {ControlKind::defpushbutton, plat::kIdOk, "OK", 92, 72, 56, 14, kCtlGroup | kCtlTabStop},
};
const DialogTemplate kSupportTemplate = {kTSupportDiaBox, "Technical Support Information", 40, 40,
                                         240, 94, kSupportControls, count(kSupportControls)};

// These lines only describe the keys. A change to what a key does in the splice window has to be
// repeated here by hand.
const ControlTemplate kSpliceHelpControls[] = {
    {ControlKind::statictext, -1, "To move the left electrode : Left, right, Home, PgUp keys", 10, 8, 250, 10},
    {ControlKind::statictext, -1, "To move the right electrode : End, PgDn, [ or ] keys", 10, 20, 250, 10},
    {ControlKind::statictext, -1, "To move the level selctor : Up or down arraow keys", 10, 32, 250, 10},
    {ControlKind::statictext, -1, "To decimate a level : D key", 10, 44, 250, 10},
    {ControlKind::statictext, -1, "To eliminate a level : E key", 10, 56, 250, 10},
    {ControlKind::statictext, -1, "To move both electrodes : - or = keys", 10, 68, 250, 10},
    {ControlKind::defpushbutton, plat::kIdOk, "OK", 107, 86, 56, 14, kCtlGroup | kCtlTabStop},
};
const DialogTemplate kSpliceHelpTemplate = {kSpliceHelpDiaBox, "Function of keys", 40, 40, 270, 108,
                                            kSpliceHelpControls, count(kSpliceHelpControls)};

}  // namespace

// Registered again at every call: a template of the same name registered
// since (vorandel's About box shares the name of this program's) gives way
// to this program's own.
void registermessagetemplates() {
  // The list holds the addresses of the constants above, not copies of them. A new template is not
  // registered until its address is added here.
  for (const DialogTemplate* t : {&kMesspTemplate, &kRprogTemplate, &kAboutTemplate, &kSupportTemplate,
                                  &kSpliceHelpTemplate})
    plat::registerdialogtemplate(t);
}
