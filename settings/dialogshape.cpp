// The one procedure of the settings dialogs, the table of rows, and the procedure of each row by name.
//
// Sections: 1 fields and range rules, 2 the state of an open dialog, 3 the
// shape (init, first paint, clicks, OK, Cancel), 4 the table and the
// procedures by name.
#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "data/textscan.h"
#include "settings/dialogtable.h"

// ---- 1. fields and range rules ------------------------------------------------------------

namespace {

// v rounded to float; beyond the float range an infinity of its sign.
double asfloat(double v) {
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return std::copysign(HUGE_VAL, v);
  return static_cast<float>(v);
}

}  // namespace

void FieldRef::set(double v) const {
  const FieldRef r = resolved();
  if (r.f) {
    *r.f = static_cast<float>(asfloat(v));
  } else if (r.i) {
    if (std::isnan(v)) v = 0;
    *r.i = static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
  }
}

bool clampvalue(const Clamp& c, const FieldRef& field, double v, double* out) {
  // A float field compares what it would store, so a typed limit is kept
  // exactly ("0.3333" stays 0.3333f and is not taken for a larger value).
  double lo = c.lo, hi = c.hi;
  if (field.resolved().f) {
    v = asfloat(v);
    lo = asfloat(lo);
    hi = asfloat(hi);
  }
  if (c.keep == Keep::zero && v == 0) return false;
  if (c.keep == Keep::notpositive && !(v > 0)) return false;
  if (c.keep == Keep::outside && !(v > lo && v < hi)) return false;
  if (std::isnan(v)) v = lo;
  *out = std::clamp(v, lo, hi);
  return true;
}

double readeditvalue(plat::Window dlg, int id, EditKind kind, int maxchars) {
  if (kind == EditKind::whole) {
    // Unsigned, as the edit fields of whole numbers are read: a sign or any
    // other character makes the text unreadable (0); beyond the int range it saturates.
    unsigned u = plat::getdlgitemint(dlg, id, nullptr, false);
    return std::min<double>(u, INT32_MAX);
  }
  // The longest decimal number at the start of the text (after blanks).
  char text[81];
  const int room = std::clamp(maxchars + 1, 1, static_cast<int>(sizeof text));
  plat::getdlgitemtext(dlg, id, text, room);
  return textvalue(text);
}

