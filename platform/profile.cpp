// Profile strings: "[section]" and "key=value" settings files read and rewritten case-insensitively.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/system.h"

namespace plat {
namespace {

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

bool samename(const std::string& a, const char* b) { return lowercase(a.c_str()) == lowercase(b); }

// Lines of the file with CR removed; false when it cannot be read.
bool readlines(const char* file, std::vector<std::string>* lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
  }
  return true;
}

// "[name]" gives name; other lines give an empty string.
bool sectionheader(const std::string& line, std::string* name) {
  std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = trim(t.substr(1, close - 1));
  return true;
}

// "key=value" gives key and value; comments (';') and other lines give false.
bool keyline(const std::string& line, std::string* key, std::string* value) {
  std::string t = trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = trim(t.substr(0, eq));
  *value = trim(t.substr(eq + 1));
  return true;
}

// Range of a section's lines: [header, end) where end is the next header.
bool findsection(const std::vector<std::string>& lines, const char* section, size_t* header, size_t* end) {
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!sectionheader(lines[i], &name) || !samename(name, section)) continue;
    size_t j = i + 1;
    while (j < lines.size() && !sectionheader(lines[j], &name)) ++j;
    *header = i;
    *end = j;
    return true;
  }
  return false;
}

// The lines as the text of a file, each ended by a newline.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

}  // namespace

std::string getprofilestring(const char* section, const char* key, const char* def, const char* file) {
  std::string fallback = def ? def : "";
  std::vector<std::string> lines;
  if (!section || !key || !file || !readlines(file, &lines)) return fallback;
  size_t header, end;
  if (!findsection(lines, section, &header, &end)) return fallback;
  std::string k, v;
  for (size_t i = header + 1; i < end; ++i)
    if (keyline(lines[i], &k, &v) && samename(k, key)) return v;
  return fallback;
}

int getprofilestring(const char* section, const char* key, const char* def, char* out, int size,
                     const char* file) {
  if (!out || size <= 0) return 0;
  std::string v = getprofilestring(section, key, def, file);
  size_t n = std::min(v.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, v.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}

bool writeprofilestring(const char* section, const char* key, const char* value, const char* file) {
  if (!section || !file) return false;
  std::vector<std::string> lines;
  readlines(file, &lines);  // a missing file starts empty
  size_t header = 0, end = 0;
  bool found = findsection(lines, section, &header, &end);
  if (!key) {
    if (!found) return true;
    lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
    return replacefile(file, joined(lines));
  }
  std::string entry = std::string(key) + "=" + (value ? value : "");
  if (!found) {
    if (!value) return true;
    if (!lines.empty() && !trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
    return replacefile(file, joined(lines));
  }
  std::string k, v;
  for (size_t i = header + 1; i < end; ++i) {
    if (!keyline(lines[i], &k, &v) || !samename(k, key)) continue;
    if (value)
      lines[i] = k + "=" + value;  // the key keeps its spelling in the file
    else
      lines.erase(lines.begin() + static_cast<long>(i));
    return replacefile(file, joined(lines));
  }
  if (!value) return true;
  // A new key goes after the section's last non-blank line.
  size_t at = end;
  while (at > header + 1 && trim(lines[at - 1]).empty()) --at;
  lines.insert(lines.begin() + static_cast<long>(at), entry);
  return replacefile(file, joined(lines));
}

}  // namespace plat
