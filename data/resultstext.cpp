// Results-file text in CR LF lines, appended in one write, and its shared row pieces.
#include "data/resultstext.h"

#include <cstdarg>
#include <cstdio>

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

int appendresults(const char* path, const std::string& text, AppendRule rule) {
  plat::File f;
  if (!path || !f.open(path, plat::kFileWrite, plat::Disposition::openalways)) return 1;
  const int64_t before = f.seek(0, SEEK_END);
  if (before < 0) return 1;
  size_t moved = 0;
  bool ok = f.write(text.data(), text.size(), &moved) && moved == text.size();
  ok = ok && f.flush();
  // A torn block would spoil the whole file for its readers (they refuse a
  // kept iteration with a missing value), so a block goes in whole or not at all.
  if (!ok && rule == AppendRule::wholeblock) f.truncate(before);
  ok = f.close() && ok;
  return ok ? 0 : 1;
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
