// The drawn open and save dialogs: the folder's subfolders and matching files, a name field, file types, and the overwrite and create prompts.
//
// Sections: 1 names and patterns, 2 the dialog's state and listing,
// 3 deciding on a typed name, 4 the dialog procedure, 5 entry points.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/dialogui.h"
#include "platform/filedialogui.h"
#include "platform/modalui.h"
#include "platform/system.h"
#include "platform/utf8.h"

namespace plat {
namespace fs = std::filesystem;

// ---- 1. names and patterns ------------------------------------------------------------------
namespace ui {

bool wildmatch(const std::string& pattern, const std::string& name) {
  // Iterative '*' and '?' matching with one back-tracking point; case is
  // ignored. '?' stands for one character, however many bytes it takes.
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  const auto after = [&](size_t at) { return static_cast<size_t>(utf8::next(name, static_cast<int>(at))); };
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = after(n);
    } else if (p < pattern.size() && same(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = mark = after(mark);
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "*.*" also takes names without a dot, as users of file dialogs expect.
  if (p == pattern.size()) return true;
  return pattern.compare(p, std::string::npos, ".*") == 0 && name.find('.') == std::string::npos;
}

bool matchesany(const std::string& patterns, const std::string& name) {
  size_t start = 0;
  for (;;) {
    size_t semi = patterns.find(';', start);
    std::string one = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    while (!one.empty() && one.front() == ' ') one.erase(0, 1);
    while (!one.empty() && one.back() == ' ') one.pop_back();
    if (!one.empty() && wildmatch(one, name)) return true;
    if (semi == std::string::npos) return false;
    start = semi + 1;
  }
}

bool haswildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string joinpath(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string withdefext(const std::string& path, const std::string& defext) {
  if (defext.empty()) return path;
  size_t slash = path.rfind('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty() || name.find('.') != std::string::npos) return path;
  return path + "." + (defext[0] == '.' ? defext.substr(1) : defext);
}

std::string addedextension(const FileDialog& d, bool save) {
  if (!save || d.filters.empty()) return d.defext;
  const size_t i = d.filterindex >= 0 && d.filterindex < static_cast<int>(d.filters.size()) ? d.filterindex : 0;
  const std::string& patterns = d.filters[i].second;
  // The first pattern of the type names its extension when it is "*.ext".
  const std::string first = patterns.substr(0, patterns.find(';'));
  if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return {};
  std::string ext = first.substr(2);
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.find_first_of("*?. ") == std::string::npos ? ext : std::string();
}

std::string chosenname(const std::string& path, const FileDialog& d, bool save) {
  const std::string longer = withdefext(path, addedextension(d, save));
  if (save || longer == path) return longer;
  // Names without an extension are common on this system: an open dialog
  // takes one that exists as typed when the longer name does not.
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(longer, ec)) && fs::exists(fs::symlink_status(path, ec))) return path;
  return longer;
}

std::vector<FolderEntry> listfolder(const std::string& folder, const std::string& patterns) {
  std::vector<FolderEntry> dirs, files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden files stay hidden
    std::error_code e2;
    if (it->is_directory(e2)) {
      dirs.push_back({name, true});
    } else if (matchesany(patterns.empty() ? "*" : patterns, name)) {
      files.push_back({name, false});
    }
  }
  auto byname = [](const FolderEntry& a, const FolderEntry& b) {
    std::string x = a.name, y = b.name;
    for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return x != y ? x < y : a.name < b.name;
  };
  std::sort(dirs.begin(), dirs.end(), byname);
  std::sort(files.begin(), files.end(), byname);
  dirs.insert(dirs.end(), files.begin(), files.end());
  return dirs;
}

std::string parentfolder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  size_t slash = f.rfind('/');
  if (slash == std::string::npos) return folder;
  return slash == 0 ? std::string("/") : f.substr(0, slash + 1);
}

}  // namespace ui

