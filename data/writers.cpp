// Writers of survey data files: writedatfile and writedatsip for a data set read and sorted, writeeditdat for an edited one.
//
// Sections: 1 shared pieces, 2 writedatfile and writedatsip, 3 writeeditdat.
// Everything written reads back with kalv5w: where a data set holds more
// than the old layouts carried (all time-series labels, the water layer's
// IP value, the floating-electrode list, the remote P2 of a general array
// with a pole-pole arrangement) it is written in the reader's grammar.
// Every value goes out through fputfixed, so that a positive value too small
// for its fixed format is written in the exponent form and reads back as
// the positive number it is, not as the zero the reader refuses.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "data/fixedvalue.h"
#include "data/ipconvert.h"
#include "data/reader.h"
#include "platform/dialogs.h"
#include "platform/system.h"

namespace {

// ---- 1. shared pieces -----------------------------------------------------------------------
bool ispole(int code) { return code == kPolePole || code == kPoleDipole; }

// A row of values: the first with format first, each later one with next
// (the same conversion after its separator).
void putrow(std::FILE* f, const char* first, const char* next, std::initializer_list<double> values) {
  const char* format = first;
  for (const double v : values) {
    fputfixed(f, format, v);
    format = next;
  }
}

// The label of the interval line of time series k (1-based from the second).
std::string intervallabel(int k) {
  static const char* const names[] = {"Second", "Third", "Fourth",  "Fifth",    "Sixth",  "Seventh",
                                      "Eigth",  "Ninth", "Tenth",   "Eleventh", "Twelfth"};
  if (k >= 2 && k <= 12) return std::string(names[k - 2]) + " time section interval";
  char buf[64];
  std::snprintf(buf, sizeof buf, "Time section %d interval", k);
  return buf;
}

// The value of datum i in series k as the file gave it.
float filevalue(const SurveyData& s, int k, int i) {
  return s.ares[static_cast<size_t>(k) * static_cast<size_t>(s.mdata) + static_cast<size_t>(i)] / fileratio(s, i);
}

// The IP value of datum i in series k in the set's form. A missing reading
// (a value of 0, which a later series may hold) keeps the IP value it was
// read with in every form but the metal factor, which is per ohm.m of the
// value and has none: it was read as a chargeability of 0 and is written as
// 0, which reads back as the same.
float fileip(const SurveyData& s, int k, int i) {
  const float v = filevalue(s, k, i);
  if (v == 0.0f && s.iptype == 2) return 0.0f;
  const float m = s.ipdata[static_cast<size_t>(k) * static_cast<size_t>(s.mdata) + static_cast<size_t>(i)];
  return chgtoip(m, v, s.iptype, s.ipparam1, s.ipparam2, s.ipscale);
}

// The IP unit line, written so that the reader finds the same scale again.
std::string unitline(const SurveyData& s) {
  std::string unit = s.ipunit;
  if (s.iptype == 1 && std::fabs(s.ipscale - 1000.0f) > 0.5f && unit == "msec.") unit += " ASP";
  return unit;
}

// Sections 1 to 7 of a data file: header, remote electrodes, IP block, time series.
void writehead(std::FILE* f, const SurveyData& s, bool sip) {
  const bool general = s.earray == kGeneralArray;
  std::fprintf(f, "%s\n", s.title);
  fputfixed(f, "%12.4f\n", s.unitspac);
  std::fprintf(f, "%d\n", arraytofile(s.earray));
  if (general)
    std::fprintf(f, "%d\nType of resistivity data (1=resistance,0=resistivity)\n%d\n", arraytofile(s.earray2), 0);
  if (s.farflag && (ispole(s.earray) || ispole(s.earray2))) {
    std::fprintf(f, "Far electrodes specified\n");
    std::fprintf(f, "C2 far electrode X and Y location\n");
    putrow(f, "%.2f", ",%.2f", {s.farcopy[0], s.farcopy[1], s.zfarc2});
    std::fprintf(f, "\n");
    if (s.earray == kPolePole || s.earray2 == kPolePole) {
      std::fprintf(f, "P2 far electrode X and Y location\n");
      putrow(f, "%.2f", ",%.2f", {s.farcopy[2], s.farcopy[3], s.zfarp2});
      std::fprintf(f, "\n");
    }
    std::fprintf(f, s.farexact ? "Exact geometric factor used\n" : "Approximate geometric factor used\n");
  }
  if (s.earray == kEquatorialDipole) fputfixed(f, "%8.3f\n", s.dipolelen);
  std::fprintf(f, "%d\n", s.mdata);
  if (general) std::fprintf(f, "%d\n", s.xloctype);
  else std::fprintf(f, "0\n");
  if (s.ipflag == 2 && sip) {
    std::fprintf(f, "2\nInphase and outphase components used\n");
    std::fprintf(f, "Number of frequency values used\n%d\nFrequency values\n", s.nfreq);
    for (int k = 0; k < s.nfreq; ++k) fputfixed(f, "%.4f\n", s.freq[static_cast<size_t>(k)]);
  } else if (s.ipflag == 1) {
    std::fprintf(f, "1\n%s\n%s\n", s.ipline, unitline(s).c_str());
    fputfixed(f, sip ? "%.3f" : "%12.3f", s.ipparam1);
    fputfixed(f, sip ? ",%.3f\n" : ",%12.3f\n", s.ipparam2);
  } else {
    std::fprintf(f, "0\n");
  }
  if (s.ntime > 1) {
    std::fprintf(f, "Time sequence data\nNumber of time sections\n%d\nTime unit\n%s\n", s.ntime, s.tunit);
    for (int k = 1; k < s.ntime; ++k) {
      std::fprintf(f, "%s\n", intervallabel(k + 1).c_str());
      fputfixed(f, "%.2f\n", s.tsec[static_cast<size_t>(k)]);
    }
  }
}

// x of grid electrode k (1-based) and a general-array coordinate in file units.
float gridx(const SurveyData& s, int k) { return s.xfirst + s.unitspac * static_cast<float>(k - 1); }

void writedata(std::FILE* f, const SurveyData& s, bool sip) {
  const bool general = s.earray == kGeneralArray;
  const float us = s.unitspac;
  // Electrode elevations of a general array are kept below the water level;
  // they are written as the file gave them.
  const float zback = general ? elevationbase(s) : 0.0f;
  const size_t n = static_cast<size_t>(s.mdata);
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const float v = filevalue(s, 0, i);
    if (general) {
      std::fprintf(f, "%1d ", s.nelec[d]);
      auto pt = [&](float x, float z) { putrow(f, "%10.3f ", "%10.3f ", {s.xfirst + us * x, us * (z + zback)}); };
      pt(s.xc1[d], s.zc1[d]);
      if (s.nelec[d] == 4) pt(s.xc2[d], s.zc2[d]);
      pt(s.xp1[d], s.zp1[d]);
      if (s.nelec[d] >= 3) pt(s.xp2[d], s.zp2[d]);
      fputfixed(f, sip ? "%.4f " : "%12.4f ", v);
    } else if (arrayhasnfac(s.earray)) {
      putrow(f, "%12.4f", ",%12.4f", {gridx(s, s.firstelec[d]), static_cast<float>(s.spacunits[d]) * us});
      fputfixed(f, sip ? ",%.5f" : ",%12.5f", s.nfac[d]);
      fputfixed(f, ",%12.4f", v);
    } else {
      putrow(f, "%12.4f", ",%12.4f", {gridx(s, s.firstelec[d]), static_cast<float>(s.spacunits[d]) * us, v});
    }
    for (int k = 1; k < s.ntime; ++k) fputfixed(f, sip ? ",%12.6f" : ",%12.4f", filevalue(s, k, i));
    if (s.ipflag == 1)
      for (int k = 0; k < s.ntime; ++k) fputfixed(f, ",%12.4f", fileip(s, k, i));
    if (s.ipflag == 2 && sip)
      for (int k = 0; k < s.nfreq; ++k)
        putrow(f, ",%12.6f", ",%12.6f", {s.sipre[static_cast<size_t>(k) * n + d], s.sipim[static_cast<size_t>(k) * n + d]});
    std::fprintf(f, "\n");
  }
}

