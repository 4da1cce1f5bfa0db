// kalv5w, the survey data file reader: opening and reading the file, the reset of a read and the order of its stages.
#include <cstring>
#include <memory>
#include <vector>

#include "data/readstate.h"
#include "data/textscan.h"
#include "platform/dialogs.h"

std::string sorteddatapath;

namespace {

// What every read starts from: an empty data set, whatever the file or the
// read before it held (a set of another kind, a rejected file, a trim).
void resetread(ReadState& r) {
  clearsurvey(r.s);
  r.s.c1sorted = 1;
  r.set.invvariable = 0;
  r.result = 0;
}

// The stages of a read in their order; a stage that ends the read returns
// false, and a rejected set leaves mdata 0.
void runstages(ReadState& r) {
  SurveyData& s = r.s;
  if (!readheader(r) || !readipblock(r) || !allocwork(r)) {
    s.mdata = 0;
    return;
  }
  if (s.earray == kCrossBorehole) {
    if (!readboreholes(r)) s.mdata = 0;
    return;
  }
  if (!readoptblocks(r) || !readdatalines(r)) {
    s.mdata = 0;
    return;
  }
  const bool general = s.earray == kGeneralArray;
  if (general) {
    // Merged repeats and dropped small signals may leave too few data, or
    // a series without a reading.
    if (!electrodetable(r) || !generalfactors(r) || !enoughdata(r) || !seriesreadings(r)) {
      s.mdata = 0;
      return;
    }
    generallevelsort(r);
    r.result = 1;
    electrodeindices(r);
    electrodetopography(r);
  }
  // A water layer, a datum's electrodes or the remote electrodes that
  // cannot be modelled refuse the set.
  if (!readsections(r) || (!general && !(spacingchecks(r) && datumplaces(r) && ipzeroreadings(r))) ||
      !remotecheck(r)) {
    s.mdata = 0;
    r.result = 0;
    return;
  }
  if (!general && !standardlevelsort(r)) {
    s.mdata = 0;
    return;
  }
  // The water under the electrodes, now that the line's electrodes are counted.
  if (!waterdepths(r)) {
    s.mdata = 0;
    r.result = 0;
    return;
  }
  if (!general) {
    r.result = 1;
    repeatedpoints(r);
    // Merged repeats may leave too few data, a series without a reading,
    // or an IP value beside a reading of 0: refused as a short file is.
    if (!enoughdata(r) || !seriesreadings(r) || !ipzeromerged(r)) {
      s.mdata = 0;
      r.result = 0;
      return;
    }
    firstelectrode(r);
  }
  finishread(r);
}

// Reads a file held in memory; name is the path shown in messages.
int readbuffer(ReadState& r, const unsigned char* data, int64_t size, const char* name) {
  if (size < kMinDataFileSize || data == nullptr) {
    r.ui.beep();
    if (r.batch)
      redlines(r, {"Please check the format of this file with a text editor!",
                   "It does not follow the format this program requires."});
    else
      readerbox(r,
                strf("Error in checking size of file %s.\nSize of file is %lld!\nPlease check the format of this "
                     "file with\n a text editor!. It does not follow the format this\nprogram requires.",
                     name, static_cast<long long>(size)),
                "File Format Error", plat::kMbOk | plat::kMbIconWarning);
    r.s.mdata = 0;
  } else {
    r.buf = data;
    r.end = static_cast<int>(size);
    r.cur = 0;
    runstages(r);
  }
  commonexit(r);
  return r.result;
}

// The reader's user interface: the caller's, or the platform on the owner window.
struct UiChoice {
  std::unique_ptr<PlatformReaderUi> own;
  ReaderUi* ui;
  explicit UiChoice(ReadContext& ctx) : ui(ctx.ui) {
    if (!ui) {
      own = std::make_unique<PlatformReaderUi>(ctx.owner, ctx.dc);
      ui = own.get();
    }
  }
};

}  // namespace

int kalv5wbuffer(const unsigned char* data, int64_t size, ReadContext& ctx) {
  UiChoice choice(ctx);
  ReadState r(ctx, *choice.ui);
  resetread(r);
  // The cursor is a 32-bit position: larger buffers are taken as unreadable.
  if (size > INT32_MAX - 8) size = -1;
  return readbuffer(r, data, size, "");
}

int kalv5w(const char* path, ReadContext& ctx) {
  UiChoice choice(ctx);
  ReadState r(ctx, *choice.ui);
  resetread(r);
  std::vector<unsigned char> buf;
  int end = 0;
  int64_t filesize = -1;
  const int got = readwholefile(path ? path : "", buf, end, filesize);
  if (got == 1) {
    if (r.batch)
      redlines(r, {strf("There is a problem in reading the file %s.", path ? path : ""),
                   "Please check your batch parameter file.", "The batch file routine will skip this file."});
    else
      readerbox(r, strf("There is a problem in reading the file\n%s.\nPlease check your disk.", path ? path : ""),
                "File Error", plat::kMbOk | plat::kMbIconWarning);
    r.s.mdata = 0;
    commonexit(r);
    return r.result;
  }
  // A file whose size is unknown (or too large to scan) is refused with the size message.
  const int64_t size = got == 0 ? filesize : -1;
  if (size < kMinDataFileSize) return readbuffer(r, nullptr, size, path ? path : "");
  // The bytes actually read are the end of the buffer for every scanner.
  r.buf = buf.data();
  r.end = end;
  r.cur = 0;
  runstages(r);
  commonexit(r);
  return r.result;
}
