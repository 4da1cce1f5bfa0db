// Dialog template of the colour editor ColDiaBox: 17 numbered swatches, three component scroll bars and a preview.
#include "resources/settingstemplates.h"

namespace {

using namespace settingstemplates;
using plat::kCtlCentre;

// Colour k (1-based) in column 0 (1..9) or 1 (10..17): its button and the swatch beside it.
#define COLOUR(k, column, row)                                                                              \
  {ControlKind::radiobutton, 899 + (k), #k, 10 + 52 * (column), 34 + 12 * (row), 24, 10,                    \
   (k) == 1 ? kFirst : 0u},                                                                                 \
  {ControlKind::staticframe, 919 + (k), "", 36 + 52 * (column), 34 + 12 * (row), 14, 9}

// Column c is 32 units wide, with label, scroll bar and value centred on one line: for c = 1 the
// texts start at 150 and the bar at 159, both centred on 164. The bar's id is 10 + c and the
// value's 940 + c.
#define COMPONENT(c, label)                                                                       \
  {ControlKind::statictext, -1, label, 118 + 32 * (c), 34, 28, 10, kCtlCentre},                    \
  {ControlKind::vscrollbar, 10 + (c), "", 127 + 32 * (c), 46, 10, 84, kCtlTabStop},                \
  {ControlKind::statictext, 940 + (c), "", 118 + 32 * (c), 132, 28, 10, kCtlCentre}

// COLOUR(12, 1, 2) gives button 911 at 62, 58 and swatch 931 at 88, 58. Buttons thus use 900 to
// 916 and swatches 920 to 936, clear of the values from 940. Only colour 1 carries kFirst, so both
// columns form one set of choices.
const ControlTemplate kColour[] = {
    {ControlKind::statictext, -1, "Choose a colour, then set its red, green and blue", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "parts with the scroll bars.", 10, 18, 230, 10},
    COLOUR(1, 0, 0), COLOUR(2, 0, 1), COLOUR(3, 0, 2), COLOUR(4, 0, 3), COLOUR(5, 0, 4),
    COLOUR(6, 0, 5), COLOUR(7, 0, 6), COLOUR(8, 0, 7), COLOUR(9, 0, 8),
    COLOUR(10, 1, 0), COLOUR(11, 1, 1), COLOUR(12, 1, 2), COLOUR(13, 1, 3), COLOUR(14, 1, 4),
    COLOUR(15, 1, 5), COLOUR(16, 1, 6), COLOUR(17, 1, 7),
    COMPONENT(0, "Red"), COMPONENT(1, "Green"), COMPONENT(2, "Blue"),
    {ControlKind::statictext, 944, "", 212, 34, 34, 10, kCtlCentre},
    {ControlKind::staticframe, 943, "", 215, 46, 28, 12},
    ok(150), cancel(150),
};

#undef COLOUR
#undef COMPONENT

// Kept at namespace scope because registration passes its address, which must not be that of a
// local.
const DialogTemplate kTemplate = make("ColDiaBox", "Select Colour", kColour);

}  // namespace

void registercolourtemplate() { plat::registerdialogtemplate(&kTemplate); }
