// The inversion-parameters file: the table of its pairs, the writer saveivp and the reader readivp.
//
// Sections: 1 the pairs in file order, 2 saveivp, 3 the storage rules of
// readivp, 4 readivp.
#include "settings/ivpfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "data/progress.h"
#include "data/textscan.h"
#include "platform/platform.h"
#include "settings/dialogtable.h"

namespace {

// ---- 1. the pairs in file order ---------------------------------------------------------------

// One label and value pair: the label line, the value's printf format and
// the field (an int or a float of InversionSettings).
struct IvpPair {
  const char* label;
  const char* format;
  int InversionSettings::*i = nullptr;
  float InversionSettings::*f = nullptr;
};

using S = InversionSettings;

// Index k - 1 holds pair k.
const IvpPair kPairs[kIvpPairs] = {
    {"Initial damping factor", "%.4f", nullptr, &S::dampinit},
    {"Minimum damping factor", "%.4f", nullptr, &S::dampmin},
    {"Line search option", "%d", &S::linesearch},
    {"Convergence limit", "%.4f", nullptr, &S::convlimit},
    {"Minimum change in RMS error", "%.4f", nullptr, &S::lsrmschange},
    {"Number of iterations", "%d", &S::niter},
    {"Vertical to horizontal flatness filter ratio", "%.4f", nullptr, &S::vhratio},
    {"Model for increase in thickness of layers(0=default 10%, 1=default 25%, 2=user defined)", "%d", &S::incrm},
    {"Number of nodes between adjacent electrodes", "%d", &S::nodesper},
    {"Flatness filter type", "%d", &S::filtertype},
    {"Reduce number of topographical datum points?", "%d", &S::topreduce},
    {"Carry out topography modeling?", "%d", &S::topomodel},
    {"Type of topography trend removal", "%d", &S::toptrend},
    {"Type of Jacobian matrix calculation", "%d", &S::jactype},
    {"Increase of damping factor with depth", "%.4f", nullptr, &S::dampdepth},
    {"Type of topographical modeling", "%d", &S::tcal},
    {"Robust data constrain?", "%d", &S::dataconstr},
    {"Cutoff factor for data constrain", "%.4f", nullptr, &S::datacutoff},
    {"Robust model constrain?", "%d", &S::robustmodel},
    {"Cutoff factor for model constrain", "%.4f", nullptr, &S::modelcutoff},
    {"Allow number of model parameters to exceed datum points?", "%d", &S::allowmore},
    {"Use extended model?", "%d", &S::extmod},
    {"Reduce effect of side blocks?", "%d", &S::reduceside},
    {"Type of mesh", "%d", &S::meshtype},
    {"Optimise damping factor?", "%d", &S::optdamp},
    {"Time-lapse inversion constrain", "%d", &S::timeconstr},
    {"Type of time-lapse inversion method", "%d", &S::timemethod},
    {"Thickness of first layer", "%.4f", nullptr, &S::firstlayer},
    {"Factor to increase thickness layer with depth", "%.4f", nullptr, &S::layerfactor},
    {"USE FINITE ELEMENT METHOD (YES=1,NO=0)", "%d", &S::usefem},
    {"WIDTH OF BLOCKS (1=NORMAL WIDTH, 2=DOUBLE, 3=TRIPLE, 4=QUADRAPLE, 5=QUINTIPLE)", "%d", &S::blockwidth},
    {"MAKE SURE BLOCKS HAVE THE SAME WIDTH (YES=1,NO=0)", "%d", &S::samewidth},
    {"RMS CONVERGENCE LIMIT (IN PERCENT)", "%.3f", nullptr, &S::rmslimit},
    {"USE LOGARITHM OF APPARENT RESISTIVITY (0=USE LOG OF APPARENT RESISTIVITY, 1=USE RESISTANCE VALUES, "
     "2=USE APPARENT RESISTIVITY)",
     "%d", &S::invvariable},
    {"TYPE OF IP INVERSION METHOD (0=CONCURRENT,1=SEQUENTIAL)", "%d", &S::ipmethod},
    {"PROCEED AUTOMATICALLY FOR SEQUENTIAL METHOD (1=YES,0=NO)", "%d", &S::ipauto},
    {"IP DAMPING FACTOR", "%.3f", nullptr, &S::ipdamp},
    {"USE AUTOMATIC IP DAMPING FACTOR (YES=1,NO=0)", "%d", &S::ipdampauto},
    {"CUTOFF FACTOR FOR BOREHOLE DATA (0.0005 to 0.02)", "%.5f", nullptr, &S::borecutoff},
    {"TYPE OF CROSS-BOREHOLE MODEL (0=normal,1=halfsize)", "%d", &S::boremodel},
    {"LIMIT RESISTIVITY VALUES(0=No,1=Yes)", "%d", &S::limitres},
    {"Upper limit factor (10-50)", "%.3f", nullptr, &S::upperlimit},
    {"Lower limit factor (0.02 to 0.1)", "%.3f", nullptr, &S::lowerlimit},
    {"Type of reference resistivity (0=average,1=first iteration)", "%d", &S::reftype},
};

}  // namespace

// ---- 2. saveivp -------------------------------------------------------------------------------

int saveivp(const char* path, const InversionSettings& s) {
  if (!path || !*path) return 1;
  std::string text = "Inversion settings\n";
  for (const IvpPair& p : kPairs) {
    text += p.label;
    text += '\n';
    text += p.i ? strf(p.format, s.*p.i) : strf(p.format, static_cast<double>(s.*p.f));
    text += '\n';
  }
  return plat::replacefile(path, text) ? 0 : 1;
}

