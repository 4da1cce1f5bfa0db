// The rows of the display windows' and the edit window's dialogs, and how a window opens them with its own field.
//
// A window copies its setting into dlgvalue before it opens one of these
// dialogs and takes it back only after OK, so most rows keep no saved copy:
// Cancel sets dlgresult 2 and the window keeps its setting. The rows that
// name a field (the drawing options of dispset, or the opening window's own
// field) save and restore it as every settings dialog does.
#include <algorithm>

#include "data/textscan.h"
#include "settings/dialogtable.h"
#include "settings/displaysettings.h"

namespace {

// The field the window that opens a dialog names; empty while none is open.
FieldRef& openerslot() {
  static FieldRef slot;
  return slot;
}

// ---- ChooseIterBox and ChooseIterTimeBox --------------------------------------------------------

constexpr int kIterNumber = 860;
constexpr int kSeriesNumber = 862;

// The last iteration chosen is offered: it goes into msgline3 and the edit
// field, and is the number returned unless OK brings another.
void offerlastiter(plat::Window dlg) {
  msgline3 = strf("%d", lastiter);
  plat::setdlgitemtext(dlg, kIterNumber, msgline3.c_str());
  plat::selectdlgitemtext(dlg, kIterNumber);
  dlgvalue = std::max(lastiter, 1);
}

// Both numbers start from the texts the caller had shown.
void startfromtexts(plat::Window dlg) {
  plat::setdlgitemtext(dlg, kIterNumber, msgline3.c_str());
  plat::selectdlgitemtext(dlg, kIterNumber);
  dlgvalue = static_cast<int>(std::max(readeditvalue(dlg, kIterNumber, EditKind::whole), 1.0));
  dlgvalue2 = static_cast<int>(std::max(readeditvalue(dlg, kSeriesNumber, EditKind::whole), 1.0));
}

std::string scalesentence() {
  const double x = openerfield().get();
  return strf(x >= 10 ? "Horizontal display scale is %.1f pixels/electrode spacing."
                      : "Horizontal display scale is %.2f pixels/electrode spacing.",
              x);
}

}  // namespace

FieldRef openerfield() { return FieldRef::through(&openerslot()); }

FieldRef nameopenerfield(FieldRef field) {
  const FieldRef before = openerslot();
  openerslot() = field.resolved();
  return before;
}

intptr_t windowdialogbox(const char* templatename, plat::Window owner, FieldRef field) {
  const FieldRef outer = nameopenerfield(field);  // a dialog opened from another one's hook
  intptr_t result = settingsdialogbox(templatename, owner);
  nameopenerfield(outer);
  return result;
}

std::vector<SettingsDialog> windowrows() {
  const FieldRef opener = openerfield();
  return {
      // ---- display windows
      {.templatename = "NsdlDiaBox",
       .present = {{2836, From::dialog, [] { return strf("The number of sections displayed is %d.", dlgvalue); }}},
       .radios = {{&dlgvalue, {{2837, 1}, {2838, 2}, {2839, 3}}}}},

      {.templatename = "ApdfDiaBox",
       .present = {{2841, From::msgline2, nullptr}},
       .radios = {{&dlgvalue, {{2842, 0}, {2843, 1}}}},
       .savesnothing = true},

      {.templatename = "RscdDiaBox",
       .present = {{2848, From::msgline2, nullptr}},
       .radios = {{&dlgvalue, {{2849, 0}, {2850, 1}}}},
       .savesnothing = true},

      {.templatename = "DspdDiaBox",
       .present = {{855, From::msgline2, nullptr}},
       .radios = {{&dlgvalue, {{856, 1}, {857, 0}}}},
       .savesnothing = true},

      // The window converts the text returned in msgline1.
      {.templatename = "VtsfDiaBox",
       .present = {{2845, From::msgline2, nullptr}},
       .edits = {{2846, {}, nullptr, EditKind::real, {}, EditUse::msgline1}},
       .savesnothing = true},

      // A scale of 0.5 or less, or of 200 or more, leaves the window's scale;
      // the text typed also comes back in msgline1 for a window of its own range.
      {.templatename = "HrpsDiaBox",
       .present = {{852, From::dialog, scalesentence}},
       .edits = {{853, opener, "%.2f", EditKind::real, range(0.5, 200, Keep::outside), EditUse::storeecho}}},

      {.templatename = "ShowOhmDiaBox", .radios = {{&dispset.showohm, {{1371, 0}, {1372, 1}}}}},

      {.templatename = "FillTypeDiaBox", .radios = {{&dispset.filltype, {{1411, 0}, {1412, 1}, {1413, 2}}}}},

      {.templatename = "ContLineDiaBox", .radios = {{&dispset.contlines, {{1591, 0}, {1592, 1}}}}},

      {.templatename = "ArchieDiaBox", .edits = {{1452, opener, "%.2f", EditKind::real, range(1.6, 2.4)}}},

      {.templatename = "TypeDispDtiDiaBox", .radios = {{opener, {{1457, 0}, {1458, 1}}}}},

      // The prompt comes from msgline2; Cancel leaves dlgvalue at the number offered.
      {.templatename = "ChooseIterBox",
       .present = {{859, From::msgline2, nullptr}},
       .edits = {{kIterNumber, &dlgvalue, nullptr, EditKind::whole, atleast(1)}},
       .savesnothing = true,
       .painted = offerlastiter},

      // The caller writes the iteration prompt into msgline2 and its number
      // into msgline3, the time-series prompt into msgline1 and the number of
      // time series into dlgvalue2.
      {.templatename = "ChooseIterTimeBox",
       .present = {{859, From::msgline2, nullptr}, {861, From::msgline1, nullptr}},
       .edits = {{kIterNumber, &dlgvalue, nullptr, EditKind::whole, atleast(1)},
                 {kSeriesNumber, &dlgvalue2, "%d", EditKind::whole, atleast(1)}},
       .savesnothing = true,
       .painted = startfromtexts},

      // The Cylindrical Sections Window names its display choice (cyldispmode).
      {.templatename = "CylDispDiaBox", .radios = {{opener, {{1601, 0}, {1602, 1}}}}},

      // ---- the edit window
      {.templatename = "EIPChoiceBox",
       .present = {{988, From::msgline1, nullptr}},
       .radios = {{opener, {{989, 0}, {990, 1}}}}},

      {.templatename = "RescaleDiaBox", .radios = {{opener, {{1510, 0}, {1511, 1}}}}},

      {.templatename = "DispElecDiaBox", .radios = {{opener, {{1701, 0}, {1702, 1}}}}},
  };
}
