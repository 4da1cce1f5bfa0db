// Dialog templates of the display windows' display options: model display type, data shown, pole-dipole direction and colour mode.
#include "resources/settingstemplates.h"

namespace {

using namespace settingstemplates;

// The line above the current setting, which the four dialogs below share. Only the height varies;
// they pass 32 and put the setting itself 10 units lower, at 42.
constexpr ControlTemplate choice(int y) {
  return {ControlKind::statictext, -1, "The present choice is :-", 10, y, 230, 10};
}

const ControlTemplate kDisplayModel[] = {
    {ControlKind::statictext, -1, "The model section can be drawn as contours", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "of the block values or as the blocks themselves.", 10, 18, 230, 10},
    choice(32),
    {ControlKind::statictext, 1031, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Model display", 10, 58, 230, 38},
    {ControlKind::radiobutton, 1032, "As a contoured section.", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 1033, "Show the model blocks.", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// A third choice adds one row of 12 units to the layout of kDisplayModel: the box grows from 38 to
// 50 and the buttons move from 104 to 116. Further choices need the same two changes, or the
// buttons would overlap the box.
const ControlTemplate kIPChoice[] = {
    {ControlKind::statictext, -1, "The sections show the apparent resistivity or", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "the IP values of the data set.", 10, 18, 230, 10},
    choice(32),
    {ControlKind::statictext, 978, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Data to display", 10, 58, 230, 50},
    {ControlKind::radiobutton, 979, "Display resistivity", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 980, "Display IP", 18, 82, 210, 10},
    {ControlKind::radiobutton, 981, "Display resistivity and IP models", 18, 94, 210, 10},
    ok(116), cancel(116),
};

// The radio ids follow the setting line directly: 996 for the line, 997 for forward, 998 for
// reverse.
const ControlTemplate kDispNeg[] = {
    {ControlKind::statictext, -1, "A pole-dipole line measured in both directions", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "has two pseudosections.", 10, 18, 230, 10},
    choice(32),
    {ControlKind::statictext, 996, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Pseudosection shown", 10, 58, 230, 38},
    {ControlKind::radiobutton, 997, "Forward direction", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 998, "Reverse direction", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// The ids skip 1014, so a position cannot be had by subtraction: 1015 - 1012 gives 3, though "Grey
// scale" is the third button and would have index 2. Code has to compare the ids one by one.
const ControlTemplate kBWChoice[] = {
    {ControlKind::statictext, -1, "The sections can be drawn in colour, in grey or", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "with black-and-white patterns for printing.", 10, 18, 230, 10},
    choice(32),
    {ControlKind::statictext, 1011, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Sections drawn in", 10, 58, 230, 50},
    {ControlKind::radiobutton, 1012, "Colour", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 1013, "Black and White", 18, 82, 210, 10},
    {ControlKind::radiobutton, 1015, "Grey scale", 18, 94, 210, 10},
    ok(116), cancel(116),
};

// The first string is the name of the dialog and the second its title. A changed name has to be
// changed as well wherever the dialog is asked for by it; a changed title affects what the user
// reads.
const DialogTemplate kTemplates[] = {
    make("DisplayModelBox", "Type of model display", kDisplayModel),
    make("IPChoiceBox", "Type of data to display", kIPChoice),
    make("DispNegDiaBox", "Type of pole-dipole display", kDispNeg),
    make("BWChoiceBox", "Colour or Black-White display", kBWChoice),
};

}  // namespace

// Walks the table by reference, so the platform receives addresses of static entries and not of a
// loop copy. A new dialog needs just its row in kTemplates.
void registerdisplayoptiontemplates() {
  for (const DialogTemplate& t : kTemplates) plat::registerdialogtemplate(&t);
}
