// Trailer: the block sensitivities, the error statistics of the final model
// with the misfit of every datum, the iteration times and the closing line.
#include <cmath>
#include <cstddef>
#include <vector>

#include "data/ipconvert.h"
#include "invert/trailerrows.h"

// Measures how well the final model fits the data and lists the result datum by datum.
// putstatistics gathers the errors, errorspread condenses them, and the resulting sd becomes the
// limit by which beyondspread marks rows of the table, while datumplace supplies the position
// columns. The sensitivities, iteration times and closing line are separate sections that share no
// state with it beyond the call. An empty list of errors gives a spread of zeros.
ErrorSpread errorspread(const std::vector<double>& v) {
  ErrorSpread out;
  if (v.empty()) return out;
  double sum = 0, abssum = 0, squares = 0;
  for (const double x : v) {
    sum += x;
    abssum += std::fabs(x);
    squares += x * x;
  }
  // Errors of 3 and -4 give a mean of -0.5, a mean absolute value of 3.5 and an sd of about 3.54,
  // the root of 25 / 2.
  const double n = static_cast<double>(v.size());
  out.mean = static_cast<float>(sum / n);
  out.meanabs = static_cast<float>(abssum / n);
  if (squares > 0) out.sd = static_cast<float>(std::sqrt(squares / n));
  return out;
}

// With an sd of 2 the limit is 5, so -5.1 is marked and 5.0 is not. With an sd of 0 any error
// other than 0 is marked.
bool beyondspread(double error, float sd) { return std::fabs(error) > 2.5 * static_cast<double>(sd); }

DatumPlace datumplace(const SurveyData& s, size_t i) {
  // firstelec counts from 1, so 1 is taken off to give the first electrode of the line a distance
  // of 0.
  if (s.earray != kGeneralArray || s.earray2 != 0)
    return {static_cast<float>(s.firstelec[i] - 1), static_cast<float>(s.spacunits[i])};
  const int ne = s.nelec[i];
  // C2 is compared only with four electrodes and P2 only with three or more, so a position the
  // datum does not use cannot become the leftmost. Two electrodes with C1 at 5 and P1 at 3 give a
  // first of 3 and a spacing of 2.
  float left = std::fmin(s.xc1[i], s.xp1[i]);
  if (ne == 4) left = std::fmin(left, s.xc2[i]);
  if (ne >= 3) left = std::fmin(left, s.xp2[i]);
  return {left, ne >= 3 ? std::fabs(s.xp1[i] - s.xp2[i]) : std::fabs(s.xc1[i] - s.xp1[i])};
}

void putsensitivities(const TrailerCall& c, ResultsText& t) {
  if (c.senscomputed != 1) return;
  const int nb = c.g->nblocks;
  const bool seven = c.variant == TrailerVariant::kalvrn7;
  const bool fourdecimals = c.variant == TrailerVariant::kalvrn8 || c.variant == TrailerVariant::deconbor4;
  if (c.variant == TrailerVariant::deconsip)
    t.put("Blocks sensitivity and uncertainity values\n"
          "                     Resistivity      \n"
          "Block No.  Sensitivity  %% Uncertainity\n");
  else if (seven)
    t.put("Blocks sensitivity and uncertainity values (with smoothness constrain)\n"
          "                     Resistivity      \n"
          "Block No.  Sensitivity  %% Uncertainity\n");
  else if (c.variant == TrailerVariant::deconbor4)
    t.put("Blocks sensitivity and uncertainity values (with smoothness constrain)\n"
          "                     Resistivity\n"
          "Block No.  Sensitivity  %% Uncertainity\n");
  else
    t.put("Blocks resistivity sensitivity and uncertainity values (with smoothness constrain)\n"
          "                     Resistivity\n"
          "Block No.  Sensitivity  %% Uncertainity\n");
  // blocksens holds two runs of nb values, first the sensitivities, then the uncertainties. With
  // 100 blocks, block 1 takes entries 0 and 100.
  for (int k = 0; k < nb; ++k)
    t.put(fourdecimals ? "  %4d     %8.4f        %.4f\n" : "  %4d     %8.4f        %.2f\n", k + 1,
          c.blocksens[static_cast<size_t>(k)], c.blocksens[static_cast<size_t>(nb + k)]);
  t.put("Average Sensitivity %.4f\n", c.avgsens);
  if (seven && c.set->normsens != 1) t.put("Sensitivity values not normalised\n");
}

