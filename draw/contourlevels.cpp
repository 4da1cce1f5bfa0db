// Contour levels: the four rules of colorlim with their confirmation, and choosecontour, which lets the user pick how a section's levels are made.
#include <algorithm>
#include <cmath>
#include <string>

#include "data/filedialogs.h"
#include "data/numeric.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "draw/sectionfill.h"
#include "draw/typedlevels.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

namespace {

// The number at the start of a text line as the dialogs leave it.
double linevalue(const std::string& line) { return textvalue(line.c_str()); }

// The factor of a logfactor choice; any other choice takes the typed factor,
// kept within 1.05 to 2.5.
double logfactorvalue(int choice) {
  switch (choice) {
    case 0: return std::pow(2.0, 0.25);
    case 1: return std::pow(2.0, 0.33333);
    case 2: return std::sqrt(2.0);
    case 3: return 2.0;
    case 4: return std::pow(10.0, 0.125);
    case 5: return std::pow(10.0, 1.0 / 6.0);
    case 6: return std::pow(10.0, 0.25);
    default: break;
  }
  double f = std::fabs(linevalue(msgline2));
  if (!(f >= 1.05)) f = 1.05;  // also an empty or unreadable factor
  if (f > 2.5) f = 2.5;
  return f;
}

// The listing of the levels for the user to accept, with the warning when the
// last level lies in the lowest quarter of the range.
std::string confirmationtext(int n, const float* levels, double lo, double range) {
  std::string text = "You have choosen the following boundary values :-\nBoundary    Resistivity value\n";
  for (int i = 0; i < n; ++i) text += strf("%6d  %10.4f\n", i + 1, static_cast<double>(levels[i]));
  if (levels[n - 1] - lo < 0.25 * range && mainframe.clientheight > 540) {
    msgbeep();
    text += "\nWarning! The maximum contour value is less than\n";
    text += "one-quarter within the range between the largest\n";
    text += "and smallest resistivity values. In some cases,\n";
    text += "this could cause problems in plotting the section.\n";
  }
  text += "\nIf you wish to use the above boundary values, click Yes.\n";
  text += "If you wish to change the above boundary values, click No.";
  return text;
}

}  // namespace

