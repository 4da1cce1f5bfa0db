// File-dialog helpers shared by the drawn dialog and the scripted answers: patterns, folder listings and the overwrite and create prompts.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/types.h"

namespace plat::ui {

// '*' and '?' matching, case ignored; "*.*" also takes names without a dot.
bool wildmatch(const std::string& pattern, const std::string& name);
// Any of several ';'-separated patterns ("*.dat;*.txt").
bool matchesany(const std::string& patterns, const std::string& name);
bool haswildcards(const std::string& s);
// folder + name, unless name is absolute.
std::string joinpath(const std::string& folder, const std::string& name);
// The default extension added to a file name that has none.
std::string withdefext(const std::string& path, const std::string& defext);
// The extension a chosen name without one receives. Save: that of the file
// type selected ("*.bmp" gives "bmp"; none for a type of any extension such
// as "*.*"), or defext when the dialog lists no types. Open: defext.
std::string addedextension(const FileDialog& d, bool save);
// The path a typed name stands for: with the added extension, except that an
// open dialog keeps a name that exists as typed when the longer one does not.
std::string chosenname(const std::string& path, const FileDialog& d, bool save);
// The folder above (with a trailing '/'); "/" stays "/".
std::string parentfolder(const std::string& folder);

struct FolderEntry {
  std::string name;
  bool folder = false;
};
// Subfolders, then the files that match the patterns, each sorted by name
// (case ignored); hidden entries (leading '.') are left out.
std::vector<FolderEntry> listfolder(const std::string& folder, const std::string& patterns);

// The prompts before a chosen path is accepted: save asks before replacing
// an existing file (overwriteprompt) and refuses a missing folder; open
// offers to create a missing file (createprompt) or refuses it (mustexist).
// Both refuse, with a message, a name that exists but is no regular file (a
// named pipe, a device, and for open a folder). True when the choice stands.
bool confirmfilechoice(const FileDialog& d, bool save, const std::string& path, Window owner);

}  // namespace plat::ui
