// The state of one call of readifilei, shared by its stages (display/ only):
// the file image with its cursor, the scanners, the progress lines, the
// message boxes and the per-call work arrays.
#pragma once

#include <cstdarg>
#include <string>

#include "display/displaystate.h"
#include "display/readifilei.h"
#include "display/resultsscanner.h"
#include "platform/memory.h"

// What a stage hands back: go on with the next stage, or end the call.
// Between the pieces of a stage only: kReadCut, the text ended inside the
// piece just read; kReadBadValue, the piece holds a model value that cannot
// be shown (its refusal text in badtext).
enum : int { kReadGoOn = -1, kReadCut = -2, kReadBadValue = -3 };

struct ResultsReader : ResultsScanner {
  ResultsReader(DisplayWindowState& win, const ResultsReadContext& c, const unsigned char* data, int nbytes);

  DisplayWindowState& w;
  const ResultsReadContext& ctx;
  bool refused = false;  // a refusal ended the call: nothing read stays
  bool cut = false;      // the text ended inside an iteration block, or one holds a model value that
                         // cannot be shown: the blocks before it stay
  std::string badtext;   // the refusal of that model value
  bool unfinished = false;  // cross-borehole: the closing part is missing or cut short
  bool datapart = true;  // still in the data part (a refusal there gives the window the focus back)
  int localabserror = 0, localresvalues = 0;
  int& abserror;
  int& resvalues;

  // Data-part values kept between the stages.
  bool noresults = false;  // the file has no inversion results: no closing sections are read
  int filearray = 0; // the array as the file states it (a Wenner Beta set stays 2 in its rows)
  int half = 0;      // general array: half-size model blocks
  float amin = 0;    // surface arrays: smallest spacing, metres
  int lastiteration = 0;  // iteration blocks of the first series read whole (before the cut to itslots)
  int lastsection = 0;    // sections of the later series read whole (before the cut to itslots)

  // Per-call work arrays, sized once mdata is known (n = mdata + 1).
  plat::WorkBuffer<int> index4;      // 4 n
  plat::WorkBuffer<int> perm, permtmp;
  plat::WorkBuffer<float> datx, data;  // datum x and spacing, metres
  plat::WorkBuffer<float> key4;      // 4 n: the temporary depth key
  plat::WorkBuffer<float> ftmp, elx, elz;  // n x max(maxseries, 4): scratch and the electrode list
  float doitable[150] = {};
  bool allocwork();

  // Scanners on the image: those of ResultsScanner, and
  // tests the next line: consumed when test(line) holds, else the cursor
  // goes back to where it was.
  template <class Test>
  bool testline(Test test, int max, std::string* got = nullptr) {
    const int start = cur;
    const std::string l = line(max);
    if (got) *got = l;
    if (test(l)) return true;
    cur = start;
    return false;
  }

  // Progress lines.
  void showat(int x, const std::string& text);
  void show(const std::string& text) { showat(8, text); }
  void newline() { w.texty += w.lineh + 1; }

  // A message box (with a beep first when beep is set) ending the call as a
  // refusal; returns result.
  int refuse(int result, bool beep, const std::string& text, const char* caption, unsigned icon);
  // A count beyond an array of the window, refused like a damaged file
  // ("File Format Error", result 0).
  int toomany(const char* what, int count, int limit);
  // The green completion line (each line of text on a row of its own), the
  // text colour set back to black after it.
  void showgreen(const std::string& text);
  // The completion line of a file whose closing sections are missing or cut
  // short: where the run that wrote it ended, and for a sequential file
  // which iterations of each series are shown.
  std::string unfinishedline() const;
  // The text ended inside iteration block `inside` (0: in the header of the
  // results, before the first block; w.niter: the complete blocks kept):
  // the message box, the closing sections left at their defaults, and the
  // end of the call (result 0). section: `inside` is a section of the later
  // series of a sequential file (w.nit2: its complete sections kept).
  int cutinside(int inside, bool section = false);
  // Iteration block `inside` holds a model value that cannot be shown
  // (badtext; w.niter: the complete blocks kept): when complete blocks are
  // kept it ends the call as a cut there does, with its own message box;
  // without them the whole file is refused with badtext (result 1) as a
  // damaged one. section as for cutinside.
  int badinside(int inside, bool section = false);
  // The end of a call at a cut or an invalid block: the closing sections
  // left at their defaults. Result 0.
  int keepbefore();
  // The text ended after the last iteration block, inside or before the
  // closing sections: whatever they filled goes back, and the completion
  // line says where the run that wrote the file ended. Result 0.
  int cuttrailer();
};

// Offset in the iteration stores of block (or datum) b (1-based), kept
// iteration k (1-based) and time series t (from 0).
inline size_t iterstore(const DisplayWindowState& w, int b, int k, int t) {
  return static_cast<size_t>(int64_t{b - 1} + int64_t{w.maxdata} * (k - 1) + int64_t{w.itslots} * w.maxdata * t);
}

// A time-lapse file inverted simultaneously (every row carries each series)
// or sequentially (the later series in sections after the first's blocks).
inline bool simultaneous(const DisplayWindowState& w) { return w.ntimes >= 2 && w.seqinv == 0; }
inline bool sequential(const DisplayWindowState& w) { return w.ntimes >= 2 && w.seqinv == 1; }

// The line starts with key.
inline bool startswith(const std::string& l, const char* key) { return l.rfind(key, 0) == 0; }

// Stages, in file order; each returns kReadGoOn or the call's result.
int readdatapart(ResultsReader& r);       // title to the last datum row
int readlevels(ResultsReader& r);         // electrode numbers, pseudodepths, levels
int readiterations(ResultsReader& r);     // header, iteration blocks and sequential sections
int readclosing(ResultsReader& r);        // closing sections and the completion line
int readborehole(ResultsReader& r);       // the whole rest of a cross-borehole file
// Pieces the cross-borehole stage shares: the block-sensitivity table when
// a "B" is among the next four bytes, and the beep with the green
// completion line.
void readsensitivitytable(ResultsReader& r);
void finishread(ResultsReader& r, const char* text);
// The refusal of a data part the text ends inside, at datum row i (0-based) or after it.
int cutdatum(ResultsReader& r, int i);
// The fields of the closing sections as a file without them leaves them.
void closingdefaults(DisplayWindowState& w);

// The longest line of the results part.
constexpr int kResultsLine = 198;