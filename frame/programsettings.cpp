// kalvorin.ini, the program settings file: the editor and paint program, the default file pattern and folders.
#include <cctype>
#include <cstdio>
#include <initializer_list>

#include "data/paths.h"
#include "frame/mainframe.h"
#include "platform/platform.h"

namespace {

// Longest value taken from the file, in characters.
constexpr int kValueChars = 254;

// The names an earlier run may have written as its defaults: programs of
// another system, which never run here.
bool windowsdefault(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "pbrush.exe" || lower == "notepad.exe";
}

std::string firstfound(std::initializer_list<const char*> names, const char* fallback) {
  for (const char* n : names)
    if (!plat::findprogram(n).empty()) return n;
  return fallback;
}

std::string withslash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A value of the file; empty when the key is missing or has no value.
std::string readvalue(const char* section, const char* key, const std::string& file) {
  char buf[kValueChars + 1];
  plat::getprofilestring(section, key, "", buf, sizeof buf, file.c_str());
  return buf;
}

// A value as one line of the file. A value that holds a line break (a folder
// may be named so) would break the file apart and be read back as other
// keys: it is written empty, which reads back as the default.
std::string asline(const char* key, const std::string& value) {
  const bool onelined = value.find_first_of("\r\n") == std::string::npos;
  return std::string(key) + "=" + (onelined ? value : std::string()) + "\n";
}

}  // namespace

std::string defaulteditor() { return firstfound({"gnome-text-editor", "gedit", "kate", "mousepad", "xed"}, kOpener); }

std::string defaultpaintprog() { return firstfound({"pinta", "kolourpaint", "gimp"}, kOpener); }

std::vector<std::string> withopenertarget(std::vector<std::string> argv, const std::string& target) {
  if (argv.size() == 1 && argv[0] == kOpener && !target.empty()) argv.push_back(target);
  return argv;
}

void readprogramsettings(MainFrame& mf) {
  const std::string start = mf.startdir.empty() ? plat::currentfolder() : mf.startdir;
  mf.inifile = datafilepath("kalvorin.ini");
  mf.iniread = 1;

  std::string paint, editor, ext, input, output;
  if (std::FILE* f = std::fopen(mf.inifile.c_str(), "rb")) {
    std::fclose(f);
    paint = readvalue("programs", "paint", mf.inifile);
    editor = readvalue("programs", "editor", mf.inifile);
    ext = readvalue("files", "extension", mf.inifile);
    input = readvalue("files", "input", mf.inifile);
    output = readvalue("files", "output", mf.inifile);
  }
  mf.paintprog = paint.empty() || windowsdefault(paint) ? defaultpaintprog() : paint;
  mf.editorprog = editor.empty() || windowsdefault(editor) ? defaulteditor() : editor;
  mf.fileext = ext.empty() ? "*.dat" : ext;
  mf.inputdir = withslash(input.empty() ? start : input);
  mf.outputdir = withslash(output.empty() ? start : output);
}

bool writeprogramsettings(const MainFrame& mf) {
  if (mf.inifile.empty()) return false;
  const std::string text = "[programs]\n" + asline("paint", mf.paintprog) + asline("editor", mf.editorprog) +
                           "[files]\n" + asline("extension", mf.fileext) +
                           asline("input", withslash(mf.inputdir)) + asline("output", withslash(mf.outputdir));
  return plat::replacefile(mf.inifile.c_str(), text);
}