namespace {

// ---- 3. the storage rules of readivp ----------------------------------------------------------

// 0 or 1 as read; any other value becomes 0.
int zeroorone(int v) { return v == 0 || v == 1 ? v : 0; }

float clampedfloat(double v, float lo, float hi) {
  float stored = 0;
  double out = 0;
  if (clampvalue(range(lo, hi), FieldRef(&stored), v, &out)) FieldRef(&stored).set(out);
  return stored;
}

// Stores value k as read from the file into t (tflag: the data set's topography flag).
void storevalue(int k, double v, int tflag, InversionSettings& t) {
  const IvpPair& p = kPairs[k - 1];
  if (p.f) {
    FieldRef(&(t.*p.f)).set(v);
  } else {
    FieldRef(&(t.*p.i)).set(v);
  }
  switch (k) {
    // A run divides by the node count and loops over the iterations: values
    // that would break it take the replacements a batch job uses.
    case 6:
      if (t.niter < 1) t.niter = 5;
      break;
    case 9:
      if (t.nodesper < 1) t.nodesper = 2;
      break;
    case 16:
      if (t.tcal == 1) t.tcal = 2;
      if (t.tcal == 5) t.tcal = 4;
      break;
    case 30:
      t.usefem = t.tcal > 1 && tflag > 0 ? 1 : zeroorone(t.usefem);
      break;
    case 31:
      t.blockwidth = std::clamp(t.blockwidth, 1, 7);
      break;
    case 32:
      t.samewidth = zeroorone(t.samewidth);
      break;
    case 33:
      t.rmslimit = clampedfloat(v, 0.1f, 30.0f);
      break;
    case 34:
      if (t.invvariable < 0 || t.invvariable > 2) t.invvariable = 0;
      break;
    case 35:
      t.ipmethod = zeroorone(t.ipmethod);
      break;
    case 36:
      t.ipauto = zeroorone(t.ipauto);
      break;
    case 37:
      t.ipdamp = clampedfloat(v, 0.01f, 1.0f);
      break;
    case 38:
      t.ipdampauto = zeroorone(t.ipdampauto);
      break;
    case 39:
      t.borecutoff = clampedfloat(v, 0.00065f, 0.02f);
      break;
    case 40:
      t.boremodel = zeroorone(t.boremodel);
      break;
    case 41:
      t.limitres = zeroorone(t.limitres);
      break;
    case 42:
      if (!(t.upperlimit >= 3.0f)) t.upperlimit = 3.0f;
      break;
    case 43:
      if (t.lowerlimit > 0.3333f) t.lowerlimit = 0.33333f;
      break;
    case 44:
      t.reftype = zeroorone(t.reftype);
      break;
    default:
      break;
  }
}

// ---- 4. readivp -----------------------------------------------------------------------------------

constexpr int kLineMax = 80;  // a label line keeps at most 79 characters

// True when a number starts somewhere between cursor and end.
bool numberahead(const unsigned char* buf, int cursor, int end) {
  for (; cursor < end; ++cursor) {
    unsigned char c = buf[cursor];
    if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) return true;
  }
  return false;
}

// Reads one label line and the value after it into t (a value missing at
// the end of the file reads as 0); false when the value was missing.
bool readpair(int k, const unsigned char* buf, int& cursor, int end, int tflag, InversionSettings& t) {
  char label[kLineMax];
  readline(buf, label, cursor, end, kLineMax);
  const bool found = numberahead(buf, cursor, end);
  const double v = kPairs[k - 1].f ? readfloat(buf, cursor, end) : static_cast<double>(readint(buf, cursor, end));
  storevalue(k, v, tflag, t);
  return found;
}

void formaterror(plat::Window wnd) {
  msgbeep();
  plat::messagebox(wnd,
                   "Please check the format of this file with\n a text editor!. It does not follow the format this\n"
                   "program requires.",
                   "File Format Error", plat::kMbOk | plat::kMbIconWarning);
}

}  // namespace

int readivp(const char* path, InversionSettings& s, int tflag, int lineheight, plat::Window wnd, plat::Dc dc) {
  if (wnd) clearpaint(wnd);
  std::vector<unsigned char> buf;
  int end = 0;
  int64_t filesize = 0;
  const int rc = readwholefile(path ? path : "", buf, end, filesize);
  if (rc == 1 || (rc == 0 && end < filesize)) {
    std::string text = strf("There is a problem in reading the file\n%s.\nPlease check your disk.", path ? path : "");
    plat::messagebox(wnd, text.c_str(), "File Error", plat::kMbOk | plat::kMbIconWarning);
    return 1;
  }
  if (rc != 0 || filesize < 50) {
    formaterror(wnd);
    return 1;
  }

  // Everything is read into a copy, so a file cut short inside the base
  // block changes nothing.
  InversionSettings t = s;
  int cursor = 0;
  char header[kLineMax];
  readline(buf.data(), header, cursor, end, kLineMax);
  for (int k = 1; k <= kIvpBasePairs; ++k) {
    if (!readpair(k, buf.data(), cursor, end, tflag, t)) {
      formaterror(wnd);
      return 1;
    }
  }
  // The upper block follows only when its first label starts with u or U.
  int last = kIvpBasePairs;
  char next[kLineMax];
  int peek = cursor;
  readline(buf.data(), next, peek, end, kLineMax);
  if (next[0] == 'u' || next[0] == 'U') {
    // Here a value missing at the end of the file reads as 0 and meets its range.
    for (int k = kIvpBasePairs + 1; k <= kIvpPairs; ++k) readpair(k, buf.data(), cursor, end, tflag, t);
    last = kIvpPairs;
  }
  s = t;

  plat::textout(dc, 8, lineheight + 3, "Restoring inversion parameters.");
  for (int k = 1; k <= last; ++k) plat::textout(dc, 8, (k + 2) * (lineheight + 1) + 2, ivpecho(k, s).c_str());
  return 0;
}
