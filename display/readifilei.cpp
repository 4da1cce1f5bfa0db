// readifilei: loading the results file, the scanners and messages of a call,
// and the order of its stages.
#include "display/readifilei.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/progress.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "display/resultsreader.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/window.h"

// The caller may leave out either result pointer. The reader then uses its own member, so later
// code needs no null test.
ResultsReader::ResultsReader(DisplayWindowState& win, const ResultsReadContext& c, const unsigned char* data_,
                             int nbytes)
    : ResultsScanner(data_, nbytes),
      w(win),
      ctx(c),
      abserror(c.abserror ? *c.abserror : localabserror),
      resvalues(c.resvalues ? *c.resvalues : localresvalues) {}

// The number of time series is not yet known at this point, so the wide arrays are sized for the
// largest number allowed, and for at least 4 columns. With 100 points and maxtimes 1, n is 101 and
// wide is 404. The chain stops at the first allocation that fails.
bool ResultsReader::allocwork() {
  const size_t n = static_cast<size_t>(w.mdata) + 1;
  const size_t wide = n * static_cast<size_t>(std::max(w.cap.maxtimes, 4));
  return index4.allocate(4 * n, true) && perm.allocate(n, true) && permtmp.allocate(n, true) &&
         datx.allocate(n, true) && data.allocate(n, true) && key4.allocate(4 * n, true) &&
         ftmp.allocate(wide, true) && elx.allocate(wide, true) && elz.allocate(wide, true);
}

// Without a device context nothing is drawn, but the line position still moves on.
void ResultsReader::showat(int x, const std::string& text) {
  if (ctx.hdc) plat::textout(ctx.hdc, x, w.texty, text.c_str());
  newline();
}

// Hands back the given result so that a stage can return it directly. The refused flag, not the
// result, makes readimage clear the data, as a refusal may return 0 or 1.
int ResultsReader::refuse(int result, bool beep, const std::string& text, const char* caption, unsigned icon) {
  refusalbox(ctx.window, beep, text, caption, icon);
  refused = true;
  return result;
}

int ResultsReader::toomany(const char* what, int count, int limit) {
  return refuse(0, true, toomanytext(what, count, limit), "File Format Error", plat::kMbIconWarning);
}

void ResultsReader::showgreen(const std::string& text) {
  if (ctx.hdc) plat::settextcolor(ctx.hdc, plat::rgb(0, 255, 0));
  for (const std::string& l : textlines(text)) show(l);
  if (ctx.hdc) plat::settextcolor(ctx.hdc, plat::rgb(0, 0, 0));
}

int ResultsReader::badinside(int inside, bool section) {
  // With no complete iteration there is nothing to fall back on, so the file is refused. Otherwise
  // the iterations before the bad value are kept.
  if (w.niter == 0) return refuse(1, true, badtext, "File Format Error", plat::kMbIconWarning);
  if (section) sectionbadvaluebox(ctx.window, inside, w.niter, w.nit2);
  else badvaluebox(ctx.window, inside);
  return keepbefore();
}

// Unlike badinside, this never refuses the file: with no complete iteration the data part is still
// kept, without model blocks.
int ResultsReader::cutinside(int inside, bool section) {
  if (section) sectioncutbox(ctx.window, inside, w.niter, w.nit2);
  else cutbox(ctx.window, inside);
  return keepbefore();
}

int ResultsReader::keepbefore() {
  // Without a complete block there is no model to show.
  if (w.niter == 0) w.geom.nblocks = 0;
  // A cross-borehole file's topography belongs to its data part.
  if (w.earray != kCrossBorehole && w.earray != 13) closingdefaults(w);
  cut = true;
  // Returning 0 instead of kReadGoOn keeps readimage from running the later stages, while refused
  // stays as it was.
  return 0;
}

std::string ResultsReader::unfinishedline() const {
  const char* done = "Reading of file has been completed.";
  if (!sequential(w)) return unfinishedtext(done, lastiteration);
  return unfinishedsequentialtext(done, lastiteration, lastsection, w.niter, w.nit2);
}

int ResultsReader::cuttrailer() {
  // The closing part could not be read in full, so its fields get their defaults before the
  // reading is finished as usual.
  closingdefaults(w);
  finishread(*this, unfinishedline().c_str());
  return 0;
}

