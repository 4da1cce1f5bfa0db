// The display-option commands of the Display Sections Window.
#include "display/displayoptions.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/progress.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "display/readintowindow.h"
#include "draw/draw.h"
#include "draw/fontheights.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"
#include "settings/displaysettings.h"

namespace {

constexpr unsigned kWarnBox = plat::kMbOk | plat::kMbIconWarning;

// The refusals of the options.
void notrelevant(plat::Window hwnd) {
  plat::messagebox(hwnd, "Hello, there is option is not relevant to this data set!", "Message", kWarnBox);
}
void nomodel(plat::Window hwnd) {
  msgbeep();
  plat::messagebox(hwnd,
                   "You can only display the observed apparent\nresistivity pseudosection since there\nis no inversion "
                   "model data.",
                   "Message", kWarnBox);
}
void nodata(plat::Window hwnd) {
  msgbeep();
  plat::messagebox(hwnd, "You need to read in a data set\nbefore using this option.", "Message", kWarnBox);
}
void noip(plat::Window hwnd) { plat::messagebox(hwnd, "Hello, there is no IP data to display!", "Message", kWarnBox); }

// A window dialog with the present-setting lines its row writes itself.
intptr_t opendialog(const char* name, plat::Window hwnd, FieldRef field = {}) {
  // A name without a row in the table skips this preparation, and the dialog opens all the same.
  if (const SettingsDialog* d = findsettingsdialog(name)) preparepresent(*d);
  return windowdialogbox(name, hwnd, field);
}

// A dialog whose value travels through dlgvalue: the field goes in, and
// comes back clamped after OK. Result: true after OK.
bool choosevalue(const char* name, plat::Window hwnd, int& field, int lo, int hi) {
  // After Cancel only dlgvalue has been touched and the field keeps its value. lo must not exceed
  // hi, as std::clamp requires; with 0 and 1, a returned 3 is stored as 1.
  dlgvalue = field;
  if (opendialog(name, hwnd) != 1) return false;
  field = std::clamp(dlgvalue, lo, hi);
  return true;
}

// The number typed, 0 when the text holds none.
float typednumber(const std::string& text) {
  char* end = nullptr;
  // strtof reads as far as the text is a number: "1.5 m" gives 1.5. When nothing could be read,
  // end still points at the start, and the result is 0.
  const float v = std::strtof(text.c_str(), &end);
  return end == text.c_str() ? 0.0f : v;
}

void sectioncount(const OptionWindow& w, plat::Window hwnd) {
  if (w.xborehole) return notrelevant(hwnd);
  if (w.nlayers < 1) return nomodel(hwnd);
  // The count decides the switches below: 1 shows the model section alone, 2 adds the measured
  // section and 3 the calculated one. The model section stays on in each case.
  if (!choosevalue("NsdlDiaBox", hwnd, *w.ndisp, w.fewestsections, 3)) return;
  *w.secflags[0] = *w.ndisp >= 2 ? 1 : 0;
  *w.secflags[1] = *w.ndisp == 3 ? 1 : 0;
  *w.secflags[2] = 1;
}

void difference(const OptionWindow& w, plat::Window hwnd) {
  if (w.xborehole) return notrelevant(hwnd);
  if (w.nlayers < 1) return nomodel(hwnd);
  // Set before the dialog opens, so the line describes the setting as it is now and not the one
  // about to be chosen.
  msgline2 = *w.difftype == 1 ? "Logarithmic difference pseudosection is displayed."
                              : "Apparent resistivity pseudosection is displayed.";
  choosevalue("ApdfDiaBox", hwnd, *w.difftype, 0, 1);
  // The scale follows the pseudosection kind, whatever the answer.
  if (w.mdata > 0) w.rescale(*w.difftype == 0 ? 14 * w.lineh + 24 : 16 * w.lineh + 48);
}

void verticalscale(const OptionWindow& w, plat::Window hwnd) {
  // The field holds the reciprocal of the factor the user sees: a stored 0.5 is shown as 2.00, and
  // a typed 2 is stored as 0.5.
  msgline2 = strf("Vertical/horizontal display scaling factor is %.2f.", 1.0 / static_cast<double>(*w.vscale));
  if (opendialog("VtsfDiaBox", hwnd) != 1) return;
  const float v = typednumber(msgline1);
  // Text without a number arrives as 0 and fails this test, so the present scale is kept and there
  // is no division by zero.
  if (v > 0.1f) *w.vscale = 1.0f / v;
  // A small typed factor can still give too large a reciprocal: 0.15 gives about 6.67 and falls
  // back to the default, while 0.25 gives 4 and stays.
  if (*w.vscale < 0 || *w.vscale > 5.0f) *w.vscale = *w.vscaledef;
}

void horizontalscale(const OptionWindow& w, plat::Window hwnd) {
  if (w.mdata <= 0) return nodata(hwnd);
  // With typedscalemax at 0 the typed text is not read here, and the dialog is simply given the
  // field. Above 0 the text is clamped below: with a maximum of 50, "80" becomes 50, and text
  // without a number becomes 0.5.
  if (opendialog("HrpsDiaBox", hwnd, w.pxspac) != 1 || w.typedscalemax <= 0) return;
  *w.pxspac = std::clamp(typednumber(msgline1), 0.5f, w.typedscalemax);
}

void datumdots(const OptionWindow& w, plat::Window hwnd) {
  if (w.xborehole) return notrelevant(hwnd);
  const std::string text =
      std::string(*w.showdatum == 1 ? "The present setting is :-\nLocation of the datum points are displayed.\n"
                                    : "The present setting is :-\nLocation of the datum points are not displayed.\n") +
      "The location of the datum points in the\n" + "pseudosections are usually indicated by dots.\n" +
      "In the model section, the centre of the model\n" + "blocks are similarly marked.\n\n" +
      "Click Yes to display the dots.\n" + "Click No not to display the dots.\n";
  // The box has no answer that keeps the present setting: Yes turns the dots on, and anything else
  // turns them off.
  const int answer = plat::messagebox(hwnd, text.c_str(), "Display datum points location?",
                                      plat::kMbYesNo | plat::kMbIconQuestion);
  *w.showdatum = answer == plat::kIdYes ? 1 : 0;
}

void conductivity(const OptionWindow& w, plat::Window hwnd) {
  // No test for cross-borehole results here, unlike in pseudodepth: this choice applies to them
  // too.
  msgline2 = *w.condflag == 1 ? "Conductivity sections are displayed." : "Resistivity sections are displayed.";
  choosevalue("RscdDiaBox", hwnd, *w.condflag, 0, 1);
}

void pseudodepth(const OptionWindow& w, plat::Window hwnd) {
  if (w.xborehole) return notrelevant(hwnd);
  msgline2 = *w.showpsd != 0 ? "The pseudodepth values are shown." : "The datum levels values are shown.";
  choosevalue("DspdDiaBox", hwnd, *w.showpsd, 0, 1);
}

void modeldisplay(plat::Window hwnd) {
  // The dialog sets dispset.modeldisplay itself and its result is not looked at, so the advice
  // below also appears after Cancel when blocks were already chosen.
  opendialog("DisplayModelBox", hwnd);
  if (dispset.modeldisplay == 1)
    plat::messagebox(hwnd,
                     "You have choosen the option to display\nthe model in the form of rectangular blocks.\nIf all the "
                     "graphics do not fit into the\nscreen when you display all the three\nsections, reduce the "
                     "vertical to horizontal\ndisplay scaling factor.",
                     "Message", plat::kMbOk | plat::kMbIconInformation);
}

// Resistivity and IP models side by side need a model of more than one layer.
void keepipdisplay(const IpOptionWindow& w) {
  // Called after each IP or direction dialog, since either may run with a model that is too small:
  // with one layer a choice of 2 falls back to 0.
  if (dispset.ipdisplay == 2 && w.nlayers <= 1) dispset.ipdisplay = 0;
}

// IPChoiceBox shows the present choice from msgline1 and sets the choice itself.
void ipchoice(const IpOptionWindow& w, plat::Window hwnd) {
  // The setting is shared by the whole program, so a choice left from an earlier data set is reset
  // before the refusal is shown.
  if (w.iptype == 0) {
    dispset.ipdisplay = 0;
    return noip(hwnd);
  }
  opendialog("IPChoiceBox", hwnd);
  keepipdisplay(w);
}

// The direction applies only to pole-dipole surface data measured both ways.
void poledipole(const IpOptionWindow& w, plat::Window hwnd) {
  // Both counts must be non-zero, since with data measured one way there is no direction to
  // choose. In the other cases pdreverse goes back to 0, so an earlier choice cannot act on this
  // data set.
  if (w.earray == kPoleDipole && w.ndatrev != 0 && w.ndatfwd != 0 && !w.borehole) {
    opendialog("DispNegDiaBox", hwnd);
  } else {
    notrelevant(hwnd);
    dispset.pdreverse = 0;
  }
  keepipdisplay(w);
}

// The commands during which displayoption holds a device context. The font command passes it on to
// makefonts; the other three keep it only while their dialog is open.
bool holdsdc(int id) {
  return id == kCmdModelDisplay || id == kCmdFont || id == kCmdFillMethod || id == kCmdContourLines;
}

}  // namespace

