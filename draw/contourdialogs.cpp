// The contour dialogs: the interval type (two variants), the first level with a factor or a step, and the typed levels.
//
// Sections: 1 shared steps, 2 ContourChoiceProc and ContourNegProc,
// 3 ContourLogProc, 4 ContourLinearProc, 5 UdfDiaProc.
#include <cmath>
#include <initializer_list>
#include <string>

#include "data/colourtable.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "settings/dialogs.h"

namespace {

// ---- 1. shared steps ---------------------------------------------------------------------

// Characters of an edit's text that OK hands on.
constexpr int kEditChars = 14;

// Set by the init message; the first paint sets up the controls.
int firstpaint = 0;

// True once per opened dialog: the init message sets firstpaint to -1, and the first paint message
// after it takes the flag. The flag is shared by the dialogs of this file, so each one has to set
// it again in its own init message.
bool isfirstpaint(unsigned msg) {
  if (msg != plat::kMsgPaint || firstpaint != -1) return false;
  // Cleared before the caller sets up its controls, so that later paint messages don't overwrite
  // what the user has typed or chosen.
  firstpaint = 0;
  return true;
}

int commandid(plat::WParam wp) { return static_cast<int>(plat::loword(wp)); }
// The high word of a command holds the notification code. Edit notifications such as a text change
// fail this test, so an edit that matters has to be handled before it.
bool clicked(plat::WParam wp) { return plat::hiword(wp) == plat::kNotifyClicked; }

std::string edittext(plat::Window dlg, int id) {
  char text[kEditChars + 1];
  plat::getdlgitemtext(dlg, id, text, sizeof text);
  return text;
}

void focusedit(plat::Window dlg, int id) {
  plat::setfocus(plat::getdlgitem(dlg, id));
  plat::selectdlgitemtext(dlg, id);
}

// The result goes to whoever opened the dialog; the 1 returned here tells the dialog manager that
// the message was handled.
intptr_t finish(plat::Window dlg, int result) {
  plat::enddialog(dlg, result);
  return 1;
}

// ---- 2. the interval type ---------------------------------------------------------------------

const char* choiceheading(int contourtype) {
  switch (contourtype) {
    case 1: return "Set I.P. Contour Values";
    case 2:
    case 7: return "Set Sensitivity Contour Values";
    case 3: return "Set Uncertainity Contour Values";
    case 4: return "Set Tau Contour Values";
    case 5: return "Set C Contour Values";
    case 6: return "Set Contour Values";
    case 8: return "Set DOI Values";
    default: return "Set Resistivity Contour Values";
  }
}

const char* negheading(int contourtype) {
  if (contourtype == 0) return "Set Resistivity Contour Values";
  if (contourtype == 8) return "Set DOI Values";
  return "Set I.P. Contour Values";
}

// A click on an interval-type button in ids (interval types 1..6 from 160):
// true when the button belongs to the dialog.
bool choosetype(plat::Window dlg, int id, std::initializer_list<int> types) {
  // Button and type differ by a fixed offset: with the first button at 160, button 162 is type 3.
  // A type missing from the list leaves both the setting and the checked button as they were.
  for (int type : types)
    if (id == kContourTypeFirst + type - 1) {
      dispset.contourtype2 = type;
      plat::checkradiobutton(dlg, kContourTypeFirst, kContourTypeFirst + 5, id);
      return true;
    }
  return false;
}

}  // namespace

intptr_t ContourChoiceProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  if (msg == plat::kMsgInitDialog) {
    dispset.contourtype2 = kLogLevels;
    // The checked button and contourtype2 have to be set as a pair, because OK reads no button and
    // simply keeps the type stored last.
    plat::checkradiobutton(dlg, kContourTypeFirst, kContourTypeFirst + 5, kContourTypeFirst + 1);
    firstpaint = -1;
    return 1;
  }
  if (isfirstpaint(msg)) {
    plat::setdlgitemtext(dlg, kContourChoiceHeading, choiceheading(dispset.contourtype));
    return 0;
  }
  if (msg != plat::kMsgCommand || !clicked(wp)) return 0;
  const int id = commandid(wp);
  if (id == plat::kIdOk) {
    dlgresult = 1;
    return finish(dlg, 1);
  }
  if (id == plat::kIdCancel) {
    dlgresult = 2;
    // Cancel drops any type clicked so far and leaves linear levels, not the type that was set
    // before the dialog opened.
    dispset.contourtype2 = kLinearLevels;
    return finish(dlg, 0);
  }
  return choosetype(dlg, id, {1, 2, 3, 4, 5, 6}) ? 1 : 0;
}