void putstatistics(const TrailerCall& c, ResultsText& t) {
  if (c.iter <= 0) return;
  const SurveyData& s = *c.s;
  const size_t n = static_cast<size_t>(s.mdata);
  const bool seven = c.variant == TrailerVariant::kalvrn7;
  const bool bore = c.variant == TrailerVariant::deconbor4;
  const bool ip = !seven && c.iptype != 0;

  // The spread is that of the readings the run fitted.
  std::vector<double> r, iperr;
  // Without a present table every reading counts. Readings with a 0 there stay out of the spread
  // but still get their row in the table below.
  for (size_t i = 0; i < n; ++i)
    if (!c.present || c.present[i] != 0.0f) r.push_back(c.residual[i]);
  // Values as the data file gives them (remote-electrode factors taken off),
  // like the data part and the blocks.
  std::vector<float> obs(n), cal(n), obsip, calip;
  for (size_t i = 0; i < n; ++i) {
    const float ratio = bore ? 1.0f : fileratio(s, static_cast<int>(i));
    obs[i] = s.ares[i] / ratio;
    cal[i] = c.calc[i] / ratio;
  }
  if (ip) {
    obsip.resize(n);
    calip.resize(n);
    iperr.resize(n);
    // Each IP value is converted with the resistivity of its own kind, observed with observed and
    // calculated with calculated, taken before the remote-electrode factor is removed. The error
    // is the difference of the converted values, in the units printed.
    for (size_t i = 0; i < n; ++i) {
      obsip[i] = chgtoip(s.ipdata[i], s.ares[i], c.iptype, s.ipparam1, s.ipparam2, s.ipscale);
      calip[i] = chgtoip(c.calcip[i], c.calc[i], c.iptype, s.ipparam1, s.ipparam2, s.ipscale);
      iperr[i] = static_cast<double>(obsip[i]) - static_cast<double>(calip[i]);
    }
  }
  const ErrorSpread res = errorspread(r);
  const ErrorSpread ipres = errorspread(iperr);
  if (ip) {
    t.put("Mean Error %.2f  %.4f\n", res.mean, ipres.mean);
    t.put("Average absolute error %.2f  %.4f\n", res.meanabs, ipres.meanabs);
    t.put("Standard deviation of error distribution %.2f  %.4f\n", res.sd, ipres.sd);
  } else {
    t.put("Mean Error %.4f\n", res.mean);
    t.put("Average absolute error %.4f\n", res.meanabs);
    t.put("Standard deviation of error distribution %.4f\n", res.sd);
  }

  t.put("Error Distribution\n");
  const float us = s.unitspac;
  for (size_t i = 0; i < n; ++i) {
    if (bore) {
      t.put("%4d,%2d,", static_cast<int>(i) + 1, s.nelec[i]);
      putdatumelectrodes(t, s, i, true);
    } else {
      const DatumPlace at = datumplace(s, i);
      // Positions are scaled from unit spacings to distances: with a unit spacing of 2, a first of
      // 3 and a spacing of 1 are written as 6.00 and 2.00.
      t.put("%8.2f,%8.2f,", us * at.first, us * at.spacing);
      if (arrayhasnfac(s.earray)) t.put("%.3f,", s.nfac[i]);
    }
    t.put(seven ? "%9.2f,%9.2f,%8.4f" : "%9.2f,%9.2f,%9.4f", obs[i], cal[i], c.residual[i]);
    // A row gets one mark at most, when either its resistivity error or its IP error lies beyond
    // its own limit.
    bool marked = beyondspread(c.residual[i], res.sd);
    if (ip) {
      t.put("%10.3f,%10.3f,%10.3f", obsip[i], calip[i], static_cast<float>(iperr[i]));
      marked = marked || beyondspread(iperr[i], ipres.sd);
    }
    t.put(marked ? "   ***\n" : "\n");
  }
}

void puttimes(const TrailerCall& c, ResultsText& t) {
  if (c.iter <= 0) return;
  const bool seven = c.variant == TrailerVariant::kalvrn7;
  const bool bore = c.variant == TrailerVariant::deconbor4;
  const bool ip = (c.variant == TrailerVariant::kalvrn8 || bore) && c.iptype != 0 && c.iterrmsip;
  // kalvrn8 writes its IP misfits times 1000, deconbor4 its own as they stand.
  const float ipscale = bore ? 1.0f : 1000.0f;
  // The heading is passed as an argument because its bare percent signs would be read as
  // conversions in a format string.
  t.put("%s", c.set->dataconstr == 0 ? "\nIteration  Time for this iteration  Total Time   % RMS Error\n"
                                     : "\nIteration  Time for this iteration  Total Time   % Abs. Error\n");
  // deconsip keeps its running total in single precision.
  const bool floattotal = c.variant == TrailerVariant::deconsip;
  double total = 0;
  // The tables are indexed by iteration number from 1, so they need iter + 1 entries and entry 0
  // is not read. Misfits are stored as fractions: 0.05 is written as 5 percent.
  for (int k = 1; k <= c.iter; ++k) {
    const double seconds = c.itertime[k];
    total = floattotal ? static_cast<double>(static_cast<float>(total) + static_cast<float>(seconds)) : total + seconds;
    const float percent = 100.0f * c.iterrms[k];
    if (seven) t.put("    %2d          %9.2f    %8.3f      %8.3f\n", k, seconds, total, percent);
    else if (ip)
      t.put("    %2d          %8.1f    %8.1f      %8.2f      %8.2f\n", k, seconds, total, percent,
            ipscale * c.iterrmsip[k]);
    else t.put("    %2d          %8.1f    %8.1f      %8.2f\n", k, seconds, total, percent);
  }
}

// Written for every run, with or without iterations. A null title or version leaves its line
// blank, so the number of line breaks stays the same.
void putclosing(const TrailerCall& c, ResultsText& t) {
  t.put("\n%s\n%s\n", c.programtitle ? c.programtitle : "", c.winversion ? c.winversion : "");
}
