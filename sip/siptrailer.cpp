// printtrailersip: the closing sections of the spectral-IP driver's results
// file. The texts, misspellings included, are the ones users and their
// scripts know.
#include "sip/siptrailer.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

#include "data/tracelog.h"
#include "invert/trailerrows.h"

namespace {

// The square is what gets printed, so the sign of ipstart is lost: 3 and -3 both give 9.00000.
void putreferenceip(const SipTrailerCall& c, ResultsText& t) {
  if (c.hasip) t.put("Reference IP is\n%.5f\n", c.ipstart * c.ipstart);
}

// A weight of 0 or less writes nothing. refres is a natural logarithm, hence the exp: 0 gives 1
// ohm.m and 4.60517 gives about 100. putsummary writes its own wording of this block, with the
// factor added, so an edit here does not carry over to it.
void putreference(const SipTrailerCall& c, ResultsText& t) {
  if (c.refweight <= 0) return;
  t.put("REFERENCE MODEL USED\nCONSTANT REFERENCE MODEL METHOD\n");
  putfixed(t, "Reference resistivity is\n%.4f\n", std::exp(c.refres));
  putreferenceip(c, t);
}

void putsummary(const SipTrailerCall& c, ResultsText& t) {
  const InversionSettings& set = *c.base.set;
  putsettingshead(c.base, t);
  if (set.meshtype == 0) t.put("Normal mesh used.\n");
  else if (set.meshtype == 1) t.put("Finer mesh used.\n");
  else t.put("Finest mesh used.\n");
  t.put("Factor to increase damping factor with depth is %6.2f\n", set.dampdepth);
  if (set.dataconstr > 0) t.put("Robust constrain used on data with epsilon factor %.4f\n", set.datacutoff);
  if (set.robustmodel > 0) t.put("Robust constrain used on model with epsilon factor %.4f\n", set.modelcutoff);
  // A width of 1 goes unmentioned. Wider blocks are reported only with the extended model or when
  // earray2 is 0, so width 2 with extmod 0 and earray2 3 leaves the line out.
  if (set.blockwidth > 1 && (set.extmod == 1 || c.base.s->earray2 == 0))
    t.put("Width of blocks is %d times the unit electrode spacing.\n", set.blockwidth);
  t.put("Finite-element method was used in forward modelling.\n");
  if (c.refweight > 0) {
    t.put("REFERENCE MODEL USED\nCONSTANT REFERENCE MODEL METHOD\n");
    t.put("Reference resistivity is %.4f with multiplication factor %.2f\n", std::exp(c.refres), c.refmult);
    putreferenceip(c, t);
  }
  t.put("\n");
}

// The error statistics of the resistivity model and one line per datum.
// Cylinder data keep their positions in electrode numbers and show values
// and errors in the data's own scale; the marks use the unscaled errors.
void putstatistics(const SipTrailerCall& c, ResultsText& t) {
  const SurveyData& s = *c.base.s;
  const size_t n = static_cast<size_t>(s.mdata);
  // The spread comes from the residuals before any cylinder factor is applied, because the marks
  // below compare r with this deviation and both must be in the same scale.
  std::vector<double> r(c.residual, c.residual + n);
  const ErrorSpread e = errorspread(r);
  t.put("Mean Error %.4f\n", e.mean);
  t.put("Average absolute error %.4f\n", e.meanabs);
  t.put("Standard deviation of error distribution %.4f\n", e.sd);
  t.put("Error Distribution\n");
  for (size_t i = 0; i < n; ++i) {
    if (c.cylinder) {
      t.put("%8.2f,%8.2f,", static_cast<float>(s.firstelec[i]), static_cast<float>(s.spacunits[i]));
    } else {
      const DatumPlace at = datumplace(s, i);
      t.put("%8.2f,%8.2f,", s.unitspac * at.first, s.unitspac * at.spacing);
    }
    if (arrayhasnfac(s.earray)) t.put("%.3f,", s.nfac[i]);
    // Cylinder values are divided by their factor, which must not be zero: with a factor of 2, an
    // observed 50 prints as 25.00 and a residual of 0.3 as 0.1500, while the mark still tests 0.3.
    const float scale = c.cylinder ? c.datfac[i] : 1.0f;
    t.put("%9.2f,%9.2f,%8.4f", c.obsres[i] / scale, c.calres[i] / scale, c.residual[i] / scale);
    t.put(beyondspread(r[i], e.sd) ? "   ***\n" : "\n");
  }
}

}  // namespace

int printtrailersip(const SipTrailerCall& c) {
  const TrailerCall& b = c.base;
  assert(b.variant == TrailerVariant::deconsip && "printtrailersip: the call is not deconsip's");
  assert(b.s && b.g && b.set && "printtrailersip: no data set, layout or settings");
  // With a counter of 0 these pointers may stay null, since the counter test below then skips
  // putstatistics and puttimes.
  assert((c.counter <= 0 || (b.itertime && b.iterrms && c.obsres && c.calres && c.residual)) &&
         "printtrailersip: completed iterations without their times, misfits or final values");
  assert((c.counter <= 0 || !c.cylinder || c.datfac) && "printtrailersip: cylinder data without their factors");
  assert((b.senscomputed != 1 || b.blocksens) && "printtrailersip: sensitivities marked computed without values");
  assert((b.s->ntopo <= 0 || b.tcal == 0 || (b.topo.elecx && b.topo.elecz)) &&
         "printtrailersip: topography modelling without the electrodes");
  ResultsText t;
  putreference(c, t);
  puttopography(b, t);
  putregions(b, t);
  putwater(b, t);
  putsensitivities(b, t);
  putsummary(c, t);
  if (c.counter > 0) {
    putstatistics(c, t);
    puttimes(b, t);
  }
  putclosing(b, t);
  const int result = appendresults(b.path, t.str(), b.startsfile ? AppendRule::newfile : AppendRule::keepwritten);
  // Each format takes exactly one size, so the same argument serves both branches. A failure is
  // only traced here; the caller learns of it from the result.
  tracelogf(traceflag,
            result == 0 ? "deconsip trailer written, %zu bytes\n" : "deconsip trailer of %zu bytes not written\n",
            t.str().size());
  return result;
}
