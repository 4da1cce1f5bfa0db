// The LUND model file pair: the ".rho" table laid out from the model's block boundaries, and its writer with the save dialog.
//
// Sections: 1 boundaries, 2 the table, 3 the writer.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "display/lundout.h"
#include "platform/dialogs.h"
#include "platform/system.h"

namespace {

constexpr int kLundFilter = 15;  // "Lund format file (*.rho)" in the file-type table

// ---- 1. boundaries -------------------------------------------------------------------------------

// Block boundaries of every layer in whole unit spacings, counted as
// electrode numbers (column-major, leading dimension ld, as the model's
// tables), and the number of rows of the table.
struct LundLayout {
  std::vector<int> p;
  int rows = 0;
  int at(int k, int l, int ld) const { return p[static_cast<size_t>(cmidx(k, l, ld))]; }
};

LundLayout lundlayout(const LundModel& m) {
  LundLayout out;
  out.p.assign(static_cast<size_t>(m.ld) * static_cast<size_t>(std::max(m.nlayers, 0)), 0);
  if (m.earray != kGeneralArray) {
    for (int l = 1; l <= m.nlayers; ++l)
      for (int k = 1; k <= m.nblay[l - 1]; ++k) {
        const size_t at = static_cast<size_t>(cmidx(k, l, m.ld));
        out.p[at] = m.blkpos[at];
      }
    out.rows = m.nelec - 1;
    return out;
  }
  // The general array: the electrode positions ascending; a boundary at
  // electrode number b lies at the position of electrode round(b - 1) + 1,
  // which for a boundary beyond the last electrode (a file edited by hand)
  // is the last one.
  if (m.nelec < 1) return out;
  std::vector<float> e(m.xelec, m.xelec + m.nelec);
  std::reverse(e.begin(), e.end());
  out.rows = static_cast<int>(e.back() - e.front() + 1.0f) - 1;
  for (int l = 1; l <= m.nlayers; ++l)
    for (int k = 1; k <= m.nblay[l - 1]; ++k) {
      const size_t at = static_cast<size_t>(cmidx(k, l, m.ld));
      const int electrode = std::min(std::max(iround(m.blkposf[at] - 1.0f), 0) + 1, m.nelec);
      out.p[at] = iround(e[static_cast<size_t>(electrode - 1)] + 1.0f);
    }
  return out;
}

// ---- 2. the table --------------------------------------------------------------------------------

// Resistivity of layer l at row i: the block whose boundaries hold the row,
// 0 for rows more than one row left of the layer's first inner boundary or
// right of its last. A layer of one block covers every row.
float rowvalue(const LundModel& m, const LundLayout& lay, int l, int first, int i) {
  const int nb = m.nblay[l - 1];
  int k = 1;
  while (k <= nb - 1 && lay.at(k + 1, l, m.ld) - 1 < i) ++k;
  if (nb > 1 && (i <= lay.at(2, l, m.ld) - 2 || i > lay.at(nb, l, m.ld))) return 0.0f;
  return m.model[first + k - 1];
}

std::string lundvalue(float v) {
  return v >= 10.0f ? strf(" %7d ", iround(v)) : strf(" %7.3f ", static_cast<double>(v));
}

}  // namespace

std::string lundtext(const LundModel& m) {
  const double a = m.unitspac;
  std::string text = strf("%d ", m.nlayers);
  for (int l = 1; l <= m.nlayers; ++l)
    text += strf("%11.2f", (double{m.zlayer[l - 1]} + double{m.zlayer[l]}) * 0.5 * a);
  text += "\n";
  const LundLayout lay = lundlayout(m);
  for (int i = 1; i <= lay.rows; ++i) {
    text += strf("%9.1f ", double{m.xfirst} + (i - 0.5) * a);
    int first = 0;  // 0-based first block of the layer
    for (int l = 1; l <= m.nlayers; ++l) {
      text += lundvalue(rowvalue(m, lay, l, first, i));
      first += m.nblay[l - 1];
    }
    text += "\n";
  }
  return text;
}

// ---- 3. the writer -------------------------------------------------------------------------------

namespace {

// Whether the name can be created, found by opening it for appending (an
// existing file keeps its contents until the table replaces it whole).
bool cancreate(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "a");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// A file name (the path's last part) that begins with a blank or the byte 0xFF.
bool refusedname(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return !name.empty() && (name[0] == ' ' || static_cast<unsigned char>(name[0]) == 0xFF);
}

void writeerror(plat::Window owner, const std::string& path) {
  msgbeep();
  const std::string text = strf("There was a problem in writing the file\n%s.", path.c_str());
  plat::messagebox(owner, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

}  // namespace

int lundout(plat::Window owner, const std::string& folder, const std::string& resultsname, const LundModel& m) {
  msgbeep();
  std::string name;
  bool existed = false;
  for (;;) {
    std::string file = newext(resultsname, ".rho"), title = "File Name for LUND format";
    if (!savefiledlg(owner, file, title, folder, kLundFilter)) return 0;
    name = getfilename();
    existed = plat::fileexists(name.c_str());
    if (cancreate(name)) break;
    const int again = plat::messagebox(owner,
                                       "Cannot create this file. Either you have used an invalid\n"
                                       "file name, or the disk drive is not available.\n"
                                       "Do you want to try again with a different name?",
                                       "Try again", plat::kMbYesNo | plat::kMbIconQuestion);
    if (again != plat::kIdYes) return 0;
  }
  // The test leaves a new name as an empty file: a refused one goes again.
  if (refusedname(name)) {
    if (!existed) plat::deletefile(name.c_str());
    return 0;
  }
  if (!plat::replacefile(name.c_str(), lundtext(m))) {
    if (!existed) plat::deletefile(name.c_str());
    writeerror(owner, name);
    return 0;
  }
  const std::string rmsname = newext(name, ".rms");
  if (!plat::replacefile(rmsname.c_str(), strf("%7.3f\n", double{m.rms} * 0.01))) {
    writeerror(owner, rmsname);
    return 0;
  }
  plat::messagebox(owner, "Data saved in LUND format.", "Message", plat::kMbOk | plat::kMbIconInformation);
  return 1;
}
