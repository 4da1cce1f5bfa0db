// Trailer: the plain-language summary of how the run was made. The texts,
// misspellings included, are the ones users and their scripts know.
#include "invert/trailerrows.h"

namespace {

// Jacobian mode reported for the run: kalvrn7 that of its first iteration,
// deconsip and deconbor4 their copies as the run left them. kalvrn8
// recalculates the Jacobian in every iteration, and so does kalvrn7 for a
// water layer or an inversion variable other than the logarithm.
int reportedjacmode(const TrailerCall& c) {
  // The order of the tests matters. deconsip and deconbor4 return before the water layer and the
  // inversion variable are looked at, so these change only the line of kalvrn7: with jacmode 2 and
  // wkflag 1 it reports 1, with both wkflag and invvariable 0 it reports 2.
  if (c.variant == TrailerVariant::kalvrn8) return 1;
  if (c.variant == TrailerVariant::deconsip || c.variant == TrailerVariant::deconbor4) return c.jacmode;
  if (c.wkflag != 0 || c.set->invvariable != 0) return 1;
  return c.jacmode;
}

// Called for kalvrn7 with more than one data set. A timeconstr outside 1 to 3 is reported as no
// cross-model constrain, and a nonzero timemethod or timeref selects the second text of its pair.
void puttimelapse(const InversionSettings& set, ResultsText& t) {
  switch (set.timeconstr) {
    case 1: t.put("Damped least-squares constrain used in time-lapse inversion.\n"); break;
    case 2: t.put("Least-squares smoothness constrain used in time-lapse inversion.\n"); break;
    case 3: t.put("Least-squares robust constrain used in time-lapse inversion.\n"); break;
    default: t.put("No cross-model constrains used in time-lapse inversion.\n"); break;
  }
  t.put(set.timemethod == 0 ? "Simultaneous inversion used for time-lapse data sets.\n"
                            : "Sequential inversion used for time-lapse data sets.\n");
  t.put(set.timeref == 0 ? "Model for first data set used as inversion reference model.\n"
                         : "Model for preceding data set used as inversion reference model.\n");
  // Written for every timeconstr, also after the line that says no cross-model constrain was used.
  t.put("Time cross-model constrain damping factor weight is %.3f\n", set.timeweight);
}

}  // namespace

// Mixes two sources: the initial damping factor, filter ratio and jaciter come from the settings,
// while the damping floor and filter type come from the call itself. Only the Jacobian line
// depends on the driver, through reportedjacmode.
void putsettingshead(const TrailerCall& c, ResultsText& t) {
  const InversionSettings& set = *c.set;
  t.put("INITIAL DAMPING FACTOR %6.3f\n", set.dampinit);
  t.put("MINIMUM DAMPING FACTOR %6.3f\n", c.dampfloor);
  t.put("VERTICAL TO HORIZONTAL FILTER RATIO %6.2f\n", set.vhratio);
  t.put(c.filtertype != 0 ? "Flatness filter is directly used on model parameters.\n"
                          : "Flatness filter is only used on model perturbation vector.\n");
  switch (reportedjacmode(c)) {
    case 1: t.put("Jacobian matrix is recalculated after each iteration.\n"); break;
    case 2: t.put("Jacobian matrix is recalculated for first %d iterations only.\n", set.jaciter); break;
    default: t.put("Jacobian matrix is estimated by quasi-Newton method.\n"); break;
  }
}

