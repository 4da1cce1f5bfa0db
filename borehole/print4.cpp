// print4: the cross-borehole data part, header, corner table and iteration blocks.
#include "borehole/print4.h"

#include <cassert>
#include <cmath>

#include "data/ipconvert.h"
#include "data/resultstext.h"
#include "data/tracelog.h"

namespace {

// Converts a chargeability to the chosen IP type with the resistivity that belongs to it.
// Observed, calculated and model values all pass through here, so the file and the misfit use one
// type.
float ipvalue(const Print4Call& c, float chg, float rho) {
  const SurveyData& s = *c.s;
  return chgtoip(chg, rho, c.iptype, s.ipparam1, s.ipparam2, s.ipscale);
}

// Mean |calculated - observed| (robust) or the root mean square, in the IP type.
float ipmisfitof(const Print4Call& c) {
  const SurveyData& s = *c.s;
  double sum = 0;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    // Each chargeability is converted with its own resistivity, the calculated with the calculated
    // and the observed with the observed.
    const double diff = static_cast<double>(ipvalue(c, c.calcip[d], c.calc[d])) -
                        static_cast<double>(ipvalue(c, s.ipdata[d], s.ares[d]));
    sum += c.dataconstr == 1 ? std::fabs(diff) : diff * diff;
  }
  // An empty data set gives a misfit of 0 instead of a division by zero.
  const double mean = s.mdata > 0 ? sum / s.mdata : 0.0;
  // For differences of 3 and -4 the mean is 3.5 and the root mean square 3.54.
  return static_cast<float>(c.dataconstr == 1 ? mean : std::sqrt(mean));
}

int filearray(const Print4Call& c) {
  const int code = arraytofile(c.s->earray);
  // With invvariable above 0, code 12 is written as 13; otherwise both codes stay as they are.
  if ((code == 12 || code == 13) && c.invvariable > 0) return 13;
  return code;
}

const char* iptypeline(int iptype) {
  switch (iptype) {
    case 2: return "Metal factor\n";
    case 3: return "Percent Frequency Effect\n";
    case 4: return "Phase angle\n";
    default: return "Chargeability\n";
  }
}

// Turns unit spacings into lengths; xfirst shifts x only.
void putpoint(ResultsText& t, const SurveyData& s, float x, float z) {
  t.put("%9.2f  %9.2f\n", s.xfirst + s.unitspac * x, s.unitspac * z);
}

void putelectrodetables(const Print4Call& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  t.put("Surface Electrodes\n%d\n", c.e.isstop);
  for (int i = 0; i < c.e.isstop; ++i) putpoint(t, s, c.e.surfx[i], c.e.surfz[i]);
  t.put("Number of boreholes\n%d\n", c.e.nbore);
  // Runs on over all the boreholes, because their electrodes lie end to end in borex and borez.
  int at = 0;
  for (int b = 0; b < c.e.nbore; ++b) {
    t.put("Borehole %d electrodes\n%d\n", b + 1, c.e.nborelec[b]);
    for (int k = 0; k < c.e.nborelec[b]; ++k, ++at) putpoint(t, s, c.e.borex[at], c.e.borez[at]);
  }
}

void putdatum(const Print4Call& c, ResultsText& t, int i) {
  const SurveyData& s = *c.s;
  const size_t d = static_cast<size_t>(i);
  t.put("%2d ", s.nelec[d]);
  putdatumelectrodes(t, s, d, false);
  putfixed(t, "%.5f ", s.ares[d]);
  // The IP column is present only when the header announced IP with a 1, so the two conditions
  // must stay the same.
  if (c.iptype != 0) t.put("%.5f ", ipvalue(c, s.ipdata[d], s.ares[d]));
  t.put("\n");
}

void putcorners(const Print4Call& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const BoreholeModel& m = *c.m;
  t.put("Coordinates of blocks\n");
  t.put("Block Number       First Corner         Second Corner          Third Corner         Fourth Corner\n");
  for (int k = 0; k < m.nblocks; ++k) {
    t.put("%10d", k + 1);
    for (int j = 0; j < 4; ++j) {
      // Each block owns four consecutive corners: corner 2 of block 3 (k = 2, j = 1) is entry 9.
      const size_t at = 4 * static_cast<size_t>(k) + static_cast<size_t>(j);
      t.put(" %10.2f,%10.2f", s.xfirst + s.unitspac * m.cornerx[at], s.unitspac * m.cornerz[at]);
    }
    t.put("\n");
  }
}