// Works like ContourChoiceProc but refuses types 2 and 4, sets its heading at init without waiting
// for a paint, and leaves dlgresult alone, so only the dialog's result tells OK from Cancel.
intptr_t ContourNegProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  if (msg == plat::kMsgInitDialog) {
    dispset.contourtype2 = kLinearLevels;
    plat::checkradiobutton(dlg, kContourTypeFirst, kContourTypeFirst + 5, kContourTypeFirst);
    plat::setdlgitemtext(dlg, kContourNegHeading, negheading(dispset.contourtype));
    return 1;
  }
  if (msg != plat::kMsgCommand || !clicked(wp)) return 0;
  const int id = commandid(wp);
  if (id == plat::kIdOk) return finish(dlg, 1);
  if (id == plat::kIdCancel) {
    dispset.contourtype2 = kLinearLevels;
    return finish(dlg, 0);
  }
  return choosetype(dlg, id, {1, 3, 5, 6}) ? 1 : 0;
}

// ---- 3. first level and factor -------------------------------------------------------------------

namespace {

// Fewer decimals for larger values: 250 gives "250.0", 10 gives "10.00" and 1 gives "1.00000".
std::string lograngeline(const char* label, float v) {
  const char* format = v > 10 ? "%s%.1f" : v <= 1 ? "%s%.5f" : "%s%.2f";
  return strf(format, label, static_cast<double>(v));
}

// The listed factor nearest f among the four "doubles" factors, tried from
// the square root of 2 on and each taken only when strictly nearer; the
// decade factors are never offered.
int nearestdoubling(double f) {
  struct Choice {
    double factor;
    int logfactor;
  };
  // The codes don't follow the size of the factors. For f = 1.311 the distances are about 0.103,
  // 0.689, 0.122 and 0.051, so the cube root of 2 wins and code 1 is returned.
  const Choice choices[] = {{1.41421, 2}, {2.0, 3}, {std::pow(2.0, 0.25), 0}, {std::pow(2.0, 0.33333), 1}};
  int best = choices[0].logfactor;
  double distance = std::fabs(f - choices[0].factor);
  for (const Choice& c : choices)
    if (std::fabs(f - c.factor) < distance) {
      distance = std::fabs(f - c.factor);
      best = c.logfactor;
    }
  return best;
}

void checkfactor(plat::Window dlg, int logfactor) {
  // Codes 0 to 6 have a button each; anything else, such as the 10 used for a typed factor, checks
  // the user button.
  const int id = logfactor >= 0 && logfactor <= 6 ? kLogFactorFirst + logfactor : kLogFactorUser;
  plat::checkradiobutton(dlg, kLogFactorFirst, kLogFactorUser, id);
}

}  // namespace

intptr_t ContourLogProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  DisplaySettings& ds = dispset;
  if (msg == plat::kMsgInitDialog) {
    ds.logfactor = 1;
    firstpaint = -1;
    return 1;
  }
  if (isfirstpaint(msg)) {
    plat::setdlgitemtext(dlg, kLogMaxLine, lograngeline("Maximum value is ", ds.contmax).c_str());
    plat::setdlgitemtext(dlg, kLogMinLine, lograngeline("Minimum value is ", ds.contmin).c_str());
    // The logarithmic spacing of 16 levels over the range, and its first level.
    const double factor = std::pow(static_cast<double>(ds.contmax) / ds.contmin, 1.0 / 17.0);
    // Half a logarithmic step above the minimum. A range of 10 to 1000 gives a factor of
    // 100^(1/17), about 1.311, and a first level of about 11.45. Both ends of the range must be
    // above zero.
    const double first = ds.contmin * std::sqrt(factor);
    const char* format = first > 10 ? "%.1f" : ds.contmin > 1.0f ? "%.2f" : "%.5f";
    plat::setdlgitemtext(dlg, kLogFirstEdit, strf(format, first).c_str());
    focusedit(dlg, kLogFirstEdit);
    plat::setdlgitemtext(dlg, kLogFactorEdit, strf("%.3f", factor).c_str());
    // Has to come after the factor edit is filled: setting its text sends a change notification,
    // which the branch for typing below takes as a user factor and stores as 10.
    ds.logfactor = nearestdoubling(factor);
    checkfactor(dlg, ds.logfactor);
    return 0;
  }
  if (msg != plat::kMsgCommand) return 0;
  const int id = commandid(wp);
  // Typing a factor chooses it.
  if (id == kLogFactorEdit) {
    // Reached for every notification of this edit, since clicked has not been tested yet; merely
    // entering the box therefore selects the user factor too.
    ds.logfactor = 10;
    checkfactor(dlg, ds.logfactor);
    return 1;
  }
  if (!clicked(wp)) return 0;
  if (id >= kLogFactorFirst && id < kLogFactorUser) {
    ds.logfactor = id - kLogFactorFirst;
    checkfactor(dlg, ds.logfactor);
    return 1;
  }
  if (id == kLogFactorUser) {
    ds.logfactor = 10;
    checkfactor(dlg, ds.logfactor);
    focusedit(dlg, kLogFactorEdit);
    return 1;
  }
  if (id == plat::kIdOk) {
    dlgresult = 1;
    // Both texts are handed on unparsed, at most 14 characters each. Cancel leaves msgline1 and
    // msgline2 alone, but logfactor keeps the last choice.
    msgline1 = edittext(dlg, kLogFirstEdit);
    msgline2 = edittext(dlg, kLogFactorEdit);
    return finish(dlg, 1);
  }
  if (id == plat::kIdCancel) {
    dlgresult = 2;
    return finish(dlg, 0);
  }
  return 0;
}