bool isipoption(int id) { return id == kCmdIpDisplay || id == kCmdPoleDipole; }

// Also true for the two IP commands, although the OptionWindow form of displayoption has no case
// for them. The form taking the window's state sends them to ipoption first.
bool isdisplayoption(int id) {
  switch (id) {
    case kCmdSectionCount:
    case kCmdDifference:
    case kCmdVerticalScale:
    case kCmdDatumDots:
    case kCmdConductivity:
    case kCmdHorizontalScale:
    case kCmdPseudodepth:
    case kCmdModelDisplay:
    case kCmdFont:
    case kCmdOmega:
    case kCmdFillMethod:
    case kCmdIpDisplay:
    case kCmdPoleDipole:
    case kCmdContourLines:
      return true;
    default:
      return false;
  }
}

void makedisplayfonts(DisplayWindowState& w, plat::Dc hdc) {
  DisplaySettings& ds = dispset;
  const int weight = ds.fontbold == 1 ? 700 : 500;
  ds.omegachar = 'W';  // the Omega sign of the Symbol font
  ds.omegashift = 0;
  if (ds.fontchoice == 1) {
    const plat::Font fixed = plat::stockfont(plat::StockFont::systemfixed);
    // The stock font has to be selected before the metrics are read, because they describe the
    // font selected in hdc.
    plat::selectobject(hdc, fixed);
    plat::TextMetrics tm;
    plat::gettextmetrics(hdc, &tm);
    ds.omegashift = 1;
    // Both heights follow the measured system font. The last weight is fixed at 700, whatever
    // fontbold says.
    makefontset(hdc, {tm.height, systemsymbolheight(tm.height), weight, 700}, ds);
    // The option commands use this line height to reserve room for texts, so it has to match the
    // font in use. The branch for the other fonts leaves it as it was.
    w.lineh = tm.height;
    w.charw = tm.avecharwidth;
    return;
  }
  // The limits are exclusive: a client height of 780 gives 16 and 781 gives 18.
  const int h = w.clienth > 1000 ? 20 : w.clienth > 780 ? 18 : w.clienth > 520 ? 16 : 14;
  makefontset(hdc, {h, h, weight, weight}, ds);
}