namespace {

constexpr unsigned kWarn = plat::kMbIconWarning;

int readimage(DisplayWindowState& w, const ResultsReadContext& ctx, const unsigned char* data, int end) {
  ResultsReader r(w, ctx, data, end);
  int rc = readdatapart(r);
  // If the head was refused, earray may still be that of an earlier file, so it is used only
  // together with rc.
  const bool borehole = w.earray == 12 || w.earray == 13;
  if (rc == kReadGoOn && borehole) {
    rc = readborehole(r);  // reads the rest of the file in its own layout
  } else {
    if (rc == kReadGoOn) rc = readlevels(r);
    if (rc == kReadGoOn) rc = readiterations(r);
    if (rc == kReadGoOn) rc = readclosing(r);
  }
  // kReadGoOn is a signal between the stages. The caller gets 0 for a complete reading.
  if (rc == kReadGoOn) rc = 0;
  if (r.refused && r.datapart && ctx.window) plat::setfocus(ctx.window);
  if (r.refused) {
    // Nothing of a refused file is kept for display.
    w.mdata = 0;
    w.geom.nlayers = 0;
    w.geom.nblocks = 0;
    w.niter = 0;
    w.tflag = w.topomethod = w.ntopo = 0;
  }
  return rc;
}

// Values the reader sets before it reads anything.
void startvalues(DisplayWindowState& w, const ResultsReadContext& ctx) {
  // A file without a time-series block has one series, and readtimes relies on finding this value.
  w.ntimes = 1;
  if (ctx.resvalues) *ctx.resvalues = 0;
  if (ctx.abserror) *ctx.abserror = 0;
  w.senspresent = 0;
  w.iptype = 0;
  w.globalflag = 0;
  w.abovewater = 0;
  w.btopotype = 0;
  w.tflag = 0;
  w.ntopo = 0;
  w.topoc1 = w.topoc2 = w.topoc3 = 0;
}

void nothingread(DisplayWindowState& w) {
  w.mdata = 0;
  w.geom.nlayers = 0;
  w.geom.nblocks = 0;
  w.niter = 0;
}

}  // namespace

int readifileibytes(DisplayWindowState& w, const ResultsReadContext& ctx, const unsigned char* data, int64_t size) {
  startvalues(w, ctx);
  // The upper limit makes the later cast to int lossless. The data pointer is not used when the
  // size is refused, so it may then be null.
  if (size < kMinResultsFileSize || size > INT32_MAX - 8) {
    plat::messagebox(ctx.window,
                     strf("Error in checking size of file\n%s.\nSize of file is %d!\nPlease check the format of "
                          "this file with\n a text editor!. It does not follow the format this\nprogram requires.",
                          w.resultsname, static_cast<int>(std::min<int64_t>(size, INT32_MAX)))
                         .c_str(),
                     "File Format Error", plat::kMbOk | kWarn);
    nothingread(w);
    return 0;
  }
  return readimage(w, ctx, data, static_cast<int>(size));
}

int readifilei(DisplayWindowState& w, const ResultsReadContext& ctx) {
  startvalues(w, ctx);
  std::vector<unsigned char> image;
  int end = 0;
  int64_t filesize = -1;
  const int got = readwholefile(w.resultsname, image, end, filesize);
  const std::string cannotread =
      strf("There is a problem in reading the file\n%s.\nPlease check your disk.", w.resultsname);
  // The order of these tests matters: a failed read first, then a size that is too small or
  // unknown, then a failed allocation, and last a short read. The image is scanned only when all
  // four have passed.
  if (got == 1) {
    plat::messagebox(ctx.window, cannotread.c_str(), "File Error", plat::kMbOk | kWarn);
    nothingread(w);
    return 1;
  }
  if (filesize < kMinResultsFileSize) {
    // Too small, or a size that could not be taken.
    return readifileibytes(w, ctx, nullptr, filesize < 0 ? 0 : filesize);
  }
  if (got != 0) {
    msgbeep();
    plat::messagebox(ctx.window, strf("Error in allocating memory of %d bytes.", static_cast<int>(filesize)).c_str(),
                     "File Format Error", plat::kMbOk | kWarn);
    nothingread(w);
    return 0;
  }
  if (end < filesize) {
    // A short read leaves a hole that must not be scanned as text.
    plat::messagebox(ctx.window, cannotread.c_str(), "File Error", plat::kMbOk | kWarn);
    nothingread(w);
    return 1;
  }
  // The image vector owns the bytes and stays alive until readimage has returned.
  return readimage(w, ctx, image.data(), end);
}
