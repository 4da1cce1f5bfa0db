// The lines readivp draws on the main window, one per value restored from an inversion-parameters file.
#include <string>

#include "data/textscan.h"
#include "settings/ivpfile.h"

namespace {

// Widens a float explicitly for the %f conversions of strf, which read a double. Integer settings
// skip this helper and go straight to %d.
double d(float v) { return static_cast<double>(v); }

// The text for 0, the text for 1 and the text for every other value.
std::string choose(int v, const char* zero, const char* one, const char* other) {
  // Zero and one are matched exactly, so 2, 7 and -1 all give the third text. The chosen text is
  // copied as it stands and never read as a format.
  return v == 0 ? zero : v == 1 ? one : other;
}

}  // namespace

// Builds the line for value k from the settings passed in, not from the program-wide invset, and
// changes nothing. A value therefore has to be stored in s before its line is asked for. The
// numbers run from 1 to 44, and each case returns directly, so no case runs into the next.
std::string ivpecho(int k, const InversionSettings& s) {
  switch (k) {
    // Rounding affects only the text: a factor of 0.00004 reads as 0.0000 here while the field
    // keeps its full value.
    case 1: return strf("Initial damping factor is %.4f.", d(s.dampinit));
    case 2: return strf("Minimum damping factor is %.4f.", d(s.dampmin));
    case 3:
      return choose(s.linesearch, "Line search is never used.", "Line search is sometimes used.",
                    "Line search is always used.");
    case 4: return strf("Convergence limit is %.4f.", d(s.convlimit));
    case 5: return strf("Minimum change in RMS error is %.4f.", d(s.lsrmschange));
    // niter is an int and must stay paired with %d; passing it through d() would no longer match
    // the conversion.
    case 6: return strf("Number of iterations is %d.", s.niter);
    case 7: return strf("Vertical to horizontal flatness filter ratio is %.4f.", d(s.vhratio));
    case 8:
      // The percent signs are single because choose does not format its texts. Moved into a strf
      // format, they would have to be doubled.
      return choose(s.incrm, "Increase in layer thickness is 10%.", "Increase in layer thickness is 25%.",
                    "User defined increase in layer thickness.");
    case 9: return strf("Number of nodes between adjacent electrodes is %d.", s.nodesper);
    case 10:
      // Only 0 selects the first text; any other value counts as smoothing the model values
      // themselves.
      return s.filtertype == 0 ? "Smoothness constrain is only used on changes in model resistivity values."
                               : "Smoothness constrain is only used directly on model resistivity values.";
    case 11:
      // Here only 1 means yes, so a stored 2 reads as not reduced. Cases that compare with 0
      // instead treat every non-zero value as yes; keep the two kinds of test apart when editing.
      return s.topreduce == 1 ? "Number of topographical datum points is automatically reduced."
                              : "Number of topographical datum points is not reduced.";
    case 12:
      return s.topomodel == 1 ? "Topographical modeling is to be carried out."
                              : "Topographical modeling is not to be carried out.";
    case 13:
      return choose(s.toptrend, "Average topographical trend to be removed.",
                    "Least-squares linear topographical trend to be removed.",
                    "End-to-end linear topographical trend to be removed.");
    case 14:
      return choose(s.jactype, "Quasi-Newton method is used to estimate Jacobian matrix.",
                    "Jacobian matrix is recalculated after each iteration.",
                    "Jacobian matrix is recalculated for first 2 iterations.");
    case 15: return strf("Increase of damping factor with depth is %.4f.", d(s.dampdepth));
    case 16:
      return s.tcal == 0 ? "Topographic modeling is not carried out."
                         : "Finite element method is used for topographic modeling.";
    case 17:
      return s.dataconstr == 0 ? "Robust data inversion constrain not used." : "Robust data inversion constrain is used.";
    case 18: return strf("Cutoff factor for robust data inversion constrain is %.4f.", d(s.datacutoff));
    case 19:
      return s.robustmodel == 0 ? "Robust model inversion constrain is not used."
                                : "Robust model inversion constrain is used.";
    case 20: return strf("Cutoff factor for robust model inversion constrain is %.4f.", d(s.modelcutoff));
    case 21:
      return s.allowmore == 0 ? "Number of model parameters cannot exceed datum points."
                              : "Number of model parameters can exceed datum points.";
    case 22: return s.extmod == 0 ? "Extended model is not used." : "Extended model is used.";
    // Comparing with 0 matters: the dialogs store 2 for yes, and a 1 also counts as yes, so both
    // must give the second text.
    case 23: return s.reduceside == 0 ? "Effect of side blocks is not reduced." : "Effect of side blocks is reduced.";
    case 24: return choose(s.meshtype, "Normal mesh is used.", "Finer mesh is used.", "Finest mesh is used.");
    case 25:
      return s.optdamp == 0 ? "Damping factor is not optimised at each iteration."
                            : "Damping factor is optimised at each iteration.";
    case 26:
      // The default takes 3 and every value outside 0..2. All branches return, so control cannot
      // drop into case 27.
      switch (s.timeconstr) {
        case 0: return "No inter-model constrain is used in time-lapse inversion.";
        case 1: return "Standard least-squares damping constrain is used in time-lapse inversion.";
        case 2: return "Least-squares smoothness constrain is used in time-lapse inversion.";
        default: return "Robust smoothness constrain is used in time-lapse inversion.";
      }
    case 27:
      return s.timemethod == 0 ? "Simultaneous time-lapse inversion is used." : "Sequential time-lapse inversion is used.";
    case 28: return strf("Thickness of first layer is %.4f.", d(s.firstlayer));
    case 29: return strf("Factor to increase thickness layer with depth is %.4f.", d(s.layerfactor));
    case 30: return s.usefem == 1 ? "Finite element method is used" : "Finite difference method is used";
    case 31: return strf("Width of blocks used is %d times the unit electrode spacing", s.blockwidth);
    case 32:
      return s.samewidth == 1 ? "All models blocks must have the same width" : "Models blocks can have different widths";
    // One decimal is kept, so 4.96 reads as 5.0. The word "percent" avoids a percent sign inside
    // the format.
    case 33: return strf("RMS convergence limit is %.1f percent", d(s.rmslimit));
    case 34:
      // 1 and 2 get separate texts, although OhminvADiaBox shows both as the same choice. 0 shares
      // the last text with all remaining values.
      return s.invvariable == 1   ? "Resistance values are used for the inversion"
             : s.invvariable == 2 ? "Apparent resistivity values are used for the inversion"
                                  : "Logarithm of apparent resistivity values are used for the inversion";
    case 35:
      return s.ipmethod == 1 ? "Resistivity/IP data are inverted sequentially"
                             : "Resistivity/IP data  are inverted concurrently";
    case 36:
      return s.ipauto == 1 ? "Proceed automatically in sequential IP inversion"
                           : "Do not proceed automatically in sequential IP inversion";
    case 37: return strf("IP damping factor is %.4f", d(s.ipdamp));
    case 38: return s.ipdampauto == 1 ? "Automatic IP damping factor used" : "Automatic IP damping factor is not used";
    // Five decimals keep a small cutoff visible: 0.00004 is shown as such, where four decimals
    // would give 0.0000.
    case 39: return strf("Cutoff factor for borehole data is %.5f", d(s.borecutoff));
    case 40:
      return s.boremodel == 1 ? "Cross-borehole model with smaller blocks is used."
                              : "Standard cross-borehole model is used.";
    // This line reports only the switch. Cases 42 and 43 give the two limits whatever limitres
    // holds.
    case 41: return s.limitres == 1 ? "Range of resistivity values are limited." : "Resistivity values are not limited.";
    case 42: return strf("Upper resistivity cutoff limit is %.5f", d(s.upperlimit));
    case 43: return strf("Lower resistivity cutoff limit is %.5f", d(s.lowerlimit));
    case 44: return s.reftype == 1 ? "First iteration resistivity uesd." : "Average resistivity used.";
    // A number outside 1..44 yields an empty string rather than an error, so a new value needs its
    // own case before any text appears for it.
    default: return std::string();
  }
}