namespace {

// ---- 2. the state of an open dialog ---------------------------------------------------------

struct SavedField {
  FieldRef ref;
  int i = 0;
  float f = 0;
};

struct OpenDialog {
  plat::Window dlg = nullptr;
  const SettingsDialog* row = nullptr;
  int firstpaint = 0;  // -1 until the first paint has set up the controls
  std::vector<SavedField> saved;
};

// Dialogs nest (a hook may open another), so each open one is found by its window.
std::vector<OpenDialog>& opendialogs() {
  static std::vector<OpenDialog> open;
  return open;
}

OpenDialog* findopen(plat::Window dlg) {
  for (OpenDialog& o : opendialogs())
    if (o.dlg == dlg) return &o;
  return nullptr;
}

void closeopen(plat::Window dlg) {
  auto& open = opendialogs();
  open.erase(std::remove_if(open.begin(), open.end(), [dlg](const OpenDialog& o) { return o.dlg == dlg; }),
             open.end());
}

// Saves the field itself (a reference through a slot is resolved now).
void save(std::vector<SavedField>& saved, const FieldRef& field) {
  const FieldRef ref = field.resolved();
  if (ref.empty()) return;
  for (const SavedField& s : saved)
    if (s.ref == ref) return;
  saved.push_back(SavedField{ref, ref.i ? *ref.i : 0, ref.f ? *ref.f : 0.0f});
}

void restore(const SavedField& s) {
  if (s.ref.i) *s.ref.i = s.i;
  if (s.ref.f) *s.ref.f = s.f;
}

// ---- 3. the shape ----------------------------------------------------------------------------

// Checks the button of the group's value; the id checked (0: none).
int checkgroup(plat::Window dlg, const RadioGroup& g) {
  if (g.buttons.empty() || g.field.empty()) return 0;
  int first = g.buttons.front().id, last = first;
  for (const Radio& r : g.buttons) {
    first = std::min(first, r.id);
    last = std::max(last, r.id);
  }
  int value = static_cast<int>(g.field.get()), check = 0;
  if (g.checkid) {
    check = g.checkid(value);
  } else {
    for (const Radio& r : g.buttons)
      if (r.value == value) check = r.id;
  }
  plat::checkradiobutton(dlg, first, last, check);
  return check;
}

std::string formatted(const char* format, const FieldRef& field) {
  char text[64];
  if (field.resolved().i)
    std::snprintf(text, sizeof text, format, static_cast<int>(field.get()));
  else
    std::snprintf(text, sizeof text, format, field.get());
  return text;
}

void opened(plat::Window dlg, const SettingsDialog& row) {
  closeopen(dlg);
  OpenDialog o;
  o.dlg = dlg;
  o.row = &row;
  o.firstpaint = -1;
  if (!row.savesnothing) {
    for (const RadioGroup& g : row.radios) save(o.saved, g.field);
    for (const CheckBox& c : row.checks) save(o.saved, c.field);
    for (const EditField& e : row.edits)
      if (e.use == EditUse::store || e.use == EditUse::storeecho) save(o.saved, e.field);
    for (const FieldRef& f : row.alsosaved) save(o.saved, f);
  }
  opendialogs().push_back(std::move(o));
  if (row.opened) row.opened(dlg);
}

void firstpaint(plat::Window dlg, const SettingsDialog& row) {
  for (const PresentLine& p : row.present) {
    std::string text = p.from == From::msgline1   ? msgline1
                       : p.from == From::msgline2 ? msgline2
                       : p.text                   ? p.text()
                                                  : std::string();
    plat::setdlgitemtext(dlg, p.id, text.c_str());
  }
  int firstchecked = 0;
  for (const RadioGroup& g : row.radios) {
    int id = checkgroup(dlg, g);
    if (!firstchecked) firstchecked = id;
  }
  for (const CheckBox& c : row.checks)
    plat::checkdlgbutton(dlg, c.id, *c.field == 1 ? plat::kChecked : plat::kUnchecked);
  for (const EditField& e : row.edits)
    plat::setdlgitemtext(dlg, e.id, e.format && !e.field.empty() ? formatted(e.format, e.field).c_str() : "");
  if (!row.edits.empty()) {
    // Typing then replaces the number shown.
    int id = row.edits.front().id;
    plat::setfocus(plat::getdlgitem(dlg, id));
    plat::selectdlgitemtext(dlg, id);
  } else if (firstchecked) {
    // The arrow keys then start from the present choice.
    plat::setfocus(plat::getdlgitem(dlg, firstchecked));
  }
  if (row.painted) row.painted(dlg);
}

void readedits(plat::Window dlg, const SettingsDialog& row) {
  for (const EditField& e : row.edits) {
    if (e.use == EditUse::store || e.use == EditUse::storeecho) {
      double v = 0;
      if (clampvalue(e.clamp, e.field, readeditvalue(dlg, e.id, e.kind, e.maxchars), &v)) e.field.set(v);
      if (e.use == EditUse::store) continue;
    }
    std::string text = plat::windowtext(plat::getdlgitem(dlg, e.id));
    if (static_cast<int>(text.size()) > e.maxchars) text.resize(static_cast<size_t>(e.maxchars));
    (e.use == EditUse::msgline2 ? msgline2 : msgline1) = text;
  }
}

intptr_t shapeproc(const SettingsDialog& row, plat::Window dlg, unsigned msg, plat::WParam wp) {
  if (msg == plat::kMsgInitDialog) {
    opened(dlg, row);
    return 1;
  }
  OpenDialog* o = findopen(dlg);
  if (!o) return 0;
  if (msg == plat::kMsgPaint) {
    if (o->firstpaint == -1) {
      firstpaint(dlg, row);
      o->firstpaint = 0;
    }
    return 0;
  }
  if (msg != plat::kMsgCommand || plat::hiword(wp) != plat::kNotifyClicked) return 0;
  int id = static_cast<int>(plat::loword(wp));

  if (id == plat::kIdOk) {
    readedits(dlg, row);
    if (row.accepted) row.accepted(dlg);
    if (!row.keepsdlgresult) dlgresult = 1;
    closeopen(dlg);
    plat::enddialog(dlg, 1);
    return 1;
  }
  if (id == plat::kIdCancel) {
    for (const SavedField& s : o->saved)
      if (row.restoreonly.empty() ||
          std::any_of(row.restoreonly.begin(), row.restoreonly.end(),
                      [&s](const FieldRef& f) { return f.resolved() == s.ref; }))
        restore(s);
    if (row.cancelled) row.cancelled(dlg);
    if (!row.keepsdlgresult) dlgresult = 2;
    closeopen(dlg);
    plat::enddialog(dlg, 0);
    return 1;
  }
  for (const RadioGroup& g : row.radios)
    for (const Radio& r : g.buttons)
      if (r.id == id) {
        g.field.set(r.value);
        if (g.clicked) g.clicked(r.value);
        checkgroup(dlg, g);
        return 1;
      }
  for (const CheckBox& c : row.checks)
    if (c.id == id) {
      *c.field = plat::isdlgbuttonchecked(dlg, id) == plat::kChecked ? 1 : 0;
      return 1;
    }
  return row.command && row.command(dlg, id) ? 1 : 0;
}

// ---- 4. the table and the procedures by name ---------------------------------------------------

// Each row gets a procedure of its own (the layer passes nothing but the
// window), made from one template per table position.
constexpr size_t kMaxRows = 128;

template <size_t I>
intptr_t rowproc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  return shapeproc(settingsdialogs()[I], dlg, msg, wp);
}

