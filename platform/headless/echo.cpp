// The headless backend's echo on stderr: drawn lines, message boxes and the status line of a run without a screen.
#include "platform/headless/echo.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/core.h"
#include "platform/dialogs.h"
#include "platform/system.h"

namespace plat::headless {
namespace {

// Text from data files and paths goes to a terminal: control characters
// (escape sequences among them) are shown as '?', never passed on.
std::string printable(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return r;
}

std::string trimmedright(const std::string& s) {
  size_t end = s.find_last_not_of(" \t\r\n");
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// A red text: red clearly above green and blue (the program's error and
// warning colours are pure or dark red).
bool isred(Colour c) {
  unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return r >= 0x80 && g < 0x60 && b < 0x60;
}

// Text drawn on a window of the program's own that is not a child: the
// layer's dialogs, menus and boxes (classes "#...") and the Status, Quit and
// Next windows (children) are not the program's report.
bool ownwindow(Window w) {
  WindowObj* o = livewindow(w);
  return o && o->istoplevel() && !(o->cls.name.size() > 0 && o->cls.name[0] == '#');
}

// The dialog of a static text control, else nullptr: a dialog's static
// texts are its message.
WindowObj* dialogofstatic(Window w) {
  WindowObj* o = livewindow(w);
  if (!o || o->istoplevel() || o->cls.name != "#static" || !o->parent) return nullptr;
  return o->parent->cls.name == "#dialog" ? o->parent : nullptr;
}

const char* answername(int answer) {
  switch (answer) {
    case kIdOk: return "OK";
    case kIdCancel: return "Cancel";
    case kIdYes: return "Yes";
    case kIdNo: return "No";
    default: return nullptr;
  }
}

// A line worth showing has a word: two letters in a row.
bool hasword(const std::string& s) {
  for (size_t i = 1; i < s.size(); ++i)
    if (std::isalpha(static_cast<unsigned char>(s[i - 1])) && std::isalpha(static_cast<unsigned char>(s[i])))
      return true;
  return false;
}

size_t firstdigit(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] >= '0' && s[i] <= '9') return i;
  return s.size();
}

}  // namespace

EchoMode echomodefor(const char* setting, bool stderristerminal) {
  bool on = stderristerminal;
  if (setting && std::strcmp(setting, "1") == 0) on = true;
  if (setting && std::strcmp(setting, "0") == 0) on = false;
  if (!on) return EchoMode::off;
  return stderristerminal ? EchoMode::terminal : EchoMode::log;
}

void ScreenEcho::start(int fd, EchoMode mode, int columns) {
  finish();
  fd_ = fd;
  mode_ = fd < 0 ? EchoMode::off : mode;
  columns_ = columns > 10 ? columns : 80;
  linewindow_ = nullptr;
  lineopen_ = false;
  held_.clear();
  current_.clear();
  dirty_ = false;
  shownwidth_ = 0;
  drawn_ = false;
  lastwords_.clear();
  anystatus_ = false;
  dialogtitle_.clear();
  dialoglines_.clear();
}

void ScreenEcho::show(const TranscriptEntry& e) {
  if (mode_ == EchoMode::off) return;
  switch (e.kind) {
    case EventKind::status:
      endline();
      status(e.text);
      break;
    case EventKind::text:
      if (ownwindow(e.window)) {
        piece(e);
      } else if (WindowObj* dlg = dialogofstatic(e.window)) {
        std::string t = printable(trimmedright(e.text));
        t.erase(0, t.find_first_not_of(' '));
        // A repaint draws the same texts again.
        if (!t.empty() && dialoglines_.find("  " + t + "\n") == std::string::npos) {
          dialogtitle_ = printable(dlg->title);
          dialoglines_ += "  " + t + "\n";
        }
      }
      break;
    case EventKind::dialog:
      endline();
      dialog(e);
      break;
    case EventKind::messagebox:
      endline();
      messagebox(e);
      break;
    default:
      break;
  }
}

