// Collation into TAMBRELO format (2000): the list of 2-D files, the combined data set, the grid lines and the 3-D data file.
//
// Sections: 1 the collation list, 2 the combined data set, 3 the grid and
// the file, 4 the command.
#include "frame/collate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/capacities.h"
#include "data/electroderoles.h"
#include "data/filedialogs.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/reader.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "state/inversionsettings.h"

// ---- 1. the collation list ----------------------------------------------------------------------

namespace {

struct ListReader {
  const unsigned char* buf;
  int end;
  int cursor = 0;

  // The next line, kept to kCollationLineChars characters; *cut says whether
  // it was longer.
  std::string line(bool* cut = nullptr) {
    // Room for one character more than a line keeps shows that it was cut.
    char text[kCollationLineChars + 2] = {};
    const int n = readline(buf, text, cursor, end, static_cast<int>(sizeof text));
    if (cut) *cut = n > kCollationLineChars;
    if (n > kCollationLineChars) text[kCollationLineChars] = 0;
    tracelogf(traceflag, "%s\n", text);
    return text;
  }
  std::string name(bool* cut) {
    std::string s = line(cut);
    std::vector<char> t(s.begin(), s.end());
    t.push_back(0);
    trimlead(t.data());
    trimtrail(t.data());
    return t.data();
  }
  float real() {
    const float v = static_cast<float>(readfloat(buf, cursor, end));
    tracelogf(traceflag, "%.2f\n", static_cast<double>(v));
    return v;
  }
  int whole() {
    const int v = readint(buf, cursor, end);
    tracelogf(traceflag, "%d\n", v);
    return v;
  }
};

}  // namespace

CollationList parsecollationlist(const unsigned char* buf, int end) {
  CollationList list;
  ListReader r{buf, end};
  list.title = r.line();
  r.line();
  list.count = r.whole();
  const int n = std::clamp(list.count, 0, kMostCollatedFiles);
  for (int i = 0; i < n; ++i) {
    CollationLine l;
    r.line();
    r.line();
    l.file = r.name(&l.cut);
    r.line();
    l.x = r.real();
    l.y = r.real();
    r.line();
    l.direction = r.whole();
    r.line();
    l.sense = r.whole();
    list.lines.push_back(l);
  }
  // The lines of the files beyond the limit come before the output name.
  for (int i = n; i < list.count && r.cursor < end; ++i) {
    for (int k = 0; k < 3; ++k) r.line();
    r.line();
    r.real();
    r.real();
    r.line();
    r.whole();
    r.line();
    r.whole();
  }
  r.line();
  list.output = r.name(&list.outputcut);
  return list;
}

// ---- 2. the combined data set --------------------------------------------------------------------

void appendline(const SurveyData& s, const CollationLine& line, CollatedData& out) {
  const float sign = line.sense == 1 ? -1.0f : 1.0f;
  const float a = s.unitspac;
  const bool general = s.earray == kGeneralArray || s.earray == kCrossBorehole;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t k = static_cast<size_t>(i);
    // Positions along the line in unit spacings from the first electrode,
    // in the order C1, C2, P1, P2.
    float p[4] = {0, 0, 0, 0};
    int count = 4;
    if (general) {
      p[0] = s.xc1[k];
      p[1] = s.xc2[k];
      p[2] = s.xp1[k];
      p[3] = s.xp2[k];
      count = s.nelec[k];
    } else {
      const DatumElectrodes e = standardelectrodes(s.earray, s.firstelec[k], s.spacunits[k], s.nfac[k]);
      p[0] = static_cast<float>(e.c1 - 1);
      p[1] = static_cast<float>(e.c2 - 1);
      p[2] = static_cast<float>(e.p1 - 1);
      p[3] = static_cast<float>(e.p2 - 1);
      count = e.count;
    }
    for (int j = 0; j < 4; ++j) {
      const float along = p[j] * a * sign;
      out.x.push_back(line.direction == 0 ? line.x + along : line.x);
      out.y.push_back(line.direction == 0 ? line.y : line.y + along);
    }
    out.nelec.push_back(count);
    out.value.push_back(s.ares[k]);
  }
}

// ---- 3. the grid and the file ----------------------------------------------------------------------

namespace {

// The sorted values with those within tol of the last one kept dropped.
std::vector<float> gridlines(std::vector<float> v, float tol) {
  std::sort(v.begin(), v.end());
  std::vector<float> kept;
  for (float x : v)
    if (kept.empty() || x - kept.back() > tol) kept.push_back(x);
  return kept;
}

// A position off the multiples of the first spacing by more than 1 % of it.
bool offspacing(const std::vector<float>& v) {
  if (v.size() <= 2) return false;
  const float d = std::fabs(v[1] - v[0]);
  for (size_t i = 1; i < v.size(); ++i) {
    const float ratio = std::fabs(v[i] - v[0]) / d;
    if (std::fabs(ratio - static_cast<float>(iround(ratio))) > 0.01f) return true;
  }
  return false;
}

}  // namespace