void writetail(std::FILE* f, const SurveyData& s, bool sip) {
  const bool general = s.earray == kGeneralArray;
  // Topography; floating-electrode points go with the water section.
  if (general || s.wkflag == 3 || s.tflag <= 0 || s.ntopo < 2) {
    std::fprintf(f, "0\n");
  } else {
    std::fprintf(f, "%d\n%d\n", s.tflag, s.ntopo);
    const bool global = s.gcoord && !sip;
    if (global) std::fprintf(f, "Global coordinates present\n");
    for (int k = 0; k < s.ntopo; ++k) {
      const size_t p = static_cast<size_t>(k);
      if (global) putrow(f, "%12.4f", ",%12.4f", {s.xtopo[p], s.ztopo[p], s.xglobal[p], s.yglobal[p]});
      else putrow(f, "%12.4f", ",%12.4f", {s.xtopo[p], s.ztopo[p]});
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "%d\n", s.xtelec1);
  }
  std::fprintf(f, "%d\n", s.nregions);
  for (int k = 0; k < s.nregions; ++k) {
    const float* x = s.regx.data() + 4 * static_cast<size_t>(k);
    const float* z = s.regz.data() + 4 * static_cast<size_t>(k);
    const float res = s.regres[static_cast<size_t>(k)], w = s.regweight[static_cast<size_t>(k)];
    const char* first = sip ? "%.2f" : "%12.2f";
    const char* next = sip ? ",%.2f" : ",%12.2f";
    if (s.regnvert[static_cast<size_t>(k)] == 4) {
      std::fprintf(f, "R\n");
      putrow(f, first, next, {x[0], z[0], x[2], z[2], res, w});
    } else {
      std::fprintf(f, "T\n");
      putrow(f, first, next, {x[0], z[0], x[1], z[1], x[2], z[2], res, w});
    }
    std::fprintf(f, "\n");
  }
  const float us = s.unitspac;
  if (s.wkflag == 1 || s.wkflag == 2) {
    std::fprintf(f, "%d\n", s.wkflag);
    fputfixed(f, sip ? "%.2f," : "%12.2f,", s.rwater);
    if (s.ipflag == 1)
      fputfixed(f, sip ? "%.4f," : "%12.4f,", chgtoip(s.ipwater, s.rwater, s.iptype, s.ipparam1, s.ipparam2, s.ipscale));
    putrow(f, sip ? "%.2f," : "%12.2f,", sip ? "%.2f," : "%12.2f,", {s.wposa * us, s.wposb * us, s.welev * us});
    std::fprintf(f, "%d\n", s.wkflag == 2 ? 0 : 1);
  } else if (s.wkflag == 3) {
    std::fprintf(f, "3\n%d\n", s.ntopo);
    for (int k = 0; k < s.ntopo; ++k) {
      const size_t p = static_cast<size_t>(k);
      putrow(f, "%12.4f", ",%12.4f", {s.xtopo[p], s.ztopo[p], s.wdres[p]});
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "%d\n", s.xtelec1);
  } else {
    std::fprintf(f, "0\n");
  }
  std::fprintf(f, "0\n0\n0\n0\n0\n");
}

}  // namespace

