// Text of the inversion results file: lines ending in CR LF, built in memory
// and appended to the file in one write, and the row pieces that every
// writer of iteration blocks shares.
#pragma once

#include <cstddef>
#include <string>

// A piece of the results file under construction.
class ResultsText {
 public:
  // Formats as printf does and appends the result with every "\n" stored as
  // CR LF, the line end of the results file.
  void put(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// Puts one value of a model or data block with format, a printf format
// holding one fixed-point conversion (such as "%10.3f", " %.2f\n"), by the
// rule of fixedvalue (data/fixedvalue.h): a positive value that the fixed
// form would show as nothing but zeros goes in the exponent form of the same
// width, every other value exactly as the fixed form writes it.
void putfixed(ResultsText& t, const char* format, double v);

// What appendresults does with the file, and leaves when a write fails part-way.
enum class AppendRule {
  newfile,      // the text starts the file anew (the data part with the header): it is written
                // to a work file beside path, ".<name>.<k>.part", which takes the place of path
                // only with the first whole block appended to it, so that a run stopped, failed
                // or killed before its first iteration leaves any older file of that name as it was
  keepwritten,  // appended; the bytes that reached the file stay (the trailer)
  wholeblock,   // appended; the file is cut back to its length before the call (iteration blocks)
};

// Writes text to the file at path as rule says, in one write, and flushes it
// to the disk. While the data part of path waits in its work file, the other
// rules append to the work file, and the first whole block then renames it
// over path (with the mode of the file it replaces). Result: 0 when all of it
// was written; 1 when the file cannot be opened or a write, the flush or the
// replacement failed.
int appendresults(const char* path, const std::string& text, AppendRule rule);

// The end of a run that wrote to path: a work file still waiting for its
// first block (the run wrote none) is removed, and path stays as it was.
void dropunfinishedresults(const std::string& path);

// The head of layer `layer` (1-based) of a model block: "LAYER %d\n", then
// "%d, " with its block count and "%10.4f\n" with the depth of its bottom in
// the file's length unit, or "\n" for the last layer.
void putlayerhead(ResultsText& t, int layer, int nlayers, int nblocks, float depth);

// Position columns of a standard-array datum: the mid-point x and the spacing
// a (file unit) with "%11.5f, %11.5f, " in a data part (datapart) or
// "%8.2f, %8.2f, " in a block, then, for arrays with an n factor, n with
// "%.5f, " (fivedecimals) or "%.4f, ". firstelec is 1-based, spacing in
// unit spacings.
void putposition(ResultsText& t, bool datapart, bool fivedecimals, int earray, float xfirst, float unitspac,
                 int firstelec, int spacing, float n);

struct SurveyData;

// The electrode columns of general-array datum i: "%d " with its electrode
// count, then x and z of C1, C2 (with 4 electrodes), P1 and P2 (with 3 or 4),
// each with "%10.3f " (wide) or "%.3f ". x is xfirst + unitspac x stored x,
// z is unitspac x (zshift + stored z).
void putelectrodes(ResultsText& t, const SurveyData& s, int i, float zshift, bool wide);

// The electrode positions of cross-borehole datum i (0-based) in the file's
// length unit: C1, C2 with four electrodes, P1, P2 with three or four, each
// point "%9.2f  %9.2f " (a data part) or "%8.2f,%8.2f," (the error table
// of a trailer). Positions are held in unit spacings, x from xfirst.
void putdatumelectrodes(ResultsText& t, const SurveyData& s, size_t i, bool commas);