// Writes one line per choice in a fixed order, starting with the shared head. Lines that apply to
// one driver only are skipped for the others, so the number of lines differs between drivers and a
// reader has to find a line by its text, not by its position.
void putsettings(const TrailerCall& c, ResultsText& t) {
  const InversionSettings& set = *c.set;
  const bool seven = c.variant == TrailerVariant::kalvrn7;
  // The cross-borehole summary has its own mesh and model lines and
  // leaves out those of the surface models.
  const bool bore = c.variant == TrailerVariant::deconbor4;

  putsettingshead(c, t);
  // The line on a cut-off for small partial derivatives is written only for
  // a cut-off above 0; no step of this system cuts them off, so it never is.
  if (bore) t.put("Normal nesh used.\n");
  else if (set.meshtype == 0) t.put(seven ? "Normal mesh used.\n" : "Normal nesh used.\n");
  else if (set.meshtype == 1) t.put(seven ? "Finer mesh used.\n" : "Finer nesh used.\n");
  else t.put("Finest mesh used.\n");
  t.put("Factor to increase damping factor with depth is %6.2f\n", set.dampdepth);
  // Only the value 1 counts as optimised; other values give the second text.
  t.put(set.optdamp == 1 ? "Damping factor is optimised for each iteration\n"
                         : "Damping factor is not optimised for each iteration\n");
  if (bore)
    t.put(set.boremodel != 0 ? "Half-size cross-borehole model is used.\n" : "Standard cross-borehole model is used.\n");
  if (set.dataconstr > 0) t.put("Robust constrain used on data with epsilon factor %.4f\n", set.datacutoff);
  else t.put("Normal least-sqaures constrain used on data\n");
  // kalvrn7 tells 1 (robust) from 2 (focused) and reports other values as normal least squares.
  // The other drivers report any value above 0 as robust. A value of 2 is therefore "Focused" for
  // kalvrn7 but "Robust" for kalvrn8.
  if (set.robustmodel == 1 || (!seven && set.robustmodel > 0))
    t.put("Robust constrain used on model with epsilon factor %.4f\n", set.modelcutoff);
  else if (seven && set.robustmodel == 2)
    t.put("Focused constrain used on model with epsilon factor %.4f\n", set.modelcutoff);
  else
    t.put("Normal least-squares constrain used on model\n");

  if (seven && c.ntime > 1) puttimelapse(set, t);
  // A width of 1 is the plain case and gets no line. A wider block is reported when extmod is 1 or
  // when earray2 is 0.
  if (seven && set.blockwidth > 1 && (set.extmod == 1 || c.s->earray2 == 0))
    t.put("Width of blocks is %d times the unit electrode spacing.\n", set.blockwidth);
  t.put(c.usefem == 0 ? "Finite-difference method was used in forward modelling.\n"
                      : "Finite-element method was used in forward modelling.\n");
  // Values other than 1 and 2 are reported as the logarithm. For kalvrn7, a nonzero value here
  // also makes the head report a Jacobian recalculated in every iteration.
  if (set.invvariable == 1) t.put("Resistance values used as inversion parameter.\n");
  else if (set.invvariable == 2) t.put("Apparent resistivity values used as inversion parameter.\n");
  else t.put("Logarithm of apparent resistivity values used as inversion parameter.\n");
  // With a limit, three lines follow: the limit, its reference and its range, the upper value
  // before the lower. Without one, surface models get a single line with a blank line after it,
  // and the cross-borehole summary gets nothing.
  if (set.limitres > 0) {
    t.put("Limit imposed on range of model resistivity values\n");
    t.put(set.reftype == 0 ? "Average model resistivity used as reference resistivity\n"
                           : "First iteration model resistivity used as reference resistivity\n");
    t.put("Upper and lower range limits are %.3f and %.3f\n", set.upperlimit, set.lowerlimit);
  } else if (!bore) {
    t.put("No limit imposed on range of model resistivity values\n\n");
  }
  if (!bore)
    t.put(set.reduceside != 0 ? "Effect of side blocks is reduced\n" : "Effect of side blocks is not reduced\n");
  if (c.variant == TrailerVariant::kalvrn8)
    t.put(set.ipmethod > 0 ? "Sequential inversion of IP data\n" : "Simultaneous inversion of IP data\n");
  // One call writes two lines. The convergence limit is the one passed in the call, the
  // line-search limit the one in the settings.
  t.put("Relative change in RMS error for convergence is %.4f\nMinimum change in RMS error for line search is %.4f\n",
        c.convlimit, set.lsrmschange);
  t.put("Ratio of maximum number of model blocks to data points %.2f\n", set.blockratio);
  t.put("Factor to increase model depth range is %.2f\n", set.depthfactor);
  if (!bore && set.marqoccam == 1) t.put("Combined smoothness and Marquardt inversion method is used\n");
  t.put(set.roundpos != 0 ? "Position of electrodes are rounded to nearest unit electrode spacing.\n"
                          : "Position of electrodes are not rounded to nearest unit electrode spacing.\n");
  t.put(set.autoswitch != 0 ? "Position of electrodes for dipole-dipole array are automatically switched\n"
                            : "Position of electrodes for dipole-dipole array are not automatically switched\n");
  if (set.jacrestart != 0) t.put("Recalculation of Jacobian matrix is restarted at iteration %d.\n", set.jacrestartiter);
  else t.put("Recalculation of Jacobian matrix is not restarted in quasi-Newton steps.\n");
  // Values below 2 are the standard solution. From 2 upwards the solution is incomplete, and its
  // convergence limit is added except in the cross-borehole summary.
  if (set.incomplete_solve < 2) t.put("Standard Gauss-Newton inversion method used\n");
  else if (bore) t.put("Incomplete solution Gauss-Newton inversion method used\n");
  else t.put("Incomplete solution Gauss-Newton inversion method used with convergence limit %.3f\n", set.cg_convlim);
  // Leaves blank lines between the summary and whatever section comes next, which is the closing
  // line when no iteration was completed.
  t.put("\n\n");
}
