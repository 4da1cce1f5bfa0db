// What the importers share: building a conversion's events, reading the input, showing the events, and the save dialog with the whole-or-nothing write.
#include "dataedit/importframe.h"

#include <cstring>

#include "data/filedialogs.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "dataedit/replacefile.h"
#include "platform/platform.h"

// Carries an import from file to file: reads the input whole, lets a conversion collect its lines
// and boxes as events, shows those in order, then asks for a name and writes the result. The add
// helpers only fill a Conversion; nothing reaches the screen until showevents runs over its
// events. An empty text means that nothing is to be written, and finishconversion tests for it
// before prompting. saveentered has no such test, so its callers must decide beforehand. Both
// endings hand the text to writeconversion, which replaces the target whole.
const char* const kImportSupportText =
    "If you have problems, please report them as the\nREADME of this program says, with a copy of\nthe data file.";

const char* const kAskNameCompleted =
    "Data conversion completed.\nYou will now need to enter\nthe name of the file to store\nthe data in KALVORIN format.";
const char* const kAskNameEnter =
    "Please enter the name of the file to\nthe data in KALVORIN format in the\nfollowing dialog box.";

void addline(Conversion& c, int row, std::string text) {
  ImportEvent e;
  e.kind = ImportEvent::kLine;
  e.row = row;
  e.text = std::move(text);
  c.events.push_back(std::move(e));
}

void addbox(Conversion& c, std::string text, const char* caption, unsigned flags, bool beep) {
  ImportEvent e;
  e.kind = ImportEvent::kBox;
  e.text = std::move(text);
  e.caption = caption;
  e.flags = flags;
  e.beep = beep;
  c.events.push_back(std::move(e));
}

// format must take the path as %s first and the size as %d second. Of these helpers this one alone
// sets refused; the refusals below signal through the emptied text.
void addsizebox(Conversion& c, const char* format, const std::string& path, int size, const char* caption,
                bool beep) {
  addbox(c, strf(format, path.c_str(), size), caption, plat::kMbOk | plat::kMbIconWarning, beep);
  c.refused = true;
}

void addmemorybox(Conversion& c) {
  addbox(c, "Insufficient memory to convert this file.", "Message", plat::kMbOk | plat::kMbIconWarning, true);
  c.text.clear();
  c.count = 0;
}

namespace {
// A refusal box; the conversion gives nothing.
void refusal(Conversion& c, const std::string& text) {
  addbox(c, text, "File Format Error", plat::kMbOk | plat::kMbIconWarning, true);
  c.text.clear();
  c.count = 0;
}
}  // namespace

void addnothingbox(Conversion& c, const std::string& why) { refusal(c, why + "\nNothing was converted."); }

void addcutbox(Conversion& c, int done, int promised, const char* what) {
  addnothingbox(c, strf("The file ends after %d of %d %s.", done, promised, what));
}

void addcutinbox(Conversion& c, int n, const char* what) {
  addnothingbox(c, strf("The file ends in the middle of %s %d.", what, n));
}

void addnoformatbox(Conversion& c, const char* name, const std::string& path) {
  addnothingbox(c, strf("No measurement of the %s format\nwas found in file\n%s.", name, path.c_str()));
}

void addnonebox(Conversion& c, int found) {
  refusal(c, strf("None of the %d measurements in the file\ncould be converted with the chosen settings.", found));
}

bool textfile(const unsigned char* data, int size) {
  int end = size;
  // Padding is stripped first because zero and 26 bytes count as control bytes anywhere else. With
  // "1 2", CR, LF, 26, 0 the end drops from 7 to 3. An empty or all-padding file leaves end at 0
  // and passes as text.
  while (end > 0 && (data[end - 1] == 0 || data[end - 1] == 26 || data[end - 1] == ' ' || data[end - 1] == '\n' ||
                     data[end - 1] == '\r'))
    --end;
  // Bytes from 128 up pass, so accented letters in a title do not make a text file count as
  // binary.
  for (int k = 0; k < end; ++k)
    if ((data[k] < 32 && (data[k] < 9 || data[k] > 13)) || data[k] == 127) return false;
  return true;
}

int numbercount(const char* line) {
  const int len = static_cast<int>(std::strlen(line));
  int n = 0;
  // Relies on readfloat moving cur past the number that numberahead saw; the count stops at the
  // first place where no number lies ahead.
  for (int cur = 0; numberahead(reinterpret_cast<const unsigned char*>(line), cur, len); ++n) readfloat(line, cur, len);
  return n;
}

void skiprestofline(const unsigned char* data, int& cur, int size) {
  while (cur < size && data[cur] != '\n' && data[cur] != '\r') ++cur;
}

std::string stdheader(const std::string& title, float spacing, int code, int count, int xloctype) {
  return strf("%s\n%.2f\n%d\n%d\n%d\n0\n", title.c_str(), spacing, code, count, xloctype);
}

