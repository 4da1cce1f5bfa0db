// Replacing the extension of a path.
#include "display/newext.h"

// Compares the last dot with the last slash, so "a.b/c" with ".rho" gives "a.b/c.rho", not
// "a.rho".
std::string newext(const std::string& path, const std::string& ext) {
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  const std::string base = dot != std::string::npos && dot >= name ? path.substr(0, dot) : path;
  return base + ext;
}
