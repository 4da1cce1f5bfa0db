// The state of one call of readifilesip, shared by its stages (cyldisplay/
// only): the file image with its cursor, the scanners, the progress lines,
// the message boxes and the per-call work arrays.
#pragma once

#include <string>

#include "cyldisplay/readifilesip.h"
#include "display/resultsscanner.h"
#include "platform/memory.h"

// What a stage hands back: go on with the next stage, or end the call.
// Between the pieces of a stage only: kSipCut, the text ended inside the
// piece just read; kSipBadValue, the piece holds a model value that cannot
// be shown (its refusal text in badtext).
enum : int { kSipGoOn = -1, kSipCut = -2, kSipBadValue = -3 };

struct SipReader : ResultsScanner {
  SipReader(CylDisplayState& win, const CylReadContext& c, const unsigned char* data, int nbytes)
      : ResultsScanner(data, nbytes), w(win), ctx(c) {}

  CylDisplayState& w;
  const CylReadContext& ctx;
  bool refused = false;  // a refusal ended the call
  bool datapart = true;  // still in the data part: a refusal there leaves no data
  float amin = 0;        // surface arrays: smallest spacing, metres
  bool rowsn = false;    // the data rows carry an n factor (so do the rows of calculated data)
  bool results = false;  // the file has inversion results: the trailer follows them
  bool cut = false;      // the text ended inside an iteration block, or one holds a model value that
                         // cannot be shown: the blocks before it stay
  std::string badtext;   // the refusal of that model value
  bool unfinished = false;  // the closing sections are missing or cut short (none of them is shown)
  int lastiteration = 0;    // iteration blocks of the first series read whole (before the cut to itercap)
  int lastsection = 0;      // sections of the later series read whole (before the cut to itercap)
  // A time-lapse file inverted sequentially: the later series in sections after the first's blocks.
  bool sequential() const { return w.ntime >= 2 && w.timeinv == 1; }

  // Per-call work arrays, sized once mdata is known (n = mdata + 1).
  plat::WorkBuffer<float> datx, data;  // datum position x and spacing a, metres
  plat::WorkBuffer<int> perm, itmp;
  plat::WorkBuffer<float> ftmp;        // n x max(4, ntime, nfreq) scratch
  plat::WorkBuffer<float> key, key2;   // n: sort keys
  plat::WorkBuffer<float> elx, elz;    // 4 n: the general array's electrode list
  plat::WorkBuffer<int> origin;        // n: the file position (0-based) of the datum now at each entry
  bool allocwork();

  // Scanners on the image: those of ResultsScanner, and peek.
  static constexpr int kResultsLine = 198;  // longest line of the results and trailer sections
  std::string peek(int max);           // readline, then the cursor back
  // The program-wide flag: resistance values were used in the inversion.
  bool resistance() const { return ctx.resistflag && *ctx.resistflag; }

  // Progress lines.
  void showat(int x, const std::string& text);
  void show(const std::string& text) { showat(8, text); }
  void overwrite(const std::string& text);  // drawn at texty without advancing
  void newline() { w.texty += w.lineh + 1; }

  // A message box (with a beep first when beep is set) ending the call;
  // returns result.
  int refuse(int result, bool beep, const std::string& text, const char* caption, unsigned icon);
  // The refusal of a count beyond a capacity: "File Format Error", result 1.
  int toomany(const char* what, int count, int limit);
  // The text ended inside iteration block `inside` (0: in the header of
  // the results, before the first block; w.nitfile: the complete blocks
  // kept): the message box and the end of the call (result 0). section:
  // `inside` is a section of the later series of a sequential file
  // (w.seqiter: its complete sections kept).
  int cutinside(int inside, bool section = false);
  // Iteration block `inside` holds a model value that cannot be shown
  // (badtext; w.nitfile: the complete blocks kept): when complete blocks
  // are kept it ends the call as a cut there does, with its own message
  // box; without them the whole file is refused with badtext (result 1) as
  // a damaged one. section as for cutinside.
  int badinside(int inside, bool section = false);
};

// Entry of block (or datum) b (1-based), iteration it (1-based) and series k of the iteration stores.
size_t iterentry(const CylDisplayState& w, int b, int it, int k);
// Recomputed RMS errors of iteration it (kept) and series k: of the
// resistivities in percent (log differences; the first series counts a
// zero against a non-zero value, later series do not), of the IP values.
float resistivityrms(const CylDisplayState& w, int it, int k);
float iprmsof(const CylDisplayState& w, int it, int k);

// Stages, in file order; each returns kSipGoOn or the call's result.
int readsipdata(SipReader& r);    // title to the last datum row
int preparesipdata(SipReader& r); // positions, pseudodepths, levels, electrodes
int readsipresults(SipReader& r); // header, iteration blocks, time-lapse series
int readsiptrailer(SipReader& r); // topography, fixed regions, water layer, sensitivities
int readsipborehole(SipReader& r); // cross-borehole files: layout, data, blocks, iterations, to the end
// The refusal of a data part the text ends inside, at datum row i (0-based) or after it.
int cutdatum(SipReader& r, int i);
// The block-sensitivity section at the cursor (the caller found its B).
void readsensitivities(SipReader& r);