int readinput(const ImportCall& call, std::vector<unsigned char>& buf, int& size) {
  int end = 0;
  int64_t filesize = 0;
  const int r = readwholefile(call.path.c_str(), buf, end, filesize);
  if (r == 1) return 1;
  size = r == 0 ? end : -1;
  if (r != 0 && filesize >= 0) {
    // The size was taken but no buffer could be had.
    Conversion c;
    addmemorybox(c);
    showevents(call, c.events);
    return 2;
  }
  // No size could be taken, yet 0 is returned: the buffer gets four zero bytes and size stays -1,
  // which lies under kMinImportSize, so a check against that limit turns the file away.
  if (r != 0) buf.assign(4, 0);
  return 0;
}

bool readinputorsay(const ImportCall& call, std::vector<unsigned char>& buf, int& size) {
  const int read = readinput(call, buf, size);
  if (read == 1)
    showbox(call,
            "I cannot find the file\n" + call.path +
                ".\nPlease make sure that you have enter\nthe correct path and file name.",
            "Error Message", plat::kMbOk | plat::kMbIconWarning, true);
  // Result 2 also gives false but gets no box here, as readinput has already shown the memory box.
  return read == 0;
}

void showbox(const ImportCall& call, const std::string& text, const char* caption, unsigned flags, bool beep) {
  if (beep) msgbeep();
  plat::messagebox(call.w, text.c_str(), caption, flags);
}

void showevents(const ImportCall& call, const std::vector<ImportEvent>& events, int step) {
  // A box holds up the loop until it is answered, so a line listed after it appears only then.
  // Rows are absolute: row 3 at step 16 is drawn at y 56. Without a device context the lines are
  // skipped and the boxes still come.
  for (const ImportEvent& e : events) {
    if (e.kind == ImportEvent::kBox) {
      showbox(call, e.text, e.caption.c_str(), e.flags, e.beep);
    } else if (call.dc) {
      plat::textout(call.dc, 8, 8 + e.row * step, e.text.c_str());
    }
  }
}

bool asksavename(const ImportCall& call, const std::string& proposed, const char* title, std::string& path) {
  std::string file = proposed;
  std::string caption = title;
  // file goes in as the proposal and comes back as the choice; on cancel path keeps what the
  // caller had in it.
  if (!savefiledlg(call.w, file, caption, "", 0)) return false;
  path = file;
  return true;
}

SaveResult writeconversion(const ImportCall& call, const std::string& text, const std::string& path) {
  const int r = replacefile(path, text);
  if (r == 0) return SaveResult::written;
  if (r == 1) return SaveResult::notcreated;
  const std::string message = "Error in writing file " + path + "!";
  plat::messagebox(call.w, message.c_str(), "File Error", plat::kMbOk | plat::kMbIconWarning);
  return SaveResult::failed;
}

SaveResult saveconversion(const ImportCall& call, const std::string& text, const std::string& proposed,
                          const char* title, std::string& path) {
  if (!asksavename(call, proposed, title, path)) return SaveResult::cancelled;
  return writeconversion(call, text, path);
}

std::string countline(int count) { return strf("\nNumber of datum points converted is %d.", count); }

std::string completiontext(const std::string& path, int count, const std::string& note) {
  return "Data conversion completed.\nData saved in file\n" + path + "." + countline(count) + note;
}

int finishconversion(const ImportCall& call, const Conversion& conv, const std::string& proposed) {
  showevents(call, conv.events);
  if (conv.text.empty()) return 1;
  plat::messagebox(call.w, kAskNameCompleted, "Message", plat::kMbOk | plat::kMbIconInformation);
  std::string out;
  const SaveResult saved = saveconversion(call, conv.text, proposed, "Output file in KALVORIN format", out);
  if (saved == SaveResult::cancelled) return 1;
  // Only a written file gets the completion box; notcreated and failed still return 0, because the
  // dialog was answered.
  if (saved == SaveResult::written)
    showbox(call, completiontext(out, conv.count, conv.note), "Message", plat::kMbOk | plat::kMbIconWarning, true);
  return 0;
}

SaveResult saveentered(const ImportCall& call, const Conversion& conv) {
  plat::messagebox(call.w, kAskNameEnter, "Message", plat::kMbOk | plat::kMbIconInformation);
  clearpaint(call.w);
  std::string out;
  if (!asksavename(call, "*.dat", "Output file in KALVORIN format", out)) return SaveResult::cancelled;
  // These boxes stand in for the file: the chosen name is dropped and nothing is opened, so an
  // existing file of that name stays as it was.
  if (!conv.aftersave.empty()) {
    showevents(call, conv.aftersave);
    return SaveResult::notcreated;
  }
  const SaveResult saved = writeconversion(call, conv.text, out);
  if (saved != SaveResult::written) return saved;
  showbox(call, completiontext(out, conv.count, conv.note), "Message", plat::kMbOk | plat::kMbIconWarning, true);
  clearpaint(call.w);
  return saved;
}