// ---- 2. writedatfile and writedatsip -------------------------------------------------------------
int writedatfile(std::FILE* f, const SurveyData& s) {
  writehead(f, s, false);
  writedata(f, s, false);
  writetail(f, s, false);
  return 0;
}

int writedatsip(std::FILE* f, const SurveyData& s) {
  writehead(f, s, true);
  writedata(f, s, true);
  writetail(f, s, true);
  return 0;
}

// ---- 3. writeeditdat ---------------------------------------------------------------------------
namespace {

void writeedit(std::FILE* f, const EditDataSet& d) {
  const bool bore = d.earray == kCrossBorehole;
  const bool general = d.earray == kGeneralArray;
  const float us = d.unitspac;
  int kept = 0;
  for (int i = 0; i < d.mdata; ++i) kept += d.keep[i] == 1 ? 1 : 0;
  std::fprintf(f, "%s\n", d.title);
  fputfixed(f, "%11.5f\n", us);
  std::fprintf(f, "%d\n", bore ? 12 : arraytofile(d.earray));
  if (d.earray == kEquatorialDipole) fputfixed(f, "%8.4f\n", us * d.dipratio);
  if (general)
    std::fprintf(f, "%d\nType of resistivity data (1=resistance,0=resistivity)\n%d\n", arraytofile(d.arrangement),
                 d.meastype);
  std::fprintf(f, "%d\n", kept);
  if (bore) std::fprintf(f, "2\n");
  else if (general) std::fprintf(f, "%d\n", d.xloctype);
  else std::fprintf(f, "0\n");
  const bool ip = d.ipkind >= 1 && d.ipkind <= 4;
  if (ip) {
    static const char* const kinds[] = {"Chargeability", "Metal factor", "Percent Frequency Effect", "Phase angle"};
    std::fprintf(f, "1\n%s\n%s\n", kinds[d.ipkind - 1], d.ipunit);
    putrow(f, "%.4f", "  %.4f", {d.ipparam1, d.ipparam2});
    std::fprintf(f, "\n");
  } else {
    std::fprintf(f, "0\n");
  }
  auto fx = [&](float x) { return d.xfirst + us * x; };
  if (bore) {
    if (d.xdisttype > 0)
      std::fprintf(f, "Topography Present\nTopography information mode (0=wrt to surface electrodes)\n%d\nType of "
                      "x-distances\n%d\n",
                   d.topomode, d.xdisttype);
    std::fprintf(f, "Surface Electrodes\n%d\n", d.nsurfelec);
    auto point = [&](float x, float z, const char* after) {
      putrow(f, "%12.4f", "  %12.4f", {fx(x), us * z});
      std::fprintf(f, "%s", after);
    };
    for (int j = 0; j < d.nsurfelec; ++j) point(d.xsurf[j], d.zsurf[j], "\n");
    std::fprintf(f, "Number of boreholes\n%d\n", d.nbore);
    for (int b = 0, at = 0; b < d.nbore; ++b) {
      std::fprintf(f, "Borehole %d electrodes\n%d\n", b + 1, d.nbelec[b]);
      for (int e = 0; e < d.nbelec[b]; ++e, ++at) point(d.xbore[at], d.zbore[at], "\n");
    }
    std::fprintf(f, "Measured Data\n");
    auto num = [&](float v) { fputfixed(f, std::fabs(v) >= 10 ? "%9.2f " : "%9.5f ", v); };
    for (int i = 0; i < d.mdata; ++i) {
      if (d.keep[i] != 1) continue;
      const int ne = d.nelec[i];
      std::fprintf(f, "%2d ", ne);
      point(d.xc1[i], d.zc1[i], " ");
      if (ne == 4) point(d.xc2[i], d.zc2[i], " ");
      point(d.xp1[i], d.zp1[i], " ");
      if (ne >= 3) point(d.xp2[i], d.zp2[i], " ");
      num(d.value[i]);
      if (ip) num(d.ipvalue[i]);
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "0,0,0,0,0\n");
    return;
  }
  for (int i = 0; i < d.mdata; ++i) {
    if (d.keep[i] != 1) continue;
    if (general) {
      const int ne = d.nelec[i];
      std::fprintf(f, "%1d ", ne);
      auto pt = [&](float x, float z) { putrow(f, "%10.3f ", "%10.3f ", {fx(x), us * z}); };
      pt(d.xc1[i], d.zc1[i]);
      if (ne == 4) pt(d.xc2[i], d.zc2[i]);
      pt(d.xp1[i], d.zp1[i]);
      if (ne >= 3) pt(d.xp2[i], d.zp2[i]);
      fputfixed(f, "%.4f ", d.value[i]);
    } else if (arrayhasnfac(d.earray)) {
      putrow(f, "%12.4f", ",%12.4f", {fx(static_cast<float>(d.firstelec[i] - 1)), us * static_cast<float>(d.spacunits[i])});
      fputfixed(f, ",%.5f", d.nfac[i]);
      fputfixed(f, ",%12.4f", d.value[i]);
    } else {
      putrow(f, "%12.4f", ",%12.4f",
             {fx(static_cast<float>(d.firstelec[i] - 1)), us * static_cast<float>(d.spacunits[i]), d.value[i]});
    }
    if (ip) fputfixed(f, ",%12.4f\n", d.ipvalue[i]);
    else std::fprintf(f, "\n");
  }
  if (!general) {
    const bool topo = d.tflag > 0 && d.ntopo >= 2;
    std::fprintf(f, "%d\n", topo ? d.tflag : 0);
    if (topo) {
      std::fprintf(f, "%d\n", d.ntopo);
      if (d.gcoord) std::fprintf(f, "Global coordinates present\n");
      for (int k = 0; k < d.ntopo; ++k) {
        if (d.gcoord) putrow(f, "%12.4f", ",%12.4f", {d.xtopo[k], d.ztopo[k], d.xglobal[k], d.yglobal[k]});
        else putrow(f, "%12.4f", ",%12.4f", {d.xtopo[k], d.ztopo[k]});
        std::fprintf(f, "\n");
      }
      std::fprintf(f, "%d\n", d.xtelec1);
    }
  }
  std::fprintf(f, "0\n0\n0\n0\n");
}

}  // namespace

int writeeditdat(const char* path, const EditDataSet& d, plat::Window owner, ReaderUi* ui) {
  // Written beside the target first, so that a file being replaced stays
  // intact when the disk fills up.
  const std::string target = path ? path : "";
  const std::string tmp = target + ".tmp~";
  bool ok = false;
  if (std::FILE* f = target.empty() ? nullptr : std::fopen(tmp.c_str(), "w")) {
    writeedit(f, d);
    ok = std::ferror(f) == 0;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
  }
  if (ok) return 0;
  std::unique_ptr<PlatformReaderUi> own;
  if (!ui) {
    own = std::make_unique<PlatformReaderUi>(owner, nullptr);
    ui = own.get();
  }
  const std::string text = "There has been an error in creating the file\n" + target + ".";
  ui->box(text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  return 1;
}