CollationGrid collationgrid(const CollatedData& d, float unitspac) {
  std::vector<float> xs, ys;
  for (int64_t i = 0; i < d.count(); ++i) {
    const size_t k = static_cast<size_t>(i);
    const int n = d.nelec[k];
    // C1 and P1 always, P2 with 3 or 4 electrodes, C2 with 4.
    const bool has[4] = {true, n >= 4, true, n >= 3};
    for (int j = 0; j < 4; ++j) {
      if (!has[j]) continue;
      xs.push_back(d.x[4 * k + static_cast<size_t>(j)]);
      ys.push_back(d.y[4 * k + static_cast<size_t>(j)]);
    }
  }
  CollationGrid g;
  g.x = gridlines(std::move(xs), 0.01f * unitspac);
  g.y = gridlines(std::move(ys), 0.01f * unitspac);
  g.nonuniform = offspacing(g.x) || offspacing(g.y);
  return g;
}

std::string collationtext(const std::string& title, const CollationGrid& g, int code, const CollatedData& d) {
  std::string t = title + "\n";
  t += strf("%d,%d\n", static_cast<int>(g.x.size()), static_cast<int>(g.y.size()));
  if (g.nonuniform) {
    t += "Nonuniform grid\nx-location of grid-lines\n";
    for (float x : g.x) t += strf("%12.2f ", static_cast<double>(x));
    t += "\ny-location of grid-lines\n";
    for (float y : g.y) t += strf("%12.2f ", static_cast<double>(y));
    t += "\n";
  } else {
    t += strf("%.2f,%.2f\n", static_cast<double>(std::fabs(g.x[1] - g.x[0])),
              static_cast<double>(std::fabs(g.y[1] - g.y[0])));
  }
  t += strf("%d\n", code);
  t += strf("%lld\n", static_cast<long long>(d.count()));
  for (int64_t i = 0; i < d.count(); ++i) {
    const size_t k = static_cast<size_t>(i);
    const int n = d.nelec[k];
    auto point = [&](int j) {
      t += strf("%12.2f %12.2f  ", static_cast<double>(d.x[4 * k + static_cast<size_t>(j)]),
                static_cast<double>(d.y[4 * k + static_cast<size_t>(j)]));
    };
    if (code == kGeneralArray) t += strf("%1d  ", n);
    point(0);
    if (n >= 4) point(1);
    point(2);
    if (n >= 3) point(3);
    t += strf("%12.4f\n", static_cast<double>(d.value[k]));
  }
  t += "0,0,0,0,0\n";
  return t;
}

// ---- 4. the command ------------------------------------------------------------------------------------