// ---- the status line ---------------------------------------------------------------------------
void ScreenEcho::status(const std::string& text) {
  if (mode_ == EchoMode::log) {
    // Only a change of the words before the first number is news to a log
    // (blanks that pad a number to its width do not count).
    size_t n = firstdigit(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    if (anystatus_ && n == lastwords_.size() && text.compare(0, n, lastwords_) == 0) return;
    std::string t = printable(trimmedright(text));
    if (t.empty()) return;
    anystatus_ = true;
    lastwords_.assign(text, 0, n);
    write(t + "\n");
    return;
  }
  current_ = text;
  dirty_ = true;
  const uint32_t now = tickcount();
  if (drawn_ && now - lastdraw_ < kRewriteMs) return;
  drawstatus();
  lastdraw_ = now;
  drawn_ = true;
}

// Rewrites the terminal's status line: the text cut to the width, then
// blanks over what is left of a longer text before it.
void ScreenEcho::drawstatus() {
  std::string t = printable(trimmedright(current_));
  const size_t width = static_cast<size_t>(columns_ - 1);
  if (t.size() > width) t.resize(width);
  std::string out = "\r" + t;
  if (shownwidth_ > t.size()) out.append(shownwidth_ - t.size(), ' ');
  if (t.empty()) out += '\r';  // an empty status line leaves the cursor at its start
  write(out);
  shownwidth_ = t.size();
  dirty_ = false;
}

// Makes room for other lines: the status line comes back below them at its
// next change.
void ScreenEcho::clearstatus() {
  if (shownwidth_ == 0) return;
  write("\r" + std::string(shownwidth_, ' ') + "\r");
  shownwidth_ = 0;
}

// ---- drawn lines and message boxes ------------------------------------------------------------
// A piece of text drawn on a window. It continues the line in progress when
// it lies on the same row to the right of the last piece.
void ScreenEcho::piece(const TranscriptEntry& e) {
  std::string t = printable(trimmedright(e.text));
  if (t.empty() || t.find_first_not_of(' ') == std::string::npos) return;
  const bool continues = linewindow_ == e.window && e.y == liney_ && e.x > linex_;
  if (!continues) {
    endline();
    t.erase(0, t.find_first_not_of(' '));
    if (isred(e.colour)) t.insert(0, "! ");
    linewindow_ = e.window;
    liney_ = e.y;
  } else if (t[0] != ' ') {
    t.insert(0, " ");
  }
  linex_ = e.x;
  if (!lineopen_) {
    held_ += t;
    if (!hasword(held_)) return;
    t.swap(held_);
    held_.clear();
    clearstatus();
    lineopen_ = true;
  }
  write(t);
}

void ScreenEcho::endline() {
  if (lineopen_) write("\n");
  lineopen_ = false;
  linewindow_ = nullptr;
  held_.clear();
}

void ScreenEcho::messagebox(const TranscriptEntry& e) {
  clearstatus();
  const unsigned icon = e.flags & kMbIconMask;
  const bool warning = icon == kMbIconWarning || icon == kMbIconError;
  std::string out = std::string(warning ? "! " : "") + "Message box [" + printable(e.caption) + "]\n";
  size_t at = 0;
  for (;;) {
    size_t nl = e.text.find('\n', at);
    out += "  " + printable(trimmedright(e.text.substr(at, nl == std::string::npos ? std::string::npos : nl - at))) + "\n";
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  const char* name = answername(e.answer);
  out += "  -> " + (name ? std::string(name) : std::to_string(e.answer)) + "\n";
  write(out);
}

// A dialog that ended: its static texts, when it showed any, and the button
// that closed it.
void ScreenEcho::dialog(const TranscriptEntry& e) {
  if (dialoglines_.empty()) return;
  clearstatus();
  const char* name = answername(e.answer);
  write("Dialog [" + dialogtitle_ + "]\n" + dialoglines_ + "  -> " +
        (name ? std::string(name) : std::to_string(e.answer)) + "\n");
  dialoglines_.clear();
}

void ScreenEcho::finish() {
  endline();
  if (mode_ != EchoMode::terminal) return;
  if (dirty_) drawstatus();
  if (shownwidth_ > 0) write("\n");
  shownwidth_ = 0;
}

void ScreenEcho::write(const std::string& s) {
  if (mode_ == EchoMode::off) return;
  const char* p = s.data();
  size_t left = s.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A closed or full stderr ends the echo; the run goes on.
      mode_ = EchoMode::off;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace plat::headless
