// The difference-pseudosection levels of the display windows.
#include "display/rangelevels.h"

#include <string>

#include "data/colourtable.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "display/sectionrecords.h"
#include "draw/draw.h"
#include "draw/typedlevels.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "settings/dialogs.h"
#include "settings/displaysettings.h"

// Announces the choice, takes the misfit range and loops over the contour dialog until a kind of
// levels gives a count or the user cancels. The range reaches the dialogs through the shared
// dispset.contmin and contmax, which hold borrowed values from before the loop until after it.
// Both ways out of the loop are breaks, so the restore below it runs either way.
int choosedifferencelevels(plat::Window hwnd, plat::Dc hdc, int lineh, const float* misfit, int mdata, bool ip,
                           float* levels, DifferenceRange* range) {
  msgbeep2();
  clearpaint(hwnd);
  const std::string text = std::string("You have also selected to plot a pseudosection with the\n") +
                           "difference between the calculated and observed apparent\n" +
                           (ip ? "I.P. values. As such, you also have to specify\n"
                               : "resistivity values. As such, you also have to specify\n") +
                           "the contour intervals to use for this pseudosection.\n";
  plat::messagebox(hwnd, text.c_str(), "Message", plat::kMbOk | plat::kMbIconInformation);
  range->min = rminmax(mdata, misfit, range->max);
  rangelines(TextRows{hdc, lineh, &range->texty}, 8, 8, range->max, range->min);
  const float keptmin = dispset.contmin, keptmax = dispset.contmax;
  dispset.contmin = range->min;
  dispset.contmax = range->max;
  registercontourtemplates();
  int count = 0;
  for (;;) {
    dispset.contourtype2 = kLinearLevels;
    if (plat::dialogbox(kContourNegBox, hwnd, &ContourNegProc) != 1) break;
    int type = dispset.contourtype2;
    if (type == kFileLevels) type = kLinearLevels;
    // Logarithmic levels need a positive minimum; a misfit range of -12 to 20 falls back to linear
    // ones.
    if ((type == kLogLevels || type == kUserLogLevels) && range->min <= 0) type = kLinearLevels;
    if (type == kTypedLevels) {
      const int n = typedlevels(range->min, range->max, levels, dispset.colourmode, hwnd);
      // Starts the loop over, so the dialog opens again with linear levels preset.
      if (n < 0) continue;  // the user wants to choose the kind of levels again
      count = n;
    } else {
      const int n = nclasses(dispset.colourmode);
      // A result of 2 from colorlim leaves the count at 0, the same as a cancelled dialog.
      count = colorlim(n, levels, type, range->max, range->min, hwnd) != 2 ? n : 0;
    }
    break;
  }
  dispset.contmin = keptmin;
  dispset.contmax = keptmax;
  return count;
}