template <size_t... I>
constexpr std::array<plat::DlgProc, sizeof...(I)> makeprocs(std::index_sequence<I...>) {
  return {&rowproc<I>...};
}
constexpr std::array<plat::DlgProc, kMaxRows> kRowProcs = makeprocs(std::make_index_sequence<kMaxRows>{});

bool sameletters(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// "DampDiaBox" -> "DampDiaProc".
std::string procname(const char* templatename) {
  std::string n = templatename;
  if (n.size() >= 3 && sameletters(n.substr(n.size() - 3), "Box")) n.resize(n.size() - 3);
  return n + "Proc";
}

}  // namespace

const std::vector<SettingsDialog>& settingsdialogs() {
  static const std::vector<SettingsDialog> table = [] {
    std::vector<SettingsDialog> t;
    for (auto rows : {&changesettingsrows, &othermenurows, &inversionquestionrows, &layerdepthrows, &inversionmenurows, &windowrows, &displayoptionrows, &importoptionrows}) {
      std::vector<SettingsDialog> r = rows();
      t.insert(t.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
    }
    return t;
  }();
  return table;
}

const SettingsDialog* findsettingsdialog(const char* templatename) {
  if (!templatename) return nullptr;
  for (const SettingsDialog& d : settingsdialogs())
    if (sameletters(d.templatename, templatename)) return &d;
  return nullptr;
}

plat::DlgProc settingsdialogproc(const char* name) {
  if (!name) return nullptr;
  const std::vector<SettingsDialog>& t = settingsdialogs();
  for (size_t k = 0; k < t.size() && k < kMaxRows; ++k)
    if (sameletters(t[k].templatename, name) || sameletters(procname(t[k].templatename), name)) return kRowProcs[k];
  return nullptr;
}

void registersettingstemplates() {
  static bool done = false;
  if (done) return;
  done = true;
  registerchangesettingstemplates();
  registerothermenutemplates();
  registerquestiontemplates();
  registerlayertemplates();
  registerinversionmenutemplates();
  registerwindowtemplates();
  registerdisplayoptiontemplates();
  registerimportoptiontemplates();
}

intptr_t settingsdialogbox(const char* templatename, plat::Window owner) {
  plat::DlgProc proc = settingsdialogproc(templatename);
  if (!proc) return -1;
  registersettingstemplates();
  const intptr_t result = plat::dialogbox(templatename, owner, proc);
  // A dialog that ended otherwise than by OK or Cancel (its owner closed, a
  // script that gave up) leaves no record of its window behind; the dialogs
  // still open around it keep theirs.
  auto& open = opendialogs();
  open.erase(std::remove_if(open.begin(), open.end(), [](const OpenDialog& o) { return !plat::iswindow(o.dlg); }),
             open.end());
  return result;
}
