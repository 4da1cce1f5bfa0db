// Path helpers: joining a folder and a name, splitting a path, and the paths
// of the program's own files in the data folder and of work files in the
// private buffer folder.
#pragma once

#include <string>

// folder, a '/' unless the folder already ends with one, and the name. An
// empty folder gives the name alone (a file of the current folder), never a
// path at the root.
std::string joinpath(const std::string& folder, const std::string& name);

// A path in its four parts. The drive is always empty on this platform; the
// folder keeps its trailing '/', the extension its leading '.'.
struct PathParts {
  std::string drive;
  std::string folder;
  std::string name;
  std::string ext;
};
PathParts splitpath(const std::string& path);

// path with its extension replaced by ext: everything from the last '.' of
// the file name (never one of a folder) is cut, a leading dot included, and
// ext appended. A name without a dot keeps all of it.
std::string newext(const std::string& path, const std::string& ext);

// The name in the data folder (kalvorin.ini, support files, trace log, dumps).
std::string datafilepath(const std::string& name);
// The name in the private buffer folder of this run (work files).
std::string workfilepath(const std::string& name);
