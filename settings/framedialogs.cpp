// What the main frame does around a settings dialog: refusals, the present-setting lines, opening it, and the rule applied to what it returns.
#include "data/progress.h"
#include "data/textscan.h"
#include "settings/dialogtable.h"
#include "state/mainframe.h"

void preparepresent(const SettingsDialog& d) {
  for (const EditField& e : d.edits)
    if (e.use == EditUse::msgline1 || e.use == EditUse::storeecho) msgline1.clear();
  for (const PresentLine& p : d.present) {
    if (!p.text) continue;
    if (p.from == From::msgline1) msgline1 = p.text();
    if (p.from == From::msgline2) msgline2 = p.text();
  }
}

bool returnedvalue(const SettingsDialog& d, double* v) {
  const FrameRule& r = d.frame;
  if (r.kind != FrameRule::parsetext) return false;
  size_t start = msgline1.find_first_not_of(" \t");
  if (start == std::string::npos) {
    // Nothing typed: either the setting stays, or the text reads as 0.
    if (r.emptykeeps) return false;
    start = msgline1.size();
  }
  // Numbers longer than a scanned token are cut as the scanners cut them.
  std::string token = msgline1.substr(start, 80);
  return clampvalue(r.clamp, r.field, decimalvalue(token.c_str()), v);
}

void applyframerule(const SettingsDialog& d) {
  const FrameRule& r = d.frame;
  double v = 0;
  switch (r.kind) {
    case FrameRule::parsetext:
      if (returnedvalue(d, &v) && !r.field.empty()) r.field.set(v);
      break;
    case FrameRule::clampfield:
      if (clampvalue(r.clamp, r.field, r.field.get(), &v)) r.field.set(v);
      break;
    case FrameRule::none:
      break;
  }
}

intptr_t opensettingsdialog(plat::Window owner, const char* templatename) {
  const SettingsDialog* d = findsettingsdialog(templatename);
  if (!d) return -1;
  if (mainframe.modeactive) {
    plat::messagebox(owner, kModeActiveText, "Message", plat::kMbOk | plat::kMbIconWarning);
    return -1;
  }
  if (owner) clearpaint(owner);
  if (const char* refusal = d->refusal ? d->refusal() : nullptr) {
    plat::messagebox(owner, refusal, "Message", plat::kMbOk | plat::kMbIconWarning);
    return -1;
  }
  preparepresent(*d);
  intptr_t result = settingsdialogbox(d->templatename, owner);
  if (result == 1) {
    applyframerule(*d);
    if (d->frameafter) d->frameafter(owner);
  }
  if (result >= 0 && d->frameclosed) d->frameclosed(owner);
  return result;
}
