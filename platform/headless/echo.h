// The headless backend's echo: what the main window would show, written as a plain log to a terminal or file.
//
// A headless run has no window, so the backend repeats on stderr what a user
// would have seen there:
// - the lines of text drawn on the program's own top-level windows, in the
//   order drawn. Pieces drawn one after another along one row make one line;
//   a line without a word (axis values, level numbers, the reader's running
//   data values) is a label of a drawing and is left out; a red line starts
//   with "! ".
// - every message box: its caption, its text and the answer taken; a dialog
//   with static texts (the program's message dialogs) likewise.
// - the status line. On a terminal it is rewritten in place at most ten
//   times a second and kept below the other lines; in a log (a file or a
//   pipe) a status text is written only when its words before the first
//   number change, so a count that only goes up takes one line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"

namespace plat::headless {

enum class EchoMode { off, terminal, log };

// The mode of a run: KALVORIN_ECHO=1 turns the echo on and 0 off; unset (or
// anything else) it is on when stderr is a terminal. On, it rewrites in place
// when stderr is a terminal, else it writes a log.
EchoMode echomodefor(const char* setting, bool stderristerminal);

class ScreenEcho {
 public:
  static constexpr uint32_t kRewriteMs = 100;  // a terminal's status line changes at most this often

  ~ScreenEcho() { finish(); }

  // Writes to fd from now on (columns: the terminal's width, which keeps the
  // status line on one row). EchoMode::off, or fd < 0, stops the echo.
  void start(int fd, EchoMode mode, int columns = 80);
  bool on() const { return mode_ != EchoMode::off; }

  // Shows what a transcript entry says, as the window would have shown it.
  void show(const TranscriptEntry& e);
  // The computation is over (the program waits for input or ends): the line
  // being drawn ends, and the status line gets its latest text and a line end.
  void finish();

 private:
  void status(const std::string& text);
  void drawstatus();
  void clearstatus();
  void piece(const TranscriptEntry& e);
  void endline();
  void messagebox(const TranscriptEntry& e);
  void dialog(const TranscriptEntry& e);
  void write(const std::string& s);

  int fd_ = -1;
  EchoMode mode_ = EchoMode::off;
  int columns_ = 80;

  // The line of drawn text in progress: where its last piece was drawn, and
  // its pieces held back while it has no word yet.
  Window linewindow_ = nullptr;  // nullptr: no line in progress
  int liney_ = 0;
  int linex_ = 0;
  bool lineopen_ = false;  // part of the line is written, its line end is not
  std::string held_;

  // The status line.
  std::string current_;     // terminal: the latest status text
  bool dirty_ = false;      // terminal: current_ is newer than the line shown
  size_t shownwidth_ = 0;   // terminal: characters of the status line on the screen (0: none shown)
  uint32_t lastdraw_ = 0;   // terminal: tick of the last rewrite
  bool drawn_ = false;      // terminal: lastdraw_ is valid
  std::string lastwords_;   // log: the words before the first number of the last text written
  bool anystatus_ = false;  // log: lastwords_ is valid

  // The static texts of the dialog open now, shown when it ends.
  std::string dialogtitle_;
  std::string dialoglines_;  // each line indented, with its line end
};

}  // namespace plat::headless