// ---- 4. first level and step -----------------------------------------------------------------------

namespace {

std::string linearrangeline(const char* label, float v) {
  // The magnitude picks the format, so -250 is shown as "-250.0"; lograngeline would give it five
  // decimals.
  const float a = std::fabs(v);
  const char* format = a > 10 ? "%s%.1f" : a <= 1 ? "%s%.5f" : "%s%.2f";
  return strf(format, label, static_cast<double>(v));
}

}  // namespace

// Follows the same course as ContourLogProc, but suggests no values: the first paint only shows
// the range and puts the focus on the first level.
intptr_t ContourLinearProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  if (msg == plat::kMsgInitDialog) {
    firstpaint = -1;
    return 1;
  }
  if (isfirstpaint(msg)) {
    plat::setdlgitemtext(dlg, kLinearMaxLine, linearrangeline("Maximum value is ", dispset.contmax).c_str());
    plat::setdlgitemtext(dlg, kLinearMinLine, linearrangeline("Minimum value is ", dispset.contmin).c_str());
    focusedit(dlg, kLinearFirstEdit);
    return 0;
  }
  if (msg != plat::kMsgCommand || !clicked(wp)) return 0;
  const int id = commandid(wp);
  if (id == plat::kIdOk) {
    dlgresult = 1;
    msgline1 = edittext(dlg, kLinearFirstEdit);
    msgline2 = edittext(dlg, kLinearStepEdit);
    return finish(dlg, 1);
  }
  if (id == plat::kIdCancel) {
    dlgresult = 2;
    return finish(dlg, 0);
  }
  return 0;
}

// ---- 5. the typed levels ------------------------------------------------------------------------------

namespace {

int udfboxes = 16;   // boxes read: nclasses of the colour mode
int udfcurrent = 0;  // 0-based box the Enter and Esc keys move from

}  // namespace

intptr_t UdfDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  if (msg == plat::kMsgInitDialog) {
    // Taken once per opening. It must be at least 1, as the key handling below divides by it.
    udfboxes = nclasses(dispset.colourmode);
    udfcurrent = 0;
    firstpaint = -1;
    return 1;
  }
  if (isfirstpaint(msg)) {
    // Here msgline1 and msgline2 are input: the caller puts the two range lines in them before
    // opening the dialog, whereas the dialogs above use them to return the typed texts.
    plat::setdlgitemtext(dlg, kUdfMinLine, msgline1.c_str());
    plat::setdlgitemtext(dlg, kUdfMaxLine, msgline2.c_str());
    focusedit(dlg, kUdfFirstEdit);
    return 0;
  }
  if (msg != plat::kMsgCommand) return 0;
  const int id = commandid(wp);
  if (id >= kUdfFirstEdit && id < kUdfFirstEdit + udfboxes) {
    // Any notification from a box, not only a change of text, makes it the current one, so the
    // position is still known once the focus has moved to a button.
    udfcurrent = id - kUdfFirstEdit;
    return 1;
  }
  if (!clicked(wp)) return 0;
  if (id == plat::kIdOk || id == plat::kIdCancel) {
    // Enter moves on from the box that has the focus (or the last one
    // typed into), Esc back; both wrap around.
    plat::Window focus = plat::getfocus();
    const int focusid = focus ? plat::getdlgctrlid(focus) : 0;
    if (focusid >= kUdfFirstEdit && focusid < kUdfFirstEdit + udfboxes) udfcurrent = focusid - kUdfFirstEdit;
    // Going back adds udfboxes - 1 instead of subtracting 1, which keeps the remainder from going
    // negative: with 16 boxes, Esc in box 0 gives 15 and Enter in box 15 gives 0.
    udfcurrent = (udfcurrent + (id == plat::kIdOk ? 1 : udfboxes - 1)) % udfboxes;
    focusedit(dlg, kUdfFirstEdit + udfcurrent);
    return 1;
  }
  if (id == kUdfOk) {
    // The values are converted only here, in box order and for 16 boxes at most; leaving through
    // kUdfCancel keeps the earlier udfvalues.
    for (int k = 0; k < udfboxes && k < 16; ++k)
      dispset.udfvalues[k] = static_cast<float>(textvalue(edittext(dlg, kUdfFirstEdit + k).c_str()));
    dlgresult = 1;
    return finish(dlg, 1);
  }
  if (id == kUdfCancel) {
    dlgresult = 2;
    return finish(dlg, 0);
  }
  return 0;
}
