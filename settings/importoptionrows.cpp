// The rows of the import-option dialogs and their values: Imager model, relays and array, RESISTAR array and spacing, BGS array, McOhm array, form and spacing.
#include <string>

#include "settings/dialogtable.h"

int imagermodel = 0;
int imagerarray = 1;
float relayfirst = 0;
float relaylast = 24.0f;
int rstararray = 1;
float rstarspacing = 2.0f;
int bgsarray = 6;
int oyoarray = 3;
int oyogeneral = 0;
float oyospacing = 1.0f;

namespace {

// ---- ImagerDiaBox ------------------------------------------------------------------------

constexpr int kModelFirst = 1380;  // 1380..1383: Imager 25, 32, 50, 64
constexpr int kFirstRelayName = 1384, kFirstRelayEdit = 1385;
constexpr int kLastRelayName = 1386, kLastRelayEdit = 1387;

// The relays each model names and the positions they start with.
struct Relays {
  const char* first;
  const char* last;
  const char* firstpos;
  const char* lastpos;
};
constexpr Relays kRelays[] = {{"Relay number 1", "Relay number 25", "0", "24"},
                              {"Relay number 1", "Relay number 32", "0", "31"},
                              {"Relay number 25", "Relay number 50", "0", "49"},
                              {"Relay number 32", "Relay number 64", "0", "63"}};

bool knownmodel(int model) { return model >= 0 && model <= 3; }

void namerelays(plat::Window dlg) {
  if (!knownmodel(imagermodel)) return;
  plat::setdlgitemtext(dlg, kFirstRelayName, kRelays[imagermodel].first);
  plat::setdlgitemtext(dlg, kLastRelayName, kRelays[imagermodel].last);
}

// The model shown at opening (none after a Cancel) with its relays and their positions.
void showmodel(plat::Window dlg) {
  plat::checkradiobutton(dlg, kModelFirst, kModelFirst + 3, kModelFirst + imagermodel);
  namerelays(dlg);
  if (!knownmodel(imagermodel)) return;
  plat::setdlgitemtext(dlg, kFirstRelayEdit, kRelays[imagermodel].firstpos);
  plat::setdlgitemtext(dlg, kLastRelayEdit, kRelays[imagermodel].lastpos);
  plat::selectdlgitemtext(dlg, kFirstRelayEdit);
}

// A model click renames the relays; the positions typed stay.
bool choosemodel(plat::Window dlg, int id) {
  if (id < kModelFirst || id > kModelFirst + 3) return false;
  imagermodel = id - kModelFirst;
  plat::checkradiobutton(dlg, kModelFirst, kModelFirst + 3, id);
  namerelays(dlg);
  return true;
}

}  // namespace

std::vector<SettingsDialog> importoptionrows() {
  return {
      // Cancel leaves the array of the last click and no model, so nothing is imported.
      {.templatename = "ImagerDiaBox",
       .radios = {{&imagerarray, {{1390, 1}, {1391, 2}, {1392, 3}, {1393, 4}, {1394, 5}, {1395, 6}, {1396, 7}}}},
       .edits = {{kFirstRelayEdit, &relayfirst, nullptr}, {kLastRelayEdit, &relaylast, nullptr}},
       .alsosaved = {&imagermodel},
       .restoreonly = {&imagermodel},
       .painted = showmodel,
       .cancelled = [](plat::Window) { imagermodel = -1; },
       .command = choosemodel},

      // The caller writes the file's name and extension into msgline1.
      {.templatename = "RstarDiaBox",
       .present = {{1400, From::msgline1, nullptr}},
       .radios = {{&rstararray, {{1401, 1}, {1402, 2}, {1403, 3}, {1404, 4}, {1405, 5}}}},
       .edits = {{1406, &rstarspacing, "%.2f"}},
       .accepted = [](plat::Window) {
         if (rstarspacing < 0) rstarspacing = 1.0f;
       }},

      // Pole-dipole at every opening and after Cancel.
      {.templatename = "BGSArrayBox",
       .radios = {{&bgsarray, {{1060, 1}, {1061, 2}, {1062, 3}, {1063, 6}, {1064, 7}, {1065, 8}}}},
       .opened = [](plat::Window) { bgsarray = 6; },
       .cancelled = [](plat::Window) { bgsarray = 6; }},

      // The importer sets the choice the file suggests; a spacing of 0 or
      // less typed here leaves the file's. The spacing is read from the first
      // 19 characters typed.
      {.templatename = "OYOArrayBox",
       .radios = {{&oyoarray, {{1410, 1}, {1411, 4}, {1412, 5}, {1413, 2}, {1414, 3}, {1415, 6}, {1416, 7}, {1417, 9}}},
                  {&oyogeneral, {{1418, 0}, {1419, 1}}}},
       .edits = {{.id = 1420, .field = &oyospacing, .format = "%.2f", .maxchars = 19}}},
  };
}
