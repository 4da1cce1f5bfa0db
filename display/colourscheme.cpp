// The colour commands of the Display Sections Window (default, reverse,
// customise, read scheme, colour or black-and-white display) and the colour
// scheme file.
#include "display/colourscheme.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "data/colourtable.h"
#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"
#include "settings/displaysettings.h"

namespace {

constexpr int kColourFilter = 10;  // "Colour Files (*.col)" in the shared file-type table
constexpr unsigned kInfo = plat::kMbOk | plat::kMbIconInformation;

// Shifts the value out low byte first, so the file does not depend on the machine's byte order: 16
// is written as the bytes 10 00 00 00 in hex.
void putle32(std::string& out, uint32_t v) {
  for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFF);
}
// Each byte is widened to an unsigned 32-bit value before its shift, so a top byte of 128 or more
// cannot run into the sign bit of an int. The caller guarantees four readable bytes at p.
uint32_t getle32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// No class tool selected: the stock black pen and white brush.
void selectstock(plat::Dc hdc) {
  // Run before deletetools, because a pen or brush must not be deleted while it is still selected
  // into a device context.
  plat::selectobject(hdc, plat::stockpen(plat::StockPen::black));
  plat::selectobject(hdc, plat::stockbrush(plat::StockBrush::white));
}

// A new window palette from entries (32), selected and realised.
void replacepalette(const ColourWindow& w, plat::Dc hdc, const uint32_t* entries) {
  plat::Colour colours[kToolCount];
  // The mask drops the top byte, so only the 0x00BBGGRR part of a table entry reaches the palette.
  for (int i = 0; i < kToolCount; ++i) colours[i] = entries[i] & 0x00FFFFFF;
  // Selecting the shared palette takes the window's own one out of hdc, so that the next line can
  // delete it.
  if (dispset.hpalette) plat::selectpalette(hdc, dispset.hpalette);
  if (*w.palette) plat::deleteobject(*w.palette);
  *w.palette = plat::createpalette(colours, kToolCount);
  // After a failed creation *w.palette is null and hdc keeps the palette it has; reversecolours
  // tests for that null before it reads old entries.
  if (*w.palette) selectownpalette(hdc, *w.palette, dispset);
}

// The class brushes and pens of the colour table again; white entries
// become (250, 250, 250) in the palette when substitute is set.
void refreshpalette(const ColourWindow& w, plat::Dc hdc, bool substitute) {
  // The order matters: stock tools in, class tools deleted, palette exchanged, and only then new
  // solid tools made.
  selectstock(hdc);
  deletetools(hdc, dispset, dispset.brushes, dispset.pens, nullptr);
  uint32_t entries[kToolCount];
  for (int i = 0; i < kToolCount; ++i) {
    // The substitution works on this copy. A white 0x00FFFFFF goes into the palette as 0x00FAFAFA,
    // while dispset.colourtable keeps the true white and a saved scheme file still holds it.
    entries[i] = dispset.colourtable[i];
    if (substitute && (entries[i] & 0x00FFFFFF) == 0x00FFFFFF) entries[i] = plat::rgb(250, 250, 250);
  }
  replacepalette(w, hdc, entries);
  makesolidtools(dispset.brushes, dispset.pens);
}

// Draws a column of squares, square i filled with class brush i. x0 serves as both the left edge
// and the first top: with x0 20, step 25 and size 20, the 17 squares start at y 20, 45 and so on
// to 420. A step equal to the size makes them touch.
void swatches(plat::Dc hdc, int count, int x0, int step, int size, int framepen) {
  for (int i = 0; i < count; ++i) {
    plat::selectobject(hdc, dispset.brushes[i]);
    plat::selectobject(hdc, dispset.pens[framepen]);
    const int top = x0 + step * i;
    plat::rectangle(hdc, x0, top, x0 + size, top + size);
  }
  selectstock(hdc);
}

// Builds the path of a file in the data folder and cuts the name off again; the result is the
// folder handed to the save dialog.
std::string datafolder() {
  const std::string p = datafilepath("colour.col");
  return splitpath(p).folder;
}