namespace {

void warn(plat::Window w, const std::string& text) {
  plat::messagebox(w, text.c_str(), "Message", plat::kMbOk | plat::kMbIconWarning);
}

// The text lines the command writes on the main window from y = 8.
void drawlines(plat::Window w, const std::vector<std::string>& lines) {
  const int step = mainframe.lineheight > 0 ? mainframe.lineheight : 16;
  plat::Dc dc = mainframe.maindc ? mainframe.maindc : plat::getdc(w);
  int y = 8;
  for (const std::string& l : lines) {
    plat::textout(dc, 8, y, l.c_str());
    y += step;
  }
  if (dc != mainframe.maindc) plat::releasedc(w, dc);
}

// The combined data set may hold this many datum points.
int64_t collationlimit() { return 32 * (int64_t{capacities.maxdatamem} + 1); }

// Reads every file of the list into the combined data set. False when the
// run must end without a file (the data would pass the limit).
bool collectlines(plat::Window w, const CollationList& list, CollatedData& data, int& filesread, int& code) {
  MainFrame& mf = mainframe;
  SurveyData& s = survey;
  int sameflag = 1, lastarrange = 0;
  for (size_t f = 0; f < list.lines.size(); ++f) {
    const CollationLine& line = list.lines[f];
    mf.ibatch = static_cast<int>(f);
    mf.xloc3d = line.x;
    mf.yloc3d = line.y;
    clearpaint(w);
    tracelogf(traceflag, "ibatch %d  xloc3d %.2f yloc3d %.2f\n", mf.ibatch, static_cast<double>(line.x),
              static_cast<double>(line.y));
    invset.invvariable = 0;
    dataset.senscomputed = 0;
    mf.datafile = line.file;
    int ok = 0;
    // A name cut by the list's line length would name another file.
    if (!line.cut) {
      plat::setcursor(plat::Cursor::wait);
      s.mdata = 0;
      ReadContext ctx;
      ctx.owner = w;
      ctx.dc = mf.maindc;
      ctx.batch = dataset.batchjobs;
      ctx.ypos = 12;
      ctx.lineheight = mf.lineheight > 0 ? mf.lineheight : 16;
      ctx.inputdir = mf.inputdir;
      ok = readsurveyfile(line.file, ctx);
      plat::setcursor(plat::Cursor::arrow);
    }
    mf.dataok = ok;
    if (ok != 1) {
      plat::messagebox(w, "There was an error in reading this file!", "Error Message",
                       plat::kMbOk | plat::kMbIconWarning);
      mf.dataok = 0;
      mf.datacount = 0;
      plat::setwindowtext(w, kProgramTitle);
      continue;
    }
    if (data.count() + s.mdata > collationlimit()) {
      warn(w, strf("The data files hold more than %lld datum points,\nthe most that can be collated.\n"
                   "No 3D data file is written.",
                   static_cast<long long>(collationlimit())));
      return false;
    }
    if ((data.count() > 0 && s.earray2 != lastarrange) || s.earray == kGeneralArray) sameflag = 0;
    lastarrange = s.earray2;
    msgline1 = strf("File no. %d read.", mf.ibatch + 1);
    msgline2 = "File name is";
    msgline3 = line.file;
    showmessagedialog(w);
    tracelogf(traceflag, "xloc3d %.2f yloc3d %.2f\n", static_cast<double>(line.x), static_cast<double>(line.y));
    appendline(s, line, data);
    ++filesread;
    code = s.earray;
  }
  if (sameflag == 0) code = kGeneralArray;
  return true;
}

void collate(plat::Window w, const std::string& listfile) {
  MainFrame& mf = mainframe;
  tracelog("collate 0.1\n", traceflag);
  drawlines(w, {strf("Processing collation file %s.", listfile.c_str())});
  std::vector<unsigned char> buf;
  int end = 0;
  int64_t size = 0;
  const int read = readwholefile(listfile.c_str(), buf, end, size);
  if (read == 1) return;
  if (read != 0) {
    msgbeep();
    if (plat::getforegroundwindow() == w) drawlines(w, {"Insufficient memory!  "});
    return;
  }
  const CollationList list = parsecollationlist(buf.data(), end);
  if (plat::getforegroundwindow() == w) {
    drawlines(w, {"Batch file is " + listfile, strf("The program will now collate %d data files.", list.count),
                  "Press Q now if you wish to stop this routine."});
    delayms(3000);
  }
  if (pumpmsg() == 1) {
    quitflag = 0;  // the stop was for this routine alone
    return;
  }
  if (list.count < 3) {
    warn(w, strf("Number of 2D data files is %d.\nYou must have at least 3 files to collate.", list.count));
    return;
  }
  dataset.batchjobs = static_cast<int>(list.lines.size());
  CollatedData data;
  int filesread = 0, code = 0;
  const bool complete = collectlines(w, list, data, filesread, code);
  dataset.batchjobs = 0;
  // The data set in memory is now the last line read, without the layout,
  // topography and settings a read prepares: it must be read again before
  // any command works on it.
  mf.dataok = 0;
  mf.datacount = 0;
  plat::setwindowtext(w, kProgramTitle);
  if (!complete) return;
  mf.datafile = list.output;
  warn(w, strf("Number of files read is %d.\nTotal number of data points is %lld.\nOutput 3D file is %s.\n"
               "The program will now create the 3D data file.",
               filesread, static_cast<long long>(data.count()), list.output.c_str()));
  if (data.count() == 0) return;
  if (code == kPolePole) code = 2;
  if (code == kDipoleDipole) code = 3;
  const CollationGrid g = collationgrid(data, survey.unitspac);
  if (g.x.size() < 2 || g.y.size() < 2) {
    warn(w, strf("Number of x-positions is %d.\nNumber of y-positions is %d.\nInsuuficient for a 3D survey data set.",
                 static_cast<int>(g.x.size()), static_cast<int>(g.y.size())));
    return;
  }
  // A name cut by the list's line length is not the file the user meant.
  if (!list.outputcut && plat::replacefile(list.output.c_str(), collationtext(list.title, g, code, data)))
    warn(w, "The data was saved into the file\n" + list.output + ".");
  else
    warn(w, "Error!\nUnable to create the file\n" + list.output + ".");
}

void collatecommand(plat::Window w) {
  MainFrame& mf = mainframe;
  const std::string before = plat::currentfolder();
  if (!mf.inputdir.empty()) plat::setcurrentfolder(mf.inputdir.c_str());
  std::string file = "*.txt";
  std::string title = "Enter name of file to collate 2D files";
  if (openfiledlg(w, file, title, 9)) collate(w, file);
  dataset.batchjobs = 0;
  plat::setcurrentfolder(before.c_str());
  plat::invalidaterect(w, nullptr, true);
  plat::updatewindow(w);
}

}  // namespace

void installcollatecommand() { setcommandhandler(2000, &collatecommand); }
