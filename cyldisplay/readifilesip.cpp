// readifilesip: loading the results file, the scanners and messages of a
// call, and the order of its stages.
#include "cyldisplay/readifilesip.h"

#include <algorithm>
#include <vector>

#include "cyldisplay/sipreader.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "platform/dialogs.h"
#include "platform/draw.h"

// Must run after w.mdata has been read, since each work array is sized from it, with one entry to
// spare. ftmp must hold the widest table: with 100 datum points and a largest capacity of 16, that
// is 101 * 16 = 1616 values. The chain stops at the first allocation that fails and gives false.
bool SipReader::allocwork() {
  const size_t n = static_cast<size_t>(w.mdata) + 1;
  const size_t wide = n * static_cast<size_t>(std::max({4, w.cap.maxtimes, w.cap.maxfreq}));
  return datx.allocate(n, true) && data.allocate(n, true) && perm.allocate(n, true) && itmp.allocate(n, true) &&
         ftmp.allocate(wide, true) && key.allocate(n, true) && key2.allocate(n, true) &&
         elx.allocate(4 * n, true) && elz.allocate(4 * n, true) && origin.allocate(n, true);
}

// Lets a caller test for an optional block by its first letters. Putting cur back means that a
// block that is absent costs nothing and the next stage reads the same line again.
std::string SipReader::peek(int max) {
  const int start = cur;
  std::string l = line(max);
  cur = start;
  return l;
}

void SipReader::showat(int x, const std::string& text) {
  if (ctx.hdc) plat::textout(ctx.hdc, x, w.texty, text.c_str());
  newline();
}

// Leaves out the newline, so the rows of a long table are drawn over each other on one line. The
// caller ends the table with a single newline().
void SipReader::overwrite(const std::string& text) {
  if (ctx.hdc) plat::textout(ctx.hdc, 8, w.texty, text.c_str());
}

// Hands result straight back so that a stage can return the call itself. The refused flag is
// needed beside it because some refusals give 0, the same result as a complete read.
int SipReader::refuse(int result, bool beep, const std::string& text, const char* caption, unsigned icon) {
  refusalbox(ctx.window, beep, text, caption, icon);
  refused = true;
  return result;
}

int SipReader::toomany(const char* what, int count, int limit) {
  return refuse(1, true, toomanytext(what, count, limit), "File Format Error", plat::kMbIconWarning);
}

// The caller must have set w.nitfile to the complete iterations before this. The result is 0
// because what came before the cut stays usable.
int SipReader::cutinside(int inside, bool section) {
  if (section) sectioncutbox(ctx.window, inside, w.nitfile, w.seqiter);
  else cutbox(ctx.window, inside);
  // Without a complete block there is no model to show.
  if (w.nitfile == 0) w.nblocks = 0;
  cut = true;
  return 0;
}

// r.badtext must be filled before the call. It is the whole message when no iteration is complete;
// otherwise the bad value is treated like a cut and the earlier iterations stay.
int SipReader::badinside(int inside, bool section) {
  if (w.nitfile == 0) return refuse(1, true, badtext, "File Format Error", plat::kMbIconWarning);
  if (section) sectionbadvaluebox(ctx.window, inside, w.nitfile, w.seqiter);
  else badvaluebox(ctx.window, inside);
  cut = true;
  return 0;
}