// The data part, the header and the corner table.
float putdatapart(const Print4Call& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const bool ip = c.iptype != 0;
  t.put("%s\n", s.title);
  t.put("%11.5f\n", s.unitspac);
  t.put("%d\n", filearray(c));
  // This line exists only for this array, so the lines after it move down by one.
  if (s.earray == kEquatorialDipole) t.put("%8.4f\n", s.dipolelen);
  t.put("%d\n", s.mdata);
  t.put("2\n");
  t.put(ip ? "1\n" : "0\n");
  if (ip) {
    t.put("%s", iptypeline(c.iptype));
    t.put("%s\n", s.ipunit);
    t.put("%.3f  %.3f\n", s.ipparam1, s.ipparam2);
  }
  if (s.tflag > 0)
    t.put("Topography Present\nTopography information mode (0=wrt to surface electrodes)\n%d\n"
          "Type of x-distances\n%d\n",
          s.topomode, s.tflag);
  putelectrodetables(c, t);
  t.put("Measured Data\n");
  for (int i = 0; i < s.mdata; ++i) putdatum(c, t, i);
  t.put("0,0,0,0,0\n");
  t.put(c.invvariable > 0 ? "INVERSION RESULTS:RESISTANCE VALUES USED IN INVERSION\n" : "INVERSION RESULTS\n");
  t.put(c.invvariable != 0 ? "INITIAL ERROR\n" : "INITIAL RMS ERROR\n");
  // The misfit comes from the starting model's calculated values, which is why the header needs
  // calc and calcip when IP is present.
  const float misfit = ip ? ipmisfitof(c) : 0.0f;
  // rms is a fraction and is written in percent, 0.125 as 12.50; the IP misfit is not scaled.
  if (ip) t.put("%6.2f %6.2f\n", 100.0f * c.rms, misfit);
  else t.put("%6.2f\n", 100.0f * c.rms);
  t.put("NUMBER OF LAYERS\n%d\n", c.m->nlayers);
  t.put("NUMBER OF BLOCKS\n%d\n", c.m->nblocks);
  putcorners(c, t);
  return misfit;
}

float putblock(const Print4Call& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const BoreholeModel& m = *c.m;
  const bool ip = c.iptype != 0;
  t.put("ITERATION %d\n", c.iteration);
  t.put("MODEL RESISTIVITY\n");
  // Index of the first block of the current layer in model; nblay must add up to no more than the
  // size of model.
  int k = 0;
  for (int j = 0; j < m.nlayers; ++j) {
    const int nb = m.nblay[static_cast<size_t>(j)];
    t.put("%2d %2d  ", j + 1, nb);
    for (int b = 0; b < nb; ++b) {
      const float r = c.model[k + b];
      // Fewer decimals for larger values keep the columns ten wide: 2500 gets one decimal, 250 two
      // and 2.5 five.
      putfixed(t, r >= 1000.0f ? "%10.1f " : r >= 10.0f ? "%10.2f " : "%10.5f ", r);
    }
    k += nb;
    t.put("\n");
  }
  if (ip) {
    t.put("MODEL IP\n");
    // Back to the first block, since the IP values are listed from the top layer again.
    k = 0;
    for (int j = 0; j < m.nlayers; ++j) {
      const int nb = m.nblay[static_cast<size_t>(j)];
      t.put("%2d %2d  ", j + 1, nb);
      for (int b = 0; b < nb; ++b) {
        const float v = ipvalue(c, c.modelip[k + b], c.model[k + b]);
        // Four decimals for small values. A value of exactly 1 still counts as small, except in
        // the last block of a layer, where it gets two decimals.
        const bool small = b + 1 < nb ? v <= 1.0f : v < 1.0f;
        putfixed(t, small ? "%10.4f " : "%10.2f ", v);
      }
      k += nb;
      t.put("\n");
    }
  }
  t.put(ip ? "CALCULATED APPARENT RESISTIVITY AND IP\n" : "CALCULATED APPARENT RESISTIVITY\n");
  for (int i = 0; i < s.mdata; ++i) {
    t.put("%d ", i + 1);
    // No blank follows the number here; the IP format brings its own leading one.
    putfixed(t, "%10.5f", c.calc[i]);
    if (ip) t.put(" %9.5f", ipvalue(c, c.calcip[i], c.calc[i]));
    t.put("\n");
  }
  const float misfit = ip ? ipmisfitof(c) : 0.0f;
  if (ip) t.put("%7.2f %7.2f\n", 100.0f * c.rms, misfit);
  else t.put("%7.2f\n", 100.0f * c.rms);
  return misfit;
}

}  // namespace

// Builds the whole text in memory before handing it to appendresults, so the choice between header
// and block also chooses the append rule. The header call has to come first, as it starts the file
// that the blocks are added to.
int print4(const Print4Call& c) {
  // These checks disappear when NDEBUG is defined, so the caller has to meet them in any case.
  assert(c.s && c.m && "print4: no data set or model");
  assert((c.iptype == 0 || (c.calc && c.calcip)) && "print4: IP values without the calculated ones");
  assert((c.iteration <= 0 || (c.model && c.calc && (c.iptype == 0 || c.modelip))) &&
         "print4: a block without its model or calculated values");
  int result = 0;
  float misfit = 0;
  if (c.iteration <= 0) {
    // The data part starts the file anew, as the surface writers' does.
    ResultsText t;
    misfit = putdatapart(c, t);
    result = appendresults(c.path, t.str(), AppendRule::newfile);
  } else {
    ResultsText t;
    misfit = putblock(c, t);
    result = appendresults(c.path, t.str(), AppendRule::wholeblock);
  }
  // A failed write is only traced here; the caller learns of it from the result.
  if (result != 0) tracelogf(traceflag, "print4 iteration %d not written\n", c.iteration);
  // The misfit is handed back even when the write failed, as it does not depend on the file.
  // Without IP, *ipmisfit keeps its old value.
  if (c.iptype != 0 && c.ipmisfit) *c.ipmisfit = misfit;
  return result;
}
