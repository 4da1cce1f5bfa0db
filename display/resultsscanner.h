// The cursor and scanners on a results-file image in memory, and the
// message box of a refusal: what the two results-file readers share.
#pragma once

#include <string>
#include <vector>

#include "data/textscan.h"
#include "platform/types.h"

struct ResultsScanner {
  ResultsScanner(const unsigned char* data, int nbytes) : buf(data), end(nbytes) {}

  const unsigned char* buf;
  int end;
  int cur = 0;
  int badvalues = 0;  // numbers read so far that no float holds (NaN, infinite, beyond its range)

  // Set once a number ran into the end of the text (or none was left): a
  // value read so may have been cut, so the section that holds it is not
  // complete.
  bool reachedend = false;

  std::string line(int max);  // readline
  // The first line of the file as it stands (its line end consumed), also
  // when it is empty: the title, which readline would skip when blank.
  std::string firstline(int max);
  float real();               // readvalue, as a float; a value no float holds is counted in badvalues
  int integer();              // readint
  // readwhole: a whole-number field; one that is not whole (an exponent, an
  // infinity or NaN, beyond the int range) is refused by its caller.
  WholeField whole();
  bool atend() const { return cur >= end; }
  // Nothing but blanks and line ends after the cursor, or a last line that
  // the text ends inside (every line a writer writes has its line end): the
  // text stops where sections were to follow.
  bool endsafter() const;
  // The text ends inside a line: the file was cut short.
  bool endsinline() const { return end > 0 && buf[end - 1] != '\r' && buf[end - 1] != '\n'; }
  // One of the four bytes at the cursor is c (a heading after a line break is found so).
  bool nextbytes(char c) const;
};

// The message box of a refusal (with a beep first when beep is set), owned by window.
void refusalbox(plat::Window window, bool beep, const std::string& text, const char* caption, unsigned icon);
// The refusal of a data part the text ends inside, at datum `datum` (1-based).
std::string cutdatumtext(int datum);
// The refusal of an array code the data reader does not accept either, in its words.
// A code that is not whole is quoted as written.
std::string unknownarraytext(const WholeField& code);
// The text of a count beyond a capacity.
std::string toomanytext(const char* what, int count, int limit);

// A results file that ends inside iteration block `inside` (1-based) keeps
// the complete blocks before it: the message box that says so (caption
// "Message"), owned by window. inside 0: the file ends in the header of the
// results, before the first block.
void cutbox(plat::Window window, int inside);
// The same for a file whose iteration block `inside` holds a model value
// that cannot be shown (zero, negative or not finite where a positive value
// belongs): the blocks before it are kept as they are before a cut.
void badvaluebox(plat::Window window, int inside);
// The same two boxes for section `inside` (1-based) of the later series of
// a sequential file: they say which iterations are shown, the first
// series' `first` and the later series' `later` complete ones.
void sectioncutbox(plat::Window window, int inside, int first, int later);
void sectionbadvaluebox(plat::Window window, int inside, int first, int later);
// The completion line `done` of a file whose closing sections are missing
// or cut short, which says that the run that wrote it ended after
// iteration `last`.
std::string unfinishedtext(const char* done, int last);
// The same for a sequential file, which names its series as the boxes of a
// cut inside a section do: the run ended after iteration `last` of the first
// series or, once it wrote sections (lastsection above 0), after iteration
// `lastsection` of the later ones; a second line says which iterations are
// shown, the first series' `first` and the later series' `later`.
std::string unfinishedsequentialtext(const char* done, int last, int lastsection, int first, int later);
// The lines of a text, split at its line ends, each drawn on a row of its own.
std::vector<std::string> textlines(const std::string& text);