int colorlim(int n, float* levels, int type, float bound1, float bound2, plat::Window owner) {
  if (n <= 0) return 1;
  double lo = std::min(bound1, bound2), hi = std::max(bound1, bound2);
  if (lo == hi) hi = lo + 100.0;
  const double range = hi - lo;

  // A ratio needs a positive lower bound; without one the linear rule stands in.
  if (type == kLogLevels && !(lo > 0)) type = kLinearLevels;
  if (type == kLinearLevels) {
    const double step = range / n;
    double v = lo + 0.5 * step;
    for (int i = 0; i < n; ++i, v += step) levels[i] = static_cast<float>(v);
    return 1;
  }
  if (type == kLogLevels) {
    const double ratio = std::pow(hi / lo, 1.0 / (n + 1));
    double v = lo * std::sqrt(ratio);
    for (int i = 0; i < n; ++i, v *= ratio) levels[i] = static_cast<float>(v);
    return 1;
  }

  registercontourtemplates();
  for (;;) {
    const bool logrule = type == kUserLogLevels;
    intptr_t r = logrule ? plat::dialogbox(kContourLogBox, owner, &ContourLogProc)
                         : plat::dialogbox(kContourLinearBox, owner, &ContourLinearProc);
    int result = r == 1 ? 1 : 2;

    // The texts are converted even after Cancel: the caller's levels then
    // hold what the lines said.
    if (logrule) {
      double first = std::fabs(linevalue(msgline1));
      if (first == 0) first = lo;
      const double factor = logfactorvalue(dispset.logfactor);
      double v = first;
      for (int i = 0; i < n; ++i, v *= factor) levels[i] = static_cast<float>(v);
    } else {
      const double first = linevalue(msgline1);
      double step = linevalue(msgline2);
      if (!(step > 0)) step = range / n;
      double v = first;
      for (int i = 0; i < n; ++i, v += step) levels[i] = static_cast<float>(v);
    }
    if (result != 1) return result;

    const std::string text = confirmationtext(n, levels, lo, range);
    if (plat::messagebox(owner, text.c_str(), "Retain Contour Values", plat::kMbYesNo | plat::kMbIconQuestion) ==
        plat::kIdYes)
      return 1;
    if (plat::messagebox(owner, "Do you want to choose the new contour values?", "Choose New Contour Values",
                         plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes)
      return 2;
  }
}

namespace {

// "Do you want to select the contour intervals again?" after the reason; true for Yes.
bool askagain(plat::Window owner, const char* reason) {
  msgbeep();
  std::string text = std::string(reason) + "Do you want to select the contour intervals again?";
  return plat::messagebox(owner, text.c_str(), "Select contour intervals again",
                          plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
}

// A value shown as the range of the typed levels.
std::string rangetext(float v) { return strf(std::fabs(v) < 1 ? "%.5f" : "%.2f", static_cast<double>(v)); }

}  // namespace

int typedlevels(float vmin, float vmax, float* levels, int colourmode, plat::Window owner) {
  registercontourtemplates();
  DisplaySettings& ds = dispset;
  const int n = nclasses(colourmode);
  msgline1 = rangetext(vmin);
  msgline2 = rangetext(vmax);
  const char* name = colourmode == kBlackWhiteMode ? kUdfBWDiaBox : kUdfDiaBox;
  if (plat::dialogbox(name, owner, &UdfDiaProc) != 1) return 0;
  int index[kMaxLevels];
  sortfidx(1, ds.udfvalues, index, n);
  bool repeated = false;
  for (int i = 1; i < n; ++i) repeated = repeated || ds.udfvalues[i] == ds.udfvalues[i - 1];
  if (repeated) return askagain(owner, "At least two of the contours have the same value!\n") ? -1 : 0;
  std::copy(ds.udfvalues, ds.udfvalues + n, levels);
  return n;
}

int choosecontour(float vmin, float vmax, float* levels, int colourmode, plat::Window owner) {
  registercontourtemplates();
  DisplaySettings& ds = dispset;
  const bool nonpositive = !(vmin > 0);
  for (;;) {
    intptr_t r = nonpositive ? plat::dialogbox(kContourNegBox, owner, &ContourNegProc)
                             : plat::dialogbox(kContourChoiceBox, owner, &ContourChoiceProc);
    if (r != 1) return 0;
    if (nonpositive && (ds.contourtype2 == kLogLevels || ds.contourtype2 == kUserLogLevels))
      ds.contourtype2 = kLinearLevels;
    const int n = nclasses(colourmode);

    if (ds.contourtype2 >= kLinearLevels && ds.contourtype2 <= kUserLogLevels)
      return colorlim(n, levels, ds.contourtype2, vmax, vmin, owner) == 2 ? 0 : n;

    if (ds.contourtype2 == kTypedLevels) {
      const int typed = typedlevels(vmin, vmax, levels, colourmode, owner);
      if (typed < 0) continue;
      return typed;
    }

    if (ds.contourtype2 == kFileLevels) {
      std::string file = datafilepath(colourmode == kColourMode || colourmode == kGreyMode ? "*.val" : "*.vbw");
      std::string title = "Read contour values file";
      if (!openfiledlg(owner, file, title, 4)) {
        if (askagain(owner, "I cannot find the file with the contour values!\n")) continue;
        return 0;
      }
      return readcontourfile(file, levels, kMaxLevels, owner);
    }
    return 0;
  }
}

namespace sectionfill {

void overflowlevels(int n, const float* values, int nlevels, float* levels, bool sqrt3, plat::Window owner) {
  float largest = 0;
  const float smallest = rminmax(n, values, largest);
  if (!(smallest > 0)) {
    colorlim(nlevels, levels, kLinearLevels, smallest * 0.5f, largest * 2.0f, owner);
    return;
  }
  float level = smallest > 50 ? 50.0f : smallest > 10 ? 10.0f : smallest > 1 ? 1.0f : 0.1f;
  const float ratio = std::sqrt(sqrt3 ? 3.0f : 2.0f);
  for (int k = 0; k < nlevels; ++k, level *= ratio) levels[k] = level;
}

}  // namespace sectionfill