int displayoption(const OptionWindow& w, plat::Window hwnd, int id) {
  *w.curcmd = id;
  clearpaint(hwnd);
  // Stays null for the other commands, and the release at the end tests for that.
  const plat::Dc held = holdsdc(id) ? plat::getdc(hwnd) : nullptr;
  switch (id) {
    case kCmdSectionCount: sectioncount(w, hwnd); break;
    case kCmdDifference: difference(w, hwnd); break;
    case kCmdVerticalScale: verticalscale(w, hwnd); break;
    case kCmdDatumDots: datumdots(w, hwnd); break;
    case kCmdConductivity: conductivity(w, hwnd); break;
    case kCmdHorizontalScale: horizontalscale(w, hwnd); break;
    case kCmdPseudodepth: pseudodepth(w, hwnd); break;
    case kCmdModelDisplay: modeldisplay(hwnd); break;
    case kCmdContourLines: opendialog("ContLineDiaBox", hwnd); break;
    case kCmdFont:
      opendialog("FontChoiceBox", hwnd);
      // Runs after Cancel as well, which makes the same fonts again from unchanged settings. It
      // must follow the dialog, whose choice it reads.
      w.makefonts(held);
      break;
    case kCmdOmega: opendialog("ShowOhmDiaBox", hwnd); break;
    case kCmdFillMethod: opendialog("FillTypeDiaBox", hwnd); break;
    default: break;
  }
  if (held) plat::releasedc(hwnd, held);
  return 0;
}

int ipoption(const IpOptionWindow& w, plat::Window hwnd, int id) {
  *w.curcmd = id;
  clearpaint(hwnd);
  const plat::Dc held = plat::getdc(hwnd);
  // Any id other than kCmdIpDisplay is treated as the direction command, so callers test with
  // isipoption first.
  if (id == kCmdIpDisplay) ipchoice(w, hwnd);
  else poledipole(w, hwnd);
  plat::releasedc(hwnd, held);
  return 0;
}

int displayoption(DisplayWindowState& w, plat::Window hwnd, int id) {
  // Tested first because these two commands need the array code and the forward and reverse
  // counts, which OptionWindow does not carry.
  if (isipoption(id)) {
    IpOptionWindow ip;
    ip.curcmd = &w.curcmd;
    ip.iptype = w.iptype;
    ip.nlayers = w.geom.nlayers;
    ip.earray = w.earray;
    ip.ndatfwd = w.ndatafwd;
    ip.ndatrev = w.ndatarev;
    ip.borehole = w.xborehole != 0;
    return ipoption(ip, hwnd, id);
  }
  // A view made for this one call: its pointers and the two functions refer to w, so it must not
  // outlive w. fewestsections and typedscalemax keep their defaults of 1 and 0, so this window
  // accepts one to three sections and leaves the horizontal scale to the dialog.
  OptionWindow v;
  v.curcmd = &w.curcmd;
  v.xborehole = w.xborehole != 0;
  v.nlayers = w.geom.nlayers;
  v.mdata = w.mdata;
  v.lineh = w.lineh;
  v.ndisp = &w.ndisp;
  v.secflags[0] = &w.showsec[0], v.secflags[1] = &w.showsec[1], v.secflags[2] = &w.showsec[2];
  v.difftype = &w.difftype;
  v.vscale = &w.vscaleinv;
  v.vscaledef = &w.vscaledef;
  v.showdatum = &w.showdots;
  v.condflag = &w.conductivity;
  v.pxspac = &w.xscale;
  v.showpsd = &w.showpdepth;
  // Lets the difference command rescale without knowing this window's state type; the reserve it
  // works out is passed straight through.
  v.rescale = [&w](int reserve) { defaultverticalscale(w, reserve); };
  v.makefonts = [&w](plat::Dc hdc) { makedisplayfonts(w, hdc); };
  return displayoption(v, hwnd, id);
}
