// The shared file dialogs, their record and the table of file types.
#include "data/filedialogs.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/system.h"

// Each piece ends with its own "\0"; the array size pads the rest with zeros.
const char filefilters[kFileFilterBytes] =
    "Data Files (*.dat)\0*.dat\0"
    "Inversion files (*.inv)\0*.inv\0"
    "BMP Files (*.bmp)\0*.bmp\0"
    "PCX Files (*.pcx)\0*.pcx\0"
    "Contour Files (*.val)\0*.val\0"
    "Contour Files (*.vbw)\0*.vbw\0"
    "XYZ Files (*.xyz)\0*.xyz\0"
    "GM Files (*.gm)\0*.gm\0"
    "Text Files (*.txt)\0*.txt\0"
    "Batch Files (*.bth)\0*.bth\0"
    "Colour Files (*.col)\0*.col\0"
    "SAS Files (*.amp)\0*.amp\0"
    "SGD Files (*.sgd)\0*.sgd\0"
    "RST Files (*.rst)\0*.rst\0"
    "Inversion Parameters Files (*.ivp)\0*.ivp\0"
    "Lund format file (*.rho)\0*.rho\0"
    "All Files (*.*)\0*.*\0";

plat::FileDialog ofnrec = [] {
  plat::FileDialog d;
  d.defext = "dat";
  return d;
}();

namespace {

// The description and pattern pairs of the table from byte offset start up
// to its first empty description.
std::vector<std::pair<std::string, std::string>> pairsfrom(const char* table, int start) {
  std::vector<std::pair<std::string, std::string>> out;
  int pos = start;
  while (pos < kFileFilterBytes && table[pos] != '\0') {
    const char* desc = table + pos;
    const int dlen = static_cast<int>(strnlen(desc, kFileFilterBytes - pos));
    const int ppos = pos + dlen + 1;
    if (ppos >= kFileFilterBytes) break;
    const char* pat = table + ppos;
    const int plen = static_cast<int>(strnlen(pat, kFileFilterBytes - ppos));
    out.emplace_back(std::string(desc, dlen), std::string(pat, plen));
    pos = ppos + plen + 1;
  }
  return out;
}

// Sets what every call sets in ofnrec, shows the dialog and hands the result
// back to the caller's strings.
int runfiledialog(plat::Window owner, std::string& file, std::string& title, int n, bool save) {
  ofnrec.owner = owner;
  ofnrec.filters = pairsfrom(filefilters, filterpair(filefilters, n));
  ofnrec.filterindex = 0;
  ofnrec.file = file;
  ofnrec.title = title;
  ofnrec.filetitle.clear();
  ofnrec.initialdir.clear();
  ofnrec.overwriteprompt = save;
  ofnrec.createprompt = !save;
  ofnrec.mustexist = false;
  const bool chosen = save ? plat::getsavefilename(ofnrec) : plat::getopenfilename(ofnrec);
  if (!chosen) return 0;
  file = ofnrec.file;
  title = ofnrec.filetitle;
  return 1;
}

}  // namespace

int filterpair(const char* table, int n) {
  if (n <= 0) return 0;
  int zeros = 0;
  for (int pos = 0; pos < kFileFilterBytes; ++pos) {
    if (table[pos] != '\0') continue;
    // A zero where a description should begin ends the table.
    if (zeros % 2 == 0 && (pos == 0 || table[pos - 1] == '\0')) return 0;
    if (++zeros == 2 * n) return pos + 1 < kFileFilterBytes && table[pos + 1] != '\0' ? pos + 1 : 0;
  }
  return 0;
}

void initofn(plat::Window owner) {
  ofnrec = plat::FileDialog{};
  ofnrec.owner = owner;
  ofnrec.defext = "dat";
}

int savefiledlg(plat::Window owner, std::string& file, std::string& title, const std::string& folder, int n) {
  if (!folder.empty()) plat::setcurrentfolder(folder.c_str());
  return runfiledialog(owner, file, title, n, true);
}

int openfiledlg(plat::Window owner, std::string& file, std::string& title, int n) {
  return runfiledialog(owner, file, title, n, false);
}

std::string getfilename() { return ofnrec.file; }