namespace {

constexpr unsigned kWarn = plat::kMbIconWarning;

// Nothing of a refused data part is kept for display.
void nothingread(CylDisplayState& w) {
  w.mdata = 0;
  w.iss = 0;
  w.nlevels = 0;
  w.ntopo = 0;
  w.nlayers = 0;
  w.nblocks = 0;
  w.nitfile = 0;
}

void startvalues(CylDisplayState& w, const CylReadContext& ctx) {
  w.sipform = 0;
  w.iptype = 0;
  w.ipflag = 0;
  if (ctx.resistflag) *ctx.resistflag = 0;
  w.sensflag = 0;
  w.cylflag = 0;
  w.cylelec = 0;
  // readtimes leaves ntime alone when the file has no time block, so a single series has to be the
  // starting value.
  w.ntime = 1;
  w.boreflag = 0;
  w.nlayers = w.nblocks = w.nitfile = 0;
  w.ntopo = w.topotype = w.topomethod = 0;
}

int sizerefusal(CylDisplayState& w, const CylReadContext& ctx, int64_t size, bool nobuffer) {
  msgbeep();
  std::string text = strf("Size of file is %d.\nPlease check the format of this file with\n a text editor!. It does "
                          "not follow the format this\nprogram requires.",
                          static_cast<int>(std::min<int64_t>(size, INT32_MAX)));
  if (nobuffer) text += "\nError in allocating memory.";
  plat::messagebox(ctx.window, text.c_str(), "File Format Error", plat::kMbOk | kWarn);
  nothingread(w);
  return 0;
}

// Runs the stages in file order, each only while the one before gave kSipGoOn.
int readimage(CylDisplayState& w, const CylReadContext& ctx, const unsigned char* data, int end) {
  SipReader r(w, ctx, data, end);
  int rc = readsipdata(r);
  if (rc == kSipGoOn && w.earray == 12) {
    // Cross-borehole files have a branch of their own, to its own closing line.
    rc = readsipborehole(r);
    // A refusal after datapart is cleared keeps the data: the borehole branch clears it once the
    // rows and the five numbers behind them are read.
    if (r.refused && r.datapart) nothingread(w);
    return rc;
  }
  if (rc == kSipGoOn) rc = preparesipdata(r);
  if (rc == kSipGoOn) rc = readsipresults(r);
  if (rc == kSipGoOn && r.results) rc = readsiptrailer(r);
  if (r.refused) {
    if (r.datapart) nothingread(w);
    return rc;
  }
  // A cut has already been reported in its own box, so no completion line follows.
  if (r.cut) return rc;
  if (rc == kSipGoOn) rc = 0;
  msgbeep();
  const char* completed = "Reading of file has been completed.";
  std::string done = completed;
  if (r.unfinished)
    done = r.sequential() ? unfinishedsequentialtext(completed, r.lastiteration, r.lastsection, w.nitfile, w.seqiter)
                          : unfinishedtext(completed, r.lastiteration);
  if (ctx.hdc) plat::settextcolor(ctx.hdc, plat::rgb(0, 255, 0));
  for (const std::string& l : textlines(done)) r.show(l);
  if (ctx.hdc) plat::settextcolor(ctx.hdc, plat::kBlack);
  return rc;
}

}  // namespace

int readifilesipbytes(CylDisplayState& w, const CylReadContext& ctx, const unsigned char* data, int64_t size) {
  startvalues(w, ctx);
  if (size < kMinSipResultsSize || size > INT32_MAX - 8) return sizerefusal(w, ctx, size, false);
  return readimage(w, ctx, data, static_cast<int>(size));
}

int readifilesip(CylDisplayState& w, const CylReadContext& ctx) {
  startvalues(w, ctx);
  // Read only: a results file the user may not change can still be shown.
  std::vector<unsigned char> image;
  int end = 0;
  int64_t filesize = -1;
  const int got = readwholefile(w.resfile, image, end, filesize);
  const std::string cannotread = strf("There is a problem in reading the file\n%s.\nPlease check your disk.", w.resfile);
  if (got == 1) {
    plat::messagebox(ctx.window, cannotread.c_str(), "File Error", plat::kMbOk | kWarn);
    nothingread(w);
    return 1;
  }
  // The size test comes before the general failure test, so a file that is too small is never
  // reported as a memory problem.
  if (filesize >= 0 && filesize < kMinSipResultsSize) return sizerefusal(w, ctx, filesize, false);
  if (got != 0) return sizerefusal(w, ctx, filesize < 0 ? 0 : filesize, true);
  if (end < filesize) {
    // A short read leaves a hole that must not be scanned as text.
    plat::messagebox(ctx.window, cannotread.c_str(), "File Error", plat::kMbOk | kWarn);
    nothingread(w);
    return 1;
  }
  return readimage(w, ctx, image.data(), end);
}
