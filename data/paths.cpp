// Joining and splitting paths, and the folders of the program's own files.
#include "data/paths.h"

#include "platform/system.h"

// Works on path text alone, cutting at the last '/' and the last '.'; the two helpers at the end
// pass a platform folder through joinpath.
std::string joinpath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

PathParts splitpath(const std::string& path) {
  PathParts p;
  const size_t slash = path.rfind('/');
  const size_t namestart = slash == std::string::npos ? 0 : slash + 1;
  // The slash stays with the folder, so folder + name + ext gives the path back: "a/b.c" splits
  // into "a/", "b" and ".c".
  p.folder = path.substr(0, namestart);
  const std::string file = path.substr(namestart);
  // A leading dot belongs to the name (".profile" has no extension).
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    p.name = file;
  } else {
    p.name = file.substr(0, dot);
    p.ext = file.substr(dot);
  }
  return p;
}

std::string newext(const std::string& path, const std::string& ext) {
  const size_t slash = path.rfind('/');
  const size_t namestart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // In "a.b/c" the dot at 1 lies before namestart 4, so nothing is cut; unlike in splitpath, a dot
  // at namestart itself counts.
  const bool cut = dot != std::string::npos && dot >= namestart;
  return (cut ? path.substr(0, dot) : path) + ext;
}

std::string datafilepath(const std::string& name) { return joinpath(plat::datafolder(), name); }

std::string workfilepath(const std::string& name) { return joinpath(plat::bufferfolder(), name); }
