// A path with its extension replaced: the rule of every name the program proposes from another file's name.
#pragma once

#include <string>

// path cut at the last '.' of its file name (a '.' of a folder never counts;
// nothing is cut without one), followed by ext (which brings its own '.').
std::string newext(const std::string& path, const std::string& ext);
