// Message boxes, beeps, status notes and file dialogs: scripted answers first, else the drawn boxes; all recorded.
#include <cstring>

#include "platform/core.h"
#include "platform/modalui.h"
#include "platform/system.h"

namespace plat {
namespace {

bool validanswer(unsigned flags, int answer) {
  switch (flags & kMbButtonMask) {
    case kMbOk: return answer == kIdOk;
    case kMbOkCancel: return answer == kIdOk || answer == kIdCancel;
    case kMbYesNo: return answer == kIdYes || answer == kIdNo;
    case kMbYesNoCancel: return answer == kIdYes || answer == kIdNo || answer == kIdCancel;
    default: return answer == kIdOk;
  }
}

int defaultanswer(unsigned flags) {
  switch (flags & kMbButtonMask) {
    case kMbYesNo:
    case kMbYesNoCancel:
      return (flags & kMbDefButton2) ? kIdNo : kIdYes;
    default:
      return kIdOk;
  }
}

std::string folderof(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Completes a chosen name: relative to the dialog's folder, the default
// extension added to a name without one; sets filetitle and the current folder.
void complete(FileDialog& d) {
  std::string path = d.file;
  if (path.empty() || path[0] != '/') {
    std::string base = d.initialdir.empty() ? currentfolder() : d.initialdir;
    if (!base.empty() && base.back() != '/') base += '/';
    path = base + path;
  }
  size_t slash = path.rfind('/');
  std::string name = path.substr(slash + 1);
  if (!d.defext.empty() && name.find('.') == std::string::npos) {
    path += "." + d.defext;
    name += "." + d.defext;
  }
  d.file = path;
  d.filetitle = name;
  std::string folder = folderof(path);
  if (!folder.empty()) setcurrentfolder(folder.c_str());
}

bool filedialog(FileDialog& d, bool save) {
  Core& c = core();
  bool chosen = false;
  if (!(c.backend && c.backend->answerfiledialog(d, save, &chosen))) chosen = modalfiledialog(d, save);
  if (chosen && d.file.empty()) chosen = false;
  if (chosen) complete(d);
  TranscriptEntry e;
  e.kind = EventKind::filedialog;
  e.window = d.owner;
  e.caption = d.title;
  e.text = chosen ? d.file : std::string();
  e.flags = save ? 1 : 0;
  e.answer = chosen ? 1 : 0;
  record(e);
  return chosen;
}

}  // namespace

int messagebox(Window owner, const char* text, const char* caption, unsigned flags) {
  Core& c = core();
  int answer = 0;
  const char* t = text ? text : "";
  const char* cap = caption ? caption : "Error";
  if (!(c.backend && c.backend->answermessagebox(t, cap, flags, &answer))) answer = modalmessagebox(owner, t, cap, flags);
  if (!validanswer(flags, answer)) answer = defaultanswer(flags);
  TranscriptEntry e;
  e.kind = EventKind::messagebox;
  e.window = owner;
  e.caption = cap;
  e.text = t;
  e.flags = flags;
  e.answer = answer;
  record(e);
  return answer;
}

void messagebeep(unsigned type) {
  Core& c = core();
  if (c.backend) c.backend->beep(type);
  TranscriptEntry e;
  e.kind = EventKind::beep;
  e.flags = type;
  record(e);
}

void notestatus(const char* text) {
  TranscriptEntry e;
  e.kind = EventKind::status;
  e.text = text ? text : "";
  record(e);
}

bool getopenfilename(FileDialog& d) { return filedialog(d, false); }
bool getsavefilename(FileDialog& d) { return filedialog(d, true); }

intptr_t dialogbox(const char* templatename, Window owner, DlgProc proc, LParam param) {
  const DialogTemplate* t = finddialogtemplate(templatename);
  if (!t || !proc) return -1;
  return modaldialogbox(*t, owner, proc, param);
}

bool enddialog(Window dlg, intptr_t result) { return modalenddialog(dlg, result); }

}  // namespace plat
