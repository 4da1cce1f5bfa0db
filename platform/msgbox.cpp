// Message boxes, beeps, status notes and file dialogs: scripted answers first, else the drawn boxes; all recorded.
#include <cstring>

#include "platform/core.h"
#include "platform/filedialogui.h"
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

// The full path of a chosen name: relative names start in the dialog's
// folder, and a name without an extension gets the one of its file type.
std::string chosenpath(const FileDialog& d, bool save, const std::string& file) {
  std::string base = d.initialdir.empty() ? currentfolder() : d.initialdir;
  return ui::chosenname(ui::joinpath(base, file), d, save);
}

// Sets the chosen path, its file title, and makes its folder current.
void complete(FileDialog& d, const std::string& path) {
  size_t slash = path.rfind('/');
  d.file = path;
  d.filetitle = path.substr(slash + 1);
  if (slash != std::string::npos) setcurrentfolder(path.substr(0, slash + 1).c_str());
}

bool filedialog(FileDialog& d, bool save) {
  Core& c = core();
  bool chosen = false;
  FileDialog answer = d;
  if (c.backend && c.backend->answerfiledialog(answer, save, &chosen)) {
    // A scripted choice meets the same overwrite and create prompts as a
    // user's; a refused prompt cancels the dialog.
    chosen = chosen && !answer.file.empty();
    if (chosen) {
      std::string path = chosenpath(d, save, answer.file);
      chosen = ui::confirmfilechoice(d, save, path, d.owner);
      if (chosen) complete(d, path);
    }
  } else if (modalfiledialog(d, save) && !d.file.empty()) {
    chosen = true;
    complete(d, chosenpath(d, save, d.file));
  }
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
