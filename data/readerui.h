// How the survey data file reader reaches the user: message boxes, progress
// lines on the main window, beeps, pauses, its dialogs, the save dialog and
// the status line. The platform version draws on the main window; tests and
// the fuzz target put a recording or silent one in its place.
#pragma once

#include <string>

#include "platform/types.h"

class ReaderUi {
 public:
  virtual ~ReaderUi() = default;
  // A message box (plat::kMb* flags); returns plat::kIdOk, kIdYes or kIdNo.
  virtual int box(const char* text, const char* caption, unsigned flags) = 0;
  // One line of text at (x, y) of the main window in the colour.
  virtual void drawtext(int x, int y, const char* text, plat::Colour colour) = 0;
  virtual void beep() = 0;
  // Holds what was drawn for ms milliseconds (the 5-second pause of batch
  // reads and the shorter holds); nothing is pumped meanwhile.
  virtual void pause(int ms) = 0;
  // Runs a modal dialog of the reader (template name, procedure, parameter);
  // returns its result (-1 when it cannot be shown).
  virtual int dialog(const char* templatename, plat::DlgProc proc, plat::LParam param) = 0;
  // The save dialog with the title, the pattern "*.dat" and the folder;
  // true with the chosen path.
  virtual bool savefile(const char* title, const std::string& folder, std::string& path) = 0;
  // The status line (showstatus).
  virtual void status(const char* text) = 0;
  // Gives the keyboard focus back to the main window.
  virtual void focusowner() {}
  // Sets the main window's text colour back to black. The common exit of
  // every read calls it: drawtext leaves the window's device context in the
  // colour of the last line, and the red of a batch message must not colour
  // the texts that the job draws after the read.
  virtual void blacktext() {}
};

// The reader's user interface on the platform: boxes owned by owner,
// progress lines drawn with dc (nullptr: owner's own).
class PlatformReaderUi : public ReaderUi {
 public:
  PlatformReaderUi(plat::Window owner, plat::Dc dc);
  int box(const char* text, const char* caption, unsigned flags) override;
  void drawtext(int x, int y, const char* text, plat::Colour colour) override;
  void beep() override;
  void pause(int ms) override;
  int dialog(const char* templatename, plat::DlgProc proc, plat::LParam param) override;
  bool savefile(const char* title, const std::string& folder, std::string& path) override;
  void status(const char* text) override;
  void focusowner() override;
  void blacktext() override;

 private:
  plat::Window owner_;
  plat::Dc dc_;
};