// The table is filled first because refreshpalette copies its entries from there. readcolours also
// comes here when its file cannot be opened.
void defaultcolours(const ColourWindow& w, plat::Window hwnd, plat::Dc hdc) {
  setcoltab(dispset.colourtable);
  refreshpalette(w, hdc, true);
  plat::messagebox(hwnd, "The default colour scheme has been restored.", "Colour scheme", kInfo);
}

void readcolours(const ColourWindow& w, plat::Window hwnd, plat::Dc hdc) {
  std::string file = datafilepath("*.col"), title = "Read colour scheme file";
  if (!openfiledlg(hwnd, file, title, kColourFilter)) return;
  const std::string path = getfilename();
  const int rc = readcolourscheme(path, dispset.colourtable);
  if (rc == 1) {
    plat::messagebox(hwnd,
                     strf("I cannot find the color scheme file\n%s.\nThe default colour scheme will be used.",
                          path.c_str())
                         .c_str(),
                     "Colour scheme file", kInfo);
    // A file that cannot be opened costs the user the present scheme, as the defaults overwrite
    // the table. A file of the wrong format (rc 2) leaves the table as it was.
    defaultcolours(w, hwnd, hdc);
    return;
  }
  // Also runs for rc 2, where it rebuilds palette and tools from the unchanged table before the
  // warning appears.
  refreshpalette(w, hdc, true);
  if (rc == 2) {
    plat::messagebox(hwnd,
                     strf("The file\n%s\nis not a colour scheme file.\nThe colour scheme has not been changed.",
                          path.c_str())
                         .c_str(),
                     "Colour scheme file", plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  plat::messagebox(hwnd, strf("The colour scheme in the\n%s\nfile has been restored.", path.c_str()).c_str(),
                   "Colour scheme", kInfo);
}

void customcolours(const ColourWindow& w, plat::Window hwnd, plat::Dc hdc) {
  swatches(hdc, 17, 20, 25, 20, 19);
  registercolourtemplate();
  if (plat::dialogbox(kColDiaBox, hwnd, &ColDiaProc) != 1) return;
  refreshpalette(w, hdc, true);
  // refreshpalette has replaced the brushes, so the squares are drawn again in the same places and
  // show the new scheme while the question about saving is open.
  swatches(hdc, 17, 20, 25, 20, kBlackPenIndex);
  // Answering No skips only the file; the new colours stay in use.
  if (plat::messagebox(hwnd, "Colour scheme has been changed.\nDo you want to save the colour\nvalues into a disk file?",
                       "Save Changes", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes)
    return;
  std::string file = datafilepath("colour.col"), title = "File Name for Colour scheme";
  if (!savefiledlg(hwnd, file, title, datafolder(), kColourFilter)) return;
  const std::string path = getfilename();
  // The class count n stands for n + 1 entries: a mode with 16 classes writes entries 0..16, which
  // makes 4 + 17 * 4 = 72 bytes.
  if (!writecolourscheme(path, dispset.colourtable, nclasses(dispset.colourmode))) {
    msgbeep();
    plat::messagebox(hwnd, strf("The colour scheme could not be saved in the file\n%s.", path.c_str()).c_str(),
                     "Colour scheme file", plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  plat::messagebox(hwnd, strf("Colour scheme has been saved in the file\n%s.", path.c_str()).c_str(),
                   "Colour scheme file", kInfo);
}

// Exchanges whole patterns of 8 rows from both ends towards the middle. With np 5, patterns 0 and
// 4 and then 1 and 3 change places, and pattern 2 stays.
void reversepatterns(uint16_t (*patterns)[8], int np) {
  for (int k = 0; k < np / 2; ++k) std::swap_ranges(patterns[k], patterns[k] + 8, patterns[np - 1 - k]);
}

void reversecolours(const ColourWindow& w, plat::Window hwnd, plat::Dc hdc) {
  const int mode = dispset.colourmode;
  const int n = nclasses(mode);
  *w.nclass = n;
  // Entries 0..n make n + 1 squares. The class count has already been stored in the window by now,
  // so it is set even when the answer is No.
  swatches(hdc, n + 1, 10, 20, 20, kBlackPenIndex);
  if (plat::messagebox(hwnd, "The present colour scheme is shown at the side.\nClick Yes to reverse the colour scheme.",
                       "Reverse Colours?", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes)
    return;
  if (mode == kColourMode || mode == kGreyMode) {
    selectstock(hdc);
    deletetools(hdc, dispset, dispset.brushes, dispset.pens, nullptr);
    uint32_t* t = dispset.colourtable;
    // Reverses n + 1 entries in place. For n = 16 there are 8 swaps, the last between 7 and 9, and
    // entry 8 stays; for n = 11 there are 6, the last between 5 and 6.
    for (int i = 0; i < (n + 1) / 2; ++i) std::swap(t[i], t[n - i]);
    // Entries 0..19 exactly as they are; the others as the palette had them.
    plat::Colour old[kToolCount] = {};
    // Must be read before replacepalette deletes the old palette. Without a palette, all entries
    // come from the table.
    if (*w.palette) plat::getpaletteentries(*w.palette, 0, kToolCount, old);
    uint32_t entries[kToolCount];
    for (int i = 0; i < kToolCount; ++i) entries[i] = i < 20 || !*w.palette ? t[i] : old[i];
    replacepalette(w, hdc, entries);
    makesolidtools(dispset.brushes, dispset.pens);
    return;
  }
  const bool halftone = mode == kHalftoneMode;
  selectstock(hdc);
  // dispset.patterns is one buffer used for two sets in turn, so the fill brushes have to be made
  // from the first set before the second is loaded over it. Afterwards patterns and npatterns
  // describe the set behind dispset.brushes.
  int np = halftone ? bwpatterns2(dispset.patterns) : bwpatterns3(dispset.patterns);
  reversepatterns(dispset.patterns, np);
  setpatternbrushes(dispset.patterns, np, dispset.fillbrushes);
  np = halftone ? bwpatterns2(dispset.patterns) : bwpatterns(dispset.patterns);
  reversepatterns(dispset.patterns, np);
  setpatternbrushes(dispset.patterns, np, dispset.brushes);
  dispset.npatterns = np;
}

void colourmode(const ColourWindow& w, plat::Window hwnd, plat::Dc hdc) {
  const int before = dispset.colourmode;
  registersettingstemplates();
  // The dialog changes dispset.colourmode itself, so the earlier mode is put back after anything
  // but OK.
  if (windowdialogbox("BWChoiceBox", hwnd) != 1) dispset.colourmode = before;
  const int mode = dispset.colourmode;
  // Choosing the same mode again rebuilds nothing, so a customised or reversed scheme survives it.
  if (mode == before) return;
  if (mode == kBlackWhiteMode || mode == kHalftoneMode) {
    selectstock(hdc);
    usepatterns(mode, dispset, dispset.brushes);
    // Comes after usepatterns because the probe is given the new brushes and their count.
    dispset.fillprobe = fillprobetest(hwnd, hdc, dispset.brushes, dispset.npatterns, mode);
    return;
  }
  dispset.fillprobe = 0;
  // Changing to grey or colour mode loads that mode's standard table, which replaces a customised
  // scheme.
  if (mode == kGreyMode) setgreytab(dispset.colourtable);
  else setcoltab(dispset.colourtable);
  // Here white stays pure white in the palette, unlike after the default, read and customise
  // commands.
  refreshpalette(w, hdc, false);
}

}  // namespace

bool writecolourscheme(const std::string& path, const uint32_t* table, int n) {
  std::string bytes;
  putle32(bytes, static_cast<uint32_t>(n));
  for (int i = 0; i <= n; ++i) putle32(bytes, table[i]);
  // Written beside the target and renamed over it once whole, so a failed
  // write leaves no partial file (and an older scheme as it was).
  const std::string part = path + ".part";
  plat::File f;
  size_t moved = 0;
  // The chain stops at the first step that fails; a byte count short of the whole also counts as a
  // failure.
  bool ok = f.open(part.c_str(), plat::kFileWrite, plat::Disposition::createalways) &&
            f.write(bytes.data(), bytes.size(), &moved) && moved == bytes.size() && f.flush();
  // close() stands first so that it runs even after a failed write: the file has to be closed
  // before it is renamed or deleted.
  ok = f.close() && ok;
  if (ok) ok = plat::renamefile(part.c_str(), path.c_str());
  if (!ok) plat::deletefile(part.c_str());
  return ok;
}

int readcolourscheme(const std::string& path, uint32_t* table) {
  plat::File f;
  if (!f.open(path.c_str(), plat::kFileRead, plat::Disposition::openexisting)) return 1;
  const int64_t size = f.size();
  // 132 bytes are a count and 32 entries, the largest file that fits buf; 16 bytes are a count and
  // three entries.
  if (size < 16 || size > 132) return 2;
  unsigned char buf[132];
  size_t got = 0;
  if (!f.read(buf, static_cast<size_t>(size), &got) || got < 4) return 2;
  const int32_t n = static_cast<int32_t>(getle32(buf));
  // Checked before anything is stored, so a rejected file leaves the table alone. A count of 31
  // fills entries 0..31, so table needs room for 32.
  if (n < 5 || n > 31) return 2;
  // A file shorter than its count promises fills the entries it holds.
  const int held = std::min<int>(n + 1, static_cast<int>((got - 4) / 4));
  // A 72-byte file with n = 16 fills all 17 entries. A 16-byte file with the same n fills entries
  // 0..2 and leaves the others as they were.
  for (int i = 0; i < held; ++i) table[i] = getle32(buf + 4 + 4 * i);
  return 0;
}

int colourcommand(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  return colourcommand(ColourWindow{&w.curcmd, &w.ncontour, &w.winpalette}, hwnd, cmd);
}

int colourcommand(const ColourWindow& w, plat::Window hwnd, int cmd) {
  *w.curcmd = cmd;
  // The window is cleared before the command runs, so sample squares and message boxes appear on
  // an empty window. An unknown command does no more than this and the recording.
  clearpaint(hwnd);
  plat::Dc hdc = plat::getdc(hwnd);
  switch (cmd) {
    case kCmdDefaultColours:
      defaultcolours(w, hwnd, hdc);
      break;
    case kCmdReadColours:
      readcolours(w, hwnd, hdc);
      break;
    case kCmdCustomColours:
      customcolours(w, hwnd, hdc);
      plat::releasedc(hwnd, hdc);
      // Asks for a repaint with the background erased, which removes the sample squares, including
      // after a cancelled dialog.
      plat::invalidaterect(hwnd, nullptr, true);
      return 0;
    case kCmdReverseColours:
      reversecolours(w, hwnd, hdc);
      // Wipes the sample squares that reversecolours drew beside its question.
      clearpaint(hwnd);
      break;
    case kCmdColourMode:
      colourmode(w, hwnd, hdc);
      break;
    default:
      break;
  }
  plat::releasedc(hwnd, hdc);
  return 0;
}

int rebuilddisplaytools(plat::Window hwnd, plat::Dc hdc, plat::Palette* palette) {
  // The standard table is loaded again, so a customised or reversed scheme does not outlast this
  // call. The two pattern modes leave the table alone.
  if (dispset.colourmode == kGreyMode) setgreytab(dispset.colourtable);
  else if (dispset.colourmode == kColourMode) setcoltab(dispset.colourtable);
  return makedisplaytools(hwnd, hdc, dispset, palette);
}

void releasedisplaytools(plat::Window hwnd, plat::Palette* palette) {
  plat::Dc hdc = plat::getdc(hwnd);
  deletedisplaytools(hdc, dispset, palette);
  plat::releasedc(hwnd, hdc);
  dispset.modeldisplay = 0;
  dispset.fillprobe = 0;
}
