// readifilei: the results-file reader of the display window. A whole
// inversion results file in, the window's "read" fields out, with one
// progress line drawn per step.
//
// Progress lines are drawn into ctx.hdc at x = 8 (remote-electrode and
// geometric-factor lines at x = 10) from w.texty down, w.texty growing by
// w.lineh + 1 per line. Problems are reported in message boxes owned by
// ctx.window. Every refusal leaves nothing read: w.mdata, the model size
// (w.geom.nlayers, w.geom.nblocks) and w.niter are 0 afterwards.
//
// A file cut short (a kill or a full disk during a run) is read as far as
// it is whole: a text that ends inside the data part is refused; one that
// ends inside an iteration block keeps the blocks before it (w.niter of
// them, the model size 0 when there is none) and says where the file ends
// in one message box; one that ends after the blocks, without or inside
// its closing sections, shows none of those sections and says in the
// completion line after which iteration the run that wrote it ended.
#pragma once

#include <cstdint>

#include "display/displaystate.h"
#include "platform/types.h"

struct ResultsReadContext {
  plat::Window window = nullptr;  // owner of the message boxes; gets the focus back after a data error
  plat::Dc hdc = nullptr;         // where the progress lines are drawn
  int* abserror = nullptr;        // program-wide: 1 when the misfits are not RMS of log differences
  int* resvalues = nullptr;       // program-wide: 1 when the inversion used resistance values
};

// Reads the file named w.resultsname into w (committed). Result: 1 for the
// failures the user is told are errors of the file or the disk (a file that
// cannot be opened or read whole, a bad unit spacing, a datum count out of
// range, a damaged datum row, a duplicate datum, a bad model value); 0
// otherwise, also after a complete read. The caller also checks w.mdata and
// w.geom.nblocks, which are 0 after every refusal.
int readifilei(DisplayWindowState& w, const ResultsReadContext& ctx);
// The same on a file image already in memory (size bytes; the name in
// w.resultsname is only shown).
int readifileibytes(DisplayWindowState& w, const ResultsReadContext& ctx, const unsigned char* data,
                    int64_t size);

// The smallest results file the reader scans, in bytes.
constexpr int kMinResultsFileSize = 500;