// ---- 2. the dialog's state and listing -----------------------------------------------------------
namespace {

enum : int {
  kIdFolder = 100,
  kIdUp = 101,
  kIdList = 102,
  kIdNameLabel = 103,
  kIdName = 104,
  kIdTypeLabel = 105,
  kIdTypes = 106,
  kIdLookIn = 107,
};

struct FileDialogState {
  FileDialog* d = nullptr;
  bool save = false;
  Window dlg = nullptr;
  std::string folder;   // with a trailing '/'
  std::string pattern;  // patterns of the chosen type or typed, ';'-separated
  std::vector<ui::FolderEntry> entries;
};

std::vector<FileDialogState*>& states() {
  static std::vector<FileDialogState*> s;
  return s;
}
FileDialogState* stateof(Window dlg) {
  for (FileDialogState* s : states())
    if (s->dlg == dlg) return s;
  return nullptr;
}

std::string absolutefolder(const std::string& f) {
  std::string r = f.empty() ? currentfolder() : f;
  if (r[0] != '/') r = ui::joinpath(currentfolder(), r);
  std::error_code ec;
  std::string canon = fs::weakly_canonical(fs::path(r), ec).string();
  if (!ec && !canon.empty()) r = canon;
  if (r.back() != '/') r += '/';
  return r;
}

void refresh(FileDialogState* s) {
  s->entries = ui::listfolder(s->folder, s->pattern);
  std::vector<ui::ListItem> items;
  for (const ui::FolderEntry& e : s->entries) items.push_back({e.name, e.folder});
  Window list = getdlgitem(s->dlg, kIdList);
  ui::setlistitems(list, std::move(items));
  ui::setlistselection(list, -1);
  // The folder line shows the end of a long path, where the names that matter are.
  std::string shown = s->folder;
  Rect r;
  getclientrect(getdlgitem(s->dlg, kIdFolder), &r);
  Dc dc = getdc(s->dlg);
  // Whole characters are dropped from the front until the rest fits.
  for (int cut = 0; cut < static_cast<int>(s->folder.size()) && ui::labelwidth(dc, shown) > r.width();) {
    cut = utf8::next(s->folder, cut);
    shown = "..." + s->folder.substr(static_cast<size_t>(cut));
  }
  std::string label;
  for (char c : shown) {
    if (c == '&') label += '&';
    label += c;
  }
  setdlgitemtext(s->dlg, kIdFolder, label.c_str());
}

// ---- 3. deciding on a typed name -------------------------------------------------------------------
void gotofolder(FileDialogState* s, const std::string& folder) {
  s->folder = absolutefolder(folder);
  refresh(s);
}

// Acts on the name field (or the selected entry); true when the dialog ends.
bool decide(FileDialogState* s) {
  char buf[4096];
  getdlgitemtext(s->dlg, kIdName, buf, sizeof buf);
  std::string typed = buf;
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
  Window list = getdlgitem(s->dlg, kIdList);
  if (typed.empty()) {
    int sel = ui::listselection(list);
    if (sel < 0 || sel >= static_cast<int>(s->entries.size())) return false;
    const ui::FolderEntry& e = s->entries[static_cast<size_t>(sel)];
    if (e.folder) {
      gotofolder(s, s->folder + e.name);
      return false;
    }
    typed = e.name;
  }
  std::string path = ui::joinpath(s->folder, typed);
  if (ui::haswildcards(typed)) {
    // A typed pattern filters the list (its folder part, if any, is entered).
    size_t slash = path.rfind('/');
    s->pattern = path.substr(slash + 1);
    s->folder = absolutefolder(path.substr(0, slash + 1));
    setdlgitemtext(s->dlg, kIdName, "");
    refresh(s);
    return false;
  }
  if (folderexists(path.c_str())) {
    setdlgitemtext(s->dlg, kIdName, "");
    gotofolder(s, path);
    return false;
  }
  path = ui::chosenname(path, *s->d, s->save);
  if (!ui::confirmfilechoice(*s->d, s->save, path, s->dlg)) return false;
  s->d->file = path;
  return true;
}

// ---- 4. the dialog procedure ----------------------------------------------------------------------
intptr_t fileproc(Window dlg, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgInitDialog) {
    FileDialogState* s = reinterpret_cast<FileDialogState*>(lp);
    s->dlg = dlg;
    std::vector<ui::ListItem> types;
    for (const auto& f : s->d->filters) types.push_back({f.first, false});
    Window tl = getdlgitem(dlg, kIdTypes);
    ui::setlistitems(tl, std::move(types));
    if (!s->d->filters.empty()) ui::setlistselection(tl, s->d->filterindex);
    refresh(s);
    setfocus(getdlgitem(dlg, kIdName));
    ui::selectall(getdlgitem(dlg, kIdName));
    return 0;
  }
  FileDialogState* s = stateof(dlg);
  if (!s || msg != kMsgCommand) return 0;
  int id = static_cast<int>(loword(wp));
  unsigned code = hiword(wp);
  switch (id) {
    case kIdOk:
      if (decide(s)) enddialog(dlg, 1);
      return 1;
    case kIdCancel:
      enddialog(dlg, 0);
      return 1;
    case kIdUp:
      gotofolder(s, ui::parentfolder(s->folder));
      return 1;
    case kIdList: {
      int sel = ui::listselection(getdlgitem(dlg, kIdList));
      if (sel < 0 || sel >= static_cast<int>(s->entries.size())) return 1;
      const ui::FolderEntry& e = s->entries[static_cast<size_t>(sel)];
      if (code == ui::kNotifySelChange && !e.folder) setdlgitemtext(dlg, kIdName, e.name.c_str());
      if (code == ui::kNotifyDblClk) {
        if (e.folder) {
          gotofolder(s, s->folder + e.name);
        } else {
          setdlgitemtext(dlg, kIdName, e.name.c_str());
          if (decide(s)) enddialog(dlg, 1);
        }
      }
      return 1;
    }
    case kIdTypes: {
      int sel = ui::listselection(getdlgitem(dlg, kIdTypes));
      if (code == ui::kNotifySelChange && sel >= 0 && sel < static_cast<int>(s->d->filters.size())) {
        s->d->filterindex = sel;
        s->pattern = s->d->filters[static_cast<size_t>(sel)].second;
        refresh(s);
      }
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

// ---- 5. entry points ---------------------------------------------------------------------------------
namespace ui {

bool confirmfilechoice(const FileDialog& d, bool save, const std::string& path, Window owner) {
  std::string title = d.title.empty() ? (save ? "Save As" : "Open") : d.title;
  bool exists = fileexists(path.c_str());
  // A named pipe would hold the caller's open for ever, and a device is no
  // file to read or replace: neither is handed back. A folder is no file to
  // read either; saved over, it makes the caller's write fail with its own
  // message. A name that cannot be followed (a symbolic-link loop) is no
  // file either, not a missing one to create, and a file that may not be
  // read is no file to open.
  const bool unreadable = exists && !save && !readablefile(path.c_str());
  if (unreadable || (!exists && pathexists(path.c_str()) && !(save && folderexists(path.c_str())))) {
    messagebox(owner, (path + (save ? " is not a file that can be written." : " is not a file that can be read.")).c_str(),
               title.c_str(), kMbOk | kMbIconWarning);
    return false;
  }
  if (save) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    if (!folderexists(folder.c_str())) {
      messagebox(owner, (path + "\nThe folder does not exist.\nCheck the path and try again.").c_str(), title.c_str(),
                 kMbOk | kMbIconWarning);
      return false;
    }
    if (exists && d.overwriteprompt)
      return messagebox(owner, (path + " already exists.\nDo you want to replace it?").c_str(), title.c_str(),
                        kMbYesNo | kMbIconWarning | kMbDefButton2) == kIdYes;
    return true;
  }
  if (exists) return true;
  if (d.createprompt)
    return messagebox(owner, (path + "\nThis file does not exist.\nDo you want to create it?").c_str(), title.c_str(),
                      kMbYesNo | kMbIconQuestion) == kIdYes;
  if (d.mustexist) {
    messagebox(owner, (path + "\nFile not found.\nCheck the file name and try again.").c_str(), title.c_str(),
               kMbOk | kMbIconWarning);
    return false;
  }
  return true;
}

}  // namespace ui

bool modalfiledialog(FileDialog& d, bool save) {
  FileDialogState s;
  s.d = &d;
  s.save = save;
  // The proposed name may carry a folder and may be a pattern.
  std::string start = d.initialdir;
  std::string name = d.file;
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    start = ui::joinpath(start.empty() ? currentfolder() : start, name.substr(0, slash + 1));
    name = name.substr(slash + 1);
  }
  s.folder = absolutefolder(start);
  if (d.filterindex < 0 || d.filterindex >= static_cast<int>(d.filters.size())) d.filterindex = 0;
  s.pattern = d.filters.empty() ? std::string("*") : d.filters[static_cast<size_t>(d.filterindex)].second;
  if (ui::haswildcards(name)) {
    s.pattern = name;
    name.clear();
  }

  const int w = 480, h = 340, m = 10, bw = 84, bh = 24, lh = ui::dialogmetrics().height;
  ui::DialogSpec spec;
  spec.name = save ? "#savefile" : "#openfile";
  spec.caption = d.title.empty() ? (save ? "Save As" : "Open") : d.title;
  spec.cx = w;
  spec.cy = h;
  int labelw = 90;
  int listtop = m + bh + 6;
  int typesh = 3 * (lh + 2) + 4;
  int bottom = h - m;
  int typestop = bottom - typesh;
  int nametop = typestop - 8 - bh;
  int listbottom = nametop - 8;
  int fieldright = w - m - bw - 8;
  using ui::ControlSpec;
  spec.controls = {
      ControlSpec{ControlKind::statictext, kIdLookIn, save ? "Save &in:" : "Look &in:", Rect{m, m + (bh - lh) / 2, m + labelw, m + bh}, 0},
      ControlSpec{ControlKind::statictext, kIdFolder, "", Rect{m + labelw, m + (bh - lh) / 2, fieldright, m + bh}, 0},
      ControlSpec{ControlKind::pushbutton, kIdUp, "&Up", Rect{w - m - bw, m, w - m, m + bh}, kCtlTabStop},
      ControlSpec{ControlKind::staticframe, kIdList, "", Rect{m, listtop, w - m, listbottom}, kCtlTabStop, ui::kListClass},
      ControlSpec{ControlKind::statictext, kIdNameLabel, "File &name:", Rect{m, nametop + (bh - lh) / 2, m + labelw, nametop + bh}, 0},
      ControlSpec{ControlKind::edit, kIdName, name, Rect{m + labelw, nametop, fieldright, nametop + bh}, kCtlTabStop},
      ControlSpec{ControlKind::defpushbutton, kIdOk, save ? "&Save" : "&Open", Rect{w - m - bw, nametop, w - m, nametop + bh}, kCtlTabStop},
      ControlSpec{ControlKind::statictext, kIdTypeLabel, "Files of &type:", Rect{m, typestop + 4, m + labelw, typestop + 4 + lh}, 0},
      ControlSpec{ControlKind::staticframe, kIdTypes, "", Rect{m + labelw, typestop, fieldright, bottom}, kCtlTabStop, ui::kListClass},
      ControlSpec{ControlKind::pushbutton, kIdCancel, "Cancel", Rect{w - m - bw, typestop, w - m, typestop + bh}, kCtlTabStop},
  };
  states().push_back(&s);
  intptr_t r = ui::rundialog(spec, d.owner, fileproc, reinterpret_cast<LParam>(&s), false);
  states().erase(std::find(states().begin(), states().end(), &s));
  return r == 1;
}

}  // namespace plat
