// The contour value file: its default names, writing it (the "Save contour values" command) and reading it back.
#include <string>
#include <vector>

#include "data/filedialogs.h"
#include "data/numeric.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "platform/system.h"

// Turns contour levels into a text list, a count followed by one level per line, and back again.
// Saving starts from the default name, passes it through a file dialog if asked, and writes the
// complete text in one call. Reading checks the size, loads the file, parses it with one moving
// cursor and returns the levels sorted. The results run opposite ways: the reader returns the
// number of levels and 0 for none, the saver returns 0 for success.
std::string contourfilename(int colourmode) {
  return datafilepath(colourmode == kColourMode || colourmode == kGreyMode ? "contour.val" : "contour.vbw");
}

bool writecontourfile(const std::string& path, const float* levels, int n) {
  // The file is text with CR LF line ends.
  std::string text = strf("%d\r\n", n);
  // Levels are stored to two decimals, so 14.1421 is written as 14.14.
  for (int i = 0; i < n; ++i) text += strf("%.2f\r\n", static_cast<double>(levels[i]));
  return plat::replacefile(path.c_str(), text);
}

namespace {

void fileerror(plat::Window owner, const std::string& text, const char* caption, unsigned icon) {
  msgbeep();
  plat::messagebox(owner, text.c_str(), caption, plat::kMbOk | icon);
}

}  // namespace

int readcontourfile(const std::string& path, float* levels, int capacity, plat::Window owner) {
  const std::string cannotread = strf("There was a problem in reading the file\n%s.", path.c_str());
  const int64_t size = plat::filesize(path.c_str());
  if (size < 0 || plat::folderexists(path.c_str())) {
    fileerror(owner, cannotread, "Error Message", plat::kMbIconQuestion);
    return 0;
  }
  const char* damaged = "There is an error in the file with the contour values!\n";
  // Checked before loading, so a file outside the size limits is never read into buf.
  if (size < kContourFileMinBytes || size > kContourFileMaxBytes) {
    fileerror(owner, damaged, "Error Message", 0);
    return 0;
  }
  std::vector<unsigned char> buf;
  int end = 0;
  int64_t filesize = 0;
  if (readwholefile(path.c_str(), buf, end, filesize) != 0) {
    fileerror(owner, cannotread, "Error Message", plat::kMbIconQuestion);
    return 0;
  }
  int cursor = 0;
  const int count = readint(buf.data(), cursor, end);
  // A count of zero or less ends without a message box, unlike the other failures.
  if (count <= 0) return 0;
  // The caller's list holds no more than capacity levels; a longer list is
  // not one this program wrote.
  if (count > capacity) {
    fileerror(owner, damaged, "Error Message", 0);
    return 0;
  }
  // The caller's levels are overwritten from here on, even if the duplicate check below then
  // returns 0.
  for (int i = 0; i < count; ++i) levels[i] = static_cast<float>(readfloat(buf.data(), cursor, end));

  std::vector<int> index(static_cast<size_t>(count));
  // Sorting makes equal values neighbours, so 20, 10, 20 is caught by comparing adjacent entries
  // only.
  sortfidx(1, levels, index.data(), count);
  for (int i = 1; i < count; ++i)
    if (levels[i] == levels[i - 1]) {
      fileerror(owner,
                "At least two of the contours have the same value!\nError in format for file with contour values.",
                "Error message", plat::kMbIconQuestion);
      return 0;
    }
  return count;
}

// Returns 1 with nothing to save, 2 when the dialog is not completed and 3 when writing fails.
int savecontourvalues(plat::Window owner, const float* levels, int n, int colourmode, const std::string& folder,
                      bool askname) {
  if (n <= 0) {
    msgbeep();
    plat::messagebox(owner, "No contour values to save.", "Message", plat::kMbOk | plat::kMbIconWarning);
    return 1;
  }
  std::string file = contourfilename(colourmode);
  std::string title = "File Name for Contour Values";
  if (askname && !savefiledlg(owner, file, title, folder, 4)) return 2;
  if (!writecontourfile(file, levels, n)) {
    fileerror(owner, strf("There was a problem in writing the file\n%s.", file.c_str()), "Error Message",
              plat::kMbIconWarning);
    return 3;
  }
  plat::messagebox(owner, strf("Contour values saved in file\n%s.", file.c_str()).c_str(), "Message",
                   plat::kMbOk | plat::kMbIconWarning);
  return 0;
}
