// Data part and header of the results file: the data set in the survey data
// file's grammar, then "INVERSION RESULTS" with the starting misfit and the
// model size.
//
// Sections: 1 shared lines, 2 printres, 3 printresip.
#include <cmath>

#include "data/ipconvert.h"
#include "invert/resultsrows.h"

namespace {

// ---- 1. shared lines ----------------------------------------------------------------------
bool isgeneral(const SurveyData& s) { return s.earray == kGeneralArray; }

// Title to x-location kind: the lines both writers share.
void putsurveyhead(ResultsText& t, const SurveyData& s) {
  t.put("%s\n", s.title);
  t.put("%11.5f\n", s.unitspac);
  t.put("%d\n", arraytofile(s.earray));
  // A general array writes its own code and that of earray2, and answers the measurement question
  // with a fixed 0, so its values are declared as resistivities.
  if (isgeneral(s)) t.put("%d\nType of measurement (0=resistivity,1=resistance)\n0\n", arraytofile(s.earray2));
  if (s.farflag > 0) {
    t.put("Remote electrodes specified\n");
    t.put("C2 remote electrode X, Y and Z location\n%.2f,%.2f,%.2f\n", s.farcopy[0], s.farcopy[1], s.zfarc2);
    // Either array code calls for the P2 line, so a general array with pole-pole as its earray2
    // gets it too.
    if (s.earray == kPolePole || s.earray2 == kPolePole)
      t.put("P2 remote electrode X, Y and Z location\n%.2f,%.2f,%.2f\n", s.farcopy[2], s.farcopy[3], s.zfarp2);
    t.put(s.farexact == 1 ? "Exact geometric factor used\n" : "Approximate geometric factor used\n");
  }
  if (s.earray == kEquatorialDipole) t.put("%8.4f\n", s.dipolelen);
  t.put("%d\n", s.mdata);
  // xloctype counts for the general array alone; any other array declares kind 1 whatever the
  // field holds.
  t.put("%d\n", isgeneral(s) ? s.xloctype : 1);
}

// Label of the interval line of time section k (2 .. 24) as the file has always spelt it.
const char* intervallabel(int k) {
  static const char* const labels[] = {
      "Second",        "Third",        "Fourth",       "Fifth",        "Sixth",      "Seventh",
      "Eigth",         "Nineth",       "Tenth",        "Eleventh",     "Twelevth",   "Thirdteenth",
      "Fourteenth",    "Fifteenth",    "Sizteenth",    "Seventeenth",  "Eigtheenth", "Nineteenth",
      "Twentieth",     "Twenty-first", "Twenty-second", "Twenty-third", "Twenty-fourth"};
  // Entry 0 belongs to section 2, so k = 24 reads entry 22, the last one. Outside that range
  // nullptr tells puttimeblock to number the label instead, as in "Time section 25 interval".
  return k >= 2 && k <= 24 ? labels[k - 2] : nullptr;
}

void puttimeblock(ResultsText& t, const SurveyData& s, int ntime) {
  t.put("Time sequence data\nNumber of time sections\n%d\nTime unit\n%s\n", ntime, s.tunit);
  // Sections count from 1 and tsec from 0, so section 2 takes tsec[1]; the first section gets no
  // interval line.
  for (int k = 2; k <= ntime; ++k) {
    const float interval = s.tsec[static_cast<size_t>(k - 1)];
    if (const char* label = intervallabel(k)) t.put("%s time section interval\n%.2f\n", label, interval);
    else t.put("Time section %d interval\n%.2f\n", k, interval);  // the readers take any label line
  }
}

void puthalfline(ResultsText& t, const SurveyData& s) {
  if (isgeneral(s) && s.halfspac == 1) t.put("Half-size model blocks used for general array data set\n");
}

void putmodelsize(ResultsText& t, const ModelGeometry& g) {
  t.put("NUMBER OF LAYERS\n%d\n", g.nlayers);
  t.put("NUMBER OF BLOCKS\n%d\n", g.nblocks);
}

}  // namespace

