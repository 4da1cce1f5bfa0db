// Results-file text in CR LF lines, appended in one write, and its shared row pieces.
#include "data/resultstext.h"

#include <cstdarg>
#include <cstdio>

#include "data/fixedvalue.h"
#include "data/survey.h"
#include "platform/system.h"

void ResultsText::put(const char* format, ...) {
  char small[512];
  std::string large;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  const char* text = small;
  if (n >= static_cast<int>(sizeof small)) {
    large.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    text = large.data();
  }
  va_end(again);
  for (int i = 0; i < n; ++i) {
    if (text[i] == '\n') text_ += '\r';
    text_ += text[i];
  }
}

void putfixed(ResultsText& t, const char* format, double v) { t.put("%s", fixedvalue(format, v).c_str()); }

namespace {

// A work file of an earlier write of the results file `name`: "." + name +
// "." + digits + ".part".
bool leftovername(const std::string& entry, const std::string& name) {
  const std::string head = "." + name + ".", tail = ".part";
  if (entry.size() <= head.size() + tail.size() || entry.compare(0, head.size(), head) != 0 ||
      entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  for (size_t k = head.size(); k < entry.size() - tail.size(); ++k)
    if (entry[k] < '0' || entry[k] > '9') return false;
  return true;
}

// A new file beside path that no other file has the name of: ".<name>.<k>.part".
// The work files that earlier writes of the same results file left (a run
// killed between its data part and its first block) go first: a name of
// that pattern belongs to the writer of this results file, and only regular
// files are removed, never what a symbolic link of that name points to.
bool openbeside(const std::string& path, plat::File& f, std::string& temp) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const std::string& entry : plat::regularfiles(folder))
    if (leftovername(entry, name)) plat::deletefile((folder + entry).c_str());
  for (int k = 0; k < 1000; ++k) {
    temp = folder + "." + name + "." + std::to_string(k) + ".part";
    if (f.open(temp.c_str(), plat::kFileWrite, plat::Disposition::createnew)) return true;
    if (!plat::fileexists(temp.c_str())) return false;  // not a name clash: the folder refuses
  }
  return false;
}

// The results file whose data part waits in its work file for the first
// whole block. One at a time: every results file is written on the one
// thread of the message loop, by one run after another.
struct Unfinished {
  std::string path;  // the results name
  std::string work;  // the work file beside it
};
Unfinished unfinished;

void dropwork() {
  if (!unfinished.work.empty()) plat::deletefile(unfinished.work.c_str());
  unfinished = Unfinished{};
}

// The data part into a new work file beside path, which stays there until a
// block follows it; nothing of it reaches path yet.
int startresults(const char* path, const std::string& text) {
  dropwork();
  // A name that no file can take the place of (a folder, a device) is
  // refused at once rather than at the first block.
  if (plat::pathexists(path) && !plat::fileexists(path)) return 1;
  plat::File f;
  std::string temp;
  if (!openbeside(path, f, temp)) return 1;
  size_t moved = 0;
  bool ok = f.write(text.data(), text.size(), &moved) && moved == text.size();
  ok = f.flush() && ok;
  ok = f.close() && ok;
  if (!ok) {
    plat::deletefile(temp.c_str());
    return 1;
  }
  unfinished = Unfinished{path, temp};
  return 0;
}

// The work file, now holding a whole block, takes the place of path; the
// new file keeps the permissions of the one it replaces.
bool finishresults(const char* path) {
  if (plat::fileexists(path)) plat::copyfilemode(path, unfinished.work.c_str());
  if (!plat::renamefile(unfinished.work.c_str(), path)) return false;
  unfinished = Unfinished{};
  return true;
}

}  // namespace

int appendresults(const char* path, const std::string& text, AppendRule rule) {
  if (path && rule == AppendRule::newfile) return startresults(path, text);
  const bool waiting = path && !unfinished.work.empty() && unfinished.path == path;
  const char* target = waiting ? unfinished.work.c_str() : path;
  plat::File f;
  if (!target || !f.open(target, plat::kFileWrite, plat::Disposition::openalways)) return 1;
  const int64_t before = f.seek(0, SEEK_END);
  if (before < 0) return 1;
  size_t moved = 0;
  bool ok = f.write(text.data(), text.size(), &moved) && moved == text.size();
  ok = ok && f.flush();
  // A torn block would spoil the whole file for its readers (they refuse a
  // kept iteration with a missing value), so a block goes in whole or not at all.
  if (!ok && rule == AppendRule::wholeblock) f.truncate(before);
  ok = f.close() && ok;
  // Only a whole block takes a waiting data part to the name: a trailer
  // written before it (a run stopped in its first iteration) stays behind.
  if (ok && waiting && rule == AppendRule::wholeblock) ok = finishresults(path);
  return ok ? 0 : 1;
}

void dropunfinishedresults(const std::string& path) {
  if (!unfinished.work.empty() && unfinished.path == path) dropwork();
}

void putelectrodes(ResultsText& t, const SurveyData& s, int i, float zshift, bool wide) {
  const size_t d = static_cast<size_t>(i);
  const int ne = s.nelec[d];
  const float us = s.unitspac;
  auto point = [&](float x, float z) {
    const float fx = s.xfirst + us * x, fz = us * (zshift + z);
    t.put(wide ? "%10.3f %10.3f " : "%.3f %.3f ", fx, fz);
  };
  t.put("%d ", ne);
  point(s.xc1[d], s.zc1[d]);
  if (ne == 4) point(s.xc2[d], s.zc2[d]);
  point(s.xp1[d], s.zp1[d]);
  if (ne >= 3) point(s.xp2[d], s.zp2[d]);
}

void putlayerhead(ResultsText& t, int layer, int nlayers, int nblocks, float depth) {
  t.put("LAYER %d\n", layer);
  t.put("%d, ", nblocks);
  if (layer < nlayers) t.put("%10.4f\n", depth);
  else t.put("\n");
}

void putposition(ResultsText& t, bool datapart, bool fivedecimals, int earray, float xfirst, float unitspac,
                 int firstelec, int spacing, float n) {
  const float a = unitspac * static_cast<float>(spacing);
  const float x = xfirst + unitspac * static_cast<float>(firstelec - 1) + midpointoffset(earray, a, n);
  t.put(datapart ? "%11.5f, %11.5f, " : "%8.2f, %8.2f, ", x, a);
  if (arrayhasnfac(earray)) t.put(fivedecimals ? "%.5f, " : "%.4f, ", n);
}

void putdatumelectrodes(ResultsText& t, const SurveyData& s, size_t i, bool commas) {
  const int ne = s.nelec[i];
  auto point = [&](float x, float z) {
    const float px = s.xfirst + s.unitspac * x, pz = s.unitspac * z;
    if (commas) t.put("%8.2f,%8.2f,", px, pz);
    else t.put("%9.2f  %9.2f ", px, pz);
  };
  point(s.xc1[i], s.zc1[i]);
  if (ne == 4) point(s.xc2[i], s.zc2[i]);
  point(s.xp1[i], s.zp1[i]);
  if (ne >= 3) point(s.xp2[i], s.zp2[i]);
}
