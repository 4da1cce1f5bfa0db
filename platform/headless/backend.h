// The headless backend's state: script queues, the transcript and the switches tests set.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/echo.h"

namespace plat::headless {

// An input event of a script file, delivered when the program waits for input.
struct ScriptInput {
  enum class Kind { key, character, click, menu } kind;
  unsigned code;
  unsigned mods;
  std::string classname;
  int x, y;
};

struct FileAnswer {
  std::string path;
  bool cancel;
  bool drawn = false;  // the dialog is drawn and runs on the scripted input
};

class HeadlessBackend : public Backend {
 public:
  const char* name() const override { return "headless"; }
  bool waitevents(int timeout) override;
  void record(const TranscriptEntry& e) override;
  bool answermessagebox(const char* text, const char* caption, unsigned flags, int* answer) override;
  bool answerfiledialog(FileDialog& d, bool save, bool* chosen) override;
  bool answerdialog(const char* templatename, DialogAnswer* a) override;
  bool interceptprogram(const std::vector<std::string>& argv, int* result) override;

  // Reads a script file (format in backend.cpp); false with the reason.
  bool loadscript(const std::string& path, std::string* why);

  std::deque<TranscriptEntry> entries;
  std::string transcriptfile;  // every entry is also appended there when set
  std::deque<int> boxanswers;
  std::deque<FileAnswer> fileanswers;
  std::map<std::string, std::deque<DialogAnswer>> dialoganswers;  // key: lower-case template name
  std::deque<ScriptInput> input;
  bool runprograms = false;
  ScreenEcho echo;  // what the window would show, on stderr (off unless the run asks for it)
};

// One transcript entry as a line of text.
std::string describe(const TranscriptEntry& e);
// Key code of a key name of the script ("Esc", "F5", "q", ...); 0 when unknown.
unsigned keycode(const std::string& name);

}  // namespace plat::headless
