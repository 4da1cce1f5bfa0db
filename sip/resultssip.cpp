// The spectral-IP and cylinder sections of the results file, built in
// memory and appended in one write.
#include "sip/resultssip.h"

#include <cmath>
#include <cstddef>

#include "data/numeric.h"
#include "data/resultstext.h"

namespace {

// A component by the results file's rule: "%12.4f " above 10, else "%12.7f ";
// test is the value that decides (the magnitude of a second component).
void putvalue(ResultsText& t, float v, float test) { t.put(test > 10.0f ? "%12.4f " : "%12.7f ", v); }

bool cylinder(const SurveyData& s) { return s.cylflag != 0; }

// The measured or calculated apparent resistivity of datum d: a resistance
// for cylinder data, the decimals by the apparent resistivity ("%12.4f "
// above 10, else "%12.7f ").
void putresistivity(ResultsText& t, const PrintResSipCall& c, float v, size_t d) {
  putfixed(t, v > 10.0f ? "%12.4f " : "%12.7f ", cylinder(*c.s) && c.datfac ? v / c.datfac[d] : v);
}

void putcomponents(ResultsText& t, const float* re, const float* im, int nfreq, size_t mdata, size_t d) {
  for (int f = 0; f < nfreq; ++f) {
    const size_t at = static_cast<size_t>(f) * mdata + d;
    putvalue(t, re[at], re[at]);
    putvalue(t, im[at], std::fabs(im[at]));
  }
}

// The position columns of datum d: a general-array datum lists its
// electrodes (count and positions, as the data file does), so that the
// readers can place it; other arrays give x, the spacing and n.
void putdatum(ResultsText& t, const SurveyData& s, size_t d, bool datapart) {
  if (s.earray == kGeneralArray) putelectrodes(t, s, static_cast<int>(d), 0.0f, true);
  else putposition(t, datapart, false, s.earray, s.xfirst, s.unitspac, s.firstelec[d], s.spacunits[d], s.nfac[d]);
}

void datapart(const PrintResSipCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const ColeColeModel& m = *c.model;
  const size_t n = static_cast<size_t>(s.mdata);
  t.put("%s\n", s.title);
  t.put("%11.5f\n", s.unitspac);
  t.put("%d\n", arraytofile(s.earray));
  // The general array's arrangement and measurement type, as in the data file.
  if (s.earray == kGeneralArray)
    t.put("%d\nType of measurement (0=resistivity,1=resistance)\n0\n", arraytofile(s.earray2));
  if (s.farflag > 0) {
    t.put("Remote electrodes specified\n");
    t.put("C2 remote electrode X, Y and Z location\n%.2f,%.2f,%.2f\n", s.farcopy[0], s.farcopy[1], s.zfarc2);
    if (s.earray == kPolePole)
      t.put("P2 remote electrode X, Y and Z location\n%.2f,%.2f,%.2f\n", s.farcopy[2], s.farcopy[3], s.zfarp2);
    t.put(s.farexact == 1 ? "Exact geometric factor used\n" : "Approximate geometric factor used\n");
  }
  if (s.earray == kEquatorialDipole) t.put("%8.4f\n", c.dipolefac * s.unitspac);
  t.put("%d\n", s.mdata);
  t.put("%d\n", s.earray == kGeneralArray ? s.xloctype : 1);
  if (m.nfreq > 1) {
    t.put("2\n");
    t.put(m.componentmode == 1 ? "Inphase and outphase components used\n" : "Amplitude and phase components used\n");
    t.put("Number of frequencies\n%d\nFrequency values\n", m.nfreq);
    for (int f = 0; f < m.nfreq; ++f) t.put("%10.4f\n", m.freq[static_cast<size_t>(f)]);
  } else if (c.ipflag == 0) {
    t.put("0\n");
  } else {
    t.put("1\n");
    t.put(c.ipflag == 3   ? "Percent Frequency Effect\n"
          : c.ipflag == 2 ? "Metal factor\n"
          : c.ipflag == 4 ? "Phase angle\n"
                          : "Chargeability\n");
    t.put("%s\n", s.ipunit);
    t.put("%.3f  %.3f\n", s.ipparam1, s.ipparam2);
  }
  if (cylinder(s))
    t.put("Cylinder radius\n%.4f\nNumber of electrodes\n%d\nType of measurement (Resistance=1,Resistivity=0)\n1\n",
          s.cylradius, s.iss);
  for (size_t d = 0; d < n; ++d) {
    putdatum(t, s, d, true);
    putresistivity(t, c, s.ares[d], d);
    if (m.nfreq > 1) putcomponents(t, s.sipre.data(), s.sipim.data(), m.nfreq, n, d);
    else if (c.ipflag != 0) t.put("%12.7f ", 1000.0f * s.ipdata[d]);
    t.put("\n");
  }
  t.put("INVERSION RESULTS\n");
  t.put("INITIAL APPARENT RESISTIVITY RMS ERROR\n%6.2f\n", 100.0f * c.rms);
  t.put("NUMBER OF LAYERS\n%d\n", c.g->nlayers);
  t.put("NUMBER OF BLOCKS\n%d\n", c.g->nblocks);
}

// x of the boundary after block b (1-based) of a layer: a ring boundary of
// xblockf for cylinder models (and the general array), else the electrode
// number of xblock, as (entry - 1) x unit spacing + x of the first electrode.
float boundaryx(const SurveyData& s, const ModelGeometry& g, int b, int layer) {
  const size_t at = static_cast<size_t>(cmidx(b + 1, layer, g.stride));
  const float entry = cylinder(s) || s.earray == kGeneralArray ? g.xblockf[at] : static_cast<float>(g.xblock[at]);
  return (entry - 1.0f) * s.unitspac + s.xfirst;
}

void block(const PrintResSipCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const ModelGeometry& g = *c.g;
  const ColeColeModel& m = *c.model;
  const size_t n = static_cast<size_t>(s.mdata);
  const bool cole = m.componentmode > 0;
  const bool ipcolumn = c.ipflag != 0 || m.nfreq > 1;
  t.put("ITERATION %d\n", c.iteration);
  t.put(cole ? "MODEL RESISTIVITY AND COLE-COLE PARAMETERS\n" : "MODEL RESISTIVITY\n");
  size_t k = 0;
  for (int layer = 1; layer <= g.nlayers; ++layer) {
    const int blocks = g.nblay[static_cast<size_t>(layer - 1)];
    putlayerhead(t, layer, g.nlayers, blocks, g.zd[static_cast<size_t>(layer)] * s.unitspac);
    for (int b = 1; b <= blocks; ++b, ++k) {
      if (b < blocks) t.put("%9.3f, ", boundaryx(s, g, b, layer));
      else t.put("           ");
      const float r = m.rho0[k];
      putfixed(t, r >= 1000.0f ? "%10.0f " : r >= 10.0f ? "%10.2f " : "%10.3f ", r);
      if (ipcolumn) {
        const float mv = 1000.0f * m.m[k];
        putfixed(t, mv > 10.0f ? "%7.1f " : "%7.2f ", mv);
      }
      if (cole) {
        const float tau = m.tau[k], cc = m.c[k];
        putfixed(t,
                 tau >= 1000.0f  ? "%10.1f "
                 : tau >= 10.0f  ? "%10.2f "
                 : tau >= 1.0f   ? "%10.3f "
                 : tau >= 0.1f   ? "%10.4f "
                                 : "%10.5f ",
                 tau);
        putfixed(t, cc > 0.1f ? "%7.3f " : "%7.4f ", cc);
      }
      t.put("\n");
    }
  }
  t.put("CALCULATED APPARENT RESISTIVITY AND SIP\n");
  for (size_t d = 0; d < n; ++d) {
    putdatum(t, s, d, false);
    putresistivity(t, c, c.calc[d], d);
    if (m.nfreq > 1) putcomponents(t, c.calcre, c.calcim, m.nfreq, n, d);
    else if (c.ipflag != 0) t.put("%12.7f ", 1000.0f * c.calcip[d]);
    t.put("\n");
  }
  if (c.ipflag != 0 || m.nfreq > 1) t.put("%.2f %.6f\n", 100.0f * c.rms, c.sipmisfit);
  else t.put("%.2f\n", 100.0f * c.rms);
}

}  // namespace

int printressip(const PrintResSipCall& c) {
  ResultsText t;
  if (c.iteration <= 0) {
    datapart(c, t);
    return appendresults(c.path, t.str(), AppendRule::newfile);
  }
  block(c, t);
  return appendresults(c.path, t.str(), AppendRule::wholeblock);
}