// ---- 2. printres ------------------------------------------------------------------------------
void printresdata(const PrintResCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const size_t n = static_cast<size_t>(s.mdata);
  putsurveyhead(t, s);
  // This 0 stands where printresipdata writes 1 and its IP lines, as this writer puts out no IP
  // values.
  t.put("%d\n", 0);
  if (c.ntime > 1) puttimeblock(t, s, c.ntime);
  // Values go back to what the data file gave (the remote-electrode factors
  // come off again); general-array elevations get the water level back.
  const float zshift = elevationbase(s);
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    // One ratio per datum serves every series, as it does for the calculated values in
    // printresblock: a stored 50 with a ratio of 2 is written as 25.
    const float ratio = fileratio(s, i);
    const float v = s.ares[d] / ratio;
    if (isgeneral(s)) {
      putelectrodes(t, s, i, zshift, false);
      putfixed(t, "%.3f ", v);
    } else {
      putposition(t, true, true, s.earray, s.xfirst, s.unitspac, s.firstelec[d], s.spacunits[d], s.nfac[d]);
      // Small values get five decimals because three would lose their digits: 0.00423 would shrink
      // to 0.004. The size is tested without its sign, so -5 keeps three decimals.
      putfixed(t, std::fabs(v) > 0.01f ? "%10.3f" : "%10.5f", v);
    }
    // ares is series-major: with 100 data, datum 0 of the second series is element 100. The bound
    // is the call's ntime, which may be below the data set's.
    for (int k = 1; k < c.ntime; ++k) putfixed(t, " %10.3f", s.ares[static_cast<size_t>(k) * n + d] / ratio);
    t.put("\n");
  }
  puthalfline(t, s);

  t.put("INVERSION RESULTS\nINITIAL RMS ERROR\n");
  // rms is a fraction and the file holds percent: 0.085 is written as 8.50.
  t.put("%6.2f\n", 100.0f * c.rms);
  putmodelsize(t, *c.g);
  if (c.ntime > 1) {
    t.put("Type of time series inversion (0=simultaneous,1=sequential)\n%d\n", c.tsmode);
    t.put("Type of time inversion constrain(0=none,1=damped ls,2=smoothness ls,3=robust smoothness ls)\n%d\n",
          c.timeconstr);
  }
}

// ---- 3. printresip ----------------------------------------------------------------------------
float printresipdata(const PrintResIpCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const bool ip = c.iptype != 0;
  putsurveyhead(t, s);
  if (ip) {
    t.put("1\n");
    // Any nonzero type other than 2, 3 and 4 falls through to chargeability, the one case that can
    // take the (ASP) suffix below.
    t.put(c.iptype == 2   ? "Metal factor\n"
          : c.iptype == 3 ? "Percent Frequency Effect\n"
          : c.iptype == 4 ? "Phase angle\n"
                          : "Chargeability\n");
    const bool asp = c.iptype != 2 && c.iptype != 3 && c.iptype != 4 && s.ipscale > 1000.0f;
    t.put(asp ? "%s(ASP)\n" : "%s\n", s.ipunit);
    t.put("%.3f  %.3f\n", s.ipparam1, s.ipparam2);
  } else {
    t.put("0\n");
  }
  double sum = 0;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    if (isgeneral(s)) putelectrodes(t, s, i, 0.0f, true);
    else putposition(t, true, false, s.earray, s.xfirst, s.unitspac, s.firstelec[d], s.spacunits[d], s.nfac[d]);
    const float rho = s.ares[d];
    if (ip) {
      // Each chargeability is converted with its own resistivity, the observed one with ares and
      // the calculated one with calc, so the misfit comes out in the unit of the written IP
      // values.
      const float obs = chgtoip(s.ipdata[d], rho, c.iptype, s.ipparam1, s.ipparam2, s.ipscale);
      const float cal = chgtoip(c.calcip[d], c.calc[d], c.iptype, s.ipparam1, s.ipparam2, s.ipscale);
      const double diff = static_cast<double>(obs) - static_cast<double>(cal);
      sum += diff * diff;
      putfixed(t, "%.2f", rho);
      t.put(", %.4f\n", obs);
    } else {
      putfixed(t, "%.2f\n", rho);
    }
  }
  puthalfline(t, s);

  // The starting model's IP misfit is the root mean square over the data.
  const float misfit = ip && s.mdata > 0 ? static_cast<float>(std::sqrt(sum / s.mdata)) : 0.0f;
  t.put("INVERSION RESULTS\nINITIAL RMS ERROR\n");
  // Only the resistivity misfit is scaled by 100, since the IP misfit already has its type's unit.
  // Differences of 3 and 4 over two data give the root of 12.5, written as 3.54.
  if (ip) t.put("%6.2f %6.2f\n", 100.0f * c.rms, misfit);
  else t.put("%6.2f\n", 100.0f * c.rms);
  putmodelsize(t, *c.g);
  return misfit;
}
