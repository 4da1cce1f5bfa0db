// The headless backend: no display; input and answers come from a script, and everything shown goes to a transcript.
#include "platform/headless/backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/core.h"
#include "platform/headless/headless.h"
#include "platform/utf8.h"

namespace plat {

Backend* createheadlessbackend(std::string* why) {
  auto* b = new headless::HeadlessBackend;
  const char* script = std::getenv("KALVORIN_SCRIPT");
  if (script && *script && !b->loadscript(script, why)) {
    delete b;
    return nullptr;
  }
  const char* transcript = std::getenv("KALVORIN_TRANSCRIPT");
  if (transcript && *transcript) b->transcriptfile = transcript;
  // The run shows on stderr what its window would (KALVORIN_ECHO, else when
  // stderr is a terminal).
  const bool terminal = isatty(STDERR_FILENO) == 1;
  headless::EchoMode mode = headless::echomodefor(std::getenv("KALVORIN_ECHO"), terminal);
  winsize ws{};
  int columns = terminal && ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 80;
  b->echo.start(STDERR_FILENO, mode, columns);
  return b;
}

namespace headless {

namespace {
constexpr size_t kTranscriptLimit = 200000;  // oldest entries are dropped beyond this

// The window class at the start of a script entry's arguments: one word, or
// "a quoted name" that may hold blanks. *after is where the numbers begin.
// False when the name is missing, empty or its closing quote is.
bool splitclassname(const std::string& rest, std::string* cls, size_t* after) {
  if (!rest.empty() && rest[0] == '"') {
    size_t close = rest.find('"', 1);
    if (close == std::string::npos || close == 1) return false;
    *cls = rest.substr(1, close - 1);
    *after = close + 1;
    return true;
  }
  size_t end = rest.find_first_of(" \t");
  if (rest.empty() || end == std::string::npos) return false;
  *cls = rest.substr(0, end);
  *after = end;
  return true;
}
}  // namespace

bool HeadlessBackend::waitevents(int) {
  // The program waits: whatever it computed is over.
  echo.finish();
  // Scripted input arrives one event at a time whenever the program would
  // otherwise wait; when the script is used up nothing more can come.
  if (input.empty()) return false;
  ScriptInput in = input.front();
  input.pop_front();
  switch (in.kind) {
    case ScriptInput::Kind::key:
      inputkey(in.code, true, in.mods);
      // A desktop sends the letter of an Alt chord as text input too (X11
      // does), which the layer must not type: so does the script.
      if ((in.mods & kKeyModAlt) && !(in.mods & kKeyModControl) &&
          ((in.code >= 'A' && in.code <= 'Z') || (in.code >= '0' && in.code <= '9'))) {
        const bool upper = in.code > '9' && (in.mods & kKeyModShift);
        const char text[2] = {static_cast<char>(in.code <= '9' || upper ? in.code : in.code - 'A' + 'a'), 0};
        inputtext(text);
      }
      inputkey(in.code, false, in.mods);
      break;
    case ScriptInput::Kind::character:
      inputchar(in.code);
      break;
    case ScriptInput::Kind::click: {
      Window w = findwindow(in.classname.c_str());
      if (!w) w = mainwindow();
      inputmouseat(w, kMsgLButtonDown, in.x, in.y, kMouseLeft);
      inputmouseat(w, kMsgLButtonUp, in.x, in.y, 0);
      break;
    }
    case ScriptInput::Kind::menu: {
      Window w = findwindow(in.classname.c_str());
      if (!w) w = mainwindow();
      inputmenu(w, static_cast<int>(in.code));
      break;
    }
  }
  return true;
}

void HeadlessBackend::record(const TranscriptEntry& e) {
  entries.push_back(e);
  if (entries.size() > kTranscriptLimit) entries.pop_front();
  if (!transcriptfile.empty()) {
    std::ofstream out(transcriptfile, std::ios::app);
    out << describe(e) << "\n";
  }
  if (echo.on()) echo.show(e);
}

bool HeadlessBackend::answermessagebox(const char*, const char*, unsigned flags, int* answer) {
  if (!boxanswers.empty()) {
    *answer = boxanswers.front();
    boxanswers.pop_front();
    return true;
  }
  // No script entry: the box's default button.
  unsigned buttons = flags & kMbButtonMask;
  if (buttons == kMbYesNo || buttons == kMbYesNoCancel)
    *answer = (flags & kMbDefButton2) ? kIdNo : kIdYes;
  else
    *answer = kIdOk;
  return true;
}

bool HeadlessBackend::answerfiledialog(FileDialog& d, bool, bool* chosen) {
  *chosen = false;
  if (!fileanswers.empty()) {
    FileAnswer a = fileanswers.front();
    fileanswers.pop_front();
    if (a.drawn) return false;
    if (!a.cancel) {
      d.file = a.path;
      *chosen = true;
    }
  }
  return true;
}

bool HeadlessBackend::answerdialog(const char* templatename, DialogAnswer* a) {
  auto it = dialoganswers.find(lowercase(templatename));
  if (it != dialoganswers.end() && !it->second.empty()) {
    *a = it->second.front();
    it->second.pop_front();
  } else {
    *a = DialogAnswer{};
  }
  return true;
}

bool HeadlessBackend::interceptprogram(const std::vector<std::string>& argv, int* result) {
  if (runprograms) return false;
  *result = findprogram(argv[0]).empty() ? kStartNotFound : kStarted;
  return true;
}

// ---- the script file ---------------------------------------------------------------------------
// One entry per line ('#' starts a comment):
//   msgbox ok|cancel|yes|no|<number>     answer of the next message box
//   file <path>  /  file-cancel          answer of the next file dialog
//   file-drawn                           the next file dialog is drawn and runs on the keys and clicks
//   dialog <template>                    starts the answer of that dialog; then
//     text <id> <text to the end of the line>, click <id>, press <id> (ends it)
//   key [alt+|ctrl+|shift+]<name>        a key press when the program waits for input
//                                        (a character, or Esc Enter Tab Back Space
//                                        Left Right Up Down Home End PgUp PgDn Del Ins F1..F12);
//                                        alt+ with a letter or digit also sends its character
//                                        as text, as a desktop does
//   char <c>  /  type <text>             characters (UTF-8)
//   mouse <class> <x> <y>                a left click in the client area of the class's window
//   menu <class> <id>                    a menu command of the class's window
//                                        (<class>: one word, or "a name with blanks")
bool HeadlessBackend::loadscript(const std::string& path, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    if (why) *why = "cannot open the script " + path;
    return false;
  }
  std::string line;
  int lineno = 0;
  DialogAnswer pending;
  std::string pendingname;
  auto bad = [&](const std::string& what) {
    if (why) *why = path + " line " + std::to_string(lineno) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos || line[a] == '#') continue;
    size_t sp = line.find_first_of(" \t", a);
    std::string word = line.substr(a, sp == std::string::npos ? std::string::npos : sp - a);
    std::string rest;
    if (sp != std::string::npos) {
      size_t r = line.find_first_not_of(" \t", sp);
      if (r != std::string::npos) rest = line.substr(r);
    }
    if (word == "msgbox") {
      std::string v = lowercase(rest.c_str());
      int ans = v == "ok" ? kIdOk : v == "cancel" ? kIdCancel : v == "yes" ? kIdYes : v == "no" ? kIdNo : std::atoi(v.c_str());
      if (ans <= 0) return bad("unknown answer " + rest);
      boxanswers.push_back(ans);
    } else if (word == "file") {
      fileanswers.push_back({rest, false});
    } else if (word == "file-cancel") {
      fileanswers.push_back({"", true});
    } else if (word == "file-drawn") {
      fileanswers.push_back({"", false, true});
    } else if (word == "dialog") {
      if (!pendingname.empty()) return bad("dialog " + pendingname + " has no press line");
      pendingname = rest;
      pending = DialogAnswer{};
    } else if (word == "text" || word == "click" || word == "press") {
      if (pendingname.empty()) return bad(word + " outside a dialog entry");
      int id = std::atoi(rest.c_str());
      if (word == "text") {
        size_t s2 = rest.find_first_of(" \t");
        pending.texts.push_back({id, s2 == std::string::npos ? std::string() : rest.substr(s2 + 1)});
      } else if (word == "click") {
        pending.clicks.push_back(id);
      } else {
        pending.press = id;
        dialoganswers[lowercase(pendingname.c_str())].push_back(pending);
        pendingname.clear();
      }
    } else if (word == "key") {
      // Modifier prefixes: "alt+f", "ctrl+shift+tab".
      unsigned mods = 0;
      std::string k = rest;
      for (;;) {
        std::string l = lowercase(k.c_str());
        if (l.rfind("alt+", 0) == 0 && k.size() > 4) { mods |= kKeyModAlt; k = k.substr(4); }
        else if (l.rfind("ctrl+", 0) == 0 && k.size() > 5) { mods |= kKeyModControl; k = k.substr(5); }
        else if (l.rfind("shift+", 0) == 0 && k.size() > 6) { mods |= kKeyModShift; k = k.substr(6); }
        else break;
      }
      unsigned code = keycode(k);
      if (!code) return bad("unknown key " + rest);
      input.push_back({ScriptInput::Kind::key, code, mods, {}, 0, 0});
    } else if (word == "char") {
      if (rest.empty()) return bad("char needs a character");
      int len = 1;
      input.push_back({ScriptInput::Kind::character, utf8::decode(rest.data(), static_cast<int>(rest.size()), 0, &len),
                       0, {}, 0, 0});
    } else if (word == "type") {
      // One character per UTF-8 character of the text.
      for (int i = 0, n = static_cast<int>(rest.size()); i < n;) {
        int len = 1;
        input.push_back({ScriptInput::Kind::character, utf8::decode(rest.data(), n, i, &len), 0, {}, 0, 0});
        i += len;
      }
    } else if (word == "mouse" || word == "menu") {
      // "<class> <x> <y>" or "<class> <id>"; a class name with blanks is quoted.
      std::string cls;
      size_t after = 0;
      if (!splitclassname(rest, &cls, &after)) return bad(word + " needs a window class");
      int v1 = 0, v2 = 0;
      if (std::sscanf(rest.c_str() + after, "%d %d", &v1, &v2) < (word == "mouse" ? 2 : 1)) return bad("numbers missing");
      if (word == "mouse")
        input.push_back({ScriptInput::Kind::click, 0, 0, cls, v1, v2});
      else
        input.push_back({ScriptInput::Kind::menu, static_cast<unsigned>(v1), 0, cls, 0, 0});
    } else {
      return bad("unknown entry " + word);
    }
  }
  if (!pendingname.empty()) return bad("dialog " + pendingname + " has no press line");
  return true;
}

}  // namespace headless
}  // namespace plat
